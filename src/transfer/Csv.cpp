/*
 * Writes and reads delimited text. writeField guards formula-like text with an apostrophe and
 * quotes what needs quoting, and readValue takes the guard off again. detectSeparator picks the
 * separator from the first line. parse feeds the whole text to a Reader, a one-character-at-a-time
 * state machine that holds only the current record, gives out each record through endLine, and
 * gives out the last one in finish.
 */
#include "Csv.h"

#include <QCoreApplication>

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
    // Leading apostrophes are looked through, so "'=1" counts as a formula and gets a second
    // apostrophe; text of apostrophes only does not.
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
    // For example, =A1 is written '=A1, and say "hi" is written as "say ""hi""", with its quotes
    // doubled.
    const QString guarded = startsLikeFormula(value) ? QStringLiteral("'") + value : value;
    const bool needsQuotes = guarded.contains(separator) || guarded.contains(u'"') || guarded.contains(u'\n') ||
                             guarded.contains(u'\r') || guarded.startsWith(u' ') || guarded.endsWith(u' ');
    if (!needsQuotes)
        return guarded;
    QString quoted = guarded;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString excerpt(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype cut = length;
    // The cut moves back one place when it would end on a high surrogate; otherwise 100 characters
    // at length 80 give 80 and the ellipsis.
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + u'…';
}

QString readValue(const QString& field)
{
    // Only an apostrophe before a formula-like rest is taken off, matching writeField: "''=1"
    // reads as "'=1", while "'abc" stays as it is.
    if (field.startsWith(u'\'') && startsLikeFormula(field.mid(1)))
        return field.mid(1);
    return field;
}

QChar detectSeparator(const QString& text)
{
    // The separator that the title line uses most; a title line rarely holds a stray one of the others.
    constexpr std::array<QChar, 3> candidates = {u';', u'\t', u','};
    std::array<int, 3> counts{};
    // Each quote toggles the state, so a doubled quote inside a quoted field leaves it unchanged;
    // counting stops at the first line break outside quotes.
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
    // Scanning from the last candidate with >= lets the earliest one win a tie: "a,b;c" has one
    // ';' and one ',' and gives ';', and a line with none gives ';'.
    for (size_t k = candidates.size(); k-- > 0;) {
        if (counts[k] >= counts[best])
            best = k;
    }
    return candidates[best];
}

QList<Line> parse(const QString& text, QChar separator)
{
    QList<Line> lines;
    Reader reader(separator);
    reader.add(text, &lines);
    reader.finish(&lines);
    return lines;
}

Reader::Reader(QChar separator, qsizetype maxLength) : m_separator(separator), m_maxLength(maxLength)
{
    m_line.number = m_physical;
}

void Reader::add(QStringView piece, QList<Line>* lines)
{
    for (const QChar c : piece) {
        if (m_stopped)
            return;
        handle(c, lines);
    }
}

void Reader::handle(QChar c, QList<Line>* lines)
{
    // A LF right after a CR ends the same line (outside quotes) or is the same line break (inside them).
    if (m_pendingCr) {
        m_pendingCr = false;
        // The LF is dropped before the length count, so CRLF counts as one character. Inside
        // quotes, the CR is already in the field and the LF joins it; outside quotes, the line
        // already ended at the CR.
        if (c == u'\n') {
            if (m_pendingCrQuoted)
                m_field += c;
            return;
        }
    }
    // The line break that ends the record counts too: the bound is a whole line's.
    if (++m_length > m_maxLength) {
        // The record is given out with its number but no fields, the field's memory is released,
        // and every later character is ignored.
        m_line.fields.clear();
        m_line.error = QCoreApplication::translate("Csv", "line longer than any record can be (over %1 characters)")
                           .arg(m_maxLength);
        m_line.overlong = true;
        lines->append(std::move(m_line));
        m_line = Line();
        m_field.clear();
        m_field.squeeze();
        m_stopped = true;
        return;
    }
    switch (m_state) {
    case State::QuoteInQuoted:
        if (c == u'"') {
            m_field += c; // "" stands for one quote
            m_state = State::Quoted;
            return;
        }
        // Any other character means the quote was a closing one; the fallthrough checks that
        // character as the first one after it.
        m_state = State::AfterQuote;
        [[fallthrough]];
    case State::AfterQuote:
        if (c != m_separator && c != u'\n' && c != u'\r') {
            m_line.error = QCoreApplication::translate("Csv", "broken quote: text after a closing quote");
            m_state = State::SkipToEnd;
            return;
        }
        break;
    case State::SkipToEnd:
        if (c != u'\n' && c != u'\r')
            return;
        break;
    case State::Quoted:
        if (c == u'"') {
            m_state = State::QuoteInQuoted;
            return;
        }
        if (c == u'\n' || c == u'\r') {
            // Line breaks inside quotes stay in the field but count as physical lines, which keeps
            // later record numbers right.
            ++m_physical;
            m_pendingCr = c == u'\r';
            m_pendingCrQuoted = true;
        }
        m_field += c;
        return;
    case State::FieldStart:
        if (c == u'"') {
            // m_fieldStarted makes a line holding only an empty quoted field count as a record.
            m_quoteOpenedOn = m_physical;
            m_fieldStarted = true;
            m_state = State::Quoted;
            return;
        }
        break;
    case State::Unquoted:
        break;
    }
    if (c == m_separator) {
        m_line.fields << m_field;
        m_field.clear();
        m_fieldStarted = false;
        m_state = State::FieldStart;
        return;
    }
    if (c == u'\n' || c == u'\r') {
        // LF, CRLF, or CR alone as older spreadsheets on a Mac end their lines.
        ++m_physical;
        m_pendingCr = c == u'\r';
        m_pendingCrQuoted = false;
        endLine(lines);
        return;
    }
    // This message does not replace an earlier one on the line; the quote is kept in the field.
    if (c == u'"' && m_line.error.isEmpty())
        m_line.error =
            QCoreApplication::translate("Csv", "broken quote: a quote inside a field that does not start with one");
    m_field += c;
    m_fieldStarted = true;
    m_state = State::Unquoted;
}

void Reader::finish(QList<Line>* lines)
{
    if (m_stopped)
        return;
    if (m_state == State::Quoted)
        m_line.error = QCoreApplication::translate("Csv", "broken quote: the quote opened on line %1 is never closed")
                           .arg(m_quoteOpenedOn);
    endLine(lines);
    m_pendingCr = false;
}

void Reader::endLine(QList<Line>* lines)
{
    // Only a line with nothing on it is skipped; a line holding one separator gives two empty
    // fields.
    if (!(m_line.fields.isEmpty() && m_field.isEmpty() && !m_fieldStarted && m_line.error.isEmpty())) {
        m_line.fields << m_field;
        lines->append(std::move(m_line));
    }
    m_line = Line();
    // m_physical is already past the line break, so for the text a;"x(LF)y"(LF)b the first record
    // is numbered 1 and b's record 3.
    m_line.number = m_physical;
    m_field.clear();
    m_fieldStarted = false;
    m_state = State::FieldStart;
    m_length = 0;
}

} // namespace Csv
