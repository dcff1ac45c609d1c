/*
 * Checks the text the certificate pages print for a record. It covers named template objects on
 * the two pages, the bracketed expressions that CertificateText::expand evaluates, and the date
 * and date-time texts under several locales together with the DateEdit entry field. Records come
 * from recordStarting, which changes only the start date of sample record 7, so each expected date
 * is that start plus a fixed number of days. A default-constructed CertificateRecord is the case
 * with no row, and it must still give text with no failed expression. hasForeignDigitOrMark keeps
 * non-ASCII digits and directional marks off page 1 in every locale row.
 */
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "document/CertificateTemplate.h"
#include "document/CertificateText.h"
#include "records/DayCount.h"
#include "widgets/DateEdit.h"

#include <QtTest>

// Registers the record type with the meta-type system so it can be a QTest data column and be read
// back by QFETCH.
Q_DECLARE_METATYPE(CertificateRecord)

namespace {

// Digits other than 0-9 (Arabic-Indic and the like) or an invisible directional mark.
bool hasForeignDigitOrMark(const QString& text)
{
    for (const QChar c : text) {
        // isDigit accepts decimal digits of every script, so the 0x7f bound is what lets ASCII 0-9
        // through, and Other_Format covers the invisible left-to-right and right-to-left marks.
        if (c.category() == QChar::Other_Format || (c.isDigit() && c.unicode() > 0x7f))
            return true;
    }
    return false;
}

// Sample record 7 with its start replaced by the day count of date and time. The midnight default
// is the case that page 1 prints as a bare date with no time.
CertificateRecord recordStarting(QDate date, QTime time = QTime(0, 0))
{
    AttestationRecord record = TestDatabase::sampleRecord(7);
    record.startDate = DayCount::fromDateTime(QDateTime(date, time));
    return record;
}

} // namespace

class TestCertificateText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void objectText_data();
    void objectText();
    void expansion_data();
    void expansion();
    void everyExpressionOfThePagesComputes();
    void datesInEveryLocale_data();
    void datesInEveryLocale();
};

void TestCertificateText::objectText_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("object");
    QTest::addColumn<CertificateRecord>("record");
    QTest::addColumn<QString>("expected");

    const CertificateRecord midnight = recordStarting(QDate(2020, 1, 15));
    const CertificateRecord morning = recordStarting(QDate(2020, 1, 15), QTime(9, 30, 15));
    const CertificateRecord in2021 = recordStarting(QDate(2021, 1, 15));
    const CertificateRecord none;

    // Page 1: the three dates in the default date-time text.
    QTest::newRow("issue date") << 0 << "Memo28" << midnight << "15/01/2020";
    QTest::newRow("start bound") << 0 << "AttestDate_Start_Valid" << midnight << "15/01/2020";
    // 15 January plus 30 days runs 16 days to 31 January and then 14 more, giving 14/02/2020; with
    // a start time the same time is printed after the end date.
    QTest::newRow("end +30") << 0 << "Memo18" << midnight << "14/02/2020";
    QTest::newRow("issue date with time") << 0 << "Memo28" << morning << "15/01/2020 09:30:15";
    QTest::newRow("start bound with time") << 0 << "AttestDate_Start_Valid" << morning << "15/01/2020 09:30:15";
    QTest::newRow("end +30 keeps the time") << 0 << "Memo18" << morning << "14/02/2020 09:30:15";
    QTest::newRow("bound text") << 0 << "AttestAppart" << midnight << "OWNER 7";
    // With no row the page-1 date objects print bare numbers: 0 for the issue date and 30 for the
    // end, the default start plus 30, while bound objects print nothing at all.
    QTest::newRow("no row: issue date") << 0 << "Memo28" << none << "0";
    QTest::newRow("no row: end") << 0 << "Memo18" << none << "30";
    QTest::newRow("no row: bound date") << 0 << "AttestDate_Start_Valid" << none << "";
    QTest::newRow("no row: bound text") << 0 << "AttestAppart" << none << "";
    QTest::newRow("static text unchanged") << 0 << "Memo15" << midnight << "L'INSTALLATEUR";

    // Page 2: dd/mm/yyyy, never a time; +364 across leap years.
    QTest::newRow("guarantee start") << 1 << "Memo38" << morning << "15/01/2020";
    // 2020 has 366 days, so 15/01/2020 plus 364 is two days short of 15/01/2021; in 2021's 365
    // days the same sum is one day short of 15/01/2022.
    QTest::newRow("guarantee end, leap 2020") << 1 << "Memo39" << morning << "13/01/2021";
    QTest::newRow("guarantee end, 2021") << 1 << "Memo39" << in2021 << "14/01/2022";
    // Page 2 formats even the empty record's start as a date: day 0 prints as 30/12/1899, and 364
    // days on, 1900 not being a leap year, gives 29/12/1900.
    QTest::newRow("no row: guarantee start") << 1 << "Memo38" << none << "30/12/1899";
    QTest::newRow("no row: guarantee end") << 1 << "Memo39" << none << "29/12/1900";
    QTest::newRow("tank values joined") << 1 << "Memo27" << midnight << "TOMASETTO - T7 - 60 L - 01/2020";
    // Tank values are joined with " - ", and the separators stay when every value is empty.
    QTest::newRow("no row: tank separators") << 1 << "Memo27" << none << " -  -  - ";
    QTest::newRow("free serial") << 1 << "AttestN_Serie1" << midnight << "VF100000000000007";
    QTest::newRow("no row: free serial") << 1 << "AttestN_Serie1" << none << "";
}

void TestCertificateText::objectText()
{
    QFETCH(int, page);
    QFETCH(QString, object);
    QFETCH(CertificateRecord, record);
    QFETCH(QString, expected);
    // findObject returns a pointer that is null for an unknown page or name, and QVERIFY ends the
    // row before it would be dereferenced.
    const CertificateTemplate::PageObject* found = CertificateTemplate::findObject(page, object);
    QVERIFY(found);
    QCOMPARE(CertificateText::objectText(*found, record), expected);
}

void TestCertificateText::expansion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dayMonthYear");
    QTest::addColumn<QString>("expected");

    QTest::newRow("column in a sentence") << "Owner: [Attest.\"Appart\"]." << false << "Owner: OWNER 7.";
    QTest::newRow("two expressions") << "[Attest.\"Marque\"]/[Attest.\"Type\"]" << false << "RENAULT/CLIO";
    // A ] inside double quotes does not close the expression, and brackets nest by count, so "[1]"
    // survives inside the outer pair.
    QTest::newRow("bracket inside quotes") << "[\"a]b\"]" << false << "a]b";
    QTest::newRow("nested brackets count") << "x[\"[1]\"]y" << false << "x[1]y";
    QTest::newRow("sum of numbers") << "[1+2]" << false << "3";
    // With dayMonthYear set a numeric result prints as a date; in the next row start plus 45 runs
    // 16 days to 31 January and 29 more to the leap day.
    QTest::newRow("number as a date") << "[<Attest.\"Date_Start_Valid\">+0]" << true << "15/01/2020";
    QTest::newRow("leap day") << "[<Attest.\"Date_Start_Valid\">+45]" << true << "29/02/2020";
    // Text that does not form a complete, computable expression is left exactly as written,
    // brackets included.
    QTest::newRow("unclosed bracket kept") << "a [Attest.\"Appart\"" << false << "a [Attest.\"Appart\"";
    QTest::newRow("unknown column kept") << "[Attest.\"Nope\"]" << false << "[Attest.\"Nope\"]";
    // The quoted result [1+1] is inserted once and not scanned again, so it is never reduced to 2.
    QTest::newRow("inserted text not rescanned") << "[\"[1+1]\"]" << false << "[1+1]";
}

void TestCertificateText::expansion()
{
    QFETCH(QString, text);
    QFETCH(bool, dayMonthYear);
    QFETCH(QString, expected);
    // Every row expands against a record starting 15/01/2020 at midnight, the base of the date
    // rows above.
    QCOMPARE(CertificateText::expand(text, recordStarting(QDate(2020, 1, 15)), dayMonthYear), expected);
}

void TestCertificateText::everyExpressionOfThePagesComputes()
{
    // A template expression that failed to compute would print its own source text.
    for (int page = 0; page < 2; ++page) {
        for (const CertificateTemplate::PageObject& object : CertificateTemplate::pageObjects(page)) {
            // Both the empty record and a filled one must compute on every object of both pages.
            for (const CertificateRecord& record : {CertificateRecord(), recordStarting(QDate(2020, 1, 15))}) {
                const QString text = CertificateText::objectText(object, record);
                // Any leftover "Attest." is expression source that did not compute; the failure
                // message names the object and its text.
                QVERIFY2(!text.contains(QLatin1String("Attest.")),
                         qPrintable(object.name + QLatin1String(": ") + text));
            }
        }
    }
}

void TestCertificateText::datesInEveryLocale_data()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("field"); // the date field's text, in the system's order
    QTest::addColumn<QString>("typed"); // digits typed into a blank field for the same day
    QTest::addColumn<QString>("page1"); // page 1: day/month/year, then a 24-hour time when there is one
    QTest::addColumn<QString>("page2"); // page 2's dd/mm/yyyy text

    // Midnight rows expect no time on page 1, while morning and afternoon rows check a two-digit
    // 24-hour time, 14:45:00 rather than any AM or PM form.
    const QDateTime midnight(QDate(2020, 1, 15), QTime(0, 0));
    const QDateTime morning(QDate(2020, 1, 15), QTime(9, 30, 15));
    const QDateTime afternoon(QDate(2020, 1, 15), QTime(14, 45, 0));
    QTest::newRow("fr_FR") << "fr_FR" << morning << "15/01/2020"
                           << "15012020"
                           << "15/01/2020 09:30:15"
                           << "15/01/2020";
    QTest::newRow("fr_FR afternoon") << "fr_FR" << afternoon << "15/01/2020"
                                     << "15012020"
                                     << "15/01/2020 14:45:00"
                                     << "15/01/2020";
    QTest::newRow("ar_DZ: no marks, four-digit year") << "ar_DZ" << midnight << "15/01/2020"
                                                      << "15012020"
                                                      << "15/01/2020"
                                                      << "15/01/2020";
    QTest::newRow("ar_DZ afternoon: no Arabic PM marker") << "ar_DZ" << afternoon << "15/01/2020"
                                                          << "15012020"
                                                          << "15/01/2020 14:45:00"
                                                          << "15/01/2020";
    QTest::newRow("ar_SA afternoon: Western digits, 24 hours") << "ar_SA" << afternoon << "15/01/2020"
                                                               << "15012020"
                                                               << "15/01/2020 14:45:00"
                                                               << "15/01/2020";
    QTest::newRow("en_US: the field month first, the page day first") << "en_US" << midnight << "01/15/2020"
                                                                      << "01152020"
                                                                      << "15/01/2020"
                                                                      << "15/01/2020";
    QTest::newRow("en_US afternoon: no PM") << "en_US" << afternoon << "01/15/2020"
                                            << "01152020"
                                            << "15/01/2020 14:45:00"
                                            << "15/01/2020";
    QTest::newRow("de_DE: its separator") << "de_DE" << morning << "15.01.2020"
                                          << "15012020"
                                          << "15.01.2020 09:30:15"
                                          << "15.01.2020";
    QTest::newRow("C: month names give dd/MM/yyyy") << "C" << afternoon << "15/01/2020"
                                                    << "15012020"
                                                    << "15/01/2020 14:45:00"
                                                    << "15/01/2020";
}

void TestCertificateText::datesInEveryLocale()
{
    QFETCH(QString, localeName);
    QFETCH(QDateTime, start);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, page1);
    QFETCH(QString, page2);
    const QLocale locale(localeName);
    // The day count carries the time of day as well, which page 1 prints and page 2 drops.
    const double days = DayCount::fromDateTime(start);

    // The entry window's date field keeps the system's order.
    DateEdit edit(nullptr, locale);
    edit.setValue(days);
    QCOMPARE(edit.dateText(), field);
    // After clearing, the same day is typed as bare digits; the field adds the separators itself,
    // and its value is the date-only day count with no time.
    edit.clearValue();
    QVERIFY(edit.hasBlank());
    edit.setFocus();
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.dateText(), field);
    QCOMPARE(edit.value(), DayCount::fromDate(start.date()));

    const QString withTime = CertificateText::dateTimeText(days, locale);
    QCOMPARE(withTime, page1);
    // Arabic locales must still print Western digits with no invisible marks on page 1.
    QVERIFY2(!hasForeignDigitOrMark(withTime), qPrintable(withTime));
    QCOMPARE(CertificateText::dayMonthYearText(days, locale), page2);
}

GPL_TEST_MAIN(TestCertificateText)
#include "TestCertificateText.moc"
