#include "YearChartDialog.h"

#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QShowEvent>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>

YearChartDialog::YearChartDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("YearChartDialog"));
    setWindowTitle(tr("The year at a glance"));
    resize(1040, 480);

    auto* chart = new QChart;
    chart->setTitle(tr("Attestations per month (last 12 months)"));
    chart->legend()->hide();
    m_monthBars = new QBarSet(tr("Attestations"));
    m_monthBars->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(m_monthBars);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    m_monthAxis = new QBarCategoryAxis;
    chart->addAxis(m_monthAxis, Qt::AlignBottom);
    series->attachAxis(m_monthAxis);
    m_countAxis = new QValueAxis;
    m_countAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(m_countAxis, Qt::AlignLeft);
    series->attachAxis(m_countAxis);
    m_chartView = new QChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("MonthChart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);

    m_yearTable = new QTableWidget(0, 2, this);
    m_yearTable->setObjectName(QStringLiteral("YearTotals"));
    m_yearTable->setHorizontalHeaderLabels({tr("Year"), tr("Total")});
    m_yearTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_yearTable->verticalHeader()->hide();
    m_yearTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_yearTable->setFixedWidth(200);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_chartView, 1);
    layout->addWidget(m_yearTable);
}

void YearChartDialog::setStore(Store* store)
{
    m_store = store;
}

void YearChartDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        reload();
}

void YearChartDialog::reload()
{
    m_summary = {};
    if (m_store) {
        DbError error;
        if (!YearSummary::read(*m_store, Clock::now().date(), &m_summary, &error))
            MessageBoxes::showError(this, error.text());
    }
    showSummary();
}

void YearChartDialog::showSummary()
{
    const QLocale french(QLocale::French);
    QStringList months;
    m_monthBars->remove(0, m_monthBars->count());
    qint64 highest = 0;
    for (const auto& [month, count] : m_summary.months) {
        months << french.toString(month, QStringLiteral("MM/yy")); // short enough not to be cut
        m_monthBars->append(double(count));
        highest = std::max(highest, count);
    }
    m_monthAxis->clear();
    m_monthAxis->append(months);
    // Room above the highest bar for its label.
    m_countAxis->setRange(0, double(std::max<qint64>(highest + highest / 8 + 1, 5)));
    m_countAxis->applyNiceNumbers();

    m_yearTable->setRowCount(int(m_summary.years.size()));
    int row = 0;
    // Newest year first: the one the operator looks for.
    for (auto it = m_summary.years.constEnd(); it != m_summary.years.constBegin(); ++row) {
        --it;
        m_yearTable->setItem(row, 0, new QTableWidgetItem(QString::number(it.key())));
        auto* total = new QTableWidgetItem(QString::number(it.value()));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_yearTable->setItem(row, 1, total);
    }
}
