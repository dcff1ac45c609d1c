/*
 * Derives a numeric date pattern from a locale's short date format, keeping only the order of day,
 * month and year and its first separator, and writes dates from their numbers so the digits come
 * out ASCII. Formats that cannot be read as three numeric parts fall back to dd/MM/yyyy;
 * westernised turns any typed decimal digits back to ASCII.
 */
#include "DateText.h"

namespace DateText {

namespace {

// The letters of the short format outside quoted literals, and the first separator between two parts.
bool readNumericOrder(const QString& shortFormat, QString* order, QChar* separator)
{
    bool quoted = false;
    QChar previous;
    int run = 0;
    for (const QChar c : shortFormat) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.category() == QChar::Other_Format) // bidi marks carry no meaning for the order
            continue;
        if (c.isLetter()) {
            if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y'))
                return false; // a weekday, an era, a time: not a plain numeric date
            // Counts repeats of one letter: "MMM" reaches three and is rejected as a month name,
            // while any run of y passes.
            run = c == previous ? run + 1 : 1;
            if (c != QLatin1Char('y') && run > 2)
                return false; // a month or day name
            // A part that comes back after another, as the second d of "dMd", makes the format
            // unreadable.
            if (c != previous && order->contains(c))
                return false;
            if (!order->contains(c))
                order->append(c);
            previous = c;
            continue;
        }
        // Any non-letter ends a run, so "d.d" is caught by the repeat check above.
        previous = QChar();
        // Only a character after the first part counts, and spaces are skipped: "dd.MM.yy" gives
        // '.', while "dd MM yyyy" gives none and falls back to '/'.
        if (separator->isNull() && !order->isEmpty() && !c.isSpace() && !c.isDigit())
            *separator = c;
    }
    return order->size() == 3;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

Format numericFormat(const QLocale& locale)
{
    QString order;
    QChar separator;
    if (!readNumericOrder(locale.dateFormat(QLocale::ShortFormat), &order, &separator)) {
        order = QStringLiteral("dMy");
        separator = QLatin1Char('/');
    }
    if (separator.isNull())
        separator = QLatin1Char('/');

    Format format;
    format.separator = separator;
    for (const QChar part : std::as_const(order)) {
        if (!format.pattern.isEmpty())
            format.pattern += separator;
        if (part == QLatin1Char('y')) {
            // E.g. "MM-dd-yyyy" puts the year at index 6, "yyyy/MM/dd" at 0.
            format.yearPosition = static_cast<int>(format.pattern.size());
            format.pattern += QStringLiteral("yyyy");
        } else {
            format.pattern += part == QLatin1Char('d') ? QStringLiteral("dd") : QStringLiteral("MM");
        }
    }
    return format;
}

QString dateText(QDate date, const QLocale& locale)
{
    // Built from numbers rather than through the locale, so that the digits are always Western ones.
    const Format format = numericFormat(locale);
    QString text;
    // Steps over each whole dd, MM or yyyy run at once; anything else is the separator, copied as
    // is.
    for (qsizetype i = 0; i < format.pattern.size();) {
        const QChar c = format.pattern.at(i);
        if (c == QLatin1Char('d')) {
            text += twoDigits(date.day());
            i += 2;
        } else if (c == QLatin1Char('M')) {
            text += twoDigits(date.month());
            i += 2;
        } else if (c == QLatin1Char('y')) {
            text += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else {
            text += c;
            ++i;
        }
    }
    return text;
}

QString westernised(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Format)
            continue;
        // A non-digit gives -1 and is kept; an Arabic-Indic three becomes '3'.
        const int digit = c.digitValue();
        result += digit >= 0 && digit <= 9 ? QChar(QLatin1Char(static_cast<char>('0' + digit))) : c;
    }
    return result;
}

} // namespace DateText
