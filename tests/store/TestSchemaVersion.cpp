/*
 * Checks how each store engine reads, upgrades and guards the structure's version. The helpers
 * build SQL that rolls a freshly made current database back to an older shape. versionThreeSql and
 * versionTwoSql start from the older search index, and versionOneSql starts from version 3; each
 * ends by writing the stored version, so a test can run one of them on a new database and then
 * upgrade it. upgrade sends the server to its one-transaction upgrade and the file to
 * DatabaseFile::upgrade with a fixed timestamp. versionOf reads the result through a freshly
 * opened store rather than engine.store(), and the data functions repeat each case for every name
 * StoreEngine::names() returns.
 */
#include "StoreEngine.h"
#include "TestEnvironment.h"
#include "TestRecords.h"

#include "files/DatabaseCheck.h"
#include "files/DatabaseFile.h"
#include "postgres/PostgresStore.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// The search index's form before version 5: entries of the whole text only, folded to upper case, written by the
// database on its own (a trigger on the file, the server's folded columns with their prefix indexes).
QString olderSearchIndexSql(bool postgres)
{
    // The server branch replaces the term table with generated folded columns and an index over
    // their first 5 characters. The file branch rebuilds the term table and fills it from every
    // row whose owner is not empty. It adds only an insert trigger, so the older form indexes new
    // rows and nothing more.
    return postgres
               ? QStringLiteral(
                     "DROP TABLE Attest_Search_Terms;"
                     "CREATE FUNCTION gpl_fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$SELECT "
                     "upper($1)$$;"
                     "ALTER TABLE Attest_Install_Garantie ADD COLUMN Cincere_Folded text GENERATED ALWAYS AS "
                     "(gpl_fold(Cincere)) STORED, ADD COLUMN Appart_Folded text GENERATED ALWAYS AS (gpl_fold(Appart)) "
                     "STORED;"
                     "CREATE INDEX attest_search_owner_5 ON Attest_Install_Garantie ((left(Appart_Folded, 5)), (-id));")
               : QStringLiteral(
                     "DROP TRIGGER IF EXISTS Attest_Search_Insert; DROP TRIGGER IF EXISTS Attest_Search_Delete;"
                     "DROP TRIGGER IF EXISTS Attest_Search_Update; DROP TABLE IF EXISTS Attest_Search_Terms;"
                     "CREATE TABLE Attest_Search_Terms (kind INTEGER NOT NULL, term TEXT NOT NULL, id INTEGER NOT "
                     "NULL, whole TEXT, PRIMARY KEY (kind, term, id)) WITHOUT ROWID;"
                     "CREATE TABLE Attest_Search_Scratch (kind INTEGER PRIMARY KEY, folded TEXT);"
                     "INSERT INTO Attest_Search_Terms (kind, term, id) SELECT 2, upper(Appart), id FROM "
                     "Attest_Install_Garantie WHERE Appart <> '';"
                     "CREATE TRIGGER Attest_Search_Insert AFTER INSERT ON Attest_Install_Garantie BEGIN "
                     "INSERT INTO Attest_Search_Terms (kind, term, id) VALUES (2, upper(new.Appart), new.id); END;");
}

// Version 4: the search index in its older form.
QString versionFourSql(bool postgres)
{
    // Beyond olderSearchIndexSql, this helper changes only the stored number, once for each
    // engine's way of keeping it.
    return olderSearchIndexSql(postgres) + (postgres ? QStringLiteral("UPDATE schema_version SET version = 4;")
                                                     : QStringLiteral("PRAGMA user_version = 4;"));
}

// Version 3: no history of corrections, no index on the start day.
QString versionThreeSql(bool postgres)
{
    // The triggers go first, then the server's function and the history table, because the
    // triggers depend on them. The start-day index is dropped as well, so the upgrade test can
    // show that it comes back.
    return olderSearchIndexSql(postgres) +
           (postgres
                ? QStringLiteral("DROP TRIGGER attest_history_update ON Attest_Install_Garantie;"
                                 "DROP TRIGGER attest_history_delete ON Attest_Install_Garantie;"
                                 "DROP FUNCTION gpl_keep_history(); DROP TABLE attest_history;"
                                 "DROP INDEX attest_start_day; UPDATE schema_version SET version = 3;")
                : QStringLiteral("DROP TRIGGER Attest_History_Update; DROP TRIGGER Attest_History_Delete;"
                                 "DROP TABLE Attest_History; DROP INDEX Attest_Start_Day; PRAGMA user_version = 3;"));
}

// The structure of a database made before versions were counted (no identity table, no version), or by a
// newer program, as each engine keeps it.
QString versionOneSql(bool postgres)
{
    // The file keeps user_version at 0 while the server loses its version table altogether.
    // versionIsRead expects both to read back as 1, the version given to a database made before
    // versions were counted.
    return versionThreeSql(postgres) +
           (postgres ? QStringLiteral("DROP TABLE workshop_identity; DROP TABLE schema_version;")
                     : QStringLiteral("DROP TABLE Workshop_Identity; PRAGMA user_version = 0;"));
}

// Version 2, before the number had its index on the file (the server has always had one).
QString versionTwoSql(bool postgres)
{
    // On the server, version 2 differs from 3 only in the stored number. On the file it also lacks
    // Attest_Number, which the upgrade test then looks for in the query plan.
    return versionThreeSql(postgres) +
           (postgres ? QStringLiteral("UPDATE schema_version SET version = 2")
                     : QStringLiteral("DROP INDEX Attest_Number; PRAGMA user_version = 2;"));
}

// Stamps 9, a number every write path and the upgrade reject as made by a newer program. The tests
// also read it back unchanged.
QString newerVersionSql(bool postgres)
{
    return postgres ? QStringLiteral("UPDATE schema_version SET version = 9")
                    : QStringLiteral("PRAGMA user_version = 9");
}

// The engine's own upgrade: a file after its verified copy, a server in one transaction.
bool upgrade(StoreEngine& engine, int* from, QString* keptCopy, DbError* error)
{
    // The server has no copy to keep, so keptCopy is not written and stays as the caller set it.
    // Only the server call fills from directly.
    if (engine.isPostgres())
        return PostgresStore::upgradeSchema(engine.store().address(), from, error);
    // from and keptCopy are copied out whether or not the upgrade succeeds, so a caller can check
    // them after a refusal. The fixed QDateTime makes the kept copy's name predictable.
    DatabaseFile::Upgrade result;
    const bool ok =
        DatabaseFile::upgrade(QFileInfo(engine.store().address()).absoluteFilePath(), SqlCipherStore::password(),
                              QDateTime(QDate(2026, 12, 13), QTime(2, 0, 5)), &result, error);
    *from = result.from;
    *keptCopy = result.keptCopy;
    return ok;
}

// Returns -1 when the read fails and logs the engine's message. A failed read then shows up as a
// mismatch in the QCOMPARE that follows, instead of being lost.
int versionOf(const StoreEngine& engine)
{
    const std::unique_ptr<Store> store = engine.openAnother();
    int version = -1;
    DbError error;
    if (!store->readSchemaVersion(&version, &error))
        qWarning("%s", qPrintable(error.text()));
    return version;
}

} // namespace

/// The structure's version on every engine: read, upgraded in one piece, and a newer one never written into.
class TestSchemaVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionIsRead_data();
    void versionIsRead();
    void newerDatabaseIsReadButNeverWritten_data();
    void newerDatabaseIsReadButNeverWritten();
    void upgradeBringsAnOlderDatabaseToTheCurrentVersion_data();
    void upgradeBringsAnOlderDatabaseToTheCurrentVersion();
    void upgradeRefusesANewerDatabase_data();
    void upgradeRefusesANewerDatabase();
    void upgradedFileKeepsAVerifiedCopyAndGetsItsSearchIndex();
    void failedFileUpgradeChangesNothing();
};

// Three rows per engine: a new database (Schema::currentVersion), one rolled back to before
// version counting (1), and one stamped 9.
void TestSchemaVersion::versionIsRead_data()
{
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("expected");
    for (const QString& engine : StoreEngine::names()) {
        QTest::addRow("%s new", qPrintable(engine)) << engine << QStringLiteral("new") << Schema::currentVersion;
        QTest::addRow("%s made before versions", qPrintable(engine)) << engine << QStringLiteral("before") << 1;
        QTest::addRow("%s newer", qPrintable(engine)) << engine << QStringLiteral("newer") << 9;
    }
}

void TestSchemaVersion::versionIsRead()
{
    GPL_FETCH_ENGINE(engine);
    QFETCH(QString, state);
    QFETCH(int, expected);
    DbError error;
    // The "new" state runs no SQL, so it reads back whatever the engine wrote when the database
    // was made.
    if (state == QLatin1String("before"))
        QVERIFY2(engine.exec(versionOneSql(engine.isPostgres()), &error), qPrintable(error.text()));
    else if (state == QLatin1String("newer"))
        QVERIFY2(engine.exec(newerVersionSql(engine.isPostgres()), &error), qPrintable(error.text()));
    QCOMPARE(versionOf(engine), expected);
}

// Five write paths per engine. Each one must be refused once the database is stamped newer.
void TestSchemaVersion::newerDatabaseIsReadButNeverWritten_data()
{
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<QString>("write");
    for (const QString& engine : StoreEngine::names()) {
        for (const char* write : {"insert", "update", "delete", "insertAll", "identity"})
            QTest::addRow("%s %s", qPrintable(engine), write) << engine << QString::fromLatin1(write);
    }
}

void TestSchemaVersion::newerDatabaseIsReadButNeverWritten()
{
    GPL_FETCH_ENGINE(engine);
    QFETCH(QString, write);
    DbError error;
    // The row goes in before the stamp, so the checks below can show that the refused write left
    // it as it was.
    QVERIFY2(engine.store().insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    QVERIFY2(engine.exec(newerVersionSql(engine.isPostgres()), &error), qPrintable(error.text()));

    // This store is opened after the stamp, so version 9 is already on the database when it first
    // looks.
    const std::unique_ptr<Store> store = engine.openAnother();
    std::optional<AttestationRecord> last;
    QVERIFY2(store->selectLastRecord(&last, &error), qPrintable(error.text()));
    QVERIFY(last);
    // changed differs from last only in its owner, so an update that got through would show in the
    // owner comparison below.
    AttestationRecord changed = *last;
    changed.owner = QStringLiteral("CHANGED");
    int changedRows = 0;
    int failedIndex = 0;
    bool written = true;
    // The first four names pick their write. "identity" falls through to writeIdentity in the last
    // branch.
    if (write == QLatin1String("insert"))
        written = store->insertRecord(TestDatabase::sampleRecord(2), &error);
    else if (write == QLatin1String("update"))
        written = store->updateRecord(changed, &changedRows, &error);
    else if (write == QLatin1String("delete"))
        written = store->deleteRecord(QString::number(last->id), &error);
    else if (write == QLatin1String("insertAll"))
        written = store->insertAll({TestDatabase::sampleRecord(2)}, {}, {}, &failedIndex, &error);
    else
        written = store->writeIdentity({{QStringLiteral("town"), QStringLiteral("ORAN")}}, &error);
    QVERIFY(!written);
    // The refusal must name the stored number and say that a newer program made it.
    QVERIFY2(error.text().contains(QStringLiteral("version 9, made by a newer program")), qPrintable(error.text()));

    std::optional<AttestationRecord> after;
    QVERIFY2(store->selectLastRecord(&after, &error), qPrintable(error.text()));
    QVERIFY(after);
    QCOMPARE(after->id, last->id);
    QCOMPARE(after->owner, last->owner);
    // One row: the sample written before the stamp. Neither the insert case nor the insertAll case
    // added sample 2.
    QCOMPARE(engine.rowCount(), 1);
    WorkshopIdentity identity;
    QVERIFY2(store->readIdentity(&identity, &error), qPrintable(error.text()));
    QCOMPARE(identity.town(), QString()); // the refused write left no town
}

// Versions 1 to 4 are each upgraded on every engine.
void TestSchemaVersion::upgradeBringsAnOlderDatabaseToTheCurrentVersion_data()
{
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<int>("version");
    for (const QString& engine : StoreEngine::names()) {
        QTest::addRow("%s from 1", qPrintable(engine)) << engine << 1;
        QTest::addRow("%s from 2", qPrintable(engine)) << engine << 2;
        QTest::addRow("%s from 3", qPrintable(engine)) << engine << 3;
        QTest::addRow("%s from 4", qPrintable(engine)) << engine << 4;
    }
}

void TestSchemaVersion::upgradeBringsAnOlderDatabaseToTheCurrentVersion()
{
    GPL_FETCH_ENGINE(engine);
    QFETCH(int, version);
    DbError error;
    // Two rows exist before the rollback, so the upgrade has rows to reindex. With the row
    // inserted on the older shape, three rows are expected afterwards.
    for (int n = 1; n <= 2; ++n)
        QVERIFY2(engine.store().insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
    const QString olderSql = version == 1   ? versionOneSql(engine.isPostgres())
                             : version == 2 ? versionTwoSql(engine.isPostgres())
                             : version == 3 ? versionThreeSql(engine.isPostgres())
                                            : versionFourSql(engine.isPostgres());
    // The rollback runs on the engine's own connection. The stores below are opened afresh, so
    // they see the older shape.
    QVERIFY2(engine.exec(olderSql, &error), qPrintable(error.text()));
    {
        // The program keeps working on the older structure: it writes, and it finds by the start of the owner.
        const std::unique_ptr<Store> older = engine.openAnother();
        // Inserting and searching before the upgrade shows that the current program still works on
        // each older shape.
        QVERIFY2(older->insertRecord(ownedRecord(QStringLiteral("SARL CHÉRIF"), QStringLiteral("3-2026")), &error),
                 qPrintable(error.text()));
        QList<AttestationRecord> found;
        QVERIFY2(older->fetchPage(Store::Search::OwnerPrefix, QStringLiteral("sarl ch"), 0, 10, &found, &error),
                 qPrintable(error.text()));
        QCOMPARE(numbersOf(found), QStringList{"3-2026"});
    }

    int from = 0;
    QString keptCopy;
    // from must report the version the rollback left, which is the row's version.
    QVERIFY2(upgrade(engine, &from, &keptCopy, &error), qPrintable(error.text()));
    QCOMPARE(from, version);
    QCOMPARE(versionOf(engine), Schema::currentVersion);
    // 3 = the two sample rows plus the row written on the older shape.
    QCOMPARE(engine.rowCount(), 3);
    {
        // The search index was rebuilt: any word's start, accents and case folded, for the rows already there.
        const std::unique_ptr<Store> upgraded = engine.openAnother();
        // Typed text and the numbers expected, newest first. "cherif" must match without its
        // accent or case, and "SARL CHE" across the space. "owner" and "2" reach the sample rows
        // written before the rollback, so the rebuild covered existing rows and not only new ones.
        const struct
        {
            const char* typed;
            QStringList expected;
        } searches[] = {
            {"cherif", {"3-2026"}}, {"SARL CHE", {"3-2026"}}, {"owner", {"2-2020", "1-2020"}}, {"2", {"2-2020"}}};
        for (const auto& search : searches) {
            QList<AttestationRecord> found;
            QVERIFY2(
                upgraded->fetchPage(Store::Search::OwnerPrefix, QString::fromUtf8(search.typed), 0, 10, &found, &error),
                qPrintable(error.text()));
            QCOMPARE(numbersOf(found), search.expected);
        }
        // ...and kept from then on.
        QVERIFY2(upgraded->insertRecord(ownedRecord(QStringLiteral("ÉCOLE NORMALE"), QStringLiteral("4-2026")), &error),
                 qPrintable(error.text()));
        QList<AttestationRecord> found;
        QVERIFY2(upgraded->fetchPage(Store::Search::OwnerPrefix, QStringLiteral("normale"), 0, 10, &found, &error),
                 qPrintable(error.text()));
        QCOMPARE(numbersOf(found), QStringList{"4-2026"});
    }
    // The identity's table is there: reading it names no missing table.
    QVERIFY2(engine.exec(engine.isPostgres() ? QStringLiteral("SELECT count(*) FROM workshop_identity")
                                             : QStringLiteral("SELECT count(*) FROM Workshop_Identity"),
                         &error),
             qPrintable(error.text()));
    // Only the file keeps a copy. For the server keptCopy stays empty, and QFileInfo::exists
    // reports false for an empty path.
    QCOMPARE(QFileInfo::exists(keptCopy), !engine.isPostgres());
    if (!engine.isPostgres()) {
        // The look-up by number is served by the index the upgrade made.
        SqlCipherStore store(engine.store().address());
        QStringList plan;
        QVERIFY2(store.explainByNumber(&plan, &error), qPrintable(error.text()));
        // Versions 1 and 2 ran without Attest_Number, so this plan line shows that the upgrade
        // made it.
        QVERIFY2(plan.join(QLatin1Char('\n')).contains(QLatin1String("INDEX Attest_Number")),
                 qPrintable(plan.join(QLatin1Char('\n'))));
        // The counts per day read the start day's index alone.
        QVERIFY2(store.explainCountPerDay(&plan, &error), qPrintable(error.text()));
        // A covering index answers the count without reading the table. The rollback dropped
        // Attest_Start_Day for versions 1 to 3, so the upgrade had to make it.
        QVERIFY2(plan.join(QLatin1Char('\n')).contains(QLatin1String("COVERING INDEX Attest_Start_Day")),
                 qPrintable(plan.join(QLatin1Char('\n'))));
    }
    // From now on a correction keeps what it replaced.
    {
        // The rollback removed the history for versions 1 to 3. After the upgrade, a single update
        // must leave exactly one entry holding the row as it was.
        const std::unique_ptr<Store> store = engine.openAnother();
        std::optional<AttestationRecord> last;
        QVERIFY2(store->selectLastRecord(&last, &error), qPrintable(error.text()));
        QVERIFY(last);
        AttestationRecord corrected = *last;
        corrected.owner = QStringLiteral("CORRECTED");
        int changedRows = 0;
        QVERIFY2(store->updateRecord(corrected, &changedRows, &error), qPrintable(error.text()));
        QList<RecordHistory::Entry> entries;
        QVERIFY2(store->readHistory(RecordHistory::Key::ofRecord(last->id), &entries, &error),
                 qPrintable(error.text()));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].replaced, *last);
    }

    // Once current, nothing more is done: no second copy.
    QString secondCopy;
    // A second upgrade of a current database reports the current version as from and makes no
    // copy.
    QVERIFY2(upgrade(engine, &from, &secondCopy, &error), qPrintable(error.text()));
    QCOMPARE(from, Schema::currentVersion);
    QVERIFY(secondCopy.isEmpty());
}

void TestSchemaVersion::upgradeRefusesANewerDatabase_data()
{
    // One row per engine, from StoreEngine's shared helper.
    StoreEngine::addRows();
}

void TestSchemaVersion::upgradeRefusesANewerDatabase()
{
    GPL_FETCH_ENGINE(engine);
    DbError error;
    // Stamped newer, the database must be refused before any copy is made: the version stays at 9
    // and keptCopy stays empty.
    QVERIFY2(engine.exec(newerVersionSql(engine.isPostgres()), &error), qPrintable(error.text()));
    int from = 0;
    QString keptCopy;
    QVERIFY(!upgrade(engine, &from, &keptCopy, &error));
    QVERIFY2(error.text().contains(QStringLiteral("newer program")), qPrintable(error.text()));
    QCOMPARE(versionOf(engine), 9);
    QVERIFY(keptCopy.isEmpty());
}

// File only: three rows, the search index dropped, then the rollback to version 1. The upgrade
// must report the three rows it carried and keep a copy that still checks as version 1.
void TestSchemaVersion::upgradedFileKeepsAVerifiedCopyAndGetsItsSearchIndex()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        // The scope closes this store before DatabaseFile::upgrade opens the file on its own.
        SqlCipherStore store;
        for (int n = 1; n <= 3; ++n)
            QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
        QVERIFY2(store.connection().exec(TestDatabase::dropSearchIndexSql() + versionOneSql(false), &error),
                 qPrintable(error.text()));
    }
    DatabaseFile::Upgrade result;
    QVERIFY2(DatabaseFile::upgrade(db.path(), SqlCipherStore::password(),
                                   QDateTime(QDate(2026, 12, 13), QTime(2, 0, 5)), &result, &error),
             qPrintable(error.text()));
    // The copy sits beside the file, and its suffix is built from the timestamp given to upgrade.
    QCOMPARE(result.keptCopy, db.path() + QStringLiteral(".before-upgrade-20261213-020005"));
    QCOMPARE(result.rows, 3);

    DatabaseCheck::Report report;
    // The copy was taken before the search index was rebuilt, so it is checked with the index
    // optional. The upgraded file below is checked with the index required.
    QVERIFY2(DatabaseCheck::verify(result.keptCopy, SqlCipherStore::password(),
                                   DatabaseCheck::SearchIndexRule::IfPresent, &report, &error),
             qPrintable(error.text()));
    QCOMPARE(report.version, 1);
    QCOMPARE(report.rows, 3);
    // The upgraded file passes the full check, search index included.
    QVERIFY2(DatabaseCheck::verify(db.path(), SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error),
             qPrintable(error.text()));
    QCOMPARE(report.version, Schema::currentVersion);
    QCOMPARE(report.rows, 3);
}

// Whatever the upgrade did before its failure must be undone: the file reads version 1 again and
// has no identity table.
void TestSchemaVersion::failedFileUpgradeChangesNothing()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        // A view where the search index's table goes: its rebuild fails after the identity's table was made.
        Connection connection;
        // The scope closes this connection before the upgrade opens the file.
        QVERIFY2(connection.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     connection.exec(TestDatabase::dropSearchIndexSql() + versionOneSql(false) +
                                         QStringLiteral("DROP TRIGGER Attest_Search_Insert; DROP TABLE "
                                                        "Attest_Search_Terms; CREATE VIEW Attest_Search_Terms AS "
                                                        "SELECT 1 AS kind;"),
                                     &error),
                 qPrintable(error.text()));
    }
    DatabaseFile::Upgrade result;
    // The upgrade must fail and say why. The emptiness check is all this test asks of the message.
    QVERIFY(!DatabaseFile::upgrade(db.path(), SqlCipherStore::password(),
                                   QDateTime(QDate(2026, 12, 13), QTime(2, 0, 5)), &result, &error));
    QVERIFY(!error.text().isEmpty());

    Connection connection;
    int version = 0;
    QVERIFY2(connection.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                 Schema::readVersion(connection, &version, &error),
             qPrintable(error.text()));
    // Still 1, the number versionOneSql wrote as user_version 0, so no new number was kept.
    QCOMPARE(version, 1);
    DbError missing;
    // This query must fail, because the identity table made during the failed upgrade did not
    // survive.
    QVERIFY(!connection.exec(QStringLiteral("SELECT count(*) FROM Workshop_Identity"), &missing));
}

GPL_TEST_MAIN(TestSchemaVersion)
#include "TestSchemaVersion.moc"
