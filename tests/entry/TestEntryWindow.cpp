/*
 * Drives EntryWindow with real key and mouse events against a fresh test database in each test,
 * and checks what the form shows, what it writes through SqlCipherStore and which message boxes it
 * raises. A FixedClock and a BoxRecorder are built once in initTestCase. The clock fixes the year
 * and date that the form proposes, and the recorder captures every box and answers it: Yes for
 * warnings, Ok otherwise. Each test calls start() to reset both and to build a database, a store
 * and a window, and cleanup() destroys these with the window first. Saved data is read back
 * through a second store or through the test's own store.
 */
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestRecords.h"

#include "entry/EntryWindow.h"
#include "records/DayCount.h"
#include "records/WorkshopIdentity.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/Clock.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBoxes.h"
#include "widgets/MissingFieldMark.h"
#include "widgets/OneShotTimer.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// The time the clock shows when the window appears; its year, 2026, gives the -2026 suffix in
// Edit9 and Edit7.
const QDateTime showTime(QDate(2026, 3, 14), QTime(10, 30, 0));

// The status line texts are compared exactly, so any change of wording in the window must be made
// here too.
const QString savedText = QStringLiteral("Enregistré avec success / تم حفظ البيانات بنجاح");
const QString missingText = QStringLiteral("Tous les champs doivent etre remplis / يجب ملأ جميع الحقول");

// The text fields in the order of the record's columns x1 to x10.
const char* const textFields[] = {"Edit1",  "Edit2", "Edit3",     "Edit4", "Edit5",
                                  "Edit13", "Edit6", "MaskEdit1", "Edit8", "Edit9"};

// QTest::keyClicks handles ASCII only; accented letters go through a key event carrying the text.
void typeText(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        // Qt::Key codes for Latin-1 letters equal their upper-case code points, so é is sent as
        // the É key carrying the text é.
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

} // namespace

// Slots with a _data partner run once per data row, and each test calls start() before it looks up
// any widget.
class TestEntryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void showAction_data();
    void showAction();
    void startsInFirstFieldAndTabsInOrder();
    void enterChainAndUpperCase_data();
    void enterChainAndUpperCase();
    void saveRefusesMissingField_data();
    void saveRefusesMissingField();
    void ctrlSSaves();
    void saveInsertsTypedValues_data();
    void saveInsertsTypedValues();
    void saveKeepsFieldsOnDatabaseError_data();
    void saveKeepsFieldsOnDatabaseError();
    void saveAsksBeforeAValueCutShort_data();
    void saveAsksBeforeAValueCutShort();
    void secondSaveKeepsRunningCountdowns();
    void ticksHideStatusAndPrintButton();
    void ctrlNProposesNextNumber_data();
    void ctrlNProposesNextNumber();
    void clearAndClose_data();
    void clearAndClose();
    void storedTextIsNeverMarkup_data();
    void storedTextIsNeverMarkup();

private:
    // Must run at the start of each test, since widget() and the store checks use the objects it
    // creates.
    void start(TestDatabase::Content content = TestDatabase::Content::Empty);
    /// Types a complete attestation with real key events, in lower case where the field turns it upper.
    void typeForm();
    // The ten text fields in column order followed by the date text, used to prove that a refused
    // save leaves the form as it was.
    QStringList fieldTexts() const;
    void clickSave();

    // Finds a child of the window by object name and stops the whole run with qFatal when none
    // matches, so a renamed widget fails loudly instead of giving null.
    template <typename W = QLineEdit> W* widget(const char* name) const
    {
        auto* found = m_window->findChild<W*>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    DateEdit* dateEdit() const { return widget<DateEdit>("sDateEdit1"); }
    QLabel* statusLine() const { return widget<QLabel>("Label14"); }
    QToolButton* printLastButton() const { return widget<QToolButton>("SpeedButton3"); }
    OneShotTimer* timer(const char* name) const { return widget<OneShotTimer>(name); }

    // Held in optionals so they can be created in initTestCase and destroyed in cleanupTestCase,
    // living across every test.
    std::optional<FixedClock> m_clock;
    std::optional<BoxRecorder> m_boxes;
    /// The error boxes' and the warnings' texts, in order.
    QStringList errors() const;
    QStringList warnings() const;
    // Owned per test; the window holds a raw pointer to m_store, so the window must go first.
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<SqlCipherStore> m_store;
    std::unique_ptr<EntryWindow> m_window;
};

// Any box whose icon is not Warning counts as an error.
QStringList TestEntryWindow::errors() const
{
    QStringList texts;
    for (const MessageBoxes::Request& box : m_boxes->boxes())
        if (box.icon != QMessageBox::Warning)
            texts << box.text;
    return texts;
}

QStringList TestEntryWindow::warnings() const
{
    QStringList texts;
    for (const MessageBoxes::Request& box : m_boxes->boxes())
        if (box.icon == QMessageBox::Warning)
            texts << box.text;
    return texts;
}

void TestEntryWindow::initTestCase()
{
    m_clock.emplace(showTime);
    m_boxes.emplace();
    // Saving a value the certificate would cut is confirmed, so the save goes on to the database.
    m_boxes->setAnswer([](const MessageBoxes::Request& request) {
        // The recorder returns this button as the user's answer; Yes to a warning lets a save that
        // would cut a value go ahead.
        return request.icon == QMessageBox::Warning ? QMessageBox::Yes : QMessageBox::Ok;
    });
}

// Frees the clock and recorder that live for the whole run, after the last test.
void TestEntryWindow::cleanupTestCase()
{
    m_boxes.reset();
    m_clock.reset();
}

void TestEntryWindow::start(TestDatabase::Content content)
{
    // Resets the clock because tests move it forward, and drops the boxes recorded by the previous
    // test.
    m_clock->set(showTime);
    m_boxes->clear();
    m_database = std::make_unique<TestDatabase>(content);
    QVERIFY(m_database->isValid());
    m_store = std::make_unique<SqlCipherStore>();
    // The window is created hidden; each test shows it, and the show action fills the date, the
    // number suffix and the last-record line.
    m_window = std::make_unique<EntryWindow>();
    m_window->setStore(m_store.get());
}

void TestEntryWindow::cleanup()
{
    // The reverse of creation order: the window is destroyed before the store it points to, and
    // the database goes last.
    m_window.reset();
    m_store.reset();
    m_database.reset();
}

void TestEntryWindow::typeForm()
{
    const QStringList typed = {
        QStringLiteral("benali omar"), QStringLiteral("01234-116-16"), QStringLiteral(" renault"),
        QStringLiteral("clio é"),      QStringLiteral("vf1abc"),       QStringLiteral("tomasetto"),
        QStringLiteral("t4521"),       QStringLiteral("03/2019 bis"),  QStringLiteral("60 l")};
    // typed has nine entries, so Edit9, the tenth field, is handled by the lines below.
    for (int i = 0; i < typed.size(); ++i) {
        QLineEdit* field = widget(textFields[i]);
        field->setFocus();
        typeText(field, typed[i]);
    }
    QLineEdit* number = widget("Edit9");
    // After the show Edit9 holds the -2026 suffix; selecting all lets the typed number replace it,
    // trailing space included, which the save tests expect to be stored as is.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("17-2026 "));
}

QStringList TestEntryWindow::fieldTexts() const
{
    QStringList texts;
    for (const char* name : textFields)
        texts << widget(name)->text();
    // dateText() gives the text as shown, so a half-typed or impossible date is compared as it was
    // typed.
    texts << dateEdit()->dateText();
    return texts;
}

void TestEntryWindow::clickSave()
{
    // Clicks SpeedButton5, the button these tests use to save; Ctrl+S is checked on its own in
    // ctrlSSaves.
    QTest::mouseClick(widget<QToolButton>("SpeedButton5"), Qt::LeftButton);
}

void TestEntryWindow::showAction_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("lastRecordLine");

    // With no record, the line keeps its labels with nothing after them.
    QTest::newRow("empty table") << 0 << QStringLiteral("Dernière N° : , Appartenant : ");
    // Two sample records are inserted in order, and the line shows the second and newest, with the
    // number and owner that sampleRecord(2) gives.
    QTest::newRow("newest of two") << 2 << QStringLiteral("Dernière N° : 2-2020, Appartenant : OWNER 2");
}

void TestEntryWindow::showAction()
{
    QFETCH(int, records);
    QFETCH(QString, lastRecordLine);

    start();
    DbError error;
    // Records go in before show(), since the show action reads the last record to fill Label17.
    for (int n = 1; n <= records; ++n)
        QVERIFY2(m_store->insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
    m_window->show();

    QCOMPARE(widget<QLabel>("Label17")->text(), lastRecordLine);
    QCOMPARE(dateEdit()->value(), DayCount::fromDateTime(showTime));
    QCOMPARE(dateEdit()->dateText(), QStringLiteral("14/03/2026"));
    // Only the year suffix is proposed; the number itself is left to the user or to Ctrl+N.
    QCOMPARE(widget("Edit9")->text(), QStringLiteral("-2026"));
    QCOMPARE(widget("Edit7")->text(), QStringLiteral("-2026"));
    QVERIFY(statusLine()->isHidden());
    QVERIFY(printLastButton()->isHidden());
    QVERIFY(!timer("Timer1")->isRunning());
    QVERIFY(!timer("Timer2")->isRunning());
    QCOMPARE(errors(), QStringList{});
}

void TestEntryWindow::startsInFirstFieldAndTabsInOrder()
{
    start();
    m_window->show();
    m_window->activateWindow();
    // Focus and Tab handling need an active window, so the test waits for activation before
    // reading the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), widget("Edit1"));

    QStringList visited;
    // Eleven Tabs from Edit1 reach every other text field and the date. The tab order differs from
    // column order: Edit13 and MaskEdit1 come after Edit9, and Edit7 comes just before the date.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    const QStringList expected = {"Edit2", "Edit3",  "Edit4",     "Edit5", "Edit6",     "Edit8",
                                  "Edit9", "Edit13", "MaskEdit1", "Edit7", "sDateEdit1"};
    QCOMPARE(visited, expected);
}

void TestEntryWindow::enterChainAndUpperCase_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("next");

    // Each row types into one field and presses Return. Enter moves on in column order (Edit5,
    // Edit13, Edit6, MaskEdit1, Edit8), and every field here but MaskEdit1 turns its text to upper
    // case, accented letters included.
    QTest::newRow("Edit1") << "Edit1"
                           << "benali é"
                           << "BENALI É"
                           << "Edit2";
    QTest::newRow("Edit2") << "Edit2"
                           << "12-ab"
                           << "12-AB"
                           << "Edit3";
    QTest::newRow("Edit3") << "Edit3"
                           << "citroën"
                           << "CITROËN"
                           << "Edit4";
    QTest::newRow("Edit4") << "Edit4"
                           << "c3"
                           << "C3"
                           << "Edit5";
    QTest::newRow("Edit5") << "Edit5"
                           << "vf7x"
                           << "VF7X"
                           << "Edit13";
    QTest::newRow("Edit13") << "Edit13"
                            << "brc"
                            << "BRC"
                            << "Edit6";
    QTest::newRow("Edit6") << "Edit6"
                           << "r12"
                           << "R12"
                           << "MaskEdit1";
    QTest::newRow("MaskEdit1 keeps the case") << "MaskEdit1"
                                              << "mars 2019"
                                              << "mars 2019"
                                              << "Edit8";
    QTest::newRow("Edit8 ends the chain") << "Edit8"
                                          << "60 l"
                                          << "60 L"
                                          << "Edit8";
    // Edit9 already holds -2026 after the show, so the typed x is appended and turned to upper
    // case, and Return leaves the focus where it is.
    QTest::newRow("Edit9 has no Enter action") << "Edit9"
                                               << "x"
                                               << "-2026X"
                                               << "Edit9";
}

void TestEntryWindow::enterChainAndUpperCase()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, next);

    start();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QLineEdit* edit = widget(qPrintable(field));
    edit->setFocus();
    // Moves the cursor to the end so that text typed into a prefilled field such as Edit9 is
    // appended rather than inserted at the start.
    edit->end(false);
    typeText(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
}

void TestEntryWindow::saveRefusesMissingField_data()
{
    QTest::addColumn<QString>("emptied");

    // One row per text field, each emptied after a full form is typed, plus three ways the date
    // can be unusable.
    for (const char* name : textFields)
        QTest::newRow(name) << QString::fromLatin1(name);
    QTest::newRow("date blank") << QStringLiteral("date blank");
    QTest::newRow("date partly typed") << QStringLiteral("date partly typed");
    QTest::newRow("date impossible, saved by a click") << QStringLiteral("date impossible");
}

void TestEntryWindow::saveRefusesMissingField()
{
    QFETCH(QString, emptied);

    start();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typeForm();
    if (emptied.startsWith(QLatin1String("date"))) {
        DateEdit* date = dateEdit();
        date->setFocus();
        // Select all followed by Backspace clears the date; the partial row then types only the
        // day, the month and two year digits, 140320.
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Backspace);
        if (emptied == QLatin1String("date partly typed"))
            QTest::keyClicks(date, QStringLiteral("140320"));
        if (emptied == QLatin1String("date impossible"))
            QTest::keyClicks(date, QStringLiteral("31022026")); // the focus stays: no leave check runs
    } else {
        widget(qPrintable(emptied))->clear();
    }
    // A snapshot of every field, used to prove that the refused save changes nothing.
    const QStringList before = fieldTexts();

    clickSave();

    QVERIFY(!statusLine()->isHidden());
    QCOMPARE(statusLine()->text(), missingText);
    // Red text marks the refusal; saveInsertsTypedValues expects green on success.
    QCOMPARE(statusLine()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Timer1 counts down the shown status line, while Timer2 for the print button must stay idle
    // because nothing was saved.
    QVERIFY(timer("Timer1")->isRunning());
    QVERIFY(printLastButton()->isHidden());
    QVERIFY(!timer("Timer2")->isRunning());
    QCOMPARE(fieldTexts(), before);
    QCOMPARE(errors(), QStringList{});

    // A separate store instance reads the database back to confirm that no record reached it.
    SqlCipherStore reader;
    std::optional<AttestationRecord> last;
    DbError error;
    QVERIFY2(reader.selectLastRecord(&last, &error), qPrintable(error.text()));
    QVERIFY2(!last.has_value(), "nothing is written");

    // The missing field has the focus and a red frame, which goes once it is filled.
    QLineEdit* missing = emptied.startsWith(QLatin1String("date")) ? dateEdit() : widget(qPrintable(emptied));
    QCOMPARE(QApplication::focusWidget(), missing);
    QVERIFY(MissingFieldMark::isMarked(missing));
    // The date keeps its mark while it is empty and loses it only once a full valid date is typed;
    // a text field loses it with its first character.
    if (missing == dateEdit()) {
        missing->selectAll();
        QTest::keyClick(missing, Qt::Key_Backspace);
        QVERIFY(MissingFieldMark::isMarked(missing));
        QTest::keyClicks(missing, QStringLiteral("28022026"));
    } else {
        QTest::keyClicks(missing, QStringLiteral("x"));
    }
    QVERIFY(!MissingFieldMark::isMarked(missing));
}

void TestEntryWindow::ctrlSSaves()
{
    start();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typeForm();
    // Ctrl+S is sent to Edit9, the field typed into last.
    QTest::keyClick(widget("Edit9"), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(statusLine()->text(), savedText);
    SqlCipherStore reader;
    std::optional<AttestationRecord> last;
    DbError error;
    QVERIFY2(reader.selectLastRecord(&last, &error), qPrintable(error.text()));
    QVERIFY(last.has_value());
    // The trailing space typed by typeForm survives the save.
    QCOMPARE(last->certificateNumber, QStringLiteral("17-2026 "));
}

void TestEntryWindow::saveInsertsTypedValues_data()
{
    QTest::addColumn<QString>("dateAction");
    QTest::addColumn<QDateTime>("storedDate");

    // Untouched, the date keeps the time of the show action, not of the save.
    QTest::newRow("date untouched") << QString() << showTime;
    // Tabbing through the date keeps the day of the show but resets the time to midnight.
    QTest::newRow("date tabbed through") << QStringLiteral("tab") << QDateTime(showTime.date(), QTime(0, 0));
    QTest::newRow("date typed") << QStringLiteral("05012026") << QDateTime(QDate(2026, 1, 5), QTime(0, 0));
    // The two year digits, 20, are completed to 2020 once Tab leaves the field.
    QTest::newRow("date typed with two year digits, then left")
        << QStringLiteral("050120\t") << QDateTime(QDate(2020, 1, 5), QTime(0, 0));
}

void TestEntryWindow::saveInsertsTypedValues()
{
    QFETCH(QString, dateAction);
    QFETCH(QDateTime, storedDate);

    start();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typeForm();
    DateEdit* date = dateEdit();
    // Focus moves only for rows that act on the date, so the untouched row leaves it on Edit9,
    // where typeForm ended.
    if (!dateAction.isEmpty())
        date->setFocus();
    if (dateAction == QLatin1String("tab")) {
        QTest::keyClick(date, Qt::Key_Tab);
    } else if (!dateAction.isEmpty()) {
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Backspace);
        // Typed one character at a time so that a tab in the action string becomes a Tab key that
        // leaves the field.
        for (const QChar c : dateAction) {
            if (c == QLatin1Char('\t'))
                QTest::keyClick(date, Qt::Key_Tab);
            else
                QTest::keyClicks(date, QString(c));
        }
    }
    m_clock->set(showTime.addSecs(90)); // the save happens later than the show
    // The clear puts the focus in Edit1: a date field that had it is left, and takes its date at midnight.
    const bool dateLeftByClear = QApplication::focusWidget() == date;

    clickSave();
    QCOMPARE(errors(), QStringList{});

    SqlCipherStore reader;
    std::optional<AttestationRecord> last;
    DbError error;
    QVERIFY2(reader.selectLastRecord(&last, &error), qPrintable(error.text()));
    QVERIFY(last.has_value());
    AttestationRecord expected;
    // The id is assigned by the database, so it is copied rather than predicted.
    expected.id = last->id;
    // Fields that upper-case their text store the upper-cased form; MaskEdit1 keeps 03/2019 bis as
    // typed.
    expected.owner = QStringLiteral("BENALI OMAR");
    expected.registration = QStringLiteral("01234-116-16");
    expected.make = QStringLiteral(" RENAULT"); // stored untrimmed
    expected.model = QStringLiteral("CLIO É");
    expected.serialNumber = QStringLiteral("VF1ABC");
    expected.tankMake = QStringLiteral("TOMASETTO");
    expected.tankNumber = QStringLiteral("T4521");
    expected.testDate = QStringLiteral("03/2019 bis");
    expected.capacity = QStringLiteral("60 L");
    expected.certificateNumber = QStringLiteral("17-2026 ");
    // startDate is stored as a day count, so the expected value goes through the same DayCount
    // conversion.
    expected.startDate = DayCount::fromDateTime(storedDate);
    QCOMPARE(DayCount::toDateTime(last->startDate), storedDate);
    QCOMPARE(*last, expected);
    QCOMPARE(DayCount::toDateTime(last->startDate), storedDate);

    // The form is cleared with the time of the save, the messages and the print button follow.
    const QStringList emptied = {"Edit1",  "Edit2", "Edit3",     "Edit4", "Edit5",
                                 "Edit13", "Edit6", "MaskEdit1", "Edit8", "Edit7"};
    for (const QString& name : emptied)
        QVERIFY2(widget(qPrintable(name))->text().isEmpty(), qPrintable(name));
    QCOMPARE(widget("Edit9")->text(), QStringLiteral("-2026"));
    // With the clock 90 s past the show, a date left by the clear holds the day of the save at
    // midnight; otherwise it holds the full time of the save, 10:31:30.
    QCOMPARE(date->value(),
             dateLeftByClear ? DayCount::fromDate(m_clock->now().date()) : DayCount::fromDateTime(m_clock->now()));
    QCOMPARE(QApplication::focusWidget(), widget("Edit1"));
    QVERIFY(!statusLine()->isHidden());
    QCOMPARE(statusLine()->text(), savedText);
    // Green, where a refused save shows red.
    QCOMPARE(statusLine()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QVERIFY(timer("Timer1")->isRunning());
    QVERIFY(!printLastButton()->isHidden());
    QVERIFY(timer("Timer2")->isRunning());
    // Label17 is refreshed to the record just saved, trailing space of the number included.
    QCOMPARE(widget<QLabel>("Label17")->text(), QStringLiteral("Dernière N° : 17-2026 , Appartenant : BENALI OMAR"));
}

void TestEntryWindow::saveKeepsFieldsOnDatabaseError_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QString>("messagePart");

    // Without a database file only the presence of an error is checked, so messagePart is empty.
    QTest::newRow("no database file") << false << QString();
    QTest::newRow("owner too long") << true << QStringLiteral("Appart longer than 255 characters");
}

void TestEntryWindow::saveKeepsFieldsOnDatabaseError()
{
    QFETCH(bool, withDatabase);
    QFETCH(QString, messagePart);

    start(withDatabase ? TestDatabase::Content::Empty : TestDatabase::Content::NoDatabase);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (!withDatabase) {
        // The show action already failed on its last-record read and left the placeholder.
        QCOMPARE(errors().size(), 1);
        // Label17 still shows the text it has before any read of the last record succeeds.
        QCOMPARE(widget<QLabel>("Label17")->text(), QStringLiteral("Label17"));
        // Drops the show's error so that the counts below see only the boxes raised by the save.
        m_boxes->clear();
    }
    typeForm();
    if (withDatabase)
        widget("Edit1")->setText(QString(256, QLatin1Char('A')));
    const QStringList before = fieldTexts();
    // The date's numeric value is compared as well, since the text alone would not reveal a change
    // of time.
    const double dateBefore = dateEdit()->value();

    clickSave();

    // Exactly one error box, from the save, since the box raised by the show was cleared.
    QCOMPARE(errors().size(), 1);
    QVERIFY2(errors().first().contains(messagePart), qPrintable(errors().first()));
    // The 256-character owner would be cut on the certificate: asked first, confirmed, then refused.
    QCOMPARE(warnings().size(), withDatabase ? 1 : 0);
    if (withDatabase)
        QVERIFY2(warnings().first().contains(QStringLiteral("Appartenant")), qPrintable(warnings().first()));
    // With an empty messagePart the contains check passes for any text, so this line asserts that
    // the error says more than one character.
    QVERIFY(errors().first().size() > 1);
    QCOMPARE(fieldTexts(), before);
    QCOMPARE(dateEdit()->value(), dateBefore);
    QVERIFY(statusLine()->isHidden());
    QVERIFY(printLastButton()->isHidden());
    QVERIFY(!timer("Timer1")->isRunning());
    QVERIFY(!timer("Timer2")->isRunning());
    // Only when the database exists can it be read back, and it must still hold no record.
    if (withDatabase) {
        std::optional<AttestationRecord> last;
        DbError error;
        QVERIFY2(m_store->selectLastRecord(&last, &error), qPrintable(error.text()));
        QVERIFY(!last.has_value());
    }
}

void TestEntryWindow::saveAsksBeforeAValueCutShort_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    // Too long for its box at the smallest size, whatever the pages' measurement.
    const QString tooLong(200, QLatin1Char('W'));
    QTest::newRow("too long, saved anyway") << tooLong << QMessageBox::Yes << true << true;
    QTest::newRow("too long, shortened first") << tooLong << QMessageBox::No << true << false;
    QTest::newRow("prints whole") << QStringLiteral("BENALI OMAR") << QMessageBox::No << false << true;
}

void TestEntryWindow::saveAsksBeforeAValueCutShort()
{
    QFETCH(QString, owner);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    start();
    // Measured with the workshop's own identity, as its certificates print.
    DbError error;
    // Written through the same store the window uses, before the window is shown.
    QVERIFY2(m_store->writeIdentity({{QStringLiteral("name"), QStringLiteral("BENMOUSSA ABDELKADER")},
                                     {QStringLiteral("name_ar"), QStringLiteral("بن موسى")},
                                     {QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2019")},
                                     {QStringLiteral("town"), QStringLiteral("Batna")}},
                                    &error),
             qPrintable(error.text()));
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typeForm();
    // setText puts in the owner without key events; both owners in the rows are already upper
    // case, so the stored value can be compared to the row's text unchanged.
    widget("Edit1")->setText(owner);
    const QStringList before = fieldTexts();
    // Warnings get the row's answer for this one save; other boxes are still answered Ok.
    m_boxes->setAnswer([answer](const MessageBoxes::Request& request) {
        return request.icon == QMessageBox::Warning ? answer : QMessageBox::Ok;
    });
    clickSave();
    // Puts back the answer from initTestCase, since the recorder lives across all tests.
    m_boxes->setAnswer([](const MessageBoxes::Request& request) {
        return request.icon == QMessageBox::Warning ? QMessageBox::Yes : QMessageBox::Ok;
    });

    QCOMPARE(errors(), QStringList());
    // Only the 200-character owner is too long for its printed box, so only those rows see the
    // warning.
    QCOMPARE(warnings().size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(warnings().first().contains(QStringLiteral("Appartenant")), qPrintable(warnings().first()));
    std::optional<AttestationRecord> last;
    QVERIFY2(m_store->selectLastRecord(&last, &error), qPrintable(error.text()));
    // No to the warning cancels the save; BENALI OMAR is saved despite the No answer because no
    // warning is raised for it.
    QCOMPARE(last.has_value(), saved);
    if (saved)
        QCOMPARE(last->owner, owner);
    else
        QCOMPARE(fieldTexts(), before); // the form keeps what was typed, to be shortened
}

void TestEntryWindow::secondSaveKeepsRunningCountdowns()
{
    start();
    m_window->show();
    // No wait for activation here, since typeForm sets each field's focus and sends its key events
    // straight to that field.
    typeForm();
    clickSave();
    QVERIFY(timer("Timer1")->isRunning());
    QVERIFY(timer("Timer2")->isRunning());
    const int statusLeft = timer("Timer1")->remainingTime();
    const int printLeft = timer("Timer2")->remainingTime();
    // The print button's countdown starts at more than 299 seconds.
    QVERIFY(printLeft > 299000);

    // After 100 ms a restarted countdown would be back near its full length, while one left
    // running has lost at least 90 ms; the checks below allow 10 ms of slack.
    QTest::qWait(100);
    typeForm();
    clickSave();
    QCOMPARE(errors(), QStringList{});
    QCOMPARE(statusLine()->text(), savedText);
    QVERIFY2(timer("Timer1")->remainingTime() <= statusLeft - 90, "the status line countdown was restarted");
    QVERIFY2(timer("Timer2")->remainingTime() <= printLeft - 90, "the print button countdown was restarted");
}

void TestEntryWindow::ticksHideStatusAndPrintButton()
{
    start();
    m_window->show();
    // Short intervals are set before the save so that the countdowns it starts end within the wait
    // of QTRY_VERIFY.
    timer("Timer1")->setInterval(20);
    timer("Timer2")->setInterval(40);
    typeForm();
    clickSave();
    QVERIFY(!statusLine()->isHidden());
    QVERIFY(!printLastButton()->isHidden());

    QTRY_VERIFY(statusLine()->isHidden());
    QTRY_VERIFY(printLastButton()->isHidden());
    // Once they have fired, the one-shot timers are no longer running.
    QVERIFY(!timer("Timer1")->isRunning());
    QVERIFY(!timer("Timer2")->isRunning());
}

void TestEntryWindow::ctrlNProposesNextNumber_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("deleted"); // of the existing, deleted before the key is pressed
    QTest::addColumn<QString>("proposed");

    // The clock says 2026.
    QTest::newRow("padded") << QStringList{"0042-2026", "0007-2026"} << QStringList{} << QStringLiteral("0043-2026");
    // 42 is higher than 9 although 9-2026 sorts higher as text; 100-2025 belongs to another year
    // and is ignored.
    QTest::newRow("unpadded, highest by value not by text")
        << QStringList{"42-2026", "9-2026", "100-2025"} << QStringList{} << QStringLiteral("43-2026");
    // 0099 plus one keeps four digits as 0100; 999 plus one needs a fourth digit, so the next row
    // expects 1000.
    QTest::newRow("carry keeps the width") << QStringList{"0099-2026"} << QStringList{} << QStringLiteral("0100-2026");
    QTest::newRow("all nines widen") << QStringList{"999-2026"} << QStringList{} << QStringLiteral("1000-2026");
    // The slash form, the letter prefix, the trailing space, the five-digit year and last year's
    // number are all skipped, which leaves 5-2026 as the highest.
    QTest::newRow("other forms ignored") << QStringList{"2026/0042", "A42-2026", "42-2026 ",
                                                        "42-20260",  "5-2026",   "0042-2025"}
                                         << QStringList{} << QStringLiteral("6-2026");
    // The expected number restarts at 1 and takes the four-digit padding of last year's numbers.
    QTest::newRow("only last year's") << QStringList{"0012-2025", "0311-2025"} << QStringList{}
                                      << QStringLiteral("0001-2026");
    QTest::newRow("other forms only") << QStringList{"2026/0042", "X-2026"} << QStringList{}
                                      << QStringLiteral("1-2026");
    QTest::newRow("none at all") << QStringList{} << QStringList{} << QStringLiteral("1-2026");
    // After 5-2026 is deleted the proposal is still 6-2026: a removed highest number is not
    // offered again.
    QTest::newRow("the highest deleted") << QStringList{"4-2026", "5-2026"} << QStringList{"5-2026"}
                                         << QStringLiteral("6-2026");
}

void TestEntryWindow::ctrlNProposesNextNumber()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, deleted);
    QFETCH(QString, proposed);

    start();
    DbError error;
    int n = 1;
    // Each number is put on a different sample record, with n counting from 1.
    for (const QString& number : existing) {
        AttestationRecord record = TestDatabase::sampleRecord(n++);
        record.certificateNumber = number;
        QVERIFY2(m_store->insertRecord(record, &error), qPrintable(error.text()));
    }
    for (const QString& number : deleted) {
        QList<AttestationRecord> rows;
        QVERIFY2(m_store->selectByNumber(number, &rows, &error), qPrintable(error.text()));
        // The number must pick out exactly one record before that record's id is used for the
        // delete.
        QCOMPARE(rows.size(), 1);
        QVERIFY2(m_store->deleteRecord(QString::number(rows.first().id), &error), qPrintable(error.text()));
    }
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QLineEdit* number = widget("Edit9");
    QCOMPARE(number->text(), QStringLiteral("-2026")); // nothing is filled in unprompted
    QVERIFY(number->toolTip().contains(QStringLiteral("Ctrl+N")));

    // Ctrl+N pressed in Edit1 fills Edit9; Edit1 staying empty shows that the key is not typed as
    // text.
    QTest::keyClick(widget("Edit1"), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(number->text(), proposed);
    QCOMPARE(widget("Edit1")->text(), QString());
    QCOMPARE(errors(), QStringList{});
}

void TestEntryWindow::clearAndClose_data()
{
    QTest::addColumn<bool>("byClose");

    QTest::newRow("Vider les champs") << false;
    QTest::newRow("closing the window") << true;
}

void TestEntryWindow::clearAndClose()
{
    QFETCH(bool, byClose);

    start();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typeForm();
    // Edit7 gets a value so the clear has something to empty, and Edit9 is emptied so the save
    // below is refused.
    widget("Edit7")->setText(QStringLiteral("5-2025"));
    widget("Edit9")->clear();
    clickSave(); // refused: shows the missing-field message, which the clear leaves alone
    QVERIFY(!statusLine()->isHidden());
    // The clear must take its year from the clock at the time of the clear, giving -2027 rather
    // than the -2026 of the show.
    m_clock->set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5))); // the year has turned since the show

    // close() returning true means the window accepted the close.
    if (byClose)
        QVERIFY(m_window->close());
    else
        QTest::mouseClick(widget<QToolButton>("SpeedButton2"), Qt::LeftButton);

    for (const char* name :
         {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit13", "Edit6", "MaskEdit1", "Edit8", "Edit7"})
        QVERIFY2(widget(name)->text().isEmpty(), name);
    QCOMPARE(widget("Edit9")->text(), QStringLiteral("-2027"));
    // The date takes the full time of the clear, 00:00:05, not midnight.
    QCOMPARE(dateEdit()->value(), DayCount::fromDateTime(m_clock->now()));
    QCOMPARE(dateEdit()->dateText(), QStringLiteral("01/01/2027"));
    // The status text is left as the refused save set it; its visibility and the focus are checked
    // only when the window is still open.
    QCOMPARE(statusLine()->text(), missingText);
    if (!byClose) {
        QVERIFY(!statusLine()->isHidden());
        QCOMPARE(QApplication::focusWidget(), widget("Edit1"));
    }
    QCOMPARE(errors(), QStringList{});
}

void TestEntryWindow::storedTextIsNeverMarkup_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("markup");

    // Where each label's text comes from: an identity key, the newest record's owner, or a backup failure.
    const std::pair<const char*, const char*> labels[] = {
        {"CreditsLine1", "name"},   {"CreditsLine2", "town"}, {"CreditsLine3", "phone"}, {"CreditsLine4", "email"},
        {"Panel5Caption", "price"}, {"Label17", "owner"},     {"Label14", "backup"},
    };
    // The image is large: drawn as markup it would make the label taller than a line of text.
    const std::pair<const char*, const char*> markups[] = {
        {"bold", "<b>x</b>"},
        {"image", "<img src=\"%1\">"},
        {"heading", "<h1>3000 DA</h1>"},
    };
    // Seven labels times three markups give 21 rows, each named after its label and markup.
    for (const auto& [label, source] : labels) {
        for (const auto& [name, markup] : markups)
            QTest::addRow("%s %s", label, name) << label << source << markup;
    }
}

void TestEntryWindow::storedTextIsNeverMarkup()
{
    QFETCH(QString, label);
    QFETCH(QString, source);
    QFETCH(QString, markup);

    start();
    // A 300-pixel-high image: drawn inside a label it would make the label at least that tall,
    // which the last check rules out.
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Saved in the test database's directory so that the markup points to a real file.
    const QString imagePath = m_database->directory() + QStringLiteral("/big.png");
    QVERIFY(image.save(imagePath));
    // Only the image markup holds %1, which is filled with the file path.
    const QString value = markup.contains(QLatin1String("%1")) ? markup.arg(imagePath) : markup;

    // Routes the value the way the window receives it: as the newest record's owner, as a backup
    // failure text, or as an identity value under the source key.
    if (source == QLatin1String("owner")) {
        DbError error;
        QVERIFY2(m_store->insertRecord(ownedRecord(value, QStringLiteral("1-2026")), &error), qPrintable(error.text()));
        // The record is inserted through the store, so the last-record line is refreshed directly.
        m_window->refreshLastRecord();
    } else if (source == QLatin1String("backup")) {
        m_window->showBackupFailure(value);
    } else {
        WorkshopIdentity identity;
        identity.setValue(source, value);
        m_window->showIdentity(identity);
    }
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    auto* shown = widget<QLabel>(qPrintable(label));
    // The raw markup, tags included, must appear in the label's text.
    QVERIFY2(shown->text().contains(value), qPrintable(shown->text()));
    // Read as plain text the label takes the room of every character of the markup, and no image's.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(shown->font());
    plain.setWordWrap(shown->wordWrap());
    plain.setText(shown->text());
    // A word-wrapping label is measured at its own width, otherwise by its size hint; both labels
    // share font and wrapping, so any difference comes from how the text is read.
    const QSize expected =
        shown->wordWrap() ? QSize(shown->width(), plain.heightForWidth(shown->width())) : plain.sizeHint();
    const QSize actual =
        shown->wordWrap() ? QSize(shown->width(), shown->heightForWidth(shown->width())) : shown->sizeHint();
    QCOMPARE(actual, expected);
    // Less than 300 pixels high, so the image was not drawn.
    QVERIFY2(actual.height() < image.height(), qPrintable(QString::number(actual.height())));
}

GPL_TEST_MAIN(TestEntryWindow)
#include "TestEntryWindow.moc"
