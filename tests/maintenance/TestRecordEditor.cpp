/*
 * Tests the editor window that corrects or deletes one stored certificate row while the records
 * browser stays open beneath it. Each test starts from the state built in init: a fresh test
 * database, a store holding three rows, the browser filtered by owner and the editor filled with
 * the middle row. Message boxes are captured by a BoxRecorder, which answers them as the test
 * chooses. The tests drive the widgets by object name with simulated clicks and keys. They check
 * the result in three places: the stored row through storedRecord, the browser list through
 * listedNumbers, and the boxes that were recorded.
 */
#include "BoxRecorder.h"
#include "MaintenanceFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"

#include "maintenance/RecordEditor.h"
#include "maintenance/RecordHistoryDialog.h"
#include "maintenance/RecordsBrowser.h"
#include "maintenance/RecordsModel.h"
#include "preview/CertificatePreview.h"
#include "preview/PreviewWindow.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBoxes.h"
#include "widgets/MissingFieldMark.h"
#include "widgets/OneShotTimer.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <memory>

// The editor's texts as the operator reads them, written out so that a changed word fails here.
const QString savedText = QStringLiteral("Les informations modiés avec succés / تم تعديل البيانات بنجاح");
const QString missingFieldText = QStringLiteral("Tous les champs doivent etre remplis / يجب ملأ جميع الحقول");
const QString deleteQuestionText =
    QStringLiteral("Ete vous sur de supprimer les données / هل تريد حذف بيانات هذا الزبون ");
// The newline splits the French and the Arabic sentences; saveOfDeletedRowIsReported checks that
// each stays whole on its own line.
const QString vanishedBoxText =
    QStringLiteral("Cet enregistrement n'existe plus : rien n'a été modifié\nهذا التسجيل لم يعد موجودا.");
const QString dropChangesQuestionText =
    QStringLiteral("Abandonner les modifications non enregistrées ?\nهل تريد التخلي عن التعديلات غير المحفوظة ؟");

class TestRecordEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAndFocus();
    void fieldLabels_data();
    void fieldLabels();
    void upperCaseFields_data();
    void upperCaseFields();
    void saveRefusesMissingField_data();
    void saveRefusesMissingField();
    void saveUpdatesRowAndList();
    void saveOfDeletedRowIsReported();
    void idThatIsNoNumberIsRefused();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void storedTextRoundTrip();
    void zeroDateShownBlank();
    void escapeAsksBeforeDroppingCorrections_data();
    void escapeAsksBeforeDroppingCorrections();
    void ctrlSSaves();
    void idBeyondThirtyTwoBits();
    void historyShowsWhatEachCorrectionReplaced();

private:
    // Looks up a child of the editor by object name and returns null when there is no such child,
    // so a renamed widget makes the test fail on a null check or a crash.
    template <typename W = QLineEdit> W* field(const char* name) const
    {
        return m_editor->findChild<W*>(QLatin1String(name));
    }
    // Label11 is the status line: it shows the red missing-field text or the green saved text, and
    // it is hidden until then.
    QLabel* statusLine() const { return field<QLabel>("Label11"); }
    // Reads a row back from the store by id; it returns a default record when the row is gone, and
    // the tests compare that record's id with 0.
    AttestationRecord storedRecord(qint64 id);
    // Reads the certificate numbers shown in the browser's first column, in their listed order.
    QStringList listedNumbers() const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SqlCipherStore> m_store;
    std::unique_ptr<RecordsBrowser> m_browser;
    std::unique_ptr<RecordEditor> m_editor;
    // Held in an optional so that init can build a new recorder for each test and cleanup can drop
    // it before the windows go.
    std::optional<BoxRecorder> m_boxes;
    AttestationRecord m_edited; // the middle of three saved rows
};

// Runs before each test: the three rows are written fresh, so no test sees the writes of another.
void TestRecordEditor::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_store = std::make_unique<SqlCipherStore>();
    DbError error;
    QVERIFY2(insertRecords(*m_store,
                           {ownedRecord("BENALI AHMED", "1-2020"), ownedRecord("BENALI MOHAMED", "2-2020"),
                            ownedRecord("SAIDI OMAR", "3-2020")},
                           &error),
             qPrintable(error.text()));
    QList<AttestationRecord> rows;
    QVERIFY2(m_store->selectByNumber(QStringLiteral("2-2020"), &rows, &error), qPrintable(error.text()));
    // The row is read back by its number so that m_edited carries the id the store gave it.
    m_edited = rows.value(0);

    createMaintenanceWindows(m_store.get(), &m_browser, &m_editor);
    // NoButton is the default answer; the data rows treat it as Escape or closing the box. Tests
    // that need another answer set it themselves.
    m_boxes.emplace(QMessageBox::NoButton);
    // The browser is open under the editor, filtered by owner.
    m_browser->show();
    // Clicking the second radio button and typing a prefix filters the browser by owner. Two of
    // the three seeded owners start with the prefix, so two rows are listed.
    QTest::mouseClick(m_browser->findChild<QRadioButton*>(QStringLiteral("RadioButton2")), Qt::LeftButton, {},
                      QPoint(5, 8));
    QTest::keyClicks(m_browser->findChild<QLineEdit*>(QStringLiteral("Edit1")), "BEN");
    // QTRY_COMPARE keeps polling because the browser model may still be reading.
    QTRY_COMPARE(listedNumbers(), (QStringList{"2-2020", "1-2020"}));
    m_editor->fillFields(m_edited);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get())); // its labels take their size before its first paint
}

// Teardown runs in the reverse order of init. The editor and the browser were given the raw store
// pointer, so they are destroyed before the store.
void TestRecordEditor::cleanup()
{
    m_boxes.reset();
    m_editor.reset();
    m_browser.reset();
    m_store.reset();
    m_db.reset();
}

AttestationRecord TestRecordEditor::storedRecord(qint64 id)
{
    std::optional<AttestationRecord> found;
    QList<AttestationRecord> rows;
    DbError error;
    // Asks for a one-row page that starts from id + 1. A failure only logs a warning, so the
    // caller's comparison is what fails.
    if (!m_store->fetchPage(SqlCipherStore::Search::All, {}, id + 1, 1, &rows, &error))
        qWarning("%s", qPrintable(error.text()));
    // The id is checked because the page can hold a neighbouring row once the wanted one is gone.
    return rows.isEmpty() || rows.first().id != id ? AttestationRecord{} : rows.first();
}

QStringList TestRecordEditor::listedNumbers() const
{
    QStringList numbers;
    RecordsModel* model = m_browser->model();
    // While the model is still reading, a marker is returned instead of a partial list, so a
    // QTRY_COMPARE cannot match too early and retries.
    if (model->isReading())
        return {QStringLiteral("(reading)")};
    for (int row = 0; row < model->rowCount(); ++row)
        numbers << model->index(row, 0).data().toString();
    return numbers;
}

// Checks fixed pixel geometry and the tab order, so any change to the layout has to be made here
// too.
void TestRecordEditor::layoutAndFocus()
{
    QCOMPARE(m_editor->size(), QSize(594, 535));
    QCOMPARE(field<QWidget>("sDateEdit1")->geometry(), QRect(200, 64, 107, 22));
    QCOMPARE(field("Edit2")->geometry(), QRect(200, 96, 299, 21));
    QCOMPARE(field("Edit9")->geometry(), QRect(200, 377, 89, 21));
    QCOMPARE(field<QWidget>("SpeedButton1")->geometry(), QRect(200, 416, 98, 25));
    QCOMPARE(field<QWidget>("Panel2")->geometry(), QRect(438, 508, 154, 23));
    // Edit1 holds the row id: it is hidden but is still read on save, as idThatIsNoNumberIsRefused
    // shows.
    QVERIFY(field("Edit1")->isHidden());
    QCOMPARE(field("Edit1")->text(), QString::number(m_edited.id));
    QCOMPARE(field("Edit9")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QVERIFY(statusLine()->isHidden());

    // On show no field has the focus; Tab then walks the date, then the fields in their order.
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    // Panel1 holds the focus at first, so that no edit field does.
    QCOMPARE(m_editor->focusWidget(), field<QWidget>("Panel1"));
    // Eleven widgets, then the date again: the last entry shows that Tab wraps around from the
    // last field to the first.
    const char* const order[] = {"sDateEdit1", "Edit2", "Edit3",     "Edit4", "Edit5", "Edit6",
                                 "Edit13",     "Edit7", "MaskEdit1", "Edit8", "Edit9", "sDateEdit1"};
    for (const char* name : order) {
        QTest::keyClick(m_editor->focusWidget(), Qt::Key_Tab);
        QCOMPARE(m_editor->focusWidget()->objectName(), QLatin1String(name));
    }
}

void TestRecordEditor::fieldLabels_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QString>("text");
    // Each label sizes itself to its text from its corner.
    QTest::newRow("Label10") << QPoint(166, 74) << "Date";
    QTest::newRow("Label1") << QPoint(125, 104) << "Appartenant ";
    QTest::newRow("Label2") << QPoint(135, 131) << "Véhicule N°";
    QTest::newRow("Label3") << QPoint(153, 164) << "Marque";
    QTest::newRow("Label4") << QPoint(165, 194) << "Type";
    QTest::newRow("Label5") << QPoint(135, 225) << "N° de Série";
    QTest::newRow("Label12") << QPoint(104, 257) << "Marque Réservoir";
    QTest::newRow("Label6") << QPoint(99, 289) << "Réservoir G.P.L N°";
    QTest::newRow("Label7") << QPoint(134, 321) << "Epreuve du";
    QTest::newRow("Label8") << QPoint(147, 353) << "Capacité";
    QTest::newRow("Label9") << QPoint(146, 385) << "SINCERE";
}

void TestRecordEditor::fieldLabels()
{
    QFETCH(QPoint, corner);
    QFETCH(QString, text);
    // The data tag is the label's object name, so each row finds its own label.
    const auto* label = field<QLabel>(QTest::currentDataTag());
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), corner);
    // A label narrower than its size hint would clip its text.
    QVERIFY(label->width() >= label->sizeHint().width()); // never cut
}

void TestRecordEditor::upperCaseFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("owner") << "Edit2"
                           << "ab";
    QTest::newRow("number") << "Edit9"
                            << "ab";
    QTest::newRow("test date keeps the case") << "MaskEdit1"
                                              << "ab";
}

// Typing lower-case letters must give upper case in every field except MaskEdit1, which keeps what
// was typed.
void TestRecordEditor::upperCaseFields()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // For example, "ab" typed into Edit2 must read "AB", while in MaskEdit1 it stays "ab".
    auto* edit = field(name.toLatin1().constData());
    edit->clear();
    QTest::keyClicks(edit, "ab");
    QCOMPARE(edit->text(), name == QLatin1String("MaskEdit1") ? expected : expected.toUpper());
}

void TestRecordEditor::saveRefusesMissingField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // One row for each required field emptied in turn. Edit1 is the hidden id.
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit13", "Edit7", "Edit8", "Edit9"})
        QTest::newRow(name) << name << QString();
    // Three ways a date can be missing: empty, cut short, or naming a day the month does not have.
    QTest::newRow("blank date") << "sDateEdit1" << QString();
    QTest::newRow("partly typed date") << "sDateEdit1"
                                       << "12/03/20";
    QTest::newRow("impossible date") << "sDateEdit1"
                                     << "31/02/2026";
}

void TestRecordEditor::saveRefusesMissingField()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QString typedOwner = QStringLiteral("CORRIGÉ");
    field("Edit2")->setText(typedOwner);
    field<QLineEdit>(name.toLatin1().constData())->setText(text);
    // Read after the second setText: for the Edit2 row that call has emptied the owner, so the
    // test checks what is shown, not what was typed.
    const QString ownerShown = field("Edit2")->text();

    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QVERIFY(statusLine()->isVisible());
    QCOMPARE(statusLine()->text(), missingFieldText);
    QCOMPARE(statusLine()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Timer1 must be running once the status line has been shown.
    QVERIFY(field<OneShotTimer>("Timer1")->isRunning());
    QCOMPARE(storedRecord(m_edited.id), m_edited); // nothing written
    QCOMPARE(field("Edit2")->text(), ownerShown);  // nothing lost
    // A missing field is reported on the status line only, never in a message box.
    QVERIFY(m_boxes->boxes().isEmpty());

    // The missing field takes the focus and keeps a red frame until it is filled (the hidden id cannot).
    auto* missing = field<QLineEdit>(name.toLatin1().constData());
    // The hidden id field cannot take the focus, so for it the test checks only that it carries no
    // red frame.
    if (name == QLatin1String("Edit1")) {
        QVERIFY(!MissingFieldMark::isMarked(missing));
        return;
    }
    QCOMPARE(m_editor->focusWidget(), missing);
    QVERIFY(MissingFieldMark::isMarked(missing));
    // Only the empty field is marked; the filled owner field stays unframed.
    if (name != QLatin1String("Edit2"))
        QVERIFY(!MissingFieldMark::isMarked(field("Edit2")));
    if (name == QLatin1String("sDateEdit1")) {
        // The mark stays while the text still gives no valid date, and it clears only once the
        // date is valid.
        missing->setText(QStringLiteral("30/02/2021")); // still no date
        QVERIFY(MissingFieldMark::isMarked(missing));
        missing->setText(QStringLiteral("28/02/2021"));
    } else {
        // For a text field, one typed letter is enough to fill it and clear the mark.
        QTest::keyClicks(missing, "X");
    }
    QVERIFY(!MissingFieldMark::isMarked(missing));
}

// A valid save writes every changed field, shows the green status text and keeps the editor open.
void TestRecordEditor::saveUpdatesRowAndList()
{
    field("Edit2")->setText(QStringLiteral("BENAMAR YOUCEF"));
    field("Edit9")->setText(QStringLiteral("22-2020"));
    // An empty test date is accepted, unlike the other required fields.
    field("MaskEdit1")->clear(); // the test date may stay empty
    // The start date is stored as a DayCount value, so the field is set with that same number.
    const double newDate = DayCount::fromDateTime(QDateTime(QDate(2021, 5, 6), QTime()));
    field<DateEdit>("sDateEdit1")->setValue(newDate);

    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QVERIFY2(m_boxes->boxes().isEmpty(), m_boxes->boxes().isEmpty() ? "" : qPrintable(m_boxes->boxes().first().text));
    QCOMPARE(statusLine()->text(), savedText);
    QCOMPARE(statusLine()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    QVERIFY(field<OneShotTimer>("Timer1")->isRunning());
    QVERIFY(m_editor->isVisible()); // the editor stays open

    AttestationRecord expected = m_edited;
    expected.owner = QStringLiteral("BENAMAR YOUCEF");
    expected.certificateNumber = QStringLiteral("22-2020");
    expected.testDate.clear();
    expected.startDate = newDate;
    QCOMPARE(storedRecord(m_edited.id), expected);
    // The browser's list is opened again with its owner filter.
    QTRY_COMPARE(listedNumbers(), (QStringList{"22-2020", "1-2020"}));
}

// The row is deleted behind the editor's back, then saved: this must raise one critical box and no
// success text.
void TestRecordEditor::saveOfDeletedRowIsReported()
{
    DbError error;
    QVERIFY2(m_store->deleteRecord(QString::number(m_edited.id), &error), qPrintable(error.text())); // meanwhile
    field("Edit2")->setText(QStringLiteral("TYPED"));

    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(m_boxes->boxes().size(), 1);
    QCOMPARE(m_boxes->boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(m_boxes->boxes().first().text, vanishedBoxText);
    QCOMPARE(m_boxes->boxes().first().text.split(QLatin1Char('\n')).size(), 2); // French, then Arabic, each whole
    QVERIFY(statusLine()->isHidden());                                          // not reported as saved
    // What the operator typed stays in the fields after the failed save.
    QCOMPARE(field("Edit2")->text(), QStringLiteral("TYPED"));
    QCOMPARE(field("Edit9")->text(), m_edited.certificateNumber);
}

// Text in the hidden id field that is not a number is reported in a box, and nothing is written.
void TestRecordEditor::idThatIsNoNumberIsRefused()
{
    field("Edit1")->setText(QStringLiteral("12a"));
    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(m_boxes->boxes().size(), 1);
    // The box carries the integer conversion error for the typed text.
    QVERIFY(m_boxes->boxes().first().text.contains(QLatin1String("'12a' is not a valid integer value")));
    QVERIFY(statusLine()->isHidden());
    QCOMPARE(storedRecord(m_edited.id), m_edited);
}

void TestRecordEditor::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << static_cast<int>(QMessageBox::Yes) << true;
    QTest::newRow("no") << static_cast<int>(QMessageBox::No) << false;
    QTest::newRow("escape or close box") << static_cast<int>(QMessageBox::NoButton) << false;
}

// Delete always asks first: only Yes removes the row, hides the editor and refreshes the browser.
void TestRecordEditor::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    m_boxes->setAnswer(static_cast<QMessageBox::StandardButton>(answer));

    QTest::mouseClick(field<QToolButton>("SpeedButton2"), Qt::LeftButton);
    QCOMPARE(m_boxes->boxes().size(), 1);
    const MessageBoxes::Request& box = m_boxes->boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.text, deleteQuestionText);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes is the default button of this question, unlike the Escape question, where No is the
    // default.
    QCOMPARE(box.defaultButton, QMessageBox::Yes);

    QCOMPARE(storedRecord(m_edited.id).id, deleted ? 0 : m_edited.id);
    QCOMPARE(m_editor->isVisible(), !deleted);
    // After a delete only the other row matching the filter remains listed.
    QTRY_COMPARE(listedNumbers(), deleted ? QStringList{"1-2020"} : (QStringList{"2-2020", "1-2020"}));
}

void TestRecordEditor::storedTextRoundTrip()
{
    // Written by another program: lower case, an apostrophe, accents. The editor must not change a byte.
    AttestationRecord stored = TestDatabase::sampleRecord(40);
    stored.owner = QStringLiteral("d'Alembert jean");
    stored.make = QStringLiteral("Peugeot");
    stored.serialNumber = QStringLiteral("vf3-ab");
    stored.tankMake = QStringLiteral("Brc élite");
    stored.certificateNumber = QStringLiteral("a'b-2026");
    DbError error;
    // The row is written straight through the store, so no upper-casing is applied to it.
    QVERIFY2(m_store->insertRecord(stored, &error), qPrintable(error.text()));
    // A workshop that saved its identity: its certificate is produced.
    QVERIFY2(saveWorkshopIdentity(*m_store, &error, {{QStringLiteral("name"), QStringLiteral("ATELIER TEST")}}),
             qPrintable(error.text()));
    QList<AttestationRecord> rows;
    QVERIFY2(m_store->selectByNumber(stored.certificateNumber, &rows, &error), qPrintable(error.text()));
    QCOMPARE(rows.size(), 1);
    // Read back so that the record carries its stored id.
    stored = rows.first();
    m_editor->fillFields(stored);

    QCOMPARE(field("Edit2")->text(), stored.owner);
    QCOMPARE(field("Edit4")->text(), stored.make);
    QCOMPARE(field("Edit13")->text(), stored.tankMake);
    QCOMPARE(field("Edit9")->text(), stored.certificateNumber);

    // The print button finds the row by its number as stored.
    QString printedNumber;
    // The preview hook defers its work with a zero-delay timer, so it runs from the event loop
    // once the window is open; it records which row the window shows, then rejects the window.
    CertificatePreview::setOpenedHandler([&](PreviewWindow* window) {
        QTimer::singleShot(0, window, [&, window] {
            if (window->document().record())
                printedNumber = window->document().record()->certificateNumber;
            window->reject();
        });
    });
    QTest::mouseClick(field<QToolButton>("SpeedButton3"), Qt::LeftButton);
    // The hook is cleared again so that later tests open previews normally.
    CertificatePreview::setOpenedHandler({});
    QCOMPARE(printedNumber, stored.certificateNumber);

    // Saved untouched: byte for byte as it was; what the operator types is upper-cased, and only that.
    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(statusLine()->text(), savedText);
    // A save without any typing must write back exactly the text that was loaded, in its
    // lower-case form.
    QCOMPARE(storedRecord(stored.id), stored);

    auto* serial = field("Edit6");
    serial->setFocus();
    // The cursor moves to the end without selecting, so the typed keys are appended.
    serial->end(false);
    QTest::keyClicks(serial, "-c");
    // Only the two typed characters turn upper case; the stored lower-case part stays as it was.
    QCOMPARE(serial->text(), QStringLiteral("vf3-ab-C"));
    QApplication::clipboard()->setText(QStringLiteral("d'x"));
    // Pasted text goes through the same rule as typed text, so "d'x" arrives as "D'X".
    QTest::keyClick(serial, Qt::Key_V, Qt::ControlModifier); // pasted is typed: upper case
    QCOMPARE(serial->text(), QStringLiteral("vf3-ab-CD'X"));
    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    AttestationRecord expected = stored;
    expected.serialNumber = QStringLiteral("vf3-ab-CD'X");
    QCOMPARE(storedRecord(stored.id), expected);
    QVERIFY(m_boxes->boxes().isEmpty());
}

// A start date of 0 in day count is shown as a blank date and refused on save like a missing
// field.
void TestRecordEditor::zeroDateShownBlank()
{
    AttestationRecord zero = m_edited;
    zero.startDate = 0.0;
    DbError error;
    int changed = 0;
    QVERIFY2(m_store->updateRecord(zero, &changed, &error), qPrintable(error.text()));
    m_editor->fillFields(zero);
    auto* date = field<DateEdit>("sDateEdit1");
    QVERIFY(date->hasBlank());
    QVERIFY(!date->dateText().contains(QLatin1String("1899")));

    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(statusLine()->text(), missingFieldText);
    // The refused save leaves the row exactly as updateRecord wrote it.
    QCOMPARE(storedRecord(zero.id), zero);
    QCOMPARE(m_editor->focusWidget(), date);
}

void TestRecordEditor::escapeAsksBeforeDroppingCorrections_data()
{
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    // Rows pair whether a field was edited, the answer given to the question, and whether the
    // editor must end up closed.
    QTest::newRow("nothing changed closes") << false << static_cast<int>(QMessageBox::NoButton) << true;
    QTest::newRow("corrected, drop them") << true << static_cast<int>(QMessageBox::Yes) << true;
    QTest::newRow("corrected, keep them") << true << static_cast<int>(QMessageBox::No) << false;
    // NoButton stands for Escape on the question, which keeps the editor open like No.
    QTest::newRow("corrected, Esc on the question") << true << static_cast<int>(QMessageBox::NoButton) << false;
}

void TestRecordEditor::escapeAsksBeforeDroppingCorrections()
{
    QFETCH(bool, corrected);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    m_boxes->setAnswer(static_cast<QMessageBox::StandardButton>(answer));
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    if (corrected)
        QTest::keyClicks(field("Edit3"), "Z");
    const QString shown = field("Edit3")->text();

    QTest::keyClick(m_editor->focusWidget(), Qt::Key_Escape);
    QCOMPARE(m_boxes->boxes().size(), corrected ? 1 : 0);
    if (corrected) {
        QCOMPARE(m_boxes->boxes().first().icon, QMessageBox::Warning);
        QCOMPARE(m_boxes->boxes().first().text, dropChangesQuestionText);
        // No is the default button, so Enter on the question keeps the corrections.
        QCOMPARE(m_boxes->boxes().first().defaultButton, QMessageBox::No);
    }
    QCOMPARE(m_editor->isVisible(), !closed);
    QCOMPARE(field("Edit3")->text(), shown);
    QCOMPARE(storedRecord(m_edited.id), m_edited); // Esc never saves
}

void TestRecordEditor::ctrlSSaves()
{
    // A shortcut needs its window active; the browser below was shown first.
    QApplication::setActiveWindow(m_editor.get());
    QTRY_COMPARE(QApplication::activeWindow(), m_editor.get());
    QTest::keyClicks(field("Edit3"), "Q");
    // Edit3 holds the registration, so the saved row gains the typed letter.
    QTest::keyClick(field("Edit3"), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(statusLine()->text(), savedText);
    AttestationRecord expected = m_edited;
    expected.registration += QLatin1Char('Q');
    QCOMPARE(storedRecord(m_edited.id), expected);
    // Saved: Esc now closes without a question.
    QTest::keyClick(m_editor->focusWidget(), Qt::Key_Escape);
    QVERIFY(m_boxes->boxes().isEmpty());
    QVERIFY(!m_editor->isVisible());
}

// Ids written by another program may exceed 32 bits: save and delete must still find the row.
void TestRecordEditor::idBeyondThirtyTwoBits()
{
    DbError error;
    // sqlite_sequence stores the last AUTOINCREMENT id used for a table, so the next insert
    // receives 5000000000, above the largest 32-bit value of 4294967295.
    QVERIFY2(m_store->connection().exec(
                 QStringLiteral("UPDATE sqlite_sequence SET seq = 4999999999 WHERE name = 'Attest_Install_Garantie'"),
                 &error),
             qPrintable(error.text()));
    QVERIFY2(m_store->insertRecord(ownedRecord("BIG OWNER", "BIG-1"), &error), qPrintable(error.text()));
    AttestationRecord big = storedRecord(Q_INT64_C(5000000000));
    QCOMPARE(big.certificateNumber, QStringLiteral("BIG-1"));
    m_editor->fillFields(big);
    // The hidden id field must show the full 64-bit number; a truncated value would lead save and
    // delete to another row or to none.
    QCOMPARE(field("Edit1")->text(), QStringLiteral("5000000000"));

    field("Edit2")->setText(QStringLiteral("BIGGER OWNER"));
    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QVERIFY2(m_boxes->boxes().isEmpty(), m_boxes->boxes().isEmpty() ? "" : qPrintable(m_boxes->boxes().first().text));
    QCOMPARE(statusLine()->text(), savedText);
    const AttestationRecord saved = storedRecord(big.id);
    QCOMPARE(saved.id, big.id);
    QCOMPARE(saved.owner, QStringLiteral("BIGGER OWNER"));
    QCOMPARE(saved.certificateNumber, big.certificateNumber);

    m_boxes->setAnswer(QMessageBox::Yes);
    QTest::mouseClick(field<QToolButton>("SpeedButton2"), Qt::LeftButton);
    // One box means the delete question only; no error box followed it.
    QCOMPARE(m_boxes->boxes().size(), 1); // the question only
    QCOMPARE(storedRecord(big.id).id, 0);
    // The delete touched only the large-id row, and the middle seeded row is unchanged.
    QCOMPARE(storedRecord(m_edited.id), m_edited);
}

void TestRecordEditor::historyShowsWhatEachCorrectionReplaced()
{
    // Finds a column by its header text, or -1, so the checks do not depend on column order.
    const auto column = [](QTableWidget* grid, const QString& title) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->horizontalHeaderItem(c)->text() == title)
                return c;
        }
        return -1;
    };
    auto* historyButton = field<QToolButton>("HistoryButton");
    QVERIFY(historyButton);
    QCOMPARE(historyButton->text(), QStringLiteral("Historique"));
    QTest::mouseClick(historyButton, Qt::LeftButton);
    auto* dialog = m_editor->findChild<RecordHistoryDialog*>(QStringLiteral("HistoryDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The title names the certificate number the editor shows now.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Historique du N° 2-2020"));
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("HistoryGrid"));
    // A row not yet corrected has an empty history, and a note says so.
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("HistoryNote"))->text(), RecordHistoryDialog::noHistoryText());
    dialog->close();

    // Two corrections through the editor: each row shows what was there before it.
    field("Edit2")->setText(QStringLiteral("BENAMAR YOUCEF"));
    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    field("Edit9")->setText(QStringLiteral("22-2020"));
    QTest::mouseClick(field<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QVERIFY2(m_boxes->boxes().isEmpty(), m_boxes->boxes().isEmpty() ? "" : qPrintable(m_boxes->boxes().first().text));
    QTest::mouseClick(historyButton, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Historique du N° 22-2020"));
    // The same dialog and grid objects are reused when the history is opened again, and they are
    // refilled.
    QCOMPARE(grid->rowCount(), 2);
    const int kind = column(grid, QStringLiteral("Nature"));
    const int owner = column(grid, QStringLiteral("Appartenant"));
    const int number = column(grid, QStringLiteral("SINCERE"));
    const int time = column(grid, QStringLiteral("Modifié le"));
    QVERIFY(kind >= 0 && owner >= 0 && number >= 0 && time >= 0);
    QCOMPARE(grid->item(0, kind)->text(), QStringLiteral("Correction"));
    // Row 0 holds the values from before the first correction: the original owner and number.
    QCOMPARE(grid->item(0, owner)->text(), QStringLiteral("BENALI MOHAMED"));
    QCOMPARE(grid->item(0, number)->text(), QStringLiteral("2-2020"));
    QCOMPARE(grid->item(1, owner)->text(), QStringLiteral("BENAMAR YOUCEF"));
    // Row 1 holds the state before the second save: the owner already corrected, the number not
    // yet.
    QCOMPARE(grid->item(1, number)->text(), QStringLiteral("2-2020"));
    const QDateTime shown = QDateTime::fromString(grid->item(1, time)->text(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The time is read in the grid's display format and must lie within one minute of now.
    QVERIFY2(qAbs(shown.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(grid->item(1, time)->text()));
}

GPL_TEST_MAIN(TestRecordEditor)
#include "TestRecordEditor.moc"
