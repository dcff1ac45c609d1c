/*
 * Checks the records browser's CSV and Excel list exports against 700 stored records, more than
 * the grid reads at once. init() fills a fresh TestDatabase in one transaction and builds the
 * browser and editor; cleanup() tears them down in reverse order. Each case runs a search through
 * the browser's radio buttons and search field, triggers an export action while a SaveAnswer
 * supplies the path, then reads the written file back and checks the recorded boxes.
 */
#include "BoxRecorder.h"
#include "MaintenanceFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "XlsxCells.h"

#include "maintenance/RecordEditor.h"
#include "maintenance/RecordsBrowser.h"
#include "maintenance/RecordsModel.h"
#include "preview/PreviewDialogs.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

#include <memory>

namespace {

// Answers the save dialog with a fixed path (empty: cancelled) and remembers the request.
class SaveAnswer : public PreviewDialogs
{
public:
    // Installs itself as the dialogs override for its lifetime and removes it on destruction;
    // copying is deleted so a copy cannot clear the override on its way out.
    explicit SaveAnswer(QString path) : m_path(std::move(path)) { PreviewDialogs::setOverride(this); }
    ~SaveAnswer() override { PreviewDialogs::setOverride(nullptr); }
    SaveAnswer(const SaveAnswer&) = delete;
    SaveAnswer& operator=(const SaveAnswer&) = delete;

    // Records each caption asked, so a case can check which dialog was shown and how many times.
    QString askSaveFile(QWidget*, const FileRequest& request) override
    {
        asked << request.caption;
        return m_path;
    }
    QStringList asked;

private:
    QString m_path;
};

// Skips the header line and blank lines, such as the empty piece after the final newline, keeping
// the text before the first ';' of each row. An unopenable file yields one marker entry, so a
// count check fails instead of seeing zero rows.
QStringList numbersInFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file)")};
    QStringList numbers;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            numbers << QString::fromUtf8(lines.at(i).split(';').first());
    }
    return numbers;
}

} // namespace

class TestBrowserExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void contextMenuOffersTheExport();
    void exportWritesTheCurrentSearch_data();
    void exportWritesTheCurrentSearch();
    void workbookExportWritesTheCurrentSearch();
    void cancelledDialogWritesNothing();
    void failureGoesToTheErrorBox();

private:
    void search(bool byOwner, const QString& text);
    QAction* exportAction() const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SqlCipherStore> m_store;
    std::unique_ptr<RecordsBrowser> m_browser;
    std::unique_ptr<RecordEditor> m_editor;
    // Optional so the recorder can be made in init() and destroyed in cleanup() before the
    // windows.
    std::optional<BoxRecorder> m_boxes;
};

void TestBrowserExport::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_store = std::make_unique<SqlCipherStore>();
    QList<AttestationRecord> records;
    // More rows than one page of the grid, so the export cannot be just what the grid has read.
    for (int n = 1; n <= 700; ++n)
        records << ownedRecord(n % 2 ? QStringLiteral("BENALI %1").arg(n) : QStringLiteral("MANSOURI %1").arg(n),
                               QStringLiteral("%1-2020").arg(n));
    DbError error;
    QVERIFY2(insertRecords(*m_store, records, &error), qPrintable(error.text()));
    createMaintenanceWindows(m_store.get(), &m_browser, &m_editor);
    m_boxes.emplace();
}

// Windows go before the store they use, and the store before its database.
void TestBrowserExport::cleanup()
{
    m_boxes.reset();
    m_editor.reset();
    m_browser.reset();
    m_store.reset();
    m_db.reset();
}

QAction* TestBrowserExport::exportAction() const
{
    return m_browser->findChild<QTableView*>(QStringLiteral("DBGrid1"))
        ->findChild<QAction*>(QStringLiteral("ExportListAction"));
}

// RadioButton2 searches by owner, RadioButton1 by number; the wait lasts until the model has
// finished reading the results.
void TestBrowserExport::search(bool byOwner, const QString& text)
{
    m_browser->show();
    (byOwner ? m_browser->findChild<QRadioButton*>(QStringLiteral("RadioButton2"))
             : m_browser->findChild<QRadioButton*>(QStringLiteral("RadioButton1")))
        ->click();
    m_browser->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(text);
    QTRY_VERIFY(!m_browser->model()->isReading());
}

void TestBrowserExport::contextMenuOffersTheExport()
{
    auto* grid = m_browser->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* action = exportAction();
    QAction* workbook = grid->findChild<QAction*>(QStringLiteral("ExportListXlsxAction"));
    QVERIFY(action);
    QVERIFY(workbook);
    // The exports come first in the menu; the helper lists follow them.
    QCOMPARE(grid->actions(),
             (QList<QAction*>{action, workbook, grid->findChild<QAction*>(QStringLiteral("DueListAction")),
                              grid->findChild<QAction*>(QStringLiteral("YearChartAction"))}));
    QCOMPARE(action->text(), QStringLiteral("Exporter la liste (CSV)…"));
    QCOMPARE(workbook->text(), QStringLiteral("Exporter la liste (Excel)…"));
}

void TestBrowserExport::exportWritesTheCurrentSearch_data()
{
    QTest::addColumn<bool>("byOwner");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    // Prefix "7" matches 7, 70 to 79 and 700: 1 + 10 + 1 = 12 rows. The lowercase owner prefix
    // still finds the 350 even records; in each non-empty case 700-2020 comes first.
    QTest::newRow("every record") << false << "" << 700 << "700-2020";
    QTest::newRow("number prefix") << false << "7" << 12 << "700-2020";
    QTest::newRow("owner prefix") << true << "mansouri" << 350 << "700-2020";
    QTest::newRow("no match") << false << "X" << 0 << "";
}

void TestBrowserExport::exportWritesTheCurrentSearch()
{
    QFETCH(bool, byOwner);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, first);
    search(byOwner, text);
    const QString path = m_db->directory() + QStringLiteral("/liste.csv");
    SaveAnswer answer(path);
    exportAction()->trigger();
    QCOMPARE(answer.asked, QStringList{QStringLiteral("Exporter la liste (CSV)")});
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
    const QStringList numbers = numbersInFile(path);
    QCOMPARE(numbers.size(), count);
    if (count > 0)
        QCOMPARE(numbers.first(), first);
    // In the owner case each number's part before '-' must be even; otherwise each number must
    // start with the search text.
    for (const QString& number : numbers)
        QVERIFY(byOwner ? number.section('-', 0, 0).toInt() % 2 == 0 : number.startsWith(text));
}

void TestBrowserExport::workbookExportWritesTheCurrentSearch()
{
    search(false, QStringLiteral("7"));
    const QString path = m_db->directory() + QStringLiteral("/liste.xlsx");
    SaveAnswer answer(path);
    m_browser->findChild<QTableView*>(QStringLiteral("DBGrid1"))
        ->findChild<QAction*>(QStringLiteral("ExportListXlsxAction"))
        ->trigger();
    QCOMPARE(answer.asked, QStringList{QStringLiteral("Exporter la liste (Excel)")});
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join('\n')));
    XlsxSheet sheet;
    QString error;
    QVERIFY2(readXlsx(path, &sheet, &error), qPrintable(error));
    QStringList numbers;
    // Row 0 is the header; the first cell of each later row holds the number.
    for (qsizetype r = 1; r < sheet.rows.size(); ++r)
        numbers << sheet.rows.at(r).first().value;
    QCOMPARE(numbers.size(), 12); // the rows of the search, not only those the grid has read
    QCOMPARE(numbers.first(), QStringLiteral("700-2020"));
    for (const QString& number : std::as_const(numbers))
        QVERIFY(number.startsWith(QLatin1Char('7')));
}

void TestBrowserExport::cancelledDialogWritesNothing()
{
    search(false, QString());
    SaveAnswer answer{QString()};
    exportAction()->trigger();
    QCOMPARE(answer.asked.size(), 1);
    QVERIFY(m_boxes->texts().isEmpty());
    // A cancelled dialog leaves only the database file in the directory.
    QCOMPARE(QDir(m_db->directory()).entryList(QDir::Files), QStringList{SqlCipherStore::defaultFileName()});
}

void TestBrowserExport::failureGoesToTheErrorBox()
{
    search(false, QString());
    // A path inside a folder that does not exist makes the write fail; the error box must name the
    // file.
    SaveAnswer answer(m_db->directory() + QStringLiteral("/no such folder/liste.csv"));
    exportAction()->trigger();
    QCOMPARE(m_boxes->texts().size(), 1);
    QVERIFY2(m_boxes->texts().first().contains(QStringLiteral("liste.csv")), qPrintable(m_boxes->texts().first()));
}

GPL_TEST_MAIN(TestBrowserExport)
#include "TestBrowserExport.moc"
