/*
 * Lists the records whose guarantee ends in a window of days. It turns the window of end days into
 * a window of start days, reads that range from the store into a local list, and orders the list
 * by end day, then by id, before handing it over.
 */
#include "GuaranteeDue.h"

#include "DayCount.h"
#include "Store.h"

#include <algorithm>

namespace GuaranteeDue {

namespace {

constexpr int guaranteeDays = 364;

} // namespace

QDate endDate(double startDate)
{
    return DayCount::toDateTime(startDate).date().addDays(guaranteeDays);
}

bool read(Store& store, QDate today, int days, QList<AttestationRecord>* rows, DbError* error)
{
    rows->clear();
    // Any time of day on the first start day counts; the day after the last start day does not.
    const double from = DayCount::fromDate(today.addDays(-guaranteeDays));
    // With days 30 and today D, start days run from D-364 up to D-334 included, so `before` is
    // D-333, excluded; their end days run from D to D+30.
    const double before = DayCount::fromDate(today.addDays(qint64(days) - guaranteeDays + 1));
    QList<AttestationRecord> found;
    // On a failed read `rows` stays as cleared above, empty.
    if (!store.readAll(
            from, before,
            [&found](const AttestationRecord& record) {
                found.append(record);
                return true;
            },
            error))
        return false;
    std::stable_sort(found.begin(), found.end(), [](const AttestationRecord& a, const AttestationRecord& b) {
        const QDate endA = endDate(a.startDate);
        const QDate endB = endDate(b.startDate);
        return endA != endB ? endA < endB : a.id < b.id;
    });
    *rows = found;
    return true;
}

} // namespace GuaranteeDue
