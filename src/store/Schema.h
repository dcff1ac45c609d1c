#pragma once

#include "DbError.h"
#include "RecordFields.h"

#include <QDateTime>
#include <QString>

class Connection;

/// The table definition, in one place, and its version. The companion tool creates databases (create()) and
/// upgrades them (upgrade()); the program upgrades an older file at start-up, after a verified copy.
namespace Schema {

/// The structure this program writes. 1: the table, with or without its search index (a database made before
/// versions were counted, user_version 0, is a 1). 2: the workshop identity's table and the current search index.
/// 3: the index on the number, for the exact look-up by number. 4: the history of corrections and deletions
/// (its table and triggers) and the index on the start day that serves the counts per day.
inline constexpr int currentVersion = 4;

inline constexpr auto tableName = RecordFields::tableName;
inline constexpr int maxTextLength = RecordFields::maxTextLength;
inline constexpr auto identityTableName = "Workshop_Identity";
inline constexpr auto numberIndexName = "Attest_Number";
inline constexpr auto startDayIndexName = "Attest_Start_Day";

/// The workshop identity's key/value table, created only where it is missing.
QString identityDefinition();
/// The plain index on the number, created only where it is missing.
QString numberIndexDefinition();
/// The history table with its indexes and the triggers that fill it, each created only where it is missing.
QString historyDefinition();
/// The index on the start day (the day count without its time of day, then the date itself, so that the
/// grouped count reads the index alone), created only where it is missing.
QString startDayIndexDefinition();
/// The start day as the counts per day group it; the same text as in the index, so that the index serves them.
QString startDayExpression();

/// The statements that create the table and its indexes in an empty database, as one text.
QString definition();
/// Creates the table and its indexes in one transaction.
[[nodiscard]] bool create(Connection& connection, DbError* error);
/// Whether the search index, its scratch table and all three triggers exist in the form this version writes.
[[nodiscard]] bool searchIndexIsCurrent(Connection& connection, bool* current, DbError* error);
/// Adds the search index with its triggers to a database whose table predates it (or replaces an older
/// form of it), filled from the rows already there, in one transaction; does nothing when it is current.
/// Run by the companion tool's index command; upgrade() does the same inside its own transaction.
[[nodiscard]] bool ensureSearchIndex(Connection& connection, DbError* error);
/// Writes a new keyed database holding the empty table at path. Refuses an existing file; the file is
/// built under a temporary name beside it and appears only when complete.
[[nodiscard]] bool createDatabaseFile(const QString& path, const QByteArray& key, DbError* error);
/// Makes the keyed database with its empty table in an existing empty file (a PendingFile's, say).
[[nodiscard]] bool createIn(const QString& emptyFile, const QByteArray& key, DbError* error);

/// The database's structure version (PRAGMA user_version; 0 reads as 1).
[[nodiscard]] bool readVersion(Connection& connection, int* version, DbError* error);
/// What a program refuses to write into: a database made by a newer program, whose structure it does not know.
QString newerVersionMessage(const QString& location, int version);
/// Brings the database to currentVersion in one transaction; *from receives the version found under the write
/// lock. A current database is left alone; a newer one is refused (newerVersionMessage) and left alone.
[[nodiscard]] bool upgrade(Connection& connection, int* from, DbError* error);

struct FileUpgrade
{
    int from = 0;     // the version found; currentVersion when nothing was to be done
    QString keptCopy; // the verified copy made before the upgrade
    qint64 rows = 0;  // rows in that copy
};
/// Upgrades an older database file: first a verified copy "<file>.before-upgrade-YYYYMMDD-HHMMSS" beside it
/// (no upgrade without it), then upgrade(). Nothing is copied or changed when the file is current; a newer
/// file is refused.
[[nodiscard]] bool upgradeFile(const QString& path, const QByteArray& key, const QDateTime& now, FileUpgrade* result,
                               DbError* error);

} // namespace Schema
