/*
 * Names the daily copies and the copies kept before a restore, reads folder entries back into Copy
 * values, and decides which copies the rotation removes. Callers list a folder, pass each name
 * through copyOf or restoreKeepOf, and hand the resulting list with today's date to toRemove,
 * while nextSequence and fileNameFor pick the name of the next copy. Nothing here reads or writes
 * the disk, so every result depends only on the arguments. toRemove relies on checkClock and on
 * Copy's ordering, day first and then sequence.
 */
#include "BackupRotation.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace BackupRotation {

namespace {

// endsWith is case-sensitive here, so only a lowercase ".mdb" is dropped: "NAME.mdb" gives
// "NAME-", while "NAME.MDB" gives "NAME.MDB-".
QString copyPrefix(const QString& databasePath)
{
    QString name = QFileInfo(databasePath).fileName();
    if (name.endsWith(QLatin1String(".mdb")))
        name.chop(4);
    return name + QLatin1Char('-');
}

QString restoreKeepPrefix(const QString& databasePath)
{
    return QFileInfo(databasePath).fileName() + QStringLiteral(".before-restore-");
}

} // namespace

QString fileNameFor(const QString& databasePath, QDate date, int sequence)
{
    // A sequence of 1 or less adds nothing, so the first copy of a day keeps the bare day name;
    // sequence 3 adds "-3".
    const QString later = sequence > 1 ? QLatin1Char('-') + QString::number(sequence) : QString();
    return copyPrefix(databasePath) + date.toString(QStringLiteral("yyyy-MM-dd")) + later + QStringLiteral(".mdb");
}

std::optional<Copy> copyOf(const QString& databasePath, const QString& fileName)
{
    const QString prefix = copyPrefix(databasePath);
    if (!fileName.startsWith(prefix))
        return std::nullopt;
    // The first copy of a day is named by the day alone, as every copy was before a day could hold several.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:-([2-9]|[1-9]\\d{1,5}))?\\.mdb$"));
    // The optional group accepts 2 to 9 or 10 to 999999. Names ending "-1", "-0" or "-02"
    // therefore never parse, and the rotation leaves them alone. No suffix stands for sequence 1.
    const QRegularExpressionMatch match = pattern.match(fileName.mid(prefix.size()));
    if (!match.hasMatch())
        return std::nullopt;
    // The digit pattern allows a 13th month or a 31st day in any month; fromString gives an
    // invalid date for those, and the file is skipped.
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return Copy{date, match.hasCaptured(2) ? match.captured(2).toInt() : 1};
}

int nextSequence(const QList<Copy>& copies, QDate day)
{
    // Gaps are not filled: with copies 1 and 3 of the day, the next is 4, so a new name never
    // sorts below an existing copy.
    int last = 0;
    for (const Copy& copy : copies) {
        if (copy.date == day)
            last = std::max(last, copy.sequence);
    }
    return last + 1;
}

bool isDue(const QList<QDate>& copies, QDate today)
{
    return !copies.contains(today);
}

QString restoreKeepNameFor(const QString& databasePath, const QDateTime& time)
{
    return restoreKeepPrefix(databasePath) + time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::optional<Copy> restoreKeepOf(const QString& databasePath, const QString& fileName)
{
    const QString prefix = restoreKeepPrefix(databasePath);
    if (!fileName.startsWith(prefix))
        return std::nullopt;
    // The time becomes the sequence as HHMMSS. A keep made at 00:30:00 gets 3000: the leading
    // zeros are lost, but the order within a day still follows the times.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{8})-(\\d{6})$"));
    const QRegularExpressionMatch match = pattern.match(fileName.mid(prefix.size()));
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
    // QTime rejects times such as 250000 that the digit pattern lets through.
    if (!date.isValid() || !QTime::fromString(match.captured(2), QStringLiteral("HHmmss")).isValid())
        return std::nullopt;
    return Copy{date, match.captured(2).toInt()};
}

QList<QDate> datesOf(const QList<Copy>& copies)
{
    QList<QDate> dates;
    dates.reserve(copies.size());
    for (const Copy& copy : copies)
        dates << copy.date;
    return dates;
}

Clock checkClock(const QList<QDate>& copies, QDate today, QDate* newest)
{
    // Today's copies are left out, so a later run on the same day still compares against the
    // newest earlier day. With no earlier day, the clock counts as plausible.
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
    // Exactly one year after the newest earlier copy still counts as plausible; one day more does
    // not.
    if (latest.addYears(1) < today)
        return Clock::AfterAYearWithoutCopies;
    return Clock::Plausible;
}

QList<Copy> toRemove(const QList<Copy>& copies, QDate today)
{
    QList<QDate> newestDays = datesOf(copies);
    if (checkClock(newestDays, today) != Clock::Plausible)
        return {};
    std::sort(newestDays.begin(), newestDays.end(), std::greater<>());
    // Sorting newest first and dropping repeats leaves one entry per day, so dailyCopies counts
    // days that have a copy, not copies.
    newestDays.erase(std::unique(newestDays.begin(), newestDays.end()), newestDays.end());

    QSet<QDate> keptDays;
    int daily = 0;
    QSet<int> monthsSeen;
    // Year times 12 plus the zero-based month numbers months consecutively across years. A
    // December and the following January therefore differ by 1, and todayMonth - month < 12 admits
    // today's month and the 11 before it.
    const int todayMonth = today.year() * 12 + today.month() - 1;
    for (const QDate& date : std::as_const(newestDays)) {
        if (daily < dailyCopies) {
            keptDays.insert(date);
            ++daily;
        }
        const int month = date.year() * 12 + date.month() - 1;
        // Newest first, so the first day met in a month is that month's newest.
        if (todayMonth - month < monthlyCopies && !monthsSeen.contains(month)) {
            monthsSeen.insert(month);
            keptDays.insert(date);
        }
    }
    QList<Copy> newestFirst = copies;
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    // Identical copies listed twice collapse here, so each one is removed at most once.
    newestFirst.erase(std::unique(newestFirst.begin(), newestFirst.end()), newestFirst.end());
    QList<Copy> removed;
    for (qsizetype i = 0; i < newestFirst.size(); ++i) {
        const Copy& copy = newestFirst.at(i);
        // Newest first: the last copy of a day is the first of its day met, the first copy the last met.
        const bool lastOfDay = i == 0 || newestFirst.at(i - 1).date != copy.date;
        const bool firstOfDay = i + 1 == newestFirst.size() || newestFirst.at(i + 1).date != copy.date;
        // Today's copies all stay: the day's work may yet need any of them (a copy before and after an import).
        if (!keptDays.contains(copy.date) || !(lastOfDay || firstOfDay || copy.date == today))
            removed << copy;
    }
    return removed;
}

} // namespace BackupRotation
