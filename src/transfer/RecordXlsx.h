#pragma once

#include "RecordCsv.h"

/// Records as an Excel workbook (.xlsx): one sheet with the CSV file's columns and title row (bold, frozen),
/// every text as a text cell (leading zeros and phone numbers stay as typed), the start date as a date cell
/// shown dd/mm/yyyy hh:mm:ss to the second, as the CSV file writes it.
namespace RecordXlsx {

/// Rows a sheet holds below its title row.
constexpr qint64 maxRecords = 1048575;

/// Writes the records of `source` to path through the same safe write as the CSV file; more records than a
/// sheet holds are refused and no file is written.
[[nodiscard]] bool writeFile(const QString& path, const RecordCsv::RecordSource& source, qint64* written,
                             QString* error);

} // namespace RecordXlsx
