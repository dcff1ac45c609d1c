#pragma once

#include <QDialog>

#include "records/AttestationRecord.h"
#include "transfer/RecordExport.h"

class GuaranteeDueDialog;
class YearChartDialog;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class StatusLine;
class Store;
class RecordsModel;

/// The records browser (object name Form2): lists the saved attestations newest first and narrows
/// them by the beginning of a certificate number or of any word of an owner's name (accents and case do not
/// count); "Aucun résultat" says when nothing matches. Modal over the entry window.
/// The search text, the radio buttons and the list's statement survive between openings.
class RecordsBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit RecordsBrowser(QWidget* parent = nullptr);

    /// How long the status line names the file an export wrote.
    static constexpr int exportNoticeMs = 15000;
    ~RecordsBrowser() override;

    /// Attached after construction: the store is created after this window.
    void setStore(Store* store);

    RecordsModel* model() const { return m_model; }

public Q_SLOTS:
    /// Opens the list again with its current statement (after a row was corrected or deleted).
    void reopenList();
    /// "Exporter la liste (CSV)…" and "Exporter la liste (Excel)…" of the grid's context menu: writes every
    /// row of the current search to a file chosen in the save dialog, in the format its name says (the entry
    /// chosen proposes its own); a failure is shown in the error box.
    void exportList(RecordExport::Format format);
    /// "Garanties à échéance…" (grid menu, Ctrl+G): opens the list of guarantees coming due.
    void openDueList();
    /// "L'année en un coup d'œil…" (grid menu, Ctrl+T): the attestations per month and per year.
    void openYearChart();

Q_SIGNALS:
    /// The operator asked to edit this row (double click or Enter on the grid).
    void recordActivated(const AttestationRecord& record);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void searchTextChanged(const QString& text);
    void openCurrentInEditor();
    void pageArrived();
    void addExportActions();

    Store* m_store = nullptr;
    RecordsModel* m_model = nullptr;
    QRadioButton* m_byNumber = nullptr;
    QRadioButton* m_byOwner = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_noResult = nullptr; // "Aucun résultat", shown while the open list is empty
    StatusLine* m_statusLine = nullptr;
    GuaranteeDueDialog* m_dueDialog = nullptr;
    YearChartDialog* m_yearChart = nullptr;
    bool m_shownBefore = false;
};
