#pragma once

#include "records/DbError.h"

struct sqlite3;

/// The search index's SQL functions (SearchIndex::writeFunctionName, matchFunctionName, foldFunctionName), on one
/// connection: its
/// triggers call the first, so every connection of the program that may write the table registers them.
namespace SearchFunctions {

[[nodiscard]] bool registerOn(sqlite3* db, DbError* error);

} // namespace SearchFunctions
