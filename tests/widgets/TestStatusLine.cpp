/*
 * Tests StatusLine and its OneShotTimer. The timer starts a full interval only when it is stopped.
 * A message shows the line in its colour until the timer's single tick hides it and stops the
 * timer. A second message changes the text and colour without restarting the countdown. A message
 * too big for the room given to setRoom is wrapped, or else shortened, so that it stays inside
 * that room. The timing checks bound elapsed time from below only, because a busy machine makes
 * waits longer and never shorter.
 */
#include "TestEnvironment.h"

#include "widgets/OneShotTimer.h"
#include "widgets/StatusLine.h"

#include <QSignalSpy>

class TestStatusLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timerEnableKeepsRunningCountdown();
    void messageShownThenHiddenAtTick();
    void secondMessageKeepsFirstCountdown();
    void longMessageKeepsToItsRoom_data();
    void longMessageKeepsToItsRoom();
};

void TestStatusLine::timerEnableKeepsRunningCountdown()
{
    // A 10000 ms interval that does not run until enable is called.
    OneShotTimer timer(10000);
    QVERIFY(!timer.isRunning());
    timer.enable();
    const int first = timer.remainingTime();
    // Just after enable nearly the whole interval remains; the 1000 ms margin covers the time
    // between the two calls.
    QVERIFY(first > 9000);
    // Only lower bounds on the time that passed: a busy machine makes the waits longer, never shorter.
    QTest::qWait(1000);
    // Enabling a running timer again must leave its countdown alone. For example, if first is
    // 9998, then after the 1000 ms wait kept can be at most 8998.
    timer.enable();
    const int kept = timer.remainingTime();
    QVERIFY2(kept <= first - 1000, "enabling a running timer must not restart it");

    timer.disable();
    QVERIFY(!timer.isRunning());
    // After disable, enable starts over from 10000 ms, so the remaining time is larger than kept
    // was.
    timer.enable();
    QVERIFY2(timer.remainingTime() > kept, "enabling a stopped timer starts a full interval");
}

void TestStatusLine::messageShownThenHiddenAtTick()
{
    QWidget form;
    // A 30 ms interval, so the hide at the tick comes well within QTRY_VERIFY's default wait.
    StatusLine line(&form, 30);
    QVERIFY(line.isHidden());
    // Counts the ticked signals; exactly one is expected for one message.
    QSignalSpy ticks(line.timer(), &OneShotTimer::ticked);

    line.showMessage(QStringLiteral("Enregistré avec success"), QColor(0, 128, 0));
    QVERIFY(!line.isHidden());
    QCOMPARE(line.text(), QStringLiteral("Enregistré avec success"));
    QCOMPARE(line.palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The line takes a size for its text when it is shown.
    QVERIFY(line.width() > 0);

    QTRY_VERIFY(line.isHidden());
    // One tick and a stopped timer afterwards: the timer fires once per start.
    QCOMPARE(ticks.size(), 1);
    QVERIFY(!line.timer()->isRunning());

    // The next message starts the stopped timer again.
    line.showMessage(QStringLiteral("Tous les champs doivent etre remplis"), QColor(255, 0, 0));
    QVERIFY(!line.isHidden());
    // The second message restarted the stopped timer, so the countdown runs again.
    QVERIFY(line.timer()->isRunning());
    QTRY_VERIFY(line.isHidden());
}

void TestStatusLine::secondMessageKeepsFirstCountdown()
{
    QWidget form;
    // A 10000 ms interval keeps the line shown across the 100 ms wait.
    StatusLine line(&form, 10000);
    line.showMessage(QStringLiteral("Tous les champs doivent etre remplis"), QColor(255, 0, 0));
    const int first = line.timer()->remainingTime();
    QTest::qWait(100);
    line.showMessage(QStringLiteral("Enregistré avec success"), QColor(0, 128, 0));
    QCOMPARE(line.text(), QStringLiteral("Enregistré avec success"));
    QCOMPARE(line.palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // The test waited 100 ms and allows 10 ms of slack, so a kept countdown is at most first - 90.
    // A restarted timer would be back near 10000, above that bound.
    QVERIFY2(line.timer()->remainingTime() <= first - 90, "the second message is hidden at the first tick");
}

void TestStatusLine::longMessageKeepsToItsRoom_data()
{
    // The leading " / " makes the Arabic part the second half of a French-then-Arabic message.
    const QString arabic = QStringLiteral(" / تعذر إنشاء النسخة الاحتياطية");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shownWhole");
    // shownWhole says whether the text must appear unchanged (it fits, wrapped if need be) or
    // shortened.
    QTest::newRow("one line") << QStringLiteral("Enregistré avec success / تم حفظ البيانات بنجاح") << true;
    QTest::newRow("two lines") << QStringLiteral(
                                      "Sauvegarde impossible : cannot create the folder /tmp/tmp.1uTOZC5LFR/backups") +
                                      arabic
                               << true;
    // Too long for the room even when wrapped, so it must be shortened.
    QTest::newRow("more than the room holds")
        << QStringLiteral("Sauvegarde impossible : base de données endommagée (file is not a database) ; dernière "
                          "sauvegarde valide : backups/gpl_database-2026-12-10.mdb, in a folder with a rather long "
                          "name under the home folder of the user, on a disk mounted far away under a path that "
                          "nobody would type twice, /media/workshop/shared/attestations/2026/decembre") +
               arabic
        << false;
}

void TestStatusLine::longMessageKeepsToItsRoom()
{
    QFETCH(QString, text);
    QFETCH(bool, shownWhole);
    QWidget form;
    // The form is larger than the room, so only setRoom limits the line's size.
    form.resize(700, 200);
    StatusLine line(&form, 10000);
    line.move(20, 10);
    const QSize room(533, 54); // the entry window's
    line.setRoom(room);
    line.showMessage(text, Qt::red);
    // The line's own box stays within the room on both axes.
    QVERIFY2(line.width() <= room.width() && line.height() <= room.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(line.width()).arg(line.height())));
    // Every character shown is drawn inside the line.
    const QRect drawn =
        line.fontMetrics().boundingRect(QRect(QPoint(), line.contentsRect().size()), Qt::TextWordWrap, line.text());
    // Lays the shown text out with word wrap in the contents rectangle and checks that the result
    // does not spill past it.
    QVERIFY2(drawn.width() <= line.contentsRect().width() && drawn.height() <= line.contentsRect().height(),
             qPrintable(QStringLiteral("%1 x %2 drawn").arg(drawn.width()).arg(drawn.height())));
    // A line broken in several hides what the window draws under it.
    QCOMPARE(line.autoFillBackground(), line.wordWrap());
    // A message that fits keeps its exact text and sets no tooltip.
    if (shownWhole) {
        QCOMPARE(line.text(), text);
        QVERIFY(line.toolTip().isEmpty());
    } else {
        // Shortened in the middle: the lead and the Arabic line stay, the tooltip has it all.
        QVERIFY(line.text().size() < text.size());
        // After shortening in the middle, the line still starts with the French lead and ends with
        // the end of the Arabic part.
        QVERIFY2(line.text().startsWith(QStringLiteral("Sauvegarde impossible")), qPrintable(line.text()));
        QVERIFY2(line.text().endsWith(QStringLiteral("النسخة الاحتياطية")), qPrintable(line.text()));
        // The tooltip carries the full message that the line could not show.
        QCOMPARE(line.toolTip(), text);
    }
    // The next short message is whole again, on one line.
    line.showMessage(QStringLiteral("Enregistré avec success"), QColor(0, 128, 0));
    // A short message after a long one undoes the shortening, the tooltip and the wrapping.
    QCOMPARE(line.text(), QStringLiteral("Enregistré avec success"));
    QVERIFY(line.toolTip().isEmpty());
    QVERIFY(!line.wordWrap());
}

GPL_TEST_MAIN(TestStatusLine)
#include "TestStatusLine.moc"
