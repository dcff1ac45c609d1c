/*
 * Names the daily database copies by date, reads the date back from such a name, and decides which
 * dated copies to delete.
 */
#include "BackupRotation.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace BackupRotation {

QString fileNameFor(QDate date)
{
    return QStringLiteral("gpl_database-%1.mdb").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

std::optional<QDate> dateOf(const QString& fileName)
{
    // Anchored at both ends, so any name with extra text yields no date and is left alone.
    static const QRegularExpression pattern(QStringLiteral("^gpl_database-(\\d{4}-\\d{2}-\\d{2})\\.mdb$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern only checks digits. This parse rejects impossible dates, such as month 13.
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isDue(const QList<QDate>& copies, QDate today)
{
    return !copies.contains(today);
}

QList<QDate> toRemove(const QList<QDate>& copies, QDate today)
{
    QList<QDate> newestFirst = copies;
    // Sorting newest first and dropping duplicates means each date is counted once and appears at
    // most once in the result.
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    newestFirst.erase(std::unique(newestFirst.begin(), newestFirst.end()), newestFirst.end());

    QSet<QDate> keep;
    for (const QDate& date : std::as_const(newestFirst)) {
        if (date > today)
            keep.insert(date);
    }
    int daily = 0;
    QSet<int> monthsSeen;
    // Months are counted as year*12+month-1, so January of one year minus December of the year
    // before gives 1.
    const int todayMonth = today.year() * 12 + today.month() - 1;
    for (const QDate& date : std::as_const(newestFirst)) {
        if (date > today)
            continue;
        if (daily < dailyCopies) {
            keep.insert(date);
            ++daily;
        }
        const int month = date.year() * 12 + date.month() - 1;
        // Newest first, so the first copy met in a month is that month's newest.
        if (todayMonth - month < monthlyCopies && !monthsSeen.contains(month)) {
            monthsSeen.insert(month);
            keep.insert(date);
        }
    }
    QList<QDate> removed;
    for (const QDate& date : std::as_const(newestFirst)) {
        // The removed dates come out newest first.
        if (!keep.contains(date))
            removed << date;
    }
    return removed;
}

} // namespace BackupRotation
