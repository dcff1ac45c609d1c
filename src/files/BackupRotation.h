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

/// The copy of databasePath for a day: "NAME-YYYY-MM-DD.mdb" for "NAME.mdb" (so gpl_database.mdb keeps
/// "gpl_database-YYYY-MM-DD.mdb"), "FILE-YYYY-MM-DD.mdb" for a file not ending in ".mdb". Two databases in
/// one folder never share a name.
QString fileNameFor(const QString& databasePath, QDate date);
/// The date in the name of a copy of databasePath; nullopt for any other file (never touched by the rotation).
std::optional<QDate> dateOf(const QString& databasePath, const QString& fileName);
/// True when no copy carries today's date: the program makes at most one copy per calendar day.
bool isDue(const QList<QDate>& copies, QDate today);

/// Whether today can be trusted to date the copies, from the copies of other days.
enum class Clock {
    Plausible,
    AfterAYearWithoutCopies, ///< today is more than a year after the newest earlier copy: a clock set ahead?
    BeforeNewestCopy         ///< a copy is dated after today: a clock set back?
};
/// newest, when given, receives the newest copy of another day (invalid when there is none).
Clock checkClock(const QList<QDate>& copies, QDate today, QDate* newest = nullptr);

/// The copies to remove: everything but the 30 newest copies and, for each of the 12 months up to today's,
/// the newest copy of that month. Nothing at all when checkClock() finds today implausible: a wrong clock
/// would otherwise take the monthly copies for old ones.
QList<QDate> toRemove(const QList<QDate>& copies, QDate today);

} // namespace BackupRotation
