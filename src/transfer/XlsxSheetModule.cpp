// The module libgpl-attest-xlsx.so: one sheet of an Excel workbook, written by libxlsxwriter (XlsxSheet.h).
#include "XlsxSheet.h"

#include <QCoreApplication>
#include <QList>

#include <xlsxwriter.h>

#include <algorithm>
#include <locale.h>
#include <type_traits>

namespace {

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

} // namespace

extern "C" Q_DECL_EXPORT bool gplWriteXlsxSheet(const QString& path, const QByteArray& bookPath,
                                                const QByteArray& folder, const QString& sheetName,
                                                const QStringList& titles,
                                                const std::function<void(const XlsxSheet::PutRow& put)>& feed,
                                                QString* error)
{
    const NumbersInCLocale cNumbers;
    QByteArray scratch = folder;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.data();
    lxw_workbook* book = workbook_new_opt(bookPath.constData(), &options);
    if (!book) {
        *error = QCoreApplication::translate("RecordXlsx", "cannot write %1: the workbook cannot be created").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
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
    // The last column is the date's.
    const int textColumns = int(titles.size()) - 1;
    QList<double> widths(titles.size(), minWidth);
    for (int c = 0; c < titles.size(); ++c) {
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), title));
        widths[c] = std::max(widths.at(c), double(titles.at(c).size()) + 2);
    }
    widths[textColumns] = std::max(widths.at(textColumns), dateWidth);
    worksheet_freeze_panes(sheet, 1, 0);

    lxw_row_t row = 0;
    feed([&](const QStringList& texts, const XlsxSheet::DateTime& start) {
        ++row;
        for (int c = 0; c < textColumns && c < texts.size(); ++c) {
            const QString& value = texts.at(c);
            check(worksheet_write_string(sheet, row, lxw_col_t(c), value.toUtf8().constData(), text));
            widths[c] = std::max(widths.at(c), std::min(double(value.size()) + 2, maxWidth));
        }
        lxw_datetime cell{start.year, start.month, start.day, start.hour, start.minute, double(start.second)};
        check(worksheet_write_datetime(sheet, row, lxw_col_t(textColumns), &cell, date));
        return failed == LXW_NO_ERROR;
    });
    for (int c = 0; c < widths.size(); ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.at(c), nullptr));
    const lxw_error closed = workbook_close(book); // frees the workbook whatever the outcome
    if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        *error = failure(path, failed != LXW_NO_ERROR ? failed : closed);
        return false;
    }
    return true;
}

static_assert(std::is_same_v<decltype(gplWriteXlsxSheet), XlsxSheet::Write>);
