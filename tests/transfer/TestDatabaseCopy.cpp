#include "StoreEngine.h"
#include "TestRecords.h"

#include "records/DayCount.h"
#include "transfer/DatabaseCopy.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Records that test what a copy must keep: right-to-left texts, texts at the 255-character limit (in
// characters, not bytes), characters beyond the BMP, separators and escapes of bulk formats, and more rows than
// one page of reading.
QList<AttestationRecord> sourceRecords(int count)
{
    QList<AttestationRecord> records;
    for (int i = 1; i <= count; ++i)
        records << TestDatabase::sampleRecord(i);
    records[0].owner = QStringLiteral("محمد بن علي");
    records[0].make = QString(255, QChar(0x0645)); // Arabic mim, two bytes each in UTF-8
    records[1].owner = QString(255, QLatin1Char('x'));
    records[1].registration = QStringLiteral("12345-116-16 الجزائر");
    records[2].model = QString::fromUcs4(U"\U0001F697 é", 3);
    records[3].startDate = DayCount::fromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)));
    records[2].tankMake = QStringLiteral("tab\tnewline\nreturn\r\\N backslash\\");
    return records;
}

QList<AttestationRecord> withoutIds(QList<AttestationRecord> rows)
{
    for (AttestationRecord& row : rows)
        row.id = 0;
    return rows;
}

// Every row, newest first.
QList<AttestationRecord> allRows(Store& store)
{
    QList<AttestationRecord> rows;
    DbError error;
    if (!store.readFrom(
            0, Store::defaultBatchRows,
            [&rows](const AttestationRecord& row) {
                rows.prepend(row);
                return true;
            },
            &error))
        qWarning("%s", qPrintable(error.text()));
    return rows;
}

// The checksum of rows given newest first, taken oldest first as the copy takes it.
QByteArray checksumOf(const QList<AttestationRecord>& rows)
{
    DatabaseCopy::Checksum sum;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        sum.add(*row);
    return sum.hex();
}

// Each way, also in batches far smaller than the rows (read, written and checked a few at a time).
void addDirections()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("batchRows");
    QTest::newRow("file to server") << QStringLiteral("sqlcipher") << QStringLiteral("postgresql")
                                    << Store::defaultBatchRows;
    QTest::newRow("server to file") << QStringLiteral("postgresql") << QStringLiteral("sqlcipher")
                                    << Store::defaultBatchRows;
    QTest::newRow("file to server, batches of 3") << QStringLiteral("sqlcipher") << QStringLiteral("postgresql") << 3;
    QTest::newRow("server to file, batches of 3") << QStringLiteral("postgresql") << QStringLiteral("sqlcipher") << 3;
}

} // namespace

/// Copying between the encrypted file and a server, both ways; the server cases need GPL_TEST_PG_URL.
class TestDatabaseCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRowArrivesInOrderWithTheSameChecksum_data() { addDirections(); }
    void everyRowArrivesInOrderWithTheSameChecksum();
    void filledTargetIsRefusedUnlessAppending_data() { addDirections(); }
    void filledTargetIsRefusedUnlessAppending();
    void refusedCheckWritesNothing_data();
    void refusedCheckWritesNothing();
    void checksumSeesEveryDifference_data();
    void checksumSeesEveryDifference();
};

void TestDatabaseCopy::everyRowArrivesInOrderWithTheSameChecksum()
{
    GPL_REQUIRE_POSTGRESQL();
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, batchRows);
    StoreEngine source(from);
    StoreEngine target(to);
    QVERIFY2(source.isValid(), qPrintable(source.problem()));
    QVERIFY2(target.isValid(), qPrintable(target.problem()));
    const QList<AttestationRecord> records = sourceRecords(5003);
    DbError error;
    int failed = -1;
    QVERIFY2(source.store().insertAll(records, {}, {}, &failed, &error), qPrintable(error.text()));
    // Gaps in the source's ids: the target numbers its rows itself.
    QVERIFY2(source.store().deleteRecord(QStringLiteral("5"), &error), qPrintable(error.text()));

    DatabaseCopy::Result result;
    QString message;
    QVERIFY2(DatabaseCopy::copy(source.store(), target.store(), false, &result, &message, batchRows),
             qPrintable(message));
    QCOMPARE(result.rows, 5002);
    const QList<AttestationRecord> sourceRows = allRows(source.store());
    const QList<AttestationRecord> targetRows = allRows(target.store());
    QCOMPARE(targetRows.size(), 5002);
    QCOMPARE(withoutIds(targetRows), withoutIds(sourceRows));
    QCOMPARE(checksumOf(targetRows), result.checksum);
    QCOMPARE(checksumOf(sourceRows), result.checksum);
}

void TestDatabaseCopy::filledTargetIsRefusedUnlessAppending()
{
    GPL_REQUIRE_POSTGRESQL();
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, batchRows);
    StoreEngine source(from);
    StoreEngine target(to);
    QVERIFY2(source.isValid(), qPrintable(source.problem()));
    QVERIFY2(target.isValid(), qPrintable(target.problem()));
    DbError error;
    int failed = -1;
    QVERIFY2(source.store().insertAll(sourceRecords(4), {}, {}, &failed, &error), qPrintable(error.text()));
    const AttestationRecord own = ownedRecord(QStringLiteral("TARGET OWNER"), QStringLiteral("T-1"));
    QVERIFY2(target.store().insertRecord(own, &error), qPrintable(error.text()));

    DatabaseCopy::Result result;
    QString message;
    QVERIFY(!DatabaseCopy::copy(source.store(), target.store(), false, &result, &message, batchRows));
    QVERIFY2(message.contains(QLatin1String("already holds records")) && message.contains(QLatin1String("--append")),
             qPrintable(message));
    QCOMPARE(target.rowCount(), 1);

    QVERIFY2(DatabaseCopy::copy(source.store(), target.store(), true, &result, &message, batchRows),
             qPrintable(message));
    QCOMPARE(result.rows, 4);
    const QList<AttestationRecord> rows = allRows(target.store());
    QCOMPARE(rows.size(), 5);
    // The copied rows come after the target's own, the source's newest as the newest.
    QCOMPARE(withoutIds(rows.mid(0, 4)), withoutIds(allRows(source.store())));
    QCOMPARE(rows.last().certificateNumber, own.certificateNumber);
}

void TestDatabaseCopy::refusedCheckWritesNothing_data()
{
    StoreEngine::addRowsWithSmallBatches();
}

void TestDatabaseCopy::refusedCheckWritesNothing()
{
    // The copy's check runs inside the target's transaction: it must see the new rows, and refusing them must
    // leave the table as it was.
    GPL_FETCH_ENGINE(engine);
    DbError error;
    QVERIFY2(engine.store().insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    QFETCH(int, batchRows);
    int seen = -1;
    qint64 failed = -1;
    const QList<AttestationRecord> records = sourceRecords(6);
    const bool ok = engine.store().insertStreamed(
        [&records](const Store::RecordPut& put, DbError*) {
            return std::all_of(records.cbegin(), records.cend(), put);
        },
        batchRows, {},
        [&](DbError* checkError) {
            seen = static_cast<int>(allRows(engine.store()).size());
            *checkError = {0, DbProblem::Engine, {}, QStringLiteral("refused by the check")};
            return false;
        },
        &failed, &error);
    QVERIFY(!ok);
    QCOMPARE(error.detail, QStringLiteral("refused by the check"));
    QCOMPARE(seen, 7);
    QCOMPARE(engine.rowCount(), 1);
    // The store still works after the undone transaction.
    QVERIFY2(engine.store().insertRecord(TestDatabase::sampleRecord(2), &error), qPrintable(error.text()));
    QCOMPARE(engine.rowCount(), 2);
}

// The checksum is what the copy's check compares: rows that differ anywhere must give different sums, and the id,
// which each end numbers itself, must not count.
void TestDatabaseCopy::checksumSeesEveryDifference_data()
{
    QTest::addColumn<AttestationRecord>("first");
    QTest::addColumn<AttestationRecord>("second");
    QTest::addColumn<bool>("same");
    const AttestationRecord base = TestDatabase::sampleRecord(7);
    AttestationRecord other = base;
    other.id = base.id + 1000;
    QTest::newRow("another id") << base << other << true;
    AttestationRecord left = base, right = base;
    left.owner = QStringLiteral("AB");
    left.registration = QStringLiteral("C");
    right.owner = QStringLiteral("A");
    right.registration = QStringLiteral("BC");
    QTest::newRow("a text's end moved into the next") << left << right << false;
    left = base;
    right = base;
    left.make.clear();
    left.model = QStringLiteral("X");
    right.make = QStringLiteral("X");
    right.model.clear();
    QTest::newRow("a text moved to the next field") << left << right << false;
    other = base;
    other.startDate = std::nextafter(base.startDate, base.startDate + 1);
    QTest::newRow("the date's last bit") << base << other << false;
    other = base;
    other.serialNumber += QChar(0x0301); // a combining accent: the same look, another text
    QTest::newRow("one more character") << base << other << false;
}

void TestDatabaseCopy::checksumSeesEveryDifference()
{
    QFETCH(AttestationRecord, first);
    QFETCH(AttestationRecord, second);
    QFETCH(bool, same);
    QCOMPARE(checksumOf({first}) == checksumOf({second}), same);
    QCOMPARE(checksumOf({first}).size(), 64); // 256 bits in hexadecimal
}

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "TestDatabaseCopy.moc"
