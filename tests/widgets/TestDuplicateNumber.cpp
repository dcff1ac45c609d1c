/*
 * Checks that saving a certificate number that another record already holds first asks a Warning
 * question with No as the default button, in both EntryWindow and RecordEditor. Each data row
 * seeds two records, opens one of the windows on the store, fills its fields by object name, types
 * the number and clicks the save button. The BoxRecorder answers Warning boxes with the row's
 * answer and every other box with Ok. The test then compares the questions asked, the owners
 * stored under the number, and what the form still shows.
 */
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include "entry/EntryWindow.h"
#include "maintenance/RecordEditor.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/MessageBoxes.h"

#include <QLineEdit>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// The exact two-language text expected when 0042-2026 already belongs to BENALI OMAR, with that
// record's start date.
const QString takenQuestion =
    QStringLiteral("Le numéro 0042-2026 est déjà celui de BENALI OMAR (15/01/2026). Enregistrer quand même ?\n"
                   "الرقم 0042-2026 مسجل من قبل باسم BENALI OMAR (15/01/2026). هل تريد الحفظ رغم ذلك ؟");

AttestationRecord record(const char* owner, const char* number, QDate start)
{
    // Every field except the owner, the number and the start date comes from sample record 1.
    AttestationRecord r = TestDatabase::sampleRecord(1);
    r.owner = QString::fromUtf8(owner);
    r.certificateNumber = QString::fromUtf8(number);
    r.startDate = DayCount::fromDate(start);
    return r;
}

} // namespace

/// Saving a number that another record already has asks first, in both windows.
class TestDuplicateNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveAsksBeforeReusingANumber_data();
    void saveAsksBeforeReusingANumber();

private:
    QStringList ownersWithNumber(SqlCipherStore& store, const QString& number);
};

QStringList TestDuplicateNumber::ownersWithNumber(SqlCipherStore& store, const QString& number)
{
    QList<AttestationRecord> rows;
    DbError error;
    // A failed query is logged and yields an empty list, so the comparison that follows fails with
    // the reason in the log.
    if (!store.selectByNumber(number, &rows, &error))
        qWarning("%s", qPrintable(error.text()));
    QStringList owners;
    for (const AttestationRecord& r : rows)
        owners << r.owner;
    return owners;
}

void TestDuplicateNumber::saveAsksBeforeReusingANumber_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("ownersAfter");

    // An empty question means that no box may appear at all.
    const QString none;
    // The entry window saves a new "NOUVEAU"; the editor corrects SAIDI ALI's record (number 0050-2026) to that
    // owner, so a written save shows as NOUVEAU under the number.
    for (const bool editor : {false, true}) {
        const char* window = editor ? "editor" : "entry window";
        QTest::addRow("%s: number free", window)
            << editor << QStringLiteral("0043-2026") << int(QMessageBox::No) << none << QStringList{"NOUVEAU"};
        QTest::addRow("%s: number taken, Non", window) << editor << QStringLiteral("0042-2026") << int(QMessageBox::No)
                                                       << takenQuestion << QStringList{"BENALI OMAR"};
        // NoButton stands for a box closed without an answer, which must act like No.
        QTest::addRow("%s: number taken, box closed", window)
            << editor << QStringLiteral("0042-2026") << int(QMessageBox::NoButton) << takenQuestion
            << QStringList{"BENALI OMAR"};
        QTest::addRow("%s: number taken, Oui", window) << editor << QStringLiteral("0042-2026") << int(QMessageBox::Yes)
                                                       << takenQuestion << QStringList{"BENALI OMAR", "NOUVEAU"};
    }
    // In the editor the edited record's own number does not count as taken, so it saves without
    // asking.
    QTest::newRow("editor: number taken only by the record edited")
        << true << QStringLiteral("0050-2026") << int(QMessageBox::No) << none << QStringList{"NOUVEAU"};
}

void TestDuplicateNumber::saveAsksBeforeReusingANumber()
{
    QFETCH(bool, editor);
    QFETCH(QString, number);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, ownersAfter);

    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 30)));
    BoxRecorder boxes;
    // Only Warning boxes get the row's answer, and any other box gets Ok; the loop below then
    // rejects any non-Warning box.
    boxes.setAnswer([answer](const MessageBoxes::Request& request) {
        return request.icon == QMessageBox::Warning ? QMessageBox::StandardButton(answer) : QMessageBox::Ok;
    });
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.insertRecord(record("BENALI OMAR", "0042-2026", QDate(2026, 1, 15)), &error),
             qPrintable(error.text()));
    QVERIFY2(store.insertRecord(record("SAIDI ALI", "0050-2026", QDate(2026, 2, 1)), &error),
             qPrintable(error.text()));

    std::unique_ptr<QWidget> window;
    QString saveButton;
    if (editor) {
        QList<AttestationRecord> rows;
        QVERIFY2(store.selectByNumber(QStringLiteral("0050-2026"), &rows, &error), qPrintable(error.text()));
        QCOMPARE(rows.size(), 1);
        auto* recordEditor = new RecordEditor;
        window.reset(recordEditor);
        // The store is set before the fields are filled from SAIDI ALI's record, then the owner is
        // changed to NOUVEAU.
        recordEditor->setStore(&store);
        recordEditor->fillFields(rows.first());
        recordEditor->show();
        window->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("NOUVEAU"));
        saveButton = QStringLiteral("SpeedButton1");
    } else {
        auto* entry = new EntryWindow;
        window.reset(entry);
        entry->setStore(&store);
        entry->show();
        for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit13", "Edit6", "MaskEdit1", "Edit8"})
            window->findChild<QLineEdit*>(QLatin1String(name))->setText(QStringLiteral("X"));
        window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("NOUVEAU"));
        saveButton = QStringLiteral("SpeedButton5");
    }
    QLineEdit* numberEdit = window->findChild<QLineEdit*>(QStringLiteral("Edit9"));
    numberEdit->setText(number);
    QTest::mouseClick(window->findChild<QToolButton*>(saveButton), Qt::LeftButton);

    QStringList asked;
    for (const MessageBoxes::Request& box : boxes.boxes()) {
        // Every recorded box must be a Warning with No as its default button, so an error box or a
        // Yes default fails here.
        QCOMPARE(box.icon, QMessageBox::Warning); // no error box
        QCOMPARE(box.defaultButton, QMessageBox::No);
        asked << box.text;
    }
    QCOMPARE(asked, question.isEmpty() ? QStringList{} : QStringList{question});
    QCOMPARE(ownersWithNumber(store, number), ownersAfter);
    const bool written = ownersAfter.contains(QStringLiteral("NOUVEAU"));
    // A refused save keeps the form as typed; the entry window clears it after a save.
    QCOMPARE(numberEdit->text(), written && !editor ? QStringLiteral("-2026") : number);
    // When nothing is written, SAIDI ALI's record stays as it was and the owner field still reads
    // NOUVEAU.
    if (!written) {
        QCOMPARE(ownersWithNumber(store, QStringLiteral("0050-2026")), QStringList{"SAIDI ALI"});
        QCOMPARE(window->findChild<QLineEdit*>(QLatin1String(editor ? "Edit2" : "Edit1"))->text(),
                 QStringLiteral("NOUVEAU"));
    }
}

GPL_TEST_MAIN(TestDuplicateNumber)
#include "TestDuplicateNumber.moc"
