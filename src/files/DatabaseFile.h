#pragma once

#include "records/DbError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

/// Whole database files: a new one, and the upgrade of an older one after its verified copy.
namespace DatabaseFile {

/// Writes a new keyed database holding the empty table at path. Refuses an existing file; the file is
/// built under a temporary name beside it and appears only when complete.
[[nodiscard]] bool create(const QString& path, const QByteArray& key, DbError* error);

struct Upgrade
{
    int from = 0;     // the version found; Schema::currentVersion when nothing was to be done
    QString keptCopy; // the verified copy made before the upgrade
    qint64 rows = 0;  // rows in that copy
};
/// Upgrades an older database file: first a verified copy "<file>.before-upgrade-YYYYMMDD-HHMMSS" beside it
/// (no upgrade without it), then Schema::upgrade(). Nothing is copied or changed when the file is current; a
/// newer file is refused.
[[nodiscard]] bool upgrade(const QString& path, const QByteArray& key, const QDateTime& now, Upgrade* result,
                           DbError* error);

} // namespace DatabaseFile
