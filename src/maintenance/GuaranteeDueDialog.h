#pragma once

#include "records/AttestationRecord.h"

#include <QDialog>
#include <QList>

class ListPages;
class QSpinBox;
class QTableWidget;
class StatusLine;
class Store;

/// "Garanties à échéance" (object name DueDialog): the records whose guarantee ends from today to a chosen
/// number of days ahead, soonest first, with the guarantee's last day as a column. Read again when the
/// number of days changes and at each opening. The list as shown is exported (CSV, .xlsx) or printed through
/// the certificate's preview.
class GuaranteeDueDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GuaranteeDueDialog(QWidget* parent = nullptr);

    /// How long the status line names the file an export wrote.
    static constexpr int exportNoticeMs = 15000;

    void setStore(Store* store);

public Q_SLOTS:
    /// Lists the records for today (the program's clock) and the days in DueDaysSpin; a failed read shows
    /// the database's error and leaves the list empty.
    void reload();
    /// The rows shown, as a CSV file or an Excel workbook (the records list's columns), soonest first.
    void exportList(bool workbook);
    /// The rows shown as a plain list headed by the workshop's name and today's date, in the preview.
    void printList();

public:
    /// The printed list of the rows shown; workshopName heads it.
    ListPages listPages(const QString& workshopName) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Store* m_store = nullptr;
    QSpinBox* m_days = nullptr;
    QTableWidget* m_grid = nullptr;
    StatusLine* m_statusLine = nullptr;
    QList<AttestationRecord> m_rows; // as shown
};
