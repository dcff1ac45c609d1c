#include "RecordXlsx.h"

#include "ExportFile.h"
#include "XlsxSheet.h"
#include "platform/Platform.h"
#include "records/DayCount.h"
#include "records/RecordFields.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace RecordXlsx {

namespace {

constexpr int textColumns = RecordFields::gridColumnCount;

XlsxSheet::DateTime toCellDate(double days)
{
    const QDateTime at = DayCount::toDateTime(days);
    const QDate date = at.date();
    const QTime time = at.time();
    // Whole seconds, as the CSV file writes them.
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// Builds the workbook at bookPath (libxlsxwriter writes to a file of its own, in constant memory).
bool buildBook(const QString& path, const QByteArray& bookPath, const QByteArray& folder,
               const RecordCsv::RecordSource& source, qint64* written, QString* error)
{
    // Loaded once per process; a later call finds the module loaded.
    QString loadFailure;
    XlsxSheet::Write* const writeSheet =
        Platform::moduleFunction<XlsxSheet::Write>(XlsxSheet::moduleFile, XlsxSheet::entryName, &loadFailure);
    if (!writeSheet) {
        *error = QCoreApplication::translate(
                     "RecordXlsx", "cannot write %1: the program's Excel module cannot be loaded; reinstall the "
                                   "program (%2)")
                     .arg(path, loadFailure);
        return false;
    }
    bool tooMany = false;
    bool read = true;
    QString sheetError;
    const bool wrote = writeSheet(
        path, bookPath, folder, QStringLiteral("Attestations"), RecordCsv::headerTitles(),
        [&](const XlsxSheet::PutRow& put) {
            read = source(
                [&](const AttestationRecord& record) {
                    if (*written >= maxRecords) {
                        tooMany = true;
                        return false;
                    }
                    QStringList texts;
                    texts.reserve(textColumns);
                    for (int c = 0; c < textColumns; ++c)
                        texts.append(record.*RecordFields::grid().at(c)->text);
                    const bool wroteRow = put(texts, toCellDate(record.startDate));
                    ++*written;
                    return wroteRow;
                },
                error);
        },
        &sheetError);
    if (!read)
        return false;
    if (tooMany) {
        *error = QCoreApplication::translate(
                     "RecordXlsx", "more than %1 records do not fit in one sheet; export them to a .csv file, or in "
                                   "parts with --from and --to")
                     .arg(maxRecords);
        return false;
    }
    if (!wrote)
        *error = sheetError;
    return wrote;
}

} // namespace

bool writeFile(const QString& path, const RecordCsv::RecordSource& source, qint64* written, QString* error)
{
    *written = 0;
    // The workbook is made straight at its temporary name in the target's folder, readable by its owner only, and
    // libxlsxwriter's own scratch files (removed as soon as they are made) go beside it: the customers' names never
    // sit in a shared temporary folder, and a workbook left by a killed export is removed by the next.
    const bool ok = ExportFile::fill(
        path,
        [&](const QString& pendingPath, QString* bookError) {
            return buildBook(path, QFile::encodeName(pendingPath),
                             QFile::encodeName(QFileInfo(pendingPath).absolutePath()), source, written, bookError);
        },
        error);
    if (!ok)
        *written = 0;
    return ok;
}

} // namespace RecordXlsx
