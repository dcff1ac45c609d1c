#include "DatabaseLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (m_fd < 0)
        return;
    // The last holder takes the file away; one who opened it meanwhile finds it gone and makes it again.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool DatabaseLock::holdShared(DbError* error)
{
    return hold(LOCK_SH, error);
}

bool DatabaseLock::holdAlone(DbError* error)
{
    return hold(LOCK_EX, error);
}

bool DatabaseLock::hold(int operation, DbError* error)
{
    release();
    const QByteArray path = QFile::encodeName(m_lockPath);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = DbError::fileError(QStringLiteral("cannot open the lock %1: %2")
                                            .arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        if (::flock(fd, operation | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            *error = DbError::fileError(
                busy ? QStringLiteral("%1 is open in the program (it holds the lock %2): close the program first")
                           .arg(m_databasePath, m_lockPath)
                     : QStringLiteral("cannot lock %1: %2")
                           .arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno))));
            ::close(fd);
            return false;
        }
        // A lock on a file its last holder has just taken away protects nothing: take the one now there.
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    *error = DbError::fileError(QStringLiteral("cannot lock %1: it keeps being replaced").arg(m_lockPath));
    return false;
}
