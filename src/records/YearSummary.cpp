/*
 * Turns the store's per-day record counts into a total for each year and a count for each of the
 * last twelve months. read fetches the counts from the store with countPerDay and hands them to
 * fromDayCounts, which does all the grouping.
 */
#include "YearSummary.h"

#include "DayCount.h"
#include "Store.h"

namespace YearSummary {

Summary fromDayCounts(const QMap<qint64, qint64>& dayCounts, QDate today)
{
    Summary summary;
    const QDate thisMonth(today.year(), today.month(), 1);
    QMap<QDate, qint64> perMonth;
    // Seeds all twelve months at zero so that a month without records still shows; today
    // 15/03/2024 gives 01/04/2023 through 01/03/2024.
    for (int back = 11; back >= 0; --back)
        perMonth.insert(thisMonth.addMonths(-back), 0);
    const QDate epoch = DayCount::epoch();
    for (auto it = dayCounts.constBegin(); it != dayCounts.constEnd(); ++it) {
        if (it.key() == 0)
            continue; // the zero date: no date was typed
        const QDate day = epoch.addDays(it.key());
        summary.years[day.year()] += it.value();
        // A day outside the twelve seeded months counts toward its year only.
        const auto month = perMonth.find(QDate(day.year(), day.month(), 1));
        if (month != perMonth.end())
            *month += it.value();
    }
    for (auto it = perMonth.constBegin(); it != perMonth.constEnd(); ++it)
        summary.months.append({it.key(), it.value()});
    return summary;
}

bool read(Store& store, QDate today, Summary* summary, DbError* error)
{
    QMap<qint64, qint64> dayCounts;
    if (!store.countPerDay(&dayCounts, error))
        return false;
    *summary = fromDayCounts(dayCounts, today);
    return true;
}

} // namespace YearSummary
