#pragma once

#include "CertificateRecord.h"
#include "CertificateTemplate.h"
#include "TextBlockLayout.h"
#include "records/DbError.h"
#include "records/WorkshopIdentity.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;
class Store;

/// The two-page certificate: page 0 the installation attestation, page 1 the guarantee.
namespace Certificate {

using CertificateTemplate::PageObject;

inline constexpr int pageCount = 2;

/// The paper in pixels at 96 per inch.
QSizeF pageSizePx();

/// The record source: runs SelectByNumber and keeps the first row, if any.
[[nodiscard]] bool openRecord(Store& store, const QString& number, CertificateRecord* record, DbError* error);

/// Draws one page. The painter's unit must be one pixel at 96 per inch, with the origin at the paper's
/// top-left corner; the same call serves the screen, the printer and PDF. The identity names the workshop.
void paintPage(QPainter& painter, int pageIndex, const CertificateRecord& record,
               const WorkshopIdentity& identity = WorkshopIdentity());

/// A line of text as a page shows it, for searching the pages.
struct TextLine
{
    QString objectName;
    QString text;
    /// The visible part of the line, in 96-per-inch pixels from the paper's top-left corner.
    QRectF rect;
    /// The left and right edge of each character of text across the paper, in the same pixels.
    QList<std::pair<qreal, qreal>> characterEdges;
};

/// The non-blank text lines that a page shows, laid out by the same code that paints them.
QList<TextLine> textLines(int pageIndex, const CertificateRecord& record,
                          const WorkshopIdentity& identity = WorkshopIdentity());

/// How a text is set: at pointSize, never condensed. A text is placed from the ink of its glyphs: its own size
/// when that ink fits the box (moved up or down within the box as far as needed), else a pixel smaller at a time
/// down to the object's smallest size, then the same again in the object's room if it has one. whole is false
/// when even that loses a line, or a character that the certificate's fonts do not have.
struct ValueFit
{
    qreal pointSize = 0;
    bool whole = true;
};

/// What an object prints for the record: fixed texts as written; values with line breaks and tabs as
/// spaces and without bidirectional controls.
QString shownText(const CertificateTemplate::PageObject& object, const CertificateRecord& record);

/// A value of the record that does not print whole: the column it comes from, the page (0 or 1) and the object.
struct CutValue
{
    QString column;
    int pageIndex = 0;
    QString objectName;
};

/// Every value of the record that some object of either page cannot show whole, in page order, one entry per
/// column and page: empty when the certificate prints every value entire. The one measurement every path
/// that warns of a cut uses.
QList<CutValue> valuesCutShort(const CertificateRecord& record, const WorkshopIdentity& identity);

/// The columns of valuesCutShort, each once, in page order (e.g. "Appart").
QStringList columnsCutShort(const CertificateRecord& record, const WorkshopIdentity& identity = WorkshopIdentity());

/// The boxes (object names, e.g. "Memo16") in which some value of the identity cannot print whole, even set
/// smaller and in the box's room; empty when every value prints whole.
QStringList identityCutShort(const WorkshopIdentity& identity);
/// The page's objects naming the workshop, each where the page places it: a fixed text that needs its room
/// (the installer's name, the identity block) has that room as its box and the room's text as its text.
QList<PageObject> placedObjects(int pageIndex, const WorkshopIdentity& identity);

/// An object's text laid out as paintPage draws it; coordinates in 96-per-inch pixels from the printable area's
/// corner. lines are those that show, each with its ink inside box; a line that would not show whole is left out.
struct PlacedText
{
    TextBlockLayout layout;
    QList<LaidOutLine> lines;
    ValueFit fit;
    /// Where the text is placed and cut: the object's box, or its room when the text needs it.
    QRectF box;
};
PlacedText placeText(int pageIndex, const CertificateTemplate::PageObject& object, const CertificateRecord& record);

} // namespace Certificate
