#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

/// How dates are written in the date fields and on the certificate: the day, month and year order and the
/// separator of the locale's short date format, always with a two-digit day and month, a four-digit year,
/// Western digits and no directional marks. A locale whose short format is not a numeric day/month/year
/// form (month names, weekdays, a missing part) gets dd/MM/yyyy.
namespace DateText {

struct Format
{
    QString pattern;      ///< for QDate::toString / fromString, e.g. "dd/MM/yyyy" or "MM-dd-yyyy"
    QChar separator;      ///< the character between the parts
    int yearPosition = 6; ///< index of the year's first digit in a text of this pattern
};

Format numericFormat(const QLocale& locale);
/// The date as numericFormat(locale) writes it.
QString dateText(QDate date, const QLocale& locale);
/// The text with every decimal digit as an ASCII digit and the invisible directional marks removed.
QString westernised(const QString& text);

} // namespace DateText
