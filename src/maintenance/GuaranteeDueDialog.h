#pragma once

#include <QDialog>

class QSpinBox;
class QTableWidget;
class Store;

/// "Garanties à échéance" (object name DueDialog): the records whose guarantee ends from today to a chosen
/// number of days ahead, soonest first, with the guarantee's last day as a column. Read again when the
/// number of days changes and at each opening.
class GuaranteeDueDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GuaranteeDueDialog(QWidget* parent = nullptr);

    void setStore(Store* store);

public Q_SLOTS:
    /// Lists the records for today (the program's clock) and the days in DueDaysSpin; a failed read shows
    /// the database's error and leaves the list empty.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Store* m_store = nullptr;
    QSpinBox* m_days = nullptr;
    QTableWidget* m_grid = nullptr;
};
