/*
 * Tests the backup side of the SQLCipher store. BackupRotation names copies, decides whether a
 * daily copy is due and picks copies to remove; Backup copies, verifies, rotates and restores a
 * real encrypted file. File cases first build a TestDatabase, whose db.path() is the file that an
 * argument-less SqlCipherStore writes, as the row counts read back from that path show. They fill
 * it through helpers that insert in one transaction, count rows over a separate connection, turn
 * date texts into Copy values and overwrite bytes to damage a file. Each _data slot supplies the
 * rows that its same-named test reads with QFETCH.
 */
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "files/Backup.h"
#include "files/BackupRotation.h"
#include "files/DatabaseCheck.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/SqlCipherStore.h"
#include "sqlcipher/Sqlite.h"
#include "sqlcipher/Statement.h"

#include <QFile>

#include <atomic>
#include <thread>

namespace {

// All inserts share one explicit transaction, and the records numbered firstN to firstN+count-1
// are added; fill(store, 3, 100) adds records 100, 101 and 102. The first failure returns false at
// once.
bool fill(SqlCipherStore& store, int count, int firstN, DbError* error)
{
    if (!store.open(error) || !store.connection().exec(QStringLiteral("BEGIN"), error))
        return false;
    for (int n = firstN; n < firstN + count; ++n) {
        if (!store.insertRecord(TestDatabase::sampleRecord(n), error))
            return false;
    }
    return store.connection().exec(QStringLiteral("COMMIT"), error);
}

// Opens the file on its own connection with the store's key, apart from any store's connection,
// and returns -1 if the open or prepare fails. A step error ends the loop, and the rows read so
// far are returned. When ids is given, it receives the ids in ascending order.
qint64 countRows(const QString& path, QList<qint64>* ids = nullptr)
{
    Connection connection;
    DbError error;
    Statement s;
    if (!connection.open(path, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !s.prepare(connection.handle(), QStringLiteral("SELECT id FROM Attest_Install_Garantie ORDER BY id"), &error))
        return -1;
    qint64 rows = 0;
    while (s.step(&error) == Statement::Step::Row) {
        if (ids)
            ids->append(s.integer(0));
        ++rows;
    }
    return rows;
}

QList<QDate> dates(const QStringList& texts)
{
    QList<QDate> result;
    for (const QString& t : texts)
        result << QDate::fromString(t, Qt::ISODate);
    return result;
}

/// Copies written "yyyy-MM-dd" (the first of its day) or "yyyy-MM-dd-N" (the day's Nth).
QList<BackupRotation::Copy> copies(const QStringList& texts)
{
    QList<BackupRotation::Copy> result;
    for (const QString& t : texts)
        result.append({QDate::fromString(t.left(10), Qt::ISODate), t.size() > 10 ? t.mid(11).toInt() : 1});
    return result;
}

// Overwrites `length` bytes at `offset` with a pattern that is no page the engine wrote.
bool damage(const QString& path, qint64 offset, int length)
{
    QFile file(path);
    // Every step must succeed, so a short write returns false. The file keeps its size, and bytes
    // outside offset..offset+length stay as they were.
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(QByteArray(length, '\x5a')) == length;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNames_data();
    void fileNames();
    void dailyRule();
    void rotation_data();
    void rotation();
    void copyIsVerifiedAndComplete();
    void copyWhileAnotherConnectionWritesIsConsistent();
    void copyNames_data();
    void copyNames();
    void dailyCopyOncePerDayThenRotates();
    void copiesOfOneDayAreAllKept();
    void restoreKeepsAreRotated();
    void damagedDatabaseNamesTheNewestGoodCopy();
    void verifyRefusesDamagedFiles_data();
    void verifyRefusesDamagedFiles();
    void verifyFindsAnIndexOutOfStep_data();
    void verifyFindsAnIndexOutOfStep();
    void restoreWhileTheStoreHoldsAConnection();
    void restoreRefusesABadBackupAndChangesNothing();
    void restoreReplacesAnUnreadableDatabase();
};

void TestBackup::fileNames_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QDate>("date"); // invalid: not a copy of that database
    const QDate day(2026, 3, 7);
    const QString main = QStringLiteral("/srv/gpl_database.mdb");
    const QString other = QStringLiteral("/srv/atelier2.mdb");
    QTest::newRow("the program's database keeps its names") << main << "gpl_database-2026-03-07.mdb" << day;
    // February 30 does not exist, so this name is rejected even though it has the right form.
    QTest::newRow("impossible day") << main << "gpl_database-2026-02-30.mdb" << QDate();
    // A leading dot and a suffix after .mdb make this no daily copy.
    QTest::newRow("temporary copy") << main << ".gpl_database-2026-03-07.mdb.AbC123" << QDate();
    QTest::newRow("kept before a restore")
        << main << "gpl_database-2026-03-07.mdb.before-restore-20260307-101010" << QDate();
    QTest::newRow("another database's copies are named after it") << other << "atelier2-2026-03-07.mdb" << day;
    QTest::newRow("another database's copy is not the program's") << main << "atelier2-2026-03-07.mdb" << QDate();
    QTest::newRow("the program's copy is not another database's") << other << "gpl_database-2026-03-07.mdb" << QDate();
    // Only a trailing .mdb is dropped from the base name, so "records.db" stays whole in its
    // copies' names.
    QTest::newRow("a file not ending in .mdb keeps its whole name")
        << QStringLiteral("/srv/records.db") << "records.db-2026-03-07.mdb" << day;
}

void TestBackup::fileNames()
{
    QFETCH(QString, database);
    QFETCH(QString, fileName);
    QFETCH(QDate, date);
    // Only rows with a valid date check naming, since a rejected name has nothing to be produced
    // from.
    if (date.isValid())
        QCOMPARE(BackupRotation::fileNameFor(database, date), fileName);
    const std::optional<BackupRotation::Copy> read = BackupRotation::copyOf(database, fileName);
    // A rejected name yields an empty optional, and value_or gives a default Copy, whose date the
    // rejecting rows expect to equal QDate().
    QCOMPARE(read.value_or(BackupRotation::Copy()).date, date);
}

void TestBackup::dailyRule()
{
    const QDate today(2026, 12, 11);
    // No copies at all: a copy is due.
    QVERIFY(BackupRotation::isDue({}, today));
    // A copy dated after today does not stand for today, so a copy is still due.
    QVERIFY(BackupRotation::isDue(dates({"2026-12-10", "2026-12-12"}), today));
    QVERIFY(!BackupRotation::isDue(dates({"2026-12-10", "2026-12-11"}), today));
}

void TestBackup::rotation_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<QStringList>("removed");
    const QDate today(2026, 12, 11);

    // Every day from 2026-10-01 to 2026-12-11 (72 copies): the 30 newest stay (from 11-12) and the newest of
    // October; November is already covered by the daily copies.
    QStringList everyDay;
    QStringList removedDays;
    // October 1 to December 11 is 31+30+11 = 72 days. October's 30 days other than the 31st, plus
    // November 1 to 11, give 41 removed; the 30 from 11-12 and 10-31 stay, which is 72-41 = 31.
    for (QDate d(2026, 10, 1); d <= QDate(2026, 12, 11); d = d.addDays(1)) {
        everyDay << d.toString(Qt::ISODate);
        if (d < QDate(2026, 11, 12) && d != QDate(2026, 10, 31))
            removedDays << d.toString(Qt::ISODate);
    }
    QTest::newRow("72 daily copies") << today << everyDay << removedDays;
    // 30 daily copies, then two copies a month: each month up to 11 months back keeps its newest copy.
    QStringList yearly;
    QStringList yearlyRemoved;
    for (QDate d(2026, 11, 12); d <= today; d = d.addDays(1))
        yearly << d.toString(Qt::ISODate);
    // Months 2025-11 to 2026-11 each get their 5th and, except 2026-11, their 20th. Every 5th
    // goes. The 20th stays from 2026-01 on, while 2025-11 and 2025-12 lose both of their copies.
    for (QDate month(2025, 11, 1); month <= QDate(2026, 11, 1); month = month.addMonths(1)) {
        yearly << month.addDays(4).toString(Qt::ISODate);
        yearlyRemoved << month.addDays(4).toString(Qt::ISODate);
        // November 2026 gets no 20th, since 2026-11-20 is already among the 30 daily copies.
        if (month.month() != 11 || month.year() != 2026) {
            yearly << month.addDays(19).toString(Qt::ISODate);
            if (month < QDate(2026, 1, 1))
                yearlyRemoved << month.addDays(19).toString(Qt::ISODate);
        }
    }
    QTest::newRow("a year of monthly copies") << today << yearly << yearlyRemoved;
    // Three copies are fewer than 30, so all are among the newest and none is removed.
    QTest::newRow("few copies are all kept")
        << today << QStringList{"2026-12-11", "2026-01-03", "2025-12-31"} << QStringList{};
    // Months older than the 12 up to today's lose their copies; within a month only the newest is kept
    // once it is past the 30 newest copies.
    QStringList monthly;
    QStringList monthlyRemoved;
    for (int m = 0; m < 15; ++m) {
        // m from 0 to 14 covers the first of each month from 2026-12 back to 2025-10, each with
        // its 11th: 30 copies. The 2025-10 copies are over a year old yet stay as part of the 30
        // newest.
        const QDate first = QDate(2026, 12, 1).addMonths(-m);
        monthly << first.toString(Qt::ISODate) << first.addDays(10).toString(Qt::ISODate);
    }
    // 30 copies: all are among the 30 newest, so only age would remove them, and the daily rule keeps them.
    QTest::newRow("30 copies over 15 months are the 30 newest") << today << monthly << QStringList{};
    // Two copies from 2023 make 32. The two oldest fall outside the 30 newest and are far older
    // than 12 months.
    QStringList many = monthly;
    many << "2023-05-05"
         << "2023-05-06";
    QTest::newRow("older copies beyond 30 and 12 months go")
        << today << many << QStringList{"2023-05-06", "2023-05-05"};
    QStringList dense;
    QStringList denseRemoved;
    // June 1 to July 20 is 50 copies. With the 30 newest starting at 06-21, the 20 copies from
    // 06-01 to 06-20 are expected to go.
    for (QDate d(2026, 6, 1); d <= QDate(2026, 7, 20); d = d.addDays(1)) {
        dense << d.toString(Qt::ISODate);
        if (d < QDate(2026, 6, 21) && d != QDate(2026, 6, 30))
            denseRemoved << d.toString(Qt::ISODate);
    }
    // Today far later: the 30 newest are 06-21..07-20; June keeps its newest (06-30, also among the 30).
    std::reverse(denseRemoved.begin(), denseRemoved.end());
    QTest::newRow("after a long pause the newest copies stay") << QDate(2026, 9, 30) << dense << denseRemoved;
    // A copy dated after today means a clock set back: the rotation cannot tell old from new, and keeps all.
    QStringList future;
    // The 30 days up to today plus 2027-01-05 and 2026-11-01 make 32 copies. If the future copy
    // counted as the newest, it would push older ones out of the 30.
    for (QDate d(2026, 11, 12); d <= today; d = d.addDays(1))
        future << d.toString(Qt::ISODate);
    future << "2027-01-05"
           << "2026-11-01";
    QTest::newRow("a copy after today: nothing removed") << today << future << QStringList{};
    // A clock ten years ahead once took every monthly copy for an old one.
    QTest::newRow("clock ten years ahead: nothing removed") << QDate(2036, 12, 11) << yearly << QStringList{};
    QTest::newRow("clock ten years ahead, today's copy made: nothing removed")
        << QDate(2036, 12, 11) << (QStringList(yearly) << "2036-12-11") << QStringList{};
    // A year back, most copies are dated after this today, which is the same situation as a copy
    // after today.
    QTest::newRow("clock one year back: nothing removed") << QDate(2025, 12, 11) << yearly << QStringList{};
    // The next day, the copy made after the pause is the newest: the rule applies again, to the copies' days.
    QTest::newRow("the day after the pause") << QDate(2036, 12, 12) << (QStringList(many) << "2036-12-11")
                                             << QStringList{"2025-10-01", "2023-05-06", "2023-05-05"};

    // The rule counts days: two copies on each of the 30 newest days are 60 files, and all stay.
    QStringList twice;
    // Each day from 11-12 to 12-11 gets a sequence-1 copy and a "-2" copy: 60 files on 30 days.
    for (QDate d(2026, 11, 12); d <= today; d = d.addDays(1))
        twice << d.toString(Qt::ISODate) << d.toString(Qt::ISODate) + QStringLiteral("-2");
    QTest::newRow("30 days of two copies") << today << twice << QStringList{};
    // Of an earlier day it keeps, the first and the last copy; every copy of today.
    QTest::newRow("first and last of a kept day, all of today")
        << today << QStringList{"2026-12-11",   "2026-12-11-2", "2026-12-11-3", "2026-12-10",   "2026-12-10-2",
                                "2026-12-10-3", "2026-12-10-4", "2026-12-09-2", "2026-12-09-5", "2026-12-09-7"}
        << QStringList{"2026-12-10-2", "2026-12-10-3", "2026-12-09-5"};
    // A day beyond the 30 loses every copy, unless it is its month's newest: then its first and last stay.
    QStringList pastDays = twice;
    // 60 files plus 5 make 65. October's newest day is 10-20, which keeps 10-20 and 10-20-3 and
    // loses 10-20-2. 10-05 is not its month's newest, so both of its copies go.
    pastDays << "2026-10-05"
             << "2026-10-05-2"
             << "2026-10-20"
             << "2026-10-20-2"
             << "2026-10-20-3";
    QTest::newRow("older days with several copies")
        << today << pastDays << QStringList{"2026-10-20-2", "2026-10-05-2", "2026-10-05"};
}

void TestBackup::copyNames_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("keptBeforeRestore"); // else a copy in backups/
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QDate>("date"); // invalid: not such a copy of that database
    QTest::addColumn<int>("sequence");
    const QDate day(2026, 3, 7);
    const QString main = QStringLiteral("/srv/gpl_database.mdb");
    QTest::newRow("the day's first copy keeps the old name")
        << main << false << "gpl_database-2026-03-07.mdb" << day << 1;
    QTest::newRow("the day's second copy") << main << false << "gpl_database-2026-03-07-2.mdb" << day << 2;
    QTest::newRow("the day's twelfth copy") << main << false << "gpl_database-2026-03-07-12.mdb" << day << 12;
    // A day's first copy carries no suffix, so an explicit "-1" is rejected, and so is "-02".
    QTest::newRow("no sequence 1 in a name") << main << false << "gpl_database-2026-03-07-1.mdb" << QDate() << 0;
    QTest::newRow("no leading zero") << main << false << "gpl_database-2026-03-07-02.mdb" << QDate() << 0;
    QTest::newRow("another database's later copy")
        << QStringLiteral("/srv/atelier2.mdb") << false << "gpl_database-2026-03-07-2.mdb" << QDate() << 0;
    // A database named like a copy has copies of its own, named after its whole name.
    QTest::newRow("a database named like a copy") << QStringLiteral("/srv/gpl_database-2026-03-07.mdb") << false
                                                  << "gpl_database-2026-03-07-2.mdb" << QDate() << 0;
    // Its copies append a date to its whole base name; the "-2" name in the row above has no date
    // after that base, so it is not one of them.
    QTest::newRow("its own copy") << QStringLiteral("/srv/gpl_database-2026-03-07.mdb") << false
                                  << "gpl_database-2026-03-07-2026-03-08.mdb" << QDate(2026, 3, 8) << 1;
    // Copies kept before a restore: their time orders a day's copies.
    QTest::newRow("kept before a restore")
        << main << true << "gpl_database.mdb.before-restore-20260307-101010" << day << 101010;
    // 256000 reads as hour 25 and minute 60, which is no valid time.
    QTest::newRow("kept at an impossible time")
        << main << true << "gpl_database.mdb.before-restore-20260307-256000" << QDate() << 0;
    QTest::newRow("kept on an impossible day")
        << main << true << "gpl_database.mdb.before-restore-20260230-101010" << QDate() << 0;
    QTest::newRow("kept before another database's restore")
        << main << true << "atelier2.mdb.before-restore-20260307-101010" << QDate() << 0;
    QTest::newRow("a daily copy is not kept before a restore")
        << main << true << "gpl_database-2026-03-07.mdb" << QDate() << 0;
    QTest::newRow("kept before an upgrade")
        << main << true << "gpl_database.mdb.before-upgrade-20260307-101010" << QDate() << 0;
}

void TestBackup::copyNames()
{
    QFETCH(QString, database);
    QFETCH(bool, keptBeforeRestore);
    QFETCH(QString, fileName);
    QFETCH(QDate, date);
    QFETCH(int, sequence);
    if (date.isValid()) {
        // For kept copies, the sequence column doubles as the HHmmss time, so 101010 builds
        // 10:10:10 for restoreKeepNameFor.
        const QString named =
            keptBeforeRestore
                ? BackupRotation::restoreKeepNameFor(
                      database, QDateTime(date, QTime::fromString(QString::number(sequence), QStringLiteral("HHmmss"))))
                : BackupRotation::fileNameFor(database, date, sequence);
        QCOMPARE(named, fileName);
    }
    // A rejected name must give no value at all, not a Copy with an invalid date.
    const std::optional<BackupRotation::Copy> read = keptBeforeRestore
                                                         ? BackupRotation::restoreKeepOf(database, fileName)
                                                         : BackupRotation::copyOf(database, fileName);
    QCOMPARE(read.has_value(), date.isValid());
    if (read) {
        QCOMPARE(read->date, date);
        QCOMPARE(read->sequence, sequence);
    }
}

void TestBackup::rotation()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, copies);
    QFETCH(QStringList, removed);
    QList<BackupRotation::Copy> expected = ::copies(removed);
    // toRemove must return its list newest first, because the expected list is put in descending
    // order here. The rows may therefore list their removals in any order.
    std::sort(expected.begin(), expected.end(), std::greater<>());
    QCOMPARE(BackupRotation::toRemove(::copies(copies), today), expected);
}

void TestBackup::copyIsVerifiedAndComplete()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    // 250 records numbered from 1 give copyTo and the check a known count to match.
    QVERIFY2(fill(store, 250, 1, &error), qPrintable(error.text()));
    const QString target = db.directory() + QStringLiteral("/copy.mdb");
    qint64 rows = 0;
    QVERIFY2(Backup::copyTo(db.path(), target, SqlCipherStore::password(), &rows, nullptr, &error),
             qPrintable(error.text()));
    // copyTo reports how many rows it copied, and 250 shows nothing was lost or added.
    QCOMPARE(rows, 250);
    DatabaseCheck::Report report;
    // The check is asked to require the search index, and report.searchIndexChecked confirms that
    // part ran.
    QVERIFY2(DatabaseCheck::verify(target, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error),
             qPrintable(error.text()));
    QCOMPARE(report.rows, 250);
    QVERIFY(report.searchIndexChecked);
    // Encrypted with the same key: it does not open with another one, and no temporary file is left.
    Connection other;
    QVERIFY(!other.open(target, QByteArrayLiteral("another key"), Connection::OpenMode::ExistingOnly, &error));
    // Hidden files are counted as well, so any temporary file left beside the database and
    // copy.mdb would make more than 2.
    QCOMPARE(QDir(db.directory()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestBackup::copyWhileAnotherConnectionWritesIsConsistent()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(fill(store, 2000, 1, &error), qPrintable(error.text()));

    std::atomic_bool stop{false};
    std::atomic_int written{0};
    // The writer uses its own store, and so its own connection. It inserts records numbered from
    // 5000 every 2 ms until stop is set, and counts only the inserts that succeed.
    std::thread writer([&] {
        SqlCipherStore other;
        DbError writeError;
        for (int n = 5000; !stop.load(); ++n) {
            if (other.insertRecord(TestDatabase::sampleRecord(n), &writeError))
                ++written;
            QThread::msleep(2); // a busy workshop, not a tight loop that would starve every reader
        }
    });
    // The copy starts only once at least 20 writes are in, and the check rows >= 2020 below relies
    // on this.
    while (written.load() < 20)
        QThread::msleep(1);
    const QString target = db.directory() + QStringLiteral("/copy.mdb");
    qint64 rows = 0;
    // The counts before and after bracket the copy. One consistent state of the table holds the
    // 2000 filled rows plus at least writtenBefore and at most writtenAfter of the writer's rows.
    const int writtenBefore = written.load();
    const bool copied = Backup::copyTo(db.path(), target, SqlCipherStore::password(), &rows, nullptr, &error);
    const int writtenAfter = written.load();
    // The 10 s deadline keeps a stalled writer from hanging the test; in that case the check after
    // the join fails instead.
    QDeadlineTimer deadline(10000);
    while (written.load() <= writtenAfter && !deadline.hasExpired())
        QThread::msleep(1);
    // The thread must be joined before any QVERIFY can return from this function. A joinable
    // std::thread that is destroyed ends the program, and the lambda refers to these locals.
    stop = true;
    writer.join();
    QVERIFY2(copied, qPrintable(error.text()));
    QVERIFY(written.load() > writtenAfter); // the writer was still going when the copy ended
    QVERIFY(rows >= 2000 + writtenBefore);
    QVERIFY(rows <= 2000 + writtenAfter);

    // One state of the table: the ids 1..rows without a gap, and an index in step with them.
    QList<qint64> ids;
    QCOMPARE(countRows(target, &ids), rows);
    QVERIFY(rows >= 2020);
    // The ids are read in ascending order, so a last id equal to the count means they are exactly
    // 1..rows, provided they are distinct and start at 1.
    QCOMPARE(ids.last(), rows);
    DatabaseCheck::Report report;
    QVERIFY2(DatabaseCheck::verify(target, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error),
             qPrintable(error.text()));
}

void TestBackup::dailyCopyOncePerDayThenRotates()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(fill(store, 10, 1, &error), qPrintable(error.text()));
    const QString folder = Backup::folderFor(db.path());
    QVERIFY(QDir().mkpath(folder));
    // Two copies from 2024, one a day through November 2026, and a file that is not a copy.
    QStringList names{"gpl_database-2024-01-05.mdb", "gpl_database-2024-02-05.mdb", "notes.txt"};
    for (QDate d(2026, 11, 1); d <= QDate(2026, 11, 30); d = d.addDays(1))
        names << BackupRotation::fileNameFor(db.path(), d);
    for (const QString& name : std::as_const(names)) {
        // The files are left empty; only their names matter to the rotation here.
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Backup::DailyResult result;
    const QDate today(2026, 12, 11);
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today, Backup::When::OncePerDay, &result,
                                   nullptr, &error),
             qPrintable(error.text()));
    QVERIFY(result.made);
    QCOMPARE(result.rows, 10);
    // Today's copy and 29 of November are the 30 newest; November's newest stands for its month.
    QCOMPARE(result.removed.size(), 3);
    const QStringList left = QDir(folder).entryList(QDir::Files);
    // With today's copy there are 33 copies. 11-01 and both 2024 copies go, leaving 30, and
    // notes.txt is no copy and stays untouched.
    QCOMPARE(left.size(), 31);
    QVERIFY(left.contains("notes.txt"));
    QVERIFY(left.contains("gpl_database-2026-12-11.mdb"));
    QVERIFY(!left.contains("gpl_database-2026-11-01.mdb"));
    QVERIFY(!left.contains("gpl_database-2024-01-05.mdb"));

    // This record is added after the morning's copy, so the copy, which is not remade on the same
    // date, still counts 10 rows.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(11), &error), qPrintable(error.text()));
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today, Backup::When::OncePerDay, &result,
                                   nullptr, &error),
             qPrintable(error.text()));
    QVERIFY(!result.made); // once per calendar day: the morning's copy stays
    QCOMPARE(countRows(QDir(folder).filePath("gpl_database-2026-12-11.mdb")), 10);
    // A new date is due again, and its copy includes record 11.
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today.addDays(1), Backup::When::OncePerDay,
                                   &result, nullptr, &error),
             qPrintable(error.text()));
    QVERIFY(result.made);
    QCOMPARE(countRows(QDir(folder).filePath("gpl_database-2026-12-12.mdb")), 11);
}

void TestBackup::copiesOfOneDayAreAllKept()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(fill(store, 10, 1, &error), qPrintable(error.text()));
    const QDate today(2026, 12, 11);
    const QString folder = Backup::folderFor(db.path());
    const auto copyPath = [&](QDate day, int sequence) {
        return QDir(folder).filePath(BackupRotation::fileNameFor(db.path(), day, sequence));
    };
    // The program's start-of-day copy, then the operator's backup, an import, and another backup.
    Backup::DailyResult result;
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today, Backup::When::OncePerDay, &result,
                                   nullptr, &error),
             qPrintable(error.text()));
    QCOMPARE(result.copyPath, copyPath(today, 1));
    QVERIFY2(fill(store, 1, 11, &error), qPrintable(error.text()));
    // Now makes a copy even on a day that already has one, and each takes the next sequence: 2,
    // then 3.
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today, Backup::When::Now, &result, nullptr,
                                   &error),
             qPrintable(error.text()));
    QVERIFY(result.made);
    QCOMPARE(result.copyPath, copyPath(today, 2));
    QVERIFY2(fill(store, 1, 12, &error), qPrintable(error.text()));
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today, Backup::When::Now, &result, nullptr,
                                   &error),
             qPrintable(error.text()));
    QCOMPARE(result.copyPath, copyPath(today, 3));
    // All three copies are today's, so the rotation removes nothing.
    QVERIFY(result.removed.isEmpty());
    QCOMPARE(countRows(copyPath(today, 1)), 10);
    QCOMPARE(countRows(copyPath(today, 2)), 11);
    QCOMPARE(countRows(copyPath(today, 3)), 12);

    // A later start the same day makes none, and names the day's newest.
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today, Backup::When::OncePerDay, &result,
                                   nullptr, &error),
             qPrintable(error.text()));
    QVERIFY(!result.made);
    QCOMPARE(result.copyPath, copyPath(today, 3));

    // The next day the day is past: its first and last copies stay.
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), today.addDays(1), Backup::When::OncePerDay,
                                   &result, nullptr, &error),
             qPrintable(error.text()));
    // The 11th is now past: sequences 1 and 3 stay as its first and last, 2 goes, and the 12th's
    // new copy is the third file.
    QCOMPARE(result.removed, QStringList{copyPath(today, 2)});
    QCOMPARE(
        QDir(folder).entryList(QDir::Files),
        (QStringList{"gpl_database-2026-12-11-3.mdb", "gpl_database-2026-12-11.mdb", "gpl_database-2026-12-12.mdb"}));
}

void TestBackup::restoreKeepsAreRotated()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(fill(store, 5, 1, &error), qPrintable(error.text()));
    const QString copy = db.directory() + QStringLiteral("/copy.mdb");
    qint64 rows = 0;
    // copy.mdb is the good copy that the restore puts back.
    QVERIFY2(Backup::copyTo(db.path(), copy, SqlCipherStore::password(), &rows, nullptr, &error),
             qPrintable(error.text()));
    // Copies kept before earlier restores: one a day from 6 November, three on 10 December.
    const QDateTime now(QDate(2026, 12, 11), QTime(10, 20, 30));
    QStringList expectedRemoved;
    const auto keep = [&](const QDateTime& when) {
        const QString path = QDir(db.directory()).filePath(BackupRotation::restoreKeepNameFor(db.path(), when));
        QFile file(path);
        return file.open(QIODevice::WriteOnly) ? path : QString();
    };
    // Keeps at 09:00 from 11-06 to 12-10, plus the restore's own keep on 12-11, cover 36 days. The
    // 30 newest run from 11-12, so the six from 11-06 to 11-11 go.
    for (QDate d(2026, 11, 6); d < now.date(); d = d.addDays(1)) {
        const QString path = keep(QDateTime(d, QTime(9, 0)));
        QVERIFY(!path.isEmpty());
        if (d < QDate(2026, 11, 12))
            expectedRemoved << path; // beyond the 30 newest days, and not November's newest
    }
    // Of 12-10's three keeps, the ones at 09:00 and 18:00 are its first and last, so the 12:00
    // keep is expected to go.
    expectedRemoved << keep(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
    QVERIFY(!keep(QDateTime(QDate(2026, 12, 10), QTime(18, 0))).isEmpty());
    // keep returns an empty path when the file could not be created; such a path must not hide
    // among the expected removals.
    QVERIFY(!expectedRemoved.contains(QString()));

    Backup::RestoreResult result;
    QVERIFY2(Backup::restore(db.path(), copy, SqlCipherStore::password(), now, &result, &error),
             qPrintable(error.text()));
    QVERIFY(QFile::exists(result.keptAs));
    QStringList removed = result.removed;
    removed.sort();
    expectedRemoved.sort();
    QCOMPARE(removed, expectedRemoved);
    QVERIFY(result.removeFailures.isEmpty());
    for (const QString& path : std::as_const(expectedRemoved))
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    // 30 days kept, 10 December with its first and last.
    QCOMPARE(QDir(db.directory()).entryList({QStringLiteral("*.before-restore-*")}, QDir::Files).size(), 31);
}

void TestBackup::damagedDatabaseNamesTheNewestGoodCopy()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore store;
        QVERIFY2(fill(store, 1000, 1, &error), qPrintable(error.text()));
    }
    Backup::DailyResult result;
    QVERIFY2(Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), QDate(2026, 12, 10), Backup::When::OncePerDay,
                                   &result, nullptr, &error),
             qPrintable(error.text()));
    const QString good = result.copyPath;
    // This writes 300 bytes of a fixed pattern over the middle of the file, inside the pages of
    // the 1000 rows.
    QVERIFY(damage(db.path(), QFileInfo(db.path()).size() / 2, 300));
    // The copy for 12-11 fails on the damaged source. The result marks the database as damaged and
    // names 12-10's copy as the newest good one.
    QVERIFY(!Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), QDate(2026, 12, 11), Backup::When::OncePerDay,
                                   &result, nullptr, &error));
    QVERIFY(result.databaseDamaged);
    QCOMPARE(result.newestGoodCopy, good);
    QVERIFY(!error.text().isEmpty());
    QVERIFY(!QFile::exists(QDir(Backup::folderFor(db.path())).filePath("gpl_database-2026-12-11.mdb")));
    QVERIFY(QFile::exists(good)); // a failed day never rotates the good copies away
}

void TestBackup::verifyRefusesDamagedFiles_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("problem");
    QTest::newRow("truncated to half") << "truncate" << static_cast<int>(DatabaseCheck::Problem::Integrity);
    QTest::newRow("bytes overwritten in a page") << "corrupt" << static_cast<int>(DatabaseCheck::Problem::Integrity);
    QTest::newRow("first page overwritten") << "header" << static_cast<int>(DatabaseCheck::Problem::Key);
    QTest::newRow("empty file") << "empty" << static_cast<int>(DatabaseCheck::Problem::Missing);
}

void TestBackup::verifyRefusesDamagedFiles()
{
    QFETCH(QString, how);
    QFETCH(int, problem);
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore store;
        QVERIFY2(fill(store, 1000, 1, &error), qPrintable(error.text()));
    }
    DatabaseCheck::Report report;
    // The undamaged file must pass first, so the failure below comes only from the damage.
    QVERIFY2(DatabaseCheck::verify(db.path(), SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error),
             qPrintable(error.text()));
    const qint64 size = QFileInfo(db.path()).size();
    if (how == QLatin1String("truncate"))
        QVERIFY(QFile::resize(db.path(), size / 2 / 4096 * 4096));
    else if (how == QLatin1String("corrupt"))
        QVERIFY(damage(db.path(), size / 2 + 100, 64));
    else if (how == QLatin1String("header"))
        QVERIFY(damage(db.path(), 0, 4096));
    else
        QVERIFY(QFile::resize(db.path(), 0));
    QVERIFY(!DatabaseCheck::verify(db.path(), SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error));
    QCOMPARE(static_cast<int>(report.problem), problem);
    // The error text must name the file that was checked.
    QVERIFY(error.text().contains(db.path()));
}

void TestBackup::verifyFindsAnIndexOutOfStep_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("entry missing") << "DELETE FROM Attest_Search_Terms WHERE kind = 2 AND id = 7 AND term = 'o'";
    QTest::newRow("entry for no row")
        << "INSERT INTO Attest_Search_Terms (kind, term, id, whole) VALUES (1, '9', 999, '')";
    QTest::newRow("whole text changed")
        << "UPDATE Attest_Search_Terms SET whole = 'owner 8' WHERE kind = 4 AND id = 7 AND whole <> ''";
    QTest::newRow("a later word's entry missing")
        << "DELETE FROM Attest_Search_Terms WHERE kind = 2 AND id = 7 AND term = '7'";
}

void TestBackup::verifyFindsAnIndexOutOfStep()
{
    QFETCH(QString, change);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(fill(store, 20, 1, &error), qPrintable(error.text()));
    // A tool that wrote the index behind the triggers' back.
    QVERIFY2(store.connection().exec(change, &error), qPrintable(error.text()));
    // Exactly one index row changed, so the row's condition matched a real entry and the check has
    // exactly one mismatch to find.
    QCOMPARE(sqlite3_changes(store.connection().handle()), 1);
    DatabaseCheck::Report report;
    QVERIFY(!DatabaseCheck::verify(db.path(), SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error));
    QCOMPARE(report.problem, DatabaseCheck::Problem::SearchIndex);
}

void TestBackup::restoreWhileTheStoreHoldsAConnection()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(fill(store, 5, 1, &error), qPrintable(error.text()));
    const QString copy = db.directory() + QStringLiteral("/copy.mdb");
    qint64 rows = 0;
    QVERIFY2(Backup::copyTo(db.path(), copy, SqlCipherStore::password(), &rows, nullptr, &error),
             qPrintable(error.text()));
    // Records 100 to 102 go in after the copy, so the live file holds 8 rows and the copy 5.
    QVERIFY2(fill(store, 3, 100, &error), qPrintable(error.text()));
    std::optional<AttestationRecord> last;
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QCOMPARE(last->certificateNumber, QStringLiteral("102-2020"));

    Backup::RestoreResult result;
    const QDateTime now(QDate(2026, 12, 11), QTime(10, 20, 30));
    QVERIFY2(Backup::restore(db.path(), copy, SqlCipherStore::password(), now, &result, &error),
             qPrintable(error.text()));
    // The kept name is the database path, then ".before-restore-", then now as yyyyMMdd-HHmmss.
    QCOMPARE(result.keptAs, db.path() + QStringLiteral(".before-restore-20261211-102030"));
    QCOMPARE(result.rows, 5);
    // The kept file is the database as it was before the restore, with all 8 rows.
    QCOMPARE(countRows(result.keptAs), 8);

    // The store's open connection reads the restored rows, searches included.
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QCOMPARE(last->certificateNumber, QStringLiteral("5-2020"));
    QList<AttestationRecord> page;
    // Records 100 to 102 are gone, so a number-prefix search for "10" through the store's old
    // connection finds nothing.
    QVERIFY2(store.fetchPage(SqlCipherStore::Search::NumberPrefix, QStringLiteral("10"), 0, 10, &page, &error),
             qPrintable(error.text()));
    QVERIFY(page.isEmpty());
    // A write through the same connection lands in the restored database: 5 rows plus record 6
    // make 6.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(6), &error), qPrintable(error.text()));
    QCOMPARE(countRows(db.path()), 6);
}

void TestBackup::restoreRefusesABadBackupAndChangesNothing()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(fill(store, 1000, 1, &error), qPrintable(error.text()));
    const QString copy = db.directory() + QStringLiteral("/copy.mdb");
    qint64 rows = 0;
    QVERIFY2(Backup::copyTo(db.path(), copy, SqlCipherStore::password(), &rows, nullptr, &error),
             qPrintable(error.text()));
    // Cutting the copy in half is what makes the restore refuse it.
    QVERIFY(QFile::resize(copy, QFileInfo(copy).size() / 2));
    QFile live(db.path());
    QVERIFY(live.open(QIODevice::ReadOnly));
    // The live file's bytes are read before the attempt and compared afterwards, so any change at
    // all fails the test.
    const QByteArray before = live.readAll();
    live.close();
    Backup::RestoreResult result;
    QVERIFY(
        !Backup::restore(db.path(), copy, SqlCipherStore::password(), QDateTime::currentDateTime(), &result, &error));
    QVERIFY(error.text().contains(QStringLiteral("cannot be restored")));
    QVERIFY(live.open(QIODevice::ReadOnly));
    QCOMPARE(live.readAll(), before);
    QCOMPARE(QDir(db.directory()).entryList(QDir::Files).size(), 2); // no kept copy either
}

void TestBackup::restoreReplacesAnUnreadableDatabase()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore store;
        QVERIFY2(fill(store, 7, 1, &error), qPrintable(error.text()));
    }
    const QString copy = db.directory() + QStringLiteral("/copy.mdb");
    qint64 rows = 0;
    QVERIFY2(Backup::copyTo(db.path(), copy, SqlCipherStore::password(), &rows, nullptr, &error),
             qPrintable(error.text()));
    // 8192 pattern bytes over the start of the file leave it unreadable with the key. The restore
    // still replaces it.
    QVERIFY(damage(db.path(), 0, 8192));
    Backup::RestoreResult result;
    QVERIFY2(Backup::restore(db.path(), copy, SqlCipherStore::password(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)),
                             &result, &error),
             qPrintable(error.text()));
    QCOMPARE(result.rows, 7);
    QCOMPARE(countRows(db.path()), 7);
    QFile kept(result.keptAs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.read(8192), QByteArray(8192, '\x5a')); // the damaged file is kept as it was
}

GPL_TEST_MAIN(TestBackup)
#include "TestBackup.moc"
