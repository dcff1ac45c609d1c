#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
#include "ToolRunner.h"
#include "files/DatabaseCheck.h"
#include "files/DatabaseFile.h"
#include "files/PendingFile.h"
#include "records/SchemaVersion.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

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

/// A new database at path holding `count` sample records.
bool makeDatabase(const QString& path, int count, DbError* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !DatabaseFile::create(path, SqlCipherStore::password(), error))
        return false;
    QList<AttestationRecord> records;
    for (int n = 1; n <= count; ++n)
        records << TestDatabase::sampleRecord(n);
    SqlCipherStore store(path);
    int failed = -1;
    // A workshop's database: its identity saved, so that its certificates are produced.
    return store.insertAll(records, {}, {}, &failed, error) && saveWorkshopIdentity(store, error);
}

qint64 rowsOf(const QString& path)
{
    DatabaseCheck::Report report;
    DbError error;
    if (!DatabaseCheck::verify(path, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::IfPresent, &report,
                               &error))
        return -1;
    return report.rows;
}

QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

class TestDatabaseTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressIsServerFileOrRefused_data();
    void addressIsServerFileOrRefused();
    void leftoversAreRemoved_data();
    void leftoversAreRemoved();
    void aLiveBackupKeepsItsTemporaryCopy();
    void killedCommandsLeftoversGoAtTheirNextRun_data();
    void killedCommandsLeftoversGoAtTheirNextRun();
    void exportThroughALinkSaysSo();
    void databaseFollowsTheProgramsRule_data();
    void databaseFollowsTheProgramsRule();
    void certificateWithAnUnreachableDisplay();
    void backupsAreNamedAfterTheirDatabase();
    void writtenFilesModes();
    void backupWithACopyDatedAfterTodayRemovesNothing();
    void upgradeAndVerifyNameTheVersion();
    void copySaysWhatMoved_data();
    void copySaysWhatMoved();
    void backupRemovesTheCopiesTheRotationDrops();
    void historyWritesItsTitlesInUtf8_data();
    void historyWritesItsTitlesInUtf8();
    void helpFollowsTheSystemLanguage_data();
    void helpFollowsTheSystemLanguage();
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
    QCOMPARE(names.join(QLatin1String(", ")), expected.join(QLatin1String(", ")));
    for (const QString& name : names)
        QVERIFY2(!name.contains(secret), qPrintable(name));
}

void TestDatabaseTool::leftoversAreRemoved_data()
{
    QTest::addColumn<QStringList>("interrupted");  // the command stopped by a full disk or a kill
    QTest::addColumn<double>("limit");             // the largest file it may write, in live databases
    QTest::addColumn<bool>("killed");              // killed at the limit, as by a switched-off machine
    QTest::addColumn<QStringList>("afterFailure"); // the folder's names right after it
    QTest::addColumn<QStringList>("again");        // the same command with room enough
    QTest::addColumn<QStringList>("afterwards");   // the folder's names once it went through

    const QString copy = QStringLiteral("backups/gpl_database-%1.mdb").arg(today());
    const QStringList live{QStringLiteral("big.mdb"), QStringLiteral("gpl_database.mdb"), QStringLiteral("home")};
    QTest::newRow("interrupted backup") << QStringList{QStringLiteral("backup")} << 0.5 << true << QStringList()
                                        << QStringList{QStringLiteral("backup")}
                                        << (QStringList(live) << QStringLiteral("backups") << copy);
    QTest::newRow("copy to a new file on a full disk")
        << QStringList{QStringLiteral("copy"), QStringLiteral("big.mdb"), QStringLiteral("new.mdb")} << 2.0 << false
        << live << QStringList{QStringLiteral("copy"), QStringLiteral("big.mdb"), QStringLiteral("new.mdb")}
        << (QStringList(live) << QStringLiteral("new.mdb"));
    QTest::newRow("copy to a new file killed")
        << QStringList{QStringLiteral("copy"), QStringLiteral("big.mdb"), QStringLiteral("new.mdb")} << 2.0 << true
        << QStringList() << QStringList{QStringLiteral("copy"), QStringLiteral("big.mdb"), QStringLiteral("new.mdb")}
        << (QStringList(live) << QStringLiteral("new.mdb"));
    QTest::newRow("restore on a full disk") << QStringList{QStringLiteral("restore"), QStringLiteral("big.mdb")} << 2.0
                                            << false << live << QStringList() << live;
}

void TestDatabaseTool::leftoversAreRemoved()
{
    QFETCH(QStringList, interrupted);
    QFETCH(double, limit);
    QFETCH(bool, killed);
    QFETCH(QStringList, afterFailure);
    QFETCH(QStringList, again);
    QFETCH(QStringList, afterwards);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    // The live database is small; big.mdb does not fit under the limit.
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 20, &error), qPrintable(error.text()));
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("big.mdb")), 3000, &error), qPrintable(error.text()));
    const qint64 liveSize = QFileInfo(folder.filePath(QStringLiteral("gpl_database.mdb"))).size();
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("big.mdb"))).size() > 4 * liveSize);

    ToolRun stopped = toolIn(folder.path(), interrupted);
    stopped.fileSizeLimit = static_cast<qint64>(limit * static_cast<double>(liveSize));
    stopped.killedAtTheLimit = killed;
    const ToolResult failure = stopped.run();
    QVERIFY2(killed ? failure.killed : failure.exitCode == 1, qPrintable(failure.all()));
    if (!afterFailure.isEmpty()) { // a failure reported while running leaves nothing behind
        afterFailure.sort();
        QCOMPARE(namesUnder(folder.path()).join(QLatin1String(", ")), afterFailure.join(QLatin1String(", ")));
    }
    QVERIFY2(!QFile::exists(folder.filePath(QStringLiteral("new.mdb"))), "a half-made copy took the target's name");
    QCOMPARE(rowsOf(folder.filePath(QStringLiteral("gpl_database.mdb"))), 20);

    if (!again.isEmpty()) {
        const ToolResult result = toolIn(folder.path(), again).run();
        QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
    }
    afterwards.sort();
    QCOMPARE(namesUnder(folder.path()).join(QLatin1String(", ")), afterwards.join(QLatin1String(", ")));
    if (afterwards.contains(QStringLiteral("new.mdb")))
        QCOMPARE(rowsOf(folder.filePath(QStringLiteral("new.mdb"))), 3000);
}

void TestDatabaseTool::aLiveBackupKeepsItsTemporaryCopy()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 20, &error), qPrintable(error.text()));
    // Another backup at work (yesterday's start, still copying) holds its temporary copy.
    const QString yesterday = folder.filePath(
        QStringLiteral("backups/gpl_database-%1.mdb").arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate)));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("backups"))));
    PendingFile live(yesterday);
    QVERIFY2(live.open(&error), qPrintable(error.text()));
    const ToolResult result = toolIn(folder.path(), {QStringLiteral("backup")}).run();
    QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
    QVERIFY2(QFile::exists(live.path()), "a live backup's copy was removed");
}

void TestDatabaseTool::killedCommandsLeftoversGoAtTheirNextRun_data()
{
    QTest::addColumn<QStringList>("command"); // killed while it writes, then run again to its end
    QTest::addColumn<int>("liveRecords");     // in gpl_database.mdb
    QTest::addColumn<bool>("oldStructure");   // gpl_database.mdb made before the structure's versions
    QTest::addColumn<double>("limit");        // the largest file the killed run may write, in live databases
    QTest::addColumn<QString>("leftover");    // what the killed run leaves, as a wildcard under the folder
    QTest::addColumn<QString>("keptCopies");  // wildcard of the copies the finished run keeps (one), or empty

    QTest::newRow("import") << QStringList{QStringLiteral("import"), QStringLiteral("big.csv"),
                                           QStringLiteral("--apply")}
                            << 20 << false << 1.0 << QStringLiteral("cache/gpl-attest/scratch/.import.db.*")
                            << QString();
    QTest::newRow("export to .xlsx") << QStringList{QStringLiteral("export"), QStringLiteral("list.xlsx")} << 3000
                                     << false << 0.1 << QStringLiteral(".list.xlsx.*") << QString();
    QTest::newRow("upgrade") << QStringList{QStringLiteral("upgrade")} << 3000 << true << 0.5
                             << QStringLiteral(".gpl_database.mdb.before-upgrade-*.*")
                             << QStringLiteral("gpl_database.mdb.before-upgrade-*");
    // Killed while it writes the backup's records into the live file: the live file is as it was.
    QTest::newRow("restore") << QStringList{QStringLiteral("restore"), QStringLiteral("big.mdb")} << 20 << false << 2.0
                             << QStringLiteral(".gpl_database.mdb.before-restore-*.*")
                             << QStringLiteral("gpl_database.mdb.before-restore-*");
}

// A command killed half-way leaves its files where its next run finds them, and that run removes them; nothing of the
// records is ever left in the shared temporary folder.
void TestDatabaseTool::killedCommandsLeftoversGoAtTheirNextRun()
{
    QFETCH(QStringList, command);
    QFETCH(int, liveRecords);
    QFETCH(bool, oldStructure);
    QFETCH(double, limit);
    QFETCH(QString, leftover);
    QFETCH(QString, keptCopies);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    const QString live = folder.filePath(QStringLiteral("gpl_database.mdb"));
    QVERIFY2(makeDatabase(live, liveRecords, &error), qPrintable(error.text()));
    if (oldStructure) {
        Connection connection;
        QVERIFY2(connection.open(live, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     connection.exec(QStringLiteral("DROP TABLE Workshop_Identity; PRAGMA user_version = 0;"), &error),
                 qPrintable(error.text()));
    }
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("big.mdb")), 3000, &error), qPrintable(error.text()));
    QByteArray csv("Cincere;Appartenant;Matricule Vehicule;Marque;Type;N° Serie;Marque Reservoir;N° Reservoir;Epreuve;"
                   "Capacity;Date\r\n");
    for (int n = 1; n <= 3000; ++n)
        csv += QByteArray::number(n) + "-2019;OWNER " + QByteArray::number(n) +
               ";12-116-16;RENAULT;CLIO;VF1;TOMASETTO;T1;01/2020;60 L;15/01/2020 09:30:15\r\n";
    QFile csvFile(folder.filePath(QStringLiteral("big.csv")));
    QVERIFY(csvFile.open(QIODevice::WriteOnly) && csvFile.write(csv) == csv.size());
    csvFile.close();
    const qint64 liveSize = QFileInfo(live).size();
    const QString temporary = folder.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid() &&
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto run = [&](qint64 fileSizeLimit) {
        ToolRun tool = toolIn(folder.path(), command);
        tool.environment.insert(QStringLiteral("TMPDIR"), temporary);
        tool.environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
        // A desktop session has its runtime folder; without one Qt's offscreen start makes it under TMPDIR.
        tool.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        tool.fileSizeLimit = fileSizeLimit;
        tool.killedAtTheLimit = true;
        return tool.run();
    };
    // A path wildcard: "*" stays within one name.
    const QRegularExpression left(QRegularExpression::wildcardToRegularExpression(leftover));
    const auto leftovers = [&] { return namesUnder(folder.path()).filter(left); };

    const ToolResult killed = run(static_cast<qint64>(limit * static_cast<double>(liveSize)));
    QVERIFY2(killed.killed, qPrintable(killed.all()));
    QVERIFY2(!leftovers().isEmpty(), qPrintable(namesUnder(folder.path()).join(QLatin1String(", "))));
    QCOMPARE(namesUnder(temporary), QStringList());
    QCOMPARE(rowsOf(live), liveRecords);

    const ToolResult again = run(0);
    QVERIFY2(again.exitCode == 0, qPrintable(again.all()));
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(namesUnder(temporary), QStringList());
    const QStringList hidden = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(hidden.filter(QRegularExpression(QStringLiteral("^\\."))), QStringList());
    if (!keptCopies.isEmpty()) {
        // One copy, of the live file as it was before the run that went through.
        const QStringList copies = QDir(folder.path()).entryList({keptCopies}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(rowsOf(folder.filePath(copies.first())), liveRecords);
    }
}

// As cp does, an export to a link writes the file it points to, and says which.
void TestDatabaseTool::exportThroughALinkSaysSo()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 2, &error), qPrintable(error.text()));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("real"))));
    const QString target = folder.filePath(QStringLiteral("real/list.csv"));
    QVERIFY(QFile::link(target, folder.filePath(QStringLiteral("list.csv"))));
    const ToolResult result = toolIn(folder.path(), {QStringLiteral("export"), QStringLiteral("list.csv")}).run();
    QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
    QVERIFY2(result.output.contains(QStringLiteral("list.csv is a symbolic link: the file written is %1").arg(target)),
             qPrintable(result.output));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("list.csv"))).isSymLink());
    QVERIFY(QFileInfo(target).isFile());
    QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(
        QDir(folder.filePath(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("list.csv")});
}

void TestDatabaseTool::databaseFollowsTheProgramsRule_data()
{
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::addColumn<QString>("configuredFolder"); // "[Database] folder=" below home; empty for none
    QTest::addColumn<bool>("inDataFolder");
    QTest::addColumn<QString>("expected"); // the file the tool works on, below the test folder
    QTest::newRow("working folder first")
        << true << QStringLiteral("Atelier") << true << QStringLiteral("gpl_database.mdb");
    QTest::newRow("else the data folder")
        << false << QString() << true << QStringLiteral("home/.local/share/gpl-attest/gpl_database.mdb");
    QTest::newRow("else the configured folder")
        << false << QStringLiteral("Atelier") << true << QStringLiteral("home/Atelier/gpl_database.mdb");
    QTest::newRow("nothing there: named, not made")
        << false << QString() << false << QStringLiteral("home/.local/share/gpl-attest/gpl_database.mdb");
}

void TestDatabaseTool::databaseFollowsTheProgramsRule()
{
    QFETCH(bool, inWorkingFolder);
    QFETCH(QString, configuredFolder);
    QFETCH(bool, inDataFolder);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ToolRun base = toolIn(folder.path(), {});
    DbError error;
    if (!configuredFolder.isEmpty()) {
        QDir().mkpath(folder.filePath(QStringLiteral("home/.config/gpl-attest")));
        QFile settings(folder.filePath(QStringLiteral("home/.config/gpl-attest/gpl-attest.conf")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Database]\nfolder=" + configuredFolder.toUtf8() + "\n");
    }
    if (inWorkingFolder)
        QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 1, &error),
                 qPrintable(error.text()));
    const QString dataFolder = configuredFolder.isEmpty() ? QStringLiteral("home/.local/share/gpl-attest")
                                                          : QStringLiteral("home/") + configuredFolder;
    if (inDataFolder)
        QVERIFY2(makeDatabase(folder.filePath(dataFolder + QStringLiteral("/gpl_database.mdb")), 2, &error),
                 qPrintable(error.text()));
    const QStringList before = namesUnder(folder.path());
    const QString path = folder.filePath(expected);

    ToolRun verify = base;
    verify.arguments = {QStringLiteral("verify")};
    ToolResult result = verify.run();
    if (inWorkingFolder || inDataFolder) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
        QVERIFY2(result.output.startsWith(path + QStringLiteral(": ok, ")), qPrintable(result.all()));
    }
    // Every command that fails names the file it looked for, and none of them makes a database.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("verify")}, QStringList{QStringLiteral("identity")},
          QStringList{QStringLiteral("export"), QStringLiteral("out.csv")}, QStringList{QStringLiteral("backup")},
          QStringList{QStringLiteral("certificate"), QStringLiteral("404-2020"), QStringLiteral("out.pdf")}}) {
        if (inWorkingFolder || inDataFolder)
            break;
        ToolRun run = base;
        run.arguments = arguments;
        result = run.run();
        QVERIFY2(result.exitCode == 1, qPrintable(arguments.first() + QStringLiteral(": ") + result.all()));
        QVERIFY2(result.errorOutput.contains(path),
                 qPrintable(arguments.first() + QStringLiteral(": ") + result.all()));
        QCOMPARE(namesUnder(folder.path()).join(QLatin1String(", ")), before.join(QLatin1String(", ")));
    }
    if (!inWorkingFolder && !inDataFolder) {
        // init makes the database where the program would look for it.
        ToolRun init = base;
        init.arguments = {QStringLiteral("init")};
        result = init.run();
        QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
        QCOMPARE(rowsOf(path), 0);
    }
}

void TestDatabaseTool::certificateWithAnUnreachableDisplay()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 3, &error), qPrintable(error.text()));
    ToolRun run =
        toolIn(folder.path(), {QStringLiteral("certificate"), QStringLiteral("2-2020"), QStringLiteral("out.pdf")});
    // An X server that nobody runs, asked for by name.
    run.environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    run.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const ToolResult result = run.run();
    QVERIFY2(!result.killed && result.exitCode == 0, qPrintable(result.all()));
    QFile pdf(folder.filePath(QStringLiteral("out.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

void TestDatabaseTool::backupsAreNamedAfterTheirDatabase()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 2, &error), qPrintable(error.text()));
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("atelier2.mdb")), 5, &error), qPrintable(error.text()));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("backup")},
          QStringList{QStringLiteral("backup"), QStringLiteral("--database"), QStringLiteral("atelier2.mdb")}}) {
        const ToolResult result = toolIn(folder.path(), arguments).run();
        QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
    }
    QCOMPARE(rowsOf(folder.filePath(QStringLiteral("backups/gpl_database-%1.mdb").arg(today()))), 2);
    QCOMPARE(rowsOf(folder.filePath(QStringLiteral("backups/atelier2-%1.mdb").arg(today()))), 5);
}

void TestDatabaseTool::writtenFilesModes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 3, &error), qPrintable(error.text()));
    // An export over an older one made readable by all keeps the records to the owner too.
    QFile old(folder.filePath(QStringLiteral("again.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther));
    const QList<QStringList> commands{
        {QStringLiteral("init"), QStringLiteral("other.mdb")},
        {QStringLiteral("backup")},
        {QStringLiteral("backup"), QStringLiteral("copy.mdb")},
        {QStringLiteral("copy"), QStringLiteral("gpl_database.mdb"), QStringLiteral("new.mdb")},
        {QStringLiteral("export"), QStringLiteral("records.csv")},
        {QStringLiteral("export"), QStringLiteral("again.csv")},
        {QStringLiteral("restore"), QStringLiteral("copy.mdb")},
        {QStringLiteral("certificate"), QStringLiteral("2-2020"), QStringLiteral("out.pdf")},
    };
    for (const QStringList& arguments : commands) {
        const ToolResult result = toolIn(folder.path(), arguments).run();
        QVERIFY2(result.exitCode == 0,
                 qPrintable(arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + result.all()));
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString& name : namesUnder(folder.path())) {
        const QFileInfo info(folder.filePath(name));
        if (info.isDir())
            continue;
        // Qt reports ReadUser/WriteUser along with the owner's bits: compare the owner, group and other bits.
        const QFileDevice::Permissions bits =
            info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        // A certificate names its customer: the PDF is the owner's too.
        QVERIFY2(bits == ownerOnly, qPrintable(QStringLiteral("%1: %2").arg(name).arg(int(bits), 0, 16)));
    }
}

void TestDatabaseTool::backupWithACopyDatedAfterTodayRemovesNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 2, &error), qPrintable(error.text()));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("backups"))));
    // 60 old daily copies, more than the rotation keeps, and one from a clock that ran a year ahead.
    const QDate now = QDate::currentDate();
    QStringList copies{QStringLiteral("gpl_database-%1.mdb").arg(now.addDays(400).toString(Qt::ISODate))};
    for (int d = 1; d <= 60; ++d)
        copies << QStringLiteral("gpl_database-%1.mdb").arg(now.addDays(-d).toString(Qt::ISODate));
    for (const QString& name : std::as_const(copies)) {
        QFile file(folder.filePath(QStringLiteral("backups/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const ToolResult result = toolIn(folder.path(), {QStringLiteral("backup")}).run();
    QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
    QVERIFY2(result.errorOutput.contains(QStringLiteral("no old copy removed: today (%1) is before the copy of %2; "
                                                        "check the clock")
                                             .arg(now.toString(Qt::ISODate), now.addDays(400).toString(Qt::ISODate))),
             qPrintable(result.all()));
    QCOMPARE(QDir(folder.filePath(QStringLiteral("backups"))).entryList(QDir::Files).size(), copies.size() + 1);
}

void TestDatabaseTool::upgradeAndVerifyNameTheVersion()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("gpl_database.mdb"));
    DbError error;
    QVERIFY2(makeDatabase(path, 2, &error), qPrintable(error.text()));
    {
        // As made before the identity and the version existed.
        Connection connection;
        QVERIFY2(connection.open(path, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     connection.exec(QStringLiteral("DROP TABLE Workshop_Identity; PRAGMA user_version = 0;"), &error),
                 qPrintable(error.text()));
    }
    const struct
    {
        QString command;
        QString expected;
    } steps[] = {
        {QStringLiteral("verify"), QStringLiteral(": ok, version 1, 2 records")},
        {QStringLiteral("upgrade"),
         QStringLiteral("gpl_database.mdb from version 1 to %1; the database as it was is kept as "
                        "gpl_database.mdb.before-upgrade-")
             .arg(Schema::currentVersion)},
        {QStringLiteral("verify"), QStringLiteral(": ok, version %1, 2 records").arg(Schema::currentVersion)},
        {QStringLiteral("upgrade"),
         QStringLiteral("gpl_database.mdb is already at version %1").arg(Schema::currentVersion)},
    };
    for (const auto& step : steps) {
        const ToolResult result = toolIn(folder.path(), {step.command}).run();
        QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
        QVERIFY2(result.output.contains(step.expected), qPrintable(step.command + QLatin1Char(' ') + result.output));
    }
    // One copy, from the first upgrade, holding the database as it was.
    const QStringList copies = QDir(folder.path()).entryList({QStringLiteral("gpl_database.mdb.before-upgrade-*")});
    QCOMPARE(copies.size(), 1);
    DatabaseCheck::Report report;
    QVERIFY2(DatabaseCheck::verify(folder.filePath(copies.first()), SqlCipherStore::password(),
                                   DatabaseCheck::SearchIndexRule::Required, &report, &error),
             qPrintable(error.text()));
    QCOMPARE(report.version, 1);
    QCOMPARE(report.rows, 2);
}

void TestDatabaseTool::copySaysWhatMoved_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("sourceSql"); // run on the source before the copy
    QTest::addColumn<QStringList>("expected");
    const QString source = QStringLiteral("source.mdb");
    QTest::newRow("to a new file") << QStringList{QStringLiteral("copy"), source, QStringLiteral("new.mdb")}
                                   << QString()
                                   << QStringList{QStringLiteral("copied 2 records"),
                                                  QStringLiteral("copied 2 history entries"),
                                                  QStringLiteral("copied the workshop identity (name=BENMOUSSA, "
                                                                 "approval=N 12/GPL.C/2020, town=SETIF)")};
    QTest::newRow("appended to a workshop's own")
        << QStringList{QStringLiteral("copy"), source, QStringLiteral("own.mdb"), QStringLiteral("--append")}
        << QString()
        << QStringList{
               QStringLiteral("copied 2 records"),
               QStringLiteral("own.mdb keeps its own workshop identity; the source's differs and was not copied "
                              "(name=BENMOUSSA, town=SETIF)")};
    QTest::newRow("from a file without history")
        << QStringList{QStringLiteral("copy"), source, QStringLiteral("new.mdb")}
        << QStringLiteral("DROP TRIGGER Attest_History_Update; DROP TRIGGER Attest_History_Delete; DROP TABLE "
                          "Attest_History; DROP INDEX Attest_Start_Day; DELETE FROM Workshop_Identity; "
                          "PRAGMA user_version = 3;")
        << QStringList{QStringLiteral("copied 2 records"),
                       QStringLiteral("source.mdb keeps no history of corrections (an older structure): none copied"),
                       QStringLiteral("source.mdb has no workshop identity: none copied")};
}

void TestDatabaseTool::copySaysWhatMoved()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, sourceSql);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    const QString source = folder.filePath(QStringLiteral("source.mdb"));
    const QString own = folder.filePath(QStringLiteral("own.mdb"));
    QVERIFY2(makeDatabase(source, 4, &error) && makeDatabase(own, 1, &error), qPrintable(error.text()));
    QMap<QString, QString> identity{{QStringLiteral("name"), QStringLiteral("BENMOUSSA")},
                                    {QStringLiteral("name_ar"), QStringLiteral("بن موسى")},
                                    {QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2020")},
                                    {QStringLiteral("town"), QStringLiteral("SETIF")}};
    {
        SqlCipherStore store(source);
        QVERIFY2(store.writeIdentity(identity, &error) && store.deleteRecord(QStringLiteral("2"), &error) &&
                     store.deleteRecord(QStringLiteral("3"), &error),
                 qPrintable(error.text()));
        identity[QStringLiteral("name")] = QStringLiteral("HADJ ALI");
        identity[QStringLiteral("town")] = QStringLiteral("BATNA");
        SqlCipherStore ownStore(own);
        QVERIFY2(ownStore.writeIdentity(identity, &error), qPrintable(error.text()));
    }
    if (!sourceSql.isEmpty()) {
        Connection connection;
        QVERIFY2(connection.open(source, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     connection.exec(sourceSql, &error),
                 qPrintable(error.text()));
    }
    const ToolResult result = toolIn(folder.path(), arguments).run();
    QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
    for (const QString& line : expected)
        QVERIFY2(result.output.contains(line), qPrintable(result.all()));
}

void TestDatabaseTool::backupRemovesTheCopiesTheRotationDrops()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    QVERIFY2(makeDatabase(folder.filePath(QStringLiteral("gpl_database.mdb")), 2, &error), qPrintable(error.text()));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("backups"))));
    const QDate now = QDate::currentDate();
    const auto copyOf = [](QDate day) {
        return QStringLiteral("backups/gpl_database-%1.mdb").arg(day.toString(Qt::ISODate));
    };
    for (int d = 1; d <= 40; ++d) {
        QFile file(folder.filePath(copyOf(now.addDays(-d))));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Beyond the 30 newest, a day followed by another of its month is not its month's newest: it goes.
    QDate dropped = now.addDays(-40);
    while (dropped.addDays(1).month() != dropped.month())
        dropped = dropped.addDays(1);
    QVERIFY(dropped < now.addDays(-30));

    const ToolResult result = toolIn(folder.path(), {QStringLiteral("backup")}).run();
    QVERIFY2(result.exitCode == 0, qPrintable(result.all()));
    QVERIFY2(result.output.contains(QStringLiteral("removed ") + copyOf(dropped)), qPrintable(result.all()));
    QVERIFY(!QFileInfo::exists(folder.filePath(copyOf(dropped))));
    QVERIFY(QFileInfo::exists(folder.filePath(copyOf(now.addDays(-29)))));
    QCOMPARE(rowsOf(folder.filePath(copyOf(now))), 2);
}

void TestDatabaseTool::historyWritesItsTitlesInUtf8_data()
{
    QTest::addColumn<QString>("language"); // LC_ALL
    QTest::newRow("French") << QStringLiteral("fr_FR.UTF-8");
    QTest::newRow("C") << QStringLiteral("C");
}

void TestDatabaseTool::historyWritesItsTitlesInUtf8()
{
    // The columns' titles hold "N°": written as UTF-8 whatever the language, never as "NÂ°".
    QFETCH(QString, language);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DbError error;
    const QString path = folder.filePath(QStringLiteral("gpl_database.mdb"));
    QVERIFY2(makeDatabase(path, 2, &error), qPrintable(error.text()));
    {
        SqlCipherStore store(path);
        AttestationRecord corrected = TestDatabase::sampleRecord(2);
        corrected.id = 2;
        corrected.serialNumber = QStringLiteral("VF1 CORRIGÉ");
        int changed = 0;
        QVERIFY2(store.updateRecord(corrected, &changed, &error), qPrintable(error.text()));
        QCOMPARE(changed, 1);
    }
    ToolRun run = toolIn(folder.path(), {QStringLiteral("history"), TestDatabase::sampleRecord(2).certificateNumber});
    run.environment.insert(QStringLiteral("LC_ALL"), language);
    const ToolResult result = run.run();
    QVERIFY2(result.exitCode == 0 && result.errorOutput.isEmpty(), qPrintable(result.all()));
    const QByteArray bytes = result.output.toUtf8();
    QVERIFY2(bytes.contains(QByteArray("  N\xC2\xB0 Serie: ") + TestDatabase::sampleRecord(2).serialNumber.toUtf8()),
             bytes.constData());
    QVERIFY2(bytes.contains("  N\xC2\xB0 Reservoir: "), bytes.constData());
}

void TestDatabaseTool::helpFollowsTheSystemLanguage_data()
{
    QTest::addColumn<QString>("language"); // LANG, with nothing in LC_ALL or LC_MESSAGES
    QTest::addColumn<QString>("firstLine");
    const QString english = QStringLiteral("usage: gpl-attest-db COMMAND [ARGUMENT ...] [--database FILE-OR-URL]");
    QTest::newRow("English") << QStringLiteral("en_US.UTF-8") << english;
    QTest::newRow("French") << QStringLiteral("fr_FR.UTF-8")
                            << QStringLiteral("utilisation : gpl-attest-db COMMANDE [ARGUMENT ...] [--database "
                                              "FICHIER-OU-URL]");
    // No Arabic catalogue: the English of the sources.
    QTest::newRow("Arabic") << QStringLiteral("ar_DZ.UTF-8") << english;
}

void TestDatabaseTool::helpFollowsTheSystemLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, firstLine);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ToolRun run = toolIn(folder.path(), {QStringLiteral("--help")});
    run.environment.insert(QStringLiteral("LC_ALL"), QString());
    run.environment.insert(QStringLiteral("LC_MESSAGES"), QString());
    run.environment.insert(QStringLiteral("LANGUAGE"), QString());
    run.environment.insert(QStringLiteral("LANG"), language);
    const ToolResult result = run.run();
    QVERIFY2(result.exitCode == 0 && result.errorOutput.isEmpty(), qPrintable(result.all()));
    QCOMPARE(result.output.section(QLatin1Char('\n'), 0, 0), firstLine);
}

GPL_TEST_MAIN(TestDatabaseTool)
#include "TestDatabaseTool.moc"
