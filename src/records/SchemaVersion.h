#pragma once

#include "DbError.h"

#include "RecordFields.h"

#include <QString>

/// The names and the version of the records' structure, which every engine shares; each engine writes its own
/// statements for them.
namespace Schema {

/// The structure this program writes. 1: the table, with or without its search index (a database made before
/// versions were counted, user_version 0, is a 1). 2: the workshop identity's table and the current search index.
/// 3: the index on the number, for the exact look-up by number. 4: the history of corrections and deletions
/// (its table and triggers) and the index on the start day that serves the counts per day. 5: the search index
/// rebuilt to find the owner by the start of any of its words, accents and case folded by Unicode's rules.
inline constexpr int currentVersion = 5;

inline constexpr auto tableName = RecordFields::tableName;
inline constexpr int maxTextLength = RecordFields::maxTextLength;
inline constexpr auto identityTableName = "Workshop_Identity";
inline constexpr auto numberIndexName = "Attest_Number";
inline constexpr auto startDayIndexName = "Attest_Start_Day";

/// What a program refuses to write into: a database made by a newer program, whose structure it does not know.
/// code: the engine's result code to report it with.
DbError newerVersionError(int code, const QString& location, int version);

} // namespace Schema
