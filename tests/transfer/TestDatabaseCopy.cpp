#include "StoreEngine.h"
#include "TestRecords.h"

#include "files/DatabaseFile.h"
#include "postgres/PgConnection.h"
#include "postgres/PostgresStore.h"
#include "records/DayCount.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/SqlCipherStore.h"
#include "transfer/DatabaseCopy.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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

// One end of a chain of copies: a new file in folder, or a new database on the test server.
class CopyEnd
{
public:
    CopyEnd(const QString& engine, const QString& folder, int n) : m_postgres(engine == QLatin1String("postgresql"))
    {
        DbError error;
        if (m_postgres) {
            m_server.emplace();
            m_valid = m_server->isValid();
            m_problem = m_server->problem();
            m_address = m_server->conninfo();
            m_store = std::make_unique<PostgresStore>(m_address);
            return;
        }
        m_address = QDir(folder).filePath(QStringLiteral("end-%1.mdb").arg(n));
        m_valid = DatabaseFile::create(m_address, SqlCipherStore::password(), &error);
        m_problem = error.text();
        m_store = std::make_unique<SqlCipherStore>(m_address);
    }
    bool isValid() const { return m_valid; }
    QString problem() const { return m_problem; }
    bool isPostgres() const { return m_postgres; }
    Store& store() { return *m_store; }
    /// Plain SQL on another connection, as another program would run it.
    bool exec(const QString& sql, DbError* error) const
    {
        if (m_postgres) {
            PgConnection other(m_address);
            return other.exec(sql, error);
        }
        Connection other;
        return other.open(m_address, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, error) &&
               other.exec(sql, error);
    }

private:
    bool m_postgres;
    std::optional<PgTestDatabase> m_server;
    QString m_address;
    std::unique_ptr<Store> m_store;
    bool m_valid = false;
    QString m_problem;
};

const QMap<QString, QString> sourceIdentity{{QStringLiteral("name"), QStringLiteral("BENMOUSSA")},
                                            {QStringLiteral("name_ar"), QStringLiteral("بن موسى")},
                                            {QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2020")},
                                            {QStringLiteral("town"), QStringLiteral("SETIF")},
                                            {QStringLiteral("phone"), QStringLiteral("035 68 12 34 / 0661 23 45 67")}};

// Six records of which two are later deleted, with corrections before: the history holds 6 entries, 3 of them of
// deleted records. Returns false with error set on a failure.
bool fillWithHistory(Store& store, DbError* error)
{
    int failed = -1;
    if (!store.insertAll(sourceRecords(6), {}, {}, &failed, error))
        return false;
    QList<AttestationRecord> rows;
    if (!store.fetchPage(Store::Search::All, QString(), 0, 6, &rows, error) || rows.size() != 6)
        return false;
    std::reverse(rows.begin(), rows.end()); // oldest first
    int changed = 0;
    AttestationRecord second = rows[1];
    second.owner = QStringLiteral("BENALI OMAR");
    if (!store.updateRecord(second, &changed, error))
        return false;
    second.startDate += 1.0; // the date alone
    AttestationRecord fourth = rows[3];
    fourth.certificateNumber = QStringLiteral("0044-2026");
    AttestationRecord third = rows[2];
    third.owner = QStringLiteral("SAIDI KARIM");
    return store.updateRecord(second, &changed, error) && store.updateRecord(fourth, &changed, error) &&
           store.updateRecord(third, &changed, error) && store.deleteRecord(QString::number(third.id), error) &&
           store.deleteRecord(QString::number(rows[4].id), error) && store.writeIdentity(sourceIdentity, error);
}

// Every entry of the history, in the order kept.
QList<RecordHistory::Entry> historyOf(Store& store)
{
    QList<RecordHistory::Entry> entries;
    DbError error;
    if (!store.readHistoryFrom(
            0, std::numeric_limits<qint64>::max(), Store::defaultBatchRows,
            [&entries](qint64, const RecordHistory::Entry& entry) {
                entries << entry;
                return true;
            },
            &error))
        qWarning("%s", qPrintable(error.text()));
    return entries;
}

// The record with this id, if there is one.
std::optional<AttestationRecord> recordWithId(Store& store, qint64 id)
{
    std::optional<AttestationRecord> found;
    DbError error;
    (void)store.readFrom(
        id - 1, 1,
        [&](const AttestationRecord& row) {
            if (row.id == id)
                found = row;
            return false; // the first row is the only one wanted
        },
        &error);
    return found;
}

// Whether copied is original's history with the ids given anew: the same entries in the same order, entries of one
// record still of one record and of no other, a record that exists under the id of the copied record that has its
// number now. Empty when so, else what differs.
QString sameHistory(Store& original, Store& copied)
{
    const QList<RecordHistory::Entry> before = historyOf(original);
    const QList<RecordHistory::Entry> after = historyOf(copied);
    if (before.size() != after.size())
        return QStringLiteral("%1 entries instead of %2").arg(after.size()).arg(before.size());
    QHash<qint64, qint64> idOf;
    QHash<qint64, qint64> idFrom;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const RecordHistory::Entry& a = before.at(i);
        const RecordHistory::Entry& b = after.at(i);
        AttestationRecord valuesA = a.replaced;
        AttestationRecord valuesB = b.replaced;
        valuesA.id = valuesB.id = 0;
        if (a.time != b.time || a.kind != b.kind || !(valuesA == valuesB))
            return QStringLiteral("entry %1 differs").arg(i);
        if (idOf.value(a.replaced.id, b.replaced.id) != b.replaced.id ||
            idFrom.value(b.replaced.id, a.replaced.id) != a.replaced.id)
            return QStringLiteral("entry %1 belongs to another record").arg(i);
        idOf.insert(a.replaced.id, b.replaced.id);
        idFrom.insert(b.replaced.id, a.replaced.id);
    }
    // A record that still exists is there under its new id, with the same values; a deleted one is not.
    for (auto it = idOf.cbegin(); it != idOf.cend(); ++it) {
        std::optional<AttestationRecord> record = recordWithId(original, it.key());
        std::optional<AttestationRecord> copy = recordWithId(copied, it.value());
        if (record.has_value() != copy.has_value())
            return QStringLiteral("record %1 and its copy %2: only one exists").arg(it.key()).arg(it.value());
        if (record && !(withoutIds({*record}) == withoutIds({*copy})))
            return QStringLiteral("record %1 and its copy %2 differ").arg(it.key()).arg(it.value());
    }
    return {};
}

// The figures a copy of the whole store reports.
DatabaseCopy::Result measured(Store& store)
{
    DatabaseCopy::Result result;
    QString message;
    if (!DatabaseCopy::measure(store, &result, &message))
        qWarning("%s", qPrintable(message));
    return result;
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
    void historyAndIdentityTravelWithTheRecords_data();
    void historyAndIdentityTravelWithTheRecords();
    void checkCoversTheHistory_data();
    void checkCoversTheHistory();
    void entryChecksumSeesEveryDifference_data();
    void entryChecksumSeesEveryDifference();
    void refusedRecordIsNamed_data();
    void refusedRecordIsNamed();
    void appendingKeepsTheTargetsIdentity_data();
    void appendingKeepsTheTargetsIdentity();
    void historyOfAnOlderStructure_data();
    void historyOfAnOlderStructure();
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
    // The deletion is the history's one entry, under the checksum with the rows.
    QCOMPARE(result.historyEntries, 1);
    QCOMPARE(measured(target.store()).checksum, result.checksum);
    QCOMPARE(measured(source.store()).checksum, result.checksum);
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
    // The same lengths, one letter changed: at a long text's end, at its start, in an Arabic text's middle.
    left = base;
    left.owner = QString(254, QLatin1Char('x')) + QLatin1Char('y');
    right = base;
    right.owner = QString(254, QLatin1Char('x')) + QLatin1Char('z');
    QTest::newRow("a long text's last letter") << left << right << false;
    other = base;
    other.tankMake[0] = QLatin1Char('X');
    QTest::newRow("a text's first letter") << base << other << false;
    left.make = QStringLiteral("محمد");
    right = left;
    right.make = QStringLiteral("مخمد");
    QTest::newRow("an Arabic letter") << left << right << false;
}

void TestDatabaseCopy::checksumSeesEveryDifference()
{
    QFETCH(AttestationRecord, first);
    QFETCH(AttestationRecord, second);
    QFETCH(bool, same);
    QCOMPARE(checksumOf({first}) == checksumOf({second}), same);
    QCOMPARE(checksumOf({first}).size(), 64); // 256 bits in hexadecimal
}

// A chain of copies through every pair of engines: each end holds the first's history under its own ids, and its
// identity, and measures as the first does.
void TestDatabaseCopy::historyAndIdentityTravelWithTheRecords_data()
{
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<int>("batchRows");
    const QString file = QStringLiteral("sqlcipher");
    const QString server = QStringLiteral("postgresql");
    QTest::newRow("file to server to file") << QStringList{file, server, file} << Store::defaultBatchRows;
    QTest::newRow("server to file to server") << QStringList{server, file, server} << Store::defaultBatchRows;
    QTest::newRow("file to file") << QStringList{file, file} << Store::defaultBatchRows;
    QTest::newRow("file to server to file, batches of 2") << QStringList{file, server, file} << 2;
}

void TestDatabaseCopy::historyAndIdentityTravelWithTheRecords()
{
    QFETCH(QStringList, chain);
    QFETCH(int, batchRows);
    if (chain.contains(QStringLiteral("postgresql")))
        GPL_REQUIRE_POSTGRESQL();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    std::vector<std::unique_ptr<CopyEnd>> ends;
    for (const QString& engine : chain) {
        ends.push_back(std::make_unique<CopyEnd>(engine, folder.path(), static_cast<int>(ends.size())));
        QVERIFY2(ends.back()->isValid(), qPrintable(ends.back()->problem()));
    }
    DbError error;
    QVERIFY2(fillWithHistory(ends.front()->store(), &error), qPrintable(error.text()));
    const DatabaseCopy::Result first = measured(ends.front()->store());
    QCOMPARE(first.rows, 4);
    QCOMPARE(first.historyEntries, 6);

    for (size_t i = 1; i < ends.size(); ++i) {
        Store& from = ends[i - 1]->store();
        Store& to = ends[i]->store();
        DatabaseCopy::Result result;
        QString message;
        QVERIFY2(DatabaseCopy::copy(from, to, false, &result, &message, batchRows), qPrintable(message));
        QCOMPARE(result.rows, 4);
        QCOMPARE(result.historyEntries, 6);
        QVERIFY(result.sourceKeepsHistory);
        QCOMPARE(result.checksum, first.checksum);
        QCOMPARE(measured(to).checksum, first.checksum);
        QCOMPARE(withoutIds(allRows(to)), withoutIds(allRows(ends.front()->store())));
        const QString difference = sameHistory(ends.front()->store(), to);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(result.identity, DatabaseCopy::IdentityOutcome::Copied);
        WorkshopIdentity identity;
        QVERIFY2(to.readIdentity(&identity, &error), qPrintable(error.text()));
        QCOMPARE(identity.values(), sourceIdentity);
    }

    // The deleted records' history reads by their numbers, under ids that a new record never takes.
    Store& last = ends.back()->store();
    QList<RecordHistory::Entry> deleted;
    QVERIFY2(last.readHistory(RecordHistory::Key::ofNumber(TestDatabase::sampleRecord(3).certificateNumber), &deleted,
                              &error),
             qPrintable(error.text()));
    QCOMPARE(deleted.size(), 2);
    QCOMPARE(deleted.last().kind, RecordHistory::Kind::Deletion);
    QVERIFY2(last.insertRecord(TestDatabase::sampleRecord(9), &error), qPrintable(error.text()));
    std::optional<AttestationRecord> added;
    QVERIFY2(last.selectLastRecord(&added, &error), qPrintable(error.text()));
    QVERIFY(added.has_value());
    const QList<RecordHistory::Entry> entries = historyOf(last);
    QVERIFY(std::none_of(entries.cbegin(), entries.cend(),
                         [&](const RecordHistory::Entry& e) { return e.replaced.id >= added->id; }));
}

// The check reads back what the target holds: a target that alters an entry as it is written (a trigger here)
// is refused, and keeps nothing of the copy.
void TestDatabaseCopy::checkCoversTheHistory_data()
{
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<QString>(
        "change"); // the trigger's change of the entry written: SQL on a file, PL/pgSQL on a server
    const struct
    {
        const char* name;
        const char* file;
        const char* server;
    } changes[] = {
        {"a text of the same length", "Appart = lower(Appart)", "NEW.Appart := lower(NEW.Appart)"},
        {"the record", "record_id = record_id + 1", "NEW.record_id := NEW.record_id + 1"},
        {"the kind", "kind = 'correction'", "NEW.kind := 'correction'"},
        {"the time", "changed_at = '2000-01-01T00:00:00.000Z'", "NEW.changed_at := '2000-01-01T00:00:00.000Z'"},
    };
    for (const QString& engine : StoreEngine::names()) {
        for (const auto& change : changes) {
            QTest::addRow("%s, %s", qPrintable(engine), change.name)
                << engine << QString::fromLatin1(engine == QLatin1String("postgresql") ? change.server : change.file);
        }
    }
}

void TestDatabaseCopy::checkCoversTheHistory()
{
    QFETCH(QString, engineName);
    QFETCH(QString, change);
    if (engineName == QLatin1String("postgresql"))
        GPL_REQUIRE_POSTGRESQL();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CopyEnd source(QStringLiteral("sqlcipher"), folder.path(), 0);
    CopyEnd target(engineName, folder.path(), 1);
    QVERIFY2(source.isValid(), qPrintable(source.problem()));
    QVERIFY2(target.isValid(), qPrintable(target.problem()));
    DbError error;
    QVERIFY2(fillWithHistory(source.store(), &error), qPrintable(error.text()));
    const QString trigger =
        target.isPostgres()
            ? QStringLiteral("CREATE FUNCTION tamper() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN %1; RETURN NEW; "
                             "END$$; CREATE TRIGGER tamper BEFORE INSERT ON attest_history FOR EACH ROW EXECUTE "
                             "FUNCTION tamper();")
                  .arg(change)
            : QStringLiteral("CREATE TRIGGER tamper AFTER INSERT ON Attest_History BEGIN UPDATE Attest_History SET %1 "
                             "WHERE history_id = new.history_id; END;")
                  .arg(change);
    QVERIFY2(target.exec(trigger, &error), qPrintable(error.text()));

    DatabaseCopy::Result result;
    QString message;
    QVERIFY(!DatabaseCopy::copy(source.store(), target.store(), false, &result, &message));
    QVERIFY2(message.contains(QLatin1String("does not match its source")), qPrintable(message));
    const DatabaseCopy::Result left = measured(target.store());
    QCOMPARE(left.rows, 0);
    QCOMPARE(left.historyEntries, 0);
    WorkshopIdentity identity;
    QVERIFY2(target.store().readIdentity(&identity, &error), qPrintable(error.text()));
    QVERIFY(identity.values().isEmpty());
}

// What the check compares for the history: entries that differ anywhere give different sums, the id given by each
// end does not count, the reference to the record does.
void TestDatabaseCopy::entryChecksumSeesEveryDifference_data()
{
    QTest::addColumn<RecordHistory::Entry>("first");
    QTest::addColumn<quint64>("firstReference");
    QTest::addColumn<RecordHistory::Entry>("second");
    QTest::addColumn<quint64>("secondReference");
    QTest::addColumn<bool>("same");
    RecordHistory::Entry base{QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30, 400), Qt::UTC),
                              RecordHistory::Kind::Correction, TestDatabase::sampleRecord(4)};
    base.replaced.owner = QString(200, QLatin1Char('a')) + QStringLiteral("bc");
    RecordHistory::Entry other = base;
    other.replaced.id += 1000;
    QTest::newRow("another id") << base << quint64(3) << other << quint64(3) << true;
    QTest::newRow("another record") << base << quint64(3) << base << quint64(4) << false;
    other = base;
    other.replaced.owner = QString(200, QLatin1Char('a')) + QStringLiteral("bd");
    QTest::newRow("a text's last letter, same length") << base << quint64(3) << other << quint64(3) << false;
    other = base;
    other.replaced.owner[0] = QLatin1Char('A');
    QTest::newRow("a text's first letter") << base << quint64(3) << other << quint64(3) << false;
    other = base;
    other.kind = RecordHistory::Kind::Deletion;
    QTest::newRow("the kind") << base << quint64(3) << other << quint64(3) << false;
    other = base;
    other.time = base.time.addMSecs(1);
    QTest::newRow("the time by a millisecond") << base << quint64(3) << other << quint64(3) << false;
    other = base;
    other.replaced.startDate = std::nextafter(base.replaced.startDate, base.replaced.startDate + 1);
    QTest::newRow("the replaced date's last bit") << base << quint64(3) << other << quint64(3) << false;
}

void TestDatabaseCopy::entryChecksumSeesEveryDifference()
{
    QFETCH(RecordHistory::Entry, first);
    QFETCH(quint64, firstReference);
    QFETCH(RecordHistory::Entry, second);
    QFETCH(quint64, secondReference);
    QFETCH(bool, same);
    DatabaseCopy::Checksum a;
    DatabaseCopy::Checksum b;
    a.addEntry(first, firstReference);
    b.addEntry(second, secondReference);
    QCOMPARE(a.hex() == b.hex(), same);
    QCOMPARE(a.entries(), 1);
}

// A row the target refuses is named by the source's id and number, wherever it falls among the batches.
void TestDatabaseCopy::refusedRecordIsNamed_data()
{
    addDirections();
    QTest::newRow("file to server, batches of 2") << QStringLiteral("sqlcipher") << QStringLiteral("postgresql") << 2;
    QTest::newRow("server to file, batches of 2") << QStringLiteral("postgresql") << QStringLiteral("sqlcipher") << 2;
}

void TestDatabaseCopy::refusedRecordIsNamed()
{
    GPL_REQUIRE_POSTGRESQL();
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, batchRows);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CopyEnd source(from, folder.path(), 0);
    CopyEnd target(to, folder.path(), 1);
    QVERIFY2(source.isValid(), qPrintable(source.problem()));
    QVERIFY2(target.isValid(), qPrintable(target.problem()));
    QList<AttestationRecord> records = sourceRecords(9);
    records[6].owner = QStringLiteral("REFUSE ME");
    records[6].certificateNumber = QStringLiteral("0007-2026");
    DbError error;
    int failed = -1;
    QVERIFY2(source.store().insertAll(records, {}, {}, &failed, &error), qPrintable(error.text()));
    // A gap before it: the record is named by its own id, not by its place.
    QVERIFY2(source.store().deleteRecord(QStringLiteral("2"), &error), qPrintable(error.text()));
    QVERIFY2(target.exec(target.isPostgres()
                             ? QStringLiteral("ALTER TABLE Attest_Install_Garantie ADD CONSTRAINT refuse_me CHECK "
                                              "(Appart <> 'REFUSE ME')")
                             : QStringLiteral("CREATE TRIGGER refuse_me BEFORE INSERT ON Attest_Install_Garantie WHEN "
                                              "new.Appart = 'REFUSE ME' BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
                         &error),
             qPrintable(error.text()));

    DatabaseCopy::Result result;
    QString message;
    QVERIFY(!DatabaseCopy::copy(source.store(), target.store(), false, &result, &message, batchRows));
    QVERIFY2(message.startsWith(QLatin1String("record 7 (number 0007-2026): ")), qPrintable(message));
    QVERIFY2(message.endsWith(QLatin1String("; nothing copied")), qPrintable(message));
    QCOMPARE(measured(target.store()).rows, 0);
}

// Appending keeps the target's own identity and tells the source's apart; a target without one takes the source's.
void TestDatabaseCopy::appendingKeepsTheTargetsIdentity_data()
{
    addDirections();
}

void TestDatabaseCopy::appendingKeepsTheTargetsIdentity()
{
    GPL_REQUIRE_POSTGRESQL();
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, batchRows);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CopyEnd source(from, folder.path(), 0);
    CopyEnd target(to, folder.path(), 1);
    CopyEnd bare(to, folder.path(), 2);
    QVERIFY2(source.isValid() && target.isValid() && bare.isValid(), qPrintable(source.problem() + target.problem()));
    DbError error;
    QVERIFY2(fillWithHistory(source.store(), &error), qPrintable(error.text()));
    QMap<QString, QString> own = sourceIdentity;
    own[QStringLiteral("name")] = QStringLiteral("HADJ ALI");
    own[QStringLiteral("town")] = QStringLiteral("BATNA");
    for (CopyEnd* end : {&target, &bare})
        QVERIFY2(end->store().insertRecord(ownedRecord(QStringLiteral("TARGET OWNER"), QStringLiteral("T-1")), &error),
                 qPrintable(error.text()));
    QVERIFY2(target.store().writeIdentity(own, &error), qPrintable(error.text()));

    DatabaseCopy::Result result;
    QString message;
    QVERIFY2(DatabaseCopy::copy(source.store(), target.store(), true, &result, &message, batchRows),
             qPrintable(message));
    QCOMPARE(result.identity, DatabaseCopy::IdentityOutcome::TargetKept);
    QCOMPARE(result.sourceIdentity.values(), sourceIdentity);
    QCOMPARE(result.targetIdentity.values(), own);
    WorkshopIdentity kept;
    QVERIFY2(target.store().readIdentity(&kept, &error), qPrintable(error.text()));
    QCOMPARE(kept.values(), own);
    QCOMPARE(result.historyEntries, 6);
    QCOMPARE(historyOf(target.store()).size(), 6);

    QVERIFY2(DatabaseCopy::copy(source.store(), bare.store(), true, &result, &message, batchRows), qPrintable(message));
    QCOMPARE(result.identity, DatabaseCopy::IdentityOutcome::Copied);
    QVERIFY2(bare.store().readIdentity(&kept, &error), qPrintable(error.text()));
    QCOMPARE(kept.values(), sourceIdentity);
}

// A source of the structure before the history copies its records without one, and says so; a target of that
// structure cannot take a history, and is refused rather than losing it.
void TestDatabaseCopy::historyOfAnOlderStructure_data()
{
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<bool>("olderSource");
    for (const QString& engine : StoreEngine::names()) {
        QTest::addRow("%s, older source", qPrintable(engine)) << engine << true;
        QTest::addRow("%s, older target", qPrintable(engine)) << engine << false;
    }
}

void TestDatabaseCopy::historyOfAnOlderStructure()
{
    QFETCH(QString, engineName);
    QFETCH(bool, olderSource);
    if (engineName == QLatin1String("postgresql"))
        GPL_REQUIRE_POSTGRESQL();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = QStringLiteral("sqlcipher");
    CopyEnd source(olderSource ? engineName : file, folder.path(), 0);
    CopyEnd target(olderSource ? file : engineName, folder.path(), 1);
    QVERIFY2(source.isValid() && target.isValid(), qPrintable(source.problem() + target.problem()));
    DbError error;
    QVERIFY2(fillWithHistory(source.store(), &error), qPrintable(error.text()));
    CopyEnd& older = olderSource ? source : target;
    QVERIFY2(older.exec(StoreEngine::versionThreeSql(older.isPostgres()), &error), qPrintable(error.text()));

    DatabaseCopy::Result result;
    QString message;
    const bool copied = DatabaseCopy::copy(source.store(), target.store(), false, &result, &message);
    if (olderSource) {
        QVERIFY2(copied, qPrintable(message));
        QVERIFY(!result.sourceKeepsHistory);
        QCOMPARE(result.historyEntries, 0);
        QCOMPARE(result.rows, 4);
        QVERIFY(historyOf(target.store()).isEmpty());
    } else {
        QVERIFY(!copied);
        QVERIFY2(message.contains(QLatin1String("keeps no history of corrections")) &&
                     message.contains(QLatin1String("gpl-attest-db upgrade")),
                 qPrintable(message));
        QCOMPARE(measured(target.store()).rows, 0);
    }
}

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "TestDatabaseCopy.moc"
