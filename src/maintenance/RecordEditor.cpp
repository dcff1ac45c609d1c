#include "RecordEditor.h"

#include "RecordHistoryDialog.h"

#include "preview/CutValuesWarning.h"
#include "records/RecordFields.h"
#include "records/Store.h"
#include "widgets/DateEdit.h"
#include "widgets/DuplicateNumberWarning.h"
#include "widgets/FixedLayout.h"
#include "widgets/Glyphs.h"
#include "widgets/MessageBoxes.h"
#include "widgets/MissingFieldMark.h"
#include "widgets/OneShotTimer.h"
#include "widgets/RecordForm.h"
#include "widgets/StatusLine.h"
#include "widgets/UiFonts.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

using namespace FixedLayout;

RecordEditor::RecordEditor(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("تعديل البيانات المسجلة"));
    setFixedSize(594, 535);
    setFont(UiFonts::sans(11));
    buildLayout();
    m_form = std::make_unique<RecordForm>(this, RecordForm::Window::Editor);
}

RecordEditor::~RecordEditor() = default;

QString RecordEditor::savedMessage()
{
    return QStringLiteral("Les informations modiés avec succés / تم تعديل البيانات بنجاح");
}

QString RecordEditor::missingFieldMessage()
{
    return QStringLiteral("Tous les champs doivent etre remplis / يجب ملأ جميع الحقول");
}

QString RecordEditor::deleteQuestion()
{
    return QStringLiteral("Ete vous sur de supprimer les données / هل تريد حذف بيانات هذا الزبون ");
}

QString RecordEditor::vanishedMessage()
{
    //: French and Arabic on lines of their own, so that the box never breaks either in the middle.
    return tr("This record no longer exists: nothing was changed");
}

QString RecordEditor::dropChangesQuestion()
{
    //: French and Arabic on lines of their own.
    return tr("Discard the unsaved changes?");
}

void RecordEditor::buildLayout()
{
    m_titlePanel = place(new QLabel(QStringLiteral("MODIFICATION DES INFORMATIONS"), this), "Panel1", 0, -1, 593, 41);
    m_titlePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_titlePanel->setAlignment(Qt::AlignCenter);
    m_titlePanel->setFont(UiFonts::sans(12));
    setColours(m_titlePanel, QColor(64, 128, 128), palette().color(QPalette::Base));
    m_titlePanel->setFocusPolicy(Qt::ClickFocus); // holds the focus on show, skipped by Tab

    // Each field's place, top to bottom (the Tab order): its label's corner (the label sizes itself), its edit's
    // top and width, and its rank in the check before a save (-1: not checked; the hidden id comes first). The
    // texts, names and kinds of control are the field table's.
    const struct
    {
        QString AttestationRecord::*text;
        double AttestationRecord::*date;
        QPoint label;
        int y, width, height;
        int checkRank;
    } places[] = {
        {nullptr, &AttestationRecord::startDate, {166, 74}, 64, 107, 22, 7},
        {&AttestationRecord::owner, nullptr, {125, 104}, 96, 299, 21, 0},
        {&AttestationRecord::registration, nullptr, {135, 131}, 126, 208, 21, 1},
        {&AttestationRecord::make, nullptr, {153, 164}, 156, 208, 21, 2},
        {&AttestationRecord::model, nullptr, {165, 194}, 186, 208, 21, 3},
        {&AttestationRecord::serialNumber, nullptr, {135, 225}, 217, 299, 21, 4},
        {&AttestationRecord::tankMake, nullptr, {104, 257}, 249, 208, 21, 5},
        {&AttestationRecord::tankNumber, nullptr, {99, 289}, 281, 208, 21, 6},
        {&AttestationRecord::testDate, nullptr, {134, 321}, 313, 98, 21, -1},
        {&AttestationRecord::capacity, nullptr, {147, 353}, 345, 121, 21, 8},
        {&AttestationRecord::certificateNumber, nullptr, {146, 385}, 377, 89, 21, 9},
    };
    m_idEdit = place(new QLineEdit(QStringLiteral("id"), this), "Edit1", 24, 126, 81, 21);
    m_idEdit->hide();
    m_checked.append({-1, m_idEdit});
    QWidget* previous = m_titlePanel;
    for (const auto& place : places) {
        const RecordField& field = place.text ? RecordFields::byMember(place.text) : RecordFields::byMember(place.date);
        label(this, field.labelControl, place.label.x(), place.label.y(), 0, 0, QString::fromUtf8(field.label));
        QLineEdit* edit = RecordForm::createControl(this, field, RecordForm::Window::Editor);
        edit->setGeometry(200, place.y, place.width, place.height);
        m_edits.append(edit);
        if (place.checkRank >= 0)
            m_checked.append({place.checkRank, edit});
        setTabOrder(previous, edit);
        previous = edit;
    }
    std::sort(
        m_checked.begin(), m_checked.end(),
        [](const std::pair<int, QLineEdit*>& a, const std::pair<int, QLineEdit*>& b) { return a.first < b.first; });
    m_dateEdit =
        findChild<DateEdit*>(QLatin1String(RecordFields::byMember(&AttestationRecord::startDate).editorControl));
    m_numberEdit = findChild<QLineEdit*>(
        QLatin1String(RecordFields::byMember(&AttestationRecord::certificateNumber).editorControl));
    m_numberEdit->setAlignment(Qt::AlignCenter);

    for (int y : {408, 467}) {
        auto* rule = place(new QFrame(this), y == 408 ? "Bevel1" : "Bevel2", 0, y, 593, 1);
        setColours(rule, desktopColour(), desktopColour());
    }
    m_saveButton = button(this, "SpeedButton1", 200, 416, 98, 25, QStringLiteral("Enregistrer"), Glyphs::floppy());
    m_printButton = button(this, "SpeedButton3", 368, 416, 97, 25, QString(), Glyphs::printer());
    m_statusLine = place(new StatusLine(this, 3000), "Label11", 200, 447, 0, 0);
    m_statusLine->setFont(UiFonts::sans(12));
    m_statusLine->timer()->setObjectName(QStringLiteral("Timer1"));

    auto* deletePanel = place(new QFrame(this), "Panel2", 438, 508, 154, 23);
    setColours(deletePanel, Qt::red, Qt::white);
    m_deleteButton = button(deletePanel, "SpeedButton2", 0, 0, 154, 23, QStringLiteral("SUPPRIMER"), QIcon());
    m_deleteButton->setAutoRaise(true);
    m_deleteButton->setFont(UiFonts::sans(11));
    setColours(m_deleteButton, Qt::red, Qt::white);

    m_historyButton = button(this, "HistoryButton", 24, 508, 110, 23, tr("History"), QIcon());
    m_historyButton->setToolTip(tr("The values that each correction of this record replaced"));

    connect(m_saveButton, &QToolButton::clicked, this, &RecordEditor::saveRecord);
    connect(m_historyButton, &QToolButton::clicked, this, &RecordEditor::showHistory);
    connect(m_deleteButton, &QToolButton::clicked, this, &RecordEditor::deleteRecord);
    connect(m_printButton, &QToolButton::clicked, this, &RecordEditor::printCertificate);
    // Ctrl+S is a click on Enregistrer: the focus stays where it is.
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    saveShortcut->setObjectName(QStringLiteral("SaveShortcut"));
    connect(saveShortcut, &QShortcut::activated, this, &RecordEditor::saveRecord);
}

void RecordEditor::setStore(Store* store)
{
    m_store = store;
}

void RecordEditor::fillFields(const AttestationRecord& record)
{
    m_idEdit->setText(QString::number(record.id));
    // A zero date shows blank, so that a save asks for a real date.
    m_form->fill(record);
    m_savedTexts = fieldTexts();
}

QStringList RecordEditor::fieldTexts() const
{
    QStringList texts{m_idEdit->text()};
    for (const QLineEdit* edit : m_edits)
        texts.append(edit == m_dateEdit ? m_dateEdit->dateText() : edit->text());
    return texts;
}

bool RecordEditor::hasUnsavedChanges() const
{
    return fieldTexts() != m_savedTexts;
}

void RecordEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && hasUnsavedChanges()) {
        const auto answer = MessageBoxes::askWarning(this, MessageBoxes::questionTitle(), dropChangesQuestion(),
                                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        event->accept();
        if (answer == QMessageBox::Yes)
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RecordEditor::showRecord(const AttestationRecord& record)
{
    fillFields(record);
    exec();
}

void RecordEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;           // shown again by the window system (restored), not opened
    if (!m_shownBefore) { // centred the first time, afterwards shown where it was last
        m_shownBefore = true;
        setAttribute(Qt::WA_Moved, true);
    }
    m_titlePanel->setFocus(); // no field has the focus; the first Tab goes to the date
}

QLineEdit* RecordEditor::firstMissingField() const
{
    for (const auto& [rank, edit] : m_checked) {
        // A blank, partly typed or impossible date (31/02) is refused, whatever the date separator.
        if (edit == m_dateEdit ? !m_dateEdit->hasDate() : edit->text().isEmpty())
            return edit;
    }
    return nullptr;
}

void RecordEditor::saveRecord()
{
    if (QLineEdit* missing = firstMissingField()) {
        m_statusLine->showMessage(missingFieldMessage(), QColor(255, 0, 0));
        if (missing != m_idEdit) { // the hidden id cannot be typed in
            const DateEdit* date = m_dateEdit;
            MissingFieldMark::mark(
                missing, [missing, date] { return missing == date ? date->hasDate() : !missing->text().isEmpty(); });
            missing->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    bool isNumber = false;
    const qint64 id = m_idEdit->text().toLongLong(&isNumber);
    if (!isNumber) {
        // The runtime's own conversion message, kept in English as it always read.
        MessageBoxes::showError(this, QStringLiteral("'%1' is not a valid integer value").arg(m_idEdit->text()));
        return;
    }
    AttestationRecord record;
    record.id = id;
    m_form->read(&record);

    if (m_store && !DuplicateNumberWarning::confirmSave(this, *m_store, record))
        return; // "Non": nothing written, the form keeps what was typed
    if (m_store && !CutValuesWarning::confirmSave(this, *m_store, record))
        return; // the operator chose to shorten a value first: the form keeps what was typed
    int changedRows = 0;
    DbError error{0, DbProblem::NotOpen, {}, {}};
    if (!m_store || !m_store->updateRecord(record, &changedRows, &error)) {
        MessageBoxes::showError(this, error.text());
        return;
    }
    if (changedRows == 0) { // deleted meanwhile by another program: nothing was saved
        MessageBoxes::showError(this, vanishedMessage());
        return;
    }
    m_savedTexts = fieldTexts();
    m_statusLine->showMessage(savedMessage(), QColor(0, 128, 0));
    Q_EMIT recordSaved(record);
}

void RecordEditor::deleteRecord()
{
    const auto answer =
        MessageBoxes::askWarning(this, QStringLiteral("Warning"), deleteQuestion(), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes, MessageBoxes::Captions::English);
    if (answer != QMessageBox::Yes)
        return;
    DbError error{0, DbProblem::NotOpen, {}, {}};
    if (!m_store || !m_store->deleteRecord(m_idEdit->text(), &error)) {
        MessageBoxes::showError(this, error.text());
        return;
    }
    Q_EMIT recordDeleted(m_idEdit->text());
    accept();
}

void RecordEditor::printCertificate()
{
    // The saved row with this number, not the corrections on screen.
    Q_EMIT certificateRequested(m_numberEdit->text());
}

void RecordEditor::showHistory()
{
    if (!m_store)
        return;
    if (!m_historyDialog)
        m_historyDialog = new RecordHistoryDialog(this);
    m_historyDialog->showHistory(*m_store, m_idEdit->text().toLongLong(), m_numberEdit->text());
    m_historyDialog->open();
}
