/*
 * Writes a file under a hidden temporary name beside its target, then renames it into place.
 * open() first clears the same target's leftovers, then creates a unique file and locks it alone.
 * commit() renames it and syncs the folder. A file that is discarded goes with the engine's
 * journal, wal and shm files. removeLeftovers() tells abandoned temporary files from live ones by
 * trying their lock, and only then removes companions whose temporary file is gone.
 */
#include "PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// What the engine may keep beside a database file while it writes it.
const char* const companions[] = {"-journal", "-wal", "-shm"};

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

} // namespace

PendingFile::PendingFile(QString target) : m_target(QFileInfo(target).absoluteFilePath()) {}

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::discard()
{
    // Once committed, the file bears the target's name and stays, so only the handle is closed.
    if (!m_committed && !m_path.isEmpty())
        removeWithCompanions(m_path);
    Platform::close(m_fd); // last: closing it releases the lock
    m_fd = Platform::noHandle;
}

std::optional<QString> PendingFile::leftoverTarget(const QString& fileName)
{
    // For ".records.db.Ab12Cd-wal", group 1 is "records.db": a leading dot, the target, a dot, six
    // letters or digits, then an optional companion suffix.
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
        // Companions are skipped in this pass, since only the temporary file itself carries the
        // writer's lock.
        if (!target || !belongs(*target) || !companionSuffix(name).isEmpty())
            continue;
        const QString path = dir.filePath(name);
        const Platform::Handle fd = Platform::openExisting(path);
        if (fd == Platform::noHandle)
            continue;
        QString reason;
        // A lock taken means no live writer holds the file. Busy or failed, the file stays and its
        // name is kept, so that the second pass spares its journal.
        if (Platform::tryLock(fd, Platform::Lock::Alone, &reason) == Platform::LockResult::Held) {
            removeWithCompanions(path);
            removed += 1;
        } else {
            held << name;
        }
        Platform::close(fd);
    }
    // Then journals whose temporary file is gone: their writer stopped after the file was removed.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const std::optional<QString> target = leftoverTarget(name);
        if (!target || !belongs(*target))
            continue;
        const QString suffix = companionSuffix(name);
        if (suffix.isEmpty())
            continue;
        // The suffix is stripped to find the owner, e.g. ".records.db.Ab12Cd-wal" gives
        // ".records.db.Ab12Cd".
        const QString owner = name.chopped(suffix.size());
        if (!held.contains(owner) && !QFileInfo::exists(dir.filePath(owner)) && QFile::remove(dir.filePath(name)))
            removed += 1;
    }
    return removed;
}

bool PendingFile::open(DbError* error)
{
    // Calling open() again removes the earlier temporary file and closes its handle.
    discard();
    m_committed = false;
    const QFileInfo target(m_target);
    const QString targetName = target.fileName();
    // Only this target's leftovers are removed; other writers in the folder keep theirs.
    removeLeftovers(target.absolutePath(), [&targetName](const QString& name) { return name == targetName; });

    QString reason;
    const Platform::Handle fd = Platform::createUnique(
        target.absolutePath() + QStringLiteral("/.") + targetName + QLatin1Char('.'), &m_path, &reason);
    if (fd == Platform::noHandle) {
        *error = DbError::fileError(DbProblem::FolderNotWritable, {target.absolutePath()}, reason);
        return false;
    }
    m_fd = fd;
    // Locked before anything is written; a writer that removed it in between has left another file there.
    if (Platform::tryLock(fd, Platform::Lock::Alone, &reason) != Platform::LockResult::Held ||
        !Platform::isNamed(fd, m_path)) {
        *error = DbError::fileError(DbProblem::CannotHold, {m_path});
        discard();
        // Cleared after discard() has removed the file, so that a later commit() fails with
        // NothingToPlace.
        m_path.clear();
        return false;
    }
    return true;
}

bool PendingFile::commit(Replace replace, DbError* error)
{
    // Refuses a commit before a successful open() or a second commit.
    if (m_path.isEmpty() || m_committed) {
        *error = DbError::fileError(DbProblem::NothingToPlace, {m_target});
        return false;
    }
    QString reason;
    switch (Platform::rename(m_path, m_target, replace, &reason)) {
    case Platform::RenameResult::Moved:
        break;
    case Platform::RenameResult::TargetExists:
        *error = DbError::fileError(DbProblem::AlreadyExists, {m_target});
        return false;
    case Platform::RenameResult::Failed:
        *error = DbError::fileError(DbProblem::CannotRename, {m_path, m_target}, reason);
        return false;
    }
    m_committed = true;
    // m_committed is set before discard(), so discard() only closes the handle and leaves the
    // renamed file in place.
    Platform::syncFolder(QFileInfo(m_target).absolutePath());
    discard();
    return true;
}
