#pragma once

#include "records/YearSummary.h"

#include <QDialog>

class QBarSet;
class QBarCategoryAxis;
class QChartView;
class QTableWidget;
class QValueAxis;
class Store;

/// The year at a glance (object name YearChartDialog): a bar chart of the attestations per month for the
/// last twelve months, and the totals per year beside it. Read again at each opening.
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
    QChartView* m_chartView = nullptr;
    QBarSet* m_monthBars = nullptr;
    QBarCategoryAxis* m_monthAxis = nullptr;
    QValueAxis* m_countAxis = nullptr;
    QTableWidget* m_yearTable = nullptr;
};
