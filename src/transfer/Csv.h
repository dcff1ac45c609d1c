#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>

/// Delimited text as spreadsheets write it (RFC 4180 quoting), with no knowledge of records.
namespace Csv {

/// One field for a file: quoted when it holds the separator, a quote, a line break or an edge space.
/// A text a spreadsheet would run as a formula (starting with "=", "@", "+" or "-" other than a plain
/// number, or with apostrophes before one of those) gets one "'" in front so that it opens as text;
/// readValue takes it off again, so the value is unchanged through a file.
QString writeField(const QString& value, QChar separator);
/// The value of a field read from a file: one guarding "'" removed (see writeField).
QString readValue(const QString& field);

struct Line
{
    int number = 0; // physical line on which the record starts, from 1
    QStringList fields;
    QString error;         // non-empty when the line could not be read (a broken quote, too long)
    bool overlong = false; // longer than the reader's bound: its fields were not kept, and reading stopped there
};

/// A text to quote in a message: at most `length` characters, cut with "…" when longer.
QString excerpt(const QString& text, qsizetype length = 80);

/// The one of ";", tab and "," that the first line holds most often outside quotes (";" first on a tie).
QChar detectSeparator(const QString& text);
/// Splits text into records: CRLF, LF or CR alone ends a record outside quotes; empty lines are skipped.
QList<Line> parse(const QString& text, QChar separator);

/// The same splitting for text that arrives in pieces: each piece may end anywhere (inside a quote, between
/// a CR and its LF), and a record is given out once its end has been read. Only the record being read is
/// held, so a file of any size is read in flat memory. A record longer than maxLength characters (counting its
/// separators, quotes and the line breaks inside its quotes) is given out at once, as far as it was read, with
/// `overlong` set, and the reader reads nothing more: neither the memory nor the time it takes grows with it.
class Reader
{
public:
    explicit Reader(QChar separator, qsizetype maxLength = std::numeric_limits<qsizetype>::max());
    /// Appends to `lines` the records that this piece completes.
    void add(QStringView piece, QList<Line>* lines);
    /// The end of the text: appends the last record, if any (an unclosed quote is reported there).
    void finish(QList<Line>* lines);

private:
    enum class State {
        FieldStart,    // nothing of the current field read yet
        Unquoted,      // inside a field that does not start with a quote
        Quoted,        // inside a quoted field
        QuoteInQuoted, // a quote read inside a quoted field: a doubled quote or the closing one
        AfterQuote,    // after a closing quote: only a separator or a line end may follow
        SkipToEnd,     // text after a closing quote, dropped up to the line end
    };
    void handle(QChar c, QList<Line>* lines);
    void endLine(QList<Line>* lines);

    QChar m_separator;
    qsizetype m_maxLength;
    qsizetype m_length = 0; // characters of the record being read
    bool m_stopped = false; // an overlong record was given out
    State m_state = State::FieldStart;
    Line m_line;
    QString m_field;
    bool m_fieldStarted = false;
    bool m_pendingCr = false;       // a CR was read: a LF right after it belongs to the same line end
    bool m_pendingCrQuoted = false; // that CR was inside a quoted field
    int m_physical = 1;
    int m_quoteOpenedOn = 0;
};

} // namespace Csv
