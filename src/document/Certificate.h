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

/// The non-blank text lines of a page whose baseline lies inside their box, laid out by the same code that paints them.
QList<TextLine> textLines(int pageIndex, const CertificateRecord& record,
                          const WorkshopIdentity& identity = WorkshopIdentity());

/// How a text is set in its box: condensed to stretch percent (100: not at all) at pointSize. whole is false
/// when even the narrowest and smallest setting loses characters at the box.
struct ValueFit
{
    int stretch = 100;
    qreal pointSize = 0;
    bool whole = true;
};

/// The setting of a value (a text from the record) in its object: its own size when it fits, else condensed
/// down to 80 %, then at 80 % set smaller down to 9 pt; a text fits when every one of its lines shows.
ValueFit fitValue(const CertificateTemplate::PageObject& object, const QString& text);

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

/// The boxes (object names, e.g. "Memo16") in which some value of the identity cannot print whole, even
/// condensed and set smaller; empty when every value prints whole.
QStringList identityCutShort(const WorkshopIdentity& identity);
/// The identity's keys whose value, by itself, cannot print whole in some box; in the order of keys().
QStringList identityKeysCutShort(const WorkshopIdentity& identity);
/// The page's objects naming the workshop, each where the page places it: the installer's name takes its
/// larger room when it cannot keep its own size in its box.
QList<PageObject> placedObjects(int pageIndex, const WorkshopIdentity& identity);

/// An object's text laid out as paintPage draws it, before the clip at its box; coordinates in 96-per-inch
/// pixels from the printable area's corner.
struct PlacedText
{
    TextBlockLayout layout;
    QList<LaidOutLine> lines;
    ValueFit fit;
};
PlacedText placeText(int pageIndex, const CertificateTemplate::PageObject& object, const CertificateRecord& record);

/// The percentage to which a fixed text is condensed (100: not at all), the same on every device: just
/// enough for each of its lines to fit its box whole, never below 80; 100 for texts from the record. For
/// the default workshop identity; placeText sets the object it is given.
int textStretch(int pageIndex, const QString& objectName);

} // namespace Certificate
