#pragma once

#include "PageGeometry.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include "records/RecordField.h"
class WorkshopIdentity;

/// The certificate's two pages as data: every object with its box, font, alignment and text. Written once
/// here; the renderer, the preview's search and the tests all read these tables.
namespace CertificateTemplate {

/// A column of the attestation table that the pages read; nullptr for none. The start date is the only date-time.
using Column = const RecordField*;

/// The column's name as the pages' expressions write it (Attest."Appart"), or an empty text.
QString columnName(Column column);
/// The column named so in an expression; nullptr for an unknown name.
Column columnNamed(const QString& name);

enum class Typeface { Serif, Sans };

struct FontStyle
{
    Typeface typeface = Typeface::Serif;
    qreal pointSize = 14;
    bool bold = false;
    bool underline = false;
};

enum class HorizontalAlignment { Left, Right, Centre, Justified };
enum class VerticalAlignment { Top, Centre };

struct PageObject
{
    enum class Kind { Text, Line };

    Kind kind = Kind::Text;
    QString name;
    /// Pixels at 96 per inch from the printable area's top-left corner. A line runs from topLeft to bottomRight.
    QRectF box;
    FontStyle font;
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    QColor colour = Qt::black;
    /// Free objects: the text with its bracketed expressions. Ignored when the object is bound.
    QString text;
    /// Bound objects show this column's display text.
    Column boundColumn = nullptr;
    /// Free objects whose values are dates written "dd/mm/yyyy" with the system's separator, never a time.
    bool dayMonthYearFormat = false;
    /// A value written on the same row as this label: its lines move toward the label's baseline as far as
    /// its letters stay inside its box, since the label may have moved to keep its Arabic letters inside.
    QString rowLabel;
    /// A frame is drawn, and insets the text, only on the sides listed; a width alone draws nothing.
    qreal frameWidth = 0;
    Qt::Edges frameSides;
    /// Free space beside or below the box that a text takes only when it cannot print whole in its box even
    /// at smallestPointSize; there it starts again at its own size, and may wrap. Empty: the box is all it has.
    QRectF roomToGrow;
    /// What the object shows in its room when that differs from text (the identity block's contacts on lines
    /// of their own); empty: the same text.
    QString roomText;
    /// The smallest size a text is set at before it takes its room, and then before it counts as cut.
    qreal smallestPointSize = 9;
    /// Objects of a page with the same group name print at one size: the smallest that any of them needs.
    QString sizeGroup;

    bool isBound() const { return boundColumn != nullptr; }
    /// A free text without expressions: what it shows never depends on the record.
    bool isStatic() const { return kind == Kind::Text && !isBound() && !text.contains(QLatin1Char('[')); }
};

/// Pixels at 96 per inch per millimetre, and the margin on every side, as the page geometry sets them.
inline constexpr qreal pixelsPerMillimetre = PageGeometry::pixelsPerMillimetre;
inline constexpr qreal marginPx = PageGeometry::marginPx;

/// The objects of page 0 (installation attestation) or page 1 (guarantee), in drawing order, with the
/// default workshop identity.
const QList<PageObject>& pageObjects(int pageIndex);
/// The same objects naming the given workshop: its values take the place of the default words, on one line
/// each, in the same boxes, fonts and alignments.
QList<PageObject> pageObjects(int pageIndex, const WorkshopIdentity& identity);
/// A value as one printable line: line breaks and tabs as spaces, bidirectional controls left out.
QString printableValue(const QString& value);
/// The object of that name on the page, or nullptr.
const PageObject* findObject(int pageIndex, const QString& name);

} // namespace CertificateTemplate
