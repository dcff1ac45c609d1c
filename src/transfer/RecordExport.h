#pragma once

#include "RecordCsv.h"

/// Records out to a file whose name says its kind: ".xlsx" an Excel workbook, anything else a CSV file.
namespace RecordExport {

enum class Format { Csv, Xlsx };

Format formatOf(const QString& path);

/// Writes the records of `source` to path in the format its name says.
[[nodiscard]] bool writeFile(const QString& path, const RecordCsv::RecordSource& source, qint64* written,
                             QString* error);

/// Every record of the store, newest first; with valid dates only those starting on from .. to (inclusive).
[[nodiscard]] bool exportStore(Store& store, const QString& path, QDate from, QDate to, qint64* written,
                               QString* error);
/// The rows of one browser search, newest first.
[[nodiscard]] bool exportSearch(Store& store, Store::Search search, const QString& prefix, const QString& path,
                                qint64* written, QString* error);

} // namespace RecordExport
