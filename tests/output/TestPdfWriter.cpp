// The finished PDF file: version, page size, document information, viewer preferences, fonts, compression,
// encryption, and writing it safely over an old file.
#include "FilePermissionsEnforced.h"
#include "PdfTestTools.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
#include "output/PdfWriter.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// Must be defined before the qpdf headers are included, since those headers read it.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace PdfTestTools;

namespace {

// Fixed export moment for every file written here; defaultFile expects it back as
// D:20260307140509.
const QDateTime exportTime(QDate(2026, 3, 7), QTime(14, 5, 9));

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so the header checks fail instead of stopping the
    // run.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A string's raw bytes as stored in the file.
QByteArray rawString(QPDFObjectHandle object)
{
    const std::string value = object.getStringValue();
    // The explicit length keeps zero bytes, which UTF-16 text contains in almost every character.
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

QString utf8Value(QPDFObjectHandle object)
{
    // Decoded text, whatever encoding the file stored, so the byte-order mark is checked
    // separately through rawString.
    return QString::fromStdString(object.getUTF8Value());
}

} // namespace

class TestPdfWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void defaultFile();
    void documentInformationFromOptions();
    void compression_data();
    void compression();
    void encryption_data();
    void encryption();
    void replacesExistingFile();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void companionTool();

private:
    QString writeDefault(const PdfExportOptions& options = {});

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPdfWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Each case gets a new folder; setting GPL_KEEP_PDF to anything non-empty keeps the written
    // files for inspection.
    m_dir->setAutoRemove(qEnvironmentVariableIsEmpty("GPL_KEEP_PDF"));
    QVERIFY(m_dir->isValid());
}

QString TestPdfWriter::writeDefault(const PdfExportOptions& options)
{
    // Every call writes the same name, out.pdf, in the case's folder.
    const QString path = m_dir->filePath(QStringLiteral("out.pdf"));
    QString error;
    const bool ok = PdfWriter::writeFile(path, wordPages(), options, exportTime, &error);
    // On failure the writer's message is logged and an empty path returned, which callers turn
    // into a failed QVERIFY.
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok ? path : QString();
}

void TestPdfWriter::defaultFile()
{
    const QString path = writeDefault();
    QVERIFY(!path.isEmpty());
    // The header line carries the version the export must claim.
    QVERIFY(readFile(path).startsWith("%PDF-1.5"));

    // Runs the qpdf command-line program, which must be installed, as an independent structural
    // check.
    const ToolResult check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QVERIFY2(check.output.contains(QStringLiteral("File is not encrypted")), qPrintable(check.output));

    QPDF pdf;
    pdf.processFile(path.toLocal8Bit().constData());
    QCOMPARE(QString::fromStdString(pdf.getPDFVersion()), QStringLiteral("1.5"));

    // A4 pages to the hundredth of a point (210 x 297 mm), 0.75 point per 96-dpi pixel.
    const std::vector<QPDFObjectHandle>& pages = pdf.getAllPages();
    // wordPages() yields two pages.
    QCOMPARE(pages.size(), size_t(2));
    for (QPDFObjectHandle page : pages) {
        for (const char* key : {"/MediaBox", "/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"}) {
            // Boxes other than /MediaBox are optional, but any that is present must have the A4
            // size.
            if (!page.hasKey(key))
                continue;
            // Read as written: qpdf's own conversion of a real follows the C library's locale, and a French
            // one would stop at the decimal point.
            QPDFObjectHandle box = page.getKey(key);
            QCOMPARE(box.getArrayNItems(), 4);
            QList<double> corners;
            for (int i = 0; i < 4; ++i)
                corners << QByteArray::fromStdString(box.getArrayItem(i).unparse()).toDouble();
            // Width and height from the corners: x2 - x1 and y2 - y1, each within a hundredth of a
            // point.
            QVERIFY2(qAbs(corners.at(2) - corners.at(0) - 595.276) < 0.01, key);
            QVERIFY2(qAbs(corners.at(3) - corners.at(1) - 841.890) < 0.01, key);
        }
        QVERIFY(page.hasKey("/MediaBox"));
    }

    // Document information: every text a UTF-16 string with its byte-order mark; dates in local time.
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    // With default options, Author and Subject carry fixed text, while the other four keys are
    // still present as empty strings.
    const QList<QPair<const char*, QString>> texts = {{"/Author", QStringLiteral("FastReport")},
                                                      {"/Subject", QStringLiteral("FastReport PDF export")},
                                                      {"/Title", QString()},
                                                      {"/Keywords", QString()},
                                                      {"/Creator", QString()},
                                                      {"/Producer", QString()}};
    for (const auto& [key, expected] : texts) {
        QVERIFY2(info.getKey(key).isString(), key);
        // utf8Value hides the stored encoding, so the raw bytes must begin with the mark
        // themselves.
        QVERIFY2(rawString(info.getKey(key)).startsWith("\xFE\xFF"), key);
        QCOMPARE(utf8Value(info.getKey(key)), expected);
    }
    QCOMPARE(utf8Value(info.getKey("/CreationDate")), QStringLiteral("D:20260307140509"));
    QCOMPARE(utf8Value(info.getKey("/ModDate")), QStringLiteral("D:20260307140509"));
    QVERIFY2(!pdf.getRoot().hasKey("/Metadata"), "a second, contradicting set of document information");

    QPDFObjectHandle preferences = pdf.getRoot().getKey("/ViewerPreferences");
    // Without the printScaling option the viewer is told /None; documentInformationFromOptions
    // expects /AppDefault when it is set.
    QCOMPARE(QString::fromStdString(preferences.getKey("/PrintScaling").getName()), QStringLiteral("/None"));
    for (const char* key : {"/HideToolbar", "/HideMenubar", "/HideWindowUI", "/FitWindow", "/CenterWindow"})
        QVERIFY2(preferences.getKey(key).isBool() && !preferences.getKey(key).getBoolValue(), key);

    // Fonts embedded as subsets, the subset tag on the font's own name as well as on its descriptor.
    const QRegularExpression subsetName(QStringLiteral("^/[A-Z]{6}\\+\\S+$"));
    int fontCount = 0;
    for (QPDFObjectHandle page : pages) {
        QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
        for (const std::string& key : fonts.getKeys()) {
            QPDFObjectHandle font = fonts.getKey(key);
            const QString baseFont = QString::fromStdString(font.getKey("/BaseFont").getName());
            QVERIFY2(subsetName.match(baseFont).hasMatch(), qPrintable(baseFont));
            // Every font entry is expected to have a descendant font, whose name must carry the
            // same tag.
            QPDFObjectHandle descendant = font.getKey("/DescendantFonts").getArrayItem(0);
            QCOMPARE(QString::fromStdString(descendant.getKey("/BaseFont").getName()), baseFont);
            QPDFObjectHandle descriptor = descendant.getKey("/FontDescriptor");
            QVERIFY2(descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3"), "font not embedded");
            ++fontCount;
        }
    }
    // At least two font entries summed over both pages.
    QVERIFY(fontCount >= 2);

    // The words come back out, French accents and Arabic letters included.
    const QString text = pdfText(path);
    // pdfText extracts the page text from the written file.
    QVERIFY2(text.contains(frenchWords), qPrintable(text));
    for (const QString& word : arabicWords.split(QLatin1Char(' ')))
        QVERIFY2(text.contains(word), qPrintable(text));
}

void TestPdfWriter::documentInformationFromOptions()
{
    PdfExportOptions options;
    options.title = QStringLiteral("Attestation 17-2020");
    options.author = QStringLiteral("Atelier Béjaïa");
    options.subject = QStringLiteral("شهادة");
    options.keywords = QStringLiteral("GPL");
    options.creator = QStringLiteral("gpl-attest");
    options.producer = QStringLiteral("qpdf");
    options.hideToolbar = true;
    options.centerWindow = true;
    options.printScaling = true;
    const QString path = writeDefault(options);
    QVERIFY(!path.isEmpty());

    QPDF pdf;
    pdf.processFile(path.toLocal8Bit().constData());
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    QCOMPARE(utf8Value(info.getKey("/Title")), options.title);
    QCOMPARE(utf8Value(info.getKey("/Author")), options.author);
    QCOMPARE(utf8Value(info.getKey("/Subject")), options.subject);
    QCOMPARE(utf8Value(info.getKey("/Keywords")), options.keywords);
    QCOMPARE(utf8Value(info.getKey("/Creator")), options.creator);
    QCOMPARE(utf8Value(info.getKey("/Producer")), options.producer);
    QPDFObjectHandle preferences = pdf.getRoot().getKey("/ViewerPreferences");
    QVERIFY(preferences.getKey("/HideToolbar").getBoolValue());
    QVERIFY(preferences.getKey("/CenterWindow").getBoolValue());
    // FitWindow was not asked for, so it stays false while the two chosen flags are true.
    QVERIFY(!preferences.getKey("/FitWindow").getBoolValue());
    QCOMPARE(QString::fromStdString(preferences.getKey("/PrintScaling").getName()), QStringLiteral("/AppDefault"));
}

void TestPdfWriter::compression_data()
{
    QTest::addColumn<bool>("compressed");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestPdfWriter::compression()
{
    QFETCH(bool, compressed);
    PdfExportOptions options;
    options.compressed = compressed;
    const QString path = writeDefault(options);
    QVERIFY(!path.isEmpty());
    QPDF pdf;
    pdf.processFile(path.toLocal8Bit().constData());
    int streams = 0;
    // Every stream in the file, not only page contents, must follow the option.
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isStream())
            continue;
        ++streams;
        QPDFObjectHandle filter = object.getDict().getKey("/Filter");
        // A filter given as an array is not a name, so it counts as uncompressed here.
        const bool flate = filter.isName() && filter.getName() == "/FlateDecode";
        QVERIFY2(flate == compressed, qPrintable(QString::fromStdString(object.getDict().unparse())));
    }
    // At least one stream must exist, or the loop above would pass on nothing.
    QVERIFY(streams > 0);
    QVERIFY(pdfText(path).contains(frenchWords));
}

void TestPdfWriter::encryption_data()
{
    QTest::addColumn<QString>("userPassword");
    QTest::addColumn<QString>("ownerPassword");
    QTest::addColumn<bool>("allowPrint");
    QTest::addColumn<bool>("allowCopy");

    // Rows cover a user password alone, an owner password alone, and both, each with printing or
    // copying withheld in turn.
    QTest::newRow("user password") << "lecture"
                                   << "" << true << true;
    QTest::newRow("user password alone, no printing") << "lecture"
                                                      << "" << false << true;
    QTest::newRow("user password alone, no copying") << "lecture"
                                                     << "" << true << false;
    QTest::newRow("owner password only") << ""
                                         << "patron" << true << true;
    QTest::newRow("both, no printing") << "lecture"
                                       << "patron" << false << true;
    QTest::newRow("both, no copying") << "lecture"
                                      << "patron" << true << false;
}

void TestPdfWriter::encryption()
{
    QFETCH(QString, userPassword);
    QFETCH(QString, ownerPassword);
    QFETCH(bool, allowPrint);
    QFETCH(bool, allowCopy);
    PdfExportOptions options;
    options.userPassword = userPassword;
    options.ownerPassword = ownerPassword;
    options.allowPrint = allowPrint;
    options.allowCopy = allowCopy;
    const QString path = writeDefault(options);
    QVERIFY(!path.isEmpty());
    QVERIFY(readFile(path).startsWith("%PDF-1.5"));

    // What a reader of the file has: the user password when there is one.
    const QString password = userPassword.isEmpty() ? ownerPassword : userPassword;
    const ToolResult shown = runTool(
        QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=") + password, path});
    // The show-encryption report is parsed for its revision, password role and permission lines.
    QVERIFY2(shown.exitCode == 0, qPrintable(shown.output));
    // RC4 with a 128-bit key: revision 3.
    QVERIFY2(shown.output.contains(QStringLiteral("R = 3")), qPrintable(shown.output));
    {
        // RC4 (/V 2) with a 128-bit key, as PDF 1.5 allows; qpdf would write no encryption at all for AES.
        QPDF pdf;
        pdf.processFile(path.toLocal8Bit().constData(), password.toUtf8().constData());
        QVERIFY(pdf.isEncrypted());
        QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
        QCOMPARE(QString::fromStdString(encrypt.getKey("/Filter").getName()), QStringLiteral("/Standard"));
        QCOMPARE(encrypt.getKey("/V").getIntValue(), 2);
        QCOMPARE(encrypt.getKey("/R").getIntValue(), 3);
        QCOMPARE(encrypt.getKey("/Length").getIntValue(), 128);
    }
    if (!userPassword.isEmpty()) {
        // The user password must not also be the owner password, or the restrictions would not bind its holder.
        QVERIFY2(shown.output.contains(QStringLiteral("Supplied password is user password")), qPrintable(shown.output));
        QVERIFY2(!shown.output.contains(QStringLiteral("Supplied password is owner password")),
                 qPrintable(shown.output));
    }
    // The report line for printing must match allowPrint, and the extraction line below must match
    // allowCopy.
    QVERIFY2(shown.output.contains(QStringLiteral("print high resolution: ") +
                                   (allowPrint ? QStringLiteral("allowed") : QStringLiteral("not allowed"))),
             qPrintable(shown.output));
    QVERIFY2(shown.output.contains(QStringLiteral("extract for any purpose: ") +
                                   (allowCopy ? QStringLiteral("allowed") : QStringLiteral("not allowed"))),
             qPrintable(shown.output));

    // A check without any password tells whether the file opens for everyone.
    const ToolResult withoutPassword = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    if (userPassword.isEmpty()) {
        // Opens for everyone, but the restrictions are still encrypted in.
        QVERIFY2(withoutPassword.exitCode == 0, qPrintable(withoutPassword.output));
        QVERIFY(withoutPassword.output.contains(QStringLiteral("R = 3")));
    } else {
        QVERIFY2(withoutPassword.exitCode != 0, qPrintable(withoutPassword.output));
        // With a user password, qpdf refuses the file and says the password is invalid.
        QVERIFY2(withoutPassword.output.contains(QStringLiteral("invalid password")),
                 qPrintable(withoutPassword.output));
        const ToolResult withPassword = runTool(
            QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=") + userPassword, path});
        QVERIFY2(withPassword.exitCode == 0, qPrintable(withPassword.output));
        // Text extraction with the user password must recover the French words.
        QVERIFY2(pdfText(path, userPassword).contains(frenchWords), "the text does not come back with the password");
    }
}

void TestPdfWriter::replacesExistingFile()
{
    const QString path = m_dir->filePath(QStringLiteral("out.pdf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Content that is not a PDF, which the writer must replace.
        old.write("not a pdf at all");
    }
    QString error;
    QVERIFY2(PdfWriter::writeFile(path, wordPages(), {}, exportTime, &error), qPrintable(error));
    QVERIFY(readFile(path).startsWith("%PDF-1.5"));
    // Only out.pdf remains, so writing over the old file leaves no other file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});
}

void TestPdfWriter::failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("folder is a file") << "folder is a file";
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("disk full") << "disk full";
}

void TestPdfWriter::failureKeepsOldFile()
{
    QFETCH(QString, failure);
    // Known old content, compared byte for byte after the failed write.
    const QByteArray oldContent("%PDF-1.5 the good old certificate");
    QString folder = m_dir->filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    const QString oldPath = folder + QStringLiteral("/mes.pdf");
    {
        QFile old(oldPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(oldContent);
    }
    QString target = oldPath;
    rlimit previousLimit{};
    std::optional<FilePermissionsEnforced> enforced;
    if (failure == QLatin1String("folder is a file")) {
        // Treats the existing file as a folder, so the writer cannot create anything at that path.
        target = oldPath + QStringLiteral("/mes.pdf");
    } else if (failure == QLatin1String("read-only folder")) {
        // Removes the owner's write permission on the folder, then probes whether writing is
        // really refused.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        enforced.emplace();
        QFile probe(folder + QStringLiteral("/probe"));
        // When the probe file can still be created, the probe is deleted and permissions are
        // restored before skipping, so the folder can still be removed afterwards.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            enforced.reset();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user may write into read-only folders");
        }
    } else {
        // Any write past 1000 bytes fails, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previousLimit);
        rlimit small = previousLimit;
        // The soft limit drops to 1000 bytes while the hard limit stays as it was, so the limit
        // can be raised again below.
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
    }

    QString error;
    const bool written = PdfWriter::writeFile(target, wordPages(), {}, exportTime, &error);

    // The size limit and folder permissions are restored before any check, since a failed QVERIFY
    // returns at once and would leave them in force.
    if (failure == QLatin1String("disk full"))
        setrlimit(RLIMIT_FSIZE, &previousLimit);
    enforced.reset();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    // The error message must name the file.
    QVERIFY2(error.contains(QStringLiteral("mes.pdf")), qPrintable(error));
    QCOMPARE(readFile(oldPath), oldContent);
    // Only mes.pdf is left in the folder, with its old content, whatever the failure.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("mes.pdf")}); // no leftovers
}

void TestPdfWriter::companionTool()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    {
        // The store lives only inside this block and is destroyed before the other program opens
        // the database.
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(17), &error) && saveWorkshopIdentity(store, &error),
                 qPrintable(error.text()));
    }
    const QString path = db.directory() + QStringLiteral("/certificat.pdf");
    const ToolResult run =
        runTool(QStringLiteral(GPL_ATTEST_DB_PATH), {QStringLiteral("certificate"), QStringLiteral("17-2020"), path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(readFile(path).startsWith("%PDF-1.5"));
    const ToolResult check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    const QMap<QString, QString> info = pdfInfo(path);
    QCOMPARE(info.value(QStringLiteral("Author")), QStringLiteral("FastReport"));
    // The file written by that program carries the same fixed Author and two pages.
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    // Both pages, with the record's values (an unknown number writes nothing: TestCertificateCommand).
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("ATTESTATION D'INSTALLATION")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("الضمان")), qPrintable(text));
    // OWNER 17 is the owner text expected in the PDF for sample record 17.
    QVERIFY2(text.contains(QStringLiteral("OWNER 17")), qPrintable(text));
}

GPL_TEST_MAIN(TestPdfWriter)
#include "TestPdfWriter.moc"
