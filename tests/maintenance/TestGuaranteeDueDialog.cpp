/*
 * Checks the list of guarantees coming due, opened from the records browser: which records it
 * lists for a window of days, that its CSV and Excel exports hold the rows shown, that the printed
 * list is headed and paged, that a long value is cut inside its ListPages cell, that printing at a
 * printer's resolution places words where the PDF export does, and that both kinds of export ask
 * before replacing a file. FixedClock pins the clock to today, and endingIn() sets each record's
 * start date from the day its guarantee should end. Previews are caught through
 * CertificatePreview::setOpenedHandler, and save paths come from SaveAnswer or FakePreviewDialogs.
 */
#include "BoxRecorder.h"
#include "FakePreviewDialogs.h"
#include "FixedClock.h"
#include "MaintenanceFixture.h"
#include "PdfLayoutText.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TextRecordingDevice.h"
#include "XlsxCells.h"

#include "document/ListPages.h"
#include "maintenance/GuaranteeDueDialog.h"
#include "maintenance/ListExport.h"
#include "maintenance/RecordsBrowser.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "preview/CertificatePreview.h"
#include "preview/CertificatePrinter.h"
#include "preview/PreviewDialogs.h"
#include "preview/PreviewWindow.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Shared by FixedClock, endingIn and the expected dates and file names below.
const QDate today(2026, 3, 14);

// Answers the save dialog with a fixed path.
class SaveAnswer : public PreviewDialogs
{
public:
    // Installs itself as the dialogs override while alive; every save question gets the same path.
    explicit SaveAnswer(QString path) : m_path(std::move(path)) { PreviewDialogs::setOverride(this); }
    ~SaveAnswer() override { PreviewDialogs::setOverride(nullptr); }
    SaveAnswer(const SaveAnswer&) = delete;
    SaveAnswer& operator=(const SaveAnswer&) = delete;
    QString askSaveFile(QWidget*, const FileRequest&) override { return m_path; }

private:
    QString m_path;
};

// Records whose guarantee ends in each of these numbers of days (numbered endsIn + 10).
QList<AttestationRecord> endingIn(const QList<int>& days)
{
    QList<AttestationRecord> records;
    for (const int endsIn : days) {
        // sampleRecord(endsIn + 10) gives number endsIn + 10 with -2020: an end in 2 days gives
        // 12-2020.
        AttestationRecord record = TestDatabase::sampleRecord(endsIn + 10);
        // The listed end is the start plus 364 days: an end in 2 days starts on 17/03/2025 and is
        // listed as 16/03/2026.
        record.startDate = DayCount::fromDateTime(QDateTime(today.addDays(endsIn - 364), QTime(15, 45)));
        records << record;
    }
    return records;
}

GuaranteeDueDialog* openDueList(RecordsBrowser& browser)
{
    browser.show();
    browser.findChild<QAction*>(QStringLiteral("DueListAction"))->trigger();
    // The dialog is found among the browser's children by object name, so nullptr means it did not
    // open.
    return browser.findChild<GuaranteeDueDialog*>(QStringLiteral("DueDialog"));
}

QStringList shownNumbers(GuaranteeDueDialog* dialog)
{
    // Column 1 holds the certificate number; column 0 holds the end date.
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("DueGrid"));
    QStringList numbers;
    for (int row = 0; row < grid->rowCount(); ++row)
        numbers << grid->item(row, 1)->text();
    return numbers;
}

QStringList numbersInFile(const QString& path, bool workbook)
{
    QStringList numbers;
    if (workbook) {
        XlsxSheet sheet;
        QString error;
        // A read failure returns the error text as the only entry, so a comparison failure shows
        // it.
        if (!readXlsx(path, &sheet, &error))
            return {error};
        for (qsizetype i = 1; i < sheet.rows.size(); ++i)
            numbers << sheet.rows[i].value(0).value;
        return numbers;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file)")};
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            numbers << QString::fromUtf8(lines.at(i).split(';').first());
    }
    return numbers;
}

/// The list the due dialog's print button opens in the preview.
std::optional<PreparedDocument> printedList(GuaranteeDueDialog* dialog)
{
    // The hook copies the previewed document and closes the preview on the next event loop pass.
    // It is cleared after the click so it cannot write into previewed once this returns; an empty
    // result means no preview opened.
    std::optional<PreparedDocument> previewed;
    CertificatePreview::setOpenedHandler([&previewed](PreviewWindow* window) {
        previewed = window->document();
        QTimer::singleShot(0, window, &PreviewWindow::reject);
    });
    dialog->findChild<QPushButton*>(QStringLiteral("DuePrintButton"))->click();
    CertificatePreview::setOpenedHandler({});
    return previewed;
}

QStringList pageTexts(const PreparedDocument& document, int page)
{
    QStringList texts;
    for (const Certificate::TextLine& line : document.textLines(page))
        texts << line.text;
    return texts;
}

} // namespace

/// The list of guarantees coming due, as the operator opens it from the browser.
class TestGuaranteeDueDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsGuaranteesEndingSoon();
    void exportWritesTheRowsShown_data();
    void exportWritesTheRowsShown();
    void printedListIsHeadedAndBrokenIntoPages();
    void longValueEndsInItsCell_data();
    void longValueEndsInItsCell();
    void printedListMatchesThePdfExport_data();
    void printedListMatchesThePdfExport();
    void exportAsksBeforeReplacing_data();
    void exportAsksBeforeReplacing();
};

// With the default 30 days, ends today and in 2 days are listed, sorted by end date; yesterday's
// and the one in 31 days are not until the window becomes 31.
void TestGuaranteeDueDialog::listsGuaranteesEndingSoon()
{
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    BoxRecorder boxes;
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    // Start dates whose guarantee ends in 31 days, in 2 days, today and yesterday.
    const QList<AttestationRecord> records = endingIn({31, 2, 0, -1});
    DbError error;
    QVERIFY2(insertRecords(store, records, &error), qPrintable(error.text()));

    RecordsBrowser browser;
    browser.setStore(&store);
    browser.show();
    auto* action = browser.findChild<QAction*>(QStringLiteral("DueListAction"));
    QVERIFY(action);
    action->trigger();
    auto* dialog = browser.findChild<GuaranteeDueDialog*>(QStringLiteral("DueDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("DueGrid"));
    auto* days = dialog->findChild<QSpinBox*>(QStringLiteral("DueDaysSpin"));
    QCOMPARE(days->value(), 30);

    const auto listed = [grid] {
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row)
            rows << grid->item(row, 0)->text() + QLatin1Char(' ') + grid->item(row, 1)->text();
        return rows;
    };
    QCOMPARE(listed(), (QStringList{"14/03/2026 10-2020", "16/03/2026 12-2020"}));
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Fin de garantie"));
    days->setValue(31);
    QCOMPARE(listed(), (QStringList{"14/03/2026 10-2020", "16/03/2026 12-2020", "14/04/2026 41-2020"}));
    QCOMPARE(boxes.boxes().size(), 0);
}

void TestGuaranteeDueDialog::exportWritesTheRowsShown_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::newRow("csv") << false;
    QTest::newRow("xlsx") << true;
}

void TestGuaranteeDueDialog::exportWritesTheRowsShown()
{
    QFETCH(bool, workbook);
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    BoxRecorder boxes;
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    DbError error;
    // Entered in another order than the list's, and with some that are not due.
    QVERIFY2(insertRecords(store, endingIn({20, 31, 2, -1, 0, 45, 7}), &error), qPrintable(error.text()));
    RecordsBrowser browser;
    browser.setStore(&store);
    GuaranteeDueDialog* dialog = openDueList(browser);
    QVERIFY(dialog);
    const QStringList shown = shownNumbers(dialog);
    QCOMPARE(shown, (QStringList{"10-2020", "12-2020", "17-2020", "30-2020"}));

    const QString path = database.directory() + (workbook ? QStringLiteral("/due.xlsx") : QStringLiteral("/due.csv"));
    SaveAnswer answer(path);
    dialog
        ->findChild<QPushButton*>(workbook ? QStringLiteral("DueExportXlsxButton")
                                           : QStringLiteral("DueExportCsvButton"))
        ->click();
    QCOMPARE(boxes.boxes().size(), 0);
    // The file must hold the same numbers in the same order as the grid.
    QCOMPARE(numbersInFile(path, workbook), shown);
}

void TestGuaranteeDueDialog::printedListIsHeadedAndBrokenIntoPages()
{
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    BoxRecorder boxes;
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.writeIdentity({{QStringLiteral("name"), QStringLiteral("GPL AUTO SERVICE BLIDA")}}, &error),
             qPrintable(error.text()));
    // More rows than two pages hold: every day from today on, several a day.
    QList<int> days;
    // rowsOnFirstPage + rowsOnLaterPage + 5 rows, each ending within 0 to 29 days, so every one is
    // due and two pages cannot hold them.
    for (int n = 0; n < ListPages::rowsOnFirstPage() + ListPages::rowsOnLaterPage() + 5; ++n)
        days << n % 30;
    QList<AttestationRecord> records = endingIn(days);
    for (int n = 0; n < records.size(); ++n)
        records[n].certificateNumber = QStringLiteral("%1-2026").arg(n + 1, 4, 10, QLatin1Char('0'));
    QVERIFY2(insertRecords(store, records, &error), qPrintable(error.text()));
    RecordsBrowser browser;
    browser.setStore(&store);
    GuaranteeDueDialog* dialog = openDueList(browser);
    QVERIFY(dialog);
    QCOMPARE(shownNumbers(dialog).size(), records.size());

    // The print button opens the certificate's preview on the list.
    const std::optional<PreparedDocument> previewed = printedList(dialog);
    QCOMPARE(boxes.boxes().size(), 0);
    QVERIFY(previewed);
    QVERIFY(previewed->isList());
    QCOMPARE(previewed->pageCount(), 3);

    const QStringList first = pageTexts(*previewed, 0);
    // The workshop name is the first line and the second carries today's date.
    QCOMPARE(first.value(0), QStringLiteral("GPL AUTO SERVICE BLIDA"));
    QVERIFY2(first.value(1).contains(QStringLiteral("14/03/2026")), qPrintable(first.value(1)));
    QVERIFY(first.contains(QStringLiteral("Fin de garantie")));
    QVERIFY(first.contains(QStringLiteral("Page 1 / 3")));
    // Every due record is on some page, each once, and the later pages repeat the column titles.
    QStringList printedNumbers;
    for (int page = 0; page < previewed->pageCount(); ++page) {
        const QStringList texts = pageTexts(*previewed, page);
        // The column titles are on every page, including the later ones.
        QVERIFY(texts.contains(QStringLiteral("N° (SINCERE)")));
        for (const QString& text : texts) {
            if (text.endsWith(QLatin1String("-2026")))
                printedNumbers << text;
        }
    }
    QStringList expected = shownNumbers(dialog);
    QCOMPARE(printedNumbers, expected);
    // The workshop name heads only the first page.
    QVERIFY(!pageTexts(*previewed, 1).contains(QStringLiteral("GPL AUTO SERVICE BLIDA")));

    // What is painted is what the lines say: the heading and the first row reach the paper.
    TextRecordingDevice paper(96);
    {
        // The painter is scoped so painting ends when it is destroyed, before the runs are read.
        QPainter painter(&paper);
        previewed->paintPage(painter, 0);
    }
    QStringList painted;
    for (const TextRecordingDevice::Run& run : paper.runs())
        painted << run.text;
    QVERIFY2(painted.join(QLatin1Char(' ')).contains(QStringLiteral("GPL AUTO SERVICE BLIDA")),
             qPrintable(painted.join(QLatin1Char('|'))));
    QVERIFY2(painted.join(QLatin1Char(' ')).contains(expected.first()), qPrintable(painted.join(QLatin1Char('|'))));
}

void TestGuaranteeDueDialog::longValueEndsInItsCell_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("cut");
    QTest::newRow("fits") << QStringLiteral("BENALI OMAR") << false;
    QTest::newRow("Latin, too long") << QStringLiteral("BENALI OMAR ").repeated(8) << true;
    QTest::newRow("Arabic, too long") << QStringLiteral("بن علي عمر ").repeated(10) << true;
}

void TestGuaranteeDueDialog::longValueEndsInItsCell()
{
    // A value wider than its column ends with an ellipsis inside its cell, clear of the next column's text.
    QFETCH(QString, value);
    QFETCH(bool, cut);
    // Two columns of equal weight and one row, built directly without a dialog.
    const ListPages pages(QStringLiteral("ATELIER"), QStringLiteral("Liste"),
                          {{QStringLiteral("Appartenant"), 1.0}, {QStringLiteral("Date"), 1.0}},
                          {{value, QStringLiteral("14/03/2026")}});
    const QList<Certificate::TextLine> lines = pages.textLines(0);
    const auto found = [&lines](const QString& start) {
        for (const Certificate::TextLine& line : lines) {
            if (line.text.startsWith(start))
                return line;
        }
        return Certificate::TextLine();
    };
    // Found by its first six characters so that a cut text still matches.
    const Certificate::TextLine owner = found(value.left(6));
    const Certificate::TextLine date = found(QStringLiteral("14/03/2026"));
    QVERIFY(!owner.text.isEmpty() && !date.text.isEmpty());
    // U+2026 is the ellipsis: a cut value ends with it and no longer equals the input.
    QCOMPARE(owner.text.endsWith(QChar(0x2026)), cut);
    QCOMPARE(owner.text == value, !cut);
    // Each character's right edge must lie left of the date column's text.
    for (const auto& [left, right] : owner.characterEdges)
        QVERIFY2(right < date.rect.left(),
                 qPrintable(QStringLiteral("%1 reaches %2").arg(right).arg(date.rect.left())));
}

void TestGuaranteeDueDialog::printedListMatchesThePdfExport_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("1200 dpi") << 1200;
}

void TestGuaranteeDueDialog::printedListMatchesThePdfExport()
{
    // A printer draws at its own resolution: every word of the list lands where the PDF export puts it, the
    // size of the preview's, not scaled a second time by the printer's dots per inch.
    QFETCH(int, dpi);
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    BoxRecorder boxes;
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.writeIdentity({{QStringLiteral("name"), QStringLiteral("GPL AUTO SERVICE BLIDA")}}, &error),
             qPrintable(error.text()));
    QVERIFY2(insertRecords(store, endingIn({0, 2, 7, 20}), &error), qPrintable(error.text()));
    RecordsBrowser browser;
    browser.setStore(&store);
    GuaranteeDueDialog* dialog = openDueList(browser);
    QVERIFY(dialog);
    const std::optional<PreparedDocument> list = printedList(dialog);
    QVERIFY(list);

    FakePreviewDialogs dialogs;
    const QString printed = database.directory() + QStringLiteral("/printed.pdf");
    QString jobName;
    // Records the job name and turns the printer into a PDF file at the row's resolution;
    // returning true accepts the print dialog.
    dialogs.printAnswer = [&](QPrinter* printer) {
        jobName = printer->docName();
        // The operator's printer is a file here, so that the page can be read back.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        printer->setResolution(dpi);
        return true;
    };
    QVERIFY(CertificatePrinter::print(nullptr, list->pageSource()));
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(jobName, QStringLiteral("Garanties à échéance"));

    const QString exported = database.directory() + QStringLiteral("/exported.pdf");
    QString writeError;
    // The export uses the same page source, with the time from the pinned clock.
    QVERIFY2(PdfWriter::writeFile(exported, list->pageSource(), {}, Clock::now(), &writeError), qPrintable(writeError));
    QList<PdfLayoutText::Page> printedPages;
    QList<PdfLayoutText::Page> exportedPages;
    QVERIFY2(PdfLayoutText::read(printed, &printedPages, &writeError), qPrintable(writeError));
    QVERIFY2(PdfLayoutText::read(exported, &exportedPages, &writeError), qPrintable(writeError));
    QCOMPARE(printedPages.size(), exportedPages.size());
    const auto words = [](const PdfLayoutText::Page& page) {
        QList<PdfLayoutText::Word> all;
        for (const PdfLayoutText::Line& line : page.lines)
            all << line.words;
        return all;
    };
    // Only the first pages are compared word by word.
    const QList<PdfLayoutText::Word> expected = words(exportedPages.first());
    const QList<PdfLayoutText::Word> got = words(printedPages.first());
    QStringList expectedTexts;
    for (const PdfLayoutText::Word& word : expected)
        expectedTexts << word.text;
    // Guards against an empty or wrong extraction before the order and positions are compared.
    QVERIFY2(expectedTexts.contains(QStringLiteral("BLIDA")) && expectedTexts.contains(QStringLiteral("10-2020")),
             qPrintable(expectedTexts.join(QLatin1Char(' '))));
    QStringList gotTexts;
    for (const PdfLayoutText::Word& word : got)
        gotTexts << word.text;
    QCOMPARE(gotTexts, expectedTexts);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QRectF want = expected.at(i).box;
        const QRectF have = got.at(i).box;
        // Each word's box must agree within 0.5 on left, top, width and height; scaling again by
        // the printer's resolution would move words far beyond that.
        QVERIFY2(qAbs(have.left() - want.left()) < 0.5 && qAbs(have.top() - want.top()) < 0.5 &&
                     qAbs(have.width() - want.width()) < 0.5 && qAbs(have.height() - want.height()) < 0.5,
                 qPrintable(QStringLiteral("%1: printed at %2,%3 %4x%5, exported at %6,%7 %8x%9")
                                .arg(expected.at(i).text)
                                .arg(have.left())
                                .arg(have.top())
                                .arg(have.width())
                                .arg(have.height())
                                .arg(want.left())
                                .arg(want.top())
                                .arg(want.width())
                                .arg(want.height())));
    }
}

void TestGuaranteeDueDialog::exportAsksBeforeReplacing_data()
{
    // Each row also fixes the expected dialog caption, the proposed file name with today's date,
    // and the answer to the replace question.
    QTest::addColumn<bool>("dueList"); // else the records browser's list
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("proposedName");
    QTest::addColumn<bool>("replace");
    QTest::newRow("browser csv, Non") << false << false << "Exporter la liste (CSV)"
                                      << "liste-2026-03-14.csv" << false;
    QTest::newRow("browser xlsx, Oui") << false << true << "Exporter la liste (Excel)"
                                       << "liste-2026-03-14.xlsx" << true;
    QTest::newRow("due csv, Oui") << true << false << "Exporter les garanties à échéance (CSV)"
                                  << "garanties-2026-03-14.csv" << true;
    QTest::newRow("due xlsx, Non") << true << true << "Exporter les garanties à échéance (Excel)"
                                   << "garanties-2026-03-14.xlsx" << false;
}

void TestGuaranteeDueDialog::exportAsksBeforeReplacing()
{
    QFETCH(bool, dueList);
    QFETCH(bool, workbook);
    QFETCH(QString, caption);
    QFETCH(QString, proposedName);
    QFETCH(bool, replace);
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    // The recorder answers the replace question with Yes or No as the row asks.
    BoxRecorder boxes(replace ? QMessageBox::Yes : QMessageBox::No);
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(insertRecords(store, endingIn({2, 7}), &error), qPrintable(error.text()));
    RecordsBrowser browser;
    browser.setStore(&store);
    GuaranteeDueDialog* dialog = openDueList(browser);
    QVERIFY(dialog);
    // The status line checked belongs to whichever window runs the export.
    QWidget* window = dueList ? static_cast<QWidget*>(dialog) : &browser;
    auto* statusLine =
        window->findChild<StatusLine*>(dueList ? QStringLiteral("DueStatusLine") : QStringLiteral("ExportStatusLine"));
    QVERIFY(statusLine);
    QVERIFY(statusLine->isHidden());

    // The operator picks a file that is already there.
    const QString path = database.directory() + QStringLiteral("/") + proposedName;
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A marker content that shows whether the old file was replaced.
        old.write("kept\n");
    }
    FakePreviewDialogs dialogs;
    dialogs.saveAnswers = {path};
    if (dueList) {
        dialog
            ->findChild<QPushButton*>(workbook ? QStringLiteral("DueExportXlsxButton")
                                               : QStringLiteral("DueExportCsvButton"))
            ->click();
    } else {
        browser
            .findChild<QAction*>(workbook ? QStringLiteral("ExportListXlsxAction") : QStringLiteral("ExportListAction"))
            ->trigger();
    }
    QCOMPARE(dialogs.saveRequests.size(), 1);
    QCOMPARE(dialogs.saveRequests.first().caption, caption);
    // The proposed path is the dated name in the current directory.
    QCOMPARE(dialogs.saveRequests.first().proposedPath, QDir::current().absoluteFilePath(proposedName));

    QCOMPARE(boxes.boxes().size(), 1);
    const MessageBoxes::Request& question = boxes.boxes().first();
    // The question offers Yes and No with No as the default and French captions.
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(question.captions, MessageBoxes::Captions::French);
    QVERIFY2(question.text.contains(QStringLiteral("« %1 » existe déjà").arg(proposedName)), qPrintable(question.text));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Answering No leaves the old content and shows no status.
    if (!replace) {
        QCOMPARE(content, QByteArray("kept\n"));
        QVERIFY(statusLine->isHidden());
        return;
    }
    // Both records end within the window, so the replaced file holds two rows and the status line
    // names its path.
    QCOMPARE(numbersInFile(path, workbook).size(), 2);
    QVERIFY(statusLine->isVisible());
    QVERIFY2(statusLine->text().contains(path), qPrintable(statusLine->text()));
}

GPL_TEST_MAIN(TestGuaranteeDueDialog)
#include "TestGuaranteeDueDialog.moc"
