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
#include <cmath>

namespace Certificate {

namespace {

using CertificateTemplate::PageObject;

// The layout device sets fonts in whole pixels: a size is tried a pixel (three quarters of a point) at a time.
constexpr qreal pointsPerPixel = 72.0 / 96.0;
// Ink this close to a box's edge counts as inside it: the outlines' bounds are computed in floating point.
constexpr qreal inkTolerance = 0.01;

/// The box less the inner gaps, and less the frame where it has sides.
QRectF textArea(const PageObject& object, const QRectF& box)
{
    QRectF area = box.adjusted(2, 1, -2, -1);
    if (object.frameSides != Qt::Edges()) {
        const qreal w = object.frameWidth;
        area.adjust(object.frameSides.testFlag(Qt::LeftEdge) ? w : 0, object.frameSides.testFlag(Qt::TopEdge) ? w : 0,
                    object.frameSides.testFlag(Qt::RightEdge) ? -w : 0,
                    object.frameSides.testFlag(Qt::BottomEdge) ? -w : 0);
    }
    return area;
}

/// The layout of an object's text at pointSize, Latin and Arabic alike. A value from the record reads in the
/// direction of its first strong letter.
TextBlockLayout layoutFor(const PageObject& object, qreal pointSize)
{
    CertificateTemplate::FontStyle style = object.font;
    style.pointSize = pointSize;
    TextBlockLayout layout(CertificateFonts::font(style), CertificateFonts::lineHeight(pointSize));
    layout.setDirectionFromText(!object.isStatic());
    return layout;
}

/// The sizes a text is tried at, largest first: its own, then each whole pixel size below it down to the first
/// that is at least smallest points.
QList<qreal> sizesToTry(qreal own, qreal smallest)
{
    QList<qreal> sizes{own};
    const int ownPixels = qRound(own / pointsPerPixel);
    const int smallestPixels = static_cast<int>(std::ceil(smallest / pointsPerPixel - 0.001));
    for (int pixels = ownPixels - 1; pixels >= smallestPixels; --pixels)
        sizes.append(pixels * pointsPerPixel);
    return sizes;
}

/// A text set at one size in one rectangle (the object's box or its room), its lines moved up or down together
/// as far as their ink needs to lie inside the rectangle.
struct Trial
{
    TextBlockLayout layout;
    /// The lines that show: their ink inside box. Blank lines show when their baseline is inside.
    QList<LaidOutLine> lines;
    QRectF box;
    qreal pointSize = 0;
    /// Every line shows, inside the box's width too, and every character has a glyph in the object's faces.
    bool whole = false;
    bool oneLinePerParagraph = true;
    /// Lines break at spaces only, never inside a word.
    bool wordsWhole = true;
};

Trial setIn(const PageObject& object, const QString& text, const QRectF& box, qreal pointSize)
{
    Trial trial{layoutFor(object, pointSize), {}, box, pointSize};
    QList<LaidOutLine> lines = trial.layout.layOut(text, textArea(object, box), object.horizontal, object.vertical);
    QString paragraphs = text;
    paragraphs.remove(QLatin1Char('\r'));
    trial.oneLinePerParagraph = lines.size() == paragraphs.count(QLatin1Char('\n')) + 1;
    // A break at a space drops that space, a cut inside a word drops nothing: joined again with spaces, the
    // lines give the paragraphs back only when every break fell at a space.
    QStringList texts;
    for (const LaidOutLine& line : std::as_const(lines))
        texts.append(line.text);
    trial.wordsWhole = texts.join(QLatin1Char(' ')) == paragraphs.replace(QLatin1Char('\n'), QLatin1Char(' '));

    if (pointSize < object.font.pointSize && lines.size() == 1 &&
        object.vertical == CertificateTemplate::VerticalAlignment::Top) {
        // A text set smaller keeps the baseline its box gives the full size, so it stays on its row.
        CertificateTemplate::FontStyle smaller = object.font;
        smaller.pointSize = pointSize;
        const qreal drop =
            QFontMetricsF(CertificateFonts::font(object.font), CertificateFonts::layoutDevice()).ascent() -
            QFontMetricsF(CertificateFonts::font(smaller), CertificateFonts::layoutDevice()).ascent();
        lines.first().rect.translate(0, drop);
        lines.first().baseline += drop;
    }

    bool everyGlyphFound = true;
    QList<QRectF> inks;
    QRectF block;
    for (const LaidOutLine& line : std::as_const(lines)) {
        bool found = true;
        inks.append(trial.layout.inkBounds(line, &found));
        everyGlyphFound = everyGlyphFound && found;
        block |= inks.last();
    }
    // The lines move together, as little as lets their ink inside the box: the gap above the letters is room.
    // A block taller than the box keeps as many of its first lines inside as it can.
    qreal shift = 0;
    bool whole = everyGlyphFound;
    if (!block.isEmpty()) {
        if (block.height() > box.height() + inkTolerance) {
            whole = false;
            QRectF first;
            for (const QRectF& ink : std::as_const(inks)) {
                if (!first.isEmpty() && (first | ink).height() > box.height() + inkTolerance)
                    break;
                first |= ink;
            }
            block = first;
        }
        if (block.bottom() > box.bottom())
            shift = qMax(box.bottom() - block.bottom(), box.top() - block.top());
        else if (block.top() < box.top())
            shift = qMin(box.top() - block.top(), box.bottom() - block.bottom());
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        LaidOutLine line = lines.at(i);
        line.rect.translate(0, shift);
        line.baseline += shift;
        const QRectF ink = inks.at(i).translated(0, shift);
        const bool shows = ink.isEmpty()
                               ? line.baseline <= box.bottom() + inkTolerance
                               : ink.top() >= box.top() - inkTolerance && ink.bottom() <= box.bottom() + inkTolerance;
        if (!ink.isEmpty() &&
            (!shows || ink.left() < box.left() - inkTolerance || ink.right() > box.right() + inkTolerance))
            whole = false;
        if (shows)
            trial.lines.append(line);
    }
    trial.whole = whole;
    return trial;
}

/// What an object may show where: its box with its text, then its room with the room's text.
QList<std::pair<QRectF, QString>> placesOf(const PageObject& object, const QString& text)
{
    QList<std::pair<QRectF, QString>> places{{object.box, text}};
    if (!object.roomToGrow.isEmpty())
        places.append({object.roomToGrow, object.isStatic() && !object.roomText.isEmpty() ? object.roomText : text});
    return places;
}

/// Whether a trial is how the text may print in that place: whole; a fixed text that is not one paragraph
/// written to wrap keeps each paragraph on one line.
bool acceptable(const PageObject& object, const QString& text, const Trial& trial, bool wordsWholeWanted)
{
    if (!trial.whole || (wordsWholeWanted && !trial.wordsWhole))
        return false;
    if (!object.isStatic())
        return true;
    const bool writtenToWrap =
        (!text.contains(QLatin1Char('\n')) &&
         textArea(object, trial.box).height() >= 2 * CertificateFonts::lineHeight(object.font.pointSize));
    return writtenToWrap || trial.oneLinePerParagraph;
}

/// The largest setting of text in the object's box, else in its room, else the cut it prints: in the last
/// place at the smallest size. A place of several lines is first tried breaking at spaces only, since a word
/// cut in two reads as two words. With atSize, only that size is tried.
Trial bestTrial(const PageObject& object, const QString& text, qreal atSize = 0)
{
    const QList<qreal> sizes =
        atSize > 0 ? QList<qreal>{atSize} : sizesToTry(object.font.pointSize, object.smallestPointSize);
    const QList<std::pair<QRectF, QString>> places = placesOf(object, text);
    for (const auto& [box, shown] : places) {
        const bool severalLines = textArea(object, box).height() >= 2 * CertificateFonts::lineHeight(sizes.last());
        for (const bool wordsWholeWanted : {true, false}) {
            if (!wordsWholeWanted && !severalLines)
                break;
            for (const qreal size : sizes) {
                Trial trial = setIn(object, shown, box, size);
                if (acceptable(object, shown, trial, wordsWholeWanted))
                    return trial;
            }
        }
    }
    Trial cut = setIn(object, places.last().second, places.last().first, sizes.last());
    cut.whole = false; // its lines may show, but not as the text may print
    return cut;
}

/// A fixed text's setting, computed once for its page, name, box and text: the workshop identity changes some
/// texts under the same name.
Trial fixedTrial(int pageIndex, const PageObject& object)
{
    thread_local QHash<QString, Trial> cache;
    const QRectF& box = object.box;
    const QString key = QStringLiteral("%1/%2/%3,%4,%5,%6/")
                            .arg(pageIndex)
                            .arg(object.name)
                            .arg(box.left())
                            .arg(box.top())
                            .arg(box.width())
                            .arg(box.height()) +
                        object.text;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const Trial trial = bestTrial(object, object.text);
    cache.insert(key, trial);
    return trial;
}

/// The setting of an object for a record: the members of a size group print at the smallest size any of
/// them needs, each in its box if it fits there at that size, else in its room.
Trial settledTrial(int pageIndex, const PageObject& object, const CertificateRecord& record)
{
    if (object.isStatic())
        return fixedTrial(pageIndex, object);
    const QString text = shownText(object, record);
    Trial trial = bestTrial(object, text);
    if (object.sizeGroup.isEmpty())
        return trial;
    qreal groupSize = trial.pointSize;
    for (const PageObject& member : CertificateTemplate::pageObjects(pageIndex)) {
        if (member.sizeGroup == object.sizeGroup && member.name != object.name)
            groupSize = qMin(groupSize, bestTrial(member, shownText(member, record)).pointSize);
    }
    return groupSize < trial.pointSize ? bestTrial(object, text, groupSize) : trial;
}

/// As much of wanted (a vertical move) as keeps the letters of the lines inside the box.
qreal rowShift(const Trial& trial, qreal wanted)
{
    QRectF ink;
    for (const LaidOutLine& line : trial.lines)
        ink |= trial.layout.inkBounds(line);
    if (ink.isEmpty())
        return 0;
    if (wanted < 0)
        return qMax(wanted, qMin(0.0, trial.box.top() - ink.top()));
    return qMin(wanted, qMax(0.0, trial.box.bottom() - ink.bottom()));
}

/// The object as the page places it: a fixed text that cannot print whole in its box takes its room, with
/// the room's text.
PageObject placedObject(int pageIndex, const PageObject& object)
{
    if (object.roomToGrow.isEmpty() || !object.isStatic())
        return object;
    const Trial trial = fixedTrial(pageIndex, object);
    if (trial.box == object.box)
        return object;
    PageObject grown = object;
    grown.box = object.roomToGrow;
    if (!object.roomText.isEmpty())
        grown.text = object.roomText;
    grown.roomToGrow = QRectF();
    grown.roomText.clear();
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
    const PlacedText placed = placeText(pageIndex, object, record);
    painter.save();
    // Every line drawn has its ink inside the box: the clip only guards against a fault of that rule. It takes
    // in the device's pixels that the box covers in part, and one more: a raster device rounds the clip to
    // whole pixels and puts each baseline on a whole pixel, and would cut the edge of letters inside the box.
    const QTransform& toDevice = painter.transform();
    const QRectF onDevice = QRectF(toDevice.mapRect(placed.box).toAlignedRect()).adjusted(-1, -1, 1, 1);
    painter.setClipRect(toDevice.isInvertible() ? toDevice.inverted().mapRect(onDevice) : placed.box,
                        Qt::IntersectClip);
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
    for (const LaidOutLine& line : placed.lines)
        placed.layout.draw(painter, line);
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

QString shownText(const CertificateTemplate::PageObject& object, const CertificateRecord& record)
{
    const QString text = CertificateText::objectText(object, record);
    // A fixed text is the page's own; only what comes from the record is made printable.
    return object.isStatic() ? text : CertificateTemplate::printableValue(text);
}

QList<CutValue> valuesCutShort(const CertificateRecord& record, const WorkshopIdentity& identity)
{
    QList<CutValue> cuts;
    for (int page = 0; page < pageCount; ++page) {
        for (const PageObject& object : placedObjects(page, identity)) {
            if (object.kind != PageObject::Kind::Text || object.isStatic() || placeText(page, object, record).fit.whole)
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
    Trial trial = settledTrial(pageIndex, object, record);
    const PageObject* label =
        object.rowLabel.isEmpty() ? nullptr : CertificateTemplate::findObject(pageIndex, object.rowLabel);
    if (label && !trial.lines.isEmpty()) {
        // A value stands on its label's baseline, as far as its letters stay inside its box.
        const PlacedText labelText = placeText(pageIndex, *label, record);
        if (!labelText.lines.isEmpty()) {
            const qreal shift = rowShift(trial, labelText.lines.first().baseline - trial.lines.first().baseline);
            for (LaidOutLine& line : trial.lines) {
                line.rect.translate(0, shift);
                line.baseline += shift;
            }
        }
    }
    return {std::move(trial.layout), std::move(trial.lines), {trial.pointSize, trial.whole}, trial.box};
}

QStringList identityCutShort(const WorkshopIdentity& identity)
{
    QStringList boxes;
    for (int page = 0; page < pageCount; ++page) {
        for (const PageObject& object : CertificateTemplate::pageObjects(page, identity)) {
            if (object.isStatic() && !fixedTrial(page, object).whole)
                boxes.append(object.name);
        }
    }
    return boxes;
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
            const QRectF visible = line.rect.intersected(placed.box);
            if (line.text.trimmed().isEmpty() || visible.isEmpty())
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
