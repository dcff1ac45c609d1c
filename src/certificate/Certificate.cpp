#include "Certificate.h"

#include "CertificateFonts.h"
#include "CertificateTemplate.h"
#include "CertificateText.h"
#include "TextBlockLayout.h"
#include "store/Store.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace Certificate {

namespace {

using CertificateTemplate::PageObject;

// Narrower than this the letters would no longer read as the same face.
constexpr int narrowestStretch = 80;
// A value that does not fit is set no smaller than this.
constexpr qreal smallestValuePoints = 9;
// Two points in page pixels: how far a text may leave the place its box gives it.
constexpr qreal twoPoints = 2.0 * 96.0 / 72.0;

/// The box less the inner gaps, and less the frame where it has sides.
QRectF textArea(const PageObject& object)
{
    QRectF area = object.box.adjusted(2, 1, -2, -1);
    if (object.frameSides != Qt::Edges()) {
        const qreal w = object.frameWidth;
        area.adjust(object.frameSides.testFlag(Qt::LeftEdge) ? w : 0, object.frameSides.testFlag(Qt::TopEdge) ? w : 0,
                    object.frameSides.testFlag(Qt::RightEdge) ? -w : 0,
                    object.frameSides.testFlag(Qt::BottomEdge) ? -w : 0);
    }
    return area;
}

/// The layout of an object's text condensed to stretch percent, Latin and Arabic alike, at pointSize.
TextBlockLayout layoutFor(const PageObject& object, int stretch, qreal pointSize)
{
    CertificateTemplate::FontStyle style = object.font;
    style.pointSize = pointSize;
    QFont font = CertificateFonts::font(style);
    if (stretch != 100)
        font.setStretch(stretch);
    return TextBlockLayout(font, CertificateFonts::lineHeight(pointSize));
}

TextBlockLayout layoutFor(const PageObject& object, int stretch)
{
    return layoutFor(object, stretch, object.font.pointSize);
}

/// Line breaks and tabs of a stored value become spaces, and bidirectional controls are dropped: the
/// value prints on its row, in the order it was typed ("R" U+202E "21" must not read "R12").
QString printableValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
            continue; // one line break, one space
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029)
            result.append(QLatin1Char(' '));
        else if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
                 c == 0x061C)
            continue;
        else
            result.append(value.at(i));
    }
    return result;
}

/// The lines of a laid-out text that show: those whose baseline lies inside the box.
bool everyLineShows(const PageObject& object, const QList<LaidOutLine>& lines)
{
    for (const LaidOutLine& line : lines) {
        if (line.baseline > object.box.bottom() + 0.001)
            return false;
    }
    return true;
}

bool everyParagraphFits(const PageObject& object, int stretch)
{
    const TextBlockLayout layout = layoutFor(object, stretch);
    const qreal width = textArea(object).width();
    for (const QString& paragraph : object.text.split(QLatin1Char('\n'))) {
        if (layout.breakParagraph(paragraph, width).size() > 1)
            return false;
    }
    return true;
}

int computeStretch(const PageObject& object)
{
    if (!object.isStatic() || everyParagraphFits(object, 100))
        return 100;
    // The widest stretch at which every line fits; widths shrink steadily with the stretch.
    int fits = narrowestStretch;
    int overflows = 100;
    while (overflows - fits > 1) {
        const int middle = (fits + overflows) / 2;
        if (everyParagraphFits(object, middle))
            fits = middle;
        else
            overflows = middle;
    }
    return fits;
}

/// How far a fixed text moves down (up when negative) so that its letters stay inside the box: the Arabic
/// face reaches further below the baseline than the boxes were drawn for. Zero when the text already fits.
qreal computeInkShift(int pageIndex, const PageObject& object)
{
    if (!object.isStatic())
        return 0;
    const TextBlockLayout layout = layoutFor(object, textStretch(pageIndex, object.name));
    QRectF ink;
    for (const LaidOutLine& line : layout.layOut(object.text, textArea(object), object.horizontal, object.vertical)) {
        if (line.baseline <= object.box.bottom())
            ink |= layout.inkBounds(line);
    }
    if (ink.isEmpty())
        return 0;
    // Never more than two points: the baseline stays where the box puts it, give or take what a printer
    // would notice; a tail deeper than that loses at most its last fraction of a pixel to the clip.
    const QRectF& box = object.box;
    if (ink.bottom() > box.bottom())
        return std::max({box.bottom() - ink.bottom(), qMin(0.0, box.top() - ink.top()), -twoPoints});
    if (ink.top() < box.top())
        return std::min({box.top() - ink.top(), qMax(0.0, box.bottom() - ink.bottom()), twoPoints});
    return 0;
}

/// As much of wanted (a vertical move) as keeps the letters of the lines that show inside the box.
qreal rowShift(const PageObject& object, const TextBlockLayout& layout, const QList<LaidOutLine>& lines, qreal wanted)
{
    QRectF ink;
    for (const LaidOutLine& line : lines) {
        if (line.baseline <= object.box.bottom())
            ink |= layout.inkBounds(line);
    }
    if (ink.isEmpty())
        return 0;
    if (wanted < 0)
        return qMax(wanted, qMin(0.0, object.box.top() - ink.top()));
    return qMin(wanted, qMax(0.0, object.box.bottom() - ink.bottom()));
}

qreal inkShift(int pageIndex, const PageObject& object)
{
    static QHash<QString, qreal> cache;
    const QString key = QString::number(pageIndex) + QLatin1Char('/') + object.name;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const qreal shift = computeInkShift(pageIndex, object);
    cache.insert(key, shift);
    return shift;
}

void paintObject(QPainter& painter, int pageIndex, const PageObject& object, const CertificateRecord& record)
{
    if (object.kind == PageObject::Kind::Line) {
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawLine(object.box.topLeft(), object.box.bottomRight());
        return;
    }
    painter.save();
    painter.setClipRect(object.box, Qt::IntersectClip);
    if (object.frameSides != Qt::Edges()) {
        QPen framePen(Qt::black, object.frameWidth);
        painter.setPen(framePen);
        const QRectF box = object.box;
        if (object.frameSides.testFlag(Qt::LeftEdge))
            painter.drawLine(box.topLeft(), box.bottomLeft());
        if (object.frameSides.testFlag(Qt::TopEdge))
            painter.drawLine(box.topLeft(), box.topRight());
        if (object.frameSides.testFlag(Qt::RightEdge))
            painter.drawLine(box.topRight(), box.bottomRight());
        if (object.frameSides.testFlag(Qt::BottomEdge))
            painter.drawLine(box.bottomLeft(), box.bottomRight());
    }
    painter.setPen(object.colour);
    const PlacedText placed = placeText(pageIndex, object, record);
    for (const LaidOutLine& line : placed.lines) {
        // A line whose baseline falls below the box would show at most the tips of its letters: it is left
        // out, which also keeps text nobody can read out of PDFs.
        if (line.baseline <= object.box.bottom() + 0.001)
            placed.layout.draw(painter, line);
    }
    painter.restore();
}

} // namespace

QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QSizeF pageSizePx()
{
    return QSizeF(210.0 * CertificateTemplate::pixelsPerMillimetre, 297.0 * CertificateTemplate::pixelsPerMillimetre);
}

bool openRecord(Store& store, const QString& number, CertificateRecord* record, DbError* error)
{
    record->reset();
    QList<AttestationRecord> rows;
    if (!store.selectByNumber(number, &rows, error))
        return false;
    if (!rows.isEmpty())
        *record = rows.first();
    return true;
}

ValueFit fitValue(const CertificateTemplate::PageObject& object, const QString& text)
{
    const QRectF area = textArea(object);
    auto fits = [&](int stretch, qreal pointSize) {
        const TextBlockLayout layout = layoutFor(object, stretch, pointSize);
        return everyLineShows(object, layout.layOut(text, area, object.horizontal, object.vertical));
    };
    const qreal size = object.font.pointSize;
    if (fits(100, size))
        return {100, size, true};
    if (fits(narrowestStretch, size)) {
        // The widest stretch that fits; widths shrink steadily with the stretch.
        int fitting = narrowestStretch;
        int overflowing = 100;
        while (overflowing - fitting > 1) {
            const int middle = (fitting + overflowing) / 2;
            if (fits(middle, size))
                fitting = middle;
            else
                overflowing = middle;
        }
        return {fitting, size, true};
    }
    // Then smaller, a pixel (three quarters of a point) at a time, the smallest size last.
    QList<qreal> sizes;
    for (qreal points = size - 0.75; points > smallestValuePoints; points -= 0.75)
        sizes.append(points);
    sizes.append(smallestValuePoints);
    for (const qreal points : sizes) {
        if (fits(narrowestStretch, points))
            return {narrowestStretch, points, true};
    }
    return {narrowestStretch, smallestValuePoints, false};
}

QString shownText(const CertificateTemplate::PageObject& object, const CertificateRecord& record)
{
    const QString text = CertificateText::objectText(object, record);
    // A fixed text is the page's own; only what comes from the record is made printable.
    return object.isStatic() ? text : printableValue(text);
}

QStringList columnsCutShort(const CertificateRecord& record)
{
    QStringList columns;
    for (int page = 0; page < pageCount; ++page) {
        for (const PageObject& object : CertificateTemplate::pageObjects(page)) {
            if (object.kind != PageObject::Kind::Text || object.isStatic() ||
                fitValue(object, shownText(object, record)).whole)
                continue;
            QStringList shown;
            if (object.isBound())
                shown.append(CertificateTemplate::columnName(object.boundColumn));
            static const QRegularExpression reference(QStringLiteral("Attest\\.\"([A-Za-z_]+)\""));
            for (const QRegularExpressionMatch& match : reference.globalMatch(object.text))
                shown.append(match.captured(1));
            for (const QString& column : shown) {
                if (!columns.contains(column))
                    columns.append(column);
            }
        }
    }
    return columns;
}

PlacedText placeText(int pageIndex, const CertificateTemplate::PageObject& object, const CertificateRecord& record)
{
    const QString text = shownText(object, record);
    const QRectF area = textArea(object).translated(0, inkShift(pageIndex, object));
    const ValueFit fit = object.isStatic() ? ValueFit{textStretch(pageIndex, object.name), object.font.pointSize, true}
                                           : fitValue(object, text);
    TextBlockLayout layout = layoutFor(object, fit.stretch, fit.pointSize);
    QList<LaidOutLine> lines = layout.layOut(text, area, object.horizontal, object.vertical);
    if (fit.pointSize < object.font.pointSize && lines.size() == 1 &&
        object.vertical == CertificateTemplate::VerticalAlignment::Top) {
        // A value set smaller keeps the baseline its box gives the full size, so it stays on its row.
        CertificateTemplate::FontStyle smaller = object.font;
        smaller.pointSize = fit.pointSize;
        const qreal drop =
            QFontMetricsF(CertificateFonts::font(object.font), CertificateFonts::layoutDevice()).ascent() -
            QFontMetricsF(CertificateFonts::font(smaller), CertificateFonts::layoutDevice()).ascent();
        lines.first().rect.translate(0, drop);
        lines.first().baseline += drop;
    }
    const PageObject* label =
        object.rowLabel.isEmpty() ? nullptr : CertificateTemplate::findObject(pageIndex, object.rowLabel);
    if (label && !lines.isEmpty()) {
        const PlacedText labelText = placeText(pageIndex, *label, record);
        const qreal shift = rowShift(object, layout, lines, labelText.lines.first().baseline - lines.first().baseline);
        for (LaidOutLine& line : lines) {
            line.rect.translate(0, shift);
            line.baseline += shift;
        }
    }
    return {std::move(layout), std::move(lines), fit};
}

int textStretch(int pageIndex, const QString& objectName)
{
    static QHash<QString, int> cache;
    const QString key = QString::number(pageIndex) + QLatin1Char('/') + objectName;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const PageObject* object = CertificateTemplate::findObject(pageIndex, objectName);
    const int stretch = object ? computeStretch(*object) : 100;
    cache.insert(key, stretch);
    return stretch;
}

void paintPage(QPainter& painter, int pageIndex, const CertificateRecord& record)
{
    painter.save();
    painter.translate(CertificateTemplate::marginPx, CertificateTemplate::marginPx);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PageObject& object : CertificateTemplate::pageObjects(pageIndex))
        paintObject(painter, pageIndex, object, record);
    painter.restore();
}

QList<TextLine> textLines(int pageIndex, const CertificateRecord& record)
{
    QList<TextLine> result;
    for (const PageObject& object : CertificateTemplate::pageObjects(pageIndex)) {
        if (object.kind != PageObject::Kind::Text)
            continue;
        const PlacedText placed = placeText(pageIndex, object, record);
        for (const LaidOutLine& line : placed.lines) {
            // A line whose baseline falls below the box shows at most the tips of its letters.
            const QRectF visible = line.rect.intersected(object.box);
            if (line.text.trimmed().isEmpty() || visible.isEmpty() || line.baseline > object.box.bottom())
                continue;
            result.append({object.name, line.text,
                           visible.translated(CertificateTemplate::marginPx, CertificateTemplate::marginPx)});
        }
    }
    return result;
}

} // namespace Certificate
