#include "DatabaseFile.h"

#include "Backup.h"
#include "PendingFile.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/Sqlite.h"

#include <QFileInfo>

namespace DatabaseFile {

bool upgrade(const QString& path, const QByteArray& key, const QDateTime& now, Upgrade* result, DbError* error)
{
    *result = {};
    Connection connection;
    if (!connection.open(path, key, Connection::OpenMode::ExistingOnly, error) ||
        !Schema::readVersion(connection, &result->from, error))
        return false;
    if (result->from == Schema::currentVersion)
        return true;
    if (result->from > Schema::currentVersion) {
        *error = Schema::newerVersionError(SQLITE_ERROR, path, result->from);
        return false;
    }
    // No change of structure without a copy of the file as it was, checked like any backup. Copies that an
    // upgrade stopped half-way left, held by no one, go first.
    const QFileInfo file(path);
    const QString copyPrefix = file.fileName() + QStringLiteral(".before-upgrade-");
    PendingFile::removeLeftovers(file.absolutePath(),
                                 [&copyPrefix](const QString& target) { return target.startsWith(copyPrefix); });
    const QString copy =
        QStringLiteral("%1.before-upgrade-%2").arg(path, now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    if (!Backup::copyTo(path, copy, key, &result->rows, nullptr, error))
        return false;
    result->keptCopy = copy;
    return Schema::upgrade(connection, &result->from, error);
}

bool create(const QString& path, const QByteArray& key, DbError* error)
{
    if (QFileInfo::exists(path)) {
        *error = DbError::fileError(DbProblem::AlreadyExists, {path});
        return false;
    }
    PendingFile pending(path);
    // A file created meanwhile is not overwritten.
    return pending.open(error) && Schema::createIn(pending.path(), key, error) &&
           pending.commit(PendingFile::Replace::Never, error);
}

} // namespace DatabaseFile
