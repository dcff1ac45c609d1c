#pragma once

#include "DbError.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>

class Store;

/// The attestations counted per month for the last twelve months and per year, for the year-at-a-glance
/// chart. Records with the zero date (30/12/1899, a date never typed) are left out.
namespace YearSummary {

struct Summary
{
    /// The first day of each of the last twelve months, oldest first (the current month last), and its count.
    QList<QPair<QDate, qint64>> months;
    /// Every year that has a record, and its total.
    QMap<int, qint64> years;
};

/// Groups the store's per-day counts (day count without time → records) into the summary seen from today.
Summary fromDayCounts(const QMap<qint64, qint64>& dayCounts, QDate today);

/// The same, read from the store in one grouped statement.
[[nodiscard]] bool read(Store& store, QDate today, Summary* summary, DbError* error);

} // namespace YearSummary
