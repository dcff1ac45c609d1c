#include "ListExport.h"

#include "preview/PreviewDialogs.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QDir>

namespace ListExport {

void run(QWidget* parent, RecordExport::Format format, const Writer& write)
{
    const bool workbook = format == RecordExport::Format::Xlsx;
    PreviewDialogs::FileRequest request;
    request.caption = workbook ? QCoreApplication::translate("ListExport", "Export the list (Excel)")
                               : QCoreApplication::translate("ListExport", "Export the list (CSV)");
    request.proposedPath =
        //: The proposed file name, without its suffix.
        QDir::current().filePath(QCoreApplication::translate("ListExport", "list") +
                                 (workbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
    request.filter =
        workbook ? QCoreApplication::translate("ListExport", "Excel workbook (*.xlsx)") : QStringLiteral("CSV (*.csv)");
    request.defaultSuffix = workbook ? QStringLiteral("xlsx") : QStringLiteral("csv");
    const QString path = PreviewDialogs::current().askSaveFile(parent, request);
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qint64 written = 0;
    QString error;
    const bool ok = write(path, &written, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        MessageBoxes::showError(parent, error);
}

RecordCsv::RecordSource rowsSource(const QList<AttestationRecord>& rows)
{
    return [rows](const std::function<bool(const AttestationRecord&)>& visit, QString*) {
        for (const AttestationRecord& record : rows) {
            if (!visit(record))
                return true; // a write failure is reported by the writer
        }
        return true;
    };
}

} // namespace ListExport
