#include "Certificate.h"

#include "CertificateFonts.h"
#include "CertificateTemplate.h"
#include "CertificateText.h"
#include "PageGeometry.h"
#include "TextBlockLayout.h"
#include "records/Store.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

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

/// The layout of an object's text condensed to stretch percent, Latin and Arabic alike, at pointSize. A value
/// from the record reads in the direction of its first strong letter.
TextBlockLayout layoutFor(const PageObject& object, int stretch, qreal pointSize)
{
    CertificateTemplate::FontStyle style = object.font;
    style.pointSize = pointSize;
    QFont font = CertificateFonts::font(style);
    if (stretch != 100)
        font.setStretch(stretch);
    TextBlockLayout layout(font, CertificateFonts::lineHeight(pointSize));
    layout.setDirectionFromText(!object.isStatic());
    return layout;
}

/// Line breaks and tabs of a stored value become spaces, and bidirectional controls are dropped: the
/// value prints on its row, in the order it was typed ("R" U+202E "21" must not read "R12").
QString printableValue(const QString& value)
{
    return CertificateTemplate::printableValue(value);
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

/// The widest setting at which a text fits: its own size and width, else condensed down to 80 %, then at
/// 80 % smaller, a pixel (three quarters of a point) at a time, down to smallest (9 pt unless the object says).
ValueFit widestFit(qreal size, const std::function<bool(int stretch, qreal pointSize)>& fits,
                   qreal smallest = smallestValuePoints)
{
    if (fits(100, size))
        return {100, size, true};
    if (fits(narrowestStretch, size)) {
        // Widths shrink steadily with the stretch.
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
    QList<qreal> sizes;
    for (qreal points = size - 0.75; points > smallest; points -= 0.75)
        sizes.append(points);
    sizes.append(smallest);
    for (const qreal points : sizes) {
        if (fits(narrowestStretch, points))
            return {narrowestStretch, points, true};
    }
    return {narrowestStretch, smallest, false};
}

bool textFits(const PageObject& object, const QString& text, int stretch, qreal pointSize)
{
    const TextBlockLayout layout = layoutFor(object, stretch, pointSize);
    return everyLineShows(object, layout.layOut(text, textArea(object), object.horizontal, object.vertical));
}

/// Whether the layout breaks every paragraph of text at spaces only, never inside a word.
bool keepsWordsWhole(const PageObject& object, const QString& text, int stretch, qreal pointSize)
{
    const TextBlockLayout layout = layoutFor(object, stretch, pointSize);
    const qreal width = textArea(object).width();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (layout.breakParagraph(paragraph, width).join(QLatin1Char(' ')) != paragraph)
            return false;
    }
    return true;
}

bool everyParagraphFits(const PageObject& object, int stretch, qreal pointSize)
{
    const TextBlockLayout layout = layoutFor(object, stretch, pointSize);
    const qreal width = textArea(object).width();
    for (const QString& paragraph : object.text.split(QLatin1Char('\n'))) {
        if (layout.breakParagraph(paragraph, width).size() > 1)
            return false;
    }
    return true;
}

/// A fixed text keeps each of its lines on one line, except a single paragraph in a box of several lines (the
/// attestation's sentence), which wraps there and must only show whole. Either is condensed, then set smaller,
/// only when a workshop's own name or town is longer than the words its box was drawn for.
ValueFit computeFixedFit(const PageObject& object)
{
    const qreal size = object.font.pointSize;
    if (!object.isStatic())
        return {100, size, true};
    const bool wraps =
        !object.text.contains(QLatin1Char('\n')) && textArea(object).height() >= 2 * CertificateFonts::lineHeight(size);
    if (wraps) {
        // Breaking at spaces only, if any setting allows it: a word cut in two reads as two words.
        const ValueFit atSpaces = widestFit(
            size,
            [&object](int stretch, qreal pointSize) {
                return textFits(object, object.text, stretch, pointSize) &&
                       keepsWordsWhole(object, object.text, stretch, pointSize);
            },
            object.smallestPointSize);
        if (atSpaces.whole)
            return atSpaces;
    }
    return widestFit(
        size,
        [&object, wraps](int stretch, qreal pointSize) {
            return wraps ? textFits(object, object.text, stretch, pointSize)
                         : everyParagraphFits(object, stretch, pointSize);
        },
        object.smallestPointSize);
}

ValueFit fixedFitOf(int pageIndex, const PageObject& object);

/// How far a fixed text moves down (up when negative) so that its letters stay inside the box: the Arabic
/// face reaches further below the baseline than the boxes were drawn for. Zero when the text already fits.
qreal computeInkShift(int pageIndex, const PageObject& object)
{
    if (!object.isStatic())
        return 0;
    const ValueFit fit = fixedFitOf(pageIndex, object);
    const TextBlockLayout layout = layoutFor(object, fit.stretch, fit.pointSize);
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

/// The cache key of a fixed text's setting: the workshop identity changes some texts under the same name, and
/// the installer's name may take a larger box.
QString settingKey(int pageIndex, const PageObject& object)
{
    return QString::number(pageIndex) + QLatin1Char('/') + object.name + QLatin1Char('/') +
           QString::number(object.box.height()) + QLatin1Char('/') + object.text;
}

/// A fixed text's setting, computed once for its page, name and text.
template <typename Setting, typename Compute>
Setting cachedSetting(QHash<QString, Setting>& cache, int pageIndex, const PageObject& object, Compute compute)
{
    const QString key = settingKey(pageIndex, object);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const Setting setting = compute();
    cache.insert(key, setting);
    return setting;
}

ValueFit fixedFitOf(int pageIndex, const PageObject& object)
{
    static QHash<QString, ValueFit> cache;
    return cachedSetting(cache, pageIndex, object, [&object] { return computeFixedFit(object); });
}

qreal inkShift(int pageIndex, const PageObject& object)
{
    static QHash<QString, qreal> cache;
    return cachedSetting(cache, pageIndex, object, [&] { return computeInkShift(pageIndex, object); });
}

/// The object as the page places it: a fixed text that cannot keep its own size in its box takes the room it
/// may grow into, where it wraps.
PageObject placedObject(int pageIndex, const PageObject& object)
{
    if (object.roomToGrow.isEmpty())
        return object;
    const ValueFit own = fixedFitOf(pageIndex, object);
    if (own.whole && own.pointSize >= object.font.pointSize)
        return object;
    PageObject grown = object;
    grown.box = object.roomToGrow;
    grown.roomToGrow = QRectF();
    return grown;
}

} // namespace

QList<PageObject> placedObjects(int pageIndex, const WorkshopIdentity& identity)
{
    QList<PageObject> objects = CertificateTemplate::pageObjects(pageIndex, identity);
    for (PageObject& object : objects)
        object = placedObject(pageIndex, object);
    return objects;
}

namespace {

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

QSizeF pageSizePx()
{
    return PageGeometry::paperSizePx();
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
    return widestFit(object.font.pointSize, [&object, &text](int stretch, qreal pointSize) {
        return textFits(object, text, stretch, pointSize);
    });
}

QString shownText(const CertificateTemplate::PageObject& object, const CertificateRecord& record)
{
    const QString text = CertificateText::objectText(object, record);
    // A fixed text is the page's own; only what comes from the record is made printable.
    return object.isStatic() ? text : printableValue(text);
}

QList<CutValue> valuesCutShort(const CertificateRecord& record, const WorkshopIdentity& identity)
{
    QList<CutValue> cuts;
    for (int page = 0; page < pageCount; ++page) {
        for (const PageObject& object : placedObjects(page, identity)) {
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
                const bool known = std::any_of(cuts.cbegin(), cuts.cend(), [&](const CutValue& cut) {
                    return cut.column == column && cut.pageIndex == page;
                });
                if (!known)
                    cuts.append({column, page, object.name});
            }
        }
    }
    return cuts;
}

QStringList columnsCutShort(const CertificateRecord& record, const WorkshopIdentity& identity)
{
    QStringList columns;
    for (const CutValue& cut : valuesCutShort(record, identity)) {
        if (!columns.contains(cut.column))
            columns.append(cut.column);
    }
    return columns;
}

PlacedText placeText(int pageIndex, const CertificateTemplate::PageObject& object, const CertificateRecord& record)
{
    const QString text = shownText(object, record);
    const QRectF area = textArea(object).translated(0, inkShift(pageIndex, object));
    const ValueFit fit = object.isStatic() ? fixedFitOf(pageIndex, object) : fitValue(object, text);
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

QStringList identityCutShort(const WorkshopIdentity& identity)
{
    QStringList boxes;
    for (int page = 0; page < pageCount; ++page) {
        for (const PageObject& object : placedObjects(page, identity)) {
            if (object.isStatic() && !fixedFitOf(page, object).whole)
                boxes.append(object.name);
        }
    }
    return boxes;
}

QStringList identityKeysCutShort(const WorkshopIdentity& identity)
{
    QStringList keys;
    for (const QString& key : WorkshopIdentity::keys()) {
        // Each value alone among the defaults, which all print whole: the box it overflows is its own fault.
        WorkshopIdentity alone;
        alone.setValue(key, identity.value(key));
        if (!identityCutShort(alone).isEmpty())
            keys.append(key);
    }
    return keys;
}

int textStretch(int pageIndex, const QString& objectName)
{
    static QHash<QString, int> cache;
    const QString key = QString::number(pageIndex) + QLatin1Char('/') + objectName;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const PageObject* object = CertificateTemplate::findObject(pageIndex, objectName);
    const int stretch = object ? fixedFitOf(pageIndex, *object).stretch : 100;
    cache.insert(key, stretch);
    return stretch;
}

void paintPage(QPainter& painter, int pageIndex, const CertificateRecord& record, const WorkshopIdentity& identity)
{
    painter.save();
    painter.translate(CertificateTemplate::marginPx, CertificateTemplate::marginPx);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PageObject& object : placedObjects(pageIndex, identity))
        paintObject(painter, pageIndex, object, record);
    painter.restore();
}

QList<TextLine> textLines(int pageIndex, const CertificateRecord& record, const WorkshopIdentity& identity)
{
    QList<TextLine> result;
    for (const PageObject& object : placedObjects(pageIndex, identity)) {
        if (object.kind != PageObject::Kind::Text)
            continue;
        const PlacedText placed = placeText(pageIndex, object, record);
        for (const LaidOutLine& line : placed.lines) {
            // A line whose baseline falls below the box shows at most the tips of its letters.
            const QRectF visible = line.rect.intersected(object.box);
            if (line.text.trimmed().isEmpty() || visible.isEmpty() || line.baseline > object.box.bottom())
                continue;
            QList<std::pair<qreal, qreal>> edges = placed.layout.characterEdges(line);
            for (auto& [left, right] : edges) {
                left += CertificateTemplate::marginPx;
                right += CertificateTemplate::marginPx;
            }
            result.append({object.name, line.text,
                           visible.translated(CertificateTemplate::marginPx, CertificateTemplate::marginPx),
                           std::move(edges)});
        }
    }
    return result;
}

} // namespace Certificate
