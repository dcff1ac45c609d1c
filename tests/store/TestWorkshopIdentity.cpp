/*
 * Tests, on every engine StoreEngine lists, how a store reads and writes the workshop identity. A
 * database without the identity table reads as an empty, unsaved identity. Values written through
 * one store are read back through a second one, and a refused change writes nothing at all. On
 * PostgreSQL, an account limited to row changes can set the identity, while a read-only account
 * gets the program's message followed by the server's. The temporary server roles are dropped
 * before the checks run, so a failing check still removes them.
 */
#include "StoreEngine.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"

#include "postgres/PgConnection.h"
#include "records/WorkshopIdentity.h"
#include "store/DatabaseChoice.h"

#include <QtTest>

namespace {

// Gives one data row per engine, for the tests whose only column is the engine that
// GPL_FETCH_ENGINE reads.
void addEngineRows()
{
    StoreEngine::addRows();
}

// Each key gets a distinct value first, then some are replaced by harder ones: Arabic text, text
// with a quote, semicolon and "--" that must come back unchanged, an empty phone, and a web value
// of exactly maxLength characters, the longest accepted (the refused case uses maxLength + 1).
QMap<QString, QString> everyKeySet()
{
    QMap<QString, QString> values;
    for (const QString& key : WorkshopIdentity::keys())
        values.insert(key, QStringLiteral("value of ") + key);
    values.insert(QStringLiteral("name_ar"), QStringLiteral("ورشة النور"));
    values.insert(QStringLiteral("address_ar"), QStringLiteral("شارع 'الاستقلال' رقم 5; --"));
    values.insert(QStringLiteral("phone"), QString());
    values.insert(QStringLiteral("web"), QString(WorkshopIdentity::maxLength, QLatin1Char('w')));
    return values;
}

} // namespace

/// The workshop identity in the records' database, the same on every engine.
class TestWorkshopIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void databaseWithoutTheTableReadsAsUnsaved_data() { addEngineRows(); }
    void databaseWithoutTheTableReadsAsUnsaved();
    void everyKeyRoundTripsThroughAnotherConnection_data() { addEngineRows(); }
    void everyKeyRoundTripsThroughAnotherConnection();
    void refusedChangesLeaveEverythingAsItWas_data();
    void refusedChangesLeaveEverythingAsItWas();
    void accountThatMayOnlyChangeRowsSetsTheIdentity();
    void readOnlyAccountIsToldSo();
};

void TestWorkshopIdentity::databaseWithoutTheTableReadsAsUnsaved()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // A new database has the table, empty; one made before the identity existed has none. Neither names a
    // workshop: no example stands in for a key never set.
    WorkshopIdentity identity;
    // A stale value is set first, so the next check shows that readIdentity replaces the whole
    // identity rather than only filling in what it finds.
    identity.setValue(QStringLiteral("name"), QStringLiteral("stale"));
    QVERIFY2(store.readIdentity(&identity, &error), qPrintable(error.text()));
    QVERIFY(identity == WorkshopIdentity());
    QVERIFY(!identity.isSaved());
    // Dropping the table stands for a database made before the identity existed; the read that
    // follows must still succeed.
    QVERIFY2(engine.exec(QStringLiteral("DROP TABLE Workshop_Identity"), &error), qPrintable(error.text()));

    QVERIFY2(store.readIdentity(&identity, &error), qPrintable(error.text()));
    for (const QString& key : WorkshopIdentity::keys())
        QCOMPARE(identity.value(key), QString());
    // With no table, every required key counts as missing.
    QCOMPARE(identity.missingKeys(), WorkshopIdentity::requiredKeys());

    // The first change makes the table again; the identity is saved once its four required values are.
    QVERIFY2(store.writeIdentity({{QStringLiteral("town"), QStringLiteral("Oran")}}, &error), qPrintable(error.text()));
    QVERIFY2(store.readIdentity(&identity, &error), qPrintable(error.text()));
    QCOMPARE(identity.town(), QStringLiteral("Oran"));
    QCOMPARE(identity.name(), QString());
    // Writing town alone leaves the other three required keys missing, so the identity is still
    // not saved.
    QCOMPARE(identity.missingKeys(), (QStringList{"name", "name_ar", "approval"}));
    QVERIFY(!identity.isSaved());
    // Once saveWorkshopIdentity has stored the required values, with town kept as Oran, the
    // identity reads as saved while price is still empty.
    QVERIFY2(saveWorkshopIdentity(store, &error, {{QStringLiteral("town"), QStringLiteral("Oran")}}),
             qPrintable(error.text()));
    QVERIFY2(store.readIdentity(&identity, &error), qPrintable(error.text()));
    QVERIFY(identity.isSaved());
    QCOMPARE(identity.price(), QString());
}

void TestWorkshopIdentity::everyKeyRoundTripsThroughAnotherConnection()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    const QMap<QString, QString> values = everyKeySet();
    QVERIFY2(store.writeIdentity(values, &error), qPrintable(error.text()));
    // A second write changes one key and keeps the others.
    QVERIFY2(store.writeIdentity({{QStringLiteral("price"), QStringLiteral("3500 DA")}}, &error),
             qPrintable(error.text()));

    // A second store reads through its own connection, so the values and the saved mark must come
    // from the database and not from the first store.
    std::unique_ptr<Store> other = engine.openAnother();
    WorkshopIdentity read;
    QVERIFY2(other->readIdentity(&read, &error), qPrintable(error.text()));
    // The mark that the identity was saved is in the database: every workstation sees it.
    QVERIFY(read.isSaved());
    for (const QString& key : WorkshopIdentity::keys()) {
        // Price expects the second write's value; every other key expects the first write's value.
        const QString expected = key == QLatin1String("price") ? QStringLiteral("3500 DA") : values.value(key);
        QCOMPARE(read.value(key), expected);
    }
    // An emptied key stays empty rather than falling back to an example.
    QVERIFY2(store.writeIdentity({{QStringLiteral("price"), QString()}}, &error), qPrintable(error.text()));
    // The same second store reads again after the first store empties price: it sees the later
    // write, and the identity stays saved because price is not required.
    QVERIFY2(other->readIdentity(&read, &error), qPrintable(error.text()));
    QCOMPARE(read.price(), QString());
    QVERIFY(read.isSaved());
}

// Each row gives the engine, the key and value to write, and the text the refusal must contain;
// every engine gets the same six refused cases.
void TestWorkshopIdentity::refusedChangesLeaveEverythingAsItWas_data()
{
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("named"); // what the refusal names
    for (const QString& engine : StoreEngine::names()) {
        QTest::addRow("%s unknown key", qPrintable(engine)) << engine << "fax"
                                                            << "021 00"
                                                            << "\"fax\"";
        // One character over maxLength; the refusal names the key followed by its quoted label.
        QTest::addRow("%s 256 characters", qPrintable(engine))
            << engine << "name" << QString(WorkshopIdentity::maxLength + 1, QChar(0x0641))
            << "name \"Installer's name\"";
        QTest::addRow("%s key in another case", qPrintable(engine)) << engine << "Name"
                                                                    << "X"
                                                                    << "\"Name\"";
        // A line break is refused even when the rest looks like a second key being set.
        QTest::addRow("%s line break", qPrintable(engine)) << engine << "phone"
                                                           << "025 41 12 34\nname=OTHER"
                                                           << "phone \"Telephone\"";
        QTest::addRow("%s required emptied", qPrintable(engine)) << engine << "approval"
                                                                 << ""
                                                                 << "approval";
        // Only spaces counts as empty for a required key.
        QTest::addRow("%s required blank", qPrintable(engine)) << engine << "name_ar"
                                                               << "   "
                                                               << "name_ar";
    }
}

void TestWorkshopIdentity::refusedChangesLeaveEverythingAsItWas()
{
    GPL_FETCH_ENGINE(engine);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, named);
    Store& store = engine.store();
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // A saved identity to compare against; its town is Blida, as the last check shows.
    QVERIFY2(saveWorkshopIdentity(store, &error), qPrintable(error.text()));
    WorkshopIdentity before;
    QVERIFY2(store.readIdentity(&before, &error), qPrintable(error.text()));

    // A valid change in the same call is not written either.
    error = DbError();
    // The bad pair is sent with a valid town change; the whole write must fail.
    QVERIFY(!store.writeIdentity({{key, value}, {QStringLiteral("town"), QStringLiteral("Tlemcen")}}, &error));
    QCOMPARE(error.problem, DbProblem::IdentityRefused);
    QVERIFY2(error.text().contains(named) && error.text().contains(QStringLiteral("nothing was changed")),
             qPrintable(error.text()));

    WorkshopIdentity after;
    // Read through a fresh connection, so the unchanged state is what the database holds.
    QVERIFY2(engine.openAnother()->readIdentity(&after, &error), qPrintable(error.text()));
    QVERIFY(after == before);
    QCOMPARE(after.town(), QStringLiteral("Blida"));
}

namespace {

/// A role of the test server with the given rights (%1 stands for its name), named for this process since
/// roles outlive the test's database.
QString makeRole(PgConnection& admin, const QString& purpose, const QString& grants, DbError* error)
{
    // The process id keeps concurrent runs apart: for purpose "clerk" and pid 4242 the name is
    // gpl_clerk_4242.
    const QString name = QStringLiteral("gpl_%1_%2").arg(purpose).arg(QCoreApplication::applicationPid());
    // NOLOGIN suffices because the store connects as the test user and only switches to the role;
    // USAGE on the schema lets the role reach its tables, and grants gets the name in place of %1.
    if (!admin.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN; GRANT USAGE ON SCHEMA public TO %1; ").arg(name) +
                        grants.arg(name),
                    error))
        return {};
    return name;
}

/// A store working as that role: libpq's "options" set it at the start of the session.
std::unique_ptr<Store> storeAs(const PgTestDatabase& database, const QString& role)
{
    return DatabaseChoice::makeStore(database.conninfo() + QStringLiteral(" options='-c role=%1'").arg(role));
}

} // namespace

void TestWorkshopIdentity::accountThatMayOnlyChangeRowsSetsTheIdentity()
{
    // The identity table comes with the others: an account without the right to create tables uses it.
    GPL_REQUIRE_POSTGRESQL();
    PgTestDatabase database;
    QVERIFY2(database.isValid(), qPrintable(database.problem()));
    PgConnection admin(database.conninfo());
    DbError error;
    // GRANT ON ALL TABLES covers only tables that exist now, so the write succeeds only if the
    // identity table was made with the others.
    const QString role = makeRole(admin, QStringLiteral("clerk"),
                                  QStringLiteral("GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA "
                                                 "public TO %1"),
                                  &error);
    QVERIFY2(!role.isEmpty(), qPrintable(error.text()));
    bool written = false;
    WorkshopIdentity read;
    {
        // The inner scope ends the store, so no session still works as the role when it is
        // dropped.
        const std::unique_ptr<Store> clerk = storeAs(database, role);
        written = clerk->writeIdentity({{QStringLiteral("town"), QStringLiteral("Blida")}}, &error) &&
                  clerk->readIdentity(&read, &error);
    }
    // The cleanup's outcome goes to a separate DbError so the write's error still reaches the
    // message checked below.
    DbError ignored;
    (void)admin.exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role), &ignored);
    QVERIFY2(written, qPrintable(error.text()));
    QCOMPARE(read.town(), QStringLiteral("Blida"));
}

void TestWorkshopIdentity::readOnlyAccountIsToldSo()
{
    GPL_REQUIRE_POSTGRESQL();
    PgTestDatabase database;
    QVERIFY2(database.isValid(), qPrintable(database.problem()));
    PgConnection admin(database.conninfo());
    DbError error;
    // This role may only read.
    const QString role = makeRole(admin, QStringLiteral("reader"),
                                  QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1"), &error);
    QVERIFY2(!role.isEmpty(), qPrintable(error.text()));
    bool read = false;
    // Both start true, so the checks below fail unless the writes really ran and returned false.
    bool identityWritten = true;
    bool recordWritten = true;
    // A separate error for each write, so each message is checked on its own.
    DbError identityError;
    DbError recordError;
    {
        const std::unique_ptr<Store> reader = storeAs(database, role);
        WorkshopIdentity identity;
        read = reader->readIdentity(&identity, &error);
        identityWritten = reader->writeIdentity({{QStringLiteral("town"), QStringLiteral("Blida")}}, &identityError);
        // A record insert must get the same read-only message as the identity write.
        recordWritten = reader->insertRecord(TestDatabase::sampleRecord(1), &recordError);
    }
    DbError ignored;
    (void)admin.exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role), &ignored);
    QVERIFY2(read, qPrintable(error.text()));
    QVERIFY(!identityWritten);
    // The program's words first, then the server's, about the table and not the schema.
    QVERIFY2(identityError.text().startsWith(QStringLiteral("this account may not change this database on the "
                                                            "server")),
             qPrintable(identityError.text()));
    // The server folds the unquoted table name to lower case, as it appears here.
    QVERIFY2(identityError.text().endsWith(QStringLiteral("(permission denied for table workshop_identity)")),
             qPrintable(identityError.text()));
    QVERIFY(!recordWritten);
    QVERIFY2(recordError.text().startsWith(QStringLiteral("this account may not change this database")),
             qPrintable(recordError.text()));
}

GPL_TEST_MAIN(TestWorkshopIdentity)
#include "TestWorkshopIdentity.moc"
