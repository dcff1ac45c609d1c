#include "Platform.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

Handle openOrCreate(const QString& path, QString* reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        *reason = systemError();
    return fd;
}

Handle openExisting(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

Handle createUnique(const QString& pathPrefix, QString* path, QString* reason)
{
    QByteArray name = QFile::encodeName(pathPrefix) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *reason = systemError();
        return noHandle;
    }
    *path = QFile::decodeName(name);
    return fd;
}

void close(Handle handle)
{
    if (handle != noHandle)
        ::close(handle);
}

LockResult tryLock(Handle handle, Lock lock, QString* reason)
{
    if (::flock(handle, (lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
        return LockResult::Held;
    if (errno == EWOULDBLOCK)
        return LockResult::Busy;
    *reason = systemError();
    return LockResult::Failed;
}

std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::make_pair(quint64(info.st_dev), quint64(info.st_ino));
}

bool isNamed(Handle handle, const QString& path)
{
    struct stat held
    {
    };
    if (::fstat(handle, &held) != 0)
        return false;
    return fileIdentity(path) == std::make_pair(quint64(held.st_dev), quint64(held.st_ino));
}

RenameResult rename(const QString& from, const QString& to, Replace replace, QString* reason)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // rename(2) replaces atomically. RENAME_NOREPLACE never replaces; a file system without it (some network
    // shares) gets a check just before the rename instead.
    bool moved = false;
    if (replace == Replace::Existing) {
        moved = std::rename(source.constData(), target.constData()) == 0;
    } else {
        moved = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
        if (!moved && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            errno = EEXIST;
            moved = !QFile::exists(to) && std::rename(source.constData(), target.constData()) == 0;
        }
    }
    if (moved)
        return RenameResult::Moved;
    if (errno == EEXIST)
        return RenameResult::TargetExists;
    *reason = systemError();
    return RenameResult::Failed;
}

bool syncFile(QFile& file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

void* moduleEntry(const char* fileName, const char* symbol, QString* reason)
{
    // Called from the program's own code (not through Qt's library), so the loader searches the program's run path.
    void* module = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *reason = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    void* entry = dlsym(module, symbol);
    if (!entry)
        *reason = QString::fromLocal8Bit(dlerror());
    return entry;
}

} // namespace Platform
