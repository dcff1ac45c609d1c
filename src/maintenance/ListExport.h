#pragma once

#include "transfer/RecordExport.h"

#include <functional>

class QWidget;

/// A list of records out to a CSV file or an Excel workbook, as the records browser and the guarantees-due
/// list offer it: the file asked for (liste.csv or liste.xlsx proposed in the working folder), then written.
namespace ListExport {

/// Writes the list into path; false with the reason on a failure.
using Writer = std::function<bool(const QString& path, qint64* written, QString* error)>;

/// Asks for the file and runs write with a wait cursor; a failure is shown in the error box. Does nothing when
/// the operator cancels.
void run(QWidget* parent, RecordExport::Format format, const Writer& write);

/// The records of a list already read, in its order.
RecordCsv::RecordSource rowsSource(const QList<AttestationRecord>& rows);

} // namespace ListExport
