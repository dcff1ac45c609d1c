#include "ListPages.h"

#include "CertificateFonts.h"
#include "PageGeometry.h"
#include "TextBlockLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr qreal headingPoints = 14;
constexpr qreal titlePoints = 11;
constexpr qreal bodyPoints = 9;
constexpr qreal cellPadding = 3;

QFont listFont(qreal pointSize, bool bold)
{
    return CertificateFonts::font(CertificateFonts::families(CertificateTemplate::Typeface::Sans), pointSize, bold);
}

qreal rowHeight()
{
    return CertificateFonts::lineHeight(bodyPoints) + 4;
}

// The printable area: the paper less the certificate's margins.
QRectF printable()
{
    return QRectF(QPointF(0, 0), PageGeometry::paperSizePx())
        .adjusted(PageGeometry::marginPx, PageGeometry::marginPx, -PageGeometry::marginPx, -PageGeometry::marginPx);
}

// The first page gives the room of two heading lines and a gap to its workshop's name and title.
qreal headingHeight()
{
    return CertificateFonts::lineHeight(headingPoints) + CertificateFonts::lineHeight(titlePoints) + 12;
}

// Each page keeps one row's room at its foot for its page number, and one at the top for the column titles.
int rowsIn(qreal height)
{
    return std::max(1, static_cast<int>(height / rowHeight()) - 2);
}

} // namespace

ListPages::ListPages(QString workshopName, QString title, QList<std::pair<QString, qreal>> columns,
                     QList<QStringList> rows)
    : m_workshopName(std::move(workshopName)), m_title(std::move(title)), m_columns(std::move(columns)),
      m_rows(std::move(rows))
{
}

void ListPages::setNames(QString name, QString fileBaseName)
{
    m_name = std::move(name);
    m_fileBaseName = std::move(fileBaseName);
}

int ListPages::rowsOnFirstPage()
{
    return rowsIn(printable().height() - headingHeight());
}

int ListPages::rowsOnLaterPage()
{
    return rowsIn(printable().height());
}

int ListPages::pageCount() const
{
    const qsizetype rest = std::max<qsizetype>(0, m_rows.size() - rowsOnFirstPage());
    return 1 + static_cast<int>((rest + rowsOnLaterPage() - 1) / rowsOnLaterPage());
}

QSizeF ListPages::pageSizePx() const
{
    return PageGeometry::paperSizePx();
}

QList<ListPages::Placed> ListPages::layout(int pageIndex) const
{
    QList<Placed> placed;
    const QRectF area = printable();
    qreal y = area.top();
    if (pageIndex == 0) {
        placed.append({m_workshopName,
                       QRectF(area.left(), y, area.width(), CertificateFonts::lineHeight(headingPoints)), true,
                       headingPoints});
        y += CertificateFonts::lineHeight(headingPoints);
        placed.append({m_title, QRectF(area.left(), y, area.width(), CertificateFonts::lineHeight(titlePoints)), false,
                       titlePoints});
        y = area.top() + headingHeight();
    }
    qreal shares = 0;
    for (const auto& column : m_columns)
        shares += column.second;
    const auto addRow = [&](const QStringList& texts, bool bold) {
        qreal x = area.left();
        for (qsizetype c = 0; c < m_columns.size(); ++c) {
            const qreal width = area.width() * m_columns[c].second / shares;
            placed.append(
                {texts.value(c), QRectF(x + cellPadding, y, width - 2 * cellPadding, rowHeight()), bold, bodyPoints});
            x += width;
        }
        y += rowHeight();
    };
    QStringList titles;
    for (const auto& column : m_columns)
        titles << column.first;
    addRow(titles, true);
    const qsizetype first = pageIndex == 0 ? 0 : rowsOnFirstPage() + qsizetype(pageIndex - 1) * rowsOnLaterPage();
    const qsizetype end = std::min(m_rows.size(), first + (pageIndex == 0 ? rowsOnFirstPage() : rowsOnLaterPage()));
    for (qsizetype row = first; row < end; ++row)
        addRow(m_rows[row], false);
    placed.append({QStringLiteral("Page %1 / %2").arg(pageIndex + 1).arg(pageCount()),
                   QRectF(area.left(), area.bottom() - rowHeight(), area.width(), rowHeight()), false, bodyPoints});
    return placed;
}

namespace {

// One text of the list set on the layout device: a cell's text is shortened with an ellipsis to its width, so
// that it never runs into the next cell, and placed on one line centred in the cell's height.
struct SetText
{
    TextBlockLayout layout;
    LaidOutLine line;
};

SetText setText(const QString& text, const QRectF& box, qreal pointSize, bool bold)
{
    const QFont font = listFont(pointSize, bold);
    TextBlockLayout layout(font, QFontMetricsF(font, CertificateFonts::layoutDevice()).height());
    layout.setDirectionFromText(true); // the rows are record values: an Arabic name reads right to left
    QString shown = text;
    if (layout.advance(shown) > box.width()) {
        // The longest start, whole characters, that fits with the ellipsis.
        const QString ellipsis(QChar(0x2026));
        qsizetype fits = 0;
        qsizetype tooLong = shown.size();
        while (tooLong - fits > 1) {
            const qsizetype middle = (fits + tooLong) / 2;
            (layout.advance(shown.left(middle) + ellipsis) <= box.width() ? fits : tooLong) = middle;
        }
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, shown);
        graphemes.setPosition(fits);
        if (!graphemes.isAtBoundary())
            fits = graphemes.toPreviousBoundary();
        shown = shown.left(std::max<qsizetype>(fits, 0)) + ellipsis;
    }
    QList<LaidOutLine> lines = layout.layOut(shown, box, CertificateTemplate::HorizontalAlignment::Left,
                                             CertificateTemplate::VerticalAlignment::Centre);
    return {std::move(layout), lines.value(0)};
}

} // namespace

void ListPages::paintPage(QPainter& painter, int pageIndex) const
{
    // Drawn as the certificate is, through glyphs set on the 96-per-inch layout device: the painter's scale
    // to the device's resolution then applies once, and a printer at 1200 dpi gets the sizes of the preview.
    painter.save();
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Placed& text : layout(pageIndex)) {
        if (text.text.isEmpty())
            continue;
        const SetText set = setText(text.text, text.box, text.pointSize, text.bold);
        set.layout.draw(painter, set.line);
    }
    painter.restore();
}

QList<Certificate::TextLine> ListPages::textLines(int pageIndex) const
{
    QList<Certificate::TextLine> lines;
    for (const Placed& text : layout(pageIndex)) {
        if (text.text.isEmpty())
            continue;
        const SetText set = setText(text.text, text.box, text.pointSize, text.bold);
        lines.append({QString(), set.line.text, set.line.rect, set.layout.characterEdges(set.line)});
    }
    return lines;
}

PageSource ListPages::pageSource() const
{
    const ListPages copy = *this;
    return {pageCount(), pageSizePx(), [copy](QPainter& painter, int page) { copy.paintPage(painter, page); }, m_name,
            m_fileBaseName};
}
