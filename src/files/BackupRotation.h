#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <compare>
#include <optional>

/// The names and the keeping rule of the copies of a database: the daily copies in backups/ and the copies
/// kept beside the database before a restore. Pure functions of a list of copies and "today", so that the rule
/// is tested with a fixed clock.
namespace BackupRotation {

inline constexpr int dailyCopies = 30;
inline constexpr int monthlyCopies = 12;

/// One copy: its day, and its place among that day's copies (a later copy of the day has a larger one).
struct Copy
{
    QDate date;
    /// Daily copies: 1 for the first of the day, then 2, 3, … Copies kept before a restore: the time, HHMMSS.
    int sequence = 1;
    bool operator==(const Copy&) const = default;
    std::strong_ordering operator<=>(const Copy& other) const
    {
        if (date != other.date)
            return date.toJulianDay() <=> other.date.toJulianDay();
        return sequence <=> other.sequence;
    }
};

/// The copy of databasePath for a day: "NAME-YYYY-MM-DD.mdb" for "NAME.mdb" (so gpl_database.mdb keeps
/// "gpl_database-YYYY-MM-DD.mdb"), "FILE-YYYY-MM-DD.mdb" for a file not ending in ".mdb"; a later copy of the
/// same day adds its sequence, "NAME-YYYY-MM-DD-2.mdb". Two databases in one folder never share a name.
QString fileNameFor(const QString& databasePath, QDate date, int sequence = 1);
/// The copy a file name of backups/ stands for; nullopt for any other file (never touched by the rotation).
std::optional<Copy> copyOf(const QString& databasePath, const QString& fileName);
/// The sequence of the next copy of day: one more than the last copy of that day, 1 when there is none.
int nextSequence(const QList<Copy>& copies, QDate day);
/// True when no copy carries today's date: the program makes at most one copy per calendar day.
bool isDue(const QList<QDate>& copies, QDate today);

/// The file name, beside the database, of the copy kept before a restore at `time`:
/// "NAME.mdb.before-restore-YYYYMMDD-HHMMSS".
QString restoreKeepNameFor(const QString& databasePath, const QDateTime& time);
/// The copy such a file name stands for; nullopt for any other file.
std::optional<Copy> restoreKeepOf(const QString& databasePath, const QString& fileName);

/// The days of a list of copies.
QList<QDate> datesOf(const QList<Copy>& copies);

/// Whether today can be trusted to date the copies, from the copies of other days.
enum class Clock {
    Plausible,
    AfterAYearWithoutCopies, ///< today is more than a year after the newest earlier copy: a clock set ahead?
    BeforeNewestCopy         ///< a copy is dated after today: a clock set back?
};
/// newest, when given, receives the newest copy of another day (invalid when there is none).
Clock checkClock(const QList<QDate>& copies, QDate today, QDate* newest = nullptr);

/// The copies to remove, newest first. The rule counts days, not copies: it keeps the 30 newest days that have
/// a copy and, for each of the 12 months up to today's, the newest such day of that month; of each earlier day it
/// keeps, the first and the last copy, and every copy of today. Nothing at all when checkClock() finds today
/// implausible: a wrong clock would otherwise take the monthly copies for old ones.
QList<Copy> toRemove(const QList<Copy>& copies, QDate today);

} // namespace BackupRotation
