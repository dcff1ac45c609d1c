/*
 * Produces the PDF in two passes: the toolkit's QPdfWriter draws every page into an in-memory
 * buffer, then the finishing entry of a module loaded at run time rewrites those bytes. The
 * finishing step uses the pages' text runs, the options, the export date and the paper size in
 * points. writeFile only adds the write to disk through SafeFileWrite.
 */
#include "PdfWriter.h"

#include "DrawnTextRuns.h"
#include "PageRenderer.h"
#include "PdfFinishing.h"
#include "SafeFileWrite.h"
#include "document/PageGeometry.h"
#include "platform/Platform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageSize>
#include <QPdfWriter>

namespace PdfWriter {
namespace {

/// The paper the pages are drawn for, in points: a standard size (A4) exactly as the standard gives it.
QSizeF paperSizePoints(const PageSource& pages)
{
    // Millimetres become points at 72 per 25.4 mm: A4, 210 × 297 mm, gives about 595.28 × 841.89
    // pt.
    return PageGeometry::pageSizeForPx(pages.pageSizePx).size(QPageSize::Millimeter) * 72.0 / 25.4;
}

bool drawWithToolkit(const PageSource& pages, QByteArray* raw, QString* error)
{
    QBuffer buffer(raw);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setResolution(96); // one painter unit = one pixel = 0.75 point
    writer.setCreator(QString());
    // Pages 0 to pageCount - 1, both included, so every page of the source is drawn.
    return PageRenderer::renderPages(pages, writer, 0, pages.pageCount - 1, error);
}

} // namespace

QString pdfDate(const QDateTime& time)
{
    return QStringLiteral("D:") + time.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

bool writeBytes(const PageSource& pages, const PdfExportOptions& options, const QDateTime& exportTime,
                QByteArray* pdfBytes, QString* error)
{
    QByteArray raw;
    if (!drawWithToolkit(pages, &raw, error))
        return false;
    // Loaded once per process; a later call finds the module loaded.
    QString loadFailure;
    PdfFinishing::Finish* const finish =
        Platform::moduleFunction<PdfFinishing::Finish>(PdfFinishing::moduleFile, PdfFinishing::entryName, &loadFailure);
    if (!finish) {
        *error = QCoreApplication::translate("PdfWriter",
                                             "the program's PDF module cannot be loaded; reinstall the program (%1)")
                     .arg(loadFailure);
        return false;
    }
    // The text runs and the date are computed only after the module is found, so a load failure
    // wastes only the drawing.
    return finish(raw, DrawnTextRuns::ofPages(pages), options, pdfDate(exportTime), paperSizePoints(pages), pdfBytes,
                  error);
}

bool writeFile(const QString& path, const PageSource& pages, const PdfExportOptions& options,
               const QDateTime& exportTime, QString* error)
{
    QByteArray bytes;
    if (!writeBytes(pages, options, exportTime, &bytes, error))
        return false;
    return SafeFileWrite::write(
        path, [&bytes](QIODevice* device, QString*) { return device->write(bytes) == bytes.size(); }, error);
}

} // namespace PdfWriter
