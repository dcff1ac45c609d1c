/*
 * Checks where the program finds or makes its database. Each test runs inside a TemporaryHome,
 * whose destructor puts back the environment and the settings path. The data-driven test fixes the
 * order: setting, then $XDG_DATA_HOME, then the default folder. The other tests resolve with
 * creation asked for and check which source wins, that a new file works as a store, that records
 * survive a second resolve, and that an unusable folder falls back to the working directory
 * without making a file there.
 */
#include "TemporaryHome.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "sqlcipher/SqlCipherStore.h"
#include "store/DatabaseLocation.h"

#include <QFile>

class TestDatabaseLocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataFolderFollowsSettingsThenEnvironment_data();
    void dataFolderFollowsSettingsThenEnvironment();
    void firstStartMakesTheFolderAndAnOpenableDatabase();
    void laterStartsKeepTheRecords();
    void workingDirectoryDatabaseWins();
    void unmakeableFolderFallsBackToTheWorkingDirectory();
};

void TestDatabaseLocation::dataFolderFollowsSettingsThenEnvironment_data()
{
    QTest::addColumn<QString>("configured"); // "[Database] folder=", empty for none
    QTest::addColumn<QString>("dataHome");   // $XDG_DATA_HOME below the home folder, empty for unset
    QTest::addColumn<QString>("expected");   // below the home folder
    // Precedence: a non-blank setting first, then $XDG_DATA_HOME with the program's folder
    // appended, then .local/share under home.
    QTest::newRow("default") << ""
                             << ""
                             << ".local/share/gpl-attest";
    QTest::newRow("XDG_DATA_HOME") << ""
                                   << "data"
                                   << "data/gpl-attest";
    // "@" becomes the home path before the setting is written, so this row's setting is absolute.
    QTest::newRow("settings win over XDG_DATA_HOME") << "@/records"
                                                     << "data"
                                                     << "records";
    // A relative setting and one starting with "~" both resolve under the home folder.
    QTest::newRow("relative setting is under home") << "Atelier/base"
                                                    << ""
                                                    << "Atelier/base";
    QTest::newRow("tilde setting") << "~/Atelier"
                                   << ""
                                   << "Atelier";
    // Whitespace alone counts as no setting and gives the default folder.
    QTest::newRow("blank setting is no setting") << "  "
                                                 << ""
                                                 << ".local/share/gpl-attest";
}

void TestDatabaseLocation::dataFolderFollowsSettingsThenEnvironment()
{
    QFETCH(QString, configured);
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);
    TemporaryHome home;
    QVERIFY(home.isValid());
    if (!configured.isEmpty())
        home.setConfiguredFolder(configured.replace(QLatin1Char('@'), home.path()));
    // TemporaryHome unset this variable. Setting it here lasts until the fixture's destructor
    // restores the old value.
    if (!dataHome.isEmpty())
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QLatin1Char('/') + dataHome));
    QCOMPARE(DatabaseLocation::dataFolder(), home.path() + QLatin1Char('/') + expected);
}

void TestDatabaseLocation::firstStartMakesTheFolderAndAnOpenableDatabase()
{
    TemporaryHome home;
    // The working directory holds no database, so the data folder is the only place left to create
    // one.
    TestDatabase workingDirectory(TestDatabase::Content::NoDatabase);
    QVERIFY(home.isValid() && workingDirectory.isValid());

    const DatabaseLocation location = DatabaseLocation::resolve(DatabaseLocation::Creation::MakeDatabase);
    QCOMPARE(location.source(), DatabaseLocation::Source::DataFolder);
    QVERIFY2(location.problem().isEmpty(), qPrintable(location.problem()));
    QCOMPARE(location.filePath(), home.defaultDataFolder() + QStringLiteral("/gpl_database.mdb"));
    // The database was made in the data folder only; the working directory's database path still
    // does not exist.
    QVERIFY(!QFile::exists(workingDirectory.path()));

    // The same database the companion tool's init makes: keyed, with the table and its search index.
    SqlCipherStore store(location.filePath());
    DbError error;
    // An insert, then a prefix search that returns that one row, shows the new file takes the
    // store's password and has what the search needs.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    QList<AttestationRecord> rows;
    QVERIFY2(store.fetchPage(SqlCipherStore::Search::OwnerPrefix, QStringLiteral("own"), 0, 10, &rows, &error),
             qPrintable(error.text()));
    QCOMPARE(rows.size(), 1);
}

void TestDatabaseLocation::laterStartsKeepTheRecords()
{
    TemporaryHome home;
    TestDatabase workingDirectory(TestDatabase::Content::NoDatabase);
    const QString file = DatabaseLocation::resolve(DatabaseLocation::Creation::MakeDatabase).filePath();
    {
        SqlCipherStore store(file);
        DbError error;
        QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(7), &error), qPrintable(error.text()));
    }
    const DatabaseLocation again = DatabaseLocation::resolve(DatabaseLocation::Creation::MakeDatabase);
    QCOMPARE(again.source(), DatabaseLocation::Source::DataFolder);
    QCOMPARE(again.filePath(), file);
    SqlCipherStore store(again.filePath());
    QString number;
    DbError error;
    // The record numbered 7, written through the first store, is read back as the last number.
    QVERIFY2(store.selectLastNumber(&number, &error), qPrintable(error.text()));
    QCOMPARE(number, QStringLiteral("7-2020"));
}

void TestDatabaseLocation::workingDirectoryDatabaseWins()
{
    TemporaryHome home;
    TestDatabase workingDirectory; // holds an empty database
    const DatabaseLocation location = DatabaseLocation::resolve(DatabaseLocation::Creation::MakeDatabase);
    QCOMPARE(location.source(), DatabaseLocation::Source::WorkingDirectory);
    QCOMPARE(location.filePath(), workingDirectory.path());
    // Nothing is made in the data folder while the working directory has the records.
    QVERIFY(!QFile::exists(home.defaultDataFolder()));
}

void TestDatabaseLocation::unmakeableFolderFallsBackToTheWorkingDirectory()
{
    TemporaryHome home;
    TestDatabase workingDirectory(TestDatabase::Content::NoDatabase);
    // A regular file stands where the configured path needs a folder, so the folder cannot be
    // made.
    QFile blocker(home.path() + QStringLiteral("/not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    home.setConfiguredFolder(blocker.fileName() + QStringLiteral("/gpl-attest"));

    const DatabaseLocation location = DatabaseLocation::resolve(DatabaseLocation::Creation::MakeDatabase);
    QCOMPARE(location.source(), DatabaseLocation::Source::Unavailable);
    QVERIFY(!location.problem().isEmpty());
    // The path still points into the working directory, but nothing is created there while the
    // location is unavailable.
    QCOMPARE(location.filePath(), workingDirectory.path());
    QVERIFY(!QFile::exists(workingDirectory.path()));
}

GPL_TEST_MAIN(TestDatabaseLocation)
#include "TestDatabaseLocation.moc"
