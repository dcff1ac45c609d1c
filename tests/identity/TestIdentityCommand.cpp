/*
 * Tests the gpl-attest-db tool's identity and certificate commands by running it as a separate
 * process, and tests WorkshopIdentity and PreparedDocument directly. runTool wraps most runs with
 * the built tool's path and strips Qt's QStandardPaths notes from the error output, so errors can
 * be compared whole. identityLines builds the listing the identity command prints, and
 * storedIdentity reads the identity back through the program's own SqlCipherStore to confirm what
 * the tool wrote. Tests that use the tool or the store first create a TestDatabase and check it is
 * valid. Identity refusals are checked as all-or-nothing: exit code 1, nothing on standard output,
 * a message starting "gpl-attest-db: ", and the stored identity unchanged.
 */
#include "PdfLayoutText.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
#include "ToolRunner.h"
#include "document/Certificate.h"
#include "output/PreparedDocument.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Calls the two-argument runner with the built tool's path. Only lines starting "QStandardPaths: "
// are dropped; splitting and joining on the newline keeps every other line, and a trailing
// newline, as it was.
ToolResult runTool(const QStringList& arguments)
{
    ToolResult result = runTool(QStringLiteral(GPL_ATTEST_DB_PATH), arguments);
    // Setting the identity measures it with the certificate's fonts: Qt's paint system may add a note about the
    // session (no runtime folder on a bare machine), which is not the tool's own output.
    QStringList errorLines = result.errorOutput.split(QLatin1Char('\n'));
    errorLines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("QStandardPaths: ")); });
    result.errorOutput = errorLines.join(QLatin1Char('\n'));
    return result;
}

// Builds the expected output of the identity command: one key=value line per key, in
// WorkshopIdentity::keys() order, with an empty value for any key absent from changes. So
// identityLines({}) is every key followed by "=" alone.
QString identityLines(const QMap<QString, QString>& changes)
{
    QString text;
    for (const QString& key : WorkshopIdentity::keys())
        text += key + QLatin1Char('=') + changes.value(key) + QLatin1Char('\n');
    return text;
}

// Reads through the program's store rather than the tool. On failure it warns and returns whatever
// identity holds, so the caller's comparisons report the difference.
WorkshopIdentity storedIdentity()
{
    SqlCipherStore store;
    WorkshopIdentity identity;
    DbError error;
    if (!store.readIdentity(&identity, &error))
        qWarning("%s", qPrintable(error.text()));
    return identity;
}

/// The example workshop's values: none of them may reach a page unless the workshop typed it.
const QStringList exampleValues{QStringLiteral("VARNEK"), QStringLiteral("فارنيك"), QStringLiteral("27/GPL.C/2015"),
                                QStringLiteral("Durizura"), QStringLiteral("3000 DA")};

} // namespace

class TestIdentityCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsNothingThenWhatWasSet();
    void realisticIdentityIsAccepted();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void refusalNamesKeyLabelAndPlace_data();
    void refusalNamesKeyLabelAndPlace();
    void keysCutShortNameWhatOverflows_data();
    void keysCutShortNameWhatOverflows();
    void unsetKeysPrintNothing();
    void certificateWaitsForTheSavedIdentity();
    void preparedReportKeepsItsIdentity();
    void preparedReportWithoutIdentityNamesNoWorkshop();
};

// On a fresh database the listing first has every key empty, none filled from the example
// workshop. Then five keys set in one call are listed and read back by the store.
void TestIdentityCommand::printsNothingThenWhatWasSet()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    // Never set: every key reads empty, none as the example workshop's.
    ToolResult result = runTool({QStringLiteral("identity")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QCOMPARE(result.output, identityLines({}));

    const QMap<QString, QString> changes{{QStringLiteral("name"), QStringLiteral("ATELIER BEN ALI")},
                                         {QStringLiteral("name_ar"), QStringLiteral("ورشة بن علي")},
                                         {QStringLiteral("address_ar"), QStringLiteral("12 شارع الحرية، وهران")},
                                         {QStringLiteral("phone"), QStringLiteral("041 00 00 00")},
                                         {QStringLiteral("web"), QStringLiteral("a=b.example")}};
    QStringList arguments{QStringLiteral("identity")};
    // QMap iterates in key order. The listing's order comes from keys(), so the order of the
    // arguments does not change the expected output.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        arguments << it.key() + QLatin1Char('=') + it.value();
    result = runTool(arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QCOMPARE(result.output, identityLines(changes));
    // The program's own store reads the same values.
    const WorkshopIdentity identity = storedIdentity();
    QCOMPARE(identity.web(), QStringLiteral("a=b.example")); // only the first "=" separates
    QCOMPARE(identity.nameArabic(), QStringLiteral("ورشة بن علي"));
    // Of the four keys a certificate requires, name and name_ar were set here, which leaves
    // approval and town missing, in that order.
    QCOMPARE(identity.missingKeys(), (QStringList{"approval", "town"}));
}

void TestIdentityCommand::realisticIdentityIsAccepted()
{
    // Two telephones and an e-mail address as a workshop has them: the identity block prints them whole.
    TestDatabase database;
    QVERIFY(database.isValid());
    // The same map drives both the arguments and the expected listing, so the two telephones and
    // the e-mail address must come back unchanged.
    const QMap<QString, QString> values =
        workshopIdentityValues({{QStringLiteral("phone"), QStringLiteral("035 68 12 34 / 0661 23 45 67")},
                                {QStringLiteral("email"), QStringLiteral("atelier.benmoussa.gplc@gmail.com")},
                                {QStringLiteral("address_ar"), QStringLiteral("حي 500 مسكن، برج بوعريريج")}});
    const ToolResult result = runTool(workshopIdentityArguments(values));
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QCOMPARE(result.output, identityLines(values));
    // isSaved must hold once this full set is written.
    QVERIFY(storedIdentity().isSaved());
}

// Each row pairs a refused argument with the text the error must contain. For an unknown key or an
// over-long value, that is the key itself. When no key can be read, it is the usage form
// KEY=VALUE. When a required key is emptied or holds only spaces, it is the key with its quoted
// label.
void TestIdentityCommand::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown key") << "fax=021"
                                 << "fax";
    QTest::newRow("256 characters") << QStringLiteral("town=") + QString(256, QLatin1Char('x')) << "town";
    QTest::newRow("no equals sign") << "name"
                                    << "KEY=VALUE";
    QTest::newRow("empty key") << "=BENALI"
                               << "KEY=VALUE";
    QTest::newRow("required name emptied") << "name="
                                           << "name \"Installer's name\"";
    QTest::newRow("required town blank") << "town=  "
                                         << "town \"Town\"";
}

// Sets a full identity and records the listing. It then sends a valid name=CHANGED together with
// the refused argument. The listing must be exactly what it was, so one refusal blocks every
// change in the same call.
void TestIdentityCommand::refusalsChangeNothing()
{
    QFETCH(QString, argument);
    QFETCH(QString, named);
    TestDatabase database;
    QVERIFY(database.isValid());
    QCOMPARE(runTool(workshopIdentityArguments()).exitCode, 0);
    const QString before = runTool({QStringLiteral("identity")}).output;

    // A valid change given with the refused one is not written either.
    const ToolResult result = runTool({QStringLiteral("identity"), QStringLiteral("name=CHANGED"), argument});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.startsWith(QStringLiteral("gpl-attest-db: ")) && result.errorOutput.contains(named),
             qPrintable(result.errorOutput));
    QVERIFY(result.output.isEmpty());
    QCOMPARE(runTool({QStringLiteral("identity")}).output, before);
}

// Builds three rows per key: a value too long for its printed box, one of 256 characters, and one
// with a control character. Price is not printed, so it has no box row, which gives 8 × 3 + 2 = 26
// rows.
void TestIdentityCommand::refusalNamesKeyLabelAndPlace_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    struct Key
    {
        // The key, its label and where it prints, as the refusal message quotes them.
        const char* key;
        const char* label;
        const char* place;
        QString beyondItsBox; // within 255 characters, more than the certificate prints; empty: not printed there
        // Each value holds a line break, tab, escape, DEL, another C0 character, or a Unicode line
        // or next-line separator. The name row hides "name_ar=X" after its line break, and the
        // whole value must still be refused.
        QString control;
    };
    const QString block = QStringLiteral("identity block at the top of page 2");
    // These stay under 255 characters: 12 × 17 − 1 = 203 Latin characters and 17 × 11 − 1 = 186
    // Arabic ones.
    const QString latin = QStringLiteral("ATELIER GPL ").repeated(17).trimmed();
    const QString arabic = QStringLiteral("ورشة الغاز المميع ").repeated(11).trimmed();
    const Key keys[] = {
        {"name", "Installer's name", "page 1, after \"Nous soussignons M.\" and under \"L'INSTALLATEUR\"", latin,
         QStringLiteral("BENALI\nname_ar=X")},
        {"name_ar", "Name in Arabic", "identity block at the top of page 2", arabic, QStringLiteral("ورشة\r\n")},
        {"approval", "Approval number", "identity block at the top of page 2",
         QStringLiteral("N 27/GPL.C/2015 ").repeated(12).trimmed(), QStringLiteral("N\t27/GPL.C/2015")},
        {"town", "Town", "page 1, before the date at the top (\"... Le,\")", latin, QStringLiteral("Blida\x1b[31m")},
        {"address_ar", "Address (Arabic)", "identity block at the top of page 2", arabic,
         QStringLiteral("حي 500 مسكن") + QChar(0x2028) + QStringLiteral("برج بوعريريج")},
        {"phone", "Telephone", "identity block at the top of page 2",
         QStringLiteral("0661 23 45 67 / ").repeated(14).chopped(3), QStringLiteral("025 41 12 34\x7f")},
        {"email", "E-mail", "identity block at the top of page 2",
         QString(120, QLatin1Char('a')) + QStringLiteral("@gmail.com"), QStringLiteral("a@b.dz\x01")},
        {"web", "Web site (page footer)", "footer of both pages",
         QStringLiteral("www.") + QString(150, QLatin1Char('w')) + QStringLiteral(".dz"),
         QStringLiteral("www.atelier.dz") + QChar(0x0085)},
        {"price", "Price", "price panel of the entry window, not on the certificate", QString(),
         QStringLiteral("3000\vDA")},
    };
    for (const Key& k : keys) {
        // Only price lacks a box value, and each box value fits within maxLength. So the box rows
        // are refused for print width, not for length.
        QVERIFY(!k.beyondItsBox.isEmpty() == (k.key != QLatin1String("price")));
        QVERIFY(k.beyondItsBox.size() <= WorkshopIdentity::maxLength);
        if (!k.beyondItsBox.isEmpty())
            QTest::addRow("%s too long for its box", k.key)
                << k.key << k.beyondItsBox << k.label << k.place << "too long to print whole on the certificate";
        // maxLength + 1 copies of '8' give the 256 characters the reason quotes.
        QTest::addRow("%s over 255", k.key)
            << k.key << QString(WorkshopIdentity::maxLength + 1, QLatin1Char('8')) << k.label << k.place
            << "256 characters, more than 255: the value is refused";
        QTest::addRow("%s control character", k.key)
            << k.key << k.control << k.label << k.place
            << "a line break or another control character: the value is refused";
    }
}

// Saves a full identity through the store, then sets one value with the tool. The whole error
// output must match; for town over 255 it is: gpl-attest-db: town "Town" (page 1, before the date
// at the top ("... Le,")): 256 characters, more than 255: the value is refused; nothing was
// changed
void TestIdentityCommand::refusalNamesKeyLabelAndPlace()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, place);
    QFETCH(QString, reason);
    TestDatabase database;
    QVERIFY(database.isValid());
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(saveWorkshopIdentity(store, &error), qPrintable(error.text()));
    }
    const WorkshopIdentity before = storedIdentity();

    const ToolResult result = runTool({QStringLiteral("identity"), key + QLatin1Char('=') + value});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.output.isEmpty());
    const QString expected =
        QStringLiteral("gpl-attest-db: %1 \"%2\" (%3): %4; nothing was changed\n").arg(key, label, place, reason);
    QCOMPARE(result.errorOutput, expected);
    // Comparing whole identities confirms that no key moved, not only the refused one.
    QVERIFY(storedIdentity() == before);
}

// Each row lists key=value settings and the keys that keysCutShort must name, in that order.
void TestIdentityCommand::keysCutShortNameWhatOverflows_data()
{
    QTest::addColumn<QStringList>("values"); // key=value
    QTest::addColumn<QStringList>("named");
    const QString twenty(20, QLatin1Char('x'));
    QTest::newRow("prints whole") << QStringList{"name=BENALI", "phone=0550"} << QStringList();
    // A 21-character name passes the 20 the signature holds, so name alone is named.
    QTest::newRow("one value alone") << QStringList{"name=" + twenty + "x", "phone=0550"} << QStringList{"name"};
    // Phone and email reach 40 on their shared line of 30. Emptying either one makes them fit, so
    // both are named.
    QTest::newRow("two values together") << QStringList{"name=BENALI", "phone=" + twenty, "email=" + twenty}
                                         << QStringList{"phone", "email"};
    QTest::newRow("alone, and two more together")
        << QStringList{"name=" + twenty + "x", "phone=" + twenty, "email=" + twenty}
        << QStringList{"name", "phone", "email"};
    // Three values of which any two fit: each one makes the difference.
    QTest::newRow("three together") << QStringList{"name_ar=" + twenty, "approval=" + twenty, "address_ar=" + twenty}
                                    << QStringList{"name_ar", "approval", "address_ar"};
    // Four of which no three fit: no single one makes the difference, and all four are named.
    QTest::newRow("no single culprit") << QStringList{"name_ar=" + twenty, "approval=" + twenty, "address_ar=" + twenty,
                                                      "phone=" + twenty}
                                       << QStringList{"name_ar", "approval", "address_ar", "phone"};
}

// Applies each row's settings, then measures with a lambda that reports the boxes the identity
// overflows. keysCutShort must name exactly the expected keys, and emptying those keys must leave
// nothing cut.
void TestIdentityCommand::keysCutShortNameWhatOverflows()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, named);
    WorkshopIdentity identity;
    // section(1) keeps everything after the first '=', so a value may itself hold '='.
    for (const QString& value : std::as_const(values))
        identity.setValue(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1));
    // A stand-in for the certificate: the signature holds 20 characters, the identity block 50 in all, and two
    // block values share one line of 30.
    const auto boxes = [](const WorkshopIdentity& measured) {
        // Boxes are reported by object name: Memo16 when name passes 20, and Memo19 when the block
        // total passes 50 or phone plus email passes 30. Three 20s total 60 while any two make 40,
        // so removing any one of them is enough. Four make 80 and any three still make 60, so no
        // single key is enough and all four are named.
        QStringList cut;
        if (measured.name().size() > 20)
            cut << QStringLiteral("Memo16");
        const qsizetype block = measured.nameArabic().size() + measured.approval().size() +
                                measured.addressArabic().size() + measured.phone().size() + measured.email().size();
        if (block > 50 || measured.phone().size() + measured.email().size() > 30)
            cut << QStringLiteral("Memo19");
        return cut;
    };
    QCOMPARE(identity.keysCutShort(boxes), named);
    // Named values emptied, the identity prints whole.
    for (const QString& key : named)
        identity.setValue(key, QString());
    // Measuring again with the named keys emptied shows they were the whole cause.
    QCOMPARE(boxes(identity), QStringList());
}

void TestIdentityCommand::unsetKeysPrintNothing()
{
    // An identity with its name alone: no other key is filled in from the example workshop, on either page.
    WorkshopIdentity identity;
    identity.setValue(QStringLiteral("name"), QStringLiteral("BENALI"));
    const CertificateRecord record = TestDatabase::sampleRecord(3);
    QStringList texts;
    QStringList townLines;
    // Collects every line of every page as objectName:text, and keeps Memo14's lines, where the
    // town stands before the date.
    for (int page = 0; page < Certificate::pageCount; ++page) {
        for (const Certificate::TextLine& line : Certificate::textLines(page, record, identity)) {
            texts << line.objectName + QLatin1Char(':') + line.text;
            if (line.objectName == QLatin1String("Memo14"))
                townLines << line.text.trimmed();
        }
    }
    const QString all = texts.join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("Nous soussignons M. BENALI")), qPrintable(all));
    for (const QString& example : exampleValues)
        QVERIFY2(!all.contains(example), qPrintable(example + QStringLiteral(" printed:\n") + all));
    // Without a town, page 1 has its "Le," and nothing before it.
    QCOMPARE(townLines, QStringList{QStringLiteral("Le,")});
}

// Inserts a record, then asks for its certificate while the identity is missing entirely and then
// partly. Each time it expects exit 1, the exact message with the missing labels in order, and no
// PDF file. The same refusal is then checked in French, the last two keys are set, and the PDF's
// text is read back.
void TestIdentityCommand::certificateWaitsForTheSavedIdentity()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    const AttestationRecord stored = TestDatabase::sampleRecord(5);
    {
        SqlCipherStore store;
        DbError error;
        QVERIFY2(store.insertRecord(stored, &error), qPrintable(error.text()));
    }
    const QString pdf = database.directory() + QStringLiteral("/certificate.pdf");
    const QString how = QStringLiteral("In the program: \"Identité de l'atelier\" (Ctrl+I); with the tool: "
                                       "gpl-attest-db identity name=… name_ar=… approval=… town=…");
    // Never saved, then saved in part: no file, and the message names what is missing and how to give it.
    const QList<std::pair<QStringList, QString>> steps{
        {{}, QStringLiteral("Installer's name, Name in Arabic, Approval number, Town")},
        {{QStringLiteral("name=BENALI"), QStringLiteral("town=Oran"), QStringLiteral("web=www.benali.example")},
         QStringLiteral("Name in Arabic, Approval number")},
    };
    // The first step sets nothing, so the identity command runs only for a step with arguments.
    // The second step's web value is not a required key and does not shorten the missing list.
    for (const auto& [identityArguments, missing] : steps) {
        if (!identityArguments.isEmpty()) {
            const ToolResult set = runTool(QStringList{QStringLiteral("identity")} + identityArguments);
            QVERIFY2(set.exitCode == 0, qPrintable(set.errorOutput));
        }
        const ToolResult refused = runTool({QStringLiteral("certificate"), stored.certificateNumber, pdf});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.errorOutput,
                 QStringLiteral("gpl-attest-db: No certificate until the workshop identity is saved (missing: %1). ")
                         .arg(missing) +
                     how + QLatin1Char('\n'));
        QVERIFY(!QFile::exists(pdf));
    }
    // In French, with the same in Arabic.
    const ToolResult french = ToolRun{QStringLiteral(GPL_ATTEST_DB_PATH),
                                      {QStringLiteral("certificate"), stored.certificateNumber, pdf},
                                      {},
                                      {{QStringLiteral("LC_ALL"), QStringLiteral("fr_FR.UTF-8")}},
                                      0,
                                      false}
                                  .run();
    // Run with LC_ALL=fr_FR.UTF-8, the refusal must name the missing labels in French and also
    // carry the Arabic words for the workshop identity.
    QCOMPARE(french.exitCode, 1);
    QVERIFY2(french.errorOutput.contains(QStringLiteral("Aucun certificat tant que l'identité de l'atelier n'est pas "
                                                        "enregistrée (manque : Nom en arabe, N° d'agrément)")) &&
                 french.errorOutput.contains(QStringLiteral("هوية الورشة")),
             qPrintable(french.errorOutput));
    QVERIFY(!QFile::exists(pdf));

    // name_ar and approval were the two keys still missing; with them the certificate is written.
    const ToolResult set = runTool({QStringLiteral("identity"), QStringLiteral("name_ar=ورشة بن علي"),
                                    QStringLiteral("approval=N 99/GPL.C/2024")});
    QVERIFY2(set.exitCode == 0, qPrintable(set.errorOutput));
    const ToolResult written = runTool({QStringLiteral("certificate"), stored.certificateNumber, pdf});
    QVERIFY2(written.exitCode == 0, qPrintable(written.errorOutput));
    QVERIFY(QFile::exists(pdf));

    QString page1;
    QString page2;
    QString error;
    // The town must stand before "Le," on page 1, the web site must appear on both pages, and the
    // approval number on page 2.
    QVERIFY2(PdfLayoutText::readPlain(pdf, 1, &page1, &error), qPrintable(error));
    QVERIFY2(PdfLayoutText::readPlain(pdf, 2, &page2, &error), qPrintable(error));
    QVERIFY2(page1.contains(QStringLiteral("Nous soussignons M. BENALI installateur")), qPrintable(page1));
    QVERIFY(page1.contains(QStringLiteral("Oran Le,")));
    QVERIFY(page1.contains(QStringLiteral("www.benali.example")));
    QVERIFY2(page2.contains(QStringLiteral("N 99/GPL.C/2024")), qPrintable(page2));
    QVERIFY(page2.contains(QStringLiteral("www.benali.example")));
    for (const QString& example : exampleValues)
        QVERIFY2(!page1.contains(example) && !page2.contains(example), qPrintable(example));
}

// Saves a document with an identity, including a phone explicitly set empty, into memory and loads
// it back; the loaded identity must compare equal.
void TestIdentityCommand::preparedReportKeepsItsIdentity()
{
    const WorkshopIdentity identity =
        workshopIdentity({{QStringLiteral("name"), QStringLiteral("BENALI")}, {QStringLiteral("phone"), QString()}});
    const PreparedDocument document(TestDatabase::sampleRecord(2), identity);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    QString error;
    QVERIFY2(document.save(&buffer, &error), qPrintable(error));
    // save leaves the buffer at its end, so load must be made to start reading at byte 0.
    buffer.seek(0);
    PreparedDocument loaded;
    QVERIFY2(PreparedDocument::load(&buffer, &loaded, &error), qPrintable(error));
    QCOMPARE(loaded.identity().name(), QStringLiteral("BENALI"));
    QVERIFY(loaded.identity() == identity);
    QCOMPARE(loaded.record()->certificateNumber, TestDatabase::sampleRecord(2).certificateNumber);
}

// Builds the bytes of a file with a header word, version 2, a false flag and four margins of 10,
// and no identity after them. Loading it into a document that already holds the name STALE must
// leave a default, unsaved identity.
void TestIdentityCommand::preparedReportWithoutIdentityNamesNoWorkshop()
{
    // A file of the previous version: no record, default margins, nothing after them.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Pins the stream format so the bytes do not depend on the Qt version running the test.
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x47504C50) << quint16(2) << false << qreal(10) << qreal(10) << qreal(10) << qreal(10);
    }
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    PreparedDocument loaded;
    // A stale identity is loaded first, so the checks show that load replaces it rather than
    // keeping it.
    loaded =
        PreparedDocument(CertificateRecord(), workshopIdentity({{QStringLiteral("name"), QStringLiteral("STALE")}}));
    QString error;
    QVERIFY2(PreparedDocument::load(&buffer, &loaded, &error), qPrintable(error));
    QVERIFY(loaded.identity() == WorkshopIdentity());
    QVERIFY(!loaded.identity().isSaved());
}

GPL_TEST_MAIN(TestIdentityCommand)
#include "TestIdentityCommand.moc"
