/*
 * Drives a DateEdit field with the keyboard and mouse while a FixedClock pins "now" to 14/03/2026
 * 10:30 and a BoxRecorder captures message boxes. The clock and the recorder live for the whole
 * test case, emplaced in initTestCase and reset in cleanupTestCase. Each test instead gets a fresh
 * window from init, holding the date field followed by a QLineEdit, with the value set to the
 * fixed time, focus on the date field and the recorded boxes cleared; cleanup deletes that window.
 * The tests check what is shown and stored while typing and after leaving the field with Tab, the
 * arrow, keypad and T keys, the calendar pop-up, and closing the window.
 */
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TestEnvironment.h"

#include "records/DayCount.h"
#include "widgets/Clock.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {
// Matches the FixedClock time, so "today" and "now" in the expectations below mean 14/03/2026
// 10:30.
const QDateTime fixedNow(QDate(2026, 3, 14), QTime(10, 30, 0));

// An invalid QDateTime in a table row stands for the zero date.
double dayCountOf(const QDateTime& dateTime)
{
    return dateTime.isValid() ? DayCount::fromDateTime(dateTime) : 0.0;
}

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Hour and minute default to 0, so at(y, m, d) is midnight, the time that typed and picked
    // dates take.
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}
} // namespace

class TestDateEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void showsValueAsDateInSystemOrder();
    void typing_data();
    void typing();
    void keys_data();
    void keys();
    void calendar_data();
    void calendar();
    void closingWindowIsNotLeaving();

private:
    void clearText();

    QWidget* m_window = nullptr;
    DateEdit* m_date = nullptr;
    // The widget after the date field: Tab must land here when leaving the field is accepted.
    QLineEdit* m_next = nullptr;
    // Optionals, so the recorder and the clock are built once in initTestCase and released in
    // cleanupTestCase, not once per test.
    std::optional<BoxRecorder> m_boxes;
    std::optional<FixedClock> m_clock;
};

void TestDateEdit::initTestCase()
{
    m_clock.emplace(fixedNow);
    m_boxes.emplace();
}

void TestDateEdit::cleanupTestCase()
{
    m_clock.reset();
    m_boxes.reset();
}

void TestDateEdit::init()
{
    m_window = new QWidget;
    auto* layout = new QVBoxLayout(m_window);
    m_date = new DateEdit(m_window);
    m_date->setObjectName(QStringLiteral("sDateEdit1"));
    m_next = new QLineEdit(m_window);
    layout->addWidget(m_date);
    layout->addWidget(m_next);
    m_window->show();
    m_window->activateWindow();
    // The window must be active before focus and key clicks reach the date field.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_date->setValue(DayCount::fromDateTime(fixedNow));
    m_date->setFocus();
    QVERIFY(m_date->hasFocus());
    // Clears the boxes recorded by earlier tests, so each test sees only its own.
    m_boxes->clear();
}

void TestDateEdit::cleanup()
{
    // Deleting the window also deletes the date field and m_next, its children; those pointers are
    // not used again until init sets them anew.
    delete m_window;
    m_window = nullptr;
}

void TestDateEdit::clearText()
{
    // Select all and Backspace empty the field to its blank mask. Home then puts the cursor on the
    // first day digit, so typed digits fill day, month and year in order.
    m_date->selectAll();
    QTest::keyClick(m_date, Qt::Key_Backspace);
    QTest::keyClick(m_date, Qt::Key_Home);
}

void TestDateEdit::showsValueAsDateInSystemOrder()
{
    // Day first with slashes in French; the time of day stays in the value, not in the text.
    QCOMPARE(m_date->dateText(), QStringLiteral("14/03/2026"));
    QCOMPARE(m_date->value(), DayCount::fromDateTime(fixedNow));
    QVERIFY(!m_date->hasBlank());
    clearText();
    QCOMPARE(m_date->dateText(), QStringLiteral("  /  /    "));
    QVERIFY(m_date->hasBlank());
    // Seven digits leave the last year digit blank, so the date still counts as having a blank.
    QTest::keyClicks(m_date, QStringLiteral("1403202"));
    QVERIFY(m_date->hasBlank());
}

void TestDateEdit::typing_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDateTime>("whileTyping");
    QTest::addColumn<QString>("textAfterLeaving");
    QTest::addColumn<QDateTime>("afterLeaving");
    QTest::addColumn<bool>("invalid");

    const QDateTime zero;
    QTest::newRow("complete date") << true << 0 << "05012025" << at(2025, 1, 5) << "05/01/2025" << at(2025, 1, 5)
                                   << false;
    QTest::newRow("leap day") << true << 0 << "29022024" << at(2024, 2, 29) << "29/02/2024" << at(2024, 2, 29) << false;
    // No year typed: while typing the value stays zero, and leaving fills in the clock's year,
    // 2026.
    QTest::newRow("no year: current year") << true << 0 << "0501" << zero << "05/01/2026" << at(2026, 1, 5) << false;
    QTest::newRow("one year digit: current year")
        << true << 0 << "05012" << zero << "05/01/2026" << at(2026, 1, 5) << false;
    // Two year digits are read as 20xx, so "20" becomes 2020.
    QTest::newRow("year 20 becomes 2020") << true << 0 << "050120" << zero << "05/01/2020" << at(2020, 1, 5) << false;
    // With three digits typed, only the first two count: "199" keeps "19", which gives 2019.
    QTest::newRow("three year digits: first two kept")
        << true << 0 << "0501199" << zero << "05/01/2019" << at(2019, 1, 5) << false;
    QTest::newRow("all blank left unchanged") << true << 0 << "" << zero << "  /  /    " << zero << false;
    // A blank month cannot be completed, so leaving shows "Invalid date.", keeps the value at zero
    // and keeps the focus in the field.
    QTest::newRow("month blank") << true << 0 << "05" << zero << "05/  /2026" << zero << true;
    QTest::newRow("no such day typed in full") << true << 0 << "31022026" << zero << "31/02/2026" << zero << true;
    // Overtyping one digit of a complete date: the previous value's date at midnight while typing.
    QTest::newRow("no such day by overtyping")
        << false << 0 << "3" << at(2026, 3, 14) << "34/03/2026" << at(2026, 3, 14) << true;
    // Position 4 is the second month digit of "14/03/2026". Typing "1" there turns "03" into "01",
    // which gives 14/01/2026.
    QTest::newRow("month overtyped") << false << 4 << "1" << at(2026, 1, 14) << "14/01/2026" << at(2026, 1, 14)
                                     << false;
}

void TestDateEdit::typing()
{
    QFETCH(bool, clearFirst);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QDateTime, whileTyping);
    QFETCH(QString, textAfterLeaving);
    QFETCH(QDateTime, afterLeaving);
    QFETCH(bool, invalid);

    if (clearFirst)
        clearText();
    else
        m_date->setCursorPosition(cursor);
    QTest::keyClicks(m_date, keys);
    // Checked before leaving: an incomplete or impossible date reads as the zero date or the
    // fallback listed in the data row.
    QCOMPARE(m_date->value(), dayCountOf(whileTyping));

    // Tab is what counts as leaving the field; checking and completing the date happen on it.
    QTest::keyClick(m_date, Qt::Key_Tab);
    QCOMPARE(m_date->dateText(), textAfterLeaving);
    QCOMPARE(m_date->value(), dayCountOf(afterLeaving));
    if (invalid) {
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Invalid date.")});
        QVERIFY2(m_date->hasFocus(), "the focus goes back to the date field");
    } else {
        QCOMPARE(m_boxes->texts(), QStringList{});
        QVERIFY(m_next->hasFocus());
    }
}

void TestDateEdit::keys_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDateTime>("expected");

    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("Up keeps the time") << fixedNow << int(Qt::Key_Up) << none << at(2026, 3, 15, 10, 30);
    QTest::newRow("Down keeps the time") << fixedNow << int(Qt::Key_Down) << none << at(2026, 3, 13, 10, 30);
    // The plus and minus rows send the keys with KeypadModifier, as they come from the numeric
    // keypad.
    QTest::newRow("keypad plus") << fixedNow << int(Qt::Key_Plus) << keypad << at(2026, 3, 15, 10, 30);
    QTest::newRow("keypad minus") << fixedNow << int(Qt::Key_Minus) << keypad << at(2026, 3, 13, 10, 30);
    QTest::newRow("Up over a month end") << at(2026, 3, 31, 8) << int(Qt::Key_Up) << none << at(2026, 4, 1, 8);
    QTest::newRow("Down over a year start") << at(2026, 1, 1) << int(Qt::Key_Down) << none << at(2025, 12, 31);
    // From the zero date, Up and Down start from now and keep its time: 10:30 on the 15th or the
    // 13th.
    QTest::newRow("Up from the zero date starts now")
        << QDateTime() << int(Qt::Key_Up) << none << at(2026, 3, 15, 10, 30);
    QTest::newRow("Down from the zero date starts now")
        << QDateTime() << int(Qt::Key_Down) << none << at(2026, 3, 13, 10, 30);
    // T, lower or upper case, replaces both the date and the time: 01/06/2020 15:00 becomes
    // 14/03/2026 at midnight.
    QTest::newRow("t gives today at midnight") << at(2020, 6, 1, 15) << int(Qt::Key_T) << none << at(2026, 3, 14);
    QTest::newRow("T gives today at midnight")
        << at(2020, 6, 1, 15) << int(Qt::Key_T) << int(Qt::ShiftModifier) << at(2026, 3, 14);
}

void TestDateEdit::keys()
{
    QFETCH(QDateTime, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDateTime, expected);

    m_date->setValue(dayCountOf(start));
    QTest::keyClick(m_date, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_date->value(), dayCountOf(expected));
    // The text must always show the expected date alone, day first, whatever its time of day.
    QCOMPARE(m_date->dateText(), expected.date().toString(QStringLiteral("dd/MM/yyyy")));
}

void TestDateEdit::calendar_data()
{
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("today");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("Alt+Down, day picked") << QString() << false << false << at(2026, 3, 20);
    QTest::newRow("drop-down button, today") << QString() << true << true << at(2026, 3, 14);
    // Opening the calendar is not leaving the field: a partly typed date raises no error.
    QTest::newRow("opened on a partly typed date") << QStringLiteral("05") << false << false << at(2026, 3, 20);
}

void TestDateEdit::calendar()
{
    QFETCH(QString, typedFirst);
    QFETCH(bool, byButton);
    QFETCH(bool, today);
    QFETCH(QDateTime, expected);

    // A start of 01/06/2020 15:00 differs from every expected result, so each row must change both
    // the date and the time.
    m_date->setValue(dayCountOf(at(2020, 6, 1, 15)));
    if (!typedFirst.isEmpty()) {
        clearText();
        QTest::keyClicks(m_date, typedFirst);
    }
    if (byButton)
        QTest::mouseClick(m_date->findChild<QToolButton*>(QStringLiteral("DropDownButton")), Qt::LeftButton);
    else
        QTest::keyClick(m_date, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(m_date->isCalendarShown());
    QCOMPARE(m_boxes->texts(), QStringList{});

    QCalendarWidget* monthView = m_date->calendar();
    if (today) {
        auto* todayButton = monthView->parentWidget()->findChild<QPushButton*>(QStringLiteral("TodayButton"));
        QVERIFY(todayButton);
        QTest::mouseClick(todayButton, Qt::LeftButton);
    } else {
        // The day is selected directly, then Return on the calendar's day view commits it as a
        // user's choice would. The view is found by the object name Qt gives it.
        monthView->setSelectedDate(expected.date());
        auto* days = monthView->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
    }
    QVERIFY(!m_date->isCalendarShown());
    // The picked day comes in at midnight: the 15:00 of the start value is not kept.
    QCOMPARE(m_date->value(), DayCount::fromDateTime(expected));
    QCOMPARE(m_date->dateText(), expected.date().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(m_boxes->texts(), QStringList{});
}

void TestDateEdit::closingWindowIsNotLeaving()
{
    m_date->setCursorPosition(0);
    // Overtypes the first day digit, giving an impossible day that closing the window must neither
    // check nor correct.
    QTest::keyClicks(m_date, QStringLiteral("3")); // 34/03/2026
    QVERIFY(m_window->close());
    QCOMPARE(m_boxes->texts(), QStringList{});
    QCOMPARE(m_date->dateText(), QStringLiteral("34/03/2026"));
}

GPL_TEST_MAIN(TestDateEdit)
#include "TestDateEdit.moc"
