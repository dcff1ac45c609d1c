#include "PdfTestTools.h"
#include "TestDatabase.h"
#include "ToolRunner.h"
#include "document/CertificateFonts.h"
#include "records/AttestationRecord.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

/// Saves the record and a whole workshop identity in the working directory's database.
bool saveRecord(const AttestationRecord& record, QString* error)
{
    SqlCipherStore store;
    DbError failure;
    const bool saved = store.insertRecord(record, &failure) &&
                       store.writeIdentity({{QStringLiteral("name"), QStringLiteral("BENMOUSSA ABDELKADER")},
                                            {QStringLiteral("name_ar"), QStringLiteral("ورشة بن موسى")},
                                            {QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2019")},
                                            {QStringLiteral("town"), QStringLiteral("Constantine")}},
                                           &failure);
    if (!saved)
        *error = failure.text();
    return saved;
}

/// The companion tool's certificate of number written to pdfPath, under a system language of its own and with
/// no display, as a script on a server would run it.
ToolResult writeCertificate(const QString& number, const QString& pdfPath, const QString& systemLocale)
{
    return ToolRun{QStringLiteral(GPL_ATTEST_DB_PATH),
                   {QStringLiteral("certificate"), number, pdfPath},
                   {},
                   {{QStringLiteral("LC_ALL"), systemLocale},
                    {QStringLiteral("LANG"), systemLocale},
                    {QStringLiteral("LANGUAGE"), QString()},
                    {QStringLiteral("HOME"), QDir::current().filePath(QStringLiteral("home"))},
                    {QStringLiteral("XDG_DATA_HOME"), QString()},
                    {QStringLiteral("XDG_CONFIG_HOME"), QString()},
                    {QStringLiteral("GPL_ATTEST_DATABASE"), QString()},
                    {QStringLiteral("DISPLAY"), QString()},
                    {QStringLiteral("WAYLAND_DISPLAY"), QString()}},
                   0,
                   false}
        .run();
}

/// Extracted text as compared: canonical composition (the order of stacked marks does not matter), without the
/// direction marks and tabs the readers add. The certificate draws lam-alef and the word Allah each as the one
/// character of its ligature, which reads as its letters.
QString comparable(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Format)
            continue;
        const bool ligature = c.unicode() == 0xFDF2 || (c.unicode() >= 0xFEF5 && c.unicode() <= 0xFEFC);
        kept.append(ligature ? QString(c).normalized(QString::NormalizationForm_KC)
                             : QString(c == QLatin1Char('\t') ? QLatin1Char(' ') : c));
    }
    return kept.normalized(QString::NormalizationForm_C);
}

/// The pages of a PDF file drawn at 100 per inch, first page first; empty when pdftoppm fails.
QList<QImage> pageImages(const QString& pdfPath)
{
    const QString prefix = pdfPath + QStringLiteral("-page");
    if (PdfTestTools::runTool(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdfPath, prefix})
            .exitCode != 0)
        return {};
    QList<QImage> pages;
    for (int page = 1;; ++page) {
        QImage image(prefix + QStringLiteral("-%1.png").arg(page));
        if (image.isNull())
            break;
        pages.append(image.convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

} // namespace

class TestCertificateTextLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyGlyphKeepsItsCharacters_data();
    void everyGlyphKeepsItsCharacters();
    void samePagesInEverySystemLanguage();
    void fixedFacesCoverTheSymbols_data();
    void fixedFacesCoverTheSymbols();
};

void TestCertificateTextLayer::everyGlyphKeepsItsCharacters_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QList<int>>("popplerPages"); // the pages pdftotext reads the owner whole on

    // The shaper draws shadda with a vowel as one glyph that no character maps to, and each mark inside its
    // letter, where poppler's ordering by position would read it before the letter.
    QTest::newRow("shadda and fatha") << QStringLiteral("مَّ") << QList<int>{2};
    QTest::newRow("vowelled name") << QStringLiteral("مُحَمَّد") << QList<int>{1, 2};
    QTest::newRow("name with Allah") << QStringLiteral("عبد الله") << QList<int>{1, 2};
    QTest::newRow("vowelled full name") << QStringLiteral("مُحَمَّد بن عبد الله") << QList<int>{1, 2};
    QTest::newRow("vowels on every letter") << QStringLiteral("عَلِيّ بْنُ مُوسَى") << QList<int>{2};
}

void TestCertificateTextLayer::everyGlyphKeepsItsCharacters()
{
    QFETCH(QString, owner);
    QFETCH(QList<int>, popplerPages);
    TestDatabase database;
    QVERIFY(database.isValid());
    AttestationRecord record = TestDatabase::sampleRecord(7);
    record.owner = owner;
    QString error;
    QVERIFY2(saveRecord(record, &error), qPrintable(error));
    const QString pdfPath = database.directory() + QStringLiteral("/certificate.pdf");
    const ToolResult written = writeCertificate(record.certificateNumber, pdfPath, QStringLiteral("fr_FR.UTF-8"));
    QVERIFY2(written.exitCode == 0, qPrintable(written.all()));

    // The owner prints on both pages. pdfminer reads glyphs in the order drawn and finds it whole on each;
    // pdftotext orders them by place, and on the French page leaves the marks of a line's last Arabic letter
    // before it: the owner of one vowelled letter reads whole on the Arabic page.
    for (const int page : std::as_const(popplerPages)) {
        const QString poppler =
            comparable(PdfTestTools::runTool(QStringLiteral("pdftotext"),
                                             {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                              QString::number(page), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                              pdfPath, QStringLiteral("-")})
                           .output);
        QVERIFY2(poppler.contains(comparable(owner)),
                 qPrintable(QStringLiteral("pdftotext reads on page %1:\n%2").arg(page).arg(poppler)));
    }
    const PdfTestTools::ToolResult miner = PdfTestTools::runTool(QStringLiteral("pdf2txt"), {pdfPath});
    QVERIFY2(miner.exitCode == 0, qPrintable(miner.output));
    const QString minerText = comparable(miner.output);
    QVERIFY2(minerText.count(comparable(owner)) == 2, qPrintable(QStringLiteral("pdfminer reads:\n") + minerText));
}

void TestCertificateTextLayer::samePagesInEverySystemLanguage()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    AttestationRecord record = TestDatabase::sampleRecord(9);
    // Characters that neither Liberation nor Noto Naskh Arabic has, on both pages.
    record.owner = QStringLiteral("BENALI Ⅻ ✓ ∅ ☎");
    record.make = QStringLiteral("RENAULT ✓");
    record.tankMake = QStringLiteral("∅ 60 L ☎");
    QString error;
    QVERIFY2(saveRecord(record, &error), qPrintable(error));

    QList<QImage> reference;
    for (const char* locale : {"fr_FR.UTF-8", "ar_DZ.UTF-8", "en_US.UTF-8", "C"}) {
        const QString pdfPath = database.directory() + QStringLiteral("/certificate-%1.pdf").arg(locale);
        const ToolResult written = writeCertificate(record.certificateNumber, pdfPath, QString::fromLatin1(locale));
        QVERIFY2(written.exitCode == 0, qPrintable(written.all()));
        const QList<QImage> pages = pageImages(pdfPath);
        QCOMPARE(pages.size(), 2);
        if (reference.isEmpty()) {
            reference = pages;
            continue;
        }
        for (int page = 0; page < 2; ++page)
            QVERIFY2(pages.at(page) == reference.at(page),
                     qPrintable(QStringLiteral("page %1 under %2 differs from fr_FR.UTF-8").arg(page + 1).arg(locale)));
    }
}

void TestCertificateTextLayer::fixedFacesCoverTheSymbols_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("covered");

    QTest::newRow("Latin letter") << uint(U'é') << true;
    QTest::newRow("Arabic letter") << uint(U'ي') << true;
    QTest::newRow("Roman numeral twelve") << uint(U'Ⅻ') << true;
    QTest::newRow("check mark") << uint(U'✓') << true;
    QTest::newRow("empty set") << uint(U'∅') << true;
    QTest::newRow("telephone") << uint(U'☎') << true;
    QTest::newRow("Chinese") << uint(U'中') << false;
    QTest::newRow("private use") << uint(0xE000) << false;
}

void TestCertificateTextLayer::fixedFacesCoverTheSymbols()
{
    QFETCH(uint, character);
    QFETCH(bool, covered);
    for (const auto typeface : {CertificateTemplate::Typeface::Serif, CertificateTemplate::Typeface::Sans})
        QCOMPARE(CertificateFonts::covers(char32_t(character), typeface), covered);
}

QTEST_MAIN(TestCertificateTextLayer)
#include "TestCertificateTextLayer.moc"
