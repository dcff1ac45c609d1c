#pragma once

#include "DbError.h"

#include <QString>
#include <QStringList>

class Store;

/// The certificate number that follows the year's highest, offered on the operator's request only.
namespace NextNumber {

/// Only numbers written as digits, a dash and the year count: "0042-2026" is followed by "0043-2026" (the
/// padding kept). With none of this year, 1 with the width of last year's highest ("0001-2026"), or "1-2026".
QString propose(const QStringList& thisYear, const QStringList& lastYear, int year);

/// The same proposal, from the numbers the store handed out (saved, or deleted since) for the year and the one
/// before (Store::numbersEndingWith).
[[nodiscard]] bool propose(Store& store, int year, QString* number, DbError* error);

} // namespace NextNumber
