/*
 * Tests the spreadsheet export of attestation records. Each test puts records into a fresh
 * TestDatabase through SqlCipherStore, exports them with RecordExport::exportStore or
 * RecordXlsx::writeFile to a path in that database's directory, then reads the file back with
 * readXlsx or as raw bytes. The checks cover cell types and formats, the title row and frozen
 * pane, column widths, how the file name picks the format, and that a failing record source leaves
 * an existing file alone. No state is shared between tests, because each one builds its own
 * TestDatabase.
 */
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "XlsxCells.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"
#include "transfer/RecordExport.h"
#include "transfer/RecordXlsx.h"

#include <QFile>

namespace {

// Starts from TestDatabase::sampleRecord(1) and overrides only the four fields these tests
// inspect, so every other field keeps its sample value.
AttestationRecord record(const QString& number, const QString& owner, const QString& registration,
                         const QDateTime& start)
{
    AttestationRecord r = TestDatabase::sampleRecord(1);
    r.certificateNumber = number;
    r.owner = owner;
    r.registration = registration;
    r.startDate = DayCount::fromDateTime(start);
    return r;
}

} // namespace

class TestRecordXlsx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsReadBackAsTextAndDate_data();
    void cellsReadBackAsTextAndDate();
    void sheetLayout();
    void formatFollowsTheName_data();
    void formatFollowsTheName();
    void failedSourceWritesNothing();
};

void TestRecordXlsx::cellsReadBackAsTextAndDate_data()
{
    // Values a spreadsheet would turn into numbers, dates or formulas if they were not text cells.
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("registration");
    QTest::newRow("leading zeros") << "000781"
                                   << "BENALI"
                                   << "00012-116-16";
    QTest::newRow("phone-like") << "0555123456"
                                << "+213 555 12 34"
                                << "1E5";
    QTest::newRow("formula-like") << "=1+1"
                                  << "@SUM(A1)"
                                  << "-12";
    QTest::newRow("date-like and Arabic") << "08/06/2026"
                                          << "محمد بن علي"
                                          << "1.50";
}

// Exports one record and expects two sheet rows, the title row and that record, with 11 cells in
// the record row.
void TestRecordXlsx::cellsReadBackAsTextAndDate()
{
    QFETCH(QString, number);
    QFETCH(QString, owner);
    QFETCH(QString, registration);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    // Milliseconds in the store: the sheet, like the CSV file, keeps whole seconds.
    const QDateTime start(QDate(2026, 6, 8), QTime(10, 15, 42, 600));
    // The 600 ms must not round the time up: the expected cell value is 10:15:42, not 10:15:43.
    QVERIFY2(store.insertRecord(record(number, owner, registration, start), &error), qPrintable(error.text()));
    const QString path = db.directory() + QStringLiteral("/liste.xlsx");
    qint64 written = 0;
    QString message;
    QVERIFY2(RecordExport::exportStore(store, path, {}, {}, &written, &message), qPrintable(message));
    QCOMPARE(written, 1);
    XlsxSheet sheet;
    QVERIFY2(readXlsx(path, &sheet, &message), qPrintable(message));
    QCOMPARE(sheet.rows.size(), 2);
    const QList<XlsxCell>& row = sheet.rows.at(1);
    QCOMPARE(row.size(), 11);
    const QStringList texts = {number, owner, registration};
    // Columns 0 to 2 hold number, owner and registration in that order. The "s" type and "@"
    // format keep each string exactly as written.
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(row.at(c).value, texts.at(c));
        QCOMPARE(row.at(c).type, QStringLiteral("s"));
        QCOMPARE(row.at(c).format, QStringLiteral("@"));
    }
    // Only the last column, index 10, is a date cell. It holds an ISO value and is shown day
    // first.
    for (int c = 0; c < 10; ++c)
        QCOMPARE(row.at(c).type, QStringLiteral("s"));
    QCOMPARE(row.at(10).type, QStringLiteral("d"));
    QCOMPARE(row.at(10).value, QStringLiteral("2026-06-08T10:15:42"));
    QCOMPARE(row.at(10).format, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
}

void TestRecordXlsx::sheetLayout()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    const QString longOwner = QStringLiteral("SOCIETE NATIONALE DE TRANSPORT DES VOYAGEURS");
    // Three records dated 1, 2 and 3 January. Only the second one gets the long owner, so its
    // width has to come from a row in the middle.
    for (int n = 1; n <= 3; ++n) {
        QVERIFY2(store.insertRecord(record(QStringLiteral("%1-2026").arg(n), n == 2 ? longOwner : QStringLiteral("A"),
                                           QStringLiteral("1-116-16"), QDateTime(QDate(2026, 1, n), QTime(9, 0))),
                                    &error),
                 qPrintable(error.text()));
    }
    const QString path = db.directory() + QStringLiteral("/liste.xlsx");
    qint64 written = 0;
    QString message;
    QVERIFY2(RecordExport::exportStore(store, path, {}, {}, &written, &message), qPrintable(message));
    XlsxSheet sheet;
    QVERIFY2(readXlsx(path, &sheet, &message), qPrintable(message));
    // The CSV file's title row, bold and frozen above the records, newest first.
    QStringList titles;
    for (const XlsxCell& cell : sheet.rows.first()) {
        titles << cell.value;
        QVERIFY(cell.bold);
    }
    QCOMPARE(titles, RecordCsv::headerTitles());
    QCOMPARE(sheet.freeze, QStringLiteral("A2"));
    QCOMPARE(sheet.rows.size(), 4);
    // Newest first, so the record from 3 January comes right after the title row.
    QCOMPARE(sheet.rows.at(1).first().value, QStringLiteral("3-2026"));
    QVERIFY(!sheet.rows.at(1).first().bold);
    // Wide enough for what they hold: the long owner and the whole date fit, a short column stays narrow.
    QCOMPARE(sheet.widths.size(), 11);
    // The owner column must be at least as wide as the long owner's 44 characters.
    QVERIFY2(sheet.widths.at(1) >= longOwner.size(), qPrintable(QString::number(sheet.widths.at(1))));
    // 19 is the length of "dd/mm/yyyy hh:mm:ss", so the whole date and time fit.
    QVERIFY(sheet.widths.at(10) >= 19);
    // An upper bound, so widths cannot pass by being set to one large value for every column.
    QVERIFY(sheet.widths.at(3) < 20);
}

void TestRecordXlsx::formatFollowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    // The ".xlsx" extension in either letter case must produce a zip archive, which starts with
    // this signature.
    QTest::newRow("xlsx") << "liste.xlsx" << QByteArray("PK\x03\x04");
    QTest::newRow("XLSX") << "LISTE.XLSX" << QByteArray("PK\x03\x04");
    // A ".csv" name produces the CSV file, which starts with a UTF-8 byte order mark.
    QTest::newRow("csv") << "liste.csv"
                         << QByteArray("\xEF\xBB\xBF"
                                       "Cincere;");
    // Any other extension also falls back to CSV.
    QTest::newRow("other") << "liste.txt"
                           << QByteArray("\xEF\xBB\xBF"
                                         "Cincere;");
}

void TestRecordXlsx::formatFollowsTheName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    const QString path = db.directory() + QLatin1Char('/') + name;
    qint64 written = 0;
    QString message;
    QVERIFY2(RecordExport::exportStore(store, path, {}, {}, &written, &message), qPrintable(message));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().startsWith(start), qPrintable(name));
}

// An existing file with known contents lets the test show that a failed export does not replace
// it.
void TestRecordXlsx::failedSourceWritesNothing()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString path = db.directory() + QStringLiteral("/liste.xlsx");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old workbook");
    old.close();
    qint64 written = 0;
    QString message;
    // The source passes one record to visit. If visit accepts it, the source then reports an
    // error, so the failure happens after the writer has taken a record.
    const auto failingSource = [](const std::function<bool(const AttestationRecord&)>& visit, QString* error) {
        if (!visit(TestDatabase::sampleRecord(1)))
            return true;
        *error = QStringLiteral("the database went away");
        return false;
    };
    QVERIFY(!RecordXlsx::writeFile(path, failingSource, &written, &message));
    QCOMPARE(message, QStringLiteral("the database went away"));
    // The count stays 0 even though one record was visited, so no partial count comes back on
    // failure.
    QCOMPARE(written, 0);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old contents are still in place, so nothing was written over the target path.
    QCOMPARE(old.readAll(), QByteArray("old workbook"));
}

GPL_TEST_MAIN(TestRecordXlsx)
#include "TestRecordXlsx.moc"
