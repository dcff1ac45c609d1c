#include "Csv.h"

#include <array>

namespace Csv {

namespace {

bool isPlainNumber(const QString& value)
{
    // "-2024", "+33 6 12", "-1,5": what a spreadsheet reads as a number at worst, never as a formula.
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (!c.isDigit() && c != u' ' && c != u'.' && c != u',' && c != u'/' && c != u'-')
            return false;
    }
    return true;
}

bool startsLikeFormula(const QString& value)
{
    qsizetype i = 0;
    while (i < value.size() && value.at(i) == u'\'')
        ++i;
    if (i == value.size())
        return false;
    const QChar c = value.at(i);
    if (c == u'=' || c == u'@' || c == u'\t' || c == u'\r')
        return true;
    if (c == u'+' || c == u'-')
        return !isPlainNumber(value.mid(i));
    return false;
}

} // namespace

QString writeField(const QString& value, QChar separator)
{
    const QString guarded = startsLikeFormula(value) ? QStringLiteral("'") + value : value;
    const bool needsQuotes = guarded.contains(separator) || guarded.contains(u'"') || guarded.contains(u'\n') ||
                             guarded.contains(u'\r') || guarded.startsWith(u' ') || guarded.endsWith(u' ');
    if (!needsQuotes)
        return guarded;
    QString quoted = guarded;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString readValue(const QString& field)
{
    if (field.startsWith(u'\'') && startsLikeFormula(field.mid(1)))
        return field.mid(1);
    return field;
}

QChar detectSeparator(const QString& text)
{
    // The separator that the title line uses most; a title line rarely holds a stray one of the others.
    constexpr std::array<QChar, 3> candidates = {u';', u'\t', u','};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted) {
            for (size_t k = 0; k < candidates.size(); ++k)
                counts[k] += c == candidates[k] ? 1 : 0;
        }
    }
    size_t best = candidates.size() - 1;
    for (size_t k = candidates.size(); k-- > 0;) {
        if (counts[k] >= counts[best])
            best = k;
    }
    return candidates[best];
}

QList<Line> parse(const QString& text, QChar separator)
{
    QList<Line> lines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int physical = 1;
    while (i < n) {
        Line line;
        line.number = physical;
        QString field;
        bool lineEnded = false;
        bool fieldStarted = false;
        while (i < n && !lineEnded) {
            const QChar c = text.at(i);
            if (c == u'"' && field.isEmpty() && !fieldStarted) {
                // A quoted field: up to the closing quote, "" standing for one quote.
                const int openedOn = physical;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar q = text.at(i);
                    if (q == u'"') {
                        if (i + 1 < n && text.at(i + 1) == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (q == u'\n' || (q == u'\r' && (i + 1 == n || text.at(i + 1) != u'\n')))
                        ++physical;
                    field += q;
                    ++i;
                }
                fieldStarted = true;
                if (!closed) {
                    line.error =
                        QStringLiteral("broken quote: the quote opened on line %1 is never closed").arg(openedOn);
                    i = n;
                    break;
                }
                // After the closing quote only a separator or the end of the line may follow.
                if (i < n && text.at(i) != separator && text.at(i) != u'\n' && text.at(i) != u'\r') {
                    line.error = QStringLiteral("broken quote: text after a closing quote");
                    while (i < n && text.at(i) != u'\n' && text.at(i) != u'\r')
                        ++i;
                }
                continue;
            }
            if (c == separator) {
                line.fields << field;
                field.clear();
                fieldStarted = false;
                ++i;
                continue;
            }
            if (c == u'\n' || c == u'\r') {
                // LF, CRLF, or CR alone as older spreadsheets on a Mac end their lines.
                i += c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n' ? 2 : 1;
                ++physical;
                lineEnded = true;
                break;
            }
            if (c == u'"' && line.error.isEmpty())
                line.error = QStringLiteral("broken quote: a quote inside a field that does not start with one");
            field += c;
            fieldStarted = true;
            ++i;
        }
        if (line.fields.isEmpty() && field.isEmpty() && !fieldStarted && line.error.isEmpty())
            continue; // an empty line
        line.fields << field;
        lines << line;
    }
    return lines;
}

} // namespace Csv
