/*
 * Tests how DatabaseChoice picks the database text and what it refuses before connecting. resolve
 * takes the first non-blank text from the command line, then the environment, then the settings,
 * and calls the default file rule only when all three are blank. isServer and makeStore decide the
 * engine from the text's form alone. commandLineValue and withoutDatabaseOption read the
 * --database option from an argument list and take it out. check refuses server text that holds a
 * password or cannot be parsed, and neither its error nor description repeats the password.
 */
#include "store/DatabaseChoice.h"

#include <QtTest>

using Engine = DatabaseChoice::Engine;
using Source = DatabaseChoice::Source;

// Declaring the enums as metatypes lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(DatabaseChoice::Engine)
Q_DECLARE_METATYPE(DatabaseChoice::Source)

/// Which database the program and the tool open, and what is refused before any connection.
class TestDatabaseChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstGivenPlaceWins_data();
    void firstGivenPlaceWins();
    void defaultFileRuleOnlyRunsWhenNothingIsGiven();
    void engineFollowsTheText_data();
    void engineFollowsTheText();
    void databaseOptionIsReadAndRemoved_data();
    void databaseOptionIsReadAndRemoved();
    void unusableServerTextIsRefusedWithoutThePassword_data();
    void unusableServerTextIsRefusedWithoutThePassword();
};

// Each row gives the three candidate texts and the address, source and engine that resolve must
// pick from them.
void TestDatabaseChoice::firstGivenPlaceWins_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("address");
    QTest::addColumn<Source>("source");
    QTest::addColumn<Engine>("engine");

    const QString url = QStringLiteral("postgresql://gpl@db.local/atelier");
    const QString otherUrl = QStringLiteral("postgres://gpl@other/atelier");
    // The command line wins even though the environment and the settings are both set.
    QTest::newRow("command line over all")
        << url << QStringLiteral("env.mdb") << otherUrl << url << Source::CommandLine << Engine::Server;
    // The engine follows the winning text: a file on the command line gives a file engine,
    // whatever server text comes later.
    QTest::newRow("command line file over a server")
        << QStringLiteral("local.mdb") << url << otherUrl << QStringLiteral("local.mdb") << Source::CommandLine
        << Engine::File;
    QTest::newRow("environment over settings")
        << QString() << url << QStringLiteral("settings.mdb") << url << Source::Environment << Engine::Server;
    // Text of spaces only counts as not given, so the settings are used.
    QTest::newRow("blank environment is not given")
        << QString() << QStringLiteral("  ") << otherUrl << otherUrl << Source::Settings << Engine::Server;
    QTest::newRow("settings") << QString() << QString() << QStringLiteral("host=db dbname=atelier")
                              << QStringLiteral("host=db dbname=atelier") << Source::Settings << Engine::Server;
    // With all three empty, the address is whatever the rule returns, and the source is Default.
    QTest::newRow("nothing given: the file rule")
        << QString() << QString() << QString() << QStringLiteral("/data/gpl_database.mdb") << Source::Default
        << Engine::File;
    // The text is trimmed before it is stored, so the address compares equal to the bare URI.
    QTest::newRow("surrounding spaces dropped")
        << QStringLiteral(" %1 ").arg(url) << QString() << QString() << url << Source::CommandLine << Engine::Server;
}

void TestDatabaseChoice::firstGivenPlaceWins()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(QString, settings);
    QFETCH(QString, address);
    QFETCH(Source, source);
    QFETCH(Engine, engine);
    // The rule returns a fixed path so the "nothing given" row can compare against it.
    const DatabaseChoice choice = DatabaseChoice::resolve(commandLine, environment, settings,
                                                          [] { return QStringLiteral("/data/gpl_database.mdb"); });
    QCOMPARE(choice.address(), address);
    QCOMPARE(choice.source(), source);
    QCOMPARE(choice.engine(), engine);
}

void TestDatabaseChoice::defaultFileRuleOnlyRunsWhenNothingIsGiven()
{
    // The program's file rule creates the data folder's database: a workstation on a server must not get one.
    int calls = 0;
    // The counter records how many times resolve calls the rule.
    const auto rule = [&calls] {
        ++calls;
        return QStringLiteral("gpl_database.mdb");
    };
    (void)DatabaseChoice::resolve(QString(), QStringLiteral("postgresql:///atelier"), QString(), rule);
    // Server text in the environment was enough, so the rule was never called.
    QCOMPARE(calls, 0);
    (void)DatabaseChoice::resolve(QString(), QString(), QString(), rule);
    // With everything blank the rule runs exactly once.
    QCOMPARE(calls, 1);
}

void TestDatabaseChoice::engineFollowsTheText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("server");
    QTest::newRow("postgresql URI") << QStringLiteral("postgresql://u@h:5433/db?sslmode=require") << true;
    QTest::newRow("postgres URI") << QStringLiteral("postgres://u@h/db") << true;
    QTest::newRow("URI with a socket folder") << QStringLiteral("postgresql:///db?host=/run/postgresql") << true;
    // A single slash after the scheme still counts as a URI.
    QTest::newRow("URI missing a slash") << QStringLiteral("postgresql:/atelier?host=/run/postgresql") << true;
    QTest::newRow("URI in capitals") << QStringLiteral("PostgreSQL://u@h/db") << true;
    // The ./ prefix makes the text a path even though the scheme follows it.
    QTest::newRow("file named like a URI, given as ./") << QStringLiteral("./postgres:notes.mdb") << false;
    QTest::newRow("key=value from host") << QStringLiteral("host=10.0.0.2 dbname=atelier") << true;
    QTest::newRow("key=value from dbname") << QStringLiteral("dbname=atelier") << true;
    QTest::newRow("key=value from service") << QStringLiteral("service=atelier") << true;
    // Whatever keyword comes first: a password or an option first once made a file of the whole text.
    QTest::newRow("key=value from password") << QStringLiteral("password=S3cret host=localhost") << true;
    QTest::newRow("key=value from application_name") << QStringLiteral("application_name=x host=db") << true;
    QTest::newRow("key=value from connect_timeout") << QStringLiteral("connect_timeout=5 host=db") << true;
    QTest::newRow("key=value from options") << QStringLiteral("options='-c x=y' host=db") << true;
    QTest::newRow("key=value from sslrootcert") << QStringLiteral("sslrootcert=/etc/ca.crt host=db") << true;
    // Leading spaces and spaces around the = are accepted.
    QTest::newRow("key=value with spaces") << QStringLiteral("  sslmode = require host=db") << true;
    QTest::newRow("file named like key=value, given as ./") << QStringLiteral("./dbname=x.mdb") << false;
    // The keyword need not be a known one: letters, digits and underscores before = are enough.
    QTest::newRow("keyword with digits and an underscore") << QStringLiteral("_opt2 =x") << true;
    QTest::newRow("file whose name starts with a digit") << QStringLiteral("2dbname=x.mdb") << false;
    QTest::newRow("file whose name starts with an accented letter") << QStringLiteral("équipe=1.mdb") << false;
    QTest::newRow("file named by a word and a dash before =") << QStringLiteral("db-name=x.mdb") << false;
    QTest::newRow("relative file") << QStringLiteral("gpl_database.mdb") << false;
    QTest::newRow("absolute file") << QStringLiteral("/srv/records/gpl_database.mdb") << false;
    QTest::newRow("file named like a keyword") << QStringLiteral("host.mdb") << false;
    // Without the colon, "postgresql" is only a folder name.
    QTest::newRow("file in a folder named postgresql") << QStringLiteral("postgresql/records.mdb") << false;
}

void TestDatabaseChoice::engineFollowsTheText()
{
    QFETCH(QString, address);
    QFETCH(bool, server);
    QCOMPARE(DatabaseChoice::isServer(address), server);
    // The store keeps the address exactly as given, in both engines.
    const std::unique_ptr<Store> store = DatabaseChoice::makeStore(address);
    QCOMPARE(store->address(), address);
    // The store made from the text is of the engine it names: a server store never describes itself as a path.
    QCOMPARE(store->location().startsWith(QLatin1String("PostgreSQL")), server);
}

void TestDatabaseChoice::databaseOptionIsReadAndRemoved_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("rest");
    QTest::newRow("absent") << QStringList{"verify", "a.mdb"} << QString() << QStringList{"verify", "a.mdb"};
    // The option and its separate value are both removed, and the command's own arguments keep
    // their order.
    QTest::newRow("separate value, before the command")
        << QStringList{"--database", "postgresql:///x", "certificate", "1", "o.pdf"}
        << QStringLiteral("postgresql:///x") << QStringList{"certificate", "1", "o.pdf"};
    // The joined --database=value form is found after the command too.
    QTest::newRow("joined value, after the command") << QStringList{"export", "o.csv", "--database=b.mdb"}
                                                     << QStringLiteral("b.mdb") << QStringList{"export", "o.csv"};
    // A trailing --database with no value yields an empty value and leaves the list untouched, so
    // the command reports it.
    QTest::newRow("option without its value is left for the command")
        << QStringList{"verify", "--database"} << QString() << QStringList{"verify", "--database"};
}

void TestDatabaseChoice::databaseOptionIsReadAndRemoved()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, value);
    QFETCH(QStringList, rest);
    // Both functions get the same list, so the value read and the arguments left agree.
    QCOMPARE(DatabaseChoice::commandLineValue(arguments), value);
    QCOMPARE(DatabaseChoice::withoutDatabaseOption(arguments), rest);
}

// Each row is server text that check must refuse, with a fragment its error must contain.
void TestDatabaseChoice::unusableServerTextIsRefusedWithoutThePassword_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password in a URI") << QStringLiteral("postgresql://gpl:S3cretWord@db/atelier")
                                       << QStringLiteral("holds a password");
    QTest::newRow("password as a key") << QStringLiteral("host=db dbname=atelier password=S3cretWord")
                                       << QStringLiteral("holds a password");
    QTest::newRow("password key first") << QStringLiteral("password=S3cretWord host=db dbname=atelier")
                                        << QStringLiteral("holds a password");
    QTest::newRow("password after an option")
        << QStringLiteral("application_name=x password=S3cretWord host=db") << QStringLiteral("holds a password");
    // A password in the query string is refused just like one in the user part.
    QTest::newRow("password in the query")
        << QStringLiteral("postgresql://gpl@db/atelier?password=S3cretWord") << QStringLiteral("holds a password");
    // An unknown query option makes the URI unreadable, and the error must not quote the value
    // that followed it.
    QTest::newRow("unreadable URI") << QStringLiteral("postgresql://gpl@db/atelier?nosuchoption=S3cretWord")
                                    << QStringLiteral("not a PostgreSQL connection");
    // An unterminated quote makes the keyword text unparsable.
    QTest::newRow("unterminated quote") << QStringLiteral("host=db password='S3cretWord")
                                        << QStringLiteral("not a PostgreSQL connection");
}

void TestDatabaseChoice::unusableServerTextIsRefusedWithoutThePassword()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    // The text is given on the command line, so the rule, which returns an empty path, is never
    // reached.
    const DatabaseChoice choice = DatabaseChoice::resolve(address, QString(), QString(), [] { return QString(); });
    QCOMPARE(choice.engine(), Engine::Server);
    DbError error;
    // check returns false and fills the error rather than connecting.
    QVERIFY(!choice.check(&error));
    QVERIFY2(error.text().contains(expected), qPrintable(error.text()));
    // The password must appear neither in the error text nor in the description.
    QVERIFY2(!error.text().contains(QLatin1String("S3cretWord")), qPrintable(error.text()));
    QVERIFY(!choice.description().contains(QLatin1String("S3cretWord")));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the .moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestDatabaseChoice)
#include "TestDatabaseChoice.moc"
