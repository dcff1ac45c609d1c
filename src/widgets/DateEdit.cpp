/*
 * Keeps a day count (see DayCount) behind a masked line edit whose mask is built from the locale's
 * numeric date pattern. Typing reaches the value through applyUserEdit on each edit. Keys, the
 * calendar and the leave check all go through setValue, which sets text and value together. A
 * value of 0.0 means no date: moveByDays and showCalendar then start from Clock::now().
 * checkOnLeaving completes a partial year and refuses an impossible date, with m_checking blocking
 * re-entry while its error box is up.
 */
#include "DateEdit.h"

#include "document/DateText.h"
#include "records/DayCount.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pixels kept free on the right of the text for the arrow button; the text margin and resizeEvent
// both use it, so the button never covers a typed digit.
constexpr int dropDownButtonWidth = 18;

// Characters with a meaning of their own in an input mask; a separator among them is escaped.
bool isMaskMetaCharacter(QChar c)
{
    // Any of these met as a separator in the pattern would otherwise be read by setInputMask as a
    // placeholder or directive.
    return QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;").contains(c);
}

} // namespace

DateEdit::DateEdit(QWidget* parent, const QLocale& locale) : QLineEdit(parent), m_format(formatFor(locale))
{
    setInputMask(m_format.mask);
    // Ten is the length of a pattern such as "dd/MM/yyyy".
    setMaxLength(10);

    m_dropDownButton = new QToolButton(this);
    m_dropDownButton->setObjectName(QStringLiteral("DropDownButton"));
    m_dropDownButton->setArrowType(Qt::DownArrow);
    m_dropDownButton->setAutoRaise(true);
    m_dropDownButton->setFocusPolicy(Qt::NoFocus);
    m_dropDownButton->setCursor(Qt::ArrowCursor);
    setTextMargins(0, 0, dropDownButtonWidth, 0);
    connect(m_dropDownButton, &QToolButton::clicked, this, &DateEdit::showCalendar);

    // textEdited fires only for the user's edits, not for setText, so setValue's own text does not
    // come back here and reset a value that carries a time of day.
    connect(this, &QLineEdit::textEdited, this, &DateEdit::applyUserEdit);
}

DateEdit::Format DateEdit::formatFor(const QLocale& locale)
{
    const DateText::Format numeric = DateText::numericFormat(locale);
    Format format;
    format.pattern = numeric.pattern;
    format.yearPosition = numeric.yearPosition;
    // Each pattern letter becomes a required digit, so "dd/MM/yyyy" gives "99/99/9999".
    for (const QChar c : numeric.pattern) {
        if (c.isLetter()) {
            format.mask += QLatin1Char('9');
        } else {
            if (isMaskMetaCharacter(c))
                format.mask += QLatin1Char('\\');
            format.mask += c;
        }
    }
    // The "; " suffix makes a space the blank character; displayText shows spaces where nothing is
    // typed, and hasBlank treats any non-digit as blank.
    format.mask += QStringLiteral("; ");
    return format;
}

void DateEdit::setValue(double dayCount)
{
    m_value = dayCount;
    // Only the date is shown; the time of day stays in m_value until a user edit, the calendar, T
    // or the leave check puts it at midnight.
    setText(DayCount::toDateTime(dayCount).date().toString(m_format.pattern));
}

void DateEdit::clearValue()
{
    m_value = 0.0;
    clear();
}

bool DateEdit::hasDate() const
{
    // The blank test comes first, so a text with spaces is never parsed.
    return !hasBlank() && QDate::fromString(dateText(), m_format.pattern).isValid();
}

bool DateEdit::hasBlank() const
{
    const QString text = dateText();
    // Walks the pattern, not the text: every letter position needs a digit, and a text shorter
    // than the pattern counts as blank there.
    for (qsizetype i = 0; i < m_format.pattern.size(); ++i) {
        if (m_format.pattern.at(i).isLetter() && (i >= text.size() || !text.at(i).isDigit()))
            return true;
    }
    return false;
}

bool DateEdit::isAllBlank() const
{
    const QString text = dateText();
    // The opposite test: a single digit in any letter position means something was typed.
    for (qsizetype i = 0; i < m_format.pattern.size() && i < text.size(); ++i) {
        if (m_format.pattern.at(i).isLetter() && text.at(i).isDigit())
            return false;
    }
    return true;
}

void DateEdit::applyUserEdit()
{
    // A partly typed date makes the value 0.0 at once, so value() never reports a stale date while
    // the text is incomplete.
    if (hasBlank()) {
        m_value = 0.0;
        return;
    }
    const QDate typed = QDate::fromString(dateText(), m_format.pattern);
    // fromDate drops the time of day, so even a fallback to the previous value keeps only its day.
    m_value = DayCount::fromDate(typed.isValid() ? typed : DayCount::toDateTime(m_value).date());
}

void DateEdit::setDateAtMidnight(QDate date)
{
    setValue(DayCount::fromDate(date));
}

void DateEdit::moveByDays(int days)
{
    // From zero, stepping starts at the current moment: with now at 10/03 14:30, Up gives 11/03
    // 14:30.
    const QDateTime start = m_value == 0.0 ? Clock::now() : DayCount::toDateTime(m_value);
    setValue(DayCount::fromDateTime(start.addDays(days)));
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Plus and minus from the main keyboard, and T with Ctrl or Alt, fall through to QLineEdit;
    // only the keypad keys and a plain T are handled here.
    const bool command = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Down:
        if (modifiers.testFlag(Qt::AltModifier))
            showCalendar();
        else
            moveByDays(-1);
        // Accepting and returning keeps QLineEdit from also moving the cursor.
        event->accept();
        return;
    case Qt::Key_Up:
        moveByDays(1);
        event->accept();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (keypad) {
            moveByDays(event->key() == Qt::Key_Plus ? 1 : -1);
            event->accept();
            return;
        }
        break;
    case Qt::Key_T:
        if (!command) {
            setDateAtMidnight(Clock::now().date());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the same window is a leave: not the calendar opening, not another
    // window (an error box among them) taking the activation, not the window closing.
    const QWidget* next = QApplication::focusWidget();
    // Focus moving to the calendar, or coming back from it, carries PopupFocusReason and so never
    // runs the check.
    if (event->reason() == Qt::PopupFocusReason || !next || next == this || next->window() != window())
        return;
    checkOnLeaving();
}

void DateEdit::checkOnLeaving()
{
    // An all-blank field is left empty rather than refused; its value is already 0.0 from
    // applyUserEdit.
    if (m_checking || isAllBlank())
        return;
    QString text = dateText();
    const QString currentYear = QStringLiteral("%1").arg(Clock::now().date().year(), 4, 10, QLatin1Char('0'));
    const int year = m_format.yearPosition;
    const auto blankAt = [&text, year](int offset) { return !text.at(year + offset).isDigit(); };
    // With either of the first two year digits blank, the current year is written in whole; with
    // only the last two blank, the two typed digits follow the current century. In 2025, "12/03/
    // " becomes "12/03/2025" and "12/03/24  " becomes "12/03/2024".
    if (blankAt(0) || blankAt(1))
        text.replace(year, 4, currentYear);
    else if (blankAt(2) || blankAt(3))
        text.replace(year, 4, currentYear.left(2) + text.mid(year, 2));
    // setText emits no textEdited, so the value is set below, not by applyUserEdit.
    if (text != dateText())
        setText(text);

    const QDate date = QDate::fromString(text, m_format.pattern);
    if (!date.isValid()) {
        m_checking = true; // the box and the focus coming back must not run this check again
        MessageBoxes::showError(this, QStringLiteral("Invalid date"));
        setFocus(Qt::OtherFocusReason);
        m_checking = false;
        return;
    }
    // The value becomes that date at midnight, dropping any time of day setValue had kept.
    setDateAtMidnight(date);
}

void DateEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The button is inset 2 pixels from the right, top and bottom edges of the field.
    m_dropDownButton->setGeometry(width() - dropDownButtonWidth - 2, 2, dropDownButtonWidth, height() - 4);
}

QCalendarWidget* DateEdit::calendar()
{
    // The popup is built once and reused; as a child of this field it is destroyed with it.
    if (!m_popup) {
        auto* popup = new QFrame(this, Qt::Popup);
        popup->setObjectName(QStringLiteral("CalendarPopup"));
        popup->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_calendar = new QCalendarWidget(popup);
        m_calendar->setObjectName(QStringLiteral("Calendar"));
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        auto* todayButton = new QPushButton(tr("Today"), popup);
        todayButton->setObjectName(QStringLiteral("TodayButton"));
        auto* layout = new QVBoxLayout(popup);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        layout->addWidget(m_calendar);
        layout->addWidget(todayButton);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pickFromCalendar);
        // activated covers Enter and double-click; clicked covers a single click.
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pickFromCalendar);
        connect(todayButton, &QPushButton::clicked, this, [this] { pickFromCalendar(Clock::now().date()); });
        m_popup = popup;
    }
    return m_calendar;
}

bool DateEdit::isCalendarShown() const
{
    return m_popup && m_popup->isVisible();
}

void DateEdit::showCalendar()
{
    QCalendarWidget* monthView = calendar();
    monthView->setSelectedDate(m_value == 0.0 ? Clock::now().date() : DayCount::toDateTime(m_value).date());
    m_popup->adjustSize();
    // The popup sits just below the field, in global coordinates because it is a top-level popup.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    // PopupFocusReason makes focusOutEvent skip the leave check.
    monthView->setFocus(Qt::PopupFocusReason);
}

void DateEdit::pickFromCalendar(QDate date)
{
    m_popup->hide();
    setDateAtMidnight(date);
    // Hiding first, then taking the focus back with PopupFocusReason, leaves the field focused
    // without any check running.
    setFocus(Qt::PopupFocusReason);
}
