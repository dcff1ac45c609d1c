#pragma once

#include <QWidget>

#include <memory>
#include <utility>

class DateEdit;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class OneShotTimer;
class RecordForm;
class Store;
class StatusLine;
class WorkshopIdentity;

/// The main window (object name Form1): the entry form of a new attestation, the last-record line,
/// the look-up box and the way into the records browser. Fixed size, centred on the screen.
class EntryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit EntryWindow(QWidget* parent = nullptr);
    ~EntryWindow() override;

    /// The store is created after this window; it is attached before the window is shown.
    void setStore(Store* store);

public Q_SLOTS:
    /// Reads the newest record into the last-record line (Label17).
    void refreshLastRecord();
    /// Asks for the records browser (SpeedButton4).
    void openBrowser();
    /// Shows the certificate of the number typed in Edit7 (SpeedButton1, Enter in Edit7).
    void lookUpAndPrint();
    /// Shows the certificate of the newest record, normally the one just saved (SpeedButton3).
    void printLastSaved();
    /// Empties the entry fields, sets the date to now and the number to its proposal "-" + year, and puts
    /// the focus in the first field. The status line, the last-record line and the print-last button stay.
    void clearFields();
    /// Inserts the form as a new record when every field is filled; on a database error the form stays as
    /// typed and the error box shows the database's message.
    void saveRecord();
    /// Ctrl+N: fills the number with the one after this year's highest (NextNumber); nothing else changes.
    void proposeNextNumber();
    /// Shows "Backup impossible" (French and Arabic) with the reason in red on the status line (Label14); it
    /// stays until the next message, since the operator may not be looking when the start-up copy fails.
    void showBackupFailure(const QString& reason);
    /// A start-up copy that went well but calls for the operator's eye (a clock that looks wrong): the text in
    /// dark orange on the status line, staying like a failure.
    void showBackupNotice(const QString& text);
    /// The workshop's name (wrapped, whole), town, telephone and e-mail in the credits panel, its price in the
    /// banner, and the identity button: a reminder while the identity was never saved.
    void showIdentity(const WorkshopIdentity& identity);

Q_SIGNALS:
    /// "Workshop identity…" was chosen: its button in the credits panel, a right click there, or Ctrl+I.
    void identityEditRequested();

Q_SIGNALS:
    void browseRequested();
    /// The certificate of number was asked for: the look-up (the number as typed) or the last saved record's.
    void certificateRequested(const QString& number);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static QString identityCommandText();
    void buildLayout();
    void buildCreditsPanel();
    void runShowAction();
    /// The record's labels and edits, from the field table, with the Enter chain between them.
    void buildFields();
    /// The first field, in the order of the check, that is empty (or the date when it has a blank or spells
    /// no real date); nullptr when every field is filled.
    QLineEdit* firstMissingField() const;
    void hidePrintLastButton();

    Store* m_store = nullptr;
    std::unique_ptr<RecordForm> m_form;
    bool m_shown = false;

    DateEdit* m_dateEdit = nullptr;    // sDateEdit1
    QLineEdit* m_ownerEdit = nullptr;  // Edit1
    QLineEdit* m_numberEdit = nullptr; // Edit9
    /// The record's edits by their rank in the Tab order, and in the check before a save.
    QList<std::pair<int, QLineEdit*>> m_tabOrder;
    QList<std::pair<int, QLineEdit*>> m_checked;
    QList<QLineEdit*> m_emptied;              // by the clear action: the texts but the number, which gets its proposal
    QLabel* m_lastRecordLabel = nullptr;      // Label17
    StatusLine* m_statusLine = nullptr;       // Label14, its timer is Timer1 (3 s)
    OneShotTimer* m_printLastTimer = nullptr; // Timer2 (5 min): hides SpeedButton3
    QToolButton* m_refreshButton = nullptr;   // SpeedButton6 (hidden)
    QToolButton* m_saveButton = nullptr;      // SpeedButton5
    QToolButton* m_printLastButton = nullptr; // SpeedButton3
    QToolButton* m_clearButton = nullptr;     // SpeedButton2
    QToolButton* m_browseButton = nullptr;    // SpeedButton4
    QLineEdit* m_lookupEdit = nullptr;        // Edit7
    QToolButton* m_lookupButton = nullptr;    // SpeedButton1
    QList<QLabel*> m_creditLines;             // CreditsLine1 to CreditsLine4
    QList<QLabel*> m_creditIcons;             // CreditsIcon1 to CreditsIcon4
    QList<int> m_creditTops;                  // where each line is when the one above takes one line
    QLabel* m_rightsLabel = nullptr;          // CreditsRights
    QToolButton* m_identityButton = nullptr;  // IdentityButton
    QLabel* m_priceLabel = nullptr;           // the text of Panel5
    QAction* m_identityAction = nullptr;      // IdentityAction
};
