/*
 * Picks the CSV or Excel writer from the file name and builds the record sources that feed it: the
 * whole store within an optional date range, or one browser search read page by page. A source
 * sets its error only for a read failure; when the visitor stops it, which is a write failure, it
 * returns true so that the writer reports the error instead.
 */
#include "RecordExport.h"

#include "RecordXlsx.h"
#include "records/DayCount.h"

namespace RecordExport {

Format formatOf(const QString& path)
{
    // The suffix test ignores case, so "Book.XLSX" is a workbook; any other name gives CSV.
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? Format::Xlsx : Format::Csv;
}

bool writeFile(const QString& path, const RecordCsv::RecordSource& source, qint64* written, QString* error)
{
    return formatOf(path) == Format::Xlsx ? RecordXlsx::writeFile(path, source, written, error)
                                          : RecordCsv::writeFile(path, source, written, error);
}

bool exportStore(Store& store, const QString& path, QDate from, QDate to, qint64* written, QString* error)
{
    std::optional<double> start;
    std::optional<double> before;
    if (from.isValid())
        start = DayCount::fromDate(from);
    // The end bound is the day after `to`, so a record starting at any time on `to` is still
    // included.
    if (to.isValid())
        before = DayCount::fromDate(to.addDays(1));
    return writeFile(
        path,
        [&](const std::function<bool(const AttestationRecord&)>& visit, QString* readError) {
            DbError dbError;
            bool visitFailed = false;
            const bool ok = store.readAll(
                start, before,
                [&](const AttestationRecord& r) {
                    visitFailed = !visit(r);
                    return !visitFailed;
                },
                &dbError);
            // When visit stopped the read, ok is false but the error belongs to the writer, so
            // readError stays untouched.
            if (!ok && !visitFailed)
                *readError = dbError.text();
            return ok || visitFailed; // a write failure is reported by writeFile
        },
        written, error);
}

bool exportSearch(Store& store, Store::Search search, const QString& prefix, const QString& path, qint64* written,
                  QString* error)
{
    return writeFile(
        path,
        [&](const std::function<bool(const AttestationRecord&)>& visit, QString* readError) {
            constexpr int page = 5000;
            qint64 before = 0;
            for (;;) {
                QList<AttestationRecord> rows;
                DbError dbError;
                if (!store.fetchPage(search, prefix, before, page, &rows, &dbError)) {
                    *readError = dbError.text();
                    return false;
                }
                for (const AttestationRecord& r : std::as_const(rows)) {
                    if (!visit(r))
                        return true; // a write failure is reported by writeFile
                }
                // A page shorter than 5000 rows ends the search; a full page asks for the next
                // page, before the last row's id.
                if (rows.size() < page)
                    return true;
                before = rows.last().id;
            }
        },
        written, error);
}

} // namespace RecordExport
