/*
 * Checks, on each engine StoreEngine lists, that correcting or deleting a record keeps a history
 * entry holding the replaced record. Entries are read back by record id or by certificate number.
 * The helpers historyOf and insertAndGetId turn a failed store call into a warning plus an empty
 * list or id 0, which the tests then reject. Most slots take their rows from StoreEngine::addRows
 * and fetch the engine with GPL_FETCH_ENGINE. Other slots cover a refused correction, a database
 * put back to version three without history, and the text lines formatLines produces.
 */
#include "StoreEngine.h"
#include "TestEnvironment.h"

#include "records/DayCount.h"
#include "records/RecordFields.h"
#include "records/RecordHistory.h"

#include <QtTest>

#include <algorithm>

namespace {

using RecordHistory::Entry;
using RecordHistory::Key;
using RecordHistory::Kind;

// A failed read gives a warning and an empty list, so the error surfaces as a failed count or
// emptiness check rather than stopping the test.
QList<Entry> historyOf(Store& store, const Key& key)
{
    QList<Entry> entries;
    DbError error;
    if (!store.readHistory(key, &entries, &error))
        qWarning("readHistory: %s", qPrintable(error.text()));
    return entries;
}

// The id comes from selectLastRecord right after the insert, taking the newest row as the one just
// written. 0 signals failure, because every caller checks for an id above 0.
qint64 insertAndGetId(Store& store, const AttestationRecord& record)
{
    DbError error;
    std::optional<AttestationRecord> last;
    if (!store.insertRecord(record, &error) || !store.selectLastRecord(&last, &error) || !last) {
        qWarning("insert: %s", qPrintable(error.text()));
        return 0;
    }
    return last->id;
}

} // namespace

/// Every correction and deletion of a record keeps what it replaced, on every engine, in the same transaction.
class TestRecordHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void correctionAndDeletionKeepTheReplacedValues_data() { StoreEngine::addRows(); }
    void correctionAndDeletionKeepTheReplacedValues();
    void correctionOfOneValueAloneIsKept_data();
    void correctionOfOneValueAloneIsKept();
    void historyByNumberFollowsTheNumberItHadAndHas_data() { StoreEngine::addRows(); }
    void historyByNumberFollowsTheNumberItHadAndHas();
    void refusedCorrectionKeepsNoHistory_data() { StoreEngine::addRows(); }
    void refusedCorrectionKeepsNoHistory();
    void databaseOfVersionThreeSavesWithoutHistory_data() { StoreEngine::addRows(); }
    void databaseOfVersionThreeSavesWithoutHistory();
    void linesNameEveryReplacedValue();
};

// One record is inserted, corrected (owner and date), saved again unchanged, then deleted. Exactly
// two entries must follow, in that order. Entries must fall within a one-second margin of the
// whole sequence and carry UTC times.
void TestRecordHistory::correctionAndDeletionKeepTheReplacedValues()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    AttestationRecord original = TestDatabase::sampleRecord(1);
    // The 345 ms in the start date shows whether a history entry keeps the date to the
    // millisecond.
    original.startDate = DayCount::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 12, 345)));
    original.id = insertAndGetId(store, original);
    QVERIFY(original.id > 0);
    // A second record checks that history is kept per record, not for the table.
    const qint64 otherId = insertAndGetId(store, TestDatabase::sampleRecord(2));
    QVERIFY(otherId > 0);
    QVERIFY(historyOf(store, Key::ofRecord(original.id)).isEmpty());

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    AttestationRecord corrected = original;
    corrected.owner = QStringLiteral("BENALI OMAR");
    corrected.startDate = DayCount::fromDate(QDate(2026, 1, 16));
    int changedRows = 0;
    QVERIFY2(store.updateRecord(corrected, &changedRows, &error), qPrintable(error.text()));
    QCOMPARE(changedRows, 1);
    // Saved again unchanged: nothing was corrected, nothing is kept.
    QVERIFY2(store.updateRecord(corrected, &changedRows, &error), qPrintable(error.text()));
    QVERIFY2(store.deleteRecord(QString::number(original.id), &error), qPrintable(error.text()));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    const QList<Entry> entries = historyOf(store, Key::ofRecord(original.id));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].kind, Kind::Correction);
    QCOMPARE(entries[0].replaced, original); // every column, the date to the millisecond, and the id
    QCOMPARE(entries[1].kind, Kind::Deletion);
    QCOMPARE(entries[1].replaced, corrected);
    for (const Entry& entry : entries) {
        QVERIFY2(entry.time.isValid() && entry.time >= before && entry.time <= after,
                 qPrintable(entry.time.toString(Qt::ISODateWithMs)));
        QCOMPARE(entry.time.timeSpec(), Qt::UTC);
    }
    QVERIFY(entries[0].time <= entries[1].time);
    // The other record was neither corrected nor deleted.
    QVERIFY(historyOf(store, Key::ofRecord(otherId)).isEmpty());
    // Only the second record is left.
    QCOMPARE(engine.rowCount(), 1);
}

// Each engine gets one row per field in RecordFields::all plus one millisecond row. Two engines
// and N fields give 2 × (N + 1) rows.
void TestRecordHistory::correctionOfOneValueAloneIsKept_data()
{
    // Each column changed alone, the date by its smallest step: a trigger that overlooks one column keeps nothing.
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<QString>("column");
    for (const QString& engine : StoreEngine::names()) {
        for (const RecordField& field : RecordFields::all)
            QTest::addRow("%s, %s", qPrintable(engine), field.column) << engine << QString::fromLatin1(field.column);
        QTest::addRow("%s, the date by a millisecond", qPrintable(engine)) << engine << QStringLiteral("ms");
    }
}

void TestRecordHistory::correctionOfOneValueAloneIsKept()
{
    GPL_FETCH_ENGINE(engine);
    QFETCH(QString, column);
    Store& store = engine.store();
    AttestationRecord original = TestDatabase::sampleRecord(1);
    original.startDate = DayCount::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 12, 345)));
    original.id = insertAndGetId(store, original);
    QVERIFY(original.id > 0);
    AttestationRecord corrected = original;
    if (column == QLatin1String("ms")) {
        // 345 ms becomes 346 ms, the smallest change the stored date must still register.
        corrected.startDate = DayCount::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 12, 346)));
    } else {
        // The column name came from the same table in the data function, so find_if always finds a
        // field here.
        const RecordField& field =
            *std::find_if(RecordFields::all.begin(), RecordFields::all.end(),
                          [&](const RecordField& f) { return column == QLatin1String(f.column); });
        if (field.isText())
            corrected.*field.text += QLatin1Char('X');
        else
            corrected.*field.date += 1.0; // the next day, same time
    }
    // Without a difference seen by operator==, the update would prove nothing about the history.
    QVERIFY(!(corrected == original));
    DbError error;
    int changedRows = 0;
    QVERIFY2(store.updateRecord(corrected, &changedRows, &error), qPrintable(error.text()));
    QCOMPARE(changedRows, 1);
    const QList<Entry> entries = historyOf(store, Key::ofRecord(original.id));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].kind, Kind::Correction);
    QCOMPARE(entries[0].replaced, original);
}

// Record 0042-2026 is renumbered to 0044-2026, then its owner is corrected. Record 0043-2026 gets
// one owner correction. Either of the first record's numbers must give both entries, oldest first;
// 0043 gives one entry and an unused number gives none.
void TestRecordHistory::historyByNumberFollowsTheNumberItHadAndHas()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    AttestationRecord record = TestDatabase::sampleRecord(1);
    record.certificateNumber = QStringLiteral("0042-2026");
    record.id = insertAndGetId(store, record);
    AttestationRecord unrelated = TestDatabase::sampleRecord(2);
    unrelated.certificateNumber = QStringLiteral("0043-2026");
    unrelated.id = insertAndGetId(store, unrelated);
    QVERIFY(record.id > 0 && unrelated.id > 0);

    // A typing slip in the number, then a correction of the owner under the right number.
    AttestationRecord renumbered = record;
    renumbered.certificateNumber = QStringLiteral("0044-2026");
    AttestationRecord reowned = renumbered;
    reowned.owner = QStringLiteral("SAIDI KARIM");
    unrelated.owner = QStringLiteral("HADJ ALI");
    int changedRows = 0;
    // The updates run in this order, and the entries read back follow it.
    for (const AttestationRecord& change : {renumbered, reowned, unrelated})
        QVERIFY2(store.updateRecord(change, &changedRows, &error), qPrintable(error.text()));

    // The old number finds the record's whole history; so does the new one; a number never used finds nothing.
    for (const QString& number : {QStringLiteral("0042-2026"), QStringLiteral("0044-2026")}) {
        const QList<Entry> entries = historyOf(store, Key::ofNumber(number));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].replaced, record);
        QCOMPARE(entries[1].replaced, renumbered);
    }
    QCOMPARE(historyOf(store, Key::ofNumber(QStringLiteral("0043-2026"))).size(), 1);
    QVERIFY(historyOf(store, Key::ofNumber(QStringLiteral("0099-2026"))).isEmpty());
}

// An owner of 256 characters makes the update fail, and no history entry may remain from it.
void TestRecordHistory::refusedCorrectionKeepsNoHistory()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    AttestationRecord record = TestDatabase::sampleRecord(1);
    record.id = insertAndGetId(store, record);
    QVERIFY(record.id > 0);
    AttestationRecord tooLong = record;
    tooLong.owner = QString(256, QLatin1Char('A'));
    int changedRows = 0;
    QVERIFY(!store.updateRecord(tooLong, &changedRows, &error));
    QVERIFY(historyOf(store, Key::ofRecord(record.id)).isEmpty());
}

void TestRecordHistory::databaseOfVersionThreeSavesWithoutHistory()
{
    GPL_FETCH_ENGINE(engine);
    DbError error;
    AttestationRecord record = TestDatabase::sampleRecord(1);
    record.id = insertAndGetId(engine.store(), record);
    QVERIFY(record.id > 0);
    // The version three SQL changes the database under the first store. The next store opened sees
    // that layout as another workstation would.
    QVERIFY2(engine.exec(StoreEngine::versionThreeSql(engine.isPostgres()), &error), qPrintable(error.text()));

    // As another workstation's program finds it: the save works, and there is no history to show.
    const std::unique_ptr<Store> store = engine.openAnother();
    AttestationRecord corrected = record;
    corrected.owner = QStringLiteral("BENALI OMAR");
    int changedRows = 0;
    QVERIFY2(store->updateRecord(corrected, &changedRows, &error), qPrintable(error.text()));
    QCOMPARE(changedRows, 1);
    // The list starts with one default entry, so the test shows that readHistory empties it rather
    // than leaving it untouched.
    QList<Entry> entries{Entry{}};
    QVERIFY2(store->readHistory(Key::ofRecord(record.id), &entries, &error), qPrintable(error.text()));
    QVERIFY(entries.isEmpty());
    QVERIFY2(store->deleteRecord(QString::number(record.id), &error), qPrintable(error.text()));
    QCOMPARE(engine.rowCount(), 0);
}

// formatLines gives a header line plus one line per field in RecordFields::all. The header holds
// the local time, the kind and the record id. Empty input gives a single placeholder line.
void TestRecordHistory::linesNameEveryReplacedValue()
{
    AttestationRecord replaced = TestDatabase::sampleRecord(3);
    replaced.id = 17;
    replaced.startDate = DayCount::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
    const QDateTime time(QDate(2026, 2, 1), QTime(8, 0, 5), Qt::UTC);
    const QStringList lines = RecordHistory::formatLines({{time, Kind::Deletion, replaced}});
    QCOMPARE(lines.size(), 1 + static_cast<int>(RecordFields::all.size()));
    // The entry's time is 08:00:05 UTC. The expected header converts it the same way, so the check
    // holds in any time zone of the test machine.
    QCOMPARE(lines[0], time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                           QStringLiteral("  Deletion  record 17"));
    QVERIFY(lines.contains(QStringLiteral("  Appartenant: ") + replaced.owner));
    QVERIFY(lines.contains(QStringLiteral("  Cincere: ") + replaced.certificateNumber));
    QVERIFY(lines.contains(QStringLiteral("  Date: 15/01/2026 09:30:00")));
    QCOMPARE(RecordHistory::formatLines({}), QStringList{QStringLiteral("no correction or deletion kept")});
}

GPL_TEST_MAIN(TestRecordHistory)
#include "TestRecordHistory.moc"
