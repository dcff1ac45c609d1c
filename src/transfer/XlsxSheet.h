#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

/// One sheet of an Excel workbook, written by libxlsxwriter in the program's module libgpl-attest-xlsx.so: loaded
/// the first time a workbook is written, libxlsxwriter and its zip library are not loaded at every start.
namespace XlsxSheet {

inline constexpr char moduleFile[] = "libgpl-attest-xlsx.so";
inline constexpr char entryName[] = "gplWriteXlsxSheet";

/// A cell's date and time, to the second.
struct DateTime
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

/// Puts the next row: texts as text cells, then start as a date cell shown dd/mm/yyyy hh:mm:ss. False once the
/// workbook cannot be written.
using PutRow = std::function<bool(const QStringList& texts, const DateTime& start)>;

/// The module's entry. Writes the workbook bookPath in constant memory, its scratch files in folder: one sheet
/// named sheetName, titles in bold on a frozen first row (the text columns', then the date column's), then the rows
/// feed puts (feed returns when it has no more, or stops early for reasons of its own). Columns are as wide as their
/// longest value, within reason. False when the workbook could not be written, with a sentence that names path, the
/// file the caller makes of it; what the feed stopped for is the caller's to say.
using Write = bool(const QString& path, const QByteArray& bookPath, const QByteArray& folder, const QString& sheetName,
                   const QStringList& titles, const std::function<void(const PutRow& put)>& feed, QString* error);

} // namespace XlsxSheet
