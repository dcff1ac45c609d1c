/*
 * Shows attestation counts for the last twelve months as a chart and the total of each year in a
 * table. The chart comes from a module loaded at run time through Platform::moduleFunction. Both
 * entry points must be found, or a label naming the failure takes the chart's place and
 * m_showMonths is cleared, so showSummary skips the drawing. Each show that is not spontaneous
 * reads the summary again for the date given by Clock::now, then showSummary fills the chart and
 * the table.
 */
#include "YearChartDialog.h"

#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include "platform/Platform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QTableWidget>

#include <algorithm>

YearChartDialog::YearChartDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("YearChartDialog"));
    setWindowTitle(tr("The year at a glance"));
    resize(1040, 480);

    // Both lookups write into this one string, and it is shown in the label when either fails.
    QString failure;
    const auto makeChart =
        Platform::moduleFunction<MonthChart::Make>(MonthChart::moduleFile, MonthChart::makeEntryName, &failure);
    m_showMonths =
        Platform::moduleFunction<MonthChart::Show>(MonthChart::moduleFile, MonthChart::showEntryName, &failure);
    if (makeChart && m_showMonths) {
        m_monthChart = makeChart(tr("Attestations per month (last 12 months)"), tr("Attestations"), this);
    } else {
        // It is cleared even when this lookup alone succeeded, so a drawing function is never
        // called on the label.
        m_showMonths = nullptr;
        auto* missing = new QLabel(tr("The chart cannot be drawn: the program's chart module cannot be loaded; "
                                      "reinstall the program (%1)")
                                       .arg(failure),
                                   this);
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignCenter);
        m_monthChart = missing;
    }

    m_yearTable = new QTableWidget(0, 2, this);
    m_yearTable->setObjectName(QStringLiteral("YearTotals"));
    m_yearTable->setHorizontalHeaderLabels({tr("Year"), tr("Total")});
    m_yearTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_yearTable->verticalHeader()->hide();
    m_yearTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_yearTable->setFixedWidth(200);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_monthChart, 1);
    layout->addWidget(m_yearTable);
}

void YearChartDialog::setStore(Store* store)
{
    m_store = store;
}

void YearChartDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore by the window system, keeps the figures already shown.
    if (!event->spontaneous())
        reload();
}

void YearChartDialog::reload()
{
    // The summary is emptied first, so a missing store or a failed read shows an empty chart and
    // table instead of the previous figures.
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
    QList<double> counts;
    qint64 highest = 0;
    for (const auto& [month, count] : m_summary.months) {
        months << french.toString(month, QStringLiteral("MM/yy")); // short enough not to be cut
        counts << double(count);
        // The highest month sets the chart's upper bound as highest plus an eighth plus one, with
        // a minimum of 5. For example, 40 gives 46, and a year of zeros gives 5.
        highest = std::max(highest, count);
    }
    // Room above the highest bar for its label.
    if (m_showMonths)
        m_showMonths(m_monthChart, months, counts, double(std::max<qint64>(highest + highest / 8 + 1, 5)));

    // One table row is made per year in the summary.
    m_yearTable->setRowCount(int(m_summary.years.size()));
    int row = 0;
    // Newest year first: the one the operator looks for.
    for (auto it = m_summary.years.constEnd(); it != m_summary.years.constBegin(); ++row) {
        // The loop steps back from constEnd, moving before each use because constEnd points past
        // the last entry.
        --it;
        m_yearTable->setItem(row, 0, new QTableWidgetItem(QString::number(it.key())));
        auto* total = new QTableWidgetItem(QString::number(it.value()));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_yearTable->setItem(row, 1, total);
    }
}
