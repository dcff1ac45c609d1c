#include "FilePermissionsEnforced.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestRecords.h"
#include "files/DatabaseFile.h"
#include "records/DayCount.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/SqlCipherStore.h"
#include "sqlcipher/Sqlite.h"
#include "sqlcipher/Statement.h"

#include <QFile>
#include <QThread>

#include <cstdio>
#include <thread>

namespace {

// Counts rows with its own statement rather than through the store's queries. -1 means the prepare
// failed or no row came back.
int rowCount(SqlCipherStore& store)
{
    Statement s;
    DbError error;
    if (!s.prepare(store.connection().handle(), QStringLiteral("SELECT count(*) FROM Attest_Install_Garantie"),
                   &error) ||
        s.step(&error) != Statement::Step::Row)
        return -1;
    return static_cast<int>(s.integer(0));
}

QString pragma(SqlCipherStore& store, const char* name)
{
    Statement s;
    DbError error;
    if (!s.prepare(store.connection().handle(), QStringLiteral("PRAGMA %1").arg(QLatin1String(name)), &error) ||
        s.step(&error) != Statement::Step::Row)
        return QString();
    return s.text(0);
}

} // namespace

class TestSqlCipherStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameNumberTwiceFindsBothInOrder();
    void openFailuresCarryTheEnginesMessage_data();
    void openFailuresCarryTheEnginesMessage();
    void failedOpenIsRetriedByTheNextStatement();
    void connectionIsDurableAndKeyed();
    void shortLockDelaysAndLongLockFailsCleanly();
    void idsBeyondThirtyTwoBits();
    void fileFaultMendedOutsideNeedsNoRestart_data();
    void fileFaultMendedOutsideNeedsNoRestart();
};

// Both rows share one number. selectByNumber must return them in insertion order, which their
// owners tell apart.
void TestSqlCipherStore::sameNumberTwiceFindsBothInOrder()
{
    TestDatabase db;
    SqlCipherStore store;
    DbError error;
    AttestationRecord first = TestDatabase::sampleRecord(1);
    AttestationRecord second = TestDatabase::sampleRecord(2);
    second.certificateNumber = first.certificateNumber;
    QVERIFY2(store.insertRecord(first, &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(second, &error), qPrintable(error.text()));
    QList<AttestationRecord> rows;
    QVERIFY2(store.selectByNumber(first.certificateNumber, &rows, &error), qPrintable(error.text()));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].owner, first.owner);
    QCOMPARE(rows[1].owner, second.owner);
}

// Each row gives a way to set up the file and a phrase the error must contain. Ordinary failures
// carry the engine's own message. A file with another engine's header gets the program's own
// sentence, while readable text where the version word goes is treated as an ordinary
// non-database.
void TestSqlCipherStore::openFailuresCarryTheEnginesMessage_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing"
                                  << "unable to open database file";
    QTest::newRow("wrong password") << "wrong key"
                                    << "file is encrypted or is not a database";
    QTest::newRow("not a database") << "garbage"
                                    << "file is encrypted or is not a database";
    // The old program's file under our name: its first bytes say so, and the message says where to go.
    QTest::newRow("Access file") << "access"
                                 << "this is a Microsoft Access file (the old program's database?), not a database "
                                    "of this program: to bring its records over, see \"Coming from the old "
                                    "program\" in the README";
    QTest::newRow("Access 2007 file") << "accdb"
                                      << "this is a Microsoft Access file (the old program's database?), not a "
                                         "database of this program: to bring its records over, see \"Coming from "
                                         "the old program\" in the README";
    QTest::newRow("Access-like text") << "jet text"
                                      << "file is encrypted or is not a database";
}

void TestSqlCipherStore::openFailuresCarryTheEnginesMessage()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    // Starts with no database file, so the missing case needs no setup.
    TestDatabase db(TestDatabase::Content::NoDatabase);
    QVERIFY(db.isValid());
    if (situation == QLatin1String("wrong key")) {
        DbError error;
        // A real encrypted database made with another password, so the failure comes from the key
        // and not from the file's form.
        QVERIFY2(DatabaseFile::create(db.path(), QByteArrayLiteral("another password"), &error),
                 qPrintable(error.text()));
    } else if (situation == QLatin1String("garbage")) {
        QFile file(db.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One 4096-byte page of filler that no database engine reads as its own.
        file.write(QByteArray(4096, 'x'));
    } else if (situation == QLatin1String("access") || situation == QLatin1String("accdb") ||
               situation == QLatin1String("jet text")) {
        // An Access file's first page starts with a version word and its engine's name.
        const QByteArray engine = situation == QLatin1String("accdb") ? "Standard ACE DB" : "Standard Jet DB";
        const QByteArray version =
            situation == QLatin1String("jet text") ? QByteArray("JET:") : QByteArray("\x00\x01\x00\x00", 4);
        QVERIFY(TestDatabase::writeAccessFile(db.path(), engine, version));
    }
    // The file's bytes before the open, or empty when there is no file. The end of the test
    // compares against these to show that nothing was written.
    const QByteArray before = QFile::exists(db.path()) ? [&] {
        QFile f(db.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }()
                                                        : QByteArray();

    SqlCipherStore store;
    DbError error;
    QVERIFY(!store.open(&error));
    // The engine's words come as the detail after the program's sentence; the old program's file gets a
    // sentence of its own.
    QVERIFY2(error.text().contains(message), qPrintable(error.text()));
    // The engine's detail is appended once, in parentheses, after the program's sentence.
    QVERIFY2(error.text().endsWith(QStringLiteral(" (%1)").arg(error.detail)), qPrintable(error.text()));
    const QString opening = error.text();
    QVERIFY(!store.isOpen());
    // Every statement reports the same failure and writes nothing.
    QVERIFY(!store.insertRecord(TestDatabase::sampleRecord(1), &error));
    QCOMPARE(error.text(), opening);
    // A file that existed must be unchanged byte for byte, and a missing file must still be
    // missing.
    if (!before.isEmpty()) {
        QFile after(db.path());
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    } else {
        QVERIFY(!QFile::exists(db.path())); // the program never creates the database
    }
}

// After a failed open, making the file is enough: the next statement opens it without an explicit
// open.
void TestSqlCipherStore::failedOpenIsRetriedByTheNextStatement()
{
    TestDatabase db(TestDatabase::Content::NoDatabase);
    SqlCipherStore store;
    DbError error;
    QVERIFY(!store.open(&error));
    QVERIFY2(DatabaseFile::create(db.path(), SqlCipherStore::password(), &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(4), &error), qPrintable(error.text()));
    QVERIFY(store.isOpen());
    QString number;
    QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
    // Sample 4's number reads back, showing that the insert reached the file made after the
    // failure.
    QCOMPARE(number, QStringLiteral("4-2020"));
}

void TestSqlCipherStore::connectionIsDurableAndKeyed()
{
    TestDatabase db;
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // Rollback journal in delete mode and FULL sync, as the store sets them on open.
    QCOMPARE(pragma(store, "journal_mode"), QStringLiteral("delete"));
    QCOMPARE(pragma(store, "synchronous"), QStringLiteral("2")); // FULL

    // The file on disk is not readable as plain SQLite.
    QFile file(db.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with the "SQLite format 3" header, and this one must not.
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));

    Connection unkeyed;
    // A connection given no key must not open the existing file.
    QVERIFY(!unkeyed.open(db.path(), QByteArray(), Connection::OpenMode::ExistingOnly, &error));
}

void TestSqlCipherStore::shortLockDelaysAndLongLockFailsCleanly()
{
    TestDatabase db;
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));

    // Another program holds a write lock for a moment: our insert waits for it instead of failing.
    Connection other;
    QVERIFY2(other.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error),
             qPrintable(error.text()));
    // The other connection holds the write lock until the thread commits 300 ms later. The insert
    // succeeding shows that the store waits at least that long.
    QVERIFY2(other.exec(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error.text()));
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        DbError ignored;
        (void)other.exec(QStringLiteral("COMMIT"), &ignored);
    });
    // Runs while the lock is held. The join comes before the check, so the thread never outlives
    // other.
    const bool delayedInsert = store.insertRecord(TestDatabase::sampleRecord(2), &error);
    release.join();
    QVERIFY2(delayedInsert, qPrintable(error.text()));

    // A lock held past the busy timeout fails with the engine's message and loses nothing. A short timeout
    // here: the wait itself is the same whatever its length.
    QVERIFY2(store.connection().exec(QStringLiteral("PRAGMA busy_timeout = 200"), &error), qPrintable(error.text()));
    QVERIFY2(other.exec(QStringLiteral("BEGIN EXCLUSIVE"), &error), qPrintable(error.text()));
    QVERIFY(!store.insertRecord(TestDatabase::sampleRecord(3), &error));
    QCOMPARE(error.problem, DbProblem::Busy);
    QCOMPARE(error.detail, QStringLiteral("database is locked"));
    QVERIFY2(other.exec(QStringLiteral("COMMIT"), &error), qPrintable(error.text()));
    // 2: records 1 and 2. Record 3 was refused and left nothing.
    QCOMPARE(rowCount(store), 2);
}

// Ids written by another program may exceed 32 bits; AUTOINCREMENT carries on above them.
void TestSqlCipherStore::idsBeyondThirtyTwoBits()
{
    TestDatabase db;
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // Writes id 4294967296 (2^32) straight into the table, so the next AUTOINCREMENT id must be
    // 4294967297.
    QVERIFY2(store.connection().exec(QStringLiteral("INSERT INTO Attest_Install_Garantie (id, Appart, Cincere) "
                                                    "VALUES (4294967296, 'BIG OWNER', 'big-1')"),
                                     &error),
             qPrintable(error.text()));
    QVERIFY2(store.insertRecord(ownedRecord(QStringLiteral("BIG OWNER"), QStringLiteral("big-2")), &error),
             qPrintable(error.text()));
    std::optional<AttestationRecord> last;
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QCOMPARE(last->id, Q_INT64_C(4294967297));

    // Paging: each page starts below the last id of the one before.
    for (const SqlCipherStore::Search search : {SqlCipherStore::Search::All, SqlCipherStore::Search::OwnerPrefix}) {
        QList<AttestationRecord> page;
        QVERIFY2(store.fetchPage(search, QStringLiteral("big"), 0, 1, &page, &error), qPrintable(error.text()));
        QCOMPARE(numbersOf(page), QStringList{"big-2"});
        QVERIFY2(store.fetchPage(search, QStringLiteral("big"), page.first().id, 1, &page, &error),
                 qPrintable(error.text()));
        QCOMPARE(numbersOf(page), QStringList{"big-1"});
        QCOMPARE(page.first().id, Q_INT64_C(4294967296));
    }

    // Only the number changes. The update must touch exactly one row, and that row must read back
    // equal in every field under its new number.
    AttestationRecord changedRecord = *last;
    changedRecord.certificateNumber = QStringLiteral("big-3");
    int changed = 0;
    QVERIFY2(store.updateRecord(changedRecord, &changed, &error), qPrintable(error.text()));
    QCOMPARE(changed, 1);
    QList<AttestationRecord> rows;
    QVERIFY2(store.selectByNumber(QStringLiteral("big-3"), &rows, &error), qPrintable(error.text()));
    QCOMPARE(rows, QList<AttestationRecord>{changedRecord});

    // The id goes in as text. Deleting the newer row leaves one row, and big-1 becomes the last
    // record.
    QVERIFY2(store.deleteRecord(QString::number(changedRecord.id), &error), qPrintable(error.text()));
    QCOMPARE(rowCount(store), 1);
    QVERIFY2(store.selectLastRecord(&last, &error), qPrintable(error.text()));
    QCOMPARE(last->certificateNumber, QStringLiteral("big-1"));
}

void TestSqlCipherStore::fileFaultMendedOutsideNeedsNoRestart_data()
{
    QTest::addColumn<QString>("fault");
    // Three ways the file goes wrong and is mended while the store stays alive.
    QTest::newRow("read-only, then writable again") << "read-only";
    QTest::newRow("deleted, then made again") << "deleted";
    QTest::newRow("replaced by another database") << "replaced";
}

// The program runs for days: a file fault mended outside it (permissions restored, the file made again or
// restored from a copy) must not need a restart, and a fault that lasts is reported again each time.
void TestSqlCipherStore::fileFaultMendedOutsideNeedsNoRestart()
{
    QFETCH(QString, fault);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.insertRecord(ownedRecord(QStringLiteral("FIRST"), QStringLiteral("1-2020")), &error),
             qPrintable(error.text()));
    // refused is tried only while the fault lasts and must never appear. later goes in once the
    // fault is mended and must end as the last number.
    const AttestationRecord refused = ownedRecord(QStringLiteral("REFUSED"), QStringLiteral("2-2020"));
    const AttestationRecord later = ownedRecord(QStringLiteral("LATER"), QStringLiteral("3-2020"));
    QString number;

    if (fault == QLatin1String("read-only")) {
        // Read bits for everyone and no write bit.
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        {
            FilePermissionsEnforced enforced;
            store.close(); // as a program started while the file was read-only
            // Two attempts, so a lasting fault is reported on each try.
            for (int attempt = 0; attempt < 2; ++attempt) {
                QVERIFY(!store.insertRecord(refused, &error));
                // error.code keeps SQLite's extended code, whose low byte is the primary code, so
                // masking with 0xFF compares against SQLITE_READONLY.
                QCOMPARE(error.code & 0xFF, SQLITE_READONLY);
                QVERIFY(!error.text().isEmpty());
            }
            // Reading still works while the file is read-only.
            QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
            QCOMPARE(number, QStringLiteral("1-2020"));
            // Write permission comes back for the owner, and the same store object must now write
            // without being reopened.
            QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
            QVERIFY2(store.insertRecord(later, &error), qPrintable(error.text()));
        }
        // FIRST and LATER.
        QCOMPARE(rowCount(store), 2);
    } else if (fault == QLatin1String("deleted")) {
        // The file is removed while the store is still open.
        QVERIFY(QFile::remove(db.path()));
        // Writing into the deleted file would lose the record without a word.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!store.insertRecord(refused, &error));
            QVERIFY(!error.text().isEmpty());
            // A refused insert must not create the file again.
            QVERIFY(!QFile::exists(db.path()));
        }
        // A new, empty database at the same path. The count of 1 shows that LATER went into it and
        // not into the removed file.
        QVERIFY2(DatabaseFile::create(db.path(), SqlCipherStore::password(), &error), qPrintable(error.text()));
        QVERIFY2(store.insertRecord(later, &error), qPrintable(error.text()));
        QCOMPARE(rowCount(store), 1);
    } else {
        // Another database is built beside the test file and renamed over it while the store stays
        // open.
        const QString copyPath = db.directory() + QStringLiteral("/copy.mdb");
        {
            SqlCipherStore copy(QStringLiteral("copy.mdb"));
            QVERIFY2(DatabaseFile::create(copyPath, SqlCipherStore::password(), &error), qPrintable(error.text()));
            QVERIFY2(copy.insertRecord(ownedRecord(QStringLiteral("COPY"), QStringLiteral("9-2019")), &error),
                     qPrintable(error.text()));
        }
        // std::rename returns 0 on success.
        QCOMPARE(std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(db.path()).constData()), 0);
        // The store must read the replacement's last number and not the FIRST row it held before.
        QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
        QCOMPARE(number, QStringLiteral("9-2019"));
        QVERIFY2(store.insertRecord(later, &error), qPrintable(error.text()));
        // COPY and LATER.
        QCOMPARE(rowCount(store), 2);
    }
    // Whatever the fault, LATER ends as the last number.
    QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
    QCOMPARE(number, QStringLiteral("3-2020"));
    QList<AttestationRecord> rows;
    // No attempt made during a fault left the refused record behind.
    QVERIFY2(store.selectByNumber(refused.certificateNumber, &rows, &error), qPrintable(error.text()));
    QVERIFY(rows.isEmpty());
}

GPL_TEST_MAIN(TestSqlCipherStore)
#include "TestSqlCipherStore.moc"
