#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

/// What failed, as the layers below the windows report it; the sentence is chosen when it is shown (text()), in
/// the language of the catalogue installed then, so that the windows speak French and the tool the user's
/// language. The engine's or the system's own words are a detail, never the sentence.
enum class DbProblem {
    // Failures an engine reports, classed by its result code (the detail is its own message).
    Engine,
    Busy,
    DiskFull,
    ReadOnly,
    DiskIo,
    Damaged,
    NotADatabase,
    CannotOpen,
    Constraint,
    Stopped,
    NotOpen,
    EmptyKey,
    EngineStart,
    AccessFile,
    NewerVersion,    // location, version, the version this program knows
    IdentityRefused, // detail: why
    NotADate,        // column
    NulCharacter,    // column
    // The server.
    ServerAddress,     // address
    LibpqMissing,      // address
    ServerUnreachable, // address
    ServerLost,        // address
    ServerRefused,
    ServerNoReadRight,
    ServerNoWriteRight,
    ServerNotUtf8,              // address
    ServerAddressUnreadable,    // database
    ServerAddressHoldsPassword, // database
    // Files and folders.
    CannotCreateFolder, // folder
    FolderNotWritable,  // folder
    CannotWrite,        // file
    CannotCopy,         // source, target
    CannotRename,       // source, target
    AlreadyExists,      // file
    CannotHold,         // file
    NothingToPlace,     // file
    LockUnopenable,     // lock
    InUseByProgram,     // database, lock
    CannotLock,         // lock
    LockReplaced,       // lock
    DatabaseMissing,    // file
    NotOwnEntry,        // file or folder of the program's own that is something else (detail: what)
    // Checks of a database file, its backups and its copies.
    NoSuchFile,            // file
    EmptyFile,             // file
    FileDamaged,           // file
    KeyRefused,            // file
    IntegrityProblems,     // file
    NoTable,               // file, table
    TableUnreadable,       // file
    NoSearchIndex,         // file
    SearchIndexUnreadable, // file
    SearchIndexMismatch,   // file, expected, found
    StayedLocked,
    CopyFailedCheck,
    CopyCountDiffers, // found, expected
    BackupNotRestorable,
    RestoredFailedCheck,
    RestoredCountDiffers,  // found, expected
    RestoreKeepExists,     // file
    CopyMismatch,          // rows, entries, checksum, source rows, source entries, source checksum
    HistoryNotKept,        // location
    NumbersAddedMeanwhile, // count
};

/// A failure of the database layer: what failed (problem, with the subjects its sentence names), the engine's
/// result code for the callers that act on it, and the engine's or the system's own text as a detail.
struct DbError
{
    /// No engine result code is negative, and 0 means success there: a file error must read as neither.
    static constexpr int fileErrorCode = -1;

    int code = 0;
    DbProblem problem = DbProblem::Engine;
    QStringList subjects;
    QString detail;

    static DbError fileError(DbProblem problem, QStringList subjects = {}, QString detail = {})
    {
        return {fileErrorCode, problem, std::move(subjects), std::move(detail)};
    }
    bool isFileError() const { return code == fileErrorCode; }

    /// The sentence, then the detail in parentheses.
    QString text() const;
    /// The sentence alone.
    QString sentence() const;
    /// This error as the detail of a wider one ("the copy failed its check (…)").
    DbError within(DbProblem wider, QStringList widerSubjects = {}) const;

    // Last: the macro leaves what follows private.
    Q_DECLARE_TR_FUNCTIONS(DbError)
};
