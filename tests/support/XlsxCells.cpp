/*
 * Reads a workbook back by running the Python script whose path is set at build time in
 * GPL_XLSX_CELLS_SCRIPT with /usr/bin/python3. The JSON it prints is then mapped onto XlsxSheet:
 * the sheet name, the frozen cell, the column widths and each row's cells with value, type, format
 * and bold.
 */
#include "XlsxCells.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

bool readXlsx(const QString& path, XlsxSheet* sheet, QString* error)
{
    QProcess python;
    // Debian's interpreter, which has python3-openpyxl, whatever python3 comes first on the PATH.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(GPL_XLSX_CELLS_SCRIPT), path});
    // A timeout of 60 seconds, a crash or a non-zero exit is a failure, and its message carries
    // the process error and the script's standard error.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QStringLiteral("reading %1 with openpyxl failed (is python3-openpyxl installed?): %2 %3")
                     .arg(path, python.errorString(), QString::fromUtf8(python.readAllStandardError()));
        return false;
    }
    QJsonParseError parseError;
    // JSON that parses but is not an object gives an empty object, and so an empty sheet with no
    // error.
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return false;
    }
    *sheet = {};
    sheet->name = json.value(QStringLiteral("sheet")).toString();
    sheet->freeze = json.value(QStringLiteral("freeze")).toString();
    for (const QJsonValue width : json.value(QStringLiteral("widths")).toArray())
        sheet->widths << width.toDouble();
    for (const QJsonValue row : json.value(QStringLiteral("rows")).toArray()) {
        QList<XlsxCell> cells;
        for (const QJsonValue c : row.toArray()) {
            const QJsonObject o = c.toObject();
            cells << XlsxCell{o.value(QStringLiteral("value")).toString(), o.value(QStringLiteral("type")).toString(),
                              o.value(QStringLiteral("format")).toString(), o.value(QStringLiteral("bold")).toBool()};
        }
        sheet->rows << cells;
    }
    return true;
}
