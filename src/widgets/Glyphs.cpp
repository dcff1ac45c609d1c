/*
 * Builds the buttons' icons as vector drawings on a 24-unit square, each wrapped in a QIcon engine
 * that draws a size only when first asked. Each Glyphs function gives a painting lambda to draw.
 * GlyphEngine scales the painter, runs the lambda once per side length and keeps the pixmap.
 * Greyed and selected looks are derived from that pixmap by the style.
 */
#include "Glyphs.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <functional>
#include <map>
#include <utility>

namespace {

using Drawing = std::function<void(QPainter&)>;

/// A glyph drawn when a size of it is first wanted, then kept: the windows' buttons are made before they are shown,
/// and drawing every picture then would hold back the window's appearance for pictures its first paint draws anyway.
class GlyphEngine final : public QIconEngine
{
public:
    explicit GlyphEngine(Drawing drawing) : m_drawing(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state: one picture for both*/) override
    {
        // A request that is not square gets the largest square that fits: 20×24 gives 20×20.
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        // The cache is keyed on the side alone, since every mode and state derive from one
        // picture; operator[] inserts a null pixmap, filled just below.
        QPixmap& drawn = m_drawn[side];
        if (drawn.isNull()) {
            drawn = QPixmap(side, side);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            // At side 20 the factor is 20/24, so a point at 12 units lands at 10 pixels.
            painter.scale(side / 24.0, side / 24.0); // every glyph is drawn on a 24-unit square
            m_drawing(painter);
        }
        // Without a QApplication there is no style to derive variants from, so every mode gets the
        // plain drawing.
        if (mode == QIcon::Normal || mode == QIcon::Active || !qApp)
            return drawn;
        // As Qt's own pictures: greyed when disabled, tinted when selected, by the style.
        QStyleOption option;
        option.palette = QApplication::palette();
        // The derived picture is not cached; it is regenerated at each call from the cached
        // drawing.
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    // Agrees with pixmap, which draws only squares.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    // Lists these two sizes; pixmap still draws any other side asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(20, 20), QSize(24, 24)}; }

    // The copy shares the drawing but not the cache; it draws again on its own first request.
    QIconEngine* clone() const override { return new GlyphEngine(m_drawing); }

    QString key() const override { return QStringLiteral("GlyphEngine"); }

private:
    Drawing m_drawing;
    std::map<int, QPixmap> m_drawn;
};

// QIcon takes ownership of the engine and deletes it with the last copy of the icon.
QIcon draw(const Drawing& paint)
{
    return QIcon(new GlyphEngine(paint));
}

} // namespace

namespace Glyphs {

QIcon floppy()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(20, 40, 90), 1.2));
        p.setBrush(QColor(40, 80, 170));
        p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 1.5, 1.5);
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(6, 3, 12, 7));
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(14, 4, 2.5, 5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 13, 13, 8));
    });
}

QIcon printer()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(50, 50, 50), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 11, 7));
        p.setBrush(QColor(120, 120, 130));
        p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 14.5, 11, 7));
        p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
        p.drawLine(QPointF(8.5, 19.5), QPointF(15.5, 19.5));
        p.setBrush(QColor(80, 200, 80));
        p.drawEllipse(QPointF(18.5, 11), 1, 1);
    });
}

QIcon magnifier()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 2.2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
        p.setPen(QPen(QColor(90, 60, 30), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
    });
}

QIcon pencil()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(60, 40, 20), 1.0));
        QPainterPath body;
        body.moveTo(17, 3);
        body.lineTo(21, 7);
        body.lineTo(8, 20);
        body.lineTo(4, 16);
        body.closeSubpath();
        p.setBrush(QColor(250, 200, 40));
        p.drawPath(body);
        QPainterPath tip;
        tip.moveTo(4, 16);
        tip.lineTo(8, 20);
        tip.lineTo(2.5, 21.5);
        tip.closeSubpath();
        p.setBrush(QColor(240, 220, 180));
        p.drawPath(tip);
        p.setBrush(QColor(230, 110, 120));
        // The polygon reuses the body's two upper corners, so it caps that end of the pencil.
        p.drawPolygon(QPolygonF({QPointF(17, 3), QPointF(21, 7), QPointF(19.5, 8.5), QPointF(15.5, 4.5)}));
    });
}

} // namespace Glyphs
