/*
 * Runs poppler's pdftotext as a child process and turns what it prints into test data. readPlain
 * returns one page's -layout text as a string. read parses the -bbox-layout XHTML into pages,
 * lines and words, with every size and box converted from points to pixels at 96 per inch. Both go
 * through runPdfToText, which turns a missing tool, a timeout or a failing exit into a reason in
 * error.
 */
#include "PdfLayoutText.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>

namespace PdfLayoutText {

namespace {

// There are 96 pixels and 72 points to the inch, so a 595.28 by 841.89 point A4 page becomes about
// 793.7 by 1122.5 pixels.
constexpr qreal pixelsPerPoint = 96.0 / 72.0;

QRectF boxOf(const QXmlStreamAttributes& attributes)
{
    // An absent attribute reads as 0, so a box missing a coordinate gets 0 on that side.
    const auto value = [&](const char* name) { return attributes.value(QLatin1String(name)).toDouble(); };
    return QRectF(QPointF(value("xMin"), value("yMin")) * pixelsPerPoint,
                  QPointF(value("xMax"), value("yMax")) * pixelsPerPoint);
}

} // namespace

QString Line::text() const
{
    QStringList texts;
    for (const Word& word : words)
        texts.append(word.text);
    return texts.join(QLatin1Char(' '));
}

namespace {

bool runPdfToText(const QStringList& arguments, QByteArray* output, QString* error)
{
    // Looked up on the PATH, so an absent tool fails with a readable reason instead of a start
    // error.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty()) {
        *error = QStringLiteral("pdftotext (poppler-utils) is not installed");
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    // A run longer than 60 seconds, a crash or a non-zero exit all fail, with whatever the tool
    // wrote on standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    *output = process.readAllStandardOutput();
    return true;
}

} // namespace

bool readPlain(const QString& pdfPath, int pageNumber, QString* text, QString* error)
{
    QByteArray output;
    const QString page = QString::number(pageNumber);
    // -f and -l both take the same page, so only that page is converted; "-" sends the text to
    // standard output.
    if (!runPdfToText({QStringLiteral("-layout"), QStringLiteral("-f"), page, QStringLiteral("-l"), page, pdfPath,
                       QStringLiteral("-")},
                      &output, error))
        return false;
    *text = QString::fromUtf8(output);
    return true;
}

bool read(const QString& pdfPath, QList<Page>* pages, QString* error)
{
    QByteArray output;
    if (!runPdfToText({QStringLiteral("-bbox-layout"), pdfPath, QStringLiteral("-")}, &output, error))
        return false;
    // Cleared only once the tool has run, so when it fails the caller's pages stay as they were;
    // an XML error later still leaves the pages read up to that point.
    pages->clear();
    QXmlStreamReader xml(output);
    // Elements other than page, line and word are passed over, so the lines of every block land in
    // the page's one list in document order. A line before any page, or a word before any line, is
    // dropped.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            pages->append(Page{QSizeF(attributes.value(QLatin1String("width")).toDouble(),
                                      attributes.value(QLatin1String("height")).toDouble()) *
                                   pixelsPerPoint,
                               {}});
        } else if (xml.name() == QLatin1String("line") && !pages->isEmpty()) {
            pages->last().lines.append(Line{{}, boxOf(xml.attributes())});
        } else if (xml.name() == QLatin1String("word") && !pages->isEmpty() && !pages->last().lines.isEmpty()) {
            const QRectF box = boxOf(xml.attributes());
            // The box is read first because readElementText moves the reader past the word's end
            // element, where its attributes are gone.
            pages->last().lines.last().words.append({xml.readElementText(), box});
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("unreadable pdftotext output: ") + xml.errorString();
        return false;
    }
    return true;
}

} // namespace PdfLayoutText
