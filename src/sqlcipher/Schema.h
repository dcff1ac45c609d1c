#pragma once

#include "records/DbError.h"
#include "records/SchemaVersion.h"

#include <QString>

class Connection;

/// The database file's table definition, in one place, and its upgrade from one version to the next. New files
/// and the upgrade of a file after its verified copy are DatabaseFile's.
namespace Schema {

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
/// Whether the search index and all three triggers exist in the form this version writes.
[[nodiscard]] bool searchIndexIsCurrent(Connection& connection, bool* current, DbError* error);
/// Adds the search index with its triggers to a database whose table predates it (or replaces an older
/// form of it), filled from the rows already there, in one transaction; does nothing when it is current.
/// Run by the companion tool's index command; upgrade() does the same inside its own transaction.
[[nodiscard]] bool ensureSearchIndex(Connection& connection, DbError* error);
/// Makes the keyed database with its empty table in an existing empty file (a PendingFile's, say).
[[nodiscard]] bool createIn(const QString& emptyFile, const QByteArray& key, DbError* error);

/// The database's structure version (PRAGMA user_version; 0 reads as 1).
[[nodiscard]] bool readVersion(Connection& connection, int* version, DbError* error);
/// Brings the database to currentVersion in one transaction; *from receives the version found under the write
/// lock. A current database is left alone; a newer one is refused (newerVersionError) and left alone.
[[nodiscard]] bool upgrade(Connection& connection, int* from, DbError* error);

} // namespace Schema
