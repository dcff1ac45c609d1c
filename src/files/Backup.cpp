#include "Backup.h"

#include "BackupRotation.h"
#include "DatabaseCheck.h"
#include "DatabaseLock.h"
#include "PendingFile.h"
#include "platform/Platform.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/Sqlite.h"
#include "sqlcipher/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>

#include <optional>

namespace Backup {

namespace {

constexpr int pagesPerStep = 1024;
constexpr int lockWaitMs = 10000;

DbError engineError(int rc, sqlite3* db)
{
    if (db && sqlite().errcode(db) != SQLITE_OK)
        return Connection::lastError(db);
    return Connection::engineError(rc, QString::fromUtf8(sqlite().errstr(rc)));
}

// Runs a backup from source to destination to the end, waiting for locks held by other connections.
bool runBackup(sqlite3* destination, sqlite3* source, int pagesAtOnce, const std::atomic_bool* cancel, DbError* error)
{
    sqlite3_backup* backup = sqlite().backup_init(destination, "main", source, "main");
    if (!backup) {
        *error = Connection::lastError(destination);
        return false;
    }
    int waitedMs = 0;
    int rc = SQLITE_OK;
    for (;;) {
        if (cancel && cancel->load()) {
            sqlite().backup_finish(backup);
            *error = {SQLITE_INTERRUPT, DbProblem::Stopped, {}, {}};
            return false;
        }
        rc = sqlite().backup_step(backup, pagesAtOnce);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waitedMs >= lockWaitMs)
                break;
            sqlite().sleep(50);
            waitedMs += 50;
            continue;
        }
        if (rc != SQLITE_OK)
            break;
    }
    const int finished = sqlite().backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *error = engineError(rc, destination);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            *error = error->within(DbProblem::StayedLocked);
        return false;
    }
    if (finished != SQLITE_OK) {
        *error = engineError(finished, destination);
        return false;
    }
    return true;
}

// A byte copy into pending (opened here), synced; the caller puts it in place.
bool copyIntoPending(const QString& source, PendingFile& pending, const QString& target, DbError* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = DbError::fileError(DbProblem::CannotCopy, {source, target}, in.errorString());
        return false;
    }
    if (!pending.open(error))
        return false;
    QFile out(pending.path());
    if (!out.open(QIODevice::WriteOnly)) {
        *error = DbError::fileError(DbProblem::CannotWrite, {target}, out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            break;
        if (out.write(chunk) != chunk.size()) {
            *error = DbError::fileError(DbProblem::CannotWrite, {target}, out.errorString());
            return false;
        }
    }
    if (in.error() != QFile::NoError || !Platform::syncFile(out)) {
        *error = DbError::fileError(DbProblem::CannotCopy, {source, target});
        return false;
    }
    out.close();
    return true;
}

// A byte copy under a temporary name in the target's folder, synced, then renamed into place.
bool copyFileSafely(const QString& source, const QString& target, DbError* error)
{
    PendingFile pending(target);
    return copyIntoPending(source, pending, target, error) && pending.commit(PendingFile::Replace::Existing, error);
}

QList<BackupRotation::Copy> copiesOf(const QString& databasePath)
{
    QList<BackupRotation::Copy> copies;
    const QStringList names = QDir(folderFor(databasePath)).entryList(QDir::Files);
    for (const QString& name : names) {
        if (const auto copy = BackupRotation::copyOf(databasePath, name))
            copies << *copy;
    }
    return copies;
}

QString pathOf(const QString& databasePath, const BackupRotation::Copy& copy)
{
    return QDir(folderFor(databasePath)).filePath(BackupRotation::fileNameFor(databasePath, copy.date, copy.sequence));
}

// The copies kept before earlier restores, beside the database, rotated as the daily copies are.
void rotateRestoreKeeps(const QString& databasePath, QDate today, RestoreResult* result)
{
    const QDir folder = QFileInfo(databasePath).absoluteDir();
    QList<BackupRotation::Copy> keeps;
    QMap<BackupRotation::Copy, QString> names;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (const auto keep = BackupRotation::restoreKeepOf(databasePath, name)) {
            keeps << *keep;
            names.insert(*keep, name);
        }
    }
    for (const BackupRotation::Copy& old : BackupRotation::toRemove(keeps, today)) {
        const QString path = folder.filePath(names.value(old));
        (QFile::remove(path) ? result->removed : result->removeFailures) << path;
    }
}

} // namespace

QString folderFor(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backups"));
}

bool copyTo(const QString& databasePath, const QString& target, const QByteArray& key, qint64* rows,
            const std::atomic_bool* cancel, DbError* error, Platform::Replace replace)
{
    *rows = 0;
    Connection source;
    if (!source.open(databasePath, key, Connection::OpenMode::ExistingOnly, error))
        return false;
    // Held while it is written: a copy stopped half-way is removed by the next one, a live one is left alone.
    PendingFile temporary(target);
    if (!temporary.open(error))
        return false;

    qint64 counted = 0;
    {
        Connection destination;
        if (!destination.open(temporary.path(), key, Connection::OpenMode::CreateNew, error))
            return false;
        // One read transaction around the count and the copy: writers wait, so both see the same state.
        Statement count;
        if (!source.exec(QStringLiteral("BEGIN"), error) ||
            !count.prepare(source.handle(), QStringLiteral("SELECT count(*) FROM %1").arg(Schema::tableName), error) ||
            count.step(error) != Statement::Step::Row)
            return false;
        counted = count.integer(0);
        count.reset();
        const bool copied = runBackup(destination.handle(), source.handle(), pagesPerStep, cancel, error);
        DbError ignored;
        (void)source.exec(QStringLiteral("COMMIT"), &ignored);
        if (!copied)
            return false;
    }
    DatabaseCheck::Report report;
    if (!DatabaseCheck::verify(temporary.path(), key, DatabaseCheck::SearchIndexRule::IfPresent, &report, error)) {
        *error = error->within(DbProblem::CopyFailedCheck);
        return false;
    }
    if (report.rows != counted) {
        *error = {
            SQLITE_CORRUPT, DbProblem::CopyCountDiffers, {QString::number(report.rows), QString::number(counted)}, {}};
        return false;
    }
    if (!temporary.commit(replace, error))
        return false;
    *rows = counted;
    return true;
}

QString newestGoodCopy(const QString& databasePath, const QByteArray& key)
{
    QList<BackupRotation::Copy> copies = copiesOf(databasePath);
    std::sort(copies.begin(), copies.end(), std::greater<>());
    for (const BackupRotation::Copy& copy : std::as_const(copies)) {
        const QString path = pathOf(databasePath, copy);
        DatabaseCheck::Report report;
        DbError ignored;
        if (DatabaseCheck::verify(path, key, DatabaseCheck::SearchIndexRule::IfPresent, &report, &ignored))
            return path;
    }
    return {};
}

bool makeDailyCopy(const QString& databasePath, const QByteArray& key, QDate today, When when, DailyResult* result,
                   const std::atomic_bool* cancel, DbError* error)
{
    *result = {};
    if (!QFileInfo(databasePath).isFile()) {
        *error = {SQLITE_CANTOPEN, DbProblem::DatabaseMissing, {QFileInfo(databasePath).fileName()}, {}};
        return false;
    }
    const QString folder = folderFor(databasePath);
    if (!QDir().mkpath(folder)) {
        *error = {SQLITE_CANTOPEN, DbProblem::CannotCreateFolder, {folder}, {}};
        return false;
    }
    // The copies, and the sweep below, stay in the program's own folder: never through a link to another.
    if (QString reason; Platform::ownEntry(folder, Platform::Kind::Folder, &reason) != Platform::Entry::Own) {
        *error = DbError::fileError(DbProblem::NotOwnEntry, {folder}, reason);
        return false;
    }
    // Copies of earlier days stopped half-way (the program closed, the machine switched off) and held by no one.
    PendingFile::removeLeftovers(folder, [&databasePath](const QString& target) {
        return BackupRotation::copyOf(databasePath, target).has_value();
    });
    const QList<BackupRotation::Copy> before = copiesOf(databasePath);
    const int sequence = BackupRotation::nextSequence(before, today);
    if (when == When::OncePerDay && sequence > 1) {
        result->copyPath = pathOf(databasePath, {today, sequence - 1}); // today's newest copy
        return true;
    }
    // A copy of its own, never over another: a second copy of the day may be the only good one after a bad
    // import. Two copies made at the same moment both want the same name; the later one fails rather than replace.
    result->copyPath = pathOf(databasePath, {today, sequence});
    if (!copyTo(databasePath, result->copyPath, key, &result->rows, cancel, error, PendingFile::Replace::Never)) {
        if (cancel && cancel->load())
            return false;
        // Tell a damaged database from a failed copy: only the former calls for a restore.
        DatabaseCheck::Report report;
        DbError checkError;
        if (!DatabaseCheck::verify(databasePath, key, DatabaseCheck::SearchIndexRule::IfPresent, &report,
                                   &checkError) &&
            (report.problem == DatabaseCheck::Problem::Integrity || report.problem == DatabaseCheck::Problem::Key ||
             report.problem == DatabaseCheck::Problem::Table ||
             report.problem == DatabaseCheck::Problem::SearchIndex)) {
            result->databaseDamaged = true;
            result->newestGoodCopy = newestGoodCopy(databasePath, key);
            *error = checkError;
        }
        result->copyPath.clear();
        return false;
    }
    result->made = true;
    result->clock = BackupRotation::checkClock(BackupRotation::datesOf(before), today, &result->newestEarlierCopy);
    for (const BackupRotation::Copy& old : BackupRotation::toRemove(copiesOf(databasePath), today)) {
        const QString path = pathOf(databasePath, old);
        (QFile::remove(path) ? result->removed : result->removeFailures) << path;
    }
    return true;
}

bool restore(const QString& databasePath, const QString& backupPath, const QByteArray& key, const QDateTime& now,
             RestoreResult* result, DbError* error)
{
    *result = {};
    // A program showing the records would go on showing, and printing, the old ones.
    DatabaseLock alone(databasePath);
    if (!alone.holdAlone(error))
        return false;
    DatabaseCheck::Report backupReport;
    if (!DatabaseCheck::verify(backupPath, key, DatabaseCheck::SearchIndexRule::IfPresent, &backupReport, error)) {
        *error = error->within(DbProblem::BackupNotRestorable);
        return false;
    }
    // The copy of the live file stays under its temporary name until the records are restored: a restore stopped
    // before that leaves it to the next restore to remove, the live file being as it was.
    const QFileInfo liveFile(databasePath);
    const QString keptPrefix = liveFile.fileName() + QStringLiteral(".before-restore-");
    PendingFile::removeLeftovers(liveFile.absolutePath(),
                                 [&keptPrefix](const QString& target) { return target.startsWith(keptPrefix); });
    std::optional<PendingFile> kept;
    if (liveFile.exists()) {
        result->keptAs =
            QFileInfo(databasePath).absoluteDir().filePath(BackupRotation::restoreKeepNameFor(databasePath, now));
        if (QFileInfo::exists(result->keptAs)) {
            *error = {SQLITE_CANTOPEN, DbProblem::RestoreKeepExists, {result->keptAs}, {}};
            return false;
        }
        // The write lock keeps other programs from committing while the file is copied byte for byte (a
        // damaged database may not open at all: it is then copied as it is).
        Connection lock;
        DbError lockError;
        const bool locked = lock.open(databasePath, key, Connection::OpenMode::ExistingOnly, &lockError) &&
                            lock.exec(QStringLiteral("BEGIN IMMEDIATE"), &lockError);
        kept.emplace(result->keptAs);
        const bool copied = copyIntoPending(databasePath, *kept, result->keptAs, error);
        if (locked)
            (void)lock.exec(QStringLiteral("ROLLBACK"), &lockError);
        if (!copied)
            return false;
    }

    Connection source;
    if (!source.open(backupPath, key, Connection::OpenMode::ExistingOnly, error)) {
        result->keptAs.clear();
        return false;
    }
    sqlite3* live = nullptr;
    int rc = sqlite().open_v2(QFile::encodeName(databasePath).constData(), &live,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    bool restored = false;
    bool notADatabase = false;
    if (rc == SQLITE_OK && sqlite().key(live, key.constData(), static_cast<int>(key.size())) == SQLITE_OK) {
        sqlite().busy_timeout(live, Connection::busyTimeoutMs);
        // All pages at once: the destination is written in one journaled transaction.
        restored = runBackup(live, source.handle(), -1, nullptr, error);
        notADatabase = !restored && ((error->code & 0xff) == SQLITE_NOTADB || (error->code & 0xff) == SQLITE_CORRUPT);
    } else {
        *error = engineError(rc, live);
    }
    sqlite().close_v2(live);
    source.close();
    if (!restored && notADatabase) {
        // Nothing in the file can be read, so nobody can be reading it: replace it whole.
        restored = copyFileSafely(backupPath, databasePath, error);
    }
    if (!restored) {
        // A write that failed half-way (a full disk) leaves the engine's journal; reading the file once puts
        // the pages it holds back and removes it, so the live file is whole again now and not at the next open.
        Connection reread;
        DbError ignored;
        if (reread.open(databasePath, key, Connection::OpenMode::ExistingOnly, &ignored))
            (void)reread.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), &ignored);
        reread.close();
        // The live file is as it was: the copy kept of it would only fill the disk, one more at each attempt.
        result->keptAs.clear();
        return false;
    }
    if (kept && !kept->commit(PendingFile::Replace::Never, error))
        return false;

    DatabaseCheck::Report liveReport;
    if (!DatabaseCheck::verify(databasePath, key, DatabaseCheck::SearchIndexRule::IfPresent, &liveReport, error)) {
        *error = error->within(DbProblem::RestoredFailedCheck);
        return false;
    }
    if (liveReport.rows != backupReport.rows) {
        *error = {SQLITE_CORRUPT,
                  DbProblem::RestoredCountDiffers,
                  {QString::number(liveReport.rows), QString::number(backupReport.rows)},
                  {}};
        return false;
    }
    result->rows = liveReport.rows;
    rotateRestoreKeeps(databasePath, now.date(), result);
    return true;
}

} // namespace Backup
