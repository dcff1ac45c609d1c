#include "RecordXlsx.h"

#include "ExportFile.h"
#include "records/DayCount.h"
#include "records/RecordFields.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <locale.h>

namespace RecordXlsx {

namespace {

constexpr int textColumns = RecordFields::gridColumnCount;

// Column widths in characters: wide enough for the longest value seen, within reason.
constexpr double minWidth = 8;
constexpr double maxWidth = 60;
constexpr double dateWidth = 20; // "dd/mm/yyyy hh:mm:ss"

// libxlsxwriter prints its numbers (dates, widths) with the C library, in the current locale: under a French
// one "46181,43" would make the sheet unreadable. This thread writes them the C way while it lives.
class NumbersInCLocale
{
public:
    NumbersInCLocale() : m_c(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr)))
    {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~NumbersInCLocale()
    {
        if (!m_c)
            return;
        uselocale(m_previous);
        freelocale(m_c);
    }
    NumbersInCLocale(const NumbersInCLocale&) = delete;
    NumbersInCLocale& operator=(const NumbersInCLocale&) = delete;

private:
    locale_t m_c;
    locale_t m_previous = nullptr;
};

QString failure(const QString& path, lxw_error code)
{
    return QCoreApplication::translate("RecordXlsx", "cannot write %1 (%2)")
        .arg(path, QString::fromUtf8(lxw_strerror(code)));
}

lxw_datetime toCellDate(double days)
{
    const QDateTime at = DayCount::toDateTime(days);
    const QDate date = at.date();
    const QTime time = at.time();
    // Whole seconds, as the CSV file writes them.
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), double(time.second())};
}

// Builds the workbook at bookPath (libxlsxwriter writes to a file of its own, in constant memory).
bool buildBook(const QString& path, const QByteArray& bookPath, QByteArray folder,
               const RecordCsv::RecordSource& source, qint64* written, QString* error)
{
    const NumbersInCLocale cNumbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* book = workbook_new_opt(bookPath.constData(), &options);
    if (!book) {
        *error = QCoreApplication::translate("RecordXlsx", "cannot write %1: the workbook cannot be created").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Attestations");
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@"); // a cell edited in the spreadsheet stays text too
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy hh:mm:ss");

    lxw_error failed = LXW_NO_ERROR;
    const auto check = [&failed](lxw_error code) {
        if (failed == LXW_NO_ERROR)
            failed = code;
        return code == LXW_NO_ERROR;
    };
    const QStringList titles = RecordCsv::headerTitles();
    QList<double> widths(titles.size(), minWidth);
    for (int c = 0; c < titles.size(); ++c) {
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), title));
        widths[c] = std::max(widths.at(c), double(titles.at(c).size()) + 2);
    }
    widths[textColumns] = std::max(widths.at(textColumns), dateWidth);
    worksheet_freeze_panes(sheet, 1, 0);

    bool tooMany = false;
    lxw_row_t row = 0;
    const bool read = source(
        [&](const AttestationRecord& record) {
            if (*written >= maxRecords) {
                tooMany = true;
                return false;
            }
            ++row;
            for (int c = 0; c < textColumns; ++c) {
                const QString& value = record.*RecordFields::grid().at(c)->text;
                check(worksheet_write_string(sheet, row, lxw_col_t(c), value.toUtf8().constData(), text));
                widths[c] = std::max(widths.at(c), std::min(double(value.size()) + 2, maxWidth));
            }
            lxw_datetime start = toCellDate(record.startDate);
            check(worksheet_write_datetime(sheet, row, lxw_col_t(textColumns), &start, date));
            ++*written;
            return failed == LXW_NO_ERROR;
        },
        error);
    for (int c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.at(c), nullptr));
    const lxw_error closed = workbook_close(book); // frees the workbook whatever the outcome
    if (!read)
        return false;
    if (tooMany) {
        *error = QCoreApplication::translate(
                     "RecordXlsx", "more than %1 records do not fit in one sheet; export them to a .csv file, or in "
                                   "parts with --from and --to")
                     .arg(maxRecords);
        return false;
    }
    if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        *error = failure(path, failed != LXW_NO_ERROR ? failed : closed);
        return false;
    }
    return true;
}

} // namespace

bool writeFile(const QString& path, const RecordCsv::RecordSource& source, qint64* written, QString* error)
{
    *written = 0;
    QTemporaryDir work;
    if (!work.isValid()) {
        *error = QCoreApplication::translate("RecordXlsx", "cannot write %1: no temporary folder (%2)")
                     .arg(path, work.errorString());
        return false;
    }
    const QString bookPath = work.filePath(QStringLiteral("book.xlsx"));
    if (!buildBook(path, QFile::encodeName(bookPath), QFile::encodeName(work.path()), source, written, error)) {
        *written = 0;
        return false;
    }
    // The finished workbook goes to its place as the CSV file does.
    const bool ok = ExportFile::write(
        path,
        [&](const ExportFile::Put& put, QString* readError) {
            QFile book(bookPath);
            if (!book.open(QIODevice::ReadOnly)) {
                *readError = QCoreApplication::translate("RecordXlsx", "cannot read the workbook made for %1 (%2)")
                                 .arg(path, book.errorString());
                return false;
            }
            while (!book.atEnd()) {
                if (!put(book.read(1 << 20)))
                    return false;
            }
            return true;
        },
        error);
    if (!ok)
        *written = 0;
    return ok;
}

} // namespace RecordXlsx
