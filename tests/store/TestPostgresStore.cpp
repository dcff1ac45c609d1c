/*
 * Runs the PostgreSQL store against a live test server, covering what needs a server: two
 * connections inserting at once, an update of a row deleted through another connection, a server
 * that stops or crashes under an open connection, refused connection settings, which index a
 * search uses, and prefix search under a French collation. Each test creates its own
 * PgTestDatabase, and rowCount checks through a separate connection what actually reached the
 * table. Tests that stop the server run the command named by GPL_TEST_PG_CONTROL and skip when it
 * is unset.
 */
#include "PgTestDatabase.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include "postgres/PgConnection.h"
#include "postgres/PostgresStore.h"

#include <QProcess>
#include <QtTest>

#include <thread>

#include <signal.h>

namespace {

// Counts through its own connection, so it is independent of the store under test. It returns -1
// when the query fails or when count(*) and count(DISTINCT id) differ. For example, 300 rows
// holding 299 distinct ids give -1, so a duplicated id fails any comparison with an expected
// count.
int rowCount(const QString& conninfo)
{
    PgConnection connection(conninfo);
    PgResult result;
    DbError error;
    if (!connection.exec(QStringLiteral("SELECT count(*), count(DISTINCT id) FROM Attest_Install_Garantie"), {},
                         &result, &error) ||
        result.integer(0, 0) != result.integer(0, 1))
        return -1;
    return static_cast<int>(result.integer(0, 0));
}

// Stops or starts the test server through the control command that scripts/with-postgres.sh provides.
bool controlServer(const QString& action)
{
    // An unset or empty variable returns false without running anything. Otherwise only exit code
    // 0 counts as success; QProcess::execute gives negative values when the command cannot start
    // or crashes.
    const QString control = qEnvironmentVariable("GPL_TEST_PG_CONTROL");
    return !control.isEmpty() && QProcess::execute(control, {action}) == 0;
}

} // namespace

/// What only a server has: several connections at once, a server that goes away, and its refusals.
class TestPostgresStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each one is gated by GPL_REQUIRE_POSTGRESQL.
    void init() { GPL_REQUIRE_POSTGRESQL(); }
    void twoConnectionsSavingAtOnceLoseNothing();
    void recordDeletedElsewhereIsNotUpdated();
    void stoppedServerFailsTheStatementAndTheNextReconnects();
    void serverGoneIsALostConnection_data();
    void serverGoneIsALostConnection();
    void refusalsAreClearAndHoldNoPassword_data();
    void refusalsAreClearAndHoldNoPassword();
    void searchesAreServedByTheirIndexes_data();
    void searchesAreServedByTheirIndexes();
    void prefixSearchOnAFrenchCollatedDatabase_data();
    void prefixSearchOnAFrenchCollatedDatabase();
};

// Each thread builds its own PostgresStore, so the two series of inserts run on separate
// connections. Seeds 0 to 149 and 1000 to 1149 keep the two threads' records apart. A total of 300
// rows with distinct ids shows that no row was lost or written twice.
void TestPostgresStore::twoConnectionsSavingAtOnceLoseNothing()
{
    PgTestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.problem()));
    constexpr int perConnection = 150;
    DbError errors[2];
    bool ok[2] = {true, true};
    // The lambda captures ok and errors by reference, but each thread writes only its own index.
    // The main thread reads them only after both joins, so no lock is needed. A thread stops at
    // its first failed insert and keeps that error.
    auto save = [&](int which) {
        PostgresStore store(db.conninfo());
        for (int n = 0; n < perConnection && ok[which]; ++n)
            ok[which] = store.insertRecord(TestDatabase::sampleRecord(which * 1000 + n), &errors[which]);
    };
    std::thread first(save, 0);
    std::thread second(save, 1);
    first.join();
    second.join();
    QVERIFY2(ok[0], qPrintable(errors[0].text()));
    QVERIFY2(ok[1], qPrintable(errors[1].text()));
    QCOMPARE(rowCount(db.conninfo()), 2 * perConnection);
}

// Reception inserts a record and office reads it. Reception then deletes it, and office saves its
// stale copy. That save must succeed while touching no row, and must not bring the record back:
// the table stays empty.
void TestPostgresStore::recordDeletedElsewhereIsNotUpdated()
{
    PgTestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.problem()));
    PostgresStore reception(db.conninfo());
    PostgresStore office(db.conninfo());
    DbError error;
    QVERIFY2(reception.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    std::optional<AttestationRecord> shown;
    QVERIFY2(office.selectLastRecord(&shown, &error), qPrintable(error.text()));
    QVERIFY(shown.has_value());

    QVERIFY2(reception.deleteRecord(QString::number(shown->id), &error), qPrintable(error.text()));
    shown->owner = QStringLiteral("EDITED");
    int changed = -1;
    QVERIFY2(office.updateRecord(*shown, &changed, &error), qPrintable(error.text()));
    QCOMPARE(changed, 0);
    QCOMPARE(rowCount(db.conninfo()), 0);
}

void TestPostgresStore::stoppedServerFailsTheStatementAndTheNextReconnects()
{
    if (qEnvironmentVariableIsEmpty("GPL_TEST_PG_CONTROL"))
        QSKIP("GPL_TEST_PG_CONTROL is not set: the server cannot be stopped from here");
    PgTestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.problem()));
    PostgresStore store(db.conninfo());
    DbError error;
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));

    // The first insert after the stop meets the old connection gone mid-use. The second finds no
    // server to connect to. The two report different texts under the same connectionError code.
    QVERIFY(controlServer(QStringLiteral("stop")));
    const bool savedWhileStopped = store.insertRecord(TestDatabase::sampleRecord(2), &error);
    // The same error object is reused by the next insert, so it is copied first.
    const DbError lost = error;
    const bool savedStillStopped = store.insertRecord(TestDatabase::sampleRecord(3), &error);
    const DbError refused = error;
    // The server is started again before any check on the failed inserts, so a failing check does
    // not leave it down for the tests that follow.
    QVERIFY(controlServer(QStringLiteral("start")));

    QVERIFY(!savedWhileStopped);
    QCOMPARE(lost.code, PgConnection::connectionError);
    QVERIFY2(lost.text().contains(QLatin1String("connection")), qPrintable(lost.text()));
    // This keeps everything after dbname=' and drops the last character. It therefore names the
    // database only when that quoted part ends the conninfo: host=h dbname='gpl_t1' gives gpl_t1.
    QVERIFY2(lost.text().contains(db.conninfo().section(QStringLiteral("dbname='"), 1).chopped(1)),
             qPrintable(lost.text()));
    QVERIFY2(!lost.text().contains(QLatin1Char('\t')), qPrintable(lost.text())); // libpq's lines made one
    QVERIFY(!savedStillStopped);
    QCOMPARE(refused.code, PgConnection::connectionError);
    QVERIFY2(refused.text().startsWith(QLatin1String("cannot connect to PostgreSQL")), qPrintable(refused.text()));

    // Back up: the next statement connects again, and nothing of the failed ones was written.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(4), &error), qPrintable(error.text()));
    // The successful insert has opened a new connection on the same store object.
    QVERIFY(store.isOpen());
    QString number;
    QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
    QCOMPARE(number, QStringLiteral("4-2020"));
    // Two rows, with the newest number coming from the reconnecting insert, show that neither
    // insert tried while the server was stopped was written.
    QCOMPARE(rowCount(db.conninfo()), 2);
}

void TestPostgresStore::serverGoneIsALostConnection_data()
{
    QTest::addColumn<bool>("crash");
    // Stopped: the statement's backend says why (SQLSTATE 57P01) before it closes.
    QTest::newRow("stopped during a statement") << false;
    // Crashed (another backend killed) while the connection was idle: its next statement finds the socket closed,
    // and libpq still calls the connection good.
    QTest::newRow("crashed before the next statement") << true;
}

// The store opens its connection, and a second connection records the process id of its own
// backend. In crash mode that backend is killed with SIGKILL while the store sits idle. In stop
// mode, the server is stopped while pg_sleep runs on the store's connection. Either failure must
// be reported as ServerLost with connectionError. Later inserts are then retried until one
// reconnects.
void TestPostgresStore::serverGoneIsALostConnection()
{
    // Both stop or crash the test server: only the throwaway one that scripts/with-postgres.sh controls.
    if (qEnvironmentVariableIsEmpty("GPL_TEST_PG_CONTROL"))
        QSKIP("GPL_TEST_PG_CONTROL is not set: the server cannot be stopped from here");
    QFETCH(bool, crash);
    PgTestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.problem()));
    PostgresStore store(db.conninfo());
    PgConnection other(db.conninfo());
    DbError error;
    PgResult result;
    QVERIFY2(store.open(&error) && other.exec(QStringLiteral("SELECT pg_backend_pid()"), {}, &result, &error),
             qPrintable(error.text()));
    const qint64 otherBackend = result.integer(0, 0);

    bool saved = true;
    if (crash) {
        // Killing a backend process directly needs the test to run on the server's host with the
        // right to signal it.
        QCOMPARE(::kill(static_cast<pid_t>(otherBackend), SIGKILL), 0);
        QThread::msleep(300); // the server ends every other backend, then recovers
        saved = store.insertRecord(TestDatabase::sampleRecord(1), &error);
    } else {
        // exec blocks for the whole sleep, so it runs on a thread. saved and error are written
        // there and read only after the join.
        std::thread statement([&] {
            PgResult sleeping;
            saved = store.connection().exec(QStringLiteral("SELECT pg_sleep(30)"), {}, &sleeping, &error);
        });
        // Its backend must be at work before the stop.
        bool running = false;
        // Polls pg_stat_activity through the other connection, up to 100 times 50 ms apart (about
        // 5 s), until the sleep shows as active. This makes the stop hit a statement in progress
        // rather than an idle connection.
        for (int attempt = 0; attempt < 100 && !running; ++attempt) {
            PgResult rows;
            DbError ignored;
            running = other.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE query = "
                                                "'SELECT pg_sleep(30)' AND state = 'active'"),
                                 {}, &rows, &ignored) &&
                      rows.integer(0, 0) > 0;
            if (!running)
                QThread::msleep(50);
        }
        // The stop is tried only once the statement has been seen running.
        const bool stopped = running && controlServer(QStringLiteral("stop"));
        if (!stopped)
            other.close(); // the statement ends after its 30 s
        statement.join();
        // This is checked only after the join. A QVERIFY returning early would destroy a still
        // joinable std::thread, and that calls std::terminate.
        QVERIFY(running && stopped);
        // Only stop mode needs this; after a crash the server recovers by itself.
        QVERIFY(controlServer(QStringLiteral("start")));
    }
    QVERIFY(!saved);
    QCOMPARE(error.problem, DbProblem::ServerLost);
    QCOMPARE(error.code, PgConnection::connectionError);
    QVERIFY2(error.text().startsWith(QLatin1String("the connection to PostgreSQL")), qPrintable(error.text()));

    // Once the server is back, the next statement connects again.
    bool back = false;
    // The server may still be starting or recovering, so the insert is retried up to 200 times 100
    // ms apart, about 20 s in all.
    for (int attempt = 0; attempt < 200 && !back; ++attempt) {
        back = store.insertRecord(TestDatabase::sampleRecord(2), &error);
        if (!back)
            QThread::msleep(100);
    }
    QVERIFY2(back, qPrintable(error.text()));
    // One row, from the insert after recovery: the failed statement wrote nothing.
    QCOMPARE(rowCount(db.conninfo()), 1);
}

// Each row names a situation, which the test turns into a connection string, and a fragment the
// error text must contain.
void TestPostgresStore::refusalsAreClearAndHoldNoPassword_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("not an address") << "bad url"
                                    << "is not a database address";
    QTest::newRow("no such server") << "no server"
                                    << "cannot connect to PostgreSQL";
    QTest::newRow("wrong password") << "wrong password"
                                    << "password authentication failed";
    QTest::newRow("no such database") << "no database"
                                      << "does not exist";
    QTest::newRow("database without the table") << "missing table"
                                                << "relation \"attest_install_garantie\" does not exist";
}

void TestPostgresStore::refusalsAreClearAndHoldNoPassword()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    const QString password = QStringLiteral("Secr3t-never-shown");
    PgTestDatabase db(PgTestDatabase::Content::Nothing);
    QVERIFY2(db.isValid(), qPrintable(db.problem()));
    // The wrong password row keeps this string: the test database's own settings with this
    // password added.
    QString conninfo = db.conninfo() + QStringLiteral(" password='%1'").arg(password);
    if (situation == QLatin1String("bad url"))
        conninfo = QStringLiteral("postgresql://gpl:%1@[::1/db?sslmode=verify-everything").arg(password);
    else if (situation == QLatin1String("no server"))
        conninfo = QStringLiteral("postgresql://gpl:%1@/db?host=/nonexistent-folder").arg(password);
    else if (situation == QLatin1String("no database"))
        conninfo = db.conninfo() + QStringLiteral(" dbname=gpl_no_such_database");
    else if (situation == QLatin1String("missing table"))
        conninfo = db.conninfo();

    // The address, the missing server and the wrong password rows carry the password in their
    // connection string. Neither the error text nor location() may repeat it.
    PostgresStore store(conninfo);
    DbError error;
    QVERIFY(!store.insertRecord(TestDatabase::sampleRecord(1), &error));
    QVERIFY2(error.text().contains(message), qPrintable(error.text()));
    QVERIFY2(!error.text().contains(password), qPrintable(error.text()));
    QVERIFY(!store.location().contains(password));
    std::optional<AttestationRecord> last;
    // A second statement on the same store must report the same refusal, so the first failure
    // leaves nothing that lets a later call pass.
    QVERIFY(!store.selectLastRecord(&last, &error));
    QVERIFY2(error.text().contains(message), qPrintable(error.text()));
}

// Columns are the search kind, the prefix, and the name of the index the plan must mention.
void TestPostgresStore::searchesAreServedByTheirIndexes_data()
{
    QTest::addColumn<int>("search");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("index");
    QTest::newRow("all rows") << static_cast<int>(Store::Search::All) << QString() << "attest_install_garantie_pkey";
    // The entries' key serves every search: a short prefix's newest entries, a long one's window and range.
    QTest::newRow("number, short prefix") << static_cast<int>(Store::Search::NumberPrefix) << "12"
                                          << "attest_search_key";
    QTest::newRow("owner, short prefix") << static_cast<int>(Store::Search::OwnerPrefix) << "benal"
                                         << "attest_search_key";
    QTest::newRow("owner, long prefix") << static_cast<int>(Store::Search::OwnerPrefix) << "benali m"
                                        << "attest_search_key";
}

// No search reads the whole table, however small it is: sequential scans are ruled out so that the plan
// shows which index the statement can use.
void TestPostgresStore::searchesAreServedByTheirIndexes()
{
    QFETCH(int, search);
    QFETCH(QString, prefix);
    QFETCH(QString, index);
    PgTestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.problem()));
    PostgresStore store(db.conninfo());
    DbError error;
    // The setting is made on the store's own connection, so it holds for the explainPage call that
    // follows on that connection.
    QVERIFY2(store.connection().exec(QStringLiteral("SET enable_seqscan = off"), &error), qPrintable(error.text()));
    QStringList plan;
    QVERIFY2(store.explainPage(static_cast<Store::Search>(search), prefix, &plan, &error), qPrintable(error.text()));
    const QString text = plan.join(QLatin1Char('\n'));
    // The plan lines are joined before checking, so the index name may appear on any line.
    QVERIFY2(!text.contains(QLatin1String("Seq Scan")), qPrintable(text));
    QVERIFY2(text.contains(index), qPrintable(text));
}

void TestPostgresStore::prefixSearchOnAFrenchCollatedDatabase_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");
    // A French collation passes over hyphens and spaces at first: "benali-ax" would sort as "benaliax",
    // inside the range of "benalia", unless the range is compared code point by code point.
    QTest::newRow("hyphen") << "benali-a" << QStringList{"1-A"};
    QTest::newRow("letters") << "benalia" << QStringList{"3-A", "2-A"};
    QTest::newRow("space") << "benalia c" << QStringList{"2-A"};
}

void TestPostgresStore::prefixSearchOnAFrenchCollatedDatabase()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    // The database is created with only the schema and a French collation.
    PgTestDatabase database(PgTestDatabase::Content::Schema, QStringLiteral("fr_FR.UTF-8"));
    QVERIFY2(database.isValid(), qPrintable(database.problem()));
    PostgresStore store(database.conninfo());
    DbError error;
    const char* owners[] = {"BENALI-AX", "BENALIA C", "BENALIAB"};
    // Three owners get the numbers 1-A to 3-A. The search for benalia must match BENALIA C and
    // BENALIAB but not BENALI-AX.
    for (int n = 0; n < 3; ++n) {
        AttestationRecord record = TestDatabase::sampleRecord(n + 1);
        record.owner = QString::fromLatin1(owners[n]);
        record.certificateNumber = QStringLiteral("%1-A").arg(n + 1);
        QVERIFY2(store.insertRecord(record, &error), qPrintable(error.text()));
    }
    QList<AttestationRecord> found;
    QVERIFY2(store.fetchPage(Store::Search::OwnerPrefix, prefix, 0, 100, &found, &error), qPrintable(error.text()));
    QStringList numbers;
    // The numbers are collected in the order fetchPage returned them, so the comparison checks
    // order as well as membership.
    for (const AttestationRecord& record : std::as_const(found))
        numbers << record.certificateNumber;
    QCOMPARE(numbers, expected);
}

GPL_TEST_MAIN(TestPostgresStore)
#include "TestPostgresStore.moc"
