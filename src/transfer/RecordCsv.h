#pragma once

#include "records/AttestationRecord.h"
#include "records/Store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// Records as spreadsheet files: UTF-8 with a byte-order mark, ";" between fields, CRLF line ends, a
/// header of the browser grid's column titles followed by "Date", the start date as dd/MM/yyyy HH:mm:ss.
/// Reading also takes "," or tab as separator, no byte-order mark, LF or CR line ends, the columns in any
/// order, the old table's column names as titles (with or without its id), and another encoding when named.
namespace RecordCsv {

/// Gives each record to `visit` in the order of the file; returns false (with the reason) on a failure.
using RecordSource = std::function<bool(const std::function<bool(const AttestationRecord&)>& visit, QString* error)>;

QStringList headerTitles();
/// One line of the file, with its CRLF.
QString formatLine(const AttestationRecord& record);

/// Writes the records of `source` to path as a CSV file (temporary file renamed into place when complete).
[[nodiscard]] bool writeFile(const QString& path, const RecordSource& source, qint64* written, QString* error);

struct Problem
{
    int line = 0;
    QString reason;
};

/// How the lines of a file are numbered, from the Date column (or the old table's id column when present).
enum class Order {
    NewestFirst, // dates never increase (as the export writes them): the first line becomes the newest record
    OldestFirst, // dates never decrease: the last line becomes the newest record
    ByDate,      // neither: numbered by date, lines with the same date in the file's order
    ById,        // the old table's ids: numbered in their order, the greatest id the newest record
};

struct ImportReport
{
    int accepted = 0;          // lines that would be (or were) imported
    QList<Problem> refused;    // lines that cannot be imported
    QList<Problem> duplicates; // lines whose number is already in the database or earlier in the file
    QList<Problem> cutShort;   // a line's values that the certificate will not print whole, one entry each
    int separatorRows = 0;     // rows made only of separators, skipped
    Order order = Order::NewestFirst;
    int newestLine = 0;   // the line that becomes the newest record; 0 when no line is accepted
    QString newestNumber; // its certificate number
    bool applied = false; // true only when the records were written
};

/// The values of a record that its certificate will not print whole, each as the report names it (its field and
/// page); empty when every value prints whole. The records layer cannot measure pages: the caller hands it in.
using CutCheck = std::function<QStringList(const AttestationRecord& record)>;

struct ImportOptions
{
    bool apply = false;
    bool allowDuplicates = false;
    QByteArray encoding;                     // the file's encoding as iconv names it (WINDOWS-1252, ...); empty: UTF-8
    QDate today;                             // a date more than a year after it is refused; invalid: the current date
    bool allowEmpty = false;                 // empty texts, which the windows refuse, as old data may hold them
    int batchRows = Store::defaultBatchRows; // rows written at a time (the file is read in pieces regardless)
    CutCheck cutCheck;                       // asked of each line that can be imported; unset: no line is measured
    bool strict = false;                     // a value that will not print whole refuses the file, as a refused line
};

/// Reads the file a piece at a time and, with apply, adds its records in one transaction: all of them or none.
/// The rows wait in a scratch database (RecordStaging) between the reading and the writing, so the memory used
/// does not grow with the file. Any refused
/// line, a duplicate number without allowDuplicates, or with strict a value cutCheck finds cut short, means nothing
/// is written; without strict such lines are imported and listed in report->cutShort. Dates are read day first;
/// the records are numbered as report->order says.
/// Returns false when nothing was (or, in a dry run, would be) imported, with the reason in error.
[[nodiscard]] bool importFile(Store& store, const QString& path, const ImportOptions& options, ImportReport* report,
                              QString* error);

} // namespace RecordCsv
