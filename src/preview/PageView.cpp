/*
 * Paints one page of a PageSource, scaled by the zoom and centred on a grey desk, with find
 * matches tinted over it. Its size hint follows the page size and zoom, so a scroll area holding
 * it scrolls once the zoomed page outgrows the view.
 */
#include "PageView.h"

#include <QPainter>
#include <QPalette>

PageView::PageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageView"));
    setAutoFillBackground(true);
    QPalette desk = palette();
    desk.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(desk);
}

void PageView::setPages(const PageSource& pages)
{
    m_pages = pages;
    // The old highlights belonged to the previous pages and would mark the wrong places.
    m_highlights.clear();
    m_currentHighlights.clear();
    updateGeometry();
    // The size is applied at once as well as the hint, so the scroll area sees the new extent
    // straight away.
    resize(sizeHint());
    update();
}

void PageView::setPageIndex(int pageIndex)
{
    m_pageIndex = pageIndex;
    update();
}

void PageView::setZoom(qreal zoom)
{
    m_zoom = zoom;
    updateGeometry();
    resize(sizeHint());
    update();
}

void PageView::setHighlights(const QList<QRectF>& rects, const QList<QRectF>& currentRects)
{
    m_highlights = rects;
    m_currentHighlights = currentRects;
    update();
}

QSize PageView::sizeHint() const
{
    const QSizeF page = m_pages.pageSizePx * m_zoom;
    // An 800 × 1100 page at zoom 0.5 gives 420 × 570.
    return QSize(qCeil(page.width()) + 2 * deskMargin, qCeil(page.height()) + 2 * deskMargin);
}

void PageView::paintEvent(QPaintEvent*)
{
    // Nothing to paint while the pages are still being produced (pageCount 0).
    if (m_pages.pageCount == 0 || m_pageIndex >= m_pages.pageCount)
        return;
    QPainter painter(this);
    const QSizeF page = m_pages.pageSizePx * m_zoom;
    // Centred when the widget is wider than the page, otherwise pinned at the desk margin.
    const qreal left = std::max<qreal>(deskMargin, (width() - page.width()) / 2);
    const QRectF paper(QPointF(left, deskMargin), page);
    // The dark rectangle drawn first, offset by 3 pixels, shows as a shadow to the lower right of
    // the paper.
    painter.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
    painter.fillRect(paper, Qt::white);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(paper);
    // After the translate and scale, the page painting and the highlight rectangles both work in
    // page pixels.
    painter.translate(paper.topLeft());
    painter.scale(m_zoom, m_zoom);
    m_pages.paintPage(painter, m_pageIndex);
    for (const QRectF& rect : std::as_const(m_highlights))
        painter.fillRect(rect, QColor(255, 255, 0, 110));
    // Drawn last and more opaque, the current match stands out over the others.
    for (const QRectF& rect : std::as_const(m_currentHighlights))
        painter.fillRect(rect, QColor(255, 140, 0, 140));
    painter.restore();
}
