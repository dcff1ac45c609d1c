/*
 * Tests that the two certificate pages lay out, draw and export their text where the template's
 * boxes put it. The helpers send a page through a real paint device and measure what comes out:
 * ink bounds from an upscaled transparent image, text runs caught by a recording device, dark
 * pixels on a white page, or words read back from a written PDF. Each case compares that
 * measurement with Certificate's own layout results (placeText, textLines, placedObjects,
 * shownText) or with the template's boxes, using tolerances from half a pixel to two points. Data
 * tables supply records and workshop identities with long, mixed-direction, control-character and
 * accented values. The last two cases open records from a test database through the encrypted
 * store.
 */
#include "PdfLayoutText.h"
#include "PdfTestTools.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TextRecordingDevice.h"
#include "document/Certificate.h"
#include "document/CertificateFonts.h"
#include "document/CertificateTemplate.h"
#include "document/CertificateText.h"
#include "document/TextBlockLayout.h"
#include "output/PageRenderer.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Lets CertificateRecord and WorkshopIdentity be QTest data columns and pass through QFETCH, as
// the record and identity tables further down need.
Q_DECLARE_METATYPE(CertificateRecord)
Q_DECLARE_METATYPE(WorkshopIdentity)

using CertificateTemplate::PageObject;

namespace {

// Both pages on a printer or PDF writer, the way printing and the PDF export put them there.
bool renderBothPages(QPagedPaintDevice& device, const CertificateRecord& record)
{
    // Renders pages 0 to pageCount - 1 of a document prepared with a default-constructed identity.
    // The error text is only logged, so callers see just the boolean.
    QString error;
    const bool ok = PageRenderer::renderPages(PreparedDocument(record, WorkshopIdentity()).pageSource(), device, 0,
                                              Certificate::pageCount - 1, &error);
    if (!ok)
        qWarning("rendering failed: %s", qPrintable(error));
    return ok;
}

// Corner of the printable area in page pixels. Template boxes and LaidOutLine rects are measured
// from it, while TextLine rects, recorded runs, rendered images and PDF words use whole-page
// coordinates, so boxes are translated by this point before those comparisons.
const QPointF paperOrigin(CertificateTemplate::marginPx, CertificateTemplate::marginPx);

// A sample record whose start date is pinned to one fixed day, so any text built from the date
// does not change with the day the tests run.
CertificateRecord recordAtMidnight()
{
    // An AttestationRecord converts to CertificateRecord on return; other cases call value() and
    // has_value() on it, so a CertificateRecord may also hold no record.
    AttestationRecord record = TestDatabase::sampleRecord(3);
    record.startDate = DayCount::fromDate(QDate(2020, 1, 15));
    return record;
}

/// The bounds of the ink of an object's text drawn without clipping, in page pixels from the printable
/// area's corner. Drawn four times larger so that a fraction of a pixel shows.
QRectF unclippedInk(int pageIndex, const PageObject& object, const CertificateRecord& record = CertificateRecord())
{
    // At scale 4 one image pixel is a quarter of a page pixel, so the bounds found below move in
    // steps of 0.25 and an overflow of a fraction of a pixel still shows.
    constexpr int scale = 4;
    // Ink that spills past the box is drawn into this 40-pixel margin so callers can see it lying
    // outside the box. Ink further out than that falls off the image and goes unseen.
    constexpr qreal border = 40;
    const QRectF canvas = object.box.adjusted(-border, -border, border, border);
    // For a 100 x 20 box the canvas is 180 x 100 page pixels, so the image is 720 x 400.
    QImage image((canvas.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A transparent start means the alpha channel holds only what the text drew, whatever its
    // colour.
    image.fill(Qt::transparent);
    {
        // The painter lives in this inner scope so it has finished painting before the scan lines
        // are read.
        QPainter painter(&image);
        // Scaling first and then translating keeps the translation in page pixels: the canvas
        // corner lands on the image origin, and a page point p lands at (p - corner) * 4.
        painter.scale(scale, scale);
        painter.translate(-canvas.topLeft());
        // The lines are drawn straight from the layout, with no clip to the box, so ink outside
        // the box reaches the image.
        const Certificate::PlacedText placed = Certificate::placeText(pageIndex, object, record);
        for (const LaidOutLine& line : placed.lines)
            placed.layout.draw(painter, line);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels above 96 of 255 alpha count, which leaves out faint antialiased edges.
            if (qAlpha(row[x]) > 96)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // A null result means nothing was drawn. Some callers skip the containment check on null;
    // staticTextShowsWhole requires ink.
    if (ink.isNull())
        return QRectF();
    // Inclusive pixel bounds become an exclusive rectangle by adding one to the bottom-right, then
    // go back to page pixels. Ink in image columns 160 to 163 gives 160 / 4 = 40 to 164 / 4 = 41,
    // one page pixel wide, and the canvas corner is added back.
    return QRectF(QPointF(ink.topLeft()) / scale, QPointF(ink.bottomRight() + QPoint(1, 1)) / scale)
        .translated(canvas.topLeft());
}

// Paints one whole page on a text-recording device at the given resolution and returns the text
// runs it saw, in drawing order, with their origins and widths in device units.
QList<TextRecordingDevice::Run> recordedRuns(int dotsPerInch, int pageIndex, const CertificateRecord& record,
                                             const WorkshopIdentity& identity = WorkshopIdentity())
{
    TextRecordingDevice device(dotsPerInch);
    QPainter painter(&device);
    // Layout is in 96-dpi pixels, so the painter scales by dpi / 96. At 1200 dpi that is 12.5, the
    // factor screenAndPrinterResolutionsDrawTheSameRuns divides back out.
    painter.scale(dotsPerInch / 96.0, dotsPerInch / 96.0);
    Certificate::paintPage(painter, pageIndex, record, identity);
    // Ending the painter first ensures every run has reached the device before it is read.
    painter.end();
    return device.runs();
}

// The page as an opaque white image the size of the page, painted with the record and no identity
// argument, for counting dark pixels.
QImage renderedPage(int pageIndex, const CertificateRecord& record)
{
    const QSize size = Certificate::pageSizePx().toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Certificate::paintPage(painter, pageIndex, record);
    return image;
}

/// Pixels noticeably darker than the paper inside a rectangle given in page pixels from the printable corner.
int darkPixels(const QImage& page, const QRectF& area)
{
    // The area is given from the printable corner, so it is moved to whole-image coordinates
    // before counting.
    return PdfTestTools::darkPixels(page, area.translated(paperOrigin));
}

/// A drawn run as the words it shows: lam-alef is drawn as its ligature's character after a joiner.
QString readable(const QString& drawn)
{
    // A zero-width joiner is dropped and NFKC folds presentation-form characters back to their
    // base letters, so a lam-alef ligature drawn as one character can be found in the logical text
    // shownText returns.
    QString text = drawn;
    text.remove(QChar(0x200D));
    return text.normalized(QString::NormalizationForm_KC);
}

/// The text without the invisible marks that isolate a value's direction.
QString withoutIsolates(QString text)
{
    // U+2066 to U+2069 are the left-to-right, right-to-left and first-strong isolates and the pop
    // that closes them.
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

// The lines of one object as a single string: isolates removed, whitespace collapsed, lines joined
// by '|'. Lines "A  B" and "C" give "A B|C"; an object with no lines gives an empty string.
QString joinedLines(const QList<Certificate::TextLine>& lines, const QString& objectName)
{
    QStringList texts;
    for (const Certificate::TextLine& line : lines) {
        if (line.objectName == objectName)
            texts.append(withoutIsolates(line.text).simplified());
    }
    return texts.join(QLatin1Char('|'));
}

} // namespace

// QtTest runs each private slot as a test case, in declaration order; a slot ending in _data fills
// the table rows for the case of the same name.
class TestCertificatePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theNamedFacesAreInstalled();
    void arabicFaceSurvivesALookalikeFont();
    void boldArabicFaceIsEmbedded();
    void everyObjectSitsInItsBox_data();
    void everyObjectSitsInItsBox();
    void valuesPrintWholeAndSafely_data();
    void valuesPrintWholeAndSafely();
    void staticTextShowsWhole_data();
    void staticTextShowsWhole();
    void installerNameOfGrowingLength_data();
    void installerNameOfGrowingLength();
    void identityValuesKeepTheirOrderInArabicLines_data();
    void identityValuesKeepTheirOrderInArabicLines();
    void mixedValuesReadInTheirOwnDirection_data();
    void mixedValuesReadInTheirOwnDirection();
    void footerNeedsAWebAddress_data();
    void footerNeedsAWebAddress();
    void workshopNameAndTownPrintWhole_data();
    void workshopNameAndTownPrintWhole();
    void valuesFollowTheirLabelsBaseline_data();
    void valuesFollowTheirLabelsBaseline();
    void drawnTextsLandInTheirBoxes_data();
    void drawnTextsLandInTheirBoxes();
    void screenAndPrinterResolutionsDrawTheSameRuns();
    void pdfWriterBreaksLinesLikeTheLayout();
    void printerPlacesWordsLikeThePdfWriter();
    void overflowingValueIsCutAtItsBox_data();
    void overflowingValueIsCutAtItsBox();
    void recordSourceTakesTheFirstRow();
    void recordSourceReportsADatabaseFailure();
};

void TestCertificatePages::theNamedFacesAreInstalled()
{
    // Without them fontconfig would silently substitute other faces and the lines would break elsewhere.
    for (const auto typeface : {CertificateTemplate::Typeface::Serif, CertificateTemplate::Typeface::Sans}) {
        // Every family in the list must be installed, and a regular 14-point font must resolve to
        // the first one. QFontInfo reports the family actually matched, not the one that was asked
        // for.
        const QStringList families = CertificateFonts::families(typeface);
        for (const QString& family : families)
            QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family + QLatin1String(" is not installed")));
        const QFont font = CertificateFonts::font(CertificateTemplate::FontStyle{typeface, 14, false, false});
        QCOMPARE(QFontInfo(font).family(), families.first());
    }
}

void TestCertificatePages::boldArabicFaceIsEmbedded()
{
    // The bold Arabic of the identity block, title and signature comes from the face's own bold, the
    // same outlines on screen, printer and PDF.
    const QFont bold = CertificateFonts::font({CertificateFonts::arabicFamily()}, 14, true);
    // The style name shows that the matched face is the family's own bold face, not a bold derived
    // from the regular face.
    QCOMPARE(QFontInfo(bold).family(), CertificateFonts::arabicFamily());
    QCOMPARE(QFontInfo(bold).styleName(), QStringLiteral("Bold"));

    // The writer lives in its own scope, so the PDF is finished and closed when it is destroyed,
    // before pdffonts reads it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    {
        QPdfWriter writer(path);
        QVERIFY(renderBothPages(writer, recordAtMidnight()));
    }
    QProcess pdffonts;
    // pdffonts lists the fonts embedded in the file. The case fails if the tool does not finish
    // within 30 seconds.
    pdffonts.start(QStringLiteral("pdffonts"), {path});
    QVERIFY(pdffonts.waitForFinished(30000));
    const QString fonts = QString::fromUtf8(pdffonts.readAllStandardOutput());
    // Embedded font names have no spaces, so a family "Ab Cd" is looked for as "AbCd-Bold" and
    // "AbCd-Regular".
    const QString face = CertificateFonts::arabicFamily().remove(QLatin1Char(' '));
    QVERIFY2(fonts.contains(face + QLatin1String("-Bold")), qPrintable(fonts));
    QVERIFY2(fonts.contains(face + QLatin1String("-Regular")), qPrintable(fonts));
}

void TestCertificatePages::everyObjectSitsInItsBox_data()
{
    // One row per text object on each page, named with the page counted from one, as "page 2
    // Memo19".
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    for (int page = 0; page < Certificate::pageCount; ++page) {
        for (const PageObject& object : CertificateTemplate::pageObjects(page)) {
            if (object.kind == PageObject::Kind::Text)
                QTest::addRow("page %d %s", page + 1, qPrintable(object.name)) << page << object.name;
        }
    }
}

void TestCertificatePages::everyObjectSitsInItsBox()
{
    // Horizontally the line starts (left, justified), ends (right) or is centred where its box says;
    // vertically its baseline is where the box puts it: within two points either way.
    QFETCH(int, page);
    QFETCH(QString, name);
    const PageObject* object = CertificateTemplate::findObject(page, name);
    QVERIFY(object);
    const Certificate::PlacedText placed = Certificate::placeText(page, *object, recordAtMidnight());
    QVERIFY(!placed.lines.isEmpty());
    const LaidOutLine& first = placed.lines.first();
    // Two points at 96 pixels to the inch is 2 * 96 / 72 = 2.667 pixels; the extra 0.01 absorbs
    // rounding, giving a tolerance of about 2.677 pixels.
    constexpr qreal twoPoints = 2.0 * 96.0 / 72.0 + 0.01;
    // The line is expected inside the box less 2 pixels on each side and 1 pixel at the top and
    // bottom.
    const QRectF area = object->box.adjusted(2, 1, -2, -1);
    // The ascent comes from the same layout device the certificate fonts are measured on, so it
    // matches the metrics the layout used.
    const qreal ascent = QFontMetricsF(CertificateFonts::font(object->font), CertificateFonts::layoutDevice()).ascent();
    const qreal lineHeight = CertificateFonts::lineHeight(object->font.pointSize);
    // The block is as tall as its lines: 3 lines at 20 pixels give 60 pixels.
    const qreal blockHeight = lineHeight * static_cast<qreal>(placed.lines.size());
    // A centred box puts the block in the middle: with an area top of 100, an area height of 40, a
    // block of 20 and an ascent of 15, the first baseline is 100 + 10 + 15 = 125. Any other
    // vertical alignment expects the baseline one ascent below the top.
    const qreal expectedBaseline = object->vertical == CertificateTemplate::VerticalAlignment::Centre
                                       ? area.top() + (area.height() - blockHeight) / 2 + ascent
                                       : area.top() + ascent;
    QVERIFY2(qAbs(first.baseline - expectedBaseline) <= twoPoints,
             qPrintable(QStringLiteral("baseline %1, box gives %2").arg(first.baseline).arg(expectedBaseline)));
    using H = CertificateTemplate::HorizontalAlignment;
    // Only the first line is checked; the left edge serves for both left and justified text.
    switch (object->horizontal) {
    case H::Left:
    case H::Justified:
        QVERIFY2(qAbs(first.rect.left() - area.left()) <= twoPoints, qPrintable(QString::number(first.rect.left())));
        break;
    case H::Right:
        QVERIFY2(qAbs(first.rect.right() - area.right()) <= twoPoints, qPrintable(QString::number(first.rect.right())));
        break;
    case H::Centre:
        QVERIFY2(qAbs(first.rect.center().x() - area.center().x()) <= twoPoints,
                 qPrintable(QString::number(first.rect.center().x())));
        break;
    }
    // And nothing that shows reaches beyond the box.
    const QRectF ink = unclippedInk(page, *object, recordAtMidnight());
    if (!ink.isNull())
        QVERIFY2(object->box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink), qPrintable(name));
}

void TestCertificatePages::valuesPrintWholeAndSafely_data()
{
    QTest::addColumn<QString>("owner");
    // The expected text is compared only for rows where whole is true.
    QTest::addColumn<QString>("printed"); // what page 2's owner lines show, joined by "|"
    QTest::addColumn<bool>("smaller");    // below its own size
    QTest::addColumn<bool>("inRoom");     // in the room below and left of its box
    QTest::addColumn<bool>("whole");      // no character lost, so no warning at a save

    QTest::newRow("short") << "BENALI OMAR"
                           << "BENALI OMAR" << false << false << true;
    // Rows go from a value that fits at its size, through one set smaller, to one that also moves
    // into the larger room and wraps.
    QTest::newRow("a little long: smaller") << "ENTREPRISE BENALI ET FRERES"
                                            << "ENTREPRISE BENALI ET FRERES" << true << false << true;
    QTest::newRow("51 characters: two lines in its room")
        << "SOCIETE NATIONALE DES TRANSPORTS ET TRAVAUX PUBLICS"
        << "SOCIETE NATIONALE DES|TRANSPORTS ET TRAVAUX PUBLICS" << true << true << true;
    // Line breaks, CR LF pairs and tabs must each print as a single space.
    QTest::newRow("line break prints as a space") << "BENALI\nOMAR"
                                                  << "BENALI OMAR" << false << false << true;
    QTest::newRow("CR LF is one space") << "BENALI\r\nOMAR"
                                        << "BENALI OMAR" << false << false << true;
    QTest::newRow("tab prints as a space") << "BENALI\tOMAR"
                                           << "BENALI OMAR" << false << false << true;
    // Directional overrides, embeddings and isolates in the stored value are dropped, so the
    // characters print in their stored order.
    QTest::newRow("right-to-left override not obeyed")
        << QStringLiteral("R\u202E21") << "R21" << false << false << true;
    QTest::newRow("isolates and embeddings dropped")
        << QStringLiteral("\u2067AB\u2069 \u202BCD\u202C") << "AB CD" << false << false << true;
    // 255 characters cannot fit even at the smallest size, so the row expects a cut and leaves the
    // printed text empty, which is never compared.
    QTest::newRow("255 characters: cut, and a save warns")
        << QString(255, QLatin1Char('W')) << QString() << true << true << false;
}

void TestCertificatePages::valuesPrintWholeAndSafely()
{
    QFETCH(QString, owner);
    QFETCH(QString, printed);
    QFETCH(bool, smaller);
    QFETCH(bool, inRoom);
    QFETCH(bool, whole);
    // The sample record holds a value, so value() gives the stored fields to edit.
    AttestationRecord stored = recordAtMidnight().value();
    stored.owner = owner;
    const CertificateRecord record = stored;

    // Page 1 and page 2 show the owner in differently named objects.
    for (int page = 0; page < Certificate::pageCount; ++page) {
        const PageObject* object =
            CertificateTemplate::findObject(page, QLatin1String(page == 0 ? "AttestAppart" : "AttestAppart1"));
        QVERIFY(object);
        const Certificate::PlacedText placed = Certificate::placeText(page, *object, record);
        // The text-line comparison and the size steps run only on page 2. Page 1 is checked here
        // just for the size floor and the containment of its ink, when whole.
        if (whole) {
            if (page == 1)
                QCOMPARE(joinedLines(Certificate::textLines(page, record), object->name), printed);
            // The size never goes below its floor, and the lines stay inside the place they were given.
            QVERIFY(placed.fit.pointSize >= 9);
            // placed.box may be the room to grow rather than the template box, so the ink is held
            // to wherever the text was actually placed.
            QVERIFY2(placed.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(unclippedInk(page, *object, record)),
                     qPrintable(object->name));
        }
        if (page == 1) { // the narrower box shows each step
            QCOMPARE(placed.fit.pointSize < object->font.pointSize, smaller);
            // The placed box equals roomToGrow exactly when the value had to move into the larger
            // room.
            QCOMPARE(placed.box == object->roomToGrow, inRoom);
            QCOMPARE(placed.fit.whole, whole);
        }
    }
    // columnsCutShort names the owner's column exactly when the value could not print whole; the
    // unchanged sample record reports no column.
    QCOMPARE(Certificate::columnsCutShort(record).contains(QStringLiteral("Appart")), !whole);
    QCOMPARE(Certificate::columnsCutShort(recordAtMidnight()), QStringList());
}

void TestCertificatePages::arabicFaceSurvivesALookalikeFont()
{
    // Qt's font cache keys fonts by their first family: a font that differs from ours only in its fallback
    // faces, used first, must not change the face of our Arabic letters.
    const QString arabic = QStringLiteral("إن هذه الشهادة ذات مسؤولية محدودة");
    // A font whose families differ from ours and whose fallback list is consulted first.
    const QFont lookalike =
        CertificateFonts::font({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Sans")}, 14);
    const qreal lookalikeWidth = TextBlockLayout(lookalike, 20).advance(arabic);
    const CertificateTemplate::FontStyle style{CertificateTemplate::Typeface::Serif, 14, false, false};
    const qreal ours = TextBlockLayout(CertificateFonts::font(style), 20).advance(arabic);
    const qreal arabicFaceAlone =
        TextBlockLayout(CertificateFonts::font({CertificateFonts::arabicFamily()}, 14), 20).advance(arabic);
    // The lookalike must really measure differently from the Arabic face alone, or the equality
    // below would prove nothing.
    QVERIFY2(qAbs(lookalikeWidth - arabicFaceAlone) > 1, "the lookalike font should not draw with our Arabic face");
    // Exact equality of advances shows our serif font lays out the Arabic letters with the Arabic
    // face and not with anything cached for the lookalike.
    QCOMPARE(ours, arabicFaceAlone);
}

void TestCertificatePages::staticTextShowsWhole_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    // Static objects with text, on both pages, make the rows; objects that are static but have
    // empty template text are left out.
    for (int page = 0; page < Certificate::pageCount; ++page) {
        for (const PageObject& object : CertificateTemplate::pageObjects(page)) {
            // The footers print nothing without a web address, as the default identity has none.
            if (object.isStatic() && !object.text.isEmpty())
                QTest::addRow("page %d %s", page + 1, qPrintable(object.name)) << page << object.name;
        }
    }
}

void TestCertificatePages::staticTextShowsWhole()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    const PageObject* object = CertificateTemplate::findObject(page, name);
    QVERIFY(object);

    // No fixed line is broken by the layout: each paragraph stays one line (the French paragraph excepted,
    // which is written to wrap), and the visible lines are exactly the non-blank paragraphs.
    const QList<Certificate::TextLine> lines = Certificate::textLines(page, CertificateRecord());
    QStringList expected;
    // Each non-blank paragraph is expected as one line, without isolates and with whitespace
    // collapsed.
    for (const QString& paragraph : object->text.split(QLatin1Char('\n'))) {
        if (!paragraph.trimmed().isEmpty())
            expected.append(withoutIsolates(paragraph).simplified());
    }
    // Memo2 wraps, so its lines are joined with spaces and compared as one run of words; every
    // other object must keep exactly one line per paragraph.
    if (name != QLatin1String("Memo2"))
        QCOMPARE(joinedLines(lines, name), expected.join(QLatin1Char('|')));
    else
        QCOMPARE(joinedLines(lines, name).replace(QLatin1Char('|'), QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

    // And the ink of the letters, drawn without the clip, stays inside the box.
    const QRectF ink = unclippedInk(page, *object);
    // Every static object here has text, so it must leave ink.
    QVERIFY(!ink.isNull());
    const QRectF allowed = object->box.adjusted(-0.5, -0.5, 0.5, 0.5);
    QVERIFY2(allowed.contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside box %5,%6 %7x%8")
                                                   .arg(ink.x())
                                                   .arg(ink.y())
                                                   .arg(ink.width())
                                                   .arg(ink.height())
                                                   .arg(object->box.x())
                                                   .arg(object->box.y())
                                                   .arg(object->box.width())
                                                   .arg(object->box.height())));
    // Set whole, smaller only as far as the object allows; the sentence wraps at its own size.
    const Certificate::PlacedText placed = Certificate::placeText(page, *object, CertificateRecord());
    QVERIFY(placed.fit.whole);
    QVERIFY2(placed.fit.pointSize >= object->smallestPointSize, qPrintable(QString::number(placed.fit.pointSize)));
    if (name == QLatin1String("Memo2"))
        QCOMPARE(placed.fit.pointSize, object->font.pointSize);
}

void TestCertificatePages::installerNameOfGrowingLength_data()
{
    QTest::addColumn<QString>("name");
    // An empty list means the name fits whole in every box.
    QTest::addColumn<QStringList>("cutShort"); // the boxes that cannot print it whole; empty: printed whole
    const QStringList whole;
    QTest::newRow("the default") << "VARNEK" << whole;
    QTest::newRow("three words") << "ABDELKADER BENMOUSSA HADJ-SAID" << whole;
    QTest::newRow("one long word") << "ABDELKADERBENMOUSSAHADJSAID" << whole;
    QTest::newRow("five words") << "SARL ATELIER ABDELKADER BENMOUSSA HADJ-SAID ET FILS" << whole;
    // Thirty copies of "ATELIER " less the last space make 239 characters, which only the
    // signature's box cannot show whole.
    QTest::newRow("too long for the signature")
        << QStringLiteral("ATELIER ").repeated(30).trimmed() << QStringList{QStringLiteral("Memo16")};
}

void TestCertificatePages::installerNameOfGrowingLength()
{
    QFETCH(QString, name);
    QFETCH(QStringList, cutShort);
    WorkshopIdentity identity;
    identity.setValue(QStringLiteral("name"), name);
    // identityCutShort names the boxes that cut the identity, and keysCutShort turns that into the
    // identity keys affected, here only "name".
    QCOMPARE(Certificate::identityCutShort(identity), cutShort);
    QCOMPARE(identity.keysCutShort(&Certificate::identityCutShort),
             cutShort.isEmpty() ? QStringList() : QStringList{QStringLiteral("name")});
    // A name that is cut has no layout to check.
    if (!cutShort.isEmpty())
        return;

    // Whole, in order, at 10 pt or more, inside the room below and beside the box, above the footer rule.
    const QList<PageObject> placed = Certificate::placedObjects(0, identity);
    const PageObject memo16 =
        *std::find_if(placed.cbegin(), placed.cend(), [](const PageObject& o) { return o.name == u"Memo16"; });
    const Certificate::PlacedText text = Certificate::placeText(0, memo16, recordAtMidnight());
    // The signature text must stay at 10 points or larger.
    QVERIFY2(text.fit.pointSize >= 10, qPrintable(QString::number(text.fit.pointSize)));
    const QList<Certificate::TextLine> lines = Certificate::textLines(0, recordAtMidnight(), identity);
    // Line breaks drop the space they break at, so the letters are compared without spaces.
    QStringList words;
    for (const Certificate::TextLine& line : lines) {
        if (line.objectName == QLatin1String("Memo16"))
            words.append(line.text);
    }
    // The letters must all appear, in order: "A B" broken into "A" and "B" joins to "AB", the same
    // as the name without spaces.
    QCOMPARE(words.join(QString()).remove(QLatin1Char(' ')), QString(name).remove(QLatin1Char(' ')));
    // The room in template pixels runs from x 582.05 to 718.11 (136.06 wide) and from y 870.75 to
    // 1014 (143.25 tall). It is translated to page coordinates because TextLine rects are
    // whole-page.
    const QRectF room = QRectF(582.05, 870.75, 718.11 - 582.05, 1014 - 870.75).translated(paperOrigin);
    for (const Certificate::TextLine& line : lines) {
        if (line.objectName == QLatin1String("Memo16"))
            QVERIFY2(room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(line.rect),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(line.text).arg(line.rect.x()).arg(line.rect.y())));
    }
    // The ink is held to the placed box of Memo16, not to the fixed room above.
    const QRectF ink = unclippedInk(0, memo16);
    QVERIFY2(memo16.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink), qPrintable(name));
    // The sentence that names the installer shows it too.
    QVERIFY(joinedLines(lines, QStringLiteral("Memo2"))
                .remove(QLatin1Char('|'))
                .remove(QLatin1Char(' '))
                .contains(QString(name).remove(QLatin1Char(' '))));
}

void TestCertificatePages::identityValuesKeepTheirOrderInArabicLines_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("objectName");
    // The order pdftotext finds them in: a value that reads left to right must not be turned
    // around by the Arabic line.
    QTest::addColumn<QStringList>("words"); // as pdftotext finds them, left to right

    // Digits in groups are where a right-to-left paragraph would reverse the group order; they
    // must still read 0550, 12, 34, 56 from the left.
    QTest::newRow("phone in groups") << "phone"
                                     << "0550 12 34 56"
                                     << "Memo19" << QStringList{"0550", "12", "34", "56"};
    QTest::newRow("phone with dashes") << "phone"
                                       << "0550-12-34-56"
                                       << "Memo19" << QStringList{"0550-12-34-56"};
    QTest::newRow("e-mail") << "email"
                            << "atelier.nour@mail.dz"
                            << "Memo19" << QStringList{"atelier.nour@mail.dz"};
    QTest::newRow("approval starting with digits") << "approval"
                                                   << "27/GPL.C/2015 N"
                                                   << "Memo19" << QStringList{"27/GPL.C/2015", "N"};
    QTest::newRow("web address in the footer") << "web"
                                               << "www.atelier-nour.dz 24/7"
                                               << "Memo40" << QStringList{"www.atelier-nour.dz", "24/7"};
}

void TestCertificatePages::identityValuesKeepTheirOrderInArabicLines()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, objectName);
    QFETCH(QStringList, words);
    WorkshopIdentity identity;
    identity.setValue(key, value);
    if (key == QLatin1String("email"))
        identity.setValue(QStringLiteral("phone"), QStringLiteral("0550"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("identity.pdf"));
    QString error;
    // The whole document is written to a PDF with default export options and then read back with
    // word positions.
    QVERIFY2(PdfWriter::writeFile(path, PreparedDocument(recordAtMidnight(), identity).pageSource(), PdfExportOptions(),
                                  QDateTime::currentDateTime(), &error),
             qPrintable(error));
    QList<PdfLayoutText::Page> pages;
    QVERIFY2(PdfLayoutText::read(path, &pages, &error), qPrintable(error));
    QCOMPARE(pages.size(), 2);

    // The words of the box, by where their glyphs are, from left to right.
    const QList<PageObject> objects = Certificate::placedObjects(1, identity);
    const auto object =
        std::find_if(objects.cbegin(), objects.cend(), [&](const PageObject& o) { return o.name == objectName; });
    QVERIFY(object != objects.cend());
    // The box is moved to page coordinates and grown by a pixel; a word belongs to it when its
    // centre falls inside.
    const QRectF box = object->box.translated(paperOrigin).adjusted(-1, -1, 1, 1);
    QList<PdfLayoutText::Word> inBox;
    for (const PdfLayoutText::Line& line : pages.at(1).lines) {
        for (const PdfLayoutText::Word& word : line.words) {
            // Only words from the expected list are collected, so the Arabic words around the
            // value do not count.
            if (box.contains(word.box.center()) && words.contains(word.text))
                inBox.append(word);
        }
    }
    // Sorting by left edge gives the order the words appear on paper, which must match the logical
    // order of the value.
    std::sort(inBox.begin(), inBox.end(),
              [](const PdfLayoutText::Word& a, const PdfLayoutText::Word& b) { return a.box.left() < b.box.left(); });
    QStringList found;
    for (const PdfLayoutText::Word& word : inBox)
        found.append(word.text);
    QCOMPARE(found, words);
}

void TestCertificatePages::mixedValuesReadInTheirOwnDirection_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("leftmost");  // the part of the owner that the line shows first from the left
    QTest::addColumn<QString>("rightmost"); // and last
    // The owner starts with an Arabic word, so it reads right to left overall.
    const QString mixed = QStringLiteral("شركة SONATRACH فرع 16");
    // Right to left: the first word is at the right end, the number at the left.
    QTest::newRow("page 1, left-aligned") << 0 << "AttestAppart" << mixed << "16"
                                          << "شركة";
    QTest::newRow("page 2, right-aligned") << 1 << "AttestAppart1" << mixed << "16"
                                           << "شركة";
    const QString latin = QStringLiteral("SONATRACH فرع 16");
    // A value that starts with a Latin word takes a left-to-right direction, so its first word
    // stays at the left.
    QTest::newRow("Latin first stays left to right") << 1 << "AttestAppart1" << latin << "SONATRACH"
                                                     << "16";
}

void TestCertificatePages::mixedValuesReadInTheirOwnDirection()
{
    QFETCH(int, page);
    QFETCH(QString, objectName);
    QFETCH(QString, owner);
    QFETCH(QString, leftmost);
    QFETCH(QString, rightmost);
    // Edits a different sample record, so the expected words are known to come from the new owner.
    AttestationRecord stored = TestDatabase::sampleRecord(6);
    stored.owner = owner;
    const CertificateRecord record = stored;
    const PageObject* object = CertificateTemplate::findObject(page, objectName);
    QVERIFY(object);

    const QList<Certificate::TextLine> lines = Certificate::textLines(page, record);
    const auto line = std::find_if(lines.cbegin(), lines.cend(),
                                   [&](const Certificate::TextLine& l) { return l.objectName == objectName; });
    QVERIFY(line != lines.cend());
    // The stored text of the line is the owner in logical order; only the glyph positions show the
    // visual order.
    QCOMPARE(line->text, owner);
    // Where a part of the text lies across the paper: the leftmost edge of its characters.
    const auto leftOf = [&](const QString& part) {
        const qsizetype at = line->text.indexOf(part);
        qreal left = 1e9;
        for (qsizetype i = at; i < at + part.size(); ++i)
            left = qMin(left, line->characterEdges.at(i).first);
        return left;
    };
    // The extent of the whole line: the smallest left edge and the largest right edge of all its
    // characters.
    qreal lineLeft = 1e9;
    qreal lineRight = -1e9;
    for (const auto& [left, right] : line->characterEdges) {
        lineLeft = qMin(lineLeft, left);
        lineRight = qMax(lineRight, right);
    }
    QVERIFY2(leftOf(leftmost) < leftOf(rightmost), qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                                                                  .arg(leftmost)
                                                                  .arg(leftOf(leftmost))
                                                                  .arg(rightmost)
                                                                  .arg(leftOf(rightmost))));
    // The leftmost part must also start at the line's left end, within a pixel, not just lie left
    // of the other part.
    QVERIFY2(qAbs(leftOf(leftmost) - lineLeft) < 1, qPrintable(QString::number(lineLeft)));
    // The box keeps its alignment: page 1 starts at its left edge, page 2 ends at its right edge.
    const QRectF area = object->box.translated(paperOrigin).adjusted(2, 1, -2, -1);
    if (object->horizontal == CertificateTemplate::HorizontalAlignment::Right)
        QVERIFY2(qAbs(lineRight - area.right()) < 3,
                 qPrintable(QStringLiteral("%1 / %2").arg(lineRight).arg(area.right())));
    else
        QVERIFY2(qAbs(lineLeft - area.left()) < 3,
                 qPrintable(QStringLiteral("%1 / %2").arg(lineLeft).arg(area.left())));
}

void TestCertificatePages::footerNeedsAWebAddress_data()
{
    QTest::addColumn<QString>("web");
    QTest::addColumn<QString>("page1");
    QTest::addColumn<QString>("page2");
    // An empty address and one of only spaces must both leave both footers blank.
    QTest::newRow("no address") << ""
                                << ""
                                << "";
    QTest::newRow("only spaces") << "   "
                                 << ""
                                 << "";
    // With an address, both footers show it followed by the fixed Arabic text.
    QTest::newRow("an address") << "www.atelier.dz"
                                << "www.atelier.dz : ضع إعلاناتك مجانا على"
                                << "www.atelier.dz : ضع إعلاناتك مجانا على";
}

void TestCertificatePages::footerNeedsAWebAddress()
{
    QFETCH(QString, web);
    QFETCH(QString, page1);
    QFETCH(QString, page2);
    WorkshopIdentity identity;
    identity.setValue(QStringLiteral("web"), web);
    // Memo29 is the footer on page 1 and Memo40 the one on page 2.
    QCOMPARE(joinedLines(Certificate::textLines(0, recordAtMidnight(), identity), QStringLiteral("Memo29")), page1);
    QCOMPARE(joinedLines(Certificate::textLines(1, recordAtMidnight(), identity), QStringLiteral("Memo40")), page2);
}

void TestCertificatePages::workshopNameAndTownPrintWhole_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("expected");
    // Longer than the default words the boxes were drawn for.
    // Too wide for the signature's box at its size: it wraps in the room below and beside it.
    QTest::newRow("two-word name") << "name"
                                   << "ATELIER TEST"
                                   << "Memo16"
                                   << "ATELIER|TEST";
    QTest::newRow("one long word") << "name"
                                   << "ATELIERTESTNOM"
                                   << "Memo16"
                                   << "ATELIERTESTNOM";
    // The town is followed in Memo14 by the fixed text "Le,".
    QTest::newRow("three-word town") << "town"
                                     << "Sidi Bel Abbes"
                                     << "Memo14"
                                     << "Sidi Bel Abbes Le,";
}

void TestCertificatePages::workshopNameAndTownPrintWhole()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, objectName);
    QFETCH(QString, expected);
    WorkshopIdentity identity;
    identity.setValue(key, value);
    QCOMPARE(joinedLines(Certificate::textLines(0, recordAtMidnight(), identity), objectName), expected);

    // The ink is checked against the box placed for this identity, which may be the larger room.
    const QList<PageObject> objects = Certificate::placedObjects(0, identity);
    const auto object = std::find_if(objects.cbegin(), objects.cend(),
                                     [&objectName](const PageObject& o) { return o.name == objectName; });
    QVERIFY(object != objects.cend());
    const QRectF ink = unclippedInk(0, *object);
    QVERIFY2(object->box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink), qPrintable(objectName));
}

void TestCertificatePages::valuesFollowTheirLabelsBaseline_data()
{
    QTest::addColumn<CertificateRecord>("record");
    QTest::addColumn<bool>("aligned");

    QTest::newRow("capitals and digits") << recordAtMidnight() << true;
    // Six fields get the same accented capitals, whose accents reach above plain capitals.
    AttestationRecord accented = TestDatabase::sampleRecord(8);
    for (QString* value : {&accented.owner, &accented.make, &accented.model, &accented.serialNumber,
                           &accented.registration, &accented.tankMake})
        *value = QStringLiteral("ÉLODIE CITROËN");
    // For this row the baselines are not compared, only the containment of the ink; aligned is
    // false.
    QTest::newRow("accented capitals keep their accents") << CertificateRecord(accented) << false;
}

void TestCertificatePages::valuesFollowTheirLabelsBaseline()
{
    QFETCH(CertificateRecord, record);
    QFETCH(bool, aligned);
    int rows = 0;
    // Page 2 value objects name their label in rowLabel; objects without one are skipped.
    for (const PageObject& value : CertificateTemplate::pageObjects(1)) {
        if (value.rowLabel.isEmpty())
            continue;
        ++rows;
        const PageObject* label = CertificateTemplate::findObject(1, value.rowLabel);
        QVERIFY(label);
        const qreal valueBaseline = Certificate::placeText(1, value, record).lines.first().baseline;
        const qreal labelBaseline = Certificate::placeText(1, *label, record).lines.first().baseline;
        // Each value's first baseline must match its label's within half a pixel.
        if (aligned)
            QVERIFY2(qAbs(valueBaseline - labelBaseline) < 0.5, qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                                                                               .arg(value.name)
                                                                               .arg(valueBaseline)
                                                                               .arg(label->name)
                                                                               .arg(labelBaseline)));
        const QRectF ink = unclippedInk(1, value, record);
        QVERIFY2(value.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink), qPrintable(value.name));
    }
    // Exactly eight rows carry a label, so a template change that adds or drops a row fails here.
    QCOMPARE(rows, 8);
}

void TestCertificatePages::drawnTextsLandInTheirBoxes_data()
{
    QTest::addColumn<CertificateRecord>("record");
    QTest::addColumn<WorkshopIdentity>("identity");
    QTest::newRow("a record") << recordAtMidnight() << WorkshopIdentity();
    QTest::newRow("no record") << CertificateRecord() << WorkshopIdentity();
    // Every identity value as long as the database keeps, in unbroken words and in Arabic words.
    WorkshopIdentity longest;
    WorkshopIdentity arabicWords;
    for (const QString& key : WorkshopIdentity::keys()) {
        longest.setValue(key, QString(WorkshopIdentity::maxLength, QLatin1Char('W')));
        // A five-character word is repeated maxLength / 5 times and cut to maxLength, so the value
        // never exceeds the limit even when maxLength is not a multiple of five.
        QString words = QStringLiteral("ورشة ").repeated(WorkshopIdentity::maxLength / 5);
        arabicWords.setValue(key, words.left(WorkshopIdentity::maxLength));
    }
    QTest::newRow("255-character identity") << recordAtMidnight() << longest;
    QTest::newRow("255-character Arabic identity") << recordAtMidnight() << arabicWords;
}

void TestCertificatePages::drawnTextsLandInTheirBoxes()
{
    QFETCH(CertificateRecord, record);
    QFETCH(WorkshopIdentity, identity);
    for (int page = 0; page < Certificate::pageCount; ++page) {
        // The boxes are the ones placed for this identity, so values that moved into more room are
        // matched there.
        const QList<PageObject> objects = Certificate::placedObjects(page, identity);
        QSet<QString> objectsDrawn;
        for (const TextRecordingDevice::Run& run : recordedRuns(96, page, record, identity)) {
            // Runs that are only spaces are not checked.
            if (run.text.trimmed().isEmpty())
                continue;
            // Run origins are in page pixels; subtracting the corner puts them in template
            // coordinates like the boxes.
            const QPointF origin = run.origin - paperOrigin;
            const PageObject* owner = nullptr;
            for (const PageObject& object : objects) {
                if (object.kind != PageObject::Kind::Text)
                    continue;
                // A run belongs to the first text object whose placed box, grown by half a pixel,
                // holds its whole width and its origin's height, and whose shown text contains the
                // run's letters.
                const QRectF box = Certificate::placeText(page, object, record).box.adjusted(-0.5, -0.5, 0.5, 0.5);
                if (box.left() <= origin.x() && origin.x() + run.width <= box.right() && box.top() <= origin.y() &&
                    origin.y() <= box.bottom() && Certificate::shownText(object, record).contains(readable(run.text))) {
                    owner = &object;
                    break;
                }
            }
            // A run that lands in no such box fails the case with its page, text, position and
            // width.
            QVERIFY2(owner, qPrintable(QStringLiteral("page %1: \"%2\" drawn at %3,%4 width %5 in no box showing it")
                                           .arg(page + 1)
                                           .arg(run.text)
                                           .arg(origin.x())
                                           .arg(origin.y())
                                           .arg(run.width)));
            objectsDrawn.insert(owner->name);
        }
        // Every object that has something to show was drawn.
        for (const PageObject& object : objects) {
            if (object.kind == PageObject::Kind::Text && !Certificate::shownText(object, record).trimmed().isEmpty())
                QVERIFY2(objectsDrawn.contains(object.name), qPrintable(object.name));
        }
    }
}

void TestCertificatePages::screenAndPrinterResolutionsDrawTheSameRuns()
{
    const CertificateRecord record = recordAtMidnight();
    for (int page = 0; page < Certificate::pageCount; ++page) {
        const QList<TextRecordingDevice::Run> screen = recordedRuns(96, page, record);
        // 1200 dpi against 96 dpi is a factor of 12.5.
        const QList<TextRecordingDevice::Run> printer = recordedRuns(1200, page, record);
        QCOMPARE(printer.size(), screen.size());
        // More than 20 runs per page keeps two empty recordings from passing as equal.
        QVERIFY(screen.size() > 20);
        for (qsizetype i = 0; i < screen.size(); ++i) {
            QCOMPARE(printer.at(i).text, screen.at(i).text);
            // Dividing the printer's origins and widths by 12.5 must land within 0.01 pixel of the
            // screen's, with identical text in each run.
            const QPointF scaledBack = printer.at(i).origin / 12.5;
            QVERIFY2(QLineF(scaledBack, screen.at(i).origin).length() < 0.01, qPrintable(screen.at(i).text));
            QVERIFY(qAbs(printer.at(i).width / 12.5 - screen.at(i).width) < 0.01);
        }
    }
}

void TestCertificatePages::pdfWriterBreaksLinesLikeTheLayout()
{
    AttestationRecord long1 = TestDatabase::sampleRecord(4);
    // An owner long enough to wrap on page 1.
    long1.owner = QStringLiteral("SOCIETE NATIONALE DES TRANSPORTS ET DES TRAVAUX PUBLICS DE LA WILAYA DE BOUMERDES");
    const CertificateRecord record = long1;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    {
        QPdfWriter writer(path);
        QVERIFY(renderBothPages(writer, record));
    }
    QList<PdfLayoutText::Page> pages;
    QString error;
    QVERIFY2(PdfLayoutText::read(path, &pages, &error), qPrintable(error));
    QCOMPARE(pages.size(), 2);

    // The justified French paragraph and the wrapped owner: the PDF's lines are the layout's lines.
    const QList<Certificate::TextLine> layoutLines = Certificate::textLines(0, record);
    // Both the justified paragraph and the wrapped owner must give the same line breaks in the PDF
    // as the layout gives.
    for (const char* name : {"Memo2", "AttestAppart"}) {
        const PageObject* object = CertificateTemplate::findObject(0, QLatin1String(name));
        // The template box is translated to page coordinates; a PDF line belongs to it when its
        // centre lies inside.
        const QRectF box = object->box.translated(paperOrigin);
        QStringList pdfLines;
        for (const PdfLayoutText::Line& line : pages.first().lines) {
            if (box.contains(line.box.center()))
                pdfLines.append(line.text());
        }
        QCOMPARE(pdfLines.join(QLatin1Char('|')), joinedLines(layoutLines, QLatin1String(name)));
    }
}

void TestCertificatePages::printerPlacesWordsLikeThePdfWriter()
{
    // The printer paints the whole sheet like the PDF writer: its margins are not added to ours.
    const CertificateRecord record = recordAtMidnight();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString writerPath = dir.filePath(QStringLiteral("writer.pdf"));
    const QString printerPath = dir.filePath(QStringLiteral("printer.pdf"));
    {
        QPdfWriter writer(writerPath);
        QVERIFY(renderBothPages(writer, record));
    }
    {
        // A high-resolution printer writing to PDF goes through the same renderPages call as the
        // writer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printerPath);
        QVERIFY(renderBothPages(printer, record));
    }
    QList<PdfLayoutText::Page> written;
    QList<PdfLayoutText::Page> printed;
    QString error;
    QVERIFY2(PdfLayoutText::read(writerPath, &written, &error), qPrintable(error));
    QVERIFY2(PdfLayoutText::read(printerPath, &printed, &error), qPrintable(error));
    QCOMPARE(printed.size(), written.size());
    for (qsizetype page = 0; page < written.size(); ++page) {
        // The two files must hold the same lines in the same order and text, each starting within
        // half a point of the other.
        QCOMPARE(printed.at(page).lines.size(), written.at(page).lines.size());
        for (qsizetype i = 0; i < written.at(page).lines.size(); ++i) {
            const PdfLayoutText::Line& expected = written.at(page).lines.at(i);
            const PdfLayoutText::Line& actual = printed.at(page).lines.at(i);
            QCOMPARE(actual.text(), expected.text());
            QVERIFY2(QLineF(actual.box.topLeft(), expected.box.topLeft()).length() < 0.5,
                     qPrintable(QStringLiteral("%1 at %2,%3 printed at %4,%5")
                                    .arg(expected.text())
                                    .arg(expected.box.x())
                                    .arg(expected.box.y())
                                    .arg(actual.box.x())
                                    .arg(actual.box.y())));
        }
    }
}

void TestCertificatePages::overflowingValueIsCutAtItsBox_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    // In template coordinates, like the box.
    QTest::addColumn<qreal>("nextObjectTop"); // the first object below, over the same columns
    QTest::addColumn<int>("linesShown");      // the capitals' ink fits two lines in the owner's box at 9 pt

    QTest::newRow("owner on page 1") << 0 << "AttestAppart" << 313.70 << 2;
    QTest::newRow("tank values on page 2") << 1 << "Memo27" << 512.0 << 1;
}

void TestCertificatePages::overflowingValueIsCutAtItsBox()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(qreal, nextObjectTop);
    QFETCH(int, linesShown);
    AttestationRecord longValues = TestDatabase::sampleRecord(5);
    // 8 copies of "WWWWWWWW MMMMMMMM " less the last space make 143 characters of wide capitals.
    const QString longText = QStringLiteral("WWWWWWWW MMMMMMMM ").repeated(8).trimmed();
    longValues.owner = longText;
    longValues.tankMake = longText;
    const CertificateRecord record = longValues;
    const PageObject* object = CertificateTemplate::findObject(page, name);
    QVERIFY(object);

    const QList<Certificate::TextLine> lines = Certificate::textLines(page, record);
    // With N lines shown the joined text holds N - 1 separators, so 2 lines give one '|'.
    QCOMPARE(joinedLines(lines, name).count(QLatin1Char('|')), linesShown - 1); // the rest is cut
    // The column of the cut value is reported, so a save warns about it.
    QVERIFY(Certificate::columnsCutShort(record).contains(page == 0 ? QStringLiteral("Appart")
                                                                    : QStringLiteral("Marque_Reservoir")));

    const QImage image = renderedPage(page, record);
    // More than 50 dark pixels shows the value was actually drawn in its box.
    QVERIFY(darkPixels(image, object->box) > 50);
    // The strip runs from half a pixel below the box to half a pixel above the next object, so its
    // height is nextObjectTop - bottom - 1.
    const QRectF below(object->box.left(), object->box.bottom() + 0.5, object->box.width(),
                       nextObjectTop - object->box.bottom() - 1.0);
    // Not one dark pixel may fall in the strip: the clip at the box holds what does not fit.
    QCOMPARE(darkPixels(image, below), 0);
}

void TestCertificatePages::recordSourceTakesTheFirstRow()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    DbError error;
    AttestationRecord first = TestDatabase::sampleRecord(1);
    AttestationRecord second = TestDatabase::sampleRecord(2);
    // Two rows share one certificate number; openRecord must return the first one inserted.
    second.certificateNumber = first.certificateNumber;
    QVERIFY2(store.insertRecord(first, &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(second, &error), qPrintable(error.text()));

    CertificateRecord record;
    QVERIFY2(Certificate::openRecord(store, first.certificateNumber, &record, &error), qPrintable(error.text()));
    QVERIFY(record.has_value());
    QCOMPARE(record->owner, first.owner);

    // An unknown number is not an error: the call succeeds and leaves the record empty.
    QVERIFY2(Certificate::openRecord(store, QStringLiteral("no such number"), &record, &error),
             qPrintable(error.text()));
    QVERIFY(!record.has_value());
}

void TestCertificatePages::recordSourceReportsADatabaseFailure()
{
    TestDatabase noDatabase(TestDatabase::Content::NoDatabase);
    QVERIFY(noDatabase.isValid());
    SqlCipherStore store;
    CertificateRecord record = TestDatabase::sampleRecord(1);
    DbError error;
    // With no database the call fails and fills in the error text.
    QVERIFY(!Certificate::openRecord(store, QStringLiteral("1-2020"), &record, &error));
    QVERIFY(!error.text().isEmpty());
}

GPL_TEST_MAIN(TestCertificatePages)
#include "TestCertificatePages.moc"
