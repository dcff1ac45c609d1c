/*
 * Turns a database problem into the sentence shown to the operator. pattern gives the translated
 * wording of each DbProblem, with %1, %2 and so on where the error's subjects go. sentence fills
 * those places from the subjects, and text adds the detail in parentheses after it. within wraps
 * an error in a wider problem: it keeps the code and puts the whole text of the inner error into
 * the detail, so each wrapping adds a pair of parentheses.
 */
#include "DbError.h"

namespace {

// Returns the untranslated template run through DbError::tr, so the translation is looked up each
// time a sentence is built. The operator therefore sees the language that is active when the
// message is shown, not when the error was made.
QString pattern(DbProblem problem)
{
    // The subjects fill the placeholders by number, so callers must pass them in that order. For
    // example, CannotCopy takes the source and then the destination, and InUseByProgram takes the
    // database and then its lock file.
    switch (problem) {
    case DbProblem::Engine:
        return DbError::tr("the database refused the operation");
    case DbProblem::Busy:
        return DbError::tr("the database is busy: another program is writing to it; try again in a moment");
    case DbProblem::DiskFull:
        return DbError::tr("the disk is full");
    case DbProblem::ReadOnly:
        return DbError::tr("the database cannot be written: the file or its folder is read-only");
    case DbProblem::DiskIo:
        return DbError::tr("the disk could not be read or written");
    case DbProblem::Damaged:
        return DbError::tr("the database is damaged");
    case DbProblem::NotADatabase:
        return DbError::tr("the file is not a database of this program, or it does not open with the key");
    case DbProblem::CannotOpen:
        return DbError::tr("the database file cannot be opened");
    case DbProblem::Constraint:
        return DbError::tr("a value was refused by the rules of the table");
    case DbProblem::Stopped:
        return DbError::tr("the copy was stopped");
    case DbProblem::NotOpen:
        return DbError::tr("the database is not open");
    case DbProblem::EmptyKey:
        return DbError::tr("an empty database key is refused");
    case DbProblem::EngineStart:
        return DbError::tr("the database engine cannot be started");
    case DbProblem::AccessFile:
        return DbError::tr(
            "this is a Microsoft Access file (the old program's database?), not a database of this program: "
            "to bring its records over, see \"Coming from the old program\" in the README");
    case DbProblem::NewerVersion:
        // Three subjects in order: the file, the structure version found in it, and the highest
        // version this program knows.
        return DbError::tr(
            "%1 has the structure of version %2, made by a newer program; this one knows up to version %3 and "
            "writes nothing into it: install the newer program");
    case DbProblem::IdentityRefused:
        return DbError::tr("the workshop identity was not changed");
    case DbProblem::NotADate:
        return DbError::tr("%1 is not a date");
    case DbProblem::NulCharacter:
        return DbError::tr("%1 holds a NUL character, which the server cannot store");
    case DbProblem::ServerAddress:
        return DbError::tr("%1 is not a database address");
    case DbProblem::LibpqMissing:
        return DbError::tr(
            "cannot connect to %1: the PostgreSQL client library libpq.so.5 is not installed or cannot be "
            "loaded (Debian package libpq5)");
    case DbProblem::ServerUnreachable:
        return DbError::tr("cannot connect to %1");
    case DbProblem::ServerLost:
        return DbError::tr("the connection to %1 was lost");
    case DbProblem::ServerRefused:
        return DbError::tr("the server refused the operation");
    case DbProblem::ServerNoReadRight:
        return DbError::tr("this account may not read this database on the server");
    case DbProblem::ServerNoWriteRight:
        return DbError::tr(
            "this account may not change this database on the server (ask its administrator for the right "
            "to write)");
    case DbProblem::ServerNotUtf8:
        return DbError::tr("the database %1 does not store UTF8 texts; create it with ENCODING 'UTF8'");
    case DbProblem::ServerAddressUnreadable:
        return DbError::tr("cannot use the database %1: it is not a PostgreSQL connection URI or key=value string");
    case DbProblem::ServerAddressHoldsPassword:
        return DbError::tr(
            "cannot use the database %1: the address holds a password; remove it and put it in ~/.pgpass, "
            "PGPASSWORD or a service file");
    case DbProblem::CannotCreateFolder:
        return DbError::tr("cannot create the folder %1");
    case DbProblem::FolderNotWritable:
        return DbError::tr("cannot write in the folder %1");
    case DbProblem::CannotWrite:
        return DbError::tr("cannot write %1");
    case DbProblem::CannotCopy:
        return DbError::tr("cannot copy %1 to %2");
    case DbProblem::CannotRename:
        return DbError::tr("cannot rename %1 to %2");
    case DbProblem::AlreadyExists:
        return DbError::tr("%1 already exists; it is left as it is");
    case DbProblem::CannotHold:
        return DbError::tr("cannot hold %1 while it is written");
    case DbProblem::NothingToPlace:
        return DbError::tr("nothing to put in place of %1");
    case DbProblem::LockUnopenable:
        return DbError::tr("cannot open the lock %1");
    case DbProblem::InUseByProgram:
        return DbError::tr("%1 is open in the program (it holds the lock %2): close the program first");
    case DbProblem::CannotLock:
        return DbError::tr("cannot lock %1");
    case DbProblem::LockReplaced:
        return DbError::tr("cannot lock %1: it keeps being replaced");
    case DbProblem::DatabaseMissing:
        return DbError::tr("%1 is missing");
    case DbProblem::NotOwnEntry:
        return DbError::tr("cannot use %1");
    case DbProblem::NoSuchFile:
        return DbError::tr("%1: no such file");
    case DbProblem::EmptyFile:
        return DbError::tr("%1: the file is empty");
    case DbProblem::FileDamaged:
        return DbError::tr("%1 is damaged");
    case DbProblem::KeyRefused:
        return DbError::tr("%1 does not open with the key");
    case DbProblem::IntegrityProblems:
        return DbError::tr("%1 is damaged: its integrity check found faults");
    case DbProblem::NoTable:
        return DbError::tr("%1 has no usable table %2");
    case DbProblem::TableUnreadable:
        return DbError::tr("%1: the table cannot be read");
    case DbProblem::NoSearchIndex:
        return DbError::tr("%1 has no current search index (build it with \"gpl-attest-db index\")");
    case DbProblem::SearchIndexUnreadable:
        return DbError::tr("%1: the search index cannot be read");
    case DbProblem::SearchIndexMismatch:
        // Three subjects: the database, then the entry count the table expects, then the count
        // found in the index.
        return DbError::tr("%1: the search index does not match the table (%2 entries expected, %3 found)");
    case DbProblem::StayedLocked:
        return DbError::tr("the database stayed locked by another program");
    case DbProblem::CopyFailedCheck:
        return DbError::tr("the copy failed its check");
    case DbProblem::CopyCountDiffers:
        return DbError::tr("the copy holds %1 records instead of %2");
    case DbProblem::BackupNotRestorable:
        return DbError::tr("the backup cannot be restored");
    case DbProblem::RestoredFailedCheck:
        return DbError::tr("the restored database failed its check");
    case DbProblem::RestoredCountDiffers:
        return DbError::tr("the restored database holds %1 records instead of %2");
    case DbProblem::RestoreKeepExists:
        return DbError::tr("%1 already exists; nothing was changed");
    case DbProblem::CopyMismatch:
        return DbError::tr(
            "the copy does not match its source (%1 rows and %2 history entries, checksum %3; source %4 rows and "
            "%5 history entries, checksum %6); nothing copied");
    case DbProblem::HistoryNotKept:
        return DbError::tr("%1 keeps no history of corrections (an older structure): bring it to the current one with "
                           "\"gpl-attest-db upgrade\" first");
    case DbProblem::NumbersAddedMeanwhile:
        return DbError::tr("%1 number(s) were added meanwhile by another program (an import at the same time?)");
    }
    // Reached only when the value matches none of the cases above, for example a number cast to
    // DbProblem. It falls back to the same wording as Engine.
    return DbError::tr("the database refused the operation");
}

} // namespace

QString DbError::sentence() const
{
    // With no subjects, the template comes back as it is, so any placeholders in it stay visible
    // in the text.
    QString text = pattern(problem);
    // One pass per placeholder in order; a subject that holds "%2" itself is not read as a placeholder.
    switch (subjects.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(subjects.at(0));
    // The two subjects go into one multi-argument call. With CannotCopy and the subjects "a%2" and
    // "b", this gives "cannot copy a%2 to b". Two chained single-argument calls would instead turn
    // the %2 inside the first subject into "b".
    case 2:
        return text.arg(subjects.at(0), subjects.at(1));
    case 3:
        return text.arg(subjects.at(0), subjects.at(1), subjects.at(2));
    default:
        return text.arg(subjects.at(0), subjects.at(1), subjects.at(2), subjects.at(3));
    }
}

// Gives the sentence alone when there is no detail, otherwise "sentence (detail)". For example,
// DiskFull with the detail "write failed" reads "the disk is full (write failed)".
QString DbError::text() const
{
    const QString said = sentence();
    // Both parts go into one multi-argument call, so a "%1" inside the sentence or the detail is
    // not replaced by the other part.
    return detail.isEmpty() ? said : QStringLiteral("%1 (%2)").arg(said, detail);
}

// The inner error's full text, detail included, becomes the new detail, and the wider problem and
// subjects form the new sentence. For example, CannotWrite with the subject "x.db" and the detail
// "d", wrapped in CopyFailedCheck, reads "the copy failed its check (cannot write x.db (d))". The
// code is kept unchanged, so callers that test the code still see the first failure.
DbError DbError::within(DbProblem wider, QStringList widerSubjects) const
{
    // The subjects list is taken by value and moved in, so a caller that passes a temporary list
    // hands it over without a copy.
    return {code, wider, std::move(widerSubjects), text()};
}
