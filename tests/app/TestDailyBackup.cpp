/*
 * Runs the whole program against a throwaway database to check the backup taken at start-up. It
 * covers a verified copy named after the clock's day, a red failure line that stays, the text that
 * names the copy to restore after damage, a wrong clock that keeps every old copy, and restore
 * refused while the program holds its lock. Each test gets a fresh box recorder and fixed clock
 * from init. Each test also waits on the DailyBackup signals, because the backup only starts once
 * the event loop runs.
 */
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "app/DailyBackup.h"
#include "entry/EntryWindow.h"
#include "files/Backup.h"
#include "files/DatabaseCheck.h"
#include "files/DatabaseLock.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <climits>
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
    void wrongClockKeepsEveryCopyAndSaysWhy_data();
    void wrongClockKeepsEveryCopyAndSaysWhy();
    void restoreIsRefusedWhileTheProgramRuns();

private:
    std::optional<BoxRecorder> m_boxes;
    std::optional<FixedClock> m_clock;
};

void TestDailyBackup::init()
{
    // Fresh for each test, so recorded boxes and clock changes never carry into the next test.
    m_boxes.emplace();
    m_clock.emplace(QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30)));
}

void TestDailyBackup::cleanup()
{
    // Released in the reverse order of init.
    m_clock.reset();
    m_boxes.reset();
}

void TestDailyBackup::startingTheProgramLeavesAVerifiedCopy()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    {
        // The writer lives in its own block, so it is gone before Application opens the database.
        SqlCipherStore writer;
        DbError error;
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    }
    Application app;
    QSignalSpy done(&app.dailyBackup(), &DailyBackup::succeeded);
    app.entryWindow().show();
    QVERIFY(!app.dailyBackup().isRunning()); // nothing starts before the event loop runs
    // Waits at most 20 s of real time. The signal's first argument is the path of the copy.
    QVERIFY(done.wait(20000));
    const QString copy = db.directory() + QStringLiteral("/backups/gpl_database-2026-12-11.mdb");
    QCOMPARE(done.first().first().toString(), copy);
    DatabaseCheck::Report report;
    DbError error;
    // The copy must open with the store's password, still carry the search index and hold the one
    // inserted row.
    QVERIFY2(DatabaseCheck::verify(copy, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required, &report,
                                   &error),
             qPrintable(error.text()));
    QCOMPARE(report.rows, 1);
    // After a success the status line stays hidden.
    QVERIFY(!app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"))->isVisible());
}

void TestDailyBackup::failureIsShownInRedAndStays()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    { // a file where the folder should be
        // A regular file named backups stops the backup folder from being made, which forces the
        // failure path.
        QFile blocker(db.directory() + QStringLiteral("/backups"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Application app;
    QSignalSpy failed(&app.dailyBackup(), &DailyBackup::failed);
    app.entryWindow().show();
    QVERIFY(failed.wait(20000));
    auto* status = app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"));
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().startsWith(QStringLiteral("Sauvegarde impossible : impossible de créer le dossier ")),
             qPrintable(status->text()));
    QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::red));
    QTest::qWait(3300); // longer than the status line's usual three seconds
    // Still visible afterwards, so the failure text outlives the timer that hides ordinary
    // messages.
    QVERIFY(status->isVisible());
    QVERIFY(app.entryWindow().isVisible()); // nothing blocked
}

void TestDailyBackup::damagedDatabaseNamesTheCopyToRestore()
{
    // With no damage, the reason comes back unchanged and the copy argument is not used.
    QCOMPARE(DailyBackup::failureText(QStringLiteral("disque plein"), false, {}), QStringLiteral("disque plein"));
    TestDatabase db;
    QVERIFY(db.isValid());
    // The reason goes in parentheses, and the last valid copy is named relative to the database
    // folder.
    QCOMPARE(DailyBackup::failureText(QStringLiteral("x is damaged"), true,
                                      db.directory() + QStringLiteral("/backups/gpl_database-2026-12-10.mdb")),
             QStringLiteral("base de données endommagée (x is damaged) ; dernière sauvegarde valide : "
                            "backups/gpl_database-2026-12-10.mdb"));
    // Damage with no valid copy says so, instead of naming a path.
    QCOMPARE(DailyBackup::failureText(QStringLiteral("x"), true, {}),
             QStringLiteral("base de données endommagée (x) ; aucune sauvegarde valide"));
}

void TestDailyBackup::wrongClockKeepsEveryCopyAndSaysWhy_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");
    // One row puts the clock years after the newest copy and the other before it. The expected
    // texts differ in how they describe that copy.
    QTest::newRow("ten years ahead") << QDate(2036, 12, 11)
                                     << QStringLiteral(
                                            "Horloge à vérifier : 11/12/2036, dernière copie du 10/12/2026 ; "
                                            "copies gardées / تحقق من ساعة الجهاز، لم تحذف أي نسخة");
    QTest::newRow("one year back") << QDate(2025, 12, 11)
                                   << QStringLiteral("Horloge à vérifier : 11/12/2025, copie du 10/12/2026 plus "
                                                     "récente ; copies gardées / تحقق من ساعة الجهاز، لم تحذف أي نسخة");
}

void TestDailyBackup::wrongClockKeepsEveryCopyAndSaysWhy()
{
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    m_clock->set(QDateTime(today, QTime(8, 0)));
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString folder = db.directory() + QStringLiteral("/backups");
    QVERIFY(QDir().mkpath(folder));
    // A copy a day for 40 days and one a month before: more than the rotation keeps with a right clock.
    QStringList copies;
    // This loop makes 40 daily names, 30 in one month and 10 in the next, ending the day before
    // the date init sets. The next loop adds ten mid-month names, so 50 in all. Each file is
    // opened for writing and closed at once, so each is empty.
    for (QDate d(2026, 11, 1); d <= QDate(2026, 12, 10); d = d.addDays(1))
        copies << QStringLiteral("gpl_database-%1.mdb").arg(d.toString(Qt::ISODate));
    for (int m = 1; m <= 10; ++m)
        copies << QStringLiteral("gpl_database-2026-%1-15.mdb").arg(m, 2, 10, QLatin1Char('0'));
    for (const QString& name : std::as_const(copies)) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Application app;
    QSignalSpy done(&app.dailyBackup(), &DailyBackup::succeeded);
    app.entryWindow().show();
    QVERIFY(done.wait(20000));
    QStringList left = QDir(folder).entryList(QDir::Files);
    // removeOne fails for any old copy that was deleted. What is left afterwards must be exactly
    // the one copy made for the row's date.
    for (const QString& name : std::as_const(copies))
        QVERIFY2(left.removeOne(name), qPrintable(name + QStringLiteral(" was removed")));
    QCOMPARE(left, QStringList{QStringLiteral("gpl_database-%1.mdb").arg(today.toString(Qt::ISODate))});
    auto* status = app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"));
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), expected);
    // Read whole on the status line, not cut at its right edge nor at its foot (a long text breaks into lines).
    const QRect textRect = status->fontMetrics().boundingRect(QRect(0, 0, status->contentsRect().width(), INT_MAX),
                                                              Qt::TextWordWrap, status->text());
    // Lays the text out wrapped at the line's content width with unbounded height. The result must
    // fit both that width and the height the line was given.
    QVERIFY2(textRect.width() <= status->contentsRect().width() && textRect.height() <= status->contentsRect().height(),
             qPrintable(QStringLiteral("%1 x %2 px of text on %3 x %4 px")
                            .arg(textRect.width())
                            .arg(textRect.height())
                            .arg(status->contentsRect().width())
                            .arg(status->contentsRect().height())));
}

void TestDailyBackup::restoreIsRefusedWhileTheProgramRuns()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore writer;
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    }
    const QString copy = db.directory() + QStringLiteral("/copy.mdb");
    qint64 rows = 0;
    // The source for restore, taken while the program is closed; rows receives the copied row
    // count.
    QVERIFY2(Backup::copyTo(db.path(), copy, SqlCipherStore::password(), &rows, nullptr, &error),
             qPrintable(error.text()));
    Backup::RestoreResult result;
    {
        Application app;
        app.entryWindow().show();
        // While Application is alive, restore fails, and the error must name the lock file of the
        // database.
        QVERIFY(!Backup::restore(db.path(), copy, SqlCipherStore::password(), QDateTime::currentDateTime(), &result,
                                 &error));
        QVERIFY2(error.text().contains(QStringLiteral("fermez d’abord le programme")), qPrintable(error.text()));
        QVERIFY2(error.text().contains(DatabaseLock::lockPathFor(db.path())), qPrintable(error.text()));
        // Refused before any change: nothing is kept aside and no before-restore file appears in
        // the database folder.
        QVERIFY(result.keptAs.isEmpty());
        QCOMPARE(QDir(db.directory()).entryList({QStringLiteral("*before-restore*")}, QDir::Files), QStringList());
    }
    // Closed, the program no longer stands in the way, nor leaves its lock file behind.
    QVERIFY2(
        Backup::restore(db.path(), copy, SqlCipherStore::password(), QDateTime::currentDateTime(), &result, &error),
        qPrintable(error.text()));
    QVERIFY(!QFile::exists(DatabaseLock::lockPathFor(db.path())));
}

GPL_TEST_MAIN(TestDailyBackup)
#include "TestDailyBackup.moc"
