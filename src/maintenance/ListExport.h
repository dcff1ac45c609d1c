#pragma once

#include "transfer/RecordExport.h"

#include <QDate>

#include <functional>

class QWidget;

/// A list of records out to a CSV file or an Excel workbook, as the records browser and the guarantees-due
/// list offer it: the file asked for (a name of the list's own with the day's date, proposed in the working
/// folder), the question before replacing an existing file, then the file written.
namespace ListExport {

/// The list exported: each has its own dialog title and its own file name.
enum class List { Records, GuaranteesDue };

/// Writes the list into path; false with the reason on a failure.
using Writer = std::function<bool(const QString& path, qint64* written, QString* error)>;

/// Asks for the file and runs write with a wait cursor; a failure is shown in the error box. Returns the path
/// written and, in written, the records it holds; an empty path when the operator cancels or the write fails.
QString run(QWidget* parent, List list, RecordExport::Format format, const Writer& write, qint64* written);

/// The list's file name for a day, without suffix: "liste-2026-12-13" (the printed list's PDF has it too).
QString fileBaseName(List list, QDate day);
/// The file the save dialog proposes for a day: "liste-2026-12-13.csv", "garanties-2026-12-13.xlsx".
QString proposedPath(List list, RecordExport::Format format, QDate day);

/// The status-line notice naming the file written.
QString writtenNotice(const QString& path, qint64 written);

/// The records of a list already read, in its order.
RecordCsv::RecordSource rowsSource(const QList<AttestationRecord>& rows);

} // namespace ListExport
