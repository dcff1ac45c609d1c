/*
 * Builds and runs the fixed-size entry window. The constructor sets its palette and font, then
 * buildLayout makes the fields (through buildFields), buttons, status line, timers and look-up box
 * and chains the Tab order; the RecordForm is made once those edits exist, and buildCreditsPanel
 * adds the workshop panel last. saveRecord checks the fields, asks two confirmations, inserts
 * through the Store, then clears the form and refreshes the last-record line. Every store call
 * dereferences m_store, so setStore must come before the first show. Browsing and certificate
 * look-ups leave this window as signals.
 */
#include "EntryWindow.h"

#include "preview/CutValuesWarning.h"

#include "records/DayCount.h"
#include "records/NextNumber.h"
#include "records/RecordFields.h"
#include "records/Store.h"
#include "records/WorkshopIdentity.h"
#include "widgets/Clock.h"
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

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>

namespace {

using namespace FixedLayout;

// The look-up box's rank among the fields' in the Tab order.
constexpr int lookupTabRank = 10;

// The number's proposal before any digits are typed: a dash followed by the four-digit year from
// Clock.
QString currentYearNumber()
{
    return QLatin1Char('-') + Clock::now().toString(QStringLiteral("yyyy"));
}

} // namespace

EntryWindow::EntryWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ATTESTATION D'INSTALLATION"));
    // Every child is placed at fixed pixel positions within this 990 × 670 area.
    setFixedSize(990, 670);
    setFont(UiFonts::sans(13));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The window background takes the current palette's button colour.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    buildLayout();
    // Made after buildLayout, once the edits it works with exist.
    m_form = std::make_unique<RecordForm>(this, RecordForm::Window::Entry);
    // Ends with showIdentity on an empty identity, so the unsaved reminder shows until a real
    // identity is passed in.
    buildCreditsPanel();
}

EntryWindow::~EntryWindow() = default;

QString EntryWindow::identityCommandText()
{
    return tr("Workshop identity…");
}

void EntryWindow::buildLayout()
{
    auto* title = label(this, "Label24", 200, 100, 441, 19,
                        QStringLiteral("ATTESTATION  ET GARANTIE D'INSTALLATION DU GPL.C"), UiFonts::sans(16, true));
    setTextColour(title, palette().color(QPalette::Highlight));

    // buildFields sets m_numberEdit, so the number's centring and green background can only be
    // applied after it.
    buildFields();
    m_numberEdit->setAlignment(Qt::AlignCenter);
    QPalette numberPalette = m_numberEdit->palette();
    numberPalette.setColor(QPalette::Base, QColor(128, 255, 0));
    m_numberEdit->setPalette(numberPalette);

    // Placed with no size; fitText sizes it here and again after each new text in
    // refreshLastRecord.
    m_lastRecordLabel = place(new QLabel(QStringLiteral("Label17"), this), "Label17", 327, 442, 0, 0);
    m_lastRecordLabel->setTextFormat(Qt::PlainText); // the stored number and owner, never markup
    QFont lastRecordFont = UiFonts::sans(15, true);
    lastRecordFont.setUnderline(true);
    m_lastRecordLabel->setFont(lastRecordFont);
    setTextColour(m_lastRecordLabel, QColor(64, 128, 128));
    fitText(m_lastRecordLabel, 0, 0);

    // Hidden, yet still connected, so a click on it runs refreshLastRecord.
    m_refreshButton = button(this, "SpeedButton6", 528, 384, 160, 33, QStringLiteral("show last N° with owner"));
    m_refreshButton->hide();
    connect(m_refreshButton, &QToolButton::clicked, this, &EntryWindow::refreshLastRecord);

    auto* actionPanel = panel(this, "Panel3", 0, 468, 742, 37, QColor(160, 207, 207));
    auto* savePanel = panel(actionPanel, "Panel6", 200, 4, 121, 30, QColor(0, 128, 255));
    savePanel->setFont(UiFonts::sans(13));
    setTextColour(savePanel, Qt::white);
    m_saveButton = button(savePanel, "SpeedButton5", 0, 0, 121, 30, QStringLiteral("Enregistrer"), Glyphs::floppy());
    m_saveButton->setAutoRaise(true);
    setColours(m_saveButton, QColor(0, 128, 255), Qt::white);
    // Hidden at first; saveRecord shows it after a successful insert, and Timer2 hides it again
    // 300000 ms (5 minutes) later.
    m_printLastButton = button(actionPanel, "SpeedButton3", 336, 4, 105, 30, QString(), Glyphs::printer());
    m_printLastButton->setIconSize(QSize(24, 24));
    m_printLastButton->hide();
    m_clearButton = button(actionPanel, "SpeedButton2", 552, 4, 136, 30, QStringLiteral("Vider les champs"));
    connect(m_saveButton, &QToolButton::clicked, this, &EntryWindow::saveRecord);
    // Ctrl+S is a click on Enregistrer: the focus stays where it is, as with the flat button.
    auto* saveShortcut = new QShortcut(QKeySequence::Save, this);
    saveShortcut->setObjectName(QStringLiteral("SaveShortcut"));
    connect(saveShortcut, &QShortcut::activated, this, &EntryWindow::saveRecord);
    connect(m_clearButton, &QToolButton::clicked, this, &EntryWindow::clearFields);
    // The next number only when asked: the operator may be typing one from a paper book.
    auto* nextNumberShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    nextNumberShortcut->setObjectName(QStringLiteral("NextNumberShortcut"));
    connect(nextNumberShortcut, &QShortcut::activated, this, &EntryWindow::proposeNextNumber);
    m_numberEdit->setToolTip(tr("Ctrl+N: next number"));

    m_statusLine = place(new StatusLine(this, 3000), "Label14", 200, 508, 0, 0);
    // Left of the credits panel (741) and above the browse panel (564); two lines cover the rule between.
    m_statusLine->setRoom(QSize(741 - 200 - 8, 564 - 508 - 2));
    m_statusLine->timer()->setObjectName(QStringLiteral("Timer1"));
    m_printLastTimer = new OneShotTimer(300000, this);
    m_printLastTimer->setObjectName(QStringLiteral("Timer2"));
    // hidePrintLastButton also disables the timer, so a tick leaves nothing running.
    connect(m_printLastTimer, &OneShotTimer::ticked, this, &EntryWindow::hidePrintLastButton);

    rule(this, "Splitter3", 0, 547, 742, desktopColour());

    auto* browsePanel = panel(this, "Panel4", 200, 564, 265, 30, palette().color(QPalette::Highlight));
    m_browseButton =
        button(browsePanel, "SpeedButton4", 0, 0, 265, 30, QStringLiteral("تعديل البيانات المسجلة"), Glyphs::pencil());
    m_browseButton->setIconSize(QSize(24, 24));
    m_browseButton->setAutoRaise(true);
    m_browseButton->setFont(UiFonts::sans(13, true));
    setColours(m_browseButton, palette().color(QPalette::Highlight), Qt::white);
    connect(m_browseButton, &QToolButton::clicked, this, &EntryWindow::openBrowser);
    connect(m_printLastButton, &QToolButton::clicked, this, &EntryWindow::printLastSaved);

    auto* searchPanel = panel(this, "Panel1", 440, 4, 297, 81, palette().color(QPalette::Button));
    label(searchPanel, "Label13", 97, 8, 81, 16, QStringLiteral("RECHERCHE"));
    rule(searchPanel, "Splitter2", 0, 27, 297, desktopColour());
    label(searchPanel, "Label11", 10, 45, 83, 16, QStringLiteral("N° (SINCERE)"));
    m_lookupEdit = place(new QLineEdit(searchPanel), "Edit7", 97, 42, 121, 24);
    m_lookupEdit->setAlignment(Qt::AlignCenter);
    m_lookupButton = button(searchPanel, "SpeedButton1", 224, 42, 65, 24, QString(), Glyphs::magnifier());
    connect(m_lookupButton, &QToolButton::clicked, this, &EntryWindow::lookUpAndPrint);
    // The magnifier and Enter in the box both emit certificateRequested with the text as typed.
    connect(m_lookupEdit, &QLineEdit::returnPressed, this, &EntryWindow::lookUpAndPrint);

    // Tab order: the entry fields as ranked, the look-up box among them, the date last; Enter gives the order
    // of entry.
    QList<QWidget*> tabOrder;
    // m_tabOrder is already sorted by rank. The look-up box goes in just before the first field
    // ranked above lookupTabRank. The ranks here run 0 to 9 and then 14 (the date), so the box
    // lands between rank 9 and the date.
    for (const auto& [rank, edit] : std::as_const(m_tabOrder)) {
        if (rank > lookupTabRank && !tabOrder.contains(m_lookupEdit))
            tabOrder.append(m_lookupEdit);
        tabOrder.append(edit);
    }
    // When no rank exceeds lookupTabRank, the box goes last.
    if (!tabOrder.contains(m_lookupEdit))
        tabOrder.append(m_lookupEdit);
    // Chaining each pair of neighbours gives Qt the whole order; a list of one widget sets
    // nothing.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void EntryWindow::buildFields()
{
    // Each field's place, top to bottom: its label's and its edit's box, its rank in the Tab order (the look-up
    // box comes at lookupTabRank) and in the check before a save (-1: not checked), and whether Enter moves on
    // to the next field down. The texts and names are the field table's.
    const struct
    {
        // Exactly one of text and date is set in each row, and it selects the field table's entry.
        QString AttestationRecord::*text;
        double AttestationRecord::*date;
        QRect label;
        QRect edit;
        int tabRank;
        // Every row here has a check rank from 0 to 10, so all eleven edits are checked and the
        // date (10) is checked last.
        int checkRank;
        // The rows without it are the date, capacity and certificate number, so Enter does not
        // leave the date and stops at capacity.
        bool enterMovesOn;
    } places[] = {
        {nullptr, &AttestationRecord::startDate, {137, 135, 27, 16}, {200, 125, 113, 24}, 14, 10, false},
        {&AttestationRecord::owner, nullptr, {90, 165, 74, 16}, {200, 157, 300, 24}, 0, 0, true},
        {&AttestationRecord::registration, nullptr, {96, 195, 68, 16}, {200, 187, 209, 24}, 1, 1, true},
        {&AttestationRecord::make, nullptr, {121, 225, 43, 16}, {200, 217, 209, 24}, 2, 2, true},
        {&AttestationRecord::model, nullptr, {137, 255, 27, 16}, {200, 247, 209, 24}, 3, 3, true},
        {&AttestationRecord::serialNumber, nullptr, {98, 286, 66, 16}, {200, 278, 300, 24}, 4, 4, true},
        {&AttestationRecord::tankMake, nullptr, {64, 320, 100, 16}, {200, 310, 185, 24}, 8, 6, true},
        {&AttestationRecord::tankNumber, nullptr, {57, 350, 107, 16}, {200, 342, 185, 24}, 5, 5, true},
        {&AttestationRecord::testDate, nullptr, {100, 382, 64, 16}, {200, 374, 121, 24}, 9, 7, true},
        {&AttestationRecord::capacity, nullptr, {113, 414, 51, 16}, {200, 406, 121, 24}, 6, 8, false},
        {&AttestationRecord::certificateNumber, nullptr, {107, 446, 57, 16}, {200, 438, 121, 24}, 7, 9, false},
    };
    QLineEdit* previous = nullptr;
    bool previousMovesOn = false;
    for (const auto& place : places) {
        // The field table supplies the label text, the label's object name, and, through
        // createControl, the edit itself.
        const RecordField& field = place.text ? RecordFields::byMember(place.text) : RecordFields::byMember(place.date);
        label(this, field.labelControl, place.label.x(), place.label.y(), place.label.width(), place.label.height(),
              QString::fromUtf8(field.label));
        QLineEdit* edit = RecordForm::createControl(this, field, RecordForm::Window::Entry);
        edit->setGeometry(place.edit);
        m_tabOrder.append({place.tabRank, edit});
        if (place.checkRank >= 0)
            m_checked.append({place.checkRank, edit});
        // Every text field but the certificate number is emptied by clearFields; the date and the
        // number are reset there instead.
        if (place.text && place.text != &AttestationRecord::certificateNumber)
            m_emptied.append(edit);
        // Links the previous row's Enter to this edit, so the Enter chain follows the table's
        // top-to-bottom order, not the Tab order.
        if (previousMovesOn)
            connect(previous, &QLineEdit::returnPressed, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        previous = edit;
        previousMovesOn = place.enterMovesOn;
    }
    const auto byRank = [](const std::pair<int, QLineEdit*>& a, const std::pair<int, QLineEdit*>& b) {
        return a.first < b.first;
    };
    // std::sort is not stable, but the ranks are distinct in both lists, so both orders are fully
    // fixed.
    std::sort(m_tabOrder.begin(), m_tabOrder.end(), byRank);
    std::sort(m_checked.begin(), m_checked.end(), byRank);
    // The three edits used directly are found among the children just made by the entry control
    // names from the field table; findChild gives nullptr for a name it does not find.
    m_dateEdit =
        findChild<DateEdit*>(QLatin1String(RecordFields::byMember(&AttestationRecord::startDate).entryControl));
    m_ownerEdit = findChild<QLineEdit*>(QLatin1String(RecordFields::byMember(&AttestationRecord::owner).entryControl));
    m_numberEdit = findChild<QLineEdit*>(
        QLatin1String(RecordFields::byMember(&AttestationRecord::certificateNumber).entryControl));
}

void EntryWindow::buildCreditsPanel()
{
    // At y -1 and 672 tall, the panel reaches one pixel past the window's 670 at both top and
    // bottom.
    auto* credits = panel(this, "Panel2", 741, -1, 250, 672, QColor(128, 128, 128));
    auto* heading =
        label(credits, "CreditsHeading", 74, 8, 170, 20, QStringLiteral("GPL Attest"), UiFonts::sans(15, true));
    setTextColour(heading, Qt::yellow);
    rule(credits, "CreditsRule", 1, 32, 248, Qt::white);
    const struct
    {
        int top;
        QIcon icon;
    } lines[] = {
        {53, Glyphs::pencil()},
        {82, Glyphs::floppy()},
        {110, Glyphs::printer()},
        {139, Glyphs::magnifier()},
    };
    // The object names count from 1: CreditsIcon1 to CreditsIcon4 and CreditsLine1 to
    // CreditsLine4.
    int index = 1;
    for (const auto& line : lines) {
        // The 27-pixel icon box sits 5 pixels above its text line; showIdentity moves it whenever
        // it moves the line.
        auto* icon =
            place(new QLabel(credits), qPrintable(QStringLiteral("CreditsIcon%1").arg(index)), 5, line.top - 5, 27, 27);
        icon->setPixmap(line.icon.pixmap(24, 24));
        icon->setAlignment(Qt::AlignCenter);
        auto* text =
            label(credits, qPrintable(QStringLiteral("CreditsLine%1").arg(index)), 37, line.top, 210, 18, QString());
        setTextColour(text, Qt::white);
        // A long name wraps rather than being cut at the panel's edge; the lines below make room for it.
        text->setWordWrap(true);
        m_creditLines.append(text);
        m_creditIcons.append(icon);
        // The design top of each line; showIdentity pushes a line lower only when the lines above
        // it end too low.
        m_creditTops.append(line.top);
        ++index;
    }
    m_rightsLabel = label(credits, "CreditsRights", 37, 165, 210, 18, tr("© 2026 All rights reserved"));
    setTextColour(m_rightsLabel, Qt::white);

    auto* price = panel(credits, "Panel5", 0, 279, 249, 26, QColor(0, 255, 0));
    m_priceLabel = label(price, "Panel5Caption", 0, 0, 249, 26, QString(), UiFonts::sans(13, true));
    m_priceLabel->setAlignment(Qt::AlignCenter);
    setTextColour(m_priceLabel, Qt::blue);
    // Always in sight: the way to the identity, and while it was never saved, the reminder that it must be.
    m_identityButton = button(credits, "IdentityButton", 10, 318, 230, 52, QString());
    connect(m_identityButton, &QToolButton::clicked, this, &EntryWindow::identityEditRequested);
    showIdentity(WorkshopIdentity());

    m_identityAction = new QAction(identityCommandText(), this);
    m_identityAction->setObjectName(QStringLiteral("IdentityAction"));
    m_identityAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_identityAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_identityAction, &QAction::triggered, this, &EntryWindow::identityEditRequested);
    addAction(m_identityAction);
    credits->setContextMenuPolicy(Qt::ActionsContextMenu);
    credits->addAction(m_identityAction);
}

void EntryWindow::showIdentity(const WorkshopIdentity& identity)
{
    const QString phone = identity.phone();
    // One text per credit line; there are four of each. An empty phone gives an empty line rather
    // than a bare "Phone: ".
    const QString texts[] = {identity.name(), identity.town(), phone.isEmpty() ? QString() : tr("Phone: %1").arg(phone),
                             identity.email()};
    int bottom = 0;
    for (qsizetype i = 0; i < m_creditLines.size(); ++i) {
        QLabel* line = m_creditLines[i];
        line->setText(texts[i]);
        line->setToolTip(texts[i]);
        // Each line goes at its design top or 10 pixels below the previous line's bottom,
        // whichever is lower. For example, a name wrapped to 36 pixels at top 53 ends at 89, so
        // the town moves from 82 to 99 and each later line follows.
        const int top = std::max(m_creditTops[i], bottom + 10);
        // heightForWidth gives the wrapped text's height at the line's fixed width, never less
        // than one 18-pixel line.
        const int height = std::max(18, line->heightForWidth(line->width()));
        line->setGeometry(line->x(), top, line->width(), height);
        m_creditIcons[i]->move(m_creditIcons[i]->x(), top - 5);
        bottom = top + height;
    }
    // The rights line stays at 165 unless the lines above end below 157.
    m_rightsLabel->move(m_rightsLabel->x(), std::max(165, bottom + 8));
    m_priceLabel->setText(QStringLiteral("PRIX : ") + identity.price());
    // A saved identity gets a plain button with the command text; otherwise the button shows the
    // reminder in red on yellow.
    if (identity.isSaved()) {
        m_identityButton->setText(identityCommandText());
        setColours(m_identityButton, palette().color(QPalette::Button), Qt::black);
    } else {
        //: The French line, then the Arabic one.
        m_identityButton->setText(tr("Workshop identity to be saved"));
        setColours(m_identityButton, Qt::yellow, Qt::red);
    }
}

void EntryWindow::setStore(Store* store)
{
    m_store = store;
}

void EntryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centring, focus and the show action run on the first show only; later shows keep whatever
    // the form then holds.
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        // frameGeometry includes the title bar, so the whole frame is centred in the screen's
        // available area.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The form starts in Edit1, not in the date field: leaving the date would set its time to midnight.
    m_ownerEdit->setFocus(Qt::OtherFocusReason);
    runShowAction();
}

void EntryWindow::runShowAction()
{
    // Unlike clearFields, which empties the look-up box, this puts the year proposal in both the
    // number and the look-up box.
    m_dateEdit->setValue(DayCount::fromDateTime(Clock::now()));
    const QString number = currentYearNumber();
    m_numberEdit->setText(number);
    m_lookupEdit->setText(number);
    // Reads from the store, so setStore must already have run by the first show.
    refreshLastRecord();
}

void EntryWindow::clearFields()
{
    for (QLineEdit* field : std::as_const(m_emptied))
        field->clear();
    // The date goes back to now and the number to its proposal, not to empty.
    m_dateEdit->setValue(DayCount::fromDateTime(Clock::now()));
    m_numberEdit->setText(currentYearNumber());
    m_lookupEdit->clear();
    m_ownerEdit->setFocus(Qt::OtherFocusReason);
}

QLineEdit* EntryWindow::firstMissingField() const
{
    // m_checked is sorted by check rank, so the first gap in that order is returned: the owner
    // first, the date last.
    for (const auto& [rank, field] : m_checked) {
        // A text of spaces counts as filled. A blank, partly typed or impossible date (31/02) would be stored
        // as some other day and printed as such.
        if (field == m_dateEdit ? !m_dateEdit->hasDate() : field->text().isEmpty())
            return field;
    }
    return nullptr;
}

void EntryWindow::saveRecord()
{
    if (QLineEdit* missing = firstMissingField()) {
        m_statusLine->showMessage(QStringLiteral("Tous les champs doivent etre remplis / يجب ملأ جميع الحقول"),
                                  QColor(255, 0, 0));
        const DateEdit* date = m_dateEdit;
        // The mark gets the same rule as firstMissingField, so it can tell when the field counts
        // as filled.
        MissingFieldMark::mark(
            missing, [missing, date] { return missing == date ? date->hasDate() : !missing->text().isEmpty(); });
        missing->setFocus(Qt::OtherFocusReason);
        return;
    }
    AttestationRecord record;
    // The form is read into a record only after every field passes the check.
    m_form->read(&record);
    // Two confirmations in turn, either able to stop the save before anything is written.
    if (!DuplicateNumberWarning::confirmSave(this, *m_store, record))
        return; // "Non": nothing written, the form keeps what was typed
    if (!CutValuesWarning::confirmSave(this, *m_store, record))
        return; // the operator chose to shorten a value first: the form keeps what was typed
    DbError error;
    if (!m_store->insertRecord(record, &error)) {
        MessageBoxes::showError(this, error.text()); // the form keeps what was typed, for another try
        return;
    }
    // These run only after a successful insert: the form is cleared, the print-last button shows
    // for 5 minutes, the green message appears, and the last-record line is reread.
    clearFields();
    m_printLastButton->show();
    m_printLastTimer->enable();
    m_statusLine->showMessage(QStringLiteral("Enregistré avec success / تم حفظ البيانات بنجاح"), QColor(0, 128, 0));
    refreshLastRecord();
}

void EntryWindow::proposeNextNumber()
{
    QString number;
    DbError error;
    // Uses the same clock as the year proposal. On error the number field keeps its text.
    if (!NextNumber::propose(*m_store, Clock::now().date().year(), &number, &error)) {
        MessageBoxes::showError(this, error.text());
        return;
    }
    m_numberEdit->setText(number);
}

void EntryWindow::hidePrintLastButton()
{
    m_printLastButton->hide();
    m_printLastTimer->disable();
}

void EntryWindow::closeEvent(QCloseEvent* event)
{
    // Closing empties the fields, so a window shown again starts blank; the store is left as it
    // is.
    clearFields();
    QWidget::closeEvent(event);
}

void EntryWindow::refreshLastRecord()
{
    std::optional<AttestationRecord> last;
    DbError error;
    // On error the line keeps its previous text.
    if (!m_store->selectLastRecord(&last, &error)) {
        MessageBoxes::showError(this, error.text());
        return;
    }
    // With no record at all, an empty record gives "Dernière N° : , Appartenant : ".
    const AttestationRecord record = last.value_or(AttestationRecord{});
    m_lastRecordLabel->setText(QStringLiteral("Dernière N° : ") + record.certificateNumber +
                               QStringLiteral(", Appartenant : ") + record.owner);
    fitText(m_lastRecordLabel, 0, 0);
}

void EntryWindow::openBrowser()
{
    Q_EMIT browseRequested();
}

void EntryWindow::lookUpAndPrint()
{
    // The number as typed: the look-up compares the whole number, without changing its case.
    Q_EMIT certificateRequested(m_lookupEdit->text());
}

void EntryWindow::printLastSaved()
{
    QString number;
    DbError error;
    // The number is read from the store at click time, so it is that of whichever record is newest
    // then.
    if (!m_store->selectLastNumber(&number, &error)) {
        MessageBoxes::showError(this, error.text());
        return;
    }
    Q_EMIT certificateRequested(number);
}

void EntryWindow::showBackupFailure(const QString& reason)
{
    //: Ends with the Arabic of "backup impossible", as the window's other status messages do.
    m_statusLine->showMessage(tr("Backup impossible: %1").arg(reason), Qt::red);
    // Disabling the timer keeps the status line's 3-second timer from clearing the message.
    m_statusLine->timer()->disable();
}

void EntryWindow::showBackupNotice(const QString& text)
{
    m_statusLine->showMessage(text, QColor(0xb3, 0x59, 0x00));
    // The notice also stays on screen until the next message.
    m_statusLine->timer()->disable();
}
