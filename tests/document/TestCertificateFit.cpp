/*
 * Checks that certificate values print whole and stay within their places. Certificate::placeText
 * decides each value's box, point size and lines, and Certificate::valuesCutShort lists the values
 * that cannot print whole. The tests hold both against what paintPage actually draws: the page is
 * drawn at 200 dpi with its clip and compared pixel by pixel with each object's lines drawn
 * without a clip. A binary search finds the longest repeated-word value that the cut list passes,
 * so the edge can be checked from both sides. Other tests pin point sizes, the use of rooms,
 * non-overlapping ink, the identity block, and PDF text matrices without horizontal scaling.
 */
#include "PdfTestTools.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "document/Certificate.h"
#include "document/CertificateTemplate.h"
#include "document/CertificateText.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "records/DayCount.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using CertificateTemplate::PageObject;

// Lets AttestationRecord serve as a QTest data column in realisticLongValuesPrintWhole_data.
Q_DECLARE_METATYPE(AttestationRecord)

namespace {

// The offset from the paper's corner to the drawable area. It moves the unclipped drawing to where
// paintPage puts objects and turns pixel positions back into page coordinates.
const QPointF paperOrigin(CertificateTemplate::marginPx, CertificateTemplate::marginPx);

/// A workshop with two telephones and an e-mail address, as workshops have them.
WorkshopIdentity realisticIdentity()
{
    WorkshopIdentity identity;
    identity.setValue(QStringLiteral("name"), QStringLiteral("BENMOUSSA"));
    identity.setValue(QStringLiteral("name_ar"), QStringLiteral("بن موسى"));
    identity.setValue(QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2019"));
    identity.setValue(QStringLiteral("town"), QStringLiteral("Sétif"));
    identity.setValue(QStringLiteral("address_ar"), QStringLiteral("حي 500 مسكن سطيف"));
    identity.setValue(QStringLiteral("phone"), QStringLiteral("035 68 12 34 / 0661 23 45 67"));
    identity.setValue(QStringLiteral("email"), QStringLiteral("atelier.benmoussa.gplc@gmail.com"));
    identity.setValue(QStringLiteral("web"), QStringLiteral("www.benmoussa-gpl.dz"));
    return identity;
}

/// A start date with a time of day, as the entry window stores it unless the date is edited.
double startWithTime()
{
    // A time of day lengthens the date lines; theDatesPrintAtOneSize expects that this moves them
    // off their own 13 pt size.
    return DayCount::fromDateTime(QDateTime(QDate(2024, 3, 25), QTime(14, 35, 12)));
}

/// The record's text columns, each as the member that holds it.
const QList<QString AttestationRecord::*>& textMembers()
{
    // Built once. Pointers to members let a test write any text column as record.*member, without
    // a switch per column.
    static const QList<QString AttestationRecord::*> members{
        &AttestationRecord::owner,        &AttestationRecord::registration,
        &AttestationRecord::make,         &AttestationRecord::model,
        &AttestationRecord::serialNumber, &AttestationRecord::tankMake,
        &AttestationRecord::tankNumber,   &AttestationRecord::testDate,
        &AttestationRecord::capacity,     &AttestationRecord::certificateNumber};
    return members;
}

// Puts the same value in every text column and gives the start date a time of day, so every bound
// object on both pages is under strain at once.
AttestationRecord recordWithEveryValue(const QString& value)
{
    AttestationRecord record = TestDatabase::sampleRecord(7);
    for (QString AttestationRecord::*member : textMembers())
        record.*member = value;
    record.startDate = startWithTime();
    return record;
}

const PageObject& objectNamed(const QList<PageObject>& objects, const QString& name)
{
    const auto found =
        std::find_if(objects.cbegin(), objects.cend(), [&name](const PageObject& o) { return o.name == name; });
    Q_ASSERT(found != objects.cend());
    return *found;
}

/// The ink that the page's clip takes away: the page drawn by paintPage at 200 per inch, against each object's
/// lines drawn at the same place without any clip. Lists the objects near the pixels that differ by more than
/// anti-aliasing does, empty when every letter drawn shows whole.
QStringList objectsLosingInk(int page, const CertificateRecord& record, const WorkshopIdentity& identity)
{
    constexpr qreal dotsPerInch = 200;
    // The page is measured in 96 per inch, so each size is scaled by 200/96; a 96 px width becomes
    // 200 image pixels.
    const QSize size = (Certificate::pageSizePx() * dotsPerInch / 96.0).toSize();
    QImage clipped(size, QImage::Format_RGB32);
    QImage unclipped(size, QImage::Format_RGB32);
    clipped.fill(Qt::white);
    unclipped.fill(Qt::white);
    {
        QPainter painter(&clipped);
        painter.scale(dotsPerInch / 96.0, dotsPerInch / 96.0);
        // paintPage draws with the page's clip, so any ink beyond a box is missing from this
        // image.
        Certificate::paintPage(painter, page, record, identity);
    }
    const QList<PageObject> objects = Certificate::placedObjects(page, identity);
    QList<std::pair<QString, QRectF>> boxes;
    {
        QPainter painter(&unclipped);
        // Smoothing the unclipped letters keeps the edge differences between the two images below
        // the 96-level threshold, leaving only ink that the clip really removed.
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(dotsPerInch / 96.0, dotsPerInch / 96.0);
        // Shifts the origin by the margin so each object lands where paintPage draws it.
        painter.translate(paperOrigin);
        for (const PageObject& object : objects) {
            if (object.kind != PageObject::Kind::Text)
                continue;
            const Certificate::PlacedText placed = Certificate::placeText(page, object, record);
            painter.setPen(object.colour);
            for (const LaidOutLine& line : placed.lines)
                placed.layout.draw(painter, line);
            boxes.append({object.name, placed.box});
        }
    }
    QStringList losing;
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* withClip = reinterpret_cast<const QRgb*>(clipped.constScanLine(y));
        const QRgb* withoutClip = reinterpret_cast<const QRgb*>(unclipped.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Ink drawn without the clip that the page lost: noticeably darker than the page there.
            if (qGray(withClip[x]) - qGray(withoutClip[x]) < 96)
                continue;
            // Back to page units: multiply by 96/200, then subtract the margin, so the point can
            // be tested against the boxes from placeText.
            const QPointF at = QPointF(x, y) * 96.0 / dotsPerInch - paperOrigin;
            QString near = QStringLiteral("(%1,%2)").arg(at.x(), 0, 'f', 1).arg(at.y(), 0, 'f', 1);
            // Boxes are widened by 3 on each side. The last box in the list that holds the point
            // names it; a point near no box keeps its coordinates as its name.
            for (const auto& [name, box] : std::as_const(boxes)) {
                if (box.adjusted(-3, -3, 3, 3).contains(at))
                    near = name;
            }
            // Each name is listed once, however many of its pixels differ.
            if (!losing.contains(near)) {
                losing.append(near);
                qDebug() << "DEBUG" << near << x << y << at << qGray(withClip[x]) << qGray(withoutClip[x]);
            }
        }
    }
    return losing;
}

/// The longest value made of count repetitions of word (within the database's 255 characters) that the cut
/// list does not name for that column and page.
QString longestWhole(QString AttestationRecord::*member, const QString& column, int page, const QString& word)
{
    // Builds a record with the word repeated count times, trimmed of its trailing space. It is
    // true when the cut list names nothing for that column on that page.
    const auto whole = [&](int count) {
        AttestationRecord record = TestDatabase::sampleRecord(2);
        record.*member = word.repeated(count).trimmed();
        const QList<Certificate::CutValue> cuts = Certificate::valuesCutShort(record, realisticIdentity());
        return std::none_of(cuts.cbegin(), cuts.cend(), [&](const Certificate::CutValue& cut) {
            return cut.column == column && cut.pageIndex == page;
        });
    };
    int fits = 0;
    // Binary search over the repetition count. fits starts at 0 and overflows at one past what 255
    // characters hold: "MEGANE " has 7 characters, 255/7 is 36, so overflows starts at 37. Each
    // step moves one bound to the middle until they are adjacent, which assumes a value stays cut
    // once a longer one is cut.
    int overflows = static_cast<int>(255 / word.size()) + 1;
    while (overflows - fits > 1) {
        const int middle = (fits + overflows) / 2;
        (whole(middle) ? fits : overflows) = middle;
    }
    // When even a single word is cut, fits stays 0 and the result is empty; the caller fails on
    // that.
    return word.repeated(fits).trimmed();
}

} // namespace

class TestCertificateFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLetterShowsWhole_data();
    void everyLetterShowsWhole();
    void longestWholeValueIsWholeAndOneMoreIsCut_data();
    void longestWholeValueIsWholeAndOneMoreIsCut();
    void realisticLongValuesPrintWhole_data();
    void realisticLongValuesPrintWhole();
    void shortValuesKeepTheirBoxAndSize();
    void valueTooLongEvenInItsRoomIsListed();
    void theDatesPrintAtOneSize_data();
    void theDatesPrintAtOneSize();
    void roomsStayClearOfOtherText();
    void realisticIdentityPrintsWhole();
    void noTextIsDrawnWithAHorizontalScale();
};

void TestCertificateFit::everyLetterShowsWhole_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("value");
    const QList<std::pair<const char*, QString>> values{
        {"Ali, final yeh below", QStringLiteral("علي")},
        {"one meem", QStringLiteral("م")},
        {"yeh, jeem, yeh", QStringLiteral("يجي")},
        {"accented capitals", QStringLiteral("ÉÈÊ")},
        {"descenders", QStringLiteral("gjpqy")},
        {"alef with hamza above and below, madda", QStringLiteral("أإآ")},
        {"marks above and below", QStringLiteral("مُحَمَّد بِن عَلِيّ")},
        {"two lines", QStringLiteral("GPL ").repeated(40).trimmed()},
        {"a long word cut", QStringLiteral("W").repeated(120)},
    };
    // Every value is tried on every page, one row each, so a failure names both the page and the
    // letters that lost ink.
    for (int page = 0; page < Certificate::pageCount; ++page) {
        for (const auto& [name, value] : values)
            QTest::addRow("page %d: %s", page + 1, name) << page << value;
    }
}

void TestCertificateFit::everyLetterShowsWhole()
{
    // The value in every field of the record, with a time of day, and a workshop with two telephones and an
    // e-mail address: no line of either page is sliced by its box.
    QFETCH(int, page);
    QFETCH(QString, value);
    // Each row must lose no ink anywhere on the page; a failure lists the objects that did, or the
    // coordinates of lost ink near no object.
    const QStringList losing = objectsLosingInk(page, recordWithEveryValue(value), realisticIdentity());
    QVERIFY2(losing.isEmpty(), qPrintable(losing.join(QStringLiteral(", "))));
}

void TestCertificateFit::longestWholeValueIsWholeAndOneMoreIsCut_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("word");
    // One Latin word and one Arabic word, each ending in a space so that repetitions stay separate
    // words.
    const QStringList words{QStringLiteral("MEGANE "), QStringLiteral("محمد ")};
    for (int page = 0; page < Certificate::pageCount; ++page) {
        for (const PageObject& object : CertificateTemplate::pageObjects(page)) {
            // Only objects bound to a column are tried. The start-date column is skipped because
            // its value is the numeric start date, which is not among textMembers, so the member
            // search below would find nothing.
            if (!object.isBound() || object.boundColumn->column == QByteArrayLiteral("Date_Start_Valid"))
                continue;
            for (const QString& word : words)
                QTest::addRow("page %d %s: %s", page + 1, qPrintable(object.name), qPrintable(word.trimmed()))
                    << page << object.name << word;
        }
    }
}

void TestCertificateFit::longestWholeValueIsWholeAndOneMoreIsCut()
{
    // The cut list and the drawing agree at the edge: the longest value it passes shows every letter, one word
    // more is listed.
    QFETCH(int, page);
    QFETCH(QString, objectName);
    QFETCH(QString, word);
    const PageObject& object = objectNamed(CertificateTemplate::pageObjects(page), objectName);
    const QString column = CertificateTemplate::columnName(object.boundColumn);
    QString AttestationRecord::*member = nullptr;
    // Finds the member shown by the object: "probe" is written into each text member in turn, and
    // the member whose object text is exactly "probe" is kept. The last match wins, and none
    // leaves member null, which fails below.
    for (QString AttestationRecord::*candidate : textMembers()) {
        AttestationRecord probe;
        probe.*candidate = QStringLiteral("probe");
        if (CertificateText::objectText(object, CertificateRecord(probe)) == QLatin1String("probe"))
            member = candidate;
    }
    QVERIFY(member);

    const QString longest = longestWhole(member, column, page, word);
    QVERIFY2(!longest.isEmpty(), "not even one word prints whole");
    AttestationRecord record = TestDatabase::sampleRecord(2);
    record.*member = longest;
    const Certificate::PlacedText placed = Certificate::placeText(page, object, record);
    // The placement itself must report the value whole. Its lines joined with spaces must then
    // give back the value, so wrapping dropped no word.
    QVERIFY(placed.fit.whole);
    QStringList shown;
    for (const LaidOutLine& line : placed.lines)
        shown.append(line.text);
    QCOMPARE(shown.join(QLatin1Char(' ')), longest);
    const QStringList losing = objectsLosingInk(page, record, realisticIdentity());
    QVERIFY2(!losing.contains(objectName), qPrintable(losing.join(QStringLiteral(", "))));
    // Logs the length reached, the point size and whether the room was used, as a record of each
    // object's capacity.
    qInfo("%s page %d: %lld characters at %.2f pt%s", qPrintable(objectName), page + 1,
          static_cast<long long>(longest.size()), placed.fit.pointSize, placed.box == object.box ? "" : " in its room");

    // The one-more case is checked only while the longer value stays within
    // WorkshopIdentity::maxLength; past that, nothing is asserted.
    if (longest.size() + word.size() <= WorkshopIdentity::maxLength) {
        record.*member = longest + QLatin1Char(' ') + word.trimmed();
        const QList<Certificate::CutValue> cuts = Certificate::valuesCutShort(record, realisticIdentity());
        // The cut list must name this exact object, not only its column on this page.
        QVERIFY(std::any_of(cuts.cbegin(), cuts.cend(), [&](const Certificate::CutValue& cut) {
            return cut.column == column && cut.pageIndex == page && cut.objectName == objectName;
        }));
    }
}

void TestCertificateFit::realisticLongValuesPrintWhole_data()
{
    QTest::addColumn<AttestationRecord>("record");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("shown");

    AttestationRecord owner = TestDatabase::sampleRecord(1);
    owner.owner = QStringLiteral("SOCIETE DE TRANSPORT DE VOYAGEURS BENALI MOHAMED ET");
    QTest::newRow("owner of 52 characters, page 1") << owner << 0 << "AttestAppart" << owner.owner;
    QTest::newRow("owner of 52 characters, page 2") << owner << 1 << "AttestAppart1" << owner.owner;

    AttestationRecord tank = TestDatabase::sampleRecord(2);
    tank.tankMake = QStringLiteral("TOMASETTO ACHILLE");
    tank.tankNumber = QStringLiteral("TA-2019-0012345");
    tank.capacity = QStringLiteral("60 LITRES");
    tank.testDate = QStringLiteral("03/2019 REEPREUVE 2029");
    QTest::newRow("tank line") << tank << 1 << "Memo27"
                               << "TOMASETTO ACHILLE - TA-2019-0012345 - 60 LITRES - 03/2019 REEPREUVE 2029";

    AttestationRecord vehicle = TestDatabase::sampleRecord(3);
    vehicle.make = QStringLiteral("MERCEDES-BENZ UTILITAIRES VANS");
    vehicle.model = QStringLiteral("SPRINTER 316 CDI FOURGON TOLE");
    // Pins the length that the row names state, so the rows keep testing the lengths they claim.
    QCOMPARE(vehicle.make.size(), 30);
    QTest::newRow("make of 30 characters, page 2") << vehicle << 1 << "AttestMarque1" << vehicle.make;
    QTest::newRow("type of 29 characters, page 2") << vehicle << 1 << "AttestType1" << vehicle.model;
    AttestationRecord capitals = TestDatabase::sampleRecord(4);
    capitals.make = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
    capitals.model = capitals.make;
    QTest::newRow("30 wide capitals as make, page 2") << capitals << 1 << "AttestMarque1" << capitals.make;
    QTest::newRow("30 wide capitals as type, page 2") << capitals << 1 << "AttestType1" << capitals.model;

    AttestationRecord test = TestDatabase::sampleRecord(5);
    test.testDate = QStringLiteral("03/2019 REEPREUVE 2029 ABCDEFG");
    QCOMPARE(test.testDate.size(), 30);
    QTest::newRow("test date of 30 characters, page 1") << test << 0 << "AttestEpreuve" << test.testDate;
}

void TestCertificateFit::realisticLongValuesPrintWhole()
{
    QFETCH(AttestationRecord, record);
    QFETCH(int, page);
    QFETCH(QString, objectName);
    QFETCH(QString, shown);
    const WorkshopIdentity identity = realisticIdentity();
    // Nothing at all may be listed as cut for these values with the realistic identity.
    QCOMPARE(Certificate::valuesCutShort(record, identity).size(), 0);

    const PageObject& object = objectNamed(CertificateTemplate::pageObjects(page), objectName);
    const Certificate::PlacedText placed = Certificate::placeText(page, object, record);
    QVERIFY(placed.fit.whole);
    // Nine points is the least accepted for a realistic value.
    QVERIFY2(placed.fit.pointSize >= 9, qPrintable(QString::number(placed.fit.pointSize)));
    // A value is placed either in its own box or in its room, never in any other rectangle.
    QVERIFY(placed.box == object.box || placed.box == object.roomToGrow);
    // Every letter, in order, and inside the place the text was given.
    QStringList lines;
    QRectF ink;
    for (const LaidOutLine& line : placed.lines) {
        lines.append(line.text);
        ink |= placed.layout.inkBounds(line);
    }
    QCOMPARE(lines.join(QLatin1Char(' ')), shown);
    // The 0.01 margin absorbs rounding in the ink bounds, so only real overhang fails.
    QVERIFY(placed.box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(ink));
    const QStringList losing = objectsLosingInk(page, record, identity);
    QVERIFY2(losing.isEmpty(), qPrintable(losing.join(QStringLiteral(", "))));
    qInfo("%s: %.2f pt, %lld line(s)%s", qPrintable(objectName), placed.fit.pointSize,
          static_cast<long long>(placed.lines.size()), placed.box == object.box ? "" : " in its room");
}

void TestCertificateFit::shortValuesKeepTheirBoxAndSize()
{
    // A room is used only by a value that needs it: an ordinary record prints every value at its own size in
    // its own box.
    const AttestationRecord record = TestDatabase::sampleRecord(8);
    for (int page = 0; page < Certificate::pageCount; ++page) {
        for (const PageObject& object : CertificateTemplate::pageObjects(page)) {
            if (object.kind != PageObject::Kind::Text || object.isStatic())
                continue;
            AttestationRecord atMidnight = record;
            // A start date at midnight keeps the date objects at their own size; a time of day
            // would shrink them, as theDatesPrintAtOneSize shows.
            atMidnight.startDate = DayCount::fromDate(QDate(2024, 3, 25));
            const Certificate::PlacedText placed = Certificate::placeText(page, object, atMidnight);
            QVERIFY2(placed.box == object.box, qPrintable(object.name));
            // Exact equality: an ordinary value must not be shrunk at all.
            QCOMPARE(placed.fit.pointSize, object.font.pointSize);
        }
    }
}

void TestCertificateFit::valueTooLongEvenInItsRoomIsListed()
{
    AttestationRecord record = TestDatabase::sampleRecord(9);
    // "MERCEDES-BENZ " repeated six times and trimmed gives 83 characters, too long for the make
    // on both pages even in its room.
    record.make = QStringLiteral("MERCEDES-BENZ ").repeated(6).trimmed();
    const QList<Certificate::CutValue> cuts = Certificate::valuesCutShort(record, realisticIdentity());
    QCOMPARE(cuts.size(), 2);
    QCOMPARE(cuts.at(0).column, QStringLiteral("Marque"));
    QCOMPARE(cuts.at(0).pageIndex, 0);
    QCOMPARE(cuts.at(0).objectName, QStringLiteral("AttestMarque"));
    QCOMPARE(cuts.at(1).column, QStringLiteral("Marque"));
    QCOMPARE(cuts.at(1).pageIndex, 1);
    QCOMPARE(cuts.at(1).objectName, QStringLiteral("AttestMarque1"));
    // columnsCutShort names the column once, even though it is cut on two pages.
    QCOMPARE(Certificate::columnsCutShort(record, realisticIdentity()), QStringList{QStringLiteral("Marque")});

    // What is cut is a whole line: the lines that show are whole, and the page shows no sliced letter.
    const Certificate::PlacedText placed =
        Certificate::placeText(1, *CertificateTemplate::findObject(1, QStringLiteral("AttestMarque1")), record);
    QVERIFY(!placed.fit.whole);
    // The size has gone down to 9 pt and the value is still cut, so what is cut is at the smallest
    // size.
    QCOMPARE(placed.fit.pointSize, 9.0);
    QVERIFY(!placed.lines.isEmpty());
    // Cutting drops whole lines, so the lines that do print lose no ink to the clip.
    QVERIFY(objectsLosingInk(1, record, realisticIdentity()).isEmpty());
}

void TestCertificateFit::theDatesPrintAtOneSize_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("ownSize");
    QTest::newRow("midnight") << DayCount::fromDate(QDate(2024, 3, 25)) << true;
    QTest::newRow("a time of day") << startWithTime() << false;
    QTest::newRow("a second before midnight")
        << DayCount::fromDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))) << false;
}

void TestCertificateFit::theDatesPrintAtOneSize()
{
    QFETCH(double, start);
    QFETCH(bool, ownSize);
    AttestationRecord record = TestDatabase::sampleRecord(1);
    record.startDate = start;
    QList<qreal> sizes;
    // The three date objects on page 1 must share one point size and each fit on a single line.
    for (const char* name : {"Memo28", "AttestDate_Start_Valid", "Memo18"}) {
        const PageObject* object = CertificateTemplate::findObject(0, QLatin1String(name));
        QVERIFY(object);
        const Certificate::PlacedText placed = Certificate::placeText(0, *object, record);
        QVERIFY2(placed.fit.whole, name);
        QCOMPARE(placed.lines.size(), 1);
        sizes.append(placed.fit.pointSize);
    }
    QCOMPARE(sizes.at(1), sizes.at(0));
    QCOMPARE(sizes.at(2), sizes.at(0));
    // 13 pt appears only at midnight; a time of day makes the lines longer, and all three shrink
    // together.
    QCOMPARE(sizes.at(0) == 13.0, ownSize);
    QVERIFY(sizes.at(0) >= 9);
    QVERIFY(Certificate::valuesCutShort(record, realisticIdentity()).isEmpty());
}

void TestCertificateFit::roomsStayClearOfOtherText()
{
    // With every room in use (long values, a workshop whose contacts go below their label), no object's ink
    // meets another's.
    AttestationRecord record = TestDatabase::sampleRecord(6);
    record.owner = QStringLiteral("SOCIETE DE TRANSPORT DE VOYAGEURS BENALI MOHAMED ET");
    record.make = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
    record.model = record.make;
    record.tankMake = QStringLiteral("TOMASETTO ACHILLE");
    record.tankNumber = QStringLiteral("TA-2019-0012345");
    record.capacity = QStringLiteral("60 LITRES");
    record.testDate = QStringLiteral("03/2019 REEPREUVE 2029 ABCDEFG");
    record.startDate = startWithTime();
    WorkshopIdentity identity = realisticIdentity();
    // A longer workshop name pushes the installer's name into its room.
    identity.setValue(QStringLiteral("name"), QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));
    QVERIFY(Certificate::valuesCutShort(record, identity).isEmpty());

    // Counts the text objects placed outside their template box, that is, the rooms in use.
    int roomsUsed = 0;
    for (int page = 0; page < Certificate::pageCount; ++page) {
        QList<std::pair<QString, QRectF>> inks;
        for (const PageObject& object : Certificate::placedObjects(page, identity)) {
            if (object.kind != PageObject::Kind::Text)
                continue;
            const Certificate::PlacedText placed = Certificate::placeText(page, object, record);
            const PageObject* unplaced = CertificateTemplate::findObject(page, object.name);
            // Compared with the template's own box, because placedObjects may move an object for
            // the identity.
            if (placed.box != unplaced->box)
                ++roomsUsed;
            QRectF ink;
            for (const LaidOutLine& line : placed.lines)
                ink |= placed.layout.inkBounds(line);
            // An object with no ink cannot meet another and is left out.
            if (!ink.isEmpty())
                inks.append({object.name, ink});
        }
        // Each pair of ink rectangles is checked once, with j after i.
        for (qsizetype i = 0; i < inks.size(); ++i) {
            for (qsizetype j = i + 1; j < inks.size(); ++j)
                QVERIFY2(
                    !inks.at(i).second.intersects(inks.at(j).second),
                    qPrintable(
                        QStringLiteral("page %1: %2 meets %3").arg(page + 1).arg(inks.at(i).first, inks.at(j).first)));
        }
    }
    // The owner on page 2, its make, type and tank line, page 1's test date, two of its dates, the installer's
    // name and the identity block.
    QCOMPARE(roomsUsed, 9);
}

void TestCertificateFit::realisticIdentityPrintsWhole()
{
    const WorkshopIdentity identity = realisticIdentity();
    QCOMPARE(Certificate::identityCutShort(identity), QStringList());
    // keysCutShort maps the cut boxes back to identity keys; nothing may be named for the
    // realistic workshop.
    QCOMPARE(identity.keysCutShort(&Certificate::identityCutShort), QStringList());

    const QList<PageObject> objects = Certificate::placedObjects(1, identity);
    const PageObject& block = objectNamed(objects, QStringLiteral("Memo19"));
    // The identity block does not depend on the record, so an empty CertificateRecord is used.
    const Certificate::PlacedText placed = Certificate::placeText(1, block, CertificateRecord());
    QVERIFY(placed.fit.whole);
    QVERIFY2(placed.fit.pointSize >= 10, qPrintable(QString::number(placed.fit.pointSize)));
    QString shown;
    for (const LaidOutLine& line : placed.lines)
        shown += line.text;
    for (const QString& key : {QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("approval")})
        QVERIFY2(shown.contains(identity.value(key)), qPrintable(key));

    // A value that cannot print whole even in the room is named with its box.
    WorkshopIdentity tooLong = identity;
    tooLong.setValue(QStringLiteral("email"),
                     QStringLiteral("atelier.benmoussa.installation.gpl.carburant.setif.algerie@gmail.com"));
    // A long e-mail is named by its box in identityCutShort and by its key in keysCutShort.
    QCOMPARE(Certificate::identityCutShort(tooLong), QStringList{QStringLiteral("Memo19")});
    QCOMPARE(tooLong.keysCutShort(&Certificate::identityCutShort), QStringList{QStringLiteral("email")});
}

void TestCertificateFit::noTextIsDrawnWithAHorizontalScale()
{
    // A time of day and a workshop with long contacts were the texts drawn narrower than their face.
    AttestationRecord record = TestDatabase::sampleRecord(1);
    record.startDate = startWithTime();
    record.owner = QStringLiteral("SOCIETE DE TRANSPORT DE VOYAGEURS BENALI MOHAMED ET");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("certificate.pdf"));
    QString error;
    // Writes the PDF through the program's own writer, so the checks below see the real content
    // streams.
    QVERIFY2(PdfWriter::writeFile(path, PreparedDocument(record, realisticIdentity()).pageSource(), PdfExportOptions(),
                                  QDateTime::currentDateTime(), &error),
             qPrintable(error));
    const QString expanded = dir.filePath(QStringLiteral("expanded.pdf"));
    // qpdf's --qdf output, with object streams disabled, leaves content streams uncompressed so
    // that their operators can be read as text. qpdf's exit code 3 (success with warnings) is
    // accepted.
    const PdfTestTools::ToolResult qpdf = PdfTestTools::runTool(
        QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, expanded});
    QVERIFY2(qpdf.exitCode == 0 || qpdf.exitCode == 3, qPrintable(qpdf.output));
    QFile file(expanded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(file.readAll());

    static const QRegularExpression number(QStringLiteral("(-?[0-9]*\\.?[0-9]+)"));
    // Matches the six operands of a Tm text matrix, a b c d e f, where a and d scale the letters
    // and b and c slant them.
    static const QRegularExpression matrix(
        QStringLiteral("(?:^|\\s)") + number.pattern() + QStringLiteral("\\s+") + number.pattern() +
        QStringLiteral("\\s+") + number.pattern() + QStringLiteral("\\s+") + number.pattern() + QStringLiteral("\\s+") +
        number.pattern() + QStringLiteral("\\s+") + number.pattern() + QStringLiteral("\\s+Tm\\b"));
    int matrices = 0;
    for (const QRegularExpressionMatch& match : matrix.globalMatch(content)) {
        ++matrices;
        const double a = match.captured(1).toDouble();
        const double b = match.captured(2).toDouble();
        const double c = match.captured(3).toDouble();
        const double d = match.captured(4).toDouble();
        // Letters as the face draws them: the same scale across as up, no slant.
        QVERIFY2(qAbs(qAbs(a) - qAbs(d)) <= 0.001 * qAbs(d) && qAbs(b) < 1e-6 && qAbs(c) < 1e-6,
                 qPrintable(match.captured(0).trimmed()));
    }
    // More than 20 matrices shows that the pattern really found the page text, so the loop above
    // did not pass on nothing.
    QVERIFY2(matrices > 20, qPrintable(QString::number(matrices)));
    static const QRegularExpression horizontalScale(QStringLiteral("(?:^|\\s)") + number.pattern() +
                                                    QStringLiteral("\\s+Tz\\b"));
    // Any Tz operator present must be 100, meaning no horizontal scaling.
    for (const QRegularExpressionMatch& match : horizontalScale.globalMatch(content))
        QCOMPARE(match.captured(1).toDouble(), 100.0);
}

GPL_TEST_MAIN(TestCertificateFit)
#include "TestCertificateFit.moc"
