/*
 * Carries a list export from file choice to written file: run fills the save dialog's request with
 * a caption, a proposed path and a filter for the format, asks PreviewDialogs for a path, then
 * calls the caller's Writer under a wait cursor. An empty result means cancelled or failed, and
 * failures are shown here, so callers only report success, through writtenNotice. rowsSource turns
 * a list already read into the RecordSource callback the writers walk.
 */
#include "ListExport.h"

#include "preview/PreviewDialogs.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QDir>

namespace ListExport {
namespace {

QString caption(List list, bool workbook)
{
    if (list == List::GuaranteesDue) {
        return workbook ? QCoreApplication::translate("ListExport", "Export the guarantees coming due (Excel)")
                        : QCoreApplication::translate("ListExport", "Export the guarantees coming due (CSV)");
    }
    // Every list other than GuaranteesDue, which here means Records, gets the generic caption.
    return workbook ? QCoreApplication::translate("ListExport", "Export the list (Excel)")
                    : QCoreApplication::translate("ListExport", "Export the list (CSV)");
}

} // namespace

QString fileBaseName(List list, QDate day)
{
    const QString name = list == List::GuaranteesDue
                             //: The proposed file name of the guarantees coming due, before its date.
                             ? QCoreApplication::translate("ListExport", "guarantees")
                             //: The proposed file name of the records list, before its date.
                             : QCoreApplication::translate("ListExport", "list");
    // The translated list name, a hyphen, then the day as yyyy-MM-dd, so the files of one list
    // sort by date.
    return name + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString proposedPath(List list, RecordExport::Format format, QDate day)
{
    const QString suffix = format == RecordExport::Format::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    // Resolved against the process's current working directory at the moment of the call.
    return QDir::current().absoluteFilePath(fileBaseName(list, day) + suffix);
}

QString writtenNotice(const QString& path, qint64 written)
{
    // %n selects the plural form from the count; the count is narrowed to int for translate.
    return QCoreApplication::translate("ListExport", "%n records written to %1", nullptr, int(written))
        .arg(QDir::toNativeSeparators(path));
}

QString run(QWidget* parent, List list, RecordExport::Format format, const Writer& write, qint64* written)
{
    *written = 0;
    const bool workbook = format == RecordExport::Format::Xlsx;
    PreviewDialogs::FileRequest request;
    request.caption = caption(list, workbook);
    request.proposedPath = proposedPath(list, format, Clock::now().date());
    request.filter =
        workbook ? QCoreApplication::translate("ListExport", "Excel workbook (*.xlsx)") : QStringLiteral("CSV (*.csv)");
    request.defaultSuffix = workbook ? QStringLiteral("xlsx") : QStringLiteral("csv");
    const QString path = PreviewDialogs::current().askSavePath(parent, request);
    if (path.isEmpty())
        return {};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = write(path, written, &error);
    // The cursor is restored before any error box opens, so the box is never shown under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        MessageBoxes::showError(parent, error);
        return {};
    }
    return path;
}

RecordCsv::RecordSource rowsSource(const QList<AttestationRecord>& rows)
{
    // The lambda captures rows by value, so the source stays valid after the caller's list changes
    // or goes away; its error argument is never set.
    return [rows](const std::function<bool(const AttestationRecord&)>& visit, QString*) {
        for (const AttestationRecord& record : rows) {
            if (!visit(record))
                return true; // a write failure is reported by the writer
        }
        return true;
    };
}

} // namespace ListExport
