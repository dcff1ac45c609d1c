/*
 * Fixes the paper as A4 in millimetres and 96-per-inch pixels, and turns pixel sizes back into
 * standard page sizes and layouts.
 */
#include "PageGeometry.h"

#include <QString>

namespace PageGeometry {

QSizeF paperSizeMm()
{
    return QSizeF(210.0, 297.0);
}

QSizeF paperSizePx()
{
    return paperSizeMm() * pixelsPerMillimetre;
}

QMarginsF marginsMm()
{
    return QMarginsF(marginMm, marginMm, marginMm, marginMm);
}

QPageSize pageSizeForPx(const QSizeF& paperPx)
{
    // Fuzzy matching snaps the converted millimetres to the nearest standard size.
    return QPageSize(paperPx / pixelsPerMillimetre, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

QPageLayout pageLayout(const QPageSize& pageSize)
{
    return QPageLayout(pageSize, QPageLayout::Portrait, marginsMm(), QPageLayout::Millimeter);
}

} // namespace PageGeometry
