/*
 * Keeps a shared or exclusive lock on a file named after the database with ".lock" added, its
 * handle held in m_fd until release() or the destructor. Taking a lock drops any held one, opens
 * or creates the lock file, tries the lock without waiting, and keeps it only if the handle still
 * names the file at the lock path. release() deletes the file only when it can lock it alone, that
 * is when no other holder remains.
 */
#include "DatabaseLock.h"

#include <QFile>
#include <QFileInfo>

DatabaseLock::DatabaseLock(const QString& databasePath)
    : m_databasePath(QFileInfo(databasePath).absoluteFilePath()), m_lockPath(lockPathFor(databasePath))
{
}

DatabaseLock::~DatabaseLock()
{
    release();
}

QString DatabaseLock::lockPathFor(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteFilePath() + QStringLiteral(".lock");
}

void DatabaseLock::release()
{
    if (m_fd == Platform::noHandle)
        return;
    // The last holder takes the file away; one who opened it meanwhile finds it gone and makes it again.
    QString reason;
    if (Platform::tryLock(m_fd, Platform::Lock::Alone, &reason) == Platform::LockResult::Held)
        QFile::remove(m_lockPath);
    Platform::close(m_fd);
    m_fd = Platform::noHandle;
}

bool DatabaseLock::holdShared(DbError* error)
{
    return hold(Platform::Lock::Shared, error);
}

bool DatabaseLock::holdAlone(DbError* error)
{
    return hold(Platform::Lock::Alone, error);
}

bool DatabaseLock::hold(Platform::Lock lock, DbError* error)
{
    // Without it a second hold would overwrite m_fd and leave the earlier handle open for good.
    release();
    // Each pass follows a lock file that its last holder deleted between this open and this lock.
    // Ten such races in a row end in LockReplaced rather than looping.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QString reason;
        const Platform::Handle fd = Platform::openOrCreate(m_lockPath, &reason);
        if (fd == Platform::noHandle) {
            *error = DbError::fileError(DbProblem::LockUnopenable, {m_lockPath}, reason);
            return false;
        }
        switch (Platform::tryLock(fd, lock, &reason)) {
        case Platform::LockResult::Held:
            break;
        case Platform::LockResult::Busy:
            *error = DbError::fileError(DbProblem::InUseByProgram, {m_databasePath, m_lockPath});
            Platform::close(fd);
            return false;
        case Platform::LockResult::Failed:
            *error = DbError::fileError(DbProblem::CannotLock, {m_lockPath}, reason);
            Platform::close(fd);
            return false;
        }
        // A lock on a file its last holder has just taken away protects nothing: take the one now there.
        if (Platform::isNamed(fd, m_lockPath)) {
            m_fd = fd;
            return true;
        }
        Platform::close(fd);
    }
    *error = DbError::fileError(DbProblem::LockReplaced, {m_lockPath});
    return false;
}
