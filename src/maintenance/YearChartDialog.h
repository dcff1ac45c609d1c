#pragma once

#include "MonthChart.h"
#include "records/YearSummary.h"

#include <QDialog>

class QTableWidget;
class Store;

/// The year at a glance (object name YearChartDialog): a bar chart of the attestations per month for the
/// last twelve months, and the totals per year beside it. Read again at each opening. The chart is drawn by the
/// program's chart module (MonthChart.h); without it, the dialog says why in the chart's place and shows the
/// totals.
class YearChartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit YearChartDialog(QWidget* parent = nullptr);

    void setStore(Store* store);
    /// What the chart and the table show now.
    const YearSummary::Summary& summary() const { return m_summary; }

public Q_SLOTS:
    /// Reads the counts for today (the program's clock); a failed read shows the database's error.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSummary();

    Store* m_store = nullptr;
    YearSummary::Summary m_summary;
    QWidget* m_monthChart = nullptr;
    MonthChart::Show* m_showMonths = nullptr; // null when the module could not be loaded
    QTableWidget* m_yearTable = nullptr;
};
