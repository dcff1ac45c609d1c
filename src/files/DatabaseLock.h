#pragma once

#include "platform/Platform.h"
#include "records/DbError.h"

#include <QString>

/// The lock file beside a database file ("FILE.lock"). Each running program holds it shared for as long as it
/// shows the database; a restore, which replaces the records under a program's feet, needs it alone. The
/// system releases it when a process ends, however it ends, so a lock is never left stale.
class DatabaseLock
{
public:
    explicit DatabaseLock(const QString& databasePath);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    static QString lockPathFor(const QString& databasePath);
    QString lockPath() const { return m_lockPath; }

    /// The program's hold, shared with other programs on the same file.
    [[nodiscard]] bool holdShared(DbError* error);
    /// Alone or not at all: fails at once, naming the lock, while a program holds it.
    [[nodiscard]] bool holdAlone(DbError* error);
    void release();

private:
    [[nodiscard]] bool hold(Platform::Lock lock, DbError* error);

    QString m_databasePath;
    QString m_lockPath;
    Platform::Handle m_fd = Platform::noHandle;
};
