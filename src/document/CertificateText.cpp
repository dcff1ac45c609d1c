/*
 * Turns a page object into the text it prints. objectText either reads a bound column straight
 * from the record or hands a free text to expand. expand uses matchingBracket to find each
 * bracketed span, and evaluate splits that span at its top-level plus signs. Each operand is read
 * by evaluateOperand as a column reference, a whole number or a quoted string, then folded left to
 * right by add. valueText writes the result, sending dates through dayMonthYearText or
 * dateTimeText.
 */
#include "CertificateText.h"

#include "document/DateText.h"
#include "records/DayCount.h"
#include "records/RecordFields.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace CertificateText {

namespace {

using CertificateTemplate::Column;

// A computed value; for DateTime the number is a day count, which DayCount converts.
struct Value
{
    enum class Type { Text, Number, DateTime };
    Type type = Type::Text;
    QString text;
    double number = 0;
};

// With no row a text column reads as the empty text and the date-time column as the number 0.
Value columnValue(Column column, const CertificateRecord& record)
{
    // The only non-text column is the date column. With no record it reads as the Number 0, so the
    // date column plus 365 prints 365, or day 365 as a date when dayMonthYearFormat is set.
    if (!column->isText()) {
        if (!record)
            return Value{Value::Type::Number, QString(), 0};
        return Value{Value::Type::DateTime, QString(), *record.*column->date};
    }
    return Value{Value::Type::Text, record ? *record.*column->text : QString(), 0};
}

// A reference written Attest."Column", optionally between angle brackets.
const QRegularExpression& columnReference()
{
    // The whole operand must match, and group 1 is the column name; the angle brackets are
    // optional and are not checked for pairing.
    static const QRegularExpression pattern(QString::fromLatin1(R"re(^\s*<?\s*Attest\s*\.\s*"([^"]*)"\s*>?\s*$)re"));
    return pattern;
}

/// One operand: a column reference, a whole number or a quoted string.
bool evaluateOperand(const QString& operand, const CertificateRecord& record, Value* value)
{
    const QString trimmed = operand.trimmed();
    const QRegularExpressionMatch reference = columnReference().match(trimmed);
    if (reference.hasMatch()) {
        const Column column = CertificateTemplate::columnNamed(reference.captured(1));
        // An unknown name fails the whole expression, so it stays on the page as written.
        if (!column)
            return false;
        *value = columnValue(column, record);
        return true;
    }
    bool isNumber = false;
    // Only whole numbers parse here; "1.5" falls through to the string test and fails.
    const qlonglong number = trimmed.toLongLong(&isNumber);
    if (isNumber) {
        *value = Value{Value::Type::Number, QString(), static_cast<double>(number)};
        return true;
    }
    // The same quote must open and close the operand; there is no escaping, and everything between
    // the quotes is taken literally.
    if (trimmed.size() >= 2 && (trimmed.front() == QLatin1Char('\'') || trimmed.front() == QLatin1Char('"')) &&
        trimmed.back() == trimmed.front()) {
        *value = Value{Value::Type::Text, trimmed.mid(1, trimmed.size() - 2), 0};
        return true;
    }
    return false;
}

/// Splits at the "+" signs that are outside quotes and angle brackets.
QStringList splitSum(const QString& expression)
{
    // The separating "+" is dropped through the continue, while a "+" inside quotes or angle
    // brackets stays in its part. Text with no "+" still yields one part.
    QStringList parts;
    QString current;
    QChar quote;
    int angle = 0;
    for (const QChar c : expression) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('<')) {
            ++angle;
        } else if (c == QLatin1Char('>')) {
            --angle;
        } else if (c == QLatin1Char('+') && angle == 0) {
            parts.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    parts.append(current);
    return parts;
}

bool add(const Value& left, const Value& right, Value* sum)
{
    using T = Value::Type;
    // A Number with no fractional part; 2.5 is not whole.
    const auto isWhole = [](const Value& v) { return v.type == T::Number && v.number == std::trunc(v.number); };
    // Only a date plus whole days, in either order, gives a date; a date plus a fraction, or text
    // plus a number, fails.
    if (left.type == T::DateTime && isWhole(right)) {
        // Whole days move the date and keep the time of day, before the epoch too.
        const QDateTime moved = DayCount::toDateTime(left.number).addDays(static_cast<qint64>(right.number));
        *sum = Value{T::DateTime, QString(), DayCount::fromDateTime(moved)};
        return true;
    }
    // Swapped so that "30 + date" gives the same result as "date + 30".
    if (isWhole(left) && right.type == T::DateTime)
        return add(right, left, sum);
    if (left.type == T::Number && right.type == T::Number) {
        *sum = Value{T::Number, QString(), left.number + right.number};
        return true;
    }
    if (left.type == T::Text && right.type == T::Text) {
        *sum = Value{T::Text, left.text + right.text, 0};
        return true;
    }
    return false;
}

bool evaluate(const QString& expression, const CertificateRecord& record, Value* value)
{
    const QStringList operands = splitSum(expression);
    // splitSum always returns at least one part, so first() exists; "[]" gives an empty operand,
    // which fails and is kept as written.
    if (!evaluateOperand(operands.first(), record, value))
        return false;
    for (qsizetype i = 1; i < operands.size(); ++i) {
        Value operand;
        // value holds the running sum; the first operand that fails to read or add abandons the
        // whole expression.
        if (!evaluateOperand(operands.at(i), record, &operand) || !add(*value, operand, value))
            return false;
    }
    return true;
}

QString valueText(const Value& value, bool dayMonthYearFormat)
{
    switch (value.type) {
    case Value::Type::Text:
        return value.text;
    case Value::Type::Number:
    case Value::Type::DateTime:
        // This also writes a plain number as a date, treating it as a day count and dropping any
        // time of day.
        if (dayMonthYearFormat)
            return dayMonthYearText(value.number);
        if (value.type == Value::Type::DateTime)
            return dateTimeText(value.number);
        // Up to 15 significant digits and no trailing zeros, so 3 prints as "3".
        return QString::number(value.number, 'g', 15);
    }
    return QString();
}

/// The index of the "]" that closes the "[" at open, or -1.
qsizetype matchingBracket(const QString& text, qsizetype open)
{
    // The "[" at open raises depth to 1, and the "]" that brings it back to 0 closes it. A quote
    // left open runs to the end of the text and gives -1.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(']') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString dateTimeText(double days, const QLocale& locale)
{
    QString text = dayMonthYearText(days, locale);
    // A 24-hour clock without a marker: "2:45:00 PM", or its Arabic marker on a French page, would read as
    // night once the marker is lost or not understood. QTime's own formatting has Western digits.
    if (DayCount::hasTimeOfDay(days))
        text += QLatin1Char(' ') + DayCount::toDateTime(days).time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QString dayMonthYearText(double days, const QLocale& locale)
{
    const QDate date = DayCount::toDateTime(days).date();
    const QChar separator = DateText::numericFormat(locale).separator;
    // For 5 March 2024 with "/" as the separator: "05/03/2024".
    return QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + separator +
           QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + separator +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString expand(const QString& text, const CertificateRecord& record, bool dayMonthYearFormat)
{
    QString result;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), position);
        if (open < 0)
            break;
        const qsizetype close = matchingBracket(text, open);
        if (close < 0)
            break;
        result += text.mid(position, open - position);
        Value value;
        // The text between the brackets is evaluated without the brackets themselves.
        if (evaluate(text.mid(open + 1, close - open - 1), record, &value))
            result += valueText(value, dayMonthYearFormat);
        else
            result += text.mid(open, close - open + 1);
        // Expansion resumes after the closing bracket, so a value's own text is never expanded
        // again.
        position = close + 1;
    }
    result += text.mid(position);
    return result;
}

QString objectText(const CertificateTemplate::PageObject& object, const CertificateRecord& record)
{
    if (!object.isBound())
        return expand(object.text, record, object.dayMonthYearFormat);
    // A bound object shows nothing without a record, whereas a free text still expands, with empty
    // text and the number 0.
    if (!record)
        return QString();
    const Column column = object.boundColumn;
    // A bound date column always goes through dateTimeText; dayMonthYearFormat applies only to
    // free texts.
    return column->isText() ? *record.*column->text : dateTimeText(*record.*column->date);
}

} // namespace CertificateText
