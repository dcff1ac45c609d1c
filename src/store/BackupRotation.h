#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

/// The names and the keeping rule of the daily copies in backups/. Pure functions of a list of dates and
/// "today", so that the rule is tested with a fixed clock.
namespace BackupRotation {

inline constexpr int dailyCopies = 30;
inline constexpr int monthlyCopies = 12;

/// "gpl_database-YYYY-MM-DD.mdb".
QString fileNameFor(QDate date);
/// The date in a copy's file name; nullopt for any other file (never touched by the rotation).
std::optional<QDate> dateOf(const QString& fileName);
/// True when no copy carries today's date: the program makes at most one copy per calendar day.
bool isDue(const QList<QDate>& copies, QDate today);
/// The copies to remove: everything but the 30 newest copies and, for each of the 12 months up to today's,
/// the newest copy of that month. Copies dated after today (a clock set back) are always kept.
QList<QDate> toRemove(const QList<QDate>& copies, QDate today);

} // namespace BackupRotation
