#pragma once

#include <QList>
#include <QString>

/// A workbook read back by openpyxl (python3-openpyxl), as a spreadsheet program sees it: each cell's value,
/// type and number format, so that a test checks what the file says, not what the writer meant.
struct XlsxCell
{
    QString value; // a date as yyyy-MM-ddTHH:mm:ss
    QString type;  // openpyxl's: "s" text, "n" number, "d" date
    QString format;
    bool bold = false;
};

struct XlsxSheet
{
    QString name;
    QString freeze;       // the first cell below and right of the frozen panes, e.g. "A2"
    QList<double> widths; // of each column, in characters
    QList<QList<XlsxCell>> rows;
};

/// False with the reason when the file cannot be read (or openpyxl is missing: a failure, not a skip).
[[nodiscard]] bool readXlsx(const QString& path, XlsxSheet* sheet, QString* error);
