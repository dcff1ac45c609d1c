#pragma once

#include "records/AttestationRecord.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <utility>

class DateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class RecordForm;
class RecordHistoryDialog;
class Store;
class StatusLine;

/// The record editor (object name Form4): corrects, deletes or prints one saved attestation.
/// Modal over the records browser; it always edits the row whose id is in its hidden field.
class RecordEditor : public QDialog
{
    Q_OBJECT
public:
    explicit RecordEditor(QWidget* parent = nullptr);
    ~RecordEditor() override;

    void setStore(Store* store);

    /// Copies the row into the fields (id into the hidden field) and shows the editor modally.
    void showRecord(const AttestationRecord& record);
    /// Copies the row into the fields without showing the window.
    void fillFields(const AttestationRecord& record);

    static QString savedMessage();
    static QString missingFieldMessage();
    static QString deleteQuestion();
    static QString vanishedMessage();
    static QString dropChangesQuestion();

    /// True when a field differs from what was filled in or last saved.
    bool hasUnsavedChanges() const;

Q_SIGNALS:
    /// A correction of the row was saved.
    void recordSaved(const AttestationRecord& record);
    /// The row whose id is idText was deleted.
    void recordDeleted(const QString& idText);
    /// The print button: the certificate of the saved row with this number.
    void certificateRequested(const QString& number);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void saveRecord();
    void deleteRecord();
    void printCertificate();
    /// "Historique": what the corrections of the row in the hidden field replaced, in a dialog over the editor.
    void showHistory();
    /// The first required field left empty, in the order they are checked; nullptr when all are filled.
    QLineEdit* firstMissingField() const;
    QStringList fieldTexts() const;

    Store* m_store = nullptr;
    std::unique_ptr<RecordForm> m_form;
    bool m_shownBefore = false;
    QStringList m_savedTexts; // the fields as filled in or last saved, to tell corrections from none

    QLabel* m_titlePanel = nullptr;
    DateEdit* m_dateEdit = nullptr;
    QLineEdit* m_idEdit = nullptr;
    QLineEdit* m_numberEdit = nullptr;
    QList<QLineEdit*> m_edits;                   // the record's, top to bottom, the date's among them
    QList<std::pair<int, QLineEdit*>> m_checked; // before a save, in this order
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QToolButton* m_historyButton = nullptr;
    RecordHistoryDialog* m_historyDialog = nullptr;
    StatusLine* m_statusLine = nullptr;
};
