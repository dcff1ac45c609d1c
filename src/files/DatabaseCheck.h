#pragma once

#include "records/DbError.h"

#include <QByteArray>
#include <QString>

/// Checks a database or a backup file on its own connection: it opens with the key, the engine's
/// integrity check says "ok", the attestation table is there with its columns, and the search index
/// holds exactly the entries the table's rows call for.
namespace DatabaseCheck {

enum class SearchIndexRule {
    Required,  // a missing or outdated index fails the check
    IfPresent, // only a current index is compared with the table (a copy of an older database has none)
};

enum class Problem { None, Missing, Key, Integrity, Table, SearchIndex };

struct Report
{
    Problem problem = Problem::None;
    qint64 rows = 0;
    int version = 0; // the structure's (Schema::readVersion)
    bool searchIndexChecked = false;
};

/// False with the reason in error (and the kind of fault in report->problem) when any check fails.
[[nodiscard]] bool verify(const QString& path, const QByteArray& key, SearchIndexRule rule, Report* report,
                          DbError* error);

} // namespace DatabaseCheck
