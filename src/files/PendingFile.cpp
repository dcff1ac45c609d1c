#include "PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the engine may keep beside a database file while it writes it.
const char* const companions[] = {"-journal", "-wal", "-shm"};

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The engine's suffix that name ends with, empty for none.
QString companionSuffix(const QString& name)
{
    for (const char* suffix : companions) {
        if (name.endsWith(QLatin1String(suffix)))
            return QLatin1String(suffix);
    }
    return {};
}

void removeWithCompanions(const QString& path)
{
    for (const char* suffix : companions)
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(path);
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

PendingFile::PendingFile(QString target) : m_target(QFileInfo(target).absoluteFilePath()) {}

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::discard()
{
    if (!m_committed && !m_path.isEmpty())
        removeWithCompanions(m_path);
    if (m_fd >= 0)
        ::close(m_fd); // last: closing it releases the lock
    m_fd = -1;
}

std::optional<QString> PendingFile::leftoverTarget(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

int PendingFile::removeLeftovers(const QString& folder, const std::function<bool(const QString&)>& belongs)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The temporary files first: one that a live writer holds stays, with its journal.
    QStringList held;
    for (const QString& name : names) {
        const std::optional<QString> target = leftoverTarget(name);
        if (!target || !belongs(*target) || !companionSuffix(name).isEmpty())
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeWithCompanions(path);
            removed += 1;
        } else {
            held << name;
        }
        ::close(fd);
    }
    // Then journals whose temporary file is gone: their writer stopped after the file was removed.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const std::optional<QString> target = leftoverTarget(name);
        if (!target || !belongs(*target))
            continue;
        const QString suffix = companionSuffix(name);
        if (suffix.isEmpty())
            continue;
        const QString owner = name.chopped(suffix.size());
        if (!held.contains(owner) && !QFileInfo::exists(dir.filePath(owner)) && QFile::remove(dir.filePath(name)))
            removed += 1;
    }
    return removed;
}

bool PendingFile::open(DbError* error)
{
    discard();
    m_committed = false;
    const QFileInfo target(m_target);
    const QString targetName = target.fileName();
    removeLeftovers(target.absolutePath(), [&targetName](const QString& name) { return name == targetName; });

    QByteArray name = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + targetName) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = DbError::fileError(QStringLiteral("cannot write in %1: %2").arg(target.absolutePath(), systemError()));
        return false;
    }
    m_fd = fd;
    m_path = QFile::decodeName(name);
    // Locked before anything is written; a writer that removed it in between has left another file there.
    struct stat own
    {
    };
    struct stat named
    {
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &own) != 0 || ::stat(name.constData(), &named) != 0 ||
        own.st_ino != named.st_ino || own.st_dev != named.st_dev) {
        *error = DbError::fileError(QStringLiteral("cannot hold %1 while it is written").arg(m_path));
        discard();
        m_path.clear();
        return false;
    }
    return true;
}

bool PendingFile::commit(Replace replace, DbError* error)
{
    if (m_path.isEmpty() || m_committed) {
        *error = DbError::fileError(QStringLiteral("nothing to put in place of %1").arg(m_target));
        return false;
    }
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(m_target);
    // rename(2) replaces atomically. RENAME_NOREPLACE never replaces; a file system without it (some network
    // shares) gets a check just before the rename instead.
    bool moved = false;
    if (replace == Replace::Existing) {
        moved = std::rename(from.constData(), to.constData()) == 0;
    } else {
        moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
        if (!moved && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            errno = EEXIST;
            moved = !QFileInfo::exists(m_target) && std::rename(from.constData(), to.constData()) == 0;
        }
    }
    if (!moved) {
        *error = DbError::fileError(
            errno == EEXIST ? QStringLiteral("%1 already exists; it is left as it is").arg(m_target)
                            : QStringLiteral("cannot rename %1 to %2: %3").arg(m_path, m_target, systemError()));
        return false;
    }
    m_committed = true;
    syncFolder(QFileInfo(m_target).absolutePath());
    discard();
    return true;
}
