#include "BackupRotation.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace BackupRotation {

namespace {

QString copyPrefix(const QString& databasePath)
{
    QString name = QFileInfo(databasePath).fileName();
    if (name.endsWith(QLatin1String(".mdb")))
        name.chop(4);
    return name + QLatin1Char('-');
}

} // namespace

QString fileNameFor(const QString& databasePath, QDate date)
{
    return copyPrefix(databasePath) + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".mdb");
}

std::optional<QDate> dateOf(const QString& databasePath, const QString& fileName)
{
    const QString prefix = copyPrefix(databasePath);
    if (!fileName.startsWith(prefix))
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.mdb$"));
    const QRegularExpressionMatch match = pattern.match(fileName.mid(prefix.size()));
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isDue(const QList<QDate>& copies, QDate today)
{
    return !copies.contains(today);
}

Clock checkClock(const QList<QDate>& copies, QDate today, QDate* newest)
{
    QDate latest;
    for (const QDate& date : copies) {
        if (date != today && (!latest.isValid() || date > latest))
            latest = date;
    }
    if (newest)
        *newest = latest;
    if (!latest.isValid())
        return Clock::Plausible;
    if (latest > today)
        return Clock::BeforeNewestCopy;
    if (latest.addYears(1) < today)
        return Clock::AfterAYearWithoutCopies;
    return Clock::Plausible;
}

QList<QDate> toRemove(const QList<QDate>& copies, QDate today)
{
    if (checkClock(copies, today) != Clock::Plausible)
        return {};
    QList<QDate> newestFirst = copies;
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    newestFirst.erase(std::unique(newestFirst.begin(), newestFirst.end()), newestFirst.end());

    QSet<QDate> keep;
    int daily = 0;
    QSet<int> monthsSeen;
    const int todayMonth = today.year() * 12 + today.month() - 1;
    for (const QDate& date : std::as_const(newestFirst)) {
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
        if (!keep.contains(date))
            removed << date;
    }
    return removed;
}

} // namespace BackupRotation
