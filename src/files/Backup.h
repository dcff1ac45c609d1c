#pragma once

#include "BackupRotation.h"
#include "platform/Platform.h"
#include "records/DbError.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>

/// Verified copies of the database through the engine's online backup, and restoring one of them into
/// the live file. Every function opens its own connections, so it may run on any thread.
namespace Backup {

/// The folder of the daily copies: backups/ beside the database.
QString folderFor(const QString& databasePath);

/// Copies the database into target (written under a temporary name in target's folder, checked, then
/// renamed over target). The copy is taken inside one read transaction, so writers wait for it and the
/// copy is one consistent state; it must open with the same key, pass the integrity check and hold the
/// rows counted at copy time. On failure no file is left behind and target is untouched.
/// `cancel`, when set, stops the copy early (reported as a failure). With Replace::Never an existing target
/// stays as it is and the copy fails.
[[nodiscard]] bool copyTo(const QString& databasePath, const QString& target, const QByteArray& key, qint64* rows,
                          const std::atomic_bool* cancel, DbError* error,
                          Platform::Replace replace = Platform::Replace::Existing);

struct DailyResult
{
    bool made = false; // false: today's copy was already there
    QString copyPath;  // the copy made, or today's newest when none was made
    qint64 rows = 0;
    QStringList removed;        // older copies removed by the rotation
    QStringList removeFailures; // copies the rotation could not remove (reported, not fatal)
    bool databaseDamaged = false;
    QString newestGoodCopy; // when the database is damaged: the newest copy that passes the check
    // Anything but Plausible: the rotation removed nothing, because of today's date against newestEarlierCopy.
    BackupRotation::Clock clock = BackupRotation::Clock::Plausible;
    QDate newestEarlierCopy;
};

enum class When {
    OncePerDay, ///< the program's start-up: nothing when today's copy is there
    Now         ///< the tool: one more copy of today, beside those already made
};

/// A copy of today (BackupRotation::fileNameFor: the first of the day, or the next in sequence; never over
/// another copy) in backups/, then the rotation. Copies stopped half-way are removed first. When the copy fails because
/// the database itself is damaged, result->databaseDamaged is set and newestGoodCopy names the newest copy that still
/// passes the check (empty when there is none).
[[nodiscard]] bool makeDailyCopy(const QString& databasePath, const QByteArray& key, QDate today, When when,
                                 DailyResult* result, const std::atomic_bool* cancel, DbError* error);

/// The newest copy in the database's backups/ folder that passes the check; empty when there is none.
QString newestGoodCopy(const QString& databasePath, const QByteArray& key);

struct RestoreResult
{
    QString keptAs; // the database as it was, kept beside it
    qint64 rows = 0;
    QStringList removed;        // copies kept before earlier restores, removed by the rotation
    QStringList removeFailures; // those the rotation could not remove (reported, not fatal)
};

/// Refuses while a program holds the database's lock (DatabaseLock). Checks the backup, keeps the current
/// database as "<database>.before-restore-YYYYMMDD-HHMMSS" (removed again when nothing was restored; after a
/// restore the copies kept so are rotated by BackupRotation's rule, counted from now's date), then
/// writes the backup's pages into the live file through the engine in one transaction, so a program that
/// holds the file open reads the restored records and nothing is ever half-written. A live file that is
/// not a database at all (unreadable header) is replaced as a whole instead.
[[nodiscard]] bool restore(const QString& databasePath, const QString& backupPath, const QByteArray& key,
                           const QDateTime& now, RestoreResult* result, DbError* error);

} // namespace Backup
