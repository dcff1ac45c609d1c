#pragma once

#include "AttestationRecord.h"
#include "DbError.h"

#include <QDate>
#include <QList>

class Store;

/// The records whose twelve-month guarantee ends soon, so that the workshop can call the owners back.
namespace GuaranteeDue {

constexpr int defaultDays = 30;
/// The farthest ahead a list looks, in days.
constexpr int maxDays = 3650;

/// The guarantee's last day as the certificate's second page prints it: the start date plus 364 days.
QDate endDate(double startDate);

/// Every record whose guarantee ends from today to `days` days ahead, both included, soonest first (then
/// oldest record first). Read through the store's date-range reading, the same on every engine.
[[nodiscard]] bool read(Store& store, QDate today, int days, QList<AttestationRecord>* rows, DbError* error);

} // namespace GuaranteeDue
