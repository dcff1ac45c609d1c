#include "SchemaVersion.h"

namespace Schema {

QString newerVersionMessage(const QString& location, int version)
{
    return QStringLiteral("%1 has the structure of version %2, made by a newer program; this one knows up to version "
                          "%3 and writes nothing into it: install the newer program")
        .arg(location)
        .arg(version)
        .arg(currentVersion);
}

} // namespace Schema
