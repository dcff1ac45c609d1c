/*
 * Checks how start-up handles a database whose structure version differs from
 * Schema::currentVersion. An older file is copied and then upgraded, a newer one is left
 * unwritten, a current one passes without a word, and each notice appears in Label14 with no
 * message box. A raw Connection changes the version before the Application starts, and the file is
 * reopened afterwards to read the version and count the copies. A second test starts a
 * StoreOpening before installing a translator and checks that the notice is worded through that
 * translator once the windows are up.
 */
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "entry/EntryWindow.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QLabel>
#include <QTranslator>
#include <optional>

namespace {

/// Marks every text of the start-up's own messages, to tell when they were worded.
class MarkingTranslator : public QTranslator
{
public:
    static QString marker() { return QStringLiteral("[marked] "); }
    // Returning false makes Qt keep this translator in its lookup even though it loads no
    // catalogue.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // Only texts in the "Application" context get the marker; an empty result for any other
        // context means no translation, so those texts keep their source wording.
        return qstrcmp(context, "Application") == 0 ? marker() + QString::fromUtf8(sourceText) : QString();
    }
};

} // namespace

/// What the program does at start-up with a database file of another structure version.
class TestStartupVersion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileOfAnotherVersion_data();
    void fileOfAnotherVersion();
    void noticeIsWordedWhenTheWindowsAreUp();
};

void TestStartupVersion::fileOfAnotherVersion_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("versionAfter");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("status");
    // Dropping Workshop_Identity and setting user_version to 0 makes the file look older; the
    // expected copy name carries the fixed clock's time.
    QTest::newRow("older: upgraded after a copy")
        << QStringLiteral("DROP TABLE Workshop_Identity; PRAGMA user_version = 0;") << Schema::currentVersion << 1
        << QStringLiteral("Base mise à jour de la version 1 à la version %1 ; copie d'avant : "
                          "gpl_database.mdb.before-upgrade-20261213-021000")
               .arg(Schema::currentVersion);
    // Version 9 is above the current version, so the file must be neither upgraded nor copied.
    QTest::newRow("newer: left alone, nothing written")
        << QStringLiteral("PRAGMA user_version = 9;") << 9 << 0
        << QStringLiteral("Base faite par un programme plus récent (version 9, ce programme : %1) : rien n'y sera "
                          "écrit ; installez le programme récent")
               .arg(Schema::currentVersion);
    // A null sql skips the change entirely, and a null status expects no notice.
    QTest::newRow("current: nothing said") << QString() << Schema::currentVersion << 0 << QString();
}

void TestStartupVersion::fileOfAnotherVersion()
{
    QFETCH(QString, sql);
    QFETCH(int, versionAfter);
    QFETCH(int, copies);
    QFETCH(QString, status);
    BoxRecorder boxes;
    FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(2, 10)));
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    if (!sql.isEmpty()) {
        Connection connection;
        // ExistingOnly makes a missing file an error, rather than creating a new one.
        QVERIFY2(connection.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     connection.exec(sql, &error),
                 qPrintable(error.text()));
    }
    {
        Application app;
        app.entryWindow().show();
        auto* line = app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"));
        QVERIFY(line);
        // With no notice expected, the line may be hidden or shown with empty text.
        if (status.isEmpty())
            QVERIFY2(!line->isVisible() || line->text().isEmpty(), qPrintable(line->text()));
        else
            QVERIFY2(line->isVisible() && line->text().startsWith(status), qPrintable(line->text()));
    }
    // None of the three cases may raise a box; each speaks only through the line.
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    Connection connection;
    int version = 0;
    QVERIFY2(connection.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                 Schema::readVersion(connection, &version, &error),
             qPrintable(error.text()));
    QCOMPARE(version, versionAfter);
    // Copies are counted by name pattern in the database's folder: one for an upgrade, none
    // otherwise.
    QCOMPARE(QDir(db.directory()).entryList({QStringLiteral("gpl_database.mdb.before-upgrade-*")}).size(), copies);
}

void TestStartupVersion::noticeIsWordedWhenTheWindowsAreUp()
{
    // main() starts the opening before Qt and its catalogues are there: what the opening found is worded
    // later, in the catalogue the windows got.
    BoxRecorder boxes;
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        Connection connection;
        QVERIFY2(connection.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     connection.exec(QStringLiteral("PRAGMA user_version = 9;"), &error),
                 qPrintable(error.text()));
    }
    // The opening is started from the process arguments before any translator exists, as main()
    // does.
    StoreOpening opening(QCoreApplication::arguments());
    // The pause lets the opening's thread finish reading the version before the translator is
    // installed.
    QTest::qWait(3000); // time for the opening's thread to read the version
    MarkingTranslator marking;
    QVERIFY(QCoreApplication::installTranslator(&marking));
    {
        // The finished opening is handed to the Application instead of being started again.
        Application app(std::move(opening));
        app.entryWindow().show();
        auto* line = app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"));
        // A marked "Database" prefix shows the notice was worded only now, through the translator
        // installed after the opening.
        QVERIFY2(line->isVisible() && line->text().startsWith(MarkingTranslator::marker() + QStringLiteral("Database")),
                 qPrintable(line->text()));
    }
    // The translator is a local object, so it is removed before it is destroyed at the end of this
    // function.
    QCoreApplication::removeTranslator(&marking);
}

GPL_TEST_MAIN(TestStartupVersion)
#include "TestStartupVersion.moc"
