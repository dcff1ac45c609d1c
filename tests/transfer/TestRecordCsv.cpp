/*
 * Tests the CSV layer: field quoting and line parsing in Csv, piecewise decoding in Iconv, writing
 * a store's records with RecordExport::exportStore and reading a file back with
 * RecordCsv::importFile. Most import tests write a small file with writeAll, import it with
 * options from importOptions, then check the ImportReport, the returned message and what
 * allRecords reads back from the store. The helpers in the anonymous namespace build the inputs:
 * header and line give the export's own layout, lineWith spoils one field, and tricky gives
 * awkward values. A test whose data function calls a StoreEngine helper runs against the engine
 * that GPL_FETCH_ENGINE gives for each row. Every other import test uses a fresh TestDatabase and
 * a SqlCipherStore.
 */
#include "StoreEngine.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestRecords.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"
#include "transfer/Csv.h"
#include "transfer/Iconv.h"
#include "transfer/RecordCsv.h"
#include "transfer/RecordExport.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

// The title line the export writes: eleven titles separated by ";" and ended by CRLF. exportFormat
// expects it after a UTF-8 byte-order mark, and badHeaderIsRefused edits it with replace to make
// bad title lines.
const QByteArray header =
    QByteArrayLiteral("Cincere;Appartenant;Matricule Vehicule;Marque;Type;N° Serie;Marque Reservoir;"
                      "N° Reservoir;Epreuve;Capacity;Date\r\n");

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened reads as an empty array, so a comparison with the expected
    // bytes fails instead of the test stopping.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written, so a short write also fails the
    // QVERIFY around the call.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<AttestationRecord> allRecords(Store& store)
{
    // Collects every record the store reads, with no date bound on either end, in the order
    // readAll gives them. The tests take that order as the store's listing, newest first.
    QList<AttestationRecord> rows;
    DbError error;
    if (!store.readAll(
            std::nullopt, std::nullopt,
            [&](const AttestationRecord& r) {
                // The callback returns true for each record, so the whole store is read.
                rows << r;
                return true;
            },
            &error))
        qWarning("%s", qPrintable(error.text()));
    // On a read error the error is only logged, and the records collected so far are returned; the
    // caller then sees a wrong count.
    return rows;
}

AttestationRecord tricky(int n, const QString& owner)
{
    // The start date is 29 February 2024 at 23:59:58, a leap day two seconds before midnight.
    // exportFormat expects "29/02/2024 23:59:58" for it, so a date or seconds slip would show.
    AttestationRecord r = TestDatabase::sampleRecord(n);
    r.owner = owner;
    r.startDate = DayCount::fromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    return r;
}

// A good line, with the given number, in the export's column order.
QByteArray line(const QByteArray& number, const QByteArray& date = "15/01/2020 09:30:15")
{
    // With "5-2020" this gives "5-2020;OWNER;12-116-16;RENAULT;CLIO;VF1;TOMASETTO;T1;01/2020;60
    // L;15/01/2020 09:30:15" and CRLF, which is eleven fields with the date last.
    return number + ";OWNER;12-116-16;RENAULT;CLIO;VF1;TOMASETTO;T1;01/2020;60 L;" + date + "\r\n";
}

// While alive, the process may map at most `bytes` more than it maps now: what a reading that held a whole long
// line would need fails instead.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t bytes)
    {
        // The current limits are kept so that the destructor can put them back. The hard limit
        // stays as it was, so raising the soft limit again is allowed.
        getrlimit(RLIMIT_AS, &m_saved);
        // The new soft limit is what the process maps now plus the allowance. For example, 100 MB
        // mapped and 256 MB allowed gives a cap of 356 MB.
        const rlimit limited{mappedNow() + bytes, m_saved.rlim_max};
        // Only set when VmSize could be read, because a reading of 0 would leave a cap of just the
        // allowance. The test checks isSet, so it cannot pass without the cap in force.
        m_set = mappedNow() > 0 && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    // Restores the saved limits even when setting the cap failed. If getrlimit had failed, m_saved
    // would still be zeroed.
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }
    // Copying is deleted because each copy would restore the limits in its own destructor.
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool isSet() const { return m_set; }

private:
    // Reads the process's mapped size from the "VmSize:" line of /proc/self/status, which gives
    // kibibytes. For example, "VmSize:   204800 kB" gives 204800 * 1024 = 209715200 bytes.
    static rlim_t mappedNow()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        // Where /proc cannot be read, 0 is returned, and the constructor then reports the limit as
        // not set.
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& entry : status.readAll().split('\n')) {
            if (entry.startsWith("VmSize:"))
                return entry.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
        }
        return 0;
    }
    rlimit m_saved{};
    bool m_set = false;
};

// The day the dates of the files are judged against (a date more than a year after it is refused).
const QDate today(2026, 12, 13);

// apply false is a dry run: the file is checked and reported on, and nothing is written
// (dryRunWritesNothing). The encoding and the batch size keep their defaults unless a test sets
// them afterwards.
RecordCsv::ImportOptions importOptions(bool apply, bool allowDuplicates = false, bool allowEmpty = false)
{
    RecordCsv::ImportOptions options;
    options.apply = apply;
    options.allowDuplicates = allowDuplicates;
    options.allowEmpty = allowEmpty;
    options.today = today;
    return options;
}

// A good line with one field (0 the number ... 9 the capacity) replaced.
QByteArray lineWith(int field, const QByteArray& value)
{
    // The CRLF is chopped before splitting, so the date, at index 10, carries no line end. For
    // example, lineWith(1, "") gives "9-2020;;12-116-16;..." and keeps the same date.
    QList<QByteArray> fields = line("9-2020").chopped(2).split(';');
    fields[field] = value;
    return fields.join(';') + "\r\n";
}

} // namespace

// QtTest runs each slot in declaration order. A slot ending in _data supplies the rows, and the
// slot of the same name without it runs once per row, with QFETCH reading that row's columns.
class TestRecordCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldQuoting_data();
    void fieldQuoting();
    void parsing_data();
    void parsing();
    void parsingInPieces_data();
    void parsingInPieces();
    void encodedTextInPieces();
    void separatorOfTheTitleLine_data();
    void separatorOfTheTitleLine();
    void exportFormat();
    void exportDateRange_data();
    void exportDateRange();
    void roundTripIsByteIdentical_data();
    void roundTripIsByteIdentical();
    void importReadsOtherSpreadsheetForms();
    void refusedLineMeansNothingImported_data();
    void refusedLineMeansNothingImported();
    void allowEmptyTakesEmptyFieldsButNeverNul();
    void duplicatesNeedPermission_data();
    void duplicatesNeedPermission();
    void byteOrderMarkIsTextBeyondTheFilesStart_data();
    void byteOrderMarkIsTextBeyondTheFilesStart();
    void dryRunWritesNothing();
    void separatorRowsAreSkippedAndCounted();
    void twoImportsAtOnceGoInOnce_data();
    void twoImportsAtOnceGoInOnce();
    void badHeaderIsRefused_data();
    void badHeaderIsRefused();
    void overlongLineIsRefusedAtOnce_data();
    void overlongLineIsRefusedAtOnce();
    void dateForms_data();
    void dateForms();
    void recordsNumberedByTheFilesOrder_data();
    void recordsNumberedByTheFilesOrder();
    void readsWhatMdbExportWrites_data();
    void readsWhatMdbExportWrites();
    void mdbExportDefaultDatesAreRefused();
    void readsCalcFiles_data();
    void readsCalcFiles();
    void otherEncodingNeedsItsName_data();
    void otherEncodingNeedsItsName();
};

void TestRecordCsv::fieldQuoting_data()
{
    // Each row gives a value and the field writeField must make of it for ";". A field is quoted
    // when it holds the separator, a quote, a CR or LF, or edge spaces. A value that opens like a
    // formula gets a leading apostrophe before any quoting.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "RENAULT"
                           << "RENAULT";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("separator") << "A;B"
                               << "\"A;B\"";
    // A comma is not the separator here, so it needs no quotes.
    QTest::newRow("comma needs nothing") << "A,B"
                                         << "A,B";
    QTest::newRow("quotes") << "LE \"GRAND\""
                            << "\"LE \"\"GRAND\"\"\"";
    QTest::newRow("line break") << "LIGNE 1\nLIGNE 2"
                                << "\"LIGNE 1\nLIGNE 2\"";
    QTest::newRow("CRLF inside") << "A\r\nB"
                                 << "\"A\r\nB\"";
    QTest::newRow("Arabic") << "محمد بن علي"
                            << "محمد بن علي";
    QTest::newRow("edge space") << " X "
                                << "\" X \"";
    QTest::newRow("formula") << "=SUM(A1:A9)"
                             << "'=SUM(A1:A9)";
    // The apostrophe is added first and the quotes go around the result, which is why the
    // apostrophe sits inside them.
    QTest::newRow("formula with separator") << "=A1;B1"
                                            << "\"'=A1;B1\"";
    QTest::newRow("at sign") << "@cmd"
                             << "'@cmd";
    QTest::newRow("plus formula") << "+cmd|' /C calc'!A0"
                                  << "'+cmd|' /C calc'!A0";
    QTest::newRow("minus formula") << "-1+cmd|x"
                                   << "'-1+cmd|x";
    // A plain number and a phone number keep their leading sign. So "-" and "+" trigger the guard
    // only when more than a number follows, as in "-1+cmd|x".
    QTest::newRow("number proposal stays") << "-2026"
                                           << "-2026";
    QTest::newRow("phone stays") << "+213 555 12 34"
                                 << "+213 555 12 34";
    // An apostrophe is doubled only when it opens something that would itself be guarded; "'ABC"
    // stays as it was.
    QTest::newRow("apostrophe before formula") << "'=1"
                                               << "''=1";
    QTest::newRow("plain apostrophe") << "'ABC"
                                      << "'ABC";
    // A cell starting with a tab or a carriage return is trimmed by some spreadsheets before they look for "=".
    QTest::newRow("tab first") << "\tX"
                               << "'\tX";
    // The CR gets the guard, and because it is a line break it also makes the field quoted.
    QTest::newRow("carriage return first") << "\r=1"
                                           << "\"'\r=1\"";
}

void TestRecordCsv::fieldQuoting()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    // Quoting and guarding are checked against ";" only.
    QCOMPARE(Csv::writeField(value, u';'), field);
    // Read back, the field gives the value again.
    const QList<Csv::Line> lines = Csv::parse(field + QStringLiteral(";x\r\n"), u';');
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().error.isEmpty());
    QCOMPARE(Csv::readValue(lines.first().fields.first()), value);
}

void TestRecordCsv::parsing_data()
{
    QTest::addColumn<QString>("text");
    // Rows give the input text, the fields and number of its last parsed line, and a fragment of
    // that line's error, where empty means none.
    QTest::addColumn<QStringList>("fields"); // of the last line
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<QString>("error");
    QTest::newRow("CRLF") << "a;b\r\nc;d\r\n" << QStringList{"c", "d"} << 2 << "";
    QTest::newRow("LF") << "a;b\nc;d\n" << QStringList{"c", "d"} << 2 << "";
    QTest::newRow("no final line end") << "a;b\nc;d" << QStringList{"c", "d"} << 2 << "";
    QTest::newRow("CR only") << "a;b\rc;d\r" << QStringList{"c", "d"} << 2 << "";
    QTest::newRow("CR only, line break in quotes") << "a;b\r\"x\ry\";z\rc;d" << QStringList{"c", "d"} << 4 << "";
    QTest::newRow("empty lines skipped") << "a;b\n\n\nc;\n" << QStringList{"c", ""} << 4 << "";
    QTest::newRow("line break in quotes counts lines") << "\"a\nb\";x\nc;d\n" << QStringList{"c", "d"} << 3 << "";
    QTest::newRow("quote never closed") << "a;b\n\"c;d\ne;f\n" << QStringList{"", "b"} << 2 << "never closed";
    QTest::newRow("text after closing quote") << "a;b\n\"c\"x;d\ne;f\n" << QStringList{"e", "f"} << 3 << "";
    QTest::newRow("quote inside plain field") << "a;b\nc\"c;d\n" << QStringList{"c\"c", "d"} << 2 << "does not start";
    // Inside quotes, "" is one quote, so """" is a field holding a single quote.
    QTest::newRow("doubled quote") << "\"x\"\"y\";\"\"\"\"\r\n" << QStringList{"x\"y", "\""} << 1 << "";
    QTest::newRow("CRLF in quotes") << "\"a\r\nb\";x\r\nc;d\r\n" << QStringList{"c", "d"} << 3 << "";
}

void TestRecordCsv::parsingInPieces_data()
{
    // Reuses the rows of parsing, so every text there is also fed in pieces.
    parsing_data();
}

void TestRecordCsv::parsingInPieces()
{
    // A file is read a piece at a time: wherever a piece ends (inside quotes, between a CR and its LF, on a
    // doubled quote), the lines are those of the whole text.
    QFETCH(QString, text);
    // The one-shot parse is the reference. same compares number, fields and error of every line,
    // and the line count.
    const QList<Csv::Line> whole = Csv::parse(text, u';');
    const auto same = [&whole](const QList<Csv::Line>& lines) {
        if (lines.size() != whole.size())
            return false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).number != whole.at(i).number || lines.at(i).fields != whole.at(i).fields ||
                lines.at(i).error != whole.at(i).error)
                return false;
        }
        return true;
    };
    // Each cut point from 0 to the full length is tried, including an empty first or last piece.
    // This covers cuts between CR and LF, inside quotes and inside a doubled quote.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        Csv::Reader reader(u';');
        QList<Csv::Line> lines;
        // Lines are appended to the same list across add calls and finish. finish must emit a last
        // line that has no line end.
        reader.add(QStringView(text).left(cut), &lines);
        reader.add(QStringView(text).mid(cut), &lines);
        reader.finish(&lines);
        QVERIFY2(same(lines), qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
    Csv::Reader reader(u';');
    QList<Csv::Line> lines;
    // The hardest split: one QChar per add, so the reader must carry every partial state over
    // between calls.
    for (const QChar c : text)
        reader.add(QStringView(&c, 1), &lines);
    reader.finish(&lines);
    QVERIFY2(same(lines), "one character at a time");
}

void TestRecordCsv::encodedTextInPieces()
{
    // Characters of a multi-byte encoding cut by the end of a piece, and a bad byte counted from the file's start.
    const QString text = QStringLiteral("Appartenant;محمد;É\U0001F697");
    // The raw bytes of the string's 16-bit units. Two bytes per unit, and the last character lies
    // beyond the 16-bit range, so it takes a surrogate pair of four bytes.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray whole;
    qsizetype failedAt = 0;
    // One-shot conversion gives the reference UTF-8, and it must decode back to the same text.
    QVERIFY(Iconv::toUtf8(utf16, "UTF-16LE", &whole, &failedAt));
    QCOMPARE(QString::fromUtf8(whole), text);
    Iconv::Converter converter("UTF-16LE");
    QByteArray pieces;
    // One byte per call, with the final flag true only on the last byte. The Converter must hold
    // half units and lone high surrogates until the rest comes, or the output would differ from
    // the whole conversion.
    for (qsizetype i = 0; i < utf16.size(); ++i)
        QVERIFY(converter.add(utf16.mid(i, 1), i + 1 == utf16.size(), &pieces, &failedAt));
    QCOMPARE(pieces, whole);

    // A low surrogate alone at bytes 4 and 5, given in the third piece.
    const QByteArray bad = QByteArrayLiteral("A\0B\0\0\xDC"
                                             "C\0");
    Iconv::Converter badConverter("UTF-16LE");
    QByteArray out;
    // Bytes 0 to 2 and then 3 to 4 succeed: the bad unit is incomplete until byte 5 arrives in the
    // third piece.
    QVERIFY(badConverter.add(bad.left(3), false, &out, &failedAt));
    QVERIFY(badConverter.add(bad.mid(3, 2), false, &out, &failedAt));
    QVERIFY(!badConverter.add(bad.mid(5), true, &out, &failedAt));
    // The offset is counted from the start of all bytes given, not from the start of the failing
    // piece, which begins at 5.
    QCOMPARE(failedAt, 4);
    // A character cut short by the end of the file.
    Iconv::Converter cutConverter("UTF-16LE");
    // Three bytes: one whole unit, then a lone byte at offset 2. With the final flag set, that
    // byte can never complete, so the failure is placed at 2.
    QVERIFY(!cutConverter.add(utf16.left(3), true, &out, &failedAt));
    QCOMPARE(failedAt, 2);
}

void TestRecordCsv::parsing()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(int, lineNumber);
    QFETCH(QString, error);
    const QList<Csv::Line> lines = Csv::parse(text, u';');
    // Every row's text yields at least one line, so last() is valid.
    QVERIFY(!lines.isEmpty());
    const Csv::Line& last = lines.last();
    QCOMPARE(last.number, lineNumber);
    // With an expected error only the error text is checked, because the fields of a broken line
    // are not compared.
    if (error.isEmpty()) {
        QCOMPARE(last.fields, fields);
        QVERIFY2(last.error.isEmpty(), qPrintable(last.error));
    } else {
        QVERIFY2(last.error.contains(error), qPrintable(last.error));
    }
    if (QTest::currentDataTag() == QByteArrayLiteral("text after closing quote"))
        QVERIFY(lines.at(1).error.contains(QStringLiteral("after a closing quote")));
}

void TestRecordCsv::separatorOfTheTitleLine_data()
{
    // Rows give a text and the separator detectSeparator must pick. Only the first line decides,
    // and ";", "," and tab are counted there.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    // The decimal commas of the second line do not count, so ";" wins.
    QTest::newRow("semicolons") << "Cincere;Appartenant;Date\n1,5;2,5;3"
                                << ";";
    QTest::newRow("commas") << "Cincere,Appartenant,Date\n1;2;3"
                            << ",";
    QTest::newRow("tabs") << "Cincere\tAppartenant\tDate\n1,5\t2\t3"
                          << "\t";
    // The comma inside quotes is not counted, so the single ";" decides.
    QTest::newRow("a comma in a title") << "Cincere;\"Nom, prénom\";Date\n"
                                        << ";";
    // Two commas beat one semicolon.
    QTest::newRow("most wins") << "id,Appart,Cincere;x\n"
                               << ",";
    // The title line ends at the first CR, so its one tab wins over the three commas of the next
    // line.
    QTest::newRow("CR only") << "a\tb\rc,d,e,f\r"
                             << "\t";
}

void TestRecordCsv::separatorOfTheTitleLine()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    // QString(QChar) turns the returned character into text so that it can be compared with the
    // row.
    QCOMPARE(QString(Csv::detectSeparator(text)), separator);
}

void TestRecordCsv::exportFormat()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    // Three records go in: sample 1, a tricky record 2 whose owner is a formula holding quotes and
    // a ";", and sample 3.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    QVERIFY2(store.insertRecord(tricky(2, QStringLiteral("=HYPERLINK(\"x\";\"y\")")), &error),
             qPrintable(error.text()));
    // A record corrected there and back and one deleted leave history behind, and nothing in the file.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(3), &error), qPrintable(error.text()));
    std::optional<AttestationRecord> last;
    QVERIFY2(store.selectLastRecord(&last, &error) && last, qPrintable(error.text()));
    // The last record inserted, sample 3, is deleted, so it must be missing from the file.
    QVERIFY2(store.deleteRecord(QString::number(last->id), &error), qPrintable(error.text()));
    AttestationRecord first = TestDatabase::sampleRecord(1);
    // The ids are taken to follow insertion order, so two below the last id is sample 1's.
    first.id = last->id - 2;
    AttestationRecord corrected = first;
    corrected.owner = QStringLiteral("CORRECTED");
    int changedRows = 0;
    // Sample 1 is changed and then changed back. The history keeps two entries (checked below),
    // while the exported row matches the original.
    for (const AttestationRecord& change : {corrected, first})
        QVERIFY2(store.updateRecord(change, &changedRows, &error) && changedRows == 1, qPrintable(error.text()));
    QList<RecordHistory::Entry> history;
    QVERIFY2(store.readHistory(RecordHistory::Key::ofNumber(first.certificateNumber), &history, &error),
             qPrintable(error.text()));
    QCOMPARE(history.size(), 2);
    const QString path = db.directory() + QStringLiteral("/out.csv");
    qint64 written = 0;
    QString message;
    // Empty dates on both ends export every record.
    QVERIFY2(RecordExport::exportStore(store, path, {}, {}, &written, &message), qPrintable(message));
    QCOMPARE(written, 2);
    // Expected bytes: UTF-8 byte-order mark, header, then the records newest first, so 2024's
    // record 2 comes before 2020's record 1. The formula owner is guarded with an apostrophe, its
    // quotes are doubled, and it is quoted because it holds ";".
    const QByteArray expected =
        "\xEF\xBB\xBF" + header +
        "2-2020;\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\";10002-116-16;RENAULT;CLIO;VF100000000000002;TOMASETTO;T2;"
        "01/2020;60 L;29/02/2024 23:59:58\r\n"
        "1-2020;OWNER 1;10001-116-16;RENAULT;CLIO;VF100000000000001;TOMASETTO;T1;01/2020;60 L;15/01/2020 09:30:15\r\n";
    QCOMPARE(readAll(path), expected);
}

void TestRecordCsv::exportDateRange_data()
{
    // Rows come from StoreEngine::addRows, one run per row it adds.
    StoreEngine::addRows();
}

void TestRecordCsv::exportDateRange()
{
    GPL_FETCH_ENGINE(engine);
    Store& store = engine.store();
    DbError error;
    // Five records, one per day from 1 to 5 March 2025, each at 23:59:59. A range that ended at
    // the start of its last day would miss the 4 March record.
    for (int day = 1; day <= 5; ++day) {
        AttestationRecord r = TestDatabase::sampleRecord(day);
        r.startDate = DayCount::fromDateTime(QDateTime(QDate(2025, 3, day), QTime(23, 59, 59)));
        QVERIFY2(store.insertRecord(r, &error), qPrintable(error.text()));
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("range.csv"));
    qint64 written = 0;
    QString message;
    // From 2 to 4 March gives records 2, 3 and 4.
    QVERIFY2(RecordExport::exportStore(store, path, QDate(2025, 3, 2), QDate(2025, 3, 4), &written, &message),
             qPrintable(message));
    QCOMPARE(written, 3); // both ends included, to the last second of the last day
    // Splitting on "\n" puts the header at index 0 and the three records at 1 to 3, newest first,
    // so 4-2020 comes first and 2-2020 last.
    const QList<QByteArray> lines = readAll(path).split('\n');
    QVERIFY(lines.at(1).startsWith("4-2020;"));
    QVERIFY(lines.at(3).startsWith("2-2020;"));
}

void TestRecordCsv::roundTripIsByteIdentical_data()
{
    // Rows come from StoreEngine::addRowsWithSmallBatches, which supplies the batchRows column
    // fetched below.
    StoreEngine::addRowsWithSmallBatches();
}

void TestRecordCsv::roundTripIsByteIdentical()
{
    GPL_FETCH_ENGINE(source);
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.csv"));
    QList<AttestationRecord> original;
    {
        Store& store = source.store();
        DbError error;
        // Each owner tests one case on the way out and back in: separator, quotes, mixed line
        // ends, Arabic text, formula, guarded apostrophe, edge spaces, a lone "-", and an empty
        // value that needs --allow-empty.
        const QStringList owners = {QStringLiteral("MARTIN; DUPONT"),
                                    QStringLiteral("LE \"GRAND\""),
                                    QStringLiteral("LIGNE 1\r\nLIGNE 2\nLIGNE 3"),
                                    QStringLiteral("محمد بن علي"),
                                    QStringLiteral("=1+1"),
                                    QStringLiteral("'=1"),
                                    QStringLiteral(" ÉLODIE "),
                                    QStringLiteral("-"),
                                    QString()};
        // Records 1 to 9 each get one of these owners and the leap-day date from tricky.
        for (int i = 0; i < owners.size(); ++i)
            QVERIFY2(store.insertRecord(tricky(i + 1, owners.at(i)), &error), qPrintable(error.text()));
        // A duplicate number, dated after the others as the program dates its records: the file lists the
        // newest first, so the import numbers the records as they were.
        AttestationRecord duplicate = TestDatabase::sampleRecord(1);
        // 1 March 2024 is later than the 29 February of the others, so the duplicate comes first
        // in the export.
        duplicate.startDate = DayCount::fromDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        QVERIFY2(store.insertRecord(duplicate, &error), qPrintable(error.text()));
        const QList<AttestationRecord> inserted = allRecords(store);
        QVERIFY(inserted.size() > 7);
        // Deleting the eighth record of the listing leaves a gap in the ids. The export must not
        // depend on them.
        QVERIFY2(store.deleteRecord(QString::number(inserted.at(7).id), &error), qPrintable(error.text()));
        original = allRecords(store);
        qint64 written = 0;
        QString message;
        QVERIFY2(RecordExport::exportStore(store, first, {}, {}, &written, &message), qPrintable(message));
    }
    // An empty store of the same engine, so the only repeated number is the file's own.
    StoreEngine empty(engineName);
    QVERIFY2(empty.isValid(), qPrintable(empty.problem()));
    Store& store = empty.store();
    RecordCsv::ImportReport report;
    QString message;
    QFETCH(int, batchRows);
    // apply, allowDuplicates and allowEmpty are all on, because the file holds a repeated number
    // and an empty owner. The small batch size of the row splits the writes.
    RecordCsv::ImportOptions options = importOptions(true, true, true);
    options.batchRows = batchRows;
    // The empty owner, which the windows would refuse, is old data: it comes back with --allow-empty.
    QVERIFY2(RecordCsv::importFile(store, first, options, &report, &message), qPrintable(message));
    // Every record of the first store is accepted, and the repeat of number 1 is still listed
    // among the duplicates.
    QCOMPARE(report.accepted, original.size());
    QCOMPARE(report.duplicates.size(), 1);
    const QString second = folder.filePath(QStringLiteral("second.csv"));
    qint64 written = 0;
    QVERIFY2(RecordExport::exportStore(store, second, {}, {}, &written, &message), qPrintable(message));
    // Exported again, the new store's file must be byte for byte the first file.
    QCOMPARE(readAll(second), readAll(first));
    // The values themselves came through (ids are new, the order is the same).
    const QList<AttestationRecord> imported = allRecords(store);
    QCOMPARE(imported.size(), original.size());
    for (qsizetype i = 0; i < imported.size(); ++i) {
        // ids are compared as the new ones. startDate is compared through its ISO text below,
        // which only keeps whole seconds.
        AttestationRecord expected = original.at(i);
        expected.id = imported.at(i).id;
        expected.startDate = imported.at(i).startDate; // whole seconds in the file
        QCOMPARE(imported.at(i), expected);
        QCOMPARE(DayCount::toDateTime(imported.at(i).startDate).toString(Qt::ISODate),
                 DayCount::toDateTime(original.at(i).startDate).toString(Qt::ISODate));
    }
}

void TestRecordCsv::importReadsOtherSpreadsheetForms()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    // No byte-order mark, ",", LF, the columns in another order and titles in another case, short dates.
    const QByteArray text = "date,CINCERE,Appartenant,Matricule Vehicule,Marque,Type,N° Serie,Marque Reservoir,"
                            "N° Reservoir,Epreuve,Capacity\n"
                            "03/04/2021 08:05,7-2021,\"BENALI, KARIM\",1-116-16,PEUGEOT,206,VF3,GZ,R7,2019,50 L\n"
                            "3/4/2021,8-2021,سعيد,2-116-16,KIA,PICANTO,KN,GZ,R8,2019,40\n";
    const QString path = db.directory() + QStringLiteral("/sheet.csv");
    QVERIFY(writeAll(path, text));
    RecordCsv::ImportReport report;
    QString message;
    // importOptions(true) allows no empty field and no duplicate, and none occurs in this file.
    QVERIFY2(RecordCsv::importFile(store, path, importOptions(true), &report, &message), qPrintable(message));
    const QList<AttestationRecord> rows = allRecords(store);
    QCOMPARE(rows.size(), 2);
    // With no order in the dates given (both fall on 3 April), the first line is taken as the
    // newest, so it comes first in the listing.
    QCOMPARE(rows.at(0).certificateNumber, QStringLiteral("7-2021")); // the first line is the newest
    QCOMPARE(rows.at(0).owner, QStringLiteral("BENALI, KARIM"));
    QCOMPARE(rows.at(0).capacity, QStringLiteral("50 L"));
    QCOMPARE(DayCount::toDateTime(rows.at(0).startDate), QDateTime(QDate(2021, 4, 3), QTime(8, 5)));
    QCOMPARE(rows.at(1).owner, QStringLiteral("سعيد"));
    // A date without a time is stored at midnight.
    QCOMPARE(DayCount::toDateTime(rows.at(1).startDate), QDateTime(QDate(2021, 4, 3), QTime(0, 0)));
}

void TestRecordCsv::refusedLineMeansNothingImported_data()
{
    QTest::addColumn<QByteArray>("badLine");
    QTest::addColumn<QString>("reason");
    // 256 characters in the number field, one over the limit of 255.
    QTest::newRow("text too long") << line(QByteArray(256, 'X')) << "over 255 characters in \"Cincere\"";
    // Only four fields, where eleven are expected.
    QTest::newRow("missing column") << QByteArray("9-2020;OWNER;12-116-16;RENAULT\r\n") << "missing column";
    QTest::newRow("impossible date") << line("9-2020", "31/02/2020 10:00:00") << "impossible date";
    QTest::newRow("no date") << line("9-2020", "") << "impossible date";
    // The 3000 characters of the date are quoted only up to 80, followed by an ellipsis.
    QTest::newRow("long date, quoted cut")
        << line("9-2020", QByteArray(3000, '1')) << "impossible date \"" + QString(80, u'1') + "…\" (expected";
    // The windows refuse an empty field; so does the import, unless told otherwise.
    QTest::newRow("empty Cincere") << lineWith(0, "") << "empty \"Cincere\"";
    QTest::newRow("empty Appartenant") << lineWith(1, "") << "empty \"Appartenant\"";
    QTest::newRow("empty Type") << lineWith(4, "") << "empty \"Type\"";
    QTest::newRow("empty N° Reservoir") << lineWith(7, "") << "empty \"N° Reservoir\"";
    QTest::newRow("empty Epreuve") << lineWith(8, "") << "empty \"Epreuve\"";
    // A quoted empty field counts as empty too.
    QTest::newRow("empty Capacity, quoted") << lineWith(9, "\"\"") << "empty \"Capacity\"";
    QTest::newRow("NUL in Marque") << lineWith(3, QByteArray("REN\0AULT", 8)) << "NUL character in \"Marque\"";
    // Text after the closing quote of the first field breaks the line.
    QTest::newRow("broken quote") << QByteArray(
                                         "\"9-2020\"X;OWNER;12-116-16;RENAULT;CLIO;VF1;T;T1;01;60;15/01/2020\r\n")
                                  << "broken quote";
}

void TestRecordCsv::refusedLineMeansNothingImported()
{
    QFETCH(QByteArray, badLine);
    QFETCH(QString, reason);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    // One record is already there, so the final count of 1 shows that none of the good lines went
    // in.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    const QString path = db.directory() + QStringLiteral("/in.csv");
    QVERIFY(writeAll(path, "\xEF\xBB\xBF" + header + line("5-2020") + line("6-2020") + badLine + line("7-2020")));
    RecordCsv::ImportReport report;
    QString message;
    // Duplicates are allowed, so the one refused line is the only cause of failure.
    QVERIFY(!RecordCsv::importFile(store, path, importOptions(true, true), &report, &message));
    QVERIFY(message.contains(QStringLiteral("nothing imported")));
    QCOMPARE(report.refused.size(), 1);
    QCOMPARE(report.refused.first().line, 4);
    QVERIFY2(report.refused.first().reason.contains(reason), qPrintable(report.refused.first().reason));
    QVERIFY(!report.applied);
    QCOMPARE(allRecords(store).size(), 1);
}

void TestRecordCsv::allowEmptyTakesEmptyFieldsButNeverNul()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    const QString path = db.directory() + QStringLiteral("/in.csv");
    RecordCsv::ImportReport report;
    QString message;
    const RecordCsv::ImportOptions options = importOptions(true, false, true);
    // A field of spaces is text, as in the windows, and needs no permission.
    QVERIFY(writeAll(path, header + lineWith(1, "") + lineWith(8, "  ").replace("9-2020", "8-2020")));
    QVERIFY2(RecordCsv::importFile(store, path, options, &report, &message), qPrintable(message));
    const QList<AttestationRecord> rows = allRecords(store);
    QCOMPARE(rows.size(), 2);
    // Both lines share one date, so the first line of the file is the newest and lists first.
    QVERIFY(rows.at(0).owner.isEmpty());
    QCOMPARE(rows.at(1).testDate, QStringLiteral("  "));

    QVERIFY(writeAll(path, header + lineWith(1, "") + lineWith(2, QByteArray("\0", 1))));
    QVERIFY(!RecordCsv::importFile(store, path, options, &report, &message));
    QCOMPARE(report.refused.size(), 1);
    QCOMPARE(report.refused.first().line, 3);
    QCOMPARE(allRecords(store).size(), 2);
}

void TestRecordCsv::duplicatesNeedPermission_data()
{
    StoreEngine::addRowsWithSmallBatches();
}

void TestRecordCsv::duplicatesNeedPermission()
{
    GPL_FETCH_ENGINE(engine);
    QFETCH(int, batchRows);
    Store& store = engine.store();
    DbError error;
    // 5-2020 is already stored before the import.
    QVERIFY2(store.insertRecord(ownedRecord(QStringLiteral("A"), QStringLiteral("5-2020")), &error),
             qPrintable(error.text()));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("in.csv"));
    QVERIFY(writeAll(path, header + line("4-2020") + line("5-2020") + line("4-2020")));
    RecordCsv::ImportReport report;
    QString message;
    RecordCsv::ImportOptions options = importOptions(true);
    options.batchRows = batchRows;
    // Without permission both repeats are reported with their lines and reasons, and nothing is
    // written.
    QVERIFY(!RecordCsv::importFile(store, path, options, &report, &message));
    QCOMPARE(report.duplicates.size(), 2);
    QCOMPARE(report.duplicates.at(0).line, 3);
    QVERIFY(report.duplicates.at(0).reason.contains(QStringLiteral("already in the database")));
    QCOMPARE(report.duplicates.at(1).line, 4);
    QVERIFY(report.duplicates.at(1).reason.contains(QStringLiteral("also on line 2")));
    QCOMPARE(allRecords(store).size(), 1);

    options.allowDuplicates = true;
    // The report is reused. With duplicates allowed, all three lines go in, next to the stored
    // record: four in all.
    QVERIFY2(RecordCsv::importFile(store, path, options, &report, &message), qPrintable(message));
    QVERIFY(report.applied);
    QCOMPARE(allRecords(store).size(), 4);
}

void TestRecordCsv::byteOrderMarkIsTextBeyondTheFilesStart_data()
{
    // Each engine is run twice: UTF-8 with no encoding named, and the same text as UTF-16LE with
    // its name given.
    QTest::addColumn<QString>("engineName");
    QTest::addColumn<QByteArray>("encoding");
    for (const QString& engine : StoreEngine::names()) {
        QTest::addRow("%s, UTF-8", qPrintable(engine)) << engine << QByteArray();
        QTest::addRow("%s, UTF-16LE named", qPrintable(engine)) << engine << QByteArray("UTF-16LE");
    }
}

void TestRecordCsv::byteOrderMarkIsTextBeyondTheFilesStart()
{
    // The mark that opens the file is no text; one that opens a field (files pasted together) is the field's own:
    // kept as it was typed, and counted as such when the same number comes again.
    GPL_FETCH_ENGINE(engine);
    QFETCH(QByteArray, encoding);
    Store& store = engine.store();
    const QString mark(QChar(0xFEFF));
    // One mark opens the file, one opens the first data line and so the number field, and one
    // opens the owner field. Only the first is dropped.
    const QString text = mark + QString::fromUtf8(header) + mark + QStringLiteral("4-2020;") + mark +
                         QStringLiteral("OWNER;12-116-16;RENAULT;CLIO;VF1;TOMASETTO;T1;01/2020;60 L;15/01/2020\r\n");
    const QByteArray bytes =
        encoding.isEmpty() ? text.toUtf8() : QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("in.csv"));
    QVERIFY(writeAll(path, bytes));
    RecordCsv::ImportOptions options = importOptions(true);
    options.encoding = encoding;
    RecordCsv::ImportReport report;
    QString message;
    QVERIFY2(RecordCsv::importFile(store, path, options, &report, &message), qPrintable(message));
    const QList<AttestationRecord> rows = allRecords(store);
    QCOMPARE(rows.size(), 1);
    // The number keeps its mark, which is why a later import of the same file is counted as a
    // duplicate.
    QCOMPARE(rows.first().certificateNumber, mark + QStringLiteral("4-2020"));
    QCOMPARE(rows.first().owner, mark + QStringLiteral("OWNER"));

    // The same file again: its number is already in the database.
    QVERIFY(!RecordCsv::importFile(store, path, options, &report, &message));
    QCOMPARE(report.duplicates.size(), 1);
    QVERIFY2(report.duplicates.first().reason.contains(QStringLiteral("already in the database")),
             qPrintable(report.duplicates.first().reason));
    QCOMPARE(allRecords(store).size(), 1);
}

void TestRecordCsv::dryRunWritesNothing()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    const QString path = db.directory() + QStringLiteral("/in.csv");
    // Two good lines, imported with apply false.
    QVERIFY(writeAll(path, header + line("4-2020") + line("5-2020")));
    RecordCsv::ImportReport report;
    QString message;
    // A dry run still succeeds and counts what it would accept.
    QVERIFY2(RecordCsv::importFile(store, path, importOptions(false), &report, &message), qPrintable(message));
    QCOMPARE(report.accepted, 2);
    QVERIFY(!report.applied);
    QCOMPARE(allRecords(store).size(), 0);
}

void TestRecordCsv::separatorRowsAreSkippedAndCounted()
{
    // What a spreadsheet writes for empty rows of its used range: above the titles, between and after records.
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    const QString path = db.directory() + QStringLiteral("/in.csv");
    // The rows of separators: one before the header, two after 5-2020 (including a short ";;"),
    // and one at the end. That makes four, and the short one is not refused as a missing column.
    QVERIFY(writeAll(path, ";;;;;;;;;;\r\n" + header + line("5-2020") + ";;;;;;;;;;\r\n;;\r\n" + line("4-2020") +
                               ";;;;;;;;;;\r\n"));
    RecordCsv::ImportReport report;
    QString message;
    QVERIFY2(RecordCsv::importFile(store, path, importOptions(true), &report, &message), qPrintable(message));
    // The header is found even though it is not the first line of the file.
    QCOMPARE(report.accepted, 2);
    QCOMPARE(report.separatorRows, 4);
    QVERIFY(report.refused.isEmpty());
    QCOMPARE(allRecords(store).size(), 2);
}

void TestRecordCsv::twoImportsAtOnceGoInOnce_data()
{
    StoreEngine::addRowsWithSmallBatches();
}

void TestRecordCsv::twoImportsAtOnceGoInOnce()
{
    // Both once read the numbers before either wrote, and both went in.
    GPL_FETCH_ENGINE(engine);
    QFETCH(int, batchRows);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("records.csv"));
    // 5000 lines numbered from 5000 down to 1, so the file is newest first.
    constexpr int rows = 5000;
    QByteArray bytes = header;
    for (int n = rows; n >= 1; --n)
        bytes += line(QByteArray::number(n) + "-2024");
    QVERIFY(writeAll(path, bytes));

    struct Outcome
    {
        bool ok = false;
        QString error;
        RecordCsv::ImportReport report;
    };
    Outcome outcomes[2];
    // Each thread gets its own Store from openAnother instead of sharing one.
    std::unique_ptr<Store> stores[2] = {engine.openAnother(), engine.openAnother()};
    // Both threads wait on the latch before importing, so their reads of the existing numbers
    // overlap as far as possible.
    std::latch start(2);
    std::vector<std::thread> imports;
    for (int i = 0; i < 2; ++i) {
        imports.emplace_back([&, i] {
            // Options are built here, not with importOptions, so today and allowDuplicates keep
            // their defaults.
            RecordCsv::ImportOptions options;
            options.apply = true;
            options.batchRows = batchRows;
            start.arrive_and_wait();
            // Each thread writes only its own Outcome. They are read after the joins below.
            outcomes[i].ok = RecordCsv::importFile(*stores[i], path, options, &outcomes[i].report, &outcomes[i].error);
        });
    }
    for (std::thread& import : imports)
        import.join();

    // Exactly one import's rows are stored: 5000, not 10000.
    QCOMPARE(engine.rowCount(), rows);
    QSet<QString> numbers;
    DbError error;
    QVERIFY2(engine.store().existingNumbers(&numbers, &error), qPrintable(error.text()));
    QCOMPARE(numbers.size(), rows);
    // Exactly one import succeeded; the message shows both errors if not.
    QVERIFY2(outcomes[0].ok != outcomes[1].ok, qPrintable(outcomes[0].error + QLatin1Char('|') + outcomes[1].error));
    const Outcome& refused = outcomes[0].ok ? outcomes[1] : outcomes[0];
    // One clear refusal: either it found the numbers at once, or it found them once the other had committed.
    QVERIFY2(refused.error.contains(QStringLiteral("nothing imported")), qPrintable(refused.error));
    // The refused import lists every line as a duplicate and applied nothing.
    QCOMPARE(refused.report.duplicates.size(), rows);
    QVERIFY(!refused.report.applied);
}

void TestRecordCsv::badHeaderIsRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // Removing ";Date" leaves ten titles.
    QTest::newRow("missing Date") << QByteArray(header).replace(";Date", "") << "no column \"Date\"";
    QTest::newRow("unknown column") << QByteArray(header).replace("Epreuve", "Epreuves") << "unknown column";
    // Renaming "Type" to "Marque" gives that title twice.
    QTest::newRow("twice") << QByteArray(header).replace("Type", "Marque") << "appears twice";
    // "Appart", the column name of the owner field in readsWhatMdbExportWrites, stands for the
    // same field as "Appartenant", so the field is named twice.
    QTest::newRow("title and column name of one field")
        << QByteArray(header).replace("Type", "Appart") << "\"Appart\" appears twice";
    // "id" and "ID" collide because titles are matched without regard to case.
    QTest::newRow("id twice") << "id;ID;" + header << "\"ID\" appears twice";
    // The data line holds a byte that is not valid UTF-8 at that point. With no encoding named,
    // the file is refused.
    QTest::newRow("not UTF-8") << QByteArray(header + "1-2020;M\xE9lanie\r\n") << "not UTF-8";
    // An empty file has no title line.
    QTest::newRow("empty") << QByteArray() << "no header";
    // What a message quotes is cut: a title of 3,000 characters shows its first 80.
    QTest::newRow("long unknown column") << QByteArray(header).replace("Epreuve", QByteArray(3000, 'Z'))
                                         << "unknown column \"" + QString(80, u'Z') + "…\" (the columns are";
}

void TestRecordCsv::badHeaderIsRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    const QString path = db.directory() + QStringLiteral("/in.csv");
    QVERIFY(writeAll(path, text));
    RecordCsv::ImportReport report;
    QString message;
    // Every row is refused with importOptions(true), and the message must contain the row's
    // reason.
    QVERIFY(!RecordCsv::importFile(store, path, importOptions(true), &report, &message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestRecordCsv::overlongLineIsRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("text");
    // Rows give the text, whether 300 MB of NULs follow it, and the line refused, where 0 means a
    // successful import.
    QTest::addColumn<bool>("hole");      // 300 MB of NUL characters follow (a hole in a sparse file: no disk taken)
    QTest::addColumn<int>("lineNumber"); // of the refused line; 0: the file is read whole and imported
    QTest::newRow("header") << QByteArray() << true << 1;
    QTest::newRow("line after good ones") << header + line("5-2020") + line("6-2020") << true << 4;
    QTest::newRow("quote never closed") << header + line("5-2020") + "\"6-2020\r\n\r\n" << true << 3;
    // The longest a record can be: 12 fields of 255 doubled quotes, each field guarded and quoted, 11 separators.
    QTest::newRow("one character over the longest record")
        << header + QByteArray(12 * (2 + 2 * 256) + 11 + 1, 'x') + "\r\n"
        << false << 2;
    // An opening quote, 510 quotes that read as 255, and a closing quote: a field of 255 quotes,
    // the largest a field may hold.
    QByteArray quotes = '"' + QByteArray(510, '"') + '"';
    QByteArray longest = quotes;
    // The number and nine more such fields, then the date, make eleven fields.
    for (int field = 1; field < 10; ++field)
        longest += ';' + quotes;
    QTest::newRow("a long record is read") << header + longest + ";15/01/2020 09:30:15\r\n" << false << 0;
}

// A line longer than any record can be is refused with its number as soon as it is that long: the memory and the
// time taken do not grow with it, and the message does not quote it.
void TestRecordCsv::overlongLineIsRefusedAtOnce()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, hole);
    QFETCH(int, lineNumber);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    // One stored record shows whether anything else went in: the count stays 1 on refusal and
    // becomes 2 on success.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    const QString path = db.directory() + QStringLiteral("/in.csv");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
        // Resizing past the data extends the file with zero bytes without writing them.
        if (hole)
            QVERIFY(file.resize(text.size() + 300 * 1024 * 1024));
    }
    RecordCsv::ImportReport report;
    QString message;
    bool imported = false;
    {
        // Holding the 300 MB line as text would take 600 MB at least.
        const AddressSpaceLimit limit(256 * 1024 * 1024);
        // Without the cap in force, the test could not tell whether the line was held whole.
        QVERIFY(limit.isSet());
        // The cap is dropped at the end of this block, before the checks below allocate.
        imported = RecordCsv::importFile(store, path, importOptions(true, true), &report, &message);
    }
    if (lineNumber == 0) {
        QVERIFY2(imported, qPrintable(message.left(200)));
        QCOMPARE(allRecords(store).size(), 2);
        // The 255 quotes read back as the number of the record listed first.
        QCOMPARE(allRecords(store).first().certificateNumber, QString(255, u'"'));
        return;
    }
    QVERIFY(!imported);
    // The message opens with "line N: " and stays under 200 characters, so it cannot be quoting
    // the line.
    QVERIFY2(message.startsWith(QStringLiteral("line %1: ").arg(lineNumber)), qPrintable(message.left(200)));
    QVERIFY2(message.contains(QStringLiteral("longer than any record can be")), qPrintable(message.left(200)));
    QVERIFY2(message.size() < 200, qPrintable(message.left(200)));
    QCOMPARE(allRecords(store).size(), 1);
}

void TestRecordCsv::dateForms_data()
{
    // Rows give the date text, the stored date in ISO form (empty when refused) and the expected
    // reason.
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QString>("stored"); // ISO; empty: the line is refused
    QTest::addColumn<QString>("reason");
    // Accepted forms are day/month/year with an optional time. A two-digit year 26 is read as
    // 2026, and missing seconds are 0.
    QTest::newRow("two-digit year, no seconds") << QByteArray("08/06/26 10:15") << "2026-06-08T10:15:00"
                                                << "";
    QTest::newRow("short day and month") << QByteArray("8/6/2026") << "2026-06-08T00:00:00"
                                         << "";
    QTest::newRow("no seconds") << QByteArray("08/06/2026 10:15") << "2026-06-08T10:15:00"
                                << "";
    QTest::newRow("as exported") << QByteArray("08/06/2026 10:15:00") << "2026-06-08T10:15:00"
                                 << "";
    // With today at 13 December 2026, 13/12/27 23:59 is exactly a year ahead and still accepted.
    QTest::newRow("a year ahead to the day") << QByteArray("13/12/27 23:59") << "2027-12-13T23:59:00"
                                             << "";
    QTest::newRow("ISO") << QByteArray("2026-06-08") << ""
                         << "impossible date";
    QTest::newRow("spreadsheet serial number") << QByteArray("46181") << ""
                                               << "impossible date";
    QTest::newRow("31 June") << QByteArray("31/06/2026") << ""
                             << "impossible date";
    QTest::newRow("month first") << QByteArray("12/31/2026") << ""
                                 << "impossible date";
    QTest::newRow("three-digit year") << QByteArray("08/06/202") << ""
                                      << "impossible date";
    QTest::newRow("hour 25") << QByteArray("08/06/26 25:00") << ""
                             << "impossible date";
    // One day past the year is refused.
    QTest::newRow("a year and a day ahead") << QByteArray("14/12/2027") << ""
                                            << "more than a year after today";
    QTest::newRow("two years ahead") << QByteArray("08/06/28 10:15") << ""
                                     << "more than a year after today";
}

void TestRecordCsv::dateForms()
{
    QFETCH(QByteArray, date);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    const QString path = db.directory() + QStringLiteral("/in.csv");
    QVERIFY(writeAll(path, header + line("2-2026", date) + line("1-2026", "01/01/2020")));
    RecordCsv::ImportReport report;
    QString message;
    const bool ok = RecordCsv::importFile(store, path, importOptions(true), &report, &message);
    if (stored.isEmpty()) {
        QVERIFY(!ok);
        QCOMPARE(report.refused.size(), 1);
        QCOMPARE(report.refused.first().line, 2);
        QVERIFY2(report.refused.first().reason.contains(reason), qPrintable(report.refused.first().reason));
        // The reason quotes the date as written.
        QVERIFY2(report.refused.first().reason.contains(QString::fromUtf8(date)),
                 qPrintable(report.refused.first().reason));
        QCOMPARE(allRecords(store).size(), 0);
        return;
    }
    QVERIFY2(ok, qPrintable(message));
    const QList<AttestationRecord> rows = allRecords(store);
    QCOMPARE(rows.size(), 2);
    // Every accepted date is later than 2020, so the tested record is listed first.
    QCOMPARE(DayCount::toDateTime(rows.first().startDate).toString(Qt::ISODate), stored);
}

void TestRecordCsv::recordsNumberedByTheFilesOrder_data()
{
    // Each line's number is its line in the file; "newest" lists them as the store does, newest first.
    QTest::addColumn<QList<QByteArray>>("dates");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("newest");
    QTest::newRow("newest first, as exported")
        << QList<QByteArray>{"03/01/2026 10:00", "02/01/2026 10:00", "02/01/2026 10:00", "01/01/2026 09:00"}
        << int(RecordCsv::Order::NewestFirst) << QStringList{"L2", "L3", "L4", "L5"};
    QTest::newRow("oldest first, as a workshop lists them")
        << QList<QByteArray>{"01/01/2026 09:00", "02/01/2026 10:00", "02/01/2026 10:00", "03/01/2026 10:00"}
        << int(RecordCsv::Order::OldestFirst) << QStringList{"L5", "L4", "L3", "L2"};
    QTest::newRow("unsorted: by date, equal dates in the file's order")
        << QList<QByteArray>{"02/01/2026 10:00", "03/01/2026 10:00", "01/01/2026 09:00", "02/01/2026 10:00"}
        << int(RecordCsv::Order::ByDate) << QStringList{"L3", "L5", "L2", "L4"};
    // All dates are equal, so the file is taken as newest first.
    QTest::newRow("one date for all: the first line the newest")
        << QList<QByteArray>{"02/01/2026", "02/01/2026", "02/01/2026"} << int(RecordCsv::Order::NewestFirst)
        << QStringList{"L2", "L3", "L4"};
}

void TestRecordCsv::recordsNumberedByTheFilesOrder()
{
    QFETCH(QList<QByteArray>, dates);
    QFETCH(int, order);
    QFETCH(QStringList, newest);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    QByteArray text = header;
    for (qsizetype i = 0; i < dates.size(); ++i)
        text += line("L" + QByteArray::number(i + 2), dates.at(i));
    const QString path = db.directory() + QStringLiteral("/in.csv");
    QVERIFY(writeAll(path, text));
    RecordCsv::ImportReport report;
    QString message;
    // The dry run already says which record becomes the newest.
    QVERIFY2(RecordCsv::importFile(store, path, importOptions(false), &report, &message), qPrintable(message));
    QCOMPARE(int(report.order), order);
    QCOMPARE(report.newestNumber, newest.first());
    // Because each number names its line, newestLine must give the same "L" text.
    QCOMPARE(QStringLiteral("L%1").arg(report.newestLine), newest.first());
    QVERIFY2(RecordCsv::importFile(store, path, importOptions(true), &report, &message), qPrintable(message));
    QStringList numbers;
    for (const AttestationRecord& r : allRecords(store))
        numbers << r.certificateNumber;
    QCOMPARE(numbers, newest);
    // The entry window's last number is the newest record's.
    QString last;
    DbError error;
    // The last number read back for the entry window is the newest record's, not the last line's.
    QVERIFY2(store.selectLastNumber(&last, &error), qPrintable(error.text()));
    QCOMPARE(last, newest.first());
}

void TestRecordCsv::readsWhatMdbExportWrites_data()
{
    QTest::addColumn<bool>("withId");
    QTest::addColumn<QStringList>("newest"); // the numbers as the store lists them, newest first
    // With ids, the highest is newest: 12 is 000781, 7 is 000750, 3 is 000702.
    QTest::newRow("with id: in the order of the ids") << true << QStringList{"000781", "000750", "000702"};
    // Without ids, by date: 09/06 is 000702, 08/06 is 000781, 01/06 is 000750. The file's own
    // order is neither rising nor falling.
    QTest::newRow("without id: by date") << false << QStringList{"000702", "000781", "000750"};
}

void TestRecordCsv::readsWhatMdbExportWrites()
{
    // mdb-export -T '%d/%m/%Y %H:%M:%S' gpl_database.mdb Attest_Install_Garantie: the table's own column names
    // bare, commas, numbers bare, texts and dates quoted with inner quotes doubled, LF line ends; the rows in
    // the file's storage order, which the ids put right.
    QFETCH(bool, withId);
    QFETCH(QStringList, newest);
    QByteArray text =
        "id,Appart,Vehicle_Immatricul,Marque,Type,N_Serie,Marque_Reservoir,N_Reservoir,Epreuve,Capacity,Cincere,"
        "Date_Start_Valid\n"
        "12,\"BENALI \"\"LE GRAND\"\"\",\"0012-116-16\",\"RENAULT\",\"CLIO, 1.2\",\"VF1\",\"TOMASETTO\",\"T1\","
        "\"01/2020\",\"60 L\",\"000781\",\"08/06/2026 10:15:00\"\n"
        "3,\"سعيد\",\"0003-116-16\",\"KIA\",\"PICANTO\",\"KN\",\"GZ\",\"R8\",\"2019\",\"40\",\"000702\","
        "\"09/06/2026 11:00:00\"\n"
        "7,\"MANSOURI\",\"0007-116-16\",\"PEUGEOT\",\"206\",\"VF3\",\"GZ\",\"R7\",\"2019\",\"50\",\"000750\","
        "\"01/06/2026 08:00:00\"\n";
    if (!withId) {
        // The same rows without the key column, as Access itself may export them.
        QList<QByteArray> lines = text.split('\n');
        for (QByteArray& l : lines)
            l = l.mid(l.indexOf(',') + 1);
        text = lines.join('\n');
    }
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    const QString path = db.directory() + QStringLiteral("/ancien.csv");
    QVERIFY(writeAll(path, text));
    RecordCsv::ImportReport report;
    QString message;
    QVERIFY2(RecordCsv::importFile(store, path, importOptions(true), &report, &message), qPrintable(message));
    // With an id column the order is taken from the ids; without one it falls back to the dates.
    QCOMPARE(report.order, withId ? RecordCsv::Order::ById : RecordCsv::Order::ByDate);
    QCOMPARE(report.newestNumber, newest.first());
    const QList<AttestationRecord> rows = allRecords(store);
    QStringList numbers;
    for (const AttestationRecord& r : rows)
        numbers << r.certificateNumber;
    QCOMPARE(numbers, newest);
    const AttestationRecord& grand = rows.at(numbers.indexOf(QStringLiteral("000781")));
    // The doubled quotes of the owner read as single ones, and the quoted comma stays in the
    // model.
    QCOMPARE(grand.owner, QStringLiteral("BENALI \"LE GRAND\""));
    QCOMPARE(grand.registration, QStringLiteral("0012-116-16"));
    QCOMPARE(grand.model, QStringLiteral("CLIO, 1.2"));
    QCOMPARE(DayCount::toDateTime(grand.startDate), QDateTime(QDate(2026, 6, 8), QTime(10, 15)));
    QCOMPARE(rows.at(numbers.indexOf(QStringLiteral("000702"))).owner, QStringLiteral("سعيد"));
}

void TestRecordCsv::mdbExportDefaultDatesAreRefused()
{
    // mdb-export run without -T: month first, two-digit year. 06/08/26 is 8 June, not 6 August.
    const QByteArray text =
        "id,Appart,Vehicle_Immatricul,Marque,Type,N_Serie,Marque_Reservoir,N_Reservoir,Epreuve,Capacity,Cincere,"
        "Date_Start_Valid\n"
        "1,\"BENALI\",\"12-116-16\",\"RENAULT\",\"CLIO\",\"VF1\",\"T\",\"T1\",\"2020\",\"60\",\"000781\","
        "\"06/08/26 10:15:00\"\n";
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    const QString path = db.directory() + QStringLiteral("/ancien.csv");
    QVERIFY(writeAll(path, text));
    RecordCsv::ImportReport report;
    QString message;
    QVERIFY(!RecordCsv::importFile(store, path, importOptions(true), &report, &message));
    QCOMPARE(report.refused.size(), 1);
    QCOMPARE(report.refused.first().line, 2);
    // The refusal quotes the exact option, so the message can be followed as written.
    QVERIFY2(report.refused.first().reason.contains(QStringLiteral("-T '%d/%m/%Y %H:%M:%S'")),
             qPrintable(report.refused.first().reason));
    QCOMPARE(allRecords(store).size(), 0);
}

void TestRecordCsv::readsCalcFiles_data()
{
    // Saved by LibreOffice Calc from a workshop's list, oldest first (tests/transfer/calc/make-fixtures.sh).
    QTest::addColumn<QString>("fixture");
    // An empty encoding means the default UTF-8. The other rows name the file's code page.
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<int>("records");
    // The UTF-8 and Windows-1252 files each hold one row of separators; the Windows-1256 file has
    // none.
    QTest::addColumn<int>("separatorRows");
    QTest::addColumn<QString>("owner"); // of the oldest record
    QTest::newRow("UTF-8, semicolons") << "atelier-fr.csv" << QByteArray() << 23 << 1 << "MÉLANIE GARÇON";
    QTest::newRow("UTF-8, tabs") << "atelier-tab.csv" << QByteArray() << 23 << 1 << "MÉLANIE GARÇON";
    QTest::newRow("Windows-1252") << "atelier-1252.csv" << QByteArray("WINDOWS-1252") << 23 << 1 << "MÉLANIE GARÇON";
    QTest::newRow("Windows-1256") << "atelier-1256.csv" << QByteArray("WINDOWS-1256") << 3 << 0 << "محمد بن علي";
}

void TestRecordCsv::readsCalcFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, encoding);
    QFETCH(int, records);
    QFETCH(int, separatorRows);
    QFETCH(QString, owner);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    RecordCsv::ImportOptions options = importOptions(true);
    options.encoding = encoding;
    RecordCsv::ImportReport report;
    QString message;
    // GPL_CALC_FIXTURES gives the folder of the fixture files.
    QVERIFY2(RecordCsv::importFile(store, QStringLiteral(GPL_CALC_FIXTURES "/") + fixture, options, &report, &message),
             qPrintable(message));
    QCOMPARE(report.accepted, records);
    QCOMPARE(report.separatorRows, separatorRows);
    // These files list their records oldest first.
    QCOMPARE(report.order, RecordCsv::Order::OldestFirst);
    const QList<AttestationRecord> rows = allRecords(store);
    QCOMPARE(rows.size(), records);
    // The last line is the newest record, the text cells keep their leading zeros, the dates their year.
    QCOMPARE(rows.first().certificateNumber, QStringLiteral("%1").arg(759 + records - 1, 6, 10, QLatin1Char('0')));
    QCOMPARE(rows.last().certificateNumber, QStringLiteral("000759"));
    QCOMPARE(rows.last().owner, owner);
    // The leading zero of the tank number survives because the field is read as text.
    QCOMPARE(rows.last().tankNumber, QStringLiteral("04410"));
    QCOMPARE(DayCount::toDateTime(rows.last().startDate), QDateTime(QDate(2026, 5, 11), QTime(8, 30)));
}

void TestRecordCsv::otherEncodingNeedsItsName_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("reason");
    // Bytes of another code page fail as UTF-8, and the message names the --encoding to give.
    QTest::newRow("Windows-1252 read as UTF-8") << "atelier-1252.csv" << QByteArray() << "--encoding WINDOWS-1252";
    QTest::newRow("Windows-1256 read as UTF-8") << "atelier-1256.csv" << QByteArray() << "--encoding WINDOWS-1256";
    // An encoding name that is not known is refused and quoted.
    QTest::newRow("unknown encoding") << "atelier-fr.csv" << QByteArray("KLINGON-1")
                                      << "unknown encoding \"KLINGON-1\"";
    // The UTF-8 fixture holds characters beyond ASCII, so naming ASCII fails.
    QTest::newRow("UTF-8 read as ASCII") << "atelier-fr.csv" << QByteArray("ASCII") << "is not ASCII text";
}

void TestRecordCsv::otherEncodingNeedsItsName()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, reason);
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    RecordCsv::ImportOptions options = importOptions(true);
    options.encoding = encoding;
    RecordCsv::ImportReport report;
    QString message;
    // Each row fails before anything is written.
    QVERIFY(!RecordCsv::importFile(store, QStringLiteral(GPL_CALC_FIXTURES "/") + fixture, options, &report, &message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(allRecords(store).size(), 0);
}

GPL_TEST_MAIN(TestRecordCsv)
#include "TestRecordCsv.moc"
