#pragma once

#include "store/AttestationRecord.h"
#include "store/Store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// Records as spreadsheet files: UTF-8 with a byte-order mark, ";" between fields, CRLF line ends, a
/// header of the browser grid's column titles followed by "Date", the start date as dd/MM/yyyy HH:mm:ss.
/// Reading also takes "," as separator, no byte-order mark, LF line ends and the columns in any order.
namespace RecordCsv {

/// Gives each record to `visit` in the order of the file; returns false (with the reason) on a failure.
using RecordSource = std::function<bool(const std::function<bool(const AttestationRecord&)>& visit, QString* error)>;

QStringList headerTitles();
/// One line of the file, with its CRLF.
QString formatLine(const AttestationRecord& record);

/// Writes the records of `source` to path (temporary file renamed into place when complete).
[[nodiscard]] bool writeFile(const QString& path, const RecordSource& source, qint64* written, QString* error);

/// Every record of the store, newest first; with valid dates only those starting on from .. to (inclusive).
[[nodiscard]] bool exportStore(Store& store, const QString& path, QDate from, QDate to, qint64* written,
                               QString* error);
/// The rows of one browser search, newest first.
[[nodiscard]] bool exportSearch(Store& store, Store::Search search, const QString& prefix, const QString& path,
                                qint64* written, QString* error);

struct Problem
{
    int line = 0;
    QString reason;
};

struct ImportReport
{
    int accepted = 0;          // lines that would be (or were) imported
    QList<Problem> refused;    // lines that cannot be imported
    QList<Problem> duplicates; // lines whose number is already in the database or earlier in the file
    bool applied = false;      // true only when the records were written
};

struct ImportOptions
{
    bool apply = false;
    bool allowDuplicates = false;
    bool allowEmpty = false; // empty texts, which the windows refuse, as old data may hold them
};

/// Reads the file and, with apply, adds its records in one transaction: all of them or none. Any refused
/// line, or a duplicate number without allowDuplicates, means nothing is written. The lines are read as the
/// export writes them, newest first: the first line becomes the newest record.
/// Returns false when nothing was (or, in a dry run, would be) imported, with the reason in error.
[[nodiscard]] bool importFile(Store& store, const QString& path, const ImportOptions& options, ImportReport* report,
                              QString* error);

} // namespace RecordCsv
