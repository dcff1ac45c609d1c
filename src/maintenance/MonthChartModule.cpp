// The module libgpl-attest-chart.so: the year chart's bars, drawn with Qt Charts (MonthChart.h).
#include "MonthChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <type_traits>

namespace {

// The parts Show changes, found again from the view: one series with one set, a category axis and a value axis.
QBarSet* monthBars(QChart* chart)
{
    // Show needs the first series to be a QBarSeries; anything else yields nullptr.
    const QList<QAbstractSeries*> series = chart->series();
    auto* bars = series.isEmpty() ? nullptr : qobject_cast<QBarSeries*>(series.first());
    // nullptr when the series holds no set, and then Show leaves the chart untouched.
    return bars && bars->count() > 0 ? bars->barSets().first() : nullptr;
}

} // namespace

// extern "C" keeps the symbol unmangled, so the loader can find it by MonthChart::makeEntryName;
// the returned QChartView takes ownership of the chart.
extern "C" Q_DECL_EXPORT QWidget* gplMakeMonthChart(const QString& title, const QString& barsName, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    auto* bars = new QBarSet(barsName);
    bars->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(true);
    // Each bar's value is printed just above its top.
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto* monthAxis = new QBarCategoryAxis;
    chart->addAxis(monthAxis, Qt::AlignBottom);
    series->attachAxis(monthAxis);
    auto* countAxis = new QValueAxis;
    // Integer labels on the count axis, since it counts attestations.
    countAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(countAxis);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("MonthChart"));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

extern "C" Q_DECL_EXPORT void gplShowMonthCounts(QWidget* chartView, const QStringList& months,
                                                 const QList<double>& counts, double top)
{
    auto* view = qobject_cast<QChartView*>(chartView);
    QChart* chart = view ? view->chart() : nullptr;
    QBarSet* bars = chart ? monthBars(chart) : nullptr;
    if (!bars)
        return;
    // All old values are removed before the new ones are appended, so each call replaces the bars
    // instead of adding to them.
    bars->remove(0, bars->count());
    bars->append(counts);
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
        if (auto* monthAxis = qobject_cast<QBarCategoryAxis*>(axis)) {
            monthAxis->clear();
            // The month categories are replaced, in the same order as counts.
            monthAxis->append(months);
        }
    }
    for (QAbstractAxis* axis : chart->axes(Qt::Vertical)) {
        if (auto* countAxis = qobject_cast<QValueAxis*>(axis)) {
            countAxis->setRange(0, top);
            // applyNiceNumbers can widen the range, so top sets only the lowest possible maximum
            // of the axis.
            countAxis->applyNiceNumbers();
        }
    }
}

// The exported functions must match the types the loader casts the resolved symbols to; any
// mismatch stops the build here.
static_assert(std::is_same_v<decltype(gplMakeMonthChart), MonthChart::Make>);
static_assert(std::is_same_v<decltype(gplShowMonthCounts), MonthChart::Show>);
