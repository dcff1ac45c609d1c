/*
 * Paints each page through a device that records the runs of text drawn, and returns each page's
 * run texts in drawing order.
 */
#include "DrawnTextRuns.h"

#include "TextRunDevice.h"

#include <QPainter>

namespace DrawnTextRuns {

QList<QStringList> ofPages(const PageSource& pages)
{
    // The PDF writer's resolution, one pixel per painter unit.
    TextRunDevice device(96, pages.pageSizePx * 25.4 / 96.0);
    QList<QStringList> result;
    for (int page = 0; page < pages.pageCount; ++page) {
        QPainter painter(&device);
        pages.paintPage(painter, page);
        // Ending the painter before taking the runs lets the page's drawing finish first.
        painter.end();
        QStringList texts;
        for (const TextRunDevice::Run& run : device.takeRuns())
            texts.append(run.text);
        result.append(texts);
    }
    return result;
}

} // namespace DrawnTextRuns
