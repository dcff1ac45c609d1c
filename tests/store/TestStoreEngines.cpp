/*
 * Runs one set of store checks against every database engine the tests know, each case on a fresh
 * database named by the engine column of its data row. GPL_FETCH_ENGINE turns that row into a
 * local engine whose store() is the Store under test. Records go in through insertRecord,
 * insertAll or insertStreamed and come back through the selects, fetchPage, readFrom and the
 * NextNumber, GuaranteeDue and YearSummary helpers. engine.exec writes raw SQL to make states the
 * store itself does not make, such as NULL dates, dropped indexes and rows from another tool, and
 * engine.rowCount checks what reached the table. Branches on isPostgres cover what differs between
 * the server and the file engine: error codes, index names and index drops.
 */
#include "StoreEngine.h"
#include "TestEnvironment.h"
#include "TestRecords.h"

#include "records/DayCount.h"
#include "records/GuaranteeDue.h"
#include "records/NextNumber.h"
#include "records/RecordFields.h"
#include "records/SearchIndex.h"
#include "records/YearSummary.h"
#include "sqlcipher/Sqlite.h"

#include <QtTest>

#include <algorithm>

namespace {

using Search = Store::Search;

// Starts the columns of a data function that needs values of its own. The engine name is the first
// column, and every addRow in this file streams it first. Tests that need nothing else take their
// rows from StoreEngine::addRows instead.
void addEngineColumn()
{
    QTest::addColumn<QString>("engineName");
}

} // namespace

/// The store's behaviour, the same on every engine: each case runs once per engine on a fresh database.
class TestStoreEngines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest feeds each slot from the _data slot of the same name. The inline ones take one row
    // per engine from StoreEngine::addRows. The out-of-line ones add the engine column and then
    // their own values.
    void insertedRecordReadsBackExactly_data() { StoreEngine::addRows(); }
    void insertedRecordReadsBackExactly();
    void numberLookUpIsExactWithAndWithoutItsIndex_data();
    void numberLookUpIsExactWithAndWithoutItsIndex();
    void lastRecordAndNumberOnEmptyAndFilledTable_data() { StoreEngine::addRows(); }
    void lastRecordAndNumberOnEmptyAndFilledTable();
    void tooLongTextIsRefusedAndNothingWritten_data();
    void tooLongTextIsRefusedAndNothingWritten();
    void updateAndDeleteOfMissingIdChangeNothing_data() { StoreEngine::addRows(); }
    void updateAndDeleteOfMissingIdChangeNothing();
    void updateAndDeleteOfExistingRow_data() { StoreEngine::addRows(); }
    void updateAndDeleteOfExistingRow();
    void deletedIdsAreNeverReused_data() { StoreEngine::addRows(); }
    void deletedIdsAreNeverReused();
    void numbersEndingWithSuffix_data() { StoreEngine::addRows(); }
    void numbersEndingWithSuffix();
    void nextNumberFollowsEveryNumberHandedOut_data();
    void nextNumberFollowsEveryNumberHandedOut();
    void guaranteesComingDue_data() { StoreEngine::addRows(); }
    void guaranteesComingDue();
    void yearSummaryCounts_data() { StoreEngine::addRows(); }
    void yearSummaryCounts();
    void search_data();
    void search();
    void emptySearchListsRowsWithoutTexts_data() { StoreEngine::addRows(); }
    void emptySearchListsRowsWithoutTexts();
    void pagesFollowEachOther_data();
    void pagesFollowEachOther();
    void longPrefixBeyondTheWindow_data() { StoreEngine::addRows(); }
    void longPrefixBeyondTheWindow();
    void everyLetterFoldsAsTheProgramFoldsIt_data() { StoreEngine::addRows(); }
    void everyLetterFoldsAsTheProgramFoldsIt();
    void recordRefusedInABulkInsertIsNamedAndNothingWritten_data();
    void recordRefusedInABulkInsertIsNamedAndNothingWritten();
    void bulkInsertKeepsEveryCharacterOfEveryText_data();
    void bulkInsertKeepsEveryCharacterOfEveryText();
};

void TestStoreEngines::numbersEndingWithSuffix()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // Only numbers that end with the suffix exactly may come back. "2026" lacks the hyphen, and
    // "42-20260" and "1-2026 " have more after it. "0042-2026" is stored twice but is expected
    // once.
    const QStringList numbers = {"0042-2026", "0042-2026", "7-2026", "2026",    "-2026", "42-20260",
                                 "42-2025",   "42_2026",   "é-2026", "1-2026 ", "%-2026"};
    int n = 1;
    for (const QString& number : numbers) {
        AttestationRecord record = TestDatabase::sampleRecord(n++);
        record.certificateNumber = number;
        QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    }
    QStringList found;
    QVERIFY2(store.numbersEndingWith(QStringLiteral("-2026"), &found, &error), qPrintable(error.text()));
    // Sorting first means only the set of numbers is checked, not the order the store returns them
    // in.
    found.sort();
    QCOMPARE(found, (QStringList{"%-2026", "-2026", "0042-2026", "7-2026", "é-2026"}));
    // An underscore here is matched as itself. If it matched any one character, "0042-2026" and
    // the other numbers ending in "-2026" would come back too.
    QVERIFY2(store.numbersEndingWith(QStringLiteral("_2026"), &found, &error), qPrintable(error.text()));
    QCOMPARE(found, QStringList{"42_2026"});
}

void TestStoreEngines::nextNumberFollowsEveryNumberHandedOut_data()
{
    addEngineColumn();
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("deleted");
    // "from>to": the saved record numbered `from` corrected to `to`.
    QTest::addColumn<QStringList>("corrected");
    QTest::addColumn<QString>("proposed");
    // Each case holds the numbers to save, to delete and to correct, and the text
    // NextNumber::propose must give for 2026. Every case is crossed with every engine below.
    const struct
    {
        const char* name;
        QStringList saved;
        QStringList deleted;
        QStringList corrected;
        const char* proposed;
    } cases[] = {
        {"the highest saved", {"3-2026", "4-2026"}, {}, {}, "5-2026"},
        {"the highest deleted", {"3-2026", "4-2026", "5-2026"}, {"5-2026"}, {}, "6-2026"},
        {"every record of the year deleted", {"0007-2026", "0012-2025"}, {"0007-2026"}, {}, "0008-2026"},
        {"a number replaced by a correction does not count", {"4-2026", "9-2026"}, {}, {"9-2026>5-2026"}, "6-2026"},
        {"a corrected record deleted counts with its last number",
         {"4-2026", "9-2026"},
         {"5-2026"},
         {"9-2026>5-2026"},
         "6-2026"},
        {"the padding kept whatever order the numbers come in",
         {"42-2026", "0042-2026", "41-2026"},
         {},
         {},
         "0043-2026"},
        {"the padding of a deleted one", {"0042-2026", "43-2026"}, {"0042-2026", "43-2026"}, {}, "44-2026"},
        {"last year's width when none this year", {"0311-2025"}, {"0311-2025"}, {}, "0001-2026"},
    };
    // Three traced cases. In "every record of the year deleted", 0007-2026 is gone, yet the answer
    // is 0008-2026, still four digits wide. In "the padding kept…", 0042 sits between 42 and 41
    // and still gives 0043-2026. In "the padding of a deleted one", 0042 and 43 are both deleted
    // and the answer is 44-2026, unpadded like 43.
    for (const QString& engine : StoreEngine::names()) {
        for (const auto& c : cases) {
            // The row name joins engine and case, for example "sqlcipher, the highest saved", so a
            // failure names both.
            QTest::addRow("%s, %s", qPrintable(engine), c.name)
                << engine << c.saved << c.deleted << c.corrected << QString::fromLatin1(c.proposed);
        }
    }
}

// The proposal itself, from what each engine reads: a number once handed out, even deleted since, is never
// proposed again; one that a correction replaced was a typing slip and does not push the next one up.
void TestStoreEngines::nextNumberFollowsEveryNumberHandedOut()
{
    QFETCH(QStringList, saved);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, corrected);
    QFETCH(QString, proposed);
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    int n = 1;
    for (const QString& number : saved) {
        AttestationRecord record = TestDatabase::sampleRecord(n++);
        record.certificateNumber = number;
        QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    }
    // Corrections run before deletions, so a deleted entry names the number as corrected. In "a
    // corrected record deleted…", "5-2026" is found only because 9-2026 was first changed to 5.
    for (const QString& change : corrected) {
        // The part before '>' is the number as saved, and the part after it is the number to store
        // instead.
        const QStringList fromTo = change.split(QLatin1Char('>'));
        QList<AttestationRecord> rows;
        QVERIFY2(store.selectByNumber(fromTo.first(), &rows, &error), qPrintable(error.text()));
        // The lookup must find exactly one row, so within a case every saved number is unique.
        QCOMPARE(rows.size(), 1);
        rows.first().certificateNumber = fromTo.last();
        int changedRows = 0;
        QVERIFY2(store.updateRecord(rows.first(), &changedRows, &error), qPrintable(error.text()));
        QCOMPARE(changedRows, 1);
    }
    for (const QString& number : deleted) {
        QList<AttestationRecord> rows;
        QVERIFY2(store.selectByNumber(number, &rows, &error), qPrintable(error.text()));
        QCOMPARE(rows.size(), 1);
        // deleteRecord takes the id as text, so the numeric id read back is converted first.
        QVERIFY2(store.deleteRecord(QString::number(rows.first().id), &error), qPrintable(error.text()));
    }
    QString next;
    // The year is fixed at 2026. In "last year's width when none this year", the only record is
    // from 2025, and the answer 0001-2026 keeps its four-digit width.
    QVERIFY2(NextNumber::propose(store, 2026, &next, &error), qPrintable(error.text()));
    QCOMPARE(next, proposed);
}

void TestStoreEngines::guaranteesComingDue()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // A fixed day, so the cases below and their expected order do not depend on the clock.
    const QDate today(2026, 3, 14);
    // The guarantee ends on the start date plus 364 days, whatever the time of day of the start.
    const struct
    {
        const char* number;
        QDateTime start;
    } records[] = {
        {"ends in 30 days", QDateTime(today.addDays(30 - 364), QTime(0, 0))},
        {"ended yesterday", QDateTime(today.addDays(-1 - 364), QTime(23, 59, 59, 999))},
        {"ends today", QDateTime(today.addDays(-364), QTime(23, 59, 59, 999))},
        {"ends in 31 days", QDateTime(today.addDays(31 - 364), QTime(0, 0))},
        {"ends tomorrow", QDateTime(today.addDays(1 - 364), QTime(8, 0))},
        {"ends today too", QDateTime(today.addDays(-364), QTime(0, 0))},
        {"zero date", DayCount::toDateTime(0)},
    };
    // The number field carries a label here. Two starts on the same day, one at 00:00 and one at
    // 23:59:59.999, show that only the day counts.
    int n = 1;
    for (const auto& r : records) {
        AttestationRecord record = TestDatabase::sampleRecord(n++);
        record.certificateNumber = QString::fromUtf8(r.number);
        record.startDate = DayCount::fromDateTime(r.start);
        QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    }
    QList<AttestationRecord> rows;
    // With GuaranteeDue::defaultDays, this test expects the window to reach the guarantee ending
    // 30 days out but not the one ending in 31. "ended yesterday" and the zero date are left out.
    // Rows come earliest end first. The two ending today come in insertion order, even though
    // "ends today" starts later in its day.
    QVERIFY2(GuaranteeDue::read(store, today, GuaranteeDue::defaultDays, &rows, &error), qPrintable(error.text()));
    QStringList numbers;
    for (const AttestationRecord& row : rows)
        numbers << row.certificateNumber;
    QCOMPARE(numbers, (QStringList{"ends today", "ends today too", "ends tomorrow", "ends in 30 days"}));
    // endDate gives start plus 364 days. So the first row's end is today and the last row's is
    // today plus 30.
    QCOMPARE(GuaranteeDue::endDate(rows.first().startDate), today);
    QCOMPARE(GuaranteeDue::endDate(rows.last().startDate), today.addDays(30));

    // A window of zero days keeps only "ends today" and "ends today too".
    QVERIFY2(GuaranteeDue::read(store, today, 0, &rows, &error), qPrintable(error.text()));
    QCOMPARE(rows.size(), 2);
}

void TestStoreEngines::yearSummaryCounts()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // A fixed today puts the twelve-month window at April 2025 through March 2026.
    const QDate today(2026, 3, 14);
    const QList<QDateTime> starts = {
        QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
        QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2026, 1, 31), QTime(12, 0)),
        QDateTime(QDate(2025, 4, 1), QTime(0, 0, 0, 1)),
        QDateTime(QDate(2025, 3, 31), QTime(23, 0)),
        QDateTime(QDate(2024, 7, 10), QTime(9, 0)),
        DayCount::toDateTime(0),
        DayCount::toDateTime(0.75),                   // the zero date, with a time
        QDateTime(QDate(1899, 12, 29), QTime(12, 0)), // before the epoch: a negative count
    };
    int n = 1;
    for (const QDateTime& start : starts) {
        AttestationRecord record = TestDatabase::sampleRecord(n++);
        record.startDate = DayCount::fromDateTime(start);
        QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    }
    // A record without any date (as an older tool may have written it) is counted nowhere.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
    // The subquery picks the greatest id, which is the record inserted just above, and clears only
    // its date.
    QVERIFY2(engine.exec(QStringLiteral("UPDATE Attest_Install_Garantie SET Date_Start_Valid = NULL WHERE id = "
                                        "(SELECT max(id) FROM Attest_Install_Garantie)"),
                         &error),
             qPrintable(error.text()));
    YearSummary::Summary summary;
    QVERIFY2(YearSummary::read(store, today, &summary, &error), qPrintable(error.text()));
    // Each month is paired with its first day. The list runs oldest first and ends with today's
    // month.
    QCOMPARE(summary.months.size(), 12);
    QCOMPARE(summary.months.first().first, QDate(2025, 4, 1));
    QCOMPARE(summary.months.last().first, QDate(2026, 3, 1));
    QList<qint64> counts;
    for (const auto& month : summary.months)
        counts << month.second;
    // Traced counts by month. April 2025 holds 2025-04-01 00:00:00.001. January 2026 holds the
    // 31st. March 2026 holds both the 1st and the 31st, even though the 31st is after today.
    // 2025-03-31 23:00 falls just before the window.
    QCOMPARE(counts, (QList<qint64>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2}));
    // Years count every dated record except the zero-date ones. 1899 holds only the day before the
    // epoch, since the two zero-date records and the NULL one count nowhere. 2025 holds 03-31 and
    // 04-01.
    QCOMPARE(summary.years, (QMap<int, qint64>{{1899, 1}, {2024, 1}, {2025, 2}, {2026, 3}}));
}

void TestStoreEngines::insertedRecordReadsBackExactly()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));

    AttestationRecord record = TestDatabase::sampleRecord(17);
    record.owner = QStringLiteral("  ÉLODIE D'ARC  "); // untrimmed, accented, apostrophe
    record.testDate = QStringLiteral("mixed Case 03/2019 \"quoted\" \\ 50%_");
    record.make = QStringLiteral("مرسيدس");
    record.model = QString::fromUcs4(U"\U0001F697 ü", 3); // beyond the BMP
    QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    AttestationRecord second = TestDatabase::sampleRecord(18);
    // The second record shares the first one's number, so selectByNumber must return both.
    second.certificateNumber = record.certificateNumber;
    // A start in the last millisecond of 1999 checks that no rounding carries it into the next day
    // or year.
    second.startDate = DayCount::fromDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)));
    QVERIFY2(store.insertRecord(second, &error), qPrintable(error.text()));

    QList<AttestationRecord> rows;
    QVERIFY2(store.selectByNumber(record.certificateNumber, &rows, &error), qPrintable(error.text()));
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].id > 0);
    QVERIFY(rows[1].id > rows[0].id); // the same number twice: both, oldest first
    // Ids are known only after the insert. They are copied from the rows so that every other field
    // is compared whole.
    record.id = rows[0].id;
    second.id = rows[1].id;
    QCOMPARE(rows[0], record);
    QCOMPARE(rows[1], second);
    // The dates come back to the millisecond, and to the bit.
    QCOMPARE(DayCount::toDateTime(rows[0].startDate), QDateTime(QDate(2020, 1, 15), QTime(9, 30, 15, 250)));
    QCOMPARE(DayCount::toDateTime(rows[1].startDate), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)));

    // Equality, not prefix: the sequence number alone finds nothing.
    QVERIFY2(store.selectByNumber(QStringLiteral("17"), &rows, &error), qPrintable(error.text()));
    QVERIFY(rows.isEmpty());
}

void TestStoreEngines::numberLookUpIsExactWithAndWithoutItsIndex_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("owners");
    // Owners are expected oldest first. sampleRecord(n) has owner "OWNER n", so "present twice"
    // means the first and third rows inserted.
    for (const QString& engine : StoreEngine::names()) {
        QTest::addRow("%s present twice", qPrintable(engine))
            << engine << QStringLiteral("AB-7-2026") << QStringList{"OWNER 1", "OWNER 3"};
        QTest::addRow("%s once", qPrintable(engine)) << engine << QStringLiteral("ab-7-2026") << QStringList{"OWNER 2"};
        // Letter case matters: "Ab-7-2026" matches neither the upper nor the lower stored
        // spelling.
        QTest::addRow("%s other letter case", qPrintable(engine))
            << engine << QStringLiteral("Ab-7-2026") << QStringList{};
        // Against the stored "AB-7-20260", these cases show that neither a prefix nor a longer
        // text counts as a match.
        QTest::addRow("%s prefix only", qPrintable(engine)) << engine << QStringLiteral("AB-7") << QStringList{};
        QTest::addRow("%s trailing space", qPrintable(engine))
            << engine << QStringLiteral("AB-7-2026 ") << QStringList{};
        // An invisible mark in front (a number pasted from a file) is part of the number, as written.
        QTest::addRow("%s leading U+FEFF", qPrintable(engine))
            << engine << QStringLiteral("\uFEFFAB-8-2026") << QStringList{"OWNER 6"};
        // The two AB-8 rows differ only by the U+FEFF in front, and each finds only itself.
        QTest::addRow("%s without its leading U+FEFF", qPrintable(engine))
            << engine << QStringLiteral("AB-8-2026") << QStringList{"OWNER 5"};
    }
}

void TestStoreEngines::numberLookUpIsExactWithAndWithoutItsIndex()
{
    GPL_FETCH_ENGINE(engine);
    QFETCH(QString, number);
    QFETCH(QStringList, owners);
    Store& store = engine.store();
    DbError error;
    // Inserted in this order, so the row at position n carries owner "OWNER n".
    const QStringList numbers = {"AB-7-2026",  "ab-7-2026", "AB-7-2026",
                                 "AB-7-20260", "AB-8-2026", QStringLiteral("\uFEFFAB-8-2026")};
    for (int n = 1; n <= numbers.size(); ++n) {
        AttestationRecord record = TestDatabase::sampleRecord(n);
        record.certificateNumber = numbers[n - 1];
        QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    }
    // The same lookup runs before and after the index drop. The list is cleared only after a read
    // succeeds, so a failed read leaves it as it was.
    const auto ownersFound = [&](QStringList* found) {
        QList<AttestationRecord> rows;
        if (!store.selectByNumber(number, &rows, &error))
            return false;
        found->clear();
        for (const AttestationRecord& row : rows)
            found->append(row.owner);
        return true;
    };
    QStringList indexed;
    QVERIFY2(ownersFound(&indexed), qPrintable(error.text()));
    QCOMPARE(indexed, owners);
    // Without the index the table is read whole: the same rows, in the same order.
    QVERIFY2(engine.exec(engine.isPostgres() ? QStringLiteral("DROP INDEX attest_number")
                                             : QStringLiteral("DROP INDEX Attest_Number"),
                         &error),
             qPrintable(error.text()));
    // The index on the number column is gone now. Any difference in matching or order between the
    // two ways of reading fails here.
    QStringList scanned;
    QVERIFY2(ownersFound(&scanned), qPrintable(error.text()));
    QCOMPARE(scanned, owners);
}

void TestStoreEngines::lastRecordAndNumberOnEmptyAndFilledTable()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    // Both outputs start filled, so the checks below show that reads on an empty table clear them.
    std::optional<AttestationRecord> last = TestDatabase::sampleRecord(1);
    QString number = QStringLiteral("stale");
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QVERIFY(!last.has_value());
    QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
    QVERIFY(number.isEmpty());

    // Inserted out of numeric order, so the newest row by id is number 4, not 9.
    for (int n : {5, 3, 9, 4})
        QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QVERIFY(last.has_value());
    QCOMPARE(last->certificateNumber, QStringLiteral("4-2020")); // newest = greatest id, not greatest number
    QCOMPARE(last->owner, QStringLiteral("OWNER 4"));
    // selectLastNumber agrees with selectLastRecord: it gives the number of the newest row.
    QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
    QCOMPARE(number, QStringLiteral("4-2020"));
}

void TestStoreEngines::tooLongTextIsRefusedAndNothingWritten_data()
{
    addEngineColumn();
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("columnName");
    // The names are in the order of the fields array in the test below. Index i must name the
    // column that fields[i] is stored in.
    const char* names[] = {"Appart",           "Vehicle_Immatricul", "Marque",  "Type",     "N_Serie",
                           "Marque_Reservoir", "N_Reservoir",        "Epreuve", "Capacity", "Cincere"};
    for (const QString& engine : StoreEngine::names()) {
        // Ten columns for each engine, one row each.
        for (int i = 0; i < 10; ++i)
            QTest::addRow("%s, %s", qPrintable(engine), names[i]) << engine << i << QString::fromLatin1(names[i]);
    }
}

void TestStoreEngines::tooLongTextIsRefusedAndNothingWritten()
{
    QFETCH(int, column);
    QFETCH(QString, columnName);
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    AttestationRecord existing = TestDatabase::sampleRecord(1);
    QVERIFY2(store.insertRecord(existing, &error), qPrintable(error.text()));

    AttestationRecord record = TestDatabase::sampleRecord(2);
    // Pointers to the record's text fields, so the column index of the data row picks which one to
    // overfill.
    QString* fields[] = {&record.owner,        &record.registration,     &record.make,       &record.model,
                         &record.serialNumber, &record.tankMake,         &record.tankNumber, &record.testDate,
                         &record.capacity,     &record.certificateNumber};
    *fields[column] = QString(255, QChar(0x0639)); // 255 Arabic letters (510 UTF-8 bytes) still fit
    // A row count of 2 shows the 255-character text was written. The limit counts characters, not
    // bytes.
    QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    QCOMPARE(engine.rowCount(), 2);

    *fields[column] = QString(256, QLatin1Char('A'));
    // Cleared, so the text checked next can only come from this refusal.
    error = {};
    QVERIFY(!store.insertRecord(record, &error));
    QVERIFY2(error.text().contains(columnName + QStringLiteral(" longer than 255 characters")),
             qPrintable(error.text()));
    // On SQLite the code is an extended result code, and its low byte is the primary code, here
    // SQLITE_CONSTRAINT. PostgreSQL errors are checked by text only.
    if (!engine.isPostgres())
        QCOMPARE(error.code & 0xff, SQLITE_CONSTRAINT);
    QCOMPARE(engine.rowCount(), 2);

    // The same refusal on update, leaving the stored row as it was.
    std::optional<AttestationRecord> last;
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    // Starting at -1 means the comparison with 0 below shows that updateRecord set it.
    int changed = -1;
    // last is the row inserted second. The id one below it belongs to existing, since the two
    // inserts take consecutive ids.
    record.id = last->id - 1;
    error = {};
    QVERIFY(!store.updateRecord(record, &changed, &error));
    QVERIFY2(error.text().contains(columnName + QStringLiteral(" longer than 255 characters")),
             qPrintable(error.text()));
    if (!engine.isPostgres())
        QCOMPARE(error.code & 0xff, SQLITE_CONSTRAINT);
    QCOMPARE(changed, 0);
    QList<AttestationRecord> rows;
    QVERIFY2(store.selectByNumber(existing.certificateNumber, &rows, &error), qPrintable(error.text()));
    QCOMPARE(rows.size(), 1);
    // The expected row is existing with its own id, which is the id the refused update aimed at.
    existing.id = record.id;
    QCOMPARE(rows[0], existing);
}

void TestStoreEngines::updateAndDeleteOfMissingIdChangeNothing()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    const AttestationRecord original = TestDatabase::sampleRecord(1);
    QVERIFY2(store.insertRecord(original, &error), qPrintable(error.text()));

    AttestationRecord ghost = TestDatabase::sampleRecord(2);
    // After one insert, no row has id 999.
    ghost.id = 999;
    int changed = -1;
    QVERIFY2(store.updateRecord(ghost, &changed, &error), qPrintable(error.text()));
    QCOMPARE(changed, 0);
    // Three texts are deleted: an id that matches nothing, a text that is no number, and an empty
    // text. Each call reports success, and none removes a row.
    for (const QString& idText : {QStringLiteral("999"), QStringLiteral("not a number"), QString()})
        QVERIFY2(store.deleteRecord(idText, &error), qPrintable(idText + QStringLiteral(": ") + error.text()));

    std::optional<AttestationRecord> last;
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QVERIFY(last.has_value());
    AttestationRecord expected = original;
    expected.id = last->id;
    // The only row is the original, field for field, under its own id.
    QCOMPARE(*last, expected);
    QCOMPARE(engine.rowCount(), 1);
}

void TestStoreEngines::updateAndDeleteOfExistingRow()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(2), &error), qPrintable(error.text()));
    std::optional<AttestationRecord> last;
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    // The row inserted first, one id below the newest.
    const qint64 firstId = last->id - 1;

    AttestationRecord changedRecord = TestDatabase::sampleRecord(3);
    changedRecord.id = firstId;
    // A date without a time replaces sampleRecord(3)'s start, so the update changes the date too.
    changedRecord.startDate = DayCount::fromDate(QDate(2021, 1, 15));
    int changed = 0;
    QVERIFY2(store.updateRecord(changedRecord, &changed, &error), qPrintable(error.text()));
    QCOMPARE(changed, 1);
    QList<AttestationRecord> rows;
    QVERIFY2(store.selectByNumber(changedRecord.certificateNumber, &rows, &error), qPrintable(error.text()));
    QCOMPARE(rows.size(), 1);
    // changedRecord already carries firstId, so this comparison covers the id as well.
    QCOMPARE(rows[0], changedRecord);

    // The id arrives as the text of a hidden field.
    QVERIFY2(store.deleteRecord(QString::number(firstId), &error), qPrintable(error.text()));
    QVERIFY2(store.selectByNumber(changedRecord.certificateNumber, &rows, &error), qPrintable(error.text()));
    QVERIFY(rows.isEmpty());
    // Only the second row inserted is left.
    QCOMPARE(engine.rowCount(), 1);
}

void TestStoreEngines::deletedIdsAreNeverReused()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(2), &error), qPrintable(error.text()));
    std::optional<AttestationRecord> last;
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    const qint64 newest = last->id;
    // The newest row, then every row: neither hands its id out again.
    QVERIFY2(store.deleteRecord(QString::number(newest), &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(3), &error), qPrintable(error.text()));
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    // newest + 1, not newest: the id of the deleted row is skipped.
    QCOMPARE(last->id, newest + 1);
    // A raw DELETE empties the table. Even then, the next id goes on from the count, to newest +
    // 2.
    QVERIFY2(engine.exec(QStringLiteral("DELETE FROM Attest_Install_Garantie"), &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(4), &error), qPrintable(error.text()));
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QCOMPARE(last->id, newest + 2);
}

void TestStoreEngines::search_data()
{
    addEngineColumn();
    QTest::addColumn<int>("search");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");

    // The Search enum travels through the data table as an int and is cast back in search().
    const auto number = static_cast<int>(Search::NumberPrefix);
    const auto owner = static_cast<int>(Search::OwnerPrefix);
    // Every stored number, newest first. This is the reverse of the order search() inserts them
    // in.
    const QStringList all{"22-S", "21-AR", "20-AR", "10-P",    "9-U",    "8-E",    "7-D",
                          "6-C",  "5-B",   "4-A",   "12-2021", "1-2021", "11-2020"};
    // As the cases expect, Latin prefixes fold case and accents in both directions: "ecole", "éc"
    // and "ÉCOLE" all find école. Arabic prefixes ignore harakat and the hamza on the alef. The
    // characters %, _ and ' match only themselves.
    const struct
    {
        const char* name;
        int search;
        QString prefix;
        // Numbers are expected newest first. For example, "1" finds 10-P, 12-2021, 1-2021 and
        // 11-2020, their insertion order reversed.
        QStringList expected;
    } cases[] = {
        {"empty number box lists every row", number, QString(), all},
        {"empty owner box lists every row", owner, QString(), all},
        {"number, one character", number, "1", {"10-P", "12-2021", "1-2021", "11-2020"}},
        {"number, longer prefix", number, "1-", {"1-2021"}},
        {"number, whole text beyond the levels", number, "12-2021", {"12-2021"}},
        {"number, longer than any text", number, "12-20211", {}},
        {"number, no word starts: the year alone", number, "2021", {}},
        {"owner, lower case finds upper case", owner, "ben", {"1-2021", "11-2020"}},
        {"owner, long prefix in lower case", owner, "benali m", {"1-2021"}},
        {"owner, accented lower finds upper", owner, QStringLiteral("éc"), {"7-D", "6-C"}},
        {"owner, accented upper finds lower", owner, QStringLiteral("ÉCOLE"), {"7-D", "6-C"}},
        {"owner, long accented prefix", owner, QStringLiteral("école n"), {"7-D"}},
        {"owner, accent left out finds the accented", owner, "ecole", {"7-D", "6-C"}},
        {"owner, accent left out in a later word", owner, "cherif", {"22-S"}},
        {"owner, accent typed where there is none", owner, QStringLiteral("chérîf"), {"22-S"}},
        {"owner, second word", owner, "ahmed", {"11-2020"}},
        {"owner, second word, long", owner, "mohamed", {"1-2021"}},
        {"owner, third word", owner, "normale", {"7-D"}},
        {"owner, word after an apostrophe", owner, "alembert", {"4-A"}},
        {"owner, word after a number", owner, "parts", {"5-B"}},
        {"owner, word after an underscore", owner, "b", {"8-E", "1-2021", "11-2020"}},
        {"owner, two words from the second", owner, QStringLiteral("sarl chÉ"), {"22-S"}},
        {"owner, inside a word is no start", owner, "li", {}},
        {"owner, Arabic word", owner, QStringLiteral("محمد"), {"20-AR"}},
        {"owner, Arabic later word", owner, QStringLiteral("علي"), {"20-AR"}},
        {"owner, Arabic typed with its harakat", owner, QStringLiteral("مُحَمَّد"), {"20-AR"}},
        {"owner, Arabic hamza on the alef left out", owner, QStringLiteral("احمد"), {"21-AR"}},
        {"owner, Arabic hamza on the alef typed", owner, QStringLiteral("أحمد"), {"21-AR"}},
        {"apostrophe is literal", owner, "D'A", {"4-A"}},
        {"percent is literal", owner, "50%", {"5-B"}},
        {"percent matches nothing else", owner, "%", {}},
        {"long prefix with percent", owner, "50% PAR", {"5-B"}},
        {"underscore is literal", owner, "A_", {"8-E"}},
        {"underscore matches no other letter", owner, "AX", {"9-U"}},
        {"owner search ignores numbers", owner, "1", {}},
        {"no match", number, "XYZ", {}},
        {"last character at its highest", owner, QString::fromUcs4(U"P\U0010FFFF", 2), {"10-P"}},
        {"long prefix ending at the highest character",
         owner,
         QString::fromUcs4(U"P\U0010FFFF\U0010FFFF", 3),
         {"10-P"}},
    };
    // Traced case: "b" finds the B after the underscore in A_B and the two BENALI owners, but not
    // AXB, where B sits inside a word. "li" finds nothing, although BENALI contains it. The last
    // two cases end the prefix on U+10FFFF, the greatest code point, and the owner starts with
    // three of them.
    for (const QString& engine : StoreEngine::names()) {
        for (const auto& c : cases)
            QTest::addRow("%s, %s", qPrintable(engine), c.name) << engine << c.search << c.prefix << c.expected;
    }
}

void TestStoreEngines::search()
{
    QFETCH(int, search);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    // Inserted in this order, so ids rise down the list.
    const QList<AttestationRecord> rows{
        ownedRecord("BENALI AHMED", "11-2020"),
        ownedRecord("BENALI MOHAMED", "1-2021"),
        ownedRecord("SAIDI", "12-2021"),
        ownedRecord("D'ALEMBERT", "4-A"),
        ownedRecord("50% PARTS", "5-B"),
        ownedRecord(QStringLiteral("école"), "6-C"),
        ownedRecord(QStringLiteral("ÉCOLE NORMALE"), "7-D"),
        ownedRecord("A_B", "8-E"),
        ownedRecord("AXB", "9-U"),
        ownedRecord(QString::fromUcs4(U"P\U0010FFFF\U0010FFFF\U0010FFFF", 4), "10-P"),
        ownedRecord(QStringLiteral("مُحَمَّد بن علي"), "20-AR"),
        ownedRecord(QStringLiteral("أحمد"), "21-AR"),
        ownedRecord(QStringLiteral("SARL CHÉRIF"), "22-S"),
    };
    for (const AttestationRecord& r : rows)
        QVERIFY2(store.insertRecord(r, &error), qPrintable(error.text()));

    QList<AttestationRecord> found;
    // The page starts from before 0, the newest end, and holds up to 100 rows. That is more than
    // the 13 stored, so one page holds every match.
    QVERIFY2(store.fetchPage(static_cast<Search>(search), prefix, 0, 100, &found, &error), qPrintable(error.text()));
    QCOMPARE(numbersOf(found), expected);
    // The index drop and the reopening below run only on engines other than PostgreSQL.
    if (engine.isPostgres())
        return;

    // A file without the search index finds the same rows, by the open store and after reopening.
    QVERIFY2(engine.exec(TestDatabase::dropSearchIndexSql(), &error), qPrintable(error.text()));
    // The store opened before the drop must find the same rows without the index.
    QVERIFY2(store.fetchPage(static_cast<Search>(search), prefix, 0, 100, &found, &error), qPrintable(error.text()));
    QCOMPARE(numbersOf(found), expected);
    // A second store, opened after the drop, must find them too.
    const std::unique_ptr<Store> reopened = engine.openAnother();
    QVERIFY2(reopened->fetchPage(static_cast<Search>(search), prefix, 0, 100, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), expected);
}

void TestStoreEngines::emptySearchListsRowsWithoutTexts()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.insertRecord(ownedRecord("ALI", "1-2020"), &error), qPrintable(error.text()));
    // Rows written by another tool, with neither owner nor number.
    QVERIFY2(engine.exec(QStringLiteral("INSERT INTO Attest_Install_Garantie (Marque) VALUES ('NULLS');"
                                        "INSERT INTO Attest_Install_Garantie (Appart, Cincere) VALUES ('', '');"),
                         &error),
             qPrintable(error.text()));
    // With an empty prefix, every kind lists all three rows, newest first. So found[1] is the row
    // with only Marque set: its NULL number reads as a null QString and its NULL date as 0.0.
    for (const Search search : {Search::All, Search::NumberPrefix, Search::OwnerPrefix}) {
        QList<AttestationRecord> found;
        QVERIFY2(store.fetchPage(search, QString(), 0, 10, &found, &error), qPrintable(error.text()));
        QCOMPARE(found.size(), 3);
        QVERIFY(found[1].certificateNumber.isNull());
        QCOMPARE(found[1].make, QStringLiteral("NULLS"));
        QCOMPARE(found[1].startDate, 0.0);
    }
    QList<AttestationRecord> found;
    // A non-empty owner prefix leaves out both rows that have no owner.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("a"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"1-2020"});
}

void TestStoreEngines::pagesFollowEachOther_data()
{
    addEngineColumn();
    QTest::addColumn<int>("search");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("indexed");
    for (const QString& engine : StoreEngine::names()) {
        // Three searches per engine. "owner 1" matches OWNER 1, OWNER 10 to 19 and OWNER 100 to
        // 130, minus the multiples of three named SOMEONE ELSE: 28 rows, four full pages of 7.
        QTest::addRow("%s, all rows", qPrintable(engine))
            << engine << static_cast<int>(Search::All) << QString() << true;
        QTest::addRow("%s, short prefix", qPrintable(engine))
            << engine << static_cast<int>(Search::OwnerPrefix) << "own" << true;
        QTest::addRow("%s, long prefix", qPrintable(engine))
            << engine << static_cast<int>(Search::OwnerPrefix) << "owner 1" << true;
    }
    // A file made before the search index existed pages by reading the table.
    QTest::newRow("sqlcipher, all rows, without the index")
        << QStringLiteral("sqlcipher") << static_cast<int>(Search::All) << QString() << false;
    QTest::newRow("sqlcipher, prefix, without the index")
        << QStringLiteral("sqlcipher") << static_cast<int>(Search::OwnerPrefix) << "owner 1" << false;
}

// Keyset pages: each page starts below the last id of the one before; together they are the whole
// result, newest first, without a row twice.
void TestStoreEngines::pagesFollowEachOther()
{
    QFETCH(int, search);
    QFETCH(QString, prefix);
    QFETCH(bool, indexed);
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    // The index is dropped before any row is written, so the store pages over a table that never
    // had it.
    if (!indexed)
        QVERIFY2(engine.exec(TestDatabase::dropSearchIndexSql(), &error), qPrintable(error.text()));
    // Through the store: on a server the store writes the index's entries with the rows.
    QList<AttestationRecord> records;
    for (int i = 1; i <= 130; ++i) {
        // Every third owner is SOMEONE ELSE. A prefix search therefore skips rows, and page edges
        // do not fall on even id steps.
        records << ownedRecord(i % 3 == 0 ? QStringLiteral("SOMEONE ELSE") : QStringLiteral("OWNER %1").arg(i),
                               QStringLiteral("%1-2020").arg(i));
    }
    int failedIndex = -1;
    QVERIFY2(store.insertAll(records, {}, {}, &failedIndex, &error), qPrintable(error.text()));
    QList<AttestationRecord> everything;
    QVERIFY2(store.fetchPage(static_cast<Search>(search), prefix, 0, 1000, &everything, &error),
             qPrintable(error.text()));
    // More than 20 matches means at least three pages of 7.
    QVERIFY(everything.size() > 20);

    QList<AttestationRecord> paged;
    // 0 asks for the newest rows. After each page, before becomes the last and lowest id of that
    // page.
    qint64 before = 0;
    for (;;) {
        QList<AttestationRecord> page;
        QVERIFY2(store.fetchPage(static_cast<Search>(search), prefix, before, 7, &page, &error),
                 qPrintable(error.text()));
        QVERIFY(page.size() <= 7);
        // Only an empty page ends the walk. A short page does not, so the loop asks once more.
        if (page.isEmpty())
            break;
        paged += page;
        before = page.last().id;
    }
    // The pages joined must equal the one large read, row for row, and their ids must fall
    // strictly.
    QCOMPARE(paged, everything);
    for (qsizetype i = 1; i < paged.size(); ++i)
        QVERIFY(paged.at(i).id < paged.at(i - 1).id);
}

// A long prefix first tests the newest rows of its first characters; matches older than that window are
// still found, and a window that holds a full page answers alone.
void TestStoreEngines::longPrefixBeyondTheWindow()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    // The ZORO row is inserted first, so it is the oldest.
    QVERIFY2(store.insertRecord(ownedRecord("BENALI ZORO", "old-1"), &error), qPrintable(error.text()));
    // A bulk insert, as an import writes them: on a server its entries follow each batch's rows.
    QList<AttestationRecord> records;
    // longPrefixWindow + 50 newer rows share "BENALI", which puts the ZORO row beyond the newest
    // window of rows with those first characters.
    for (int i = 1; i <= SearchIndex::longPrefixWindow + 50; ++i)
        records << ownedRecord(QStringLiteral("BENALI AHMED"), QString::number(i));
    int failedIndex = -1;
    QVERIFY2(store.insertAll(records, {}, {}, &failedIndex, &error), qPrintable(error.text()));

    QList<AttestationRecord> found;
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("benali z"), 0, 100, &found, &error),
             qPrintable(error.text()));
    // The ZORO row is found even though the whole window before it holds no match.
    QCOMPARE(numbersOf(found), QStringList{"old-1"});
    // The window holds far more than 3 matches, so this page of 3 is the newest three.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("benali a"), 0, 3, &found, &error),
             qPrintable(error.text()));
    const QString newest = QString::number(SearchIndex::longPrefixWindow + 50);
    QCOMPARE(numbersOf(found), (QStringList{newest, QString::number(SearchIndex::longPrefixWindow + 49),
                                            QString::number(SearchIndex::longPrefixWindow + 48)}));

    // A window that holds some matches, fewer than the page, while an older one lies beyond it: the page
    // is not complete until that one is read too.
    for (const char* number : {"new-1", "new-2"})
        QVERIFY2(store.insertRecord(ownedRecord("BENALI ZED", number), &error), qPrintable(error.text()));
    // The window now holds new-1 and new-2, two matches against a page of 100. So old-1, beyond
    // the window, must be read too.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("benali z"), 0, 100, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), (QStringList{"new-2", "new-1", "old-1"}));
}

// The typed prefix and the stored texts are folded by one rule: for every character up to the end of Latin
// Extended-A, a one-character search finds, on every engine, exactly the texts that the rule finds.
void TestStoreEngines::everyLetterFoldsAsTheProgramFoldsIt()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QStringList stored;
    QList<AttestationRecord> records;
    // From space to U+017F, skipping U+007F to U+009F: 95 + 224 = 319 owners. Each owner is the
    // letter followed by x, and its number is the code point in decimal.
    for (char16_t c = 0x20; c < 0x180; ++c) {
        if (c >= 0x7F && c < 0xA0)
            continue; // control characters
        stored << QString(QChar{c});
        records << ownedRecord(stored.last() + QLatin1Char('x'), QString::number(c));
    }
    int failedIndex = -1;
    // All rows go in one bulk insert. The row count then equals the 319 letters.
    QVERIFY2(store.insertAll(records, {}, {}, &failedIndex, &error), qPrintable(error.text()));
    QCOMPARE(engine.rowCount(), stored.size());
    for (const QString& letter : stored) {
        QStringList expected;
        // The expected list comes from the program's own fold and matches, applied to every stored
        // owner in insertion order.
        for (const AttestationRecord& other : std::as_const(records)) {
            if (SearchIndex::matches(SearchIndex::Kind::Owner, other.owner, SearchIndex::fold(letter)))
                expected << other.certificateNumber;
        }
        // Reversed, because fetchPage returns the newest rows first.
        std::reverse(expected.begin(), expected.end());
        QList<AttestationRecord> found;
        // 500 is more than the 319 stored, so one page holds every match.
        QVERIFY2(store.fetchPage(Search::OwnerPrefix, letter, 0, 500, &found, &error), qPrintable(error.text()));
        QCOMPARE(numbersOf(found), expected);
    }
}

void TestStoreEngines::recordRefusedInABulkInsertIsNamedAndNothingWritten_data()
{
    addEngineColumn();
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("batchRows");
    for (const QString& engine : StoreEngine::names()) {
        // A count of 5 with the default batch size puts every record in one batch.
        QTest::addRow("%s, first", qPrintable(engine)) << engine << 5 << 0 << Store::defaultBatchRows;
        QTest::addRow("%s, middle", qPrintable(engine)) << engine << 5 << 2 << Store::defaultBatchRows;
        QTest::addRow("%s, last", qPrintable(engine)) << engine << 5 << 4 << Store::defaultBatchRows;
        // Deep in one batch: the server refuses the whole COPY, and the rows are tried again to find it.
        QTest::addRow("%s, in a later batch", qPrintable(engine)) << engine << 1500 << 1234 << Store::defaultBatchRows;
        // Streamed in batches of 2: the batches before the refused one are already written, and undone.
        QTest::addRow("%s, third of small batches", qPrintable(engine)) << engine << 7 << 5 << 2;
        // Seven records in batches of 2 form the batches {0,1}, {2,3}, {4,5} and {6}. Record 6 is
        // alone in the last batch, while record 5 in the case above sits in the third.
        QTest::addRow("%s, last of small batches, alone", qPrintable(engine)) << engine << 7 << 6 << 2;
    }
}

void TestStoreEngines::recordRefusedInABulkInsertIsNamedAndNothingWritten()
{
    QFETCH(int, count);
    QFETCH(int, refused);
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    // One row is written before the stream, so after the failure only that row may remain.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    QList<AttestationRecord> records;
    for (int n = 0; n < count; ++n)
        records << TestDatabase::sampleRecord(100 + n);
    // 256 characters in tankNumber, one over the limit. The error names that column, N_Reservoir.
    records[refused].tankNumber = QString(256, u'T');
    // Each record is handed to put in order, and the feed stops as soon as put returns false.
    const auto feed = [&records](const Store::RecordPut& put, DbError*) {
        for (const AttestationRecord& record : std::as_const(records)) {
            if (!put(record))
                return false;
        }
        return true;
    };
    QFETCH(int, batchRows);
    // -7 is neither a valid index nor -1, so the comparison below proves the call set it.
    qint64 streamedIndex = -7;
    QVERIFY(!store.insertStreamed(feed, batchRows, {}, {}, &streamedIndex, &error));
    // The reported index is the refused record's position in the feed, counting from 0.
    QCOMPARE(streamedIndex, refused);
    QVERIFY2(error.text().contains(QStringLiteral("N_Reservoir longer than 255 characters")), qPrintable(error.text()));
    QCOMPARE(engine.rowCount(), 1);
    // The store goes on: the same records without the refused one are taken whole.
    records.removeAt(refused);
    int failedIndex = -7;
    // count - 1 records plus the row inserted first give count rows. failedIndex -1 means none was
    // refused.
    QVERIFY2(store.insertAll(records, {}, {}, &failedIndex, &error), qPrintable(error.text()));
    QCOMPARE(failedIndex, -1);
    QCOMPARE(engine.rowCount(), count);
}

void TestStoreEngines::bulkInsertKeepsEveryCharacterOfEveryText_data()
{
    addEngineColumn();
    QTest::addColumn<QString>("text");
    // Texts that a bulk format could take for its separators, its escapes, its NULL or its end of data.
    const QList<QPair<const char*, QString>> texts{
        {"tab", QStringLiteral("A\tB\t")},
        {"newline", QStringLiteral("line 1\nline 2\n")},
        {"carriage return", QStringLiteral("A\r\nB\r")},
        {"backslashes, one last", QStringLiteral("C:\\dossier\\")},
        {"backslash before a letter", QStringLiteral("\\t\\n\\r\\b\\x41\\101")},
        {"NULL's spelling", QStringLiteral("\\N")},
        {"end of data", QStringLiteral("\\.")},
        {"empty", QString()},
        {"control characters", QStringLiteral("\x01\x08\x0b\x0c\x1b\x7f")},
        // What a decoder takes for a byte-order mark, once or twice, and the same mark inside.
        {"leading U+FEFF", QStringLiteral("\uFEFFOWNER")},
        {"two leading U+FEFF", QStringLiteral("\uFEFF\uFEFF")},
        {"U+FEFF inside", QStringLiteral("A\uFEFFB")},
    };
    for (const QString& engine : StoreEngine::names()) {
        for (const auto& [name, text] : texts)
            QTest::addRow("%s, %s", qPrintable(engine), name) << engine << text;
    }
}

void TestStoreEngines::bulkInsertKeepsEveryCharacterOfEveryText()
{
    QFETCH(QString, text);
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    // The text in every column, between two plain records, so that a shifted column or row shows too.
    QList<AttestationRecord> records{TestDatabase::sampleRecord(1), TestDatabase::sampleRecord(2),
                                     TestDatabase::sampleRecord(3)};
    // The text goes into every text column of the middle record. notNull gathers an "IS NULL" test
    // for each of those columns.
    QStringList notNull;
    for (const RecordField& field : RecordFields::all) {
        if (field.isText()) {
            // field.text is a pointer to a QString member of the record, so one loop fills each
            // text field.
            records[1].*field.text = text;
            notNull << QStringLiteral("%1 IS NULL").arg(QLatin1String(field.column));
        }
    }
    DbError error;
    int failedIndex = -7;
    QVERIFY2(store.insertAll(records, {}, {}, &failedIndex, &error), qPrintable(error.text()));
    QCOMPARE(failedIndex, -1);
    QList<AttestationRecord> rows;
    // readFrom starts at 0, reads in batches of defaultBatchRows and hands each row to the
    // callback. The callback keeps the row and returns true to go on. The rows are expected in
    // insertion order.
    QVERIFY2(store.readFrom(
                 0, Store::defaultBatchRows,
                 [&rows](const AttestationRecord& row) {
                     rows << row;
                     return true;
                 },
                 &error),
             qPrintable(error.text()));
    QCOMPARE(rows.size(), records.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The ids come from the rows read back, so the comparison covers all the other fields.
        records[i].id = rows[i].id;
        QCOMPARE(rows[i], records[i]);
    }
    // An empty text stays a text: the records compare a null text equal to an empty one, the table does not.
    QVERIFY2(engine.exec(QStringLiteral("DELETE FROM %1 WHERE %2")
                             .arg(QLatin1String(RecordFields::tableName), notNull.join(QLatin1String(" OR "))),
                         &error),
             qPrintable(error.text()));
    // No row was deleted, so no text column of the middle record, even with an empty text, became
    // NULL.
    QCOMPARE(engine.rowCount(), 3);
}

GPL_TEST_MAIN(TestStoreEngines)
#include "TestStoreEngines.moc"
