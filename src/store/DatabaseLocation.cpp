#include "DatabaseLocation.h"

#include "files/DatabaseFile.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString folderKey = QStringLiteral("Database/folder");

QString expandHome(const QString& folder)
{
    if (folder == QLatin1String("~"))
        return QDir::homePath();
    if (folder.startsWith(QLatin1String("~/")))
        return QDir::homePath() + folder.mid(1);
    // A relative folder in the settings means one under the home folder, wherever the program starts.
    return QDir::home().absoluteFilePath(folder);
}

} // namespace

QString DatabaseLocation::dataFolder()
{
    const QSettings settings(QStringLiteral("gpl-attest"), QStringLiteral("gpl-attest"));
    const QString configured = settings.value(folderKey).toString().trimmed();
    if (!configured.isEmpty())
        return QDir::cleanPath(expandHome(configured));
    // GenericDataLocation follows $XDG_DATA_HOME and falls back to ~/.local/share.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(QDir(base).absoluteFilePath(QStringLiteral("gpl-attest")));
}

DatabaseLocation DatabaseLocation::resolve(Creation creation)
{
    return resolve(QDir::currentPath(), dataFolder(), creation);
}

DatabaseLocation DatabaseLocation::resolve(const QString& workingDirectory, const QString& dataFolder,
                                           Creation creation)
{
    DatabaseLocation location;
    const QString local = QDir(workingDirectory).absoluteFilePath(SqlCipherStore::defaultFileName());
    if (QFileInfo::exists(local)) {
        location.m_filePath = local;
        location.m_source = Source::WorkingDirectory;
        return location;
    }

    const QString inFolder = QDir(dataFolder).absoluteFilePath(SqlCipherStore::defaultFileName());
    if (creation == Creation::None) {
        // Opening it names the file when it is absent: the tool makes databases only with init.
        location.m_filePath = inFolder;
        location.m_source = Source::DataFolder;
        return location;
    }
    if (!QDir().mkpath(dataFolder)) {
        location.m_problem = DbError::fileError(DbProblem::CannotCreateFolder, {dataFolder});
    } else if (QFileInfo::exists(inFolder)) {
        location.m_filePath = inFolder;
        location.m_source = Source::DataFolder;
        return location;
    } else {
        DbError error;
        if (DatabaseFile::create(inFolder, SqlCipherStore::password(), &error)) {
            location.m_filePath = inFolder;
            location.m_source = Source::DataFolder;
            return location;
        }
        // Another copy of the program may have made it meanwhile: use theirs.
        if (QFileInfo::exists(inFolder)) {
            location.m_filePath = inFolder;
            location.m_source = Source::DataFolder;
            return location;
        }
        location.m_problem = error;
    }
    // Nothing usable was made: the store opens the working directory's file and reports its absence.
    location.m_filePath = local;
    location.m_source = Source::Unavailable;
    return location;
}
