/*
 * Sets the device's page layout, then paints a clamped range of pages through one painter, scaling
 * each from 96-dpi pixels to the device's logical resolution. Each failure returns false with a
 * translated message in error.
 */
#include "PageRenderer.h"

#include "document/PageGeometry.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace PageRenderer {

bool preparePageLayout(const PageSource& pages, QPagedPaintDevice& device)
{
    // The pages carry their own margins, so the device paints the whole sheet from its corner.
    QPageLayout sheet(PageGeometry::pageSizeForPx(pages.pageSizePx), QPageLayout::Portrait, QMarginsF());
    sheet.setMinimumMargins(QMarginsF());
    return device.setPageLayout(sheet);
}

bool renderPages(const PageSource& pages, QPagedPaintDevice& device, int firstPage, int lastPage, QString* error,
                 const std::function<bool()>& prepareLayout)
{
    // With pageCount 3, a range of -5..10 becomes 0..2; an empty document gives 0..-1 and fails
    // below.
    firstPage = std::max(firstPage, 0);
    lastPage = std::min(lastPage, pages.pageCount - 1);
    if (firstPage > lastPage) {
        *error = QCoreApplication::translate("PageRenderer", "There is no page to print");
        return false;
    }
    if (!(prepareLayout ? prepareLayout() : preparePageLayout(pages, device))) {
        *error = QCoreApplication::translate("PageRenderer", "The device does not take A4 pages");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        *error = QCoreApplication::translate("PageRenderer", "The output device could not be opened");
        return false;
    }
    // At a logical 1200 dpi the scale is 12.5, so a 794-pixel width spans 9925 device units, still
    // 794/96 inch.
    const qreal scale = device.logicalDpiX() / 96.0;
    for (int page = firstPage; page <= lastPage; ++page) {
        // The first page needs no newPage; each later one must be started before it is painted.
        if (page > firstPage && !device.newPage()) {
            painter.end();
            *error = QCoreApplication::translate("PageRenderer", "The output device refused a new page");
            return false;
        }
        // Saving and restoring keeps the scale from compounding from one page to the next.
        painter.save();
        painter.scale(scale, scale);
        pages.paintPage(painter, page);
        painter.restore();
    }
    if (!painter.end()) {
        *error = QCoreApplication::translate("PageRenderer", "The output could not be completed");
        return false;
    }
    return true;
}

} // namespace PageRenderer
