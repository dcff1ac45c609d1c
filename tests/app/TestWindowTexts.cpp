// The windows' own messages read in French (with their Arabic line where the window's other messages have
// one) through the program's catalogue.
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "app/DailyBackup.h"
#include "entry/EntryWindow.h"
#include "maintenance/RecordEditor.h"
#include "maintenance/RecordHistoryDialog.h"
#include "records/RecordHistory.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include <climits>
#include <optional>

namespace {

// Selects which window's message a data row drives; ownMessagesAreFrench switches on it to call
// the matching helper.
enum class Scenario { BackupFailure, DiscardQuestion, HistoryUnreadable };

/// What a window showed: its text, and what follows the window's own lead there (a reason or the store's
/// sentence), learnt from the layer that produced it.
struct Shown
{
    QString text;
    // Empty when the message carries nothing from another layer, as for the discard question; the
    // expected text then reduces to lead plus tail.
    QString detail;
};

/// The box the program shows, read and answered "No" by its button as a person would click it.
struct SeenBox
{
    QString title;
    QString text;
    // Sorted after reading, so the comparison does not depend on the order in which the box lays
    // out its buttons.
    QStringList captions;
};

// Polls every 10 ms through the event loop, up to 500 times (about five seconds), then gives up
// silently and leaves seen unchanged. It is armed before the action that opens the box: a modal
// box that runs its own loop keeps that action from returning until someone answers, and the timer
// still fires inside that loop.
void answerNextBoxNo(SeenBox* seen, int triesLeft = 500)
{
    QTimer::singleShot(10, [seen, triesLeft] {
        // Yields null when no modal widget is up or when the modal widget is not a message box;
        // both cases retry.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                answerNextBoxNo(seen, triesLeft - 1); // not up yet
            return;
        }
        // Title, text and captions are read before the click, because the click closes the box.
        seen->title = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton* button : box->buttons())
            seen->captions << button->text();
        seen->captions.sort();
        // Clicking the No button, rather than calling a method, tests the editor's own handling of
        // the answer.
        box->button(QMessageBox::No)->click();
    });
}

} // namespace

// Registering the enum lets Scenario serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Scenario)

class TestWindowTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ownMessagesAreFrench_data();
    void ownMessagesAreFrench();

private:
    Shown backupFailure();
    Shown discardQuestion();
    Shown historyUnreadable();

    // Held in optionals so that init builds a fresh clock and database for every data row and
    // cleanup destroys them in the reverse order, database first.
    std::optional<FixedClock> m_clock;
    std::optional<TestDatabase> m_db;
    SeenBox m_box;
};

void TestWindowTexts::init()
{
    m_clock.emplace(QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30)));
    m_db.emplace();
    QVERIFY(m_db->isValid());
    // Cleared so a row never compares a title or captions left over from an earlier row.
    m_box = {};
}

void TestWindowTexts::cleanup()
{
    m_db.reset();
    m_clock.reset();
}

// Each row gives the French lead and, where the window has one, the Arabic tail. The test expects
// the shown text to be exactly lead + detail + tail.
void TestWindowTexts::ownMessagesAreFrench_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("tail");
    QTest::newRow("backup failure on the entry window's status line")
        << Scenario::BackupFailure << QStringLiteral("Sauvegarde impossible : ")
        << QStringLiteral(" / تعذر إنشاء النسخة الاحتياطية");
    QTest::newRow("editor's question, a box with Yes and No")
        << Scenario::DiscardQuestion
        << QStringLiteral("Abandonner les modifications non enregistrées ?\nهل تريد التخلي عن التعديلات غير المحفوظة ؟")
        << QString();
    QTest::newRow("history's lead before the store's sentence")
        << Scenario::HistoryUnreadable << QStringLiteral("Historique illisible : ") << QString();
}

void TestWindowTexts::ownMessagesAreFrench()
{
    QFETCH(Scenario, scenario);
    QFETCH(QString, lead);
    QFETCH(QString, tail);
    Shown shown;
    switch (scenario) {
    case Scenario::BackupFailure:
        shown = backupFailure();
        break;
    case Scenario::DiscardQuestion:
        shown = discardQuestion();
        QCOMPARE(m_box.title, QStringLiteral("Attention"));
        QCOMPARE(m_box.captions, (QStringList{QStringLiteral("&Non"), QStringLiteral("&Oui")}));
        break;
    case Scenario::HistoryUnreadable:
        shown = historyUnreadable();
        break;
    }
    // A helper that failed through qFail has already recorded the failure; returning here avoids a
    // second, misleading comparison against an empty or partial Shown.
    if (QTest::currentTestFailed())
        return;
    // Worked example for the backup row: if DailyBackup::failed carried reason R, the status line
    // must read "Sauvegarde impossible : ", then R, then the Arabic tail, with nothing else around
    // them.
    QCOMPARE(shown.text, lead + shown.detail + tail);
}

Shown TestWindowTexts::backupFailure()
{
    { // a file where the backups' folder should be
        // A plain file takes the path of the backups folder, so the daily backup cannot create
        // that folder and fails. If the file cannot be made, the helper returns an empty Shown,
        // and that cannot equal the non-empty lead.
        QFile blocker(m_db->directory() + QStringLiteral("/backups"));
        if (!blocker.open(QIODevice::WriteOnly))
            return {};
    }
    BoxRecorder boxes;
    Application app;
    // The spy is connected before the window is shown, so a failure emitted while the window
    // starts is still counted.
    QSignalSpy failed(&app.dailyBackup(), &DailyBackup::failed);
    app.entryWindow().show();
    // wait() runs the event loop for up to 20 seconds until the signal arrives.
    if (!failed.wait(20000)) {
        QTest::qFail("the backup did not fail", __FILE__, __LINE__);
        return {};
    }
    auto* line = app.entryWindow().findChild<QLabel*>(QStringLiteral("Label14"));
    auto* credits = app.entryWindow().findChild<QWidget*>(QStringLiteral("Panel2"));
    auto* browsePanel = app.entryWindow().findChild<QWidget*>(QStringLiteral("Panel4"));
    // The reason names a folder: the message is long, yet read whole, left of the credits panel and above the
    // browse button's panel, over the rule between them.
    const QRect shownRect = line->fontMetrics().boundingRect(QRect(0, 0, line->contentsRect().width(), INT_MAX),
                                                             Qt::TextWordWrap, line->text());
    // Fails when the line is hidden, reaches into the credits panel, needs more room than its
    // contents rectangle in either direction once wrapped, reaches the browse panel, or wraps
    // without painting its own background.
    if (!line->isVisible() || line->geometry().right() >= credits->x() ||
        shownRect.width() > line->contentsRect().width() || shownRect.height() > line->contentsRect().height() ||
        line->geometry().bottom() >= browsePanel->y() || (line->wordWrap() && !line->autoFillBackground())) {
        // The message gives the line's geometry, the text's wrapped size and both neighbours'
        // edges, so a failure shows where the line ended up.
        QTest::qFail(qPrintable(QStringLiteral("status line %1,%2 %3x%4 (text %5x%6) beside the credits at %7 and "
                                               "above the panel at %8, its background painted when broken in lines")
                                    .arg(line->x())
                                    .arg(line->y())
                                    .arg(line->width())
                                    .arg(line->height())
                                    .arg(shownRect.width())
                                    .arg(shownRect.height())
                                    .arg(credits->x())
                                    .arg(browsePanel->y())),
                     __FILE__, __LINE__);
    }
    // The detail is the first argument of the first failed signal, taken as the reason string that
    // the status line must embed.
    return {line->text(), failed.first().first().toString()};
}

Shown TestWindowTexts::discardQuestion()
{
    SqlCipherStore store;
    RecordEditor editor;
    editor.setStore(&store);
    AttestationRecord record = TestDatabase::sampleRecord(1);
    record.id = 1;
    editor.fillFields(record);
    editor.show();
    // Typing into Edit2 leaves an unsaved change, so Escape raises the discard question instead of
    // simply closing.
    editor.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("CHANGED"));
    // Armed before the key press, because the box appears during that press.
    answerNextBoxNo(&m_box);
    QTest::keyClick(&editor, Qt::Key_Escape);
    // "Non" keeps the editor and what was typed.
    if (!editor.isVisible())
        QTest::qFail("the editor closed on No", __FILE__, __LINE__);
    return {m_box.text, {}};
}

Shown TestWindowTexts::historyUnreadable()
{
    // Not a database: every statement fails with the store's own sentence.
    QFile garbage(m_db->path());
    // Overwrites the database with 8192 'x' bytes. A failed open or a short write ends the helper
    // with an empty Shown.
    if (!garbage.open(QIODevice::WriteOnly | QIODevice::Truncate) || garbage.write(QByteArray(8192, 'x')) != 8192)
        return {};
    garbage.close();
    SqlCipherStore store;
    DbError error;
    QList<RecordHistory::Entry> entries;
    // The history is read directly first, which proves the file cannot be read and captures the
    // store's own sentence that the dialog must show after its lead.
    if (store.readHistory(RecordHistory::Key::ofRecord(1), &entries, &error)) {
        QTest::qFail("a file of x read as a database", __FILE__, __LINE__);
        return {};
    }
    RecordHistoryDialog dialog;
    // The dialog runs its own read of the same history; its note must then be the lead followed by
    // that same sentence.
    dialog.showHistory(store, 1, QStringLiteral("1-2020"));
    return {dialog.findChild<QLabel*>(QStringLiteral("HistoryNote"))->text(), error.text()};
}

GPL_TEST_MAIN(TestWindowTexts)
#include "TestWindowTexts.moc"
