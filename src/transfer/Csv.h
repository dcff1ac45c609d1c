#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
    QString error; // non-empty when the line could not be read (a broken quote)
};

/// The one of ";", tab and "," that the first line holds most often outside quotes (";" first on a tie).
QChar detectSeparator(const QString& text);
/// Splits text into records: CRLF, LF or CR alone ends a record outside quotes; empty lines are skipped.
QList<Line> parse(const QString& text, QChar separator);

} // namespace Csv
