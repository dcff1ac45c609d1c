#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

/// The certificate's paper and margins, for every device: A4 portrait, 10 mm on every side. Drawing units
/// are pixels at 96 per inch with the origin at the paper's top-left corner.
namespace PageGeometry {

inline constexpr qreal pixelsPerMillimetre = 96.0 / 25.4;
inline constexpr qreal marginMm = 10.0;
inline constexpr qreal marginPx = marginMm * pixelsPerMillimetre;

/// The paper in millimetres and in 96-per-inch pixels.
QSizeF paperSizeMm();
QSizeF paperSizePx();
/// The certificate's own margins, in millimetres.
QMarginsF marginsMm();

/// The standard page size nearest to a paper given in 96-per-inch pixels (A4 for ours), so that devices get
/// the standard's exact size rather than a rounded custom one.
QPageSize pageSizeForPx(const QSizeF& paperPx);
/// That paper, portrait, with the certificate's margins.
QPageLayout pageLayout(const QPageSize& pageSize = QPageSize(QPageSize::A4));

} // namespace PageGeometry
