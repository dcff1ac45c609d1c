#include "NextNumber.h"

#include "Store.h"

#include <QRegularExpression>

namespace NextNumber {

namespace {

/// The sequence digits of the highest number written as digits-dash-year, or empty when there is none.
QString highestSequence(const QStringList& numbers, int year)
{
    const QRegularExpression form(QStringLiteral("^([0-9]+)-%1$").arg(year));
    QString best;
    QString bestValue; // the digits without their leading zeros, compared by length then by text
    for (const QString& number : numbers) {
        const QRegularExpressionMatch match = form.match(number);
        if (!match.hasMatch())
            continue;
        const QString digits = match.captured(1);
        QString value = digits;
        while (value.size() > 1 && value.front() == QLatin1Char('0'))
            value.remove(0, 1);
        const bool higher = best.isEmpty() || value.size() > bestValue.size() ||
                            (value.size() == bestValue.size() && value > bestValue) ||
                            // the same value: the wider writing sets the padding
                            (value == bestValue && digits.size() > best.size());
        if (higher) {
            best = digits;
            bestValue = value;
        }
    }
    return best;
}

/// Adds one to a digit string, keeping its width unless every digit was a 9; no limit on its length.
QString increment(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

QString yearSuffix(int year)
{
    return QLatin1Char('-') + QString::number(year);
}

} // namespace

QString propose(const QStringList& thisYear, const QStringList& lastYear, int year)
{
    const QString highest = highestSequence(thisYear, year);
    if (!highest.isEmpty())
        return increment(highest) + yearSuffix(year);
    const qsizetype width = std::max<qsizetype>(1, highestSequence(lastYear, year - 1).size());
    return QStringLiteral("1").rightJustified(width, QLatin1Char('0')) + yearSuffix(year);
}

bool propose(Store& store, int year, QString* number, DbError* error)
{
    QStringList thisYear;
    QStringList lastYear;
    if (!store.numbersEndingWith(yearSuffix(year), &thisYear, error) ||
        !store.numbersEndingWith(yearSuffix(year - 1), &lastYear, error))
        return false;
    *number = propose(thisYear, lastYear, year);
    return true;
}

} // namespace NextNumber
