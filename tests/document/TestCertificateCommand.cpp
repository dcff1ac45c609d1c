#include "PdfLayoutText.h"
#include "PdfTestTools.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
#include "document/Certificate.h"
#include "document/CertificateTemplate.h"
#include "document/CertificateText.h"
#include "records/DayCount.h"
#include "records/WorkshopIdentity.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <optional>

using CertificateTemplate::PageObject;

namespace {

struct CommandResult
{
    int exitCode = -1;
    QString errorOutput;
};

/// Runs the companion tool in the working directory with no display and no platform chosen, as a script on a
/// server would, with a home folder of its own below the working directory (empty: no data folder database).
/// options come before the command, as a user may write them (`--database FILE certificate ...`).
CommandResult runCertificateCommand(const QString& number, const QString& pdfPath, const QStringList& options = {},
                                    const QString& systemLocale = QStringLiteral("fr_FR.UTF-8"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("LC_ALL"), systemLocale);
    environment.insert(QStringLiteral("LANG"), systemLocale);
    environment.insert(QStringLiteral("HOME"), QDir::current().filePath(QStringLiteral("home")));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("GPL_ATTEST_DATABASE"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GPL_ATTEST_DB_PATH),
                  options + QStringList{QStringLiteral("certificate"), number, pdfPath});
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QString normalised(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

/// The object of the page whose box holds the word and whose text contains it, if any.
std::optional<PageObject> objectHolding(int page, const PdfLayoutText::Word& word, const CertificateRecord& record,
                                        const WorkshopIdentity& identity)
{
    const QPointF origin(CertificateTemplate::marginPx, CertificateTemplate::marginPx);
    for (const PageObject& object : Certificate::placedObjects(page, identity)) {
        if (object.kind != PageObject::Kind::Text)
            continue;
        // A value that needs its room is drawn there.
        const QRectF box = Certificate::placeText(page, object, record).box.translated(origin);
        const bool inside = box.top() <= word.box.center().y() && word.box.center().y() <= box.bottom() &&
                            box.left() - 1 <= word.box.left() && word.box.right() <= box.right() + 1;
        if (inside && normalised(CertificateText::objectText(object, record)).contains(normalised(word.text)))
            return object;
    }
    return std::nullopt;
}

/// Only the letters and digits of text.
QString lettersOf(const QString& text)
{
    QString letters;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            letters.append(c);
    }
    return letters;
}

QStringList wordsOf(const PdfLayoutText::Page& page)
{
    QStringList words;
    for (const PdfLayoutText::Line& line : page.lines) {
        for (const PdfLayoutText::Word& word : line.words)
            words.append(normalised(word.text));
    }
    return words;
}

} // namespace

class TestCertificateCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesBothPagesWithWordsInTheirBoxes();
    void textLayerHoldsEveryWordWithoutTabs();
    void datesInEverySystemLanguage_data();
    void datesInEverySystemLanguage();
    void unknownNumberWritesNothing();
    void valuesCutShortAreNamedOnStandardError_data();
    void valuesCutShortAreNamedOnStandardError();
    void databaseOptionBeforeTheCommand();
    void databaseFailureWritesNothing();
};

void TestCertificateCommand::writesBothPagesWithWordsInTheirBoxes()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    const AttestationRecord stored = TestDatabase::sampleRecord(12);
    // The footer prints only with a web address. A name that fits the signature's box: one that wraps into the
    // room below it is followed by its own test.
    const QMap<QString, QString> changes{{QStringLiteral("name"), QStringLiteral("BENALI")},
                                         {QStringLiteral("web"), QStringLiteral("www.atelier.dz")}};
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(stored, &error) && saveWorkshopIdentity(store, &error, changes),
                 qPrintable(error.text()));
    }
    const WorkshopIdentity identity = workshopIdentity(changes);
    const CertificateRecord record(stored);
    const QString pdfPath = database.directory() + QStringLiteral("/certificate.pdf");

    const CommandResult result = runCertificateCommand(stored.certificateNumber, pdfPath);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));

    QList<PdfLayoutText::Page> pages;
    QString error;
    QVERIFY2(PdfLayoutText::read(pdfPath, &pages, &error), qPrintable(error));
    QCOMPARE(pages.size(), 2);
    for (const PdfLayoutText::Page& page : pages) {
        QVERIFY2(qAbs(page.size.width() - 793.7) < 1 && qAbs(page.size.height() - 1122.5) < 1,
                 "the pages are not A4 portrait");
    }

    for (int page = 0; page < 2; ++page) {
        int words = 0;
        for (const PdfLayoutText::Line& line : pages.at(page).lines) {
            for (const PdfLayoutText::Word& word : line.words) {
                ++words;
                QVERIFY2(objectHolding(page, word, record, identity),
                         qPrintable(QStringLiteral("page %1: \"%2\" at %3,%4 lies in no box that shows it")
                                        .arg(page + 1)
                                        .arg(word.text)
                                        .arg(word.box.x())
                                        .arg(word.box.y())));
            }
        }
        QVERIFY(words > 40);
    }

    // The values a reader looks for, and the Arabic words, come back out of the file.
    const QStringList page1 = wordsOf(pages.at(0));
    const QStringList page2 = wordsOf(pages.at(1));
    QVERIFY(page1.contains(QStringLiteral("ATTESTATION")));
    QString page2Text;
    QVERIFY2(PdfLayoutText::readPlain(pdfPath, 2, &page2Text, &error), qPrintable(error));
    page2Text = normalised(page2Text);
    // Lam-alef included, in its order: "العلامة", not "العالمة".
    for (const char* arabic :
         {"إن هذه الشهادة ذات مسؤولية محدودة", "إمضاء و ختم المركب المعتمد", "العلامة", "الآتية", "إعلاناتك"})
        QVERIFY2(page2Text.contains(QString::fromUtf8(arabic)), arabic);
    QCOMPARE(page1.count(QStringLiteral("15/01/2020")), 2);
    QVERIFY(page1.contains(QStringLiteral("14/02/2020")));
    QVERIFY(page1.contains(stored.certificateNumber));
    QVERIFY(page2.contains(QStringLiteral("13/01/2021")));
    QVERIFY(!page2.contains(stored.certificateNumber));
}

void TestCertificateCommand::textLayerHoldsEveryWordWithoutTabs()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    AttestationRecord stored = TestDatabase::sampleRecord(12);
    stored.owner = QStringLiteral("محمد الأمين بن عبد الله");
    stored.make = QStringLiteral("شركة SONATRACH فرع 16");
    const QMap<QString, QString> changes = {
        {QStringLiteral("name"), QStringLiteral("ABDELKADER BENMOUSSA")},
        {QStringLiteral("name_ar"), QStringLiteral("ورشة عبد الله")},
        {QStringLiteral("phone"), QStringLiteral("0550 12 34 56")},
        {QStringLiteral("address_ar"), QStringLiteral("حي الأمير، قسنطينة")},
        {QStringLiteral("web"), QStringLiteral("www.atelier.dz")},
    };
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(stored, &error), qPrintable(error.text()));
        QVERIFY2(saveWorkshopIdentity(store, &error, changes), qPrintable(error.text()));
    }
    const WorkshopIdentity identity = workshopIdentity(changes);
    const CertificateRecord record(stored);
    const QString pdfPath = database.directory() + QStringLiteral("/certificate.pdf");
    const CommandResult result = runCertificateCommand(stored.certificateNumber, pdfPath);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));

    // Every word that a page shows comes out of that page's text, after NFKC (lam-alef and Allah are each
    // one character there).
    for (int page = 0; page < 2; ++page) {
        QString extracted;
        QString error;
        QVERIFY2(PdfLayoutText::readPlain(pdfPath, page + 1, &extracted, &error), qPrintable(error));
        QVERIFY2(!extracted.contains(QLatin1Char('\t')), "pdftotext finds a tab");
        // Punctuation and spaces of a right-to-left line stand where the line's direction puts them, and
        // pdftotext adds its own directional marks: the letters and digits of each word are compared, in order.
        extracted = lettersOf(normalised(extracted));
        for (const Certificate::TextLine& line : Certificate::textLines(page, record, identity)) {
            QString shown = line.text;
            for (const char16_t mark : {u'\u2066', u'\u2069'})
                shown.remove(QChar(mark));
            for (const QString& word : shown.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                QVERIFY2(extracted.contains(lettersOf(normalised(word))),
                         qPrintable(QStringLiteral("page %1, %2: \"%3\" not in the text layer")
                                        .arg(page + 1)
                                        .arg(line.objectName, word)));
        }
    }
    QVERIFY(normalised(PdfTestTools::pdfText(pdfPath)).contains(QStringLiteral("عبد الله")));

    // pdfminer reads the character maps as they are, without rebuilding spaces from the gaps.
    const PdfTestTools::ToolResult miner = PdfTestTools::runTool(QStringLiteral("pdf2txt"), {pdfPath});
    QVERIFY2(miner.exitCode == 0, qPrintable(miner.output));
    QVERIFY2(!miner.output.contains(QLatin1Char('\t')), "pdfminer finds a tab");
    QVERIFY2(normalised(miner.output).contains(QStringLiteral("محمد الأمين بن عبد الله")), qPrintable(miner.output));
}

void TestCertificateCommand::datesInEverySystemLanguage_data()
{
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QStringList>("page1"); // issue date, start and end of validity, in page order
    QTest::addColumn<QStringList>("page2"); // start and end of the guarantee

    const QStringList afternoon = {QStringLiteral("15/01/2020 14:45:00"), QStringLiteral("15/01/2020 14:45:00"),
                                   QStringLiteral("14/02/2020 14:45:00")};
    const QStringList midnight = {QStringLiteral("15/01/2020"), QStringLiteral("15/01/2020"),
                                  QStringLiteral("14/02/2020")};
    const QStringList guarantee = {QStringLiteral("15/01/2020"), QStringLiteral("13/01/2021")};
    for (const char* locale : {"fr_FR.UTF-8", "ar_DZ.UTF-8", "ar_SA.UTF-8", "en_US.UTF-8", "C"}) {
        QTest::addRow("%s afternoon", locale) << locale << QTime(14, 45, 0) << afternoon << guarantee;
        QTest::addRow("%s midnight", locale) << locale << QTime(0, 0) << midnight << guarantee;
    }
}

void TestCertificateCommand::datesInEverySystemLanguage()
{
    QFETCH(QString, systemLocale);
    QFETCH(QTime, time);
    QFETCH(QStringList, page1);
    QFETCH(QStringList, page2);

    TestDatabase database;
    QVERIFY(database.isValid());
    AttestationRecord stored = TestDatabase::sampleRecord(12);
    stored.startDate = DayCount::fromDateTime(QDateTime(QDate(2020, 1, 15), time));
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(stored, &error) && saveWorkshopIdentity(store, &error), qPrintable(error.text()));
    }
    const QString pdfPath = database.directory() + QStringLiteral("/certificate.pdf");
    const CommandResult result = runCertificateCommand(stored.certificateNumber, pdfPath, {}, systemLocale);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));

    QList<PdfLayoutText::Page> pages;
    QString error;
    QVERIFY2(PdfLayoutText::read(pdfPath, &pages, &error), qPrintable(error));
    QCOMPARE(pages.size(), 2);
    // Each date, with its time, whole on its line: found in the lines of the page in order.
    const auto datesOf = [](const PdfLayoutText::Page& page) {
        // The record's dates; the regulation's date in the fixed sentence is of another century.
        static const QRegularExpression date(QStringLiteral(R"(\d\d/\d\d/20\d\d( \d\d:\d\d:\d\d)?)"));
        // The words as a reader takes them: row by row, left to right (a row mixes sizes, which the
        // extraction may give out of order).
        QList<PdfLayoutText::Word> words;
        for (const PdfLayoutText::Line& line : page.lines)
            words.append(line.words);
        std::sort(words.begin(), words.end(), [](const PdfLayoutText::Word& a, const PdfLayoutText::Word& b) {
            return a.box.center().y() < b.box.center().y();
        });
        QStringList rows;
        for (qsizetype start = 0; start < words.size();) {
            qsizetype end = start + 1;
            while (end < words.size() && words.at(end).box.center().y() - words.at(start).box.center().y() < 4)
                ++end;
            QList<PdfLayoutText::Word> row = words.mid(start, end - start);
            std::sort(row.begin(), row.end(), [](const PdfLayoutText::Word& a, const PdfLayoutText::Word& b) {
                return a.box.left() < b.box.left();
            });
            QStringList texts;
            for (const PdfLayoutText::Word& word : std::as_const(row))
                texts.append(word.text);
            rows.append(texts.join(QLatin1Char(' ')));
            start = end;
        }
        QStringList found;
        for (const QString& row : std::as_const(rows)) {
            for (const QRegularExpressionMatch& match : date.globalMatch(row))
                found.append(match.captured());
        }
        return found;
    };
    QCOMPARE(datesOf(pages.at(0)), page1);
    QCOMPARE(datesOf(pages.at(1)), page2);
    // No marker of the afternoon or the morning, in any language, is left on the page.
    QString text;
    QVERIFY2(PdfLayoutText::readPlain(pdfPath, 1, &text, &error), qPrintable(error));
    for (const QString& marker : {QStringLiteral("PM"), QStringLiteral("AM"), QStringLiteral("م"), QStringLiteral("ص")})
        QVERIFY2(!text.contains(QLatin1Char(' ') + marker + QLatin1Char('\n')), qPrintable(text));
}

// Without a display the tool still draws offscreen when the command is not its first argument.
void TestCertificateCommand::databaseOptionBeforeTheCommand()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    const AttestationRecord stored = TestDatabase::sampleRecord(12);
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(stored, &error) && saveWorkshopIdentity(store, &error), qPrintable(error.text()));
    }
    const QString pdfPath = database.directory() + QStringLiteral("/certificate.pdf");
    const CommandResult result = runCertificateCommand(
        stored.certificateNumber, pdfPath,
        {QStringLiteral("--database"), database.directory() + QStringLiteral("/gpl_database.mdb")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QVERIFY(QFileInfo(pdfPath).size() > 0);
}

void TestCertificateCommand::unknownNumberWritesNothing()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(12), &error), qPrintable(error.text()));
    }
    const QString pdfPath = database.directory() + QStringLiteral("/certificate.pdf");
    // Numbers are compared exactly: a trailing space makes another number.
    for (const QString& number : {QStringLiteral("404-2020"), QStringLiteral("12-2020 ")}) {
        // Under an English system language: the tool's English message is the one read here.
        const CommandResult result = runCertificateCommand(number, pdfPath, {}, QStringLiteral("en_US.UTF-8"));
        QVERIFY2(result.exitCode > 0, qPrintable(number));
        QVERIFY2(result.errorOutput.contains(QStringLiteral("no record with the number ") + number),
                 qPrintable(result.errorOutput));
        QVERIFY2(!QFile::exists(pdfPath), qPrintable(number));
    }
}

void TestCertificateCommand::valuesCutShortAreNamedOnStandardError_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QStringList>("warnings");
    const QString lead = QStringLiteral("gpl-attest-db: warning: Appart (Appartenant) on page %1 will not print whole");
    // Too long for its box at the smallest size, whatever the pages' measurement.
    QTest::newRow("too long") << QString(200, QLatin1Char('W')) << QStringList{lead.arg(1), lead.arg(2)};
    QTest::newRow("prints whole") << QStringLiteral("BENALI KARIM") << QStringList();
}

void TestCertificateCommand::valuesCutShortAreNamedOnStandardError()
{
    QFETCH(QString, owner);
    QFETCH(QStringList, warnings);
    TestDatabase database;
    QVERIFY(database.isValid());
    AttestationRecord stored = TestDatabase::sampleRecord(12);
    stored.owner = owner;
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(stored, &error), qPrintable(error.text()));
        QVERIFY2(store.writeIdentity({{QStringLiteral("name"), QStringLiteral("BENMOUSSA")},
                                      {QStringLiteral("name_ar"), QStringLiteral("بن موسى")},
                                      {QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2019")},
                                      {QStringLiteral("town"), QStringLiteral("Batna")}},
                                     &error),
                 qPrintable(error.text()));
    }
    const QString pdfPath = database.directory() + QStringLiteral("/certificate.pdf");
    const CommandResult result =
        runCertificateCommand(stored.certificateNumber, pdfPath, {}, QStringLiteral("en_US.UTF-8"));
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QVERIFY2(QFileInfo(pdfPath).size() > 0, "the certificate was not written");
    QStringList cutLines;
    for (const QString& line : result.errorOutput.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("will not print whole")))
            cutLines << line;
    }
    QCOMPARE(cutLines, warnings);
}

void TestCertificateCommand::databaseFailureWritesNothing()
{
    TestDatabase noDatabase(TestDatabase::Content::NoDatabase);
    QVERIFY(noDatabase.isValid());
    const QString pdfPath = noDatabase.directory() + QStringLiteral("/certificate.pdf");
    const CommandResult result = runCertificateCommand(QStringLiteral("1-2020"), pdfPath);
    QVERIFY(result.exitCode > 0);
    // The message names the file it could not open: with none in the working directory, the data folder's,
    // as the program would look for it.
    QVERIFY2(result.errorOutput.contains(noDatabase.directory() +
                                         QStringLiteral("/home/.local/share/gpl-attest/gpl_database.mdb")),
             qPrintable(result.errorOutput));
    QVERIFY(!QFile::exists(pdfPath));
}

GPL_TEST_MAIN(TestCertificateCommand)
#include "TestCertificateCommand.moc"
