#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "ToolRunner.h"

#include <QDirIterator>
#include <QTemporaryDir>

namespace {

/// Every file and folder name under root, relative to it.
QStringList namesUnder(const QString& root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(root).relativeFilePath(it.next());
    names.sort();
    return names;
}

/// A run of the tool in folder, with a home folder of its own below it so that no settings of the machine
/// are read and anything written there is seen.
ToolRun toolIn(const QString& folder, const QStringList& arguments)
{
    ToolRun run;
    run.program = QStringLiteral(GPL_ATTEST_DB_PATH);
    run.arguments = arguments;
    run.workingDirectory = folder;
    run.environment = {{QStringLiteral("HOME"), folder + QStringLiteral("/home")},
                       {QStringLiteral("XDG_DATA_HOME"), QString()},
                       {QStringLiteral("XDG_CONFIG_HOME"), QString()},
                       {QStringLiteral("GPL_ATTEST_DATABASE"), QString()}};
    QDir().mkpath(folder + QStringLiteral("/home"));
    return run;
}

} // namespace

class TestDatabaseTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressIsServerFileOrRefused_data();
    void addressIsServerFileOrRefused();
};

void TestDatabaseTool::addressIsServerFileOrRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("kind"); // "server", "file" or "refused"
    QTest::addColumn<QString>("createdFile");

    // No server listens in that folder: a server address fails to connect and makes nothing.
    const QString noServer = QStringLiteral("host=/nonexistent-socket-folder dbname=atelier");
    QTest::newRow("password first") << QStringLiteral("password=S3cretW0rd host=localhost dbname=atelier") << "refused"
                                    << QString();
    QTest::newRow("password after application_name")
        << QStringLiteral("application_name=S3cretW0rd password=S3cretW0rd host=localhost") << "refused" << QString();
    QTest::newRow("password in a URI") << QStringLiteral("postgresql://atelier:S3cretW0rd@localhost/atelier")
                                       << "refused" << QString();
    QTest::newRow("password as a URI parameter")
        << QStringLiteral("postgres://atelier@localhost/atelier?password=S3cretW0rd") << "refused" << QString();
    QTest::newRow("application_name first")
        << QStringLiteral("application_name=S3cretW0rd ") + noServer << "server" << QString();
    QTest::newRow("connect_timeout first")
        << QStringLiteral("connect_timeout=2 sslrootcert=/S3cretW0rd ") + noServer << "server" << QString();
    QTest::newRow("options first") << QStringLiteral("options='-c search_path=S3cretW0rd' ") + noServer << "server"
                                   << QString();
    QTest::newRow("file named like key=value")
        << QStringLiteral("./dbname=records.mdb") << "file" << QStringLiteral("dbname=records.mdb");
    QTest::newRow("plain file") << QStringLiteral("records.mdb") << "file" << QStringLiteral("records.mdb");
}

void TestDatabaseTool::addressIsServerFileOrRefused()
{
    QFETCH(QString, address);
    QFETCH(QString, kind);
    QFETCH(QString, createdFile);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString secret = QStringLiteral("S3cretW0rd");

    for (const QStringList& arguments :
         {QStringList{QStringLiteral("init"), QStringLiteral("--database"), address},
          QStringList{QStringLiteral("identity"), QStringLiteral("--database"), address},
          QStringList{QStringLiteral("export"), QStringLiteral("out.csv"), QStringLiteral("--database=") + address}}) {
        const ToolResult result = toolIn(folder.path(), arguments).run();
        const QString command = arguments.first();
        QVERIFY2(!result.all().contains(secret), qPrintable(command + QStringLiteral(": ") + result.all()));
        if (kind == QLatin1String("file")) {
            QVERIFY2(result.exitCode == 0, qPrintable(command + QStringLiteral(": ") + result.all()));
        } else {
            QVERIFY2(result.exitCode == 1, qPrintable(command + QStringLiteral(": ") + result.all()));
            const QString expected = kind == QLatin1String("refused") ? QStringLiteral("holds a password")
                                                                      : QStringLiteral("cannot connect to PostgreSQL");
            QVERIFY2(result.errorOutput.contains(expected), qPrintable(command + QStringLiteral(": ") + result.all()));
        }
    }
    QStringList expected{QStringLiteral("home")};
    if (!createdFile.isEmpty())
        expected << createdFile << QStringLiteral("out.csv");
    expected.sort();
    const QStringList names = namesUnder(folder.path());
    QCOMPARE(names, expected);
    for (const QString& name : names)
        QVERIFY2(!name.contains(secret), qPrintable(name));
}

GPL_TEST_MAIN(TestDatabaseTool)
#include "TestDatabaseTool.moc"
