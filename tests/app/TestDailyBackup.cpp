#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "app/DailyBackup.h"
#include "entry/EntryWindow.h"
#include "store/DatabaseCheck.h"
#include "store/RecordStore.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <optional>

class TestDailyBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startingTheProgramLeavesAVerifiedCopy();
    void failureIsShownInRedAndStays();
    void damagedDatabaseNamesTheCopyToRestore();

private:
    std::optional<BoxRecorder> m_boxes;
    std::optional<FixedClock> m_clock;
};

void TestDailyBackup::init()
{
    m_boxes.emplace();
    m_clock.emplace(QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30)));
}

void TestDailyBackup::cleanup()
{
    m_clock.reset();
    m_boxes.reset();
}

void TestDailyBackup::startingTheProgramLeavesAVerifiedCopy()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    {
        RecordStore writer;
        DbError error;
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.message));
    }
    Application app;
    QSignalSpy done(&app.dailyBackup(), &DailyBackup::succeeded);
    app.entryWindow().show();
    QVERIFY(!app.dailyBackup().isRunning()); // nothing starts before the event loop runs
    QVERIFY(done.wait(20000));
    const QString copy = db.directory() + QStringLiteral("/backups/gpl_database-2026-12-11.mdb");
    QCOMPARE(done.first().first().toString(), copy);
    DatabaseCheck::Report report;
    DbError error;
    QVERIFY2(
        DatabaseCheck::verify(copy, RecordStore::password(), DatabaseCheck::SearchIndexRule::Required, &report, &error),
        qPrintable(error.message));
    QCOMPARE(report.rows, 1);
    QVERIFY(!app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"))->isVisible());
}

void TestDailyBackup::failureIsShownInRedAndStays()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    { // a file where the folder should be
        QFile blocker(db.directory() + QStringLiteral("/backups"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Application app;
    QSignalSpy failed(&app.dailyBackup(), &DailyBackup::failed);
    app.entryWindow().show();
    QVERIFY(failed.wait(20000));
    auto* status = app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"));
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().startsWith(QStringLiteral("Sauvegarde impossible : cannot create the folder")),
             qPrintable(status->text()));
    QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::red));
    QTest::qWait(3300); // longer than the status line's usual three seconds
    QVERIFY(status->isVisible());
    QVERIFY(app.entryWindow().isVisible()); // nothing blocked
}

void TestDailyBackup::damagedDatabaseNamesTheCopyToRestore()
{
    QCOMPARE(DailyBackup::failureText(QStringLiteral("disque plein"), false, {}), QStringLiteral("disque plein"));
    TestDatabase db;
    QVERIFY(db.isValid());
    QCOMPARE(DailyBackup::failureText(QStringLiteral("x is damaged"), true,
                                      db.directory() + QStringLiteral("/backups/gpl_database-2026-12-10.mdb")),
             QStringLiteral("base de données endommagée (x is damaged) ; dernière sauvegarde valide : "
                            "backups/gpl_database-2026-12-10.mdb"));
    QCOMPARE(DailyBackup::failureText(QStringLiteral("x"), true, {}),
             QStringLiteral("base de données endommagée (x) ; aucune sauvegarde valide"));
}

GPL_TEST_MAIN(TestDailyBackup)
#include "TestDailyBackup.moc"
