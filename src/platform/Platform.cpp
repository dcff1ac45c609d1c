/*
 * POSIX wrappers that let the program use files and folders only when they belong to the effective
 * user and are not symbolic links, with failures returned as translated reasons. Opened files and
 * folders are judged through their descriptor, not their path. ownEntry gives the same verdict
 * from lstat. The rest covers unique temporary files, non-blocking flock, identity by device and
 * inode, renames that may refuse to replace, fsync and module entries through dlopen.
 */
#include "Platform.h"

#include <QCoreApplication>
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

// Why info does not describe a kind of this user's own; empty when it does.
QString notOwn(const struct stat& info, Kind kind)
{
    // The link test comes first because lstat reports a link itself; then comes the type for the
    // kind asked, then the owner against the effective user id.
    if (S_ISLNK(info.st_mode))
        return QCoreApplication::translate("Platform", "it is a symbolic link");
    if (kind == Kind::File && !S_ISREG(info.st_mode))
        return QCoreApplication::translate("Platform", "it is not a regular file");
    if (kind == Kind::Folder && !S_ISDIR(info.st_mode))
        return QCoreApplication::translate("Platform", "it is not a folder");
    if (info.st_uid != ::geteuid())
        return QCoreApplication::translate("Platform", "it belongs to another user");
    return {};
}

void setReason(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

// Opens a regular file of this user's: a link is not followed, and a pipe is never waited on.
Handle openOwnFile(const QString& path, int flags, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes a final link fail with ELOOP, and O_NONBLOCK keeps a FIFO from holding the
    // open until a writer appears. Mode 0600 applies only when O_CREAT creates the file.
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        QString why;
        // On ELOOP, lstat supplies the precise reason, such as being a link; for any other error,
        // or when lstat finds nothing wrong, the system message is kept.
        if (errno != ELOOP || ownEntry(path, Kind::File, &why) != Entry::Other)
            why = systemError();
        setReason(reason, why);
        return noHandle;
    }
    struct stat info
    {
    };
    // The descriptor is checked rather than the path, so what is judged is the very file that was
    // opened.
    const QString why = ::fstat(fd, &info) == 0 ? notOwn(info, Kind::File) : systemError();
    if (!why.isEmpty()) {
        ::close(fd);
        setReason(reason, why);
        return noHandle;
    }
    // Non-blocking only for the opening: reads and writes of a regular file wait as usual.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

Handle openOrCreate(const QString& path, QString* reason)
{
    return openOwnFile(path, O_RDWR | O_CREAT, reason);
}

Handle openExisting(const QString& path, QString* reason)
{
    return openOwnFile(path, O_RDONLY, reason);
}

Entry ownEntry(const QString& path, Kind kind, QString* reason)
{
    struct stat info
    {
    };
    // lstat examines a link itself rather than its target. Only a missing entry counts as Missing;
    // any other failure is Other with the system reason.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return Entry::Missing;
        setReason(reason, systemError());
        return Entry::Other;
    }
    const QString why = notOwn(info, kind);
    if (why.isEmpty())
        return Entry::Own;
    setReason(reason, why);
    return Entry::Other;
}

bool makePrivateFolder(const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        setReason(reason, systemError());
        return false;
    }
    // Opened without following a link, and its mode set through that handle: what is changed is the folder
    // that was checked, never what a link points to.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        QString why;
        if (ownEntry(path, Kind::Folder, &why) != Entry::Other)
            why = systemError();
        setReason(reason, why);
        return false;
    }
    struct stat info
    {
    };
    QString why = ::fstat(fd, &info) == 0 ? notOwn(info, Kind::Folder) : systemError();
    // Any extra bits, setgid or sticky included, fail the 07777 test: a folder at 02700 is reset
    // to 0700, as is a new folder whose mode umask reduced.
    if (why.isEmpty() && (info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        why = systemError();
    ::close(fd);
    setReason(reason, why);
    return why.isEmpty();
}

Handle createUnique(const QString& pathPrefix, QString* path, QString* reason)
{
    // mkostemp replaces the six X characters in place and creates the file exclusively, so the
    // decoded name is the file actually created; path and reason must be valid pointers.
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
    // LOCK_NB makes the call return at once; EWOULDBLOCK means another holder, reported as Busy
    // rather than as a failure.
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
    // A missing path gives no identity and so never matches, and a file replaced at the path has
    // another inode; both return false.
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
        // These errors mean the file system lacks RENAME_NOREPLACE. errno is preset to EEXIST so
        // an existing target is reported as TargetExists, while a failing rename overwrites it
        // with its own error.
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
    // flush moves Qt's buffer into the descriptor before fsync makes it durable.
    return file.flush() && ::fsync(file.handle()) == 0;
}

void syncFolder(const QString& folder)
{
    // Syncing the folder makes a rename inside it durable; failures are ignored.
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
    // RTLD_NOW resolves every symbol during dlopen, so a module with unresolved dependencies fails
    // here rather than at a later call.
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
