/*
 * Builds the newer-version error; its subjects are the location, the version found and
 * currentVersion.
 */
#include "SchemaVersion.h"

namespace Schema {

DbError newerVersionError(int code, const QString& location, int version)
{
    return {code, DbProblem::NewerVersion, {location, QString::number(version), QString::number(currentVersion)}, {}};
}

} // namespace Schema
