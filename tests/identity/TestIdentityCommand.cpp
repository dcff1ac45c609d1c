#include "PdfLayoutText.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "ToolRunner.h"
#include "output/PreparedDocument.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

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

QString identityLines(const QMap<QString, QString>& changes)
{
    QString text;
    for (const QString& key : WorkshopIdentity::keys()) {
        const QString value = changes.contains(key) ? changes.value(key) : WorkshopIdentity::defaultValue(key);
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    }
    return text;
}

} // namespace

class TestIdentityCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsDefaultsThenWhatWasSet();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void certificateShowsTheIdentitySetWithTheTool();
    void preparedReportKeepsItsIdentity();
    void preparedReportWithoutIdentityShowsDefaults();
};

void TestIdentityCommand::printsDefaultsThenWhatWasSet()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    ToolResult result = runTool({QStringLiteral("identity")});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QCOMPARE(result.output, identityLines({}));
    QVERIFY(result.output.contains(QStringLiteral("name=VARNEK\n")));

    const QMap<QString, QString> changes{{QStringLiteral("name"), QStringLiteral("ATELIER BEN ALI")},
                                         {QStringLiteral("name_ar"), QStringLiteral("ورشة بن علي")},
                                         {QStringLiteral("address_ar"), QStringLiteral("12 شارع الحرية، وهران")},
                                         {QStringLiteral("phone"), QStringLiteral("041 00 00 00")},
                                         {QStringLiteral("web"), QStringLiteral("a=b.example")}};
    QStringList arguments{QStringLiteral("identity")};
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        arguments << it.key() + QLatin1Char('=') + it.value();
    result = runTool(arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.errorOutput));
    QCOMPARE(result.output, identityLines(changes));
    // The program's own store reads the same values.
    SqlCipherStore store;
    WorkshopIdentity identity;
    DbError error;
    QVERIFY2(store.readIdentity(&identity, &error), qPrintable(error.text()));
    QCOMPARE(identity.web(), QStringLiteral("a=b.example")); // only the first "=" separates
    QCOMPARE(identity.nameArabic(), QStringLiteral("ورشة بن علي"));
}

void TestIdentityCommand::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown key") << "fax=021"
                                 << "fax";
    QTest::newRow("256 characters") << QStringLiteral("town=") + QString(256, QLatin1Char('x')) << "town";
    QTest::newRow("no equals sign") << "name"
                                    << "KEY=VALUE";
    QTest::newRow("empty key") << "=VARNEK"
                               << "KEY=VALUE";
    // Within the database's length, but more than the certificate's boxes can print: the box is named.
    QTest::newRow("name beyond the signature's room")
        << QStringLiteral("name=") + QStringLiteral("ATELIER ").repeated(30)
        << "name cannot print whole on the certificate (box Memo16)";
    QTest::newRow("approval beyond its line")
        << QStringLiteral("approval=") + QStringLiteral("N 27/GPL.C/2015 ").repeated(8)
        << "approval cannot print whole on the certificate (box Memo19)";
}

void TestIdentityCommand::refusalsChangeNothing()
{
    QFETCH(QString, argument);
    QFETCH(QString, named);
    TestDatabase database;
    QVERIFY(database.isValid());
    QCOMPARE(runTool({QStringLiteral("identity"), QStringLiteral("town=Blida")}).exitCode, 0);
    const QString before = runTool({QStringLiteral("identity")}).output;

    // A valid change given with the refused one is not written either.
    const ToolResult result = runTool({QStringLiteral("identity"), QStringLiteral("name=CHANGED"), argument});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.startsWith(QStringLiteral("gpl-attest-db: ")) && result.errorOutput.contains(named),
             qPrintable(result.errorOutput));
    QVERIFY(result.output.isEmpty());
    QCOMPARE(runTool({QStringLiteral("identity")}).output, before);
}

void TestIdentityCommand::certificateShowsTheIdentitySetWithTheTool()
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
    // Never saved: the file is written with the default workshop, and one line says so.
    const ToolResult unsaved = runTool({QStringLiteral("certificate"), stored.certificateNumber, pdf});
    QVERIFY2(unsaved.exitCode == 0, qPrintable(unsaved.errorOutput));
    QVERIFY(QFile::exists(pdf));
    // (Qt may add its own notes about the environment on other lines.)
    const QStringList warnings =
        unsaved.errorOutput.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^warning:")));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith(QStringLiteral("warning: the workshop identity was never saved")) &&
                 warnings.first().contains(QStringLiteral("VARNEK")),
             qPrintable(unsaved.errorOutput));

    const ToolResult set =
        runTool({QStringLiteral("identity"), QStringLiteral("name=BENALI"), QStringLiteral("town=Oran"),
                 QStringLiteral("approval=N 99/GPL.C/2024"), QStringLiteral("web=www.benali.example")});
    QVERIFY2(set.exitCode == 0, qPrintable(set.errorOutput));
    const ToolResult written = runTool({QStringLiteral("certificate"), stored.certificateNumber, pdf});
    QVERIFY2(written.exitCode == 0, qPrintable(written.errorOutput));
    QVERIFY2(!written.errorOutput.contains(QStringLiteral("warning:")), qPrintable(written.errorOutput));

    QString page1;
    QString page2;
    QString error;
    QVERIFY2(PdfLayoutText::readPlain(pdf, 1, &page1, &error), qPrintable(error));
    QVERIFY2(PdfLayoutText::readPlain(pdf, 2, &page2, &error), qPrintable(error));
    QVERIFY2(page1.contains(QStringLiteral("Nous soussignons M. BENALI installateur")), qPrintable(page1));
    QVERIFY(page1.contains(QStringLiteral("Oran Le,")));
    QVERIFY(page1.contains(QStringLiteral("www.benali.example")));
    QVERIFY(!page1.contains(QStringLiteral("VARNEK")) && !page1.contains(QStringLiteral("Durizura")));
    QVERIFY2(page2.contains(QStringLiteral("N 99/GPL.C/2024")), qPrintable(page2));
    QVERIFY(page2.contains(QStringLiteral("www.benali.example")));
}

void TestIdentityCommand::preparedReportKeepsItsIdentity()
{
    WorkshopIdentity identity;
    identity.setValue(QStringLiteral("name"), QStringLiteral("BENALI"));
    identity.setValue(QStringLiteral("phone"), QString());
    const PreparedDocument document(TestDatabase::sampleRecord(2), identity);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    QString error;
    QVERIFY2(document.save(&buffer, &error), qPrintable(error));
    buffer.seek(0);
    PreparedDocument loaded;
    QVERIFY2(PreparedDocument::load(&buffer, &loaded, &error), qPrintable(error));
    QCOMPARE(loaded.identity().name(), QStringLiteral("BENALI"));
    QVERIFY(loaded.identity() == identity);
    QCOMPARE(loaded.record()->certificateNumber, TestDatabase::sampleRecord(2).certificateNumber);
}

void TestIdentityCommand::preparedReportWithoutIdentityShowsDefaults()
{
    // A file of the previous version: no record, default margins, nothing after them.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x47504C50) << quint16(2) << false << qreal(10) << qreal(10) << qreal(10) << qreal(10);
    }
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    PreparedDocument loaded;
    loaded = PreparedDocument(CertificateRecord(), [] {
        WorkshopIdentity stale;
        stale.setValue(QStringLiteral("name"), QStringLiteral("STALE"));
        return stale;
    }());
    QString error;
    QVERIFY2(PreparedDocument::load(&buffer, &loaded, &error), qPrintable(error));
    QVERIFY(loaded.identity() == WorkshopIdentity());
    QCOMPARE(loaded.identity().name(), QStringLiteral("VARNEK"));
}

GPL_TEST_MAIN(TestIdentityCommand)
#include "TestIdentityCommand.moc"
