/*
 * Runs the command-line tool as a separate process on a TestDatabase fixture and checks its
 * spreadsheet commands: import dry runs, the listing of values too long to print whole, the
 * refusal of a file in another encoding, the refusal when an access file sits where the database
 * should be, and an export, LibreOffice conversion, import and export round trip. Tests that need
 * records seed them through SqlCipherStore in an inner block that ends before the tool runs. Each
 * test then reads the exit code, standard output and error output from the ToolResult, and
 * sometimes the store or the files left on disk.
 */
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "ToolRunner.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"
#include "transfer/RecordCsv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Directory of the CSV fixtures, fixed at build time by GPL_CALC_FIXTURES; the dry-run, encoding
// and access-file tests read their input from it.
const QString calcFixtures = QStringLiteral(GPL_CALC_FIXTURES);

ToolResult tool(const QStringList& arguments)
{
    // Every command in these tests goes through this helper, so the tool always comes from
    // GPL_ATTEST_DB_PATH and its exit code and outputs come back together as one ToolResult.
    return runTool(QStringLiteral(GPL_ATTEST_DB_PATH), arguments);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, so a comparison against it fails as a
    // content mismatch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a workshop's records hold, dated in the order they were saved, as the program dates them.
QList<AttestationRecord> workshopRecords()
{
    // Each owner is a value that a CSV writer or a spreadsheet could change: an embedded
    // separator, quotes, Arabic script, accents, text shaped like a formula, a leading plus or
    // minus sign, leading zeros, text that reads as an exponent, an embedded newline, surrounding
    // spaces and a tab.
    const QStringList owners = {QStringLiteral("BENALI KARIM"),        QStringLiteral("MARTIN; DUPONT"),
                                QStringLiteral("LE \"GRAND\" GARAGE"), QStringLiteral("محمد بن علي"),
                                QStringLiteral("MÉLANIE GARÇON"),      QStringLiteral("=SOMME(A1:A3)"),
                                QStringLiteral("+213 555 12 34 56"),   QStringLiteral("-"),
                                QStringLiteral("0555123456"),          QStringLiteral("1E5"),
                                QStringLiteral("RUE 1\nBATNA"),        QStringLiteral(" ESPACES AUTOUR "),
                                QStringLiteral("TAB\tDEDANS")};
    QList<AttestationRecord> records;
    QDateTime at(QDate(2025, 11, 3), QTime(8, 15, 7));
    for (int i = 0; i < owners.size(); ++i) {
        AttestationRecord r = TestDatabase::sampleRecord(i + 1);
        // Zero-padded to six digits: i = 0 gives "000770" and the last of the 13 owners, i = 12,
        // gives "000782".
        r.certificateNumber = QStringLiteral("%1").arg(770 + i, 6, 10, QLatin1Char('0'));
        r.owner = owners.at(i);
        // i = 0 gives "00001-116-16" and i = 12 gives "00013-116-16", so every registration
        // differs.
        r.registration = QStringLiteral("%1-116-16").arg(i + 1, 5, 10, QLatin1Char('0'));
        // Even and odd indices alternate between two written forms of the test date and the
        // capacity, so both forms must come back unchanged.
        r.testDate = i % 2 ? QStringLiteral("03/2025") : QStringLiteral("12/12/24");
        r.capacity = i % 2 ? QStringLiteral("60") : QStringLiteral("60,5 L");
        r.startDate = DayCount::fromDateTime(at);
        records << r;
        // Each step adds a day, i more hours and 59 seconds. The first gap is 86459 s and the
        // second is 90059 s, so the start dates strictly increase in the order the records are
        // saved.
        at = at.addSecs(86400 + 3600 * i + 59);
    }
    return records;
}

} // namespace

class TestSpreadsheetCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importDryRunSaysHowItReads();
    void importListsValuesCutShort_data();
    void importListsValuesCutShort();
    void encodingRefusalNamesTheOption();
    void accessFileInPlaceOfTheDatabase_data();
    void accessFileInPlaceOfTheDatabase();
    void roundTripThroughCalc();
};

void TestSpreadsheetCommands::importDryRunSaysHowItReads()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // Without --apply the import is only a dry run. The expected counts and certificate number
    // come from the fixture file.
    const ToolResult result = tool({QStringLiteral("import"), calcFixtures + QStringLiteral("/atelier-fr.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    // The whole report is compared word for word, so any change to its wording or to the order of
    // its lines fails here.
    QCOMPARE(result.output, QStringLiteral("would import 23 records (dry run; --apply imports them)\n"
                                           "dates read day first (dd/mm/yyyy)\n"
                                           "skipped 1 row(s) made only of separators\n"
                                           "the file lists the oldest first; the newest record will be 000781 "
                                           "(line 25)\n"));
}

void TestSpreadsheetCommands::importListsValuesCutShort_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("listed"); // the line of the long owner is listed on both pages
    QTest::addColumn<int>("records"); // in the database afterwards, which held one record before
    // Too long for its box at the smallest size, whatever the pages' measurement.
    const QString tooLong = QString(200, QLatin1Char('W'));
    const QString whole = QStringLiteral("BENALI KARIM");
    const QStringList apply{QStringLiteral("--apply")};
    const QStringList strict{QStringLiteral("--strict")};
    // A short owner prints whole, so nothing is listed and both the dry run and the strict apply
    // succeed.
    QTest::newRow("values that print whole") << whole << QStringList() << 0 << false << 1;
    QTest::newRow("dry run") << tooLong << QStringList() << 0 << true << 1;
    // Applying a file with a value that will not print whole still imports it, so the count goes
    // from 1 to 3.
    QTest::newRow("apply: old registers come in") << tooLong << apply << 0 << true << 3;
    QTest::newRow("strict dry run") << tooLong << strict << 1 << true << 1;
    // --strict turns a listed value into failure: exit code 1 and nothing written, even with
    // --apply.
    QTest::newRow("strict apply: nothing written") << tooLong << apply + strict << 1 << true << 1;
    QTest::newRow("strict apply, values that print whole") << whole << apply + strict << 0 << false << 3;
}

void TestSpreadsheetCommands::importListsValuesCutShort()
{
    QFETCH(QString, owner);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(bool, listed);
    QFETCH(int, records);
    TestDatabase db;
    QVERIFY(db.isValid());
    {
        // Kept in its own block so this store is gone before the tool opens the same database.
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    }
    // Line 2 prints whole; line 3 holds the owner.
    AttestationRecord printsWhole = TestDatabase::sampleRecord(2);
    AttestationRecord withOwner = TestDatabase::sampleRecord(3);
    withOwner.owner = owner;
    QFile csv(db.directory() + QStringLiteral("/cut.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write((RecordCsv::headerTitles().join(QLatin1Char(';')) + QStringLiteral("\r\n") +
               RecordCsv::formatLine(printsWhole) + RecordCsv::formatLine(withOwner))
                  .toUtf8());
    csv.close();

    const ToolResult result = tool(QStringList{QStringLiteral("import"), csv.fileName()} + options);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.all()));
    // The tool names the file, the line and the field, then the page. A long value is expected
    // once for page 1 and once for page 2.
    const QString lead = csv.fileName() + QStringLiteral(":3: will not print whole: Appart (Appartenant) on page ");
    QStringList cutLines;
    // Only error lines that begin with the file path and a colon are kept, so the summary line is
    // left out of this comparison.
    for (const QString& line : result.errorOutput.split(QLatin1Char('\n'))) {
        if (line.startsWith(csv.fileName() + QLatin1Char(':')))
            cutLines << line;
    }
    const QStringList expected = listed ? QStringList{lead + QLatin1Char('1'), lead + QLatin1Char('2')} : QStringList();
    QCOMPARE(cutLines, expected);
    if (exitCode != 0)
        QVERIFY2(result.errorOutput.contains(QStringLiteral("1 line(s) with a value the certificate will not print "
                                                            "whole; nothing imported")),
                 qPrintable(result.errorOutput));

    SqlCipherStore store;
    QList<AttestationRecord> found;
    DbError error;
    QVERIFY2(store.selectByNumber(withOwner.certificateNumber, &found, &error), qPrintable(error.text()));
    QCOMPARE(found.size(), records > 1 ? 1 : 0);
    if (!found.isEmpty())
        QCOMPARE(found.first().owner, owner); // imported as it was written, not shortened
    int count = 0;
    // The callback counts every certificate number it is handed, which gives the total number of
    // records after the import.
    QVERIFY2(store.visitNumbers(
                 [&count](const QString&) {
                     ++count;
                     return true;
                 },
                 &error),
             qPrintable(error.text()));
    QCOMPARE(count, records);
}

void TestSpreadsheetCommands::encodingRefusalNamesTheOption()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QString file = calcFixtures + QStringLiteral("/atelier-1252.csv");
    // The first attempt gives no encoding. It must fail and name the exact option to use.
    ToolResult result = tool({QStringLiteral("import"), file, QStringLiteral("--apply")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.contains(QStringLiteral("--encoding WINDOWS-1252")), qPrintable(result.errorOutput));
    result = tool({QStringLiteral("import"), file, QStringLiteral("--apply"), QStringLiteral("--encoding"),
                   QStringLiteral("WINDOWS-1252")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    // With the encoding given, the same file imports the same 23 records and reports the same
    // newest record as the UTF-8 fixture's dry run.
    QVERIFY2(result.output.startsWith(QStringLiteral("imported 23 records")), qPrintable(result.output));
    QVERIFY2(result.output.endsWith(QStringLiteral("the newest record is 000781 (line 25)\n")),
             qPrintable(result.output));
}

void TestSpreadsheetCommands::accessFileInPlaceOfTheDatabase_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("liste.xlsx")};
    QTest::newRow("import") << QStringList{QStringLiteral("import"), calcFixtures + QStringLiteral("/atelier-fr.csv"),
                                           QStringLiteral("--apply")};
    QTest::newRow("identity") << QStringList{QStringLiteral("identity")};
}

void TestSpreadsheetCommands::accessFileInPlaceOfTheDatabase()
{
    QFETCH(QStringList, arguments);
    // NoDatabase leaves the database path empty, and the next line writes an access file there.
    TestDatabase db(TestDatabase::Content::NoDatabase);
    QVERIFY(db.isValid());
    QVERIFY(TestDatabase::writeAccessFile(db.path()));
    // A snapshot of the file's bytes, compared after the tool runs to show that the tool left the
    // file unchanged.
    const QByteArray page = readAll(db.path());
    const ToolResult result = tool(arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.contains(QStringLiteral("Microsoft Access file")), qPrintable(result.errorOutput));
    QVERIFY2(result.errorOutput.contains(QStringLiteral("\"Coming from the old program\" in the README")),
             qPrintable(result.errorOutput));
    QCOMPARE(readAll(db.path()), page);
    // The directory must still hold only the one file under the store's default name, so the tool
    // created nothing beside it.
    QCOMPARE(QDir(db.directory()).entryList(QDir::Files), QStringList{SqlCipherStore::defaultFileName()});
}

void TestSpreadsheetCommands::roundTripThroughCalc()
{
    // The workbook as a user edits it: opened in LibreOffice Calc and saved as CSV (";", UTF-8, cells as shown).
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A missing soffice fails the test instead of skipping it.
    QVERIFY2(!soffice.isEmpty(), "LibreOffice is missing: scripts/install-deps.sh installs libreoffice-calc-nogui");
    TestDatabase db;
    QVERIFY(db.isValid());
    {
        SqlCipherStore store;
        DbError error;
        for (const AttestationRecord& r : workshopRecords())
            QVERIFY2(store.insertRecord(r, &error), qPrintable(error.text()));
    }
    // Both exports go to the current directory: first.csv is the reference copy, and liste.xlsx is
    // the workbook that LibreOffice converts.
    ToolResult result = tool({QStringLiteral("export"), QStringLiteral("first.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    result = tool({QStringLiteral("export"), QStringLiteral("liste.xlsx")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));

    QTemporaryDir calc;
    QElapsedTimer timer;
    timer.start();
    QProcess convert;
    convert.setWorkingDirectory(db.directory());
    // The UserInstallation option gives LibreOffice a profile inside the temporary directory, so
    // the conversion uses nothing from the user's own profile.
    convert.start(soffice,
                  {QStringLiteral("-env:UserInstallation=file://") + calc.path(), QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76"),
                   QStringLiteral("--outdir"), calc.filePath(QStringLiteral("out")), QStringLiteral("liste.xlsx")});
    // 240000 ms is the four minutes named in the message. The elapsed time is logged below to show
    // how close a run comes to it.
    QVERIFY2(convert.waitForFinished(240000), "LibreOffice did not finish in 4 minutes");
    QVERIFY2(convert.exitCode() == 0, convert.readAllStandardError().constData());
    qInfo("LibreOffice converted the workbook in %lld ms", timer.elapsed());
    // LibreOffice keeps the input's base name and changes the extension, so liste.xlsx becomes
    // out/liste.csv.
    const QString edited = calc.filePath(QStringLiteral("out/liste.csv"));
    QVERIFY2(QFile::exists(edited), convert.readAllStandardOutput().constData());

    // Into an empty database, and out again: the same file as the first export.
    QTemporaryDir second;
    // Changing the working directory makes init create a new, empty database in the second
    // temporary directory instead of reusing the fixture's.
    QVERIFY(QDir::setCurrent(second.path()));
    result = tool({QStringLiteral("init"), QStringLiteral("gpl_database.mdb")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    result = tool({QStringLiteral("import"), edited, QStringLiteral("--apply")});
    // On failure the message also shows the converted file, to tell whether LibreOffice or the
    // import changed something.
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput + readAll(edited)));
    result = tool({QStringLiteral("export"), QStringLiteral("second.csv")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QVERIFY(QDir::setCurrent(db.directory())); // the fixture puts its own directory back at the end
    const QByteArray first = readAll(db.directory() + QStringLiteral("/first.csv"));
    // 13 records plus the header give 14 CRLF pairs. The owner with an embedded "\n" adds no
    // "\r\n", so the count holds.
    QCOMPARE(first.count("\r\n"), workshopRecords().size() + 1); // every record was exported
    // A byte-for-byte match means that every tricky value came through LibreOffice, the import and
    // the export unchanged.
    QCOMPARE(readAll(second.filePath(QStringLiteral("second.csv"))), first);
}

GPL_TEST_MAIN(TestSpreadsheetCommands)
#include "TestSpreadsheetCommands.moc"
