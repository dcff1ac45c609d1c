#pragma once

#include "records/DbError.h"

#include <QString>
#include <QStringList>

/// Writes a realistic attestation database for the benchmarks: numbers "N-YYYY" counted from 1 in each
/// year (years of different sizes, so that the highest numbers exist only in the busiest, older years),
/// owners "SURNAME FIRSTNAME" drawn from a skewed list of surnames (a few families come back often; one
/// came only in the first years), plausible vehicles and tanks. Rows go through the program's own insert
/// statement in one transaction; the search index is then built as the companion tool builds it. The
/// same seed gives the same file.
namespace DatabaseGenerator {

[[nodiscard]] bool generate(const QString& path, int rowCount, DbError* error);

/// The benchmark's size: the value of --rows in arguments, else fallback.
int rowsArgument(const QStringList& arguments, int fallback);
/// Where the generated database of that size is kept between runs: under the folder given by --data in
/// arguments, else under the build directory.
QString dataFolder(const QStringList& arguments, int rows);
/// The generated database of that size in its data folder, written first when it is not there yet (saying so on
/// standard output); empty with error filled when it cannot be written.
QString generatedDatabase(const QStringList& arguments, int rows, DbError* error);

} // namespace DatabaseGenerator
