/*
 * Checks three behaviours of the output layer. Saving a prepared document to a device that fills
 * up fails with the device's own reason. A safe file write whose content step refuses leaves the
 * earlier file as it was, with nothing else beside it. The print job name and the file base name
 * are derived from the record's certificate number. Documents are built from
 * TestDatabase::sampleRecord with an empty WorkshopIdentity, so only the device or the number
 * changes between rows.
 */
#include "FailingDevice.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "output/PreparedDocument.h"
#include "output/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPreparedDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDeviceIsReported_data();
    void fullDeviceIsReported();
    void refusedContentKeepsOldFile();
    void namesFollowTheRecord_data();
    void namesFollowTheRecord();
};

// room is the number of bytes FailingDevice accepts before it reports a full disk. The values 0, 8
// and 200 put the failure on the very first write, just after a short start, and late in the
// stream, so every write in save has to pass its failure on.
void TestPreparedDocument::fullDeviceIsReported_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("nothing fits") << qint64(0);
    QTest::newRow("the header fits") << qint64(8);
    QTest::newRow("all but the margins fit") << qint64(200);
}

void TestPreparedDocument::fullDeviceIsReported()
{
    QFETCH(qint64, room);
    const PreparedDocument document(TestDatabase::sampleRecord(17), WorkshopIdentity());
    FailingDevice device(room);
    QString error;
    QVERIFY(!document.save(&device, &error));
    // The expected text is save's own sentence followed by the device's error string, so the
    // device's reason reaches the caller word for word.
    QCOMPARE(error, QStringLiteral("The prepared report could not be written: No space left on device"));
}

void TestPreparedDocument::refusedContentKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("certificat.gplp"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("old"), qint64(3));
    }
    QString error;
    // The content callback writes some bytes and then refuses with its own reason; write must
    // return false, pass that reason on unchanged and drop the partial bytes.
    const bool written = SafeFileWrite::write(
        path,
        [](QIODevice* device, QString* contentError) {
            (void)device->write("half of it");
            *contentError = QStringLiteral("refused");
            return false;
        },
        &error);
    QVERIFY(!written);
    QCOMPARE(error, QStringLiteral("refused"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // The folder still holds only the target file, so the failed write left no other file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("certificat.gplp")});
}

// In these rows the job name is the number as given, after a prefix word and a space. The base
// name lowercases that word and joins it with a hyphen, turns each slash, colon, star, question
// mark, quote, angle bracket, bar, backslash, space and line break into one hyphen, and drops a
// leading ../. It keeps letters of any script, and is the bare word when the number is only
// spaces.
void TestPreparedDocument::namesFollowTheRecord_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<QString>("fileBaseName");
    QTest::newRow("a number") << "0004-2026"
                              << "Attestation 0004-2026"
                              << "attestation-0004-2026";
    QTest::newRow("a slash would name a folder") << "0004/2026"
                                                 << "Attestation 0004/2026"
                                                 << "attestation-0004-2026";
    QTest::newRow("characters other systems refuse") << "12:3*4?\"<>|\\"
                                                     << "Attestation 12:3*4?\"<>|\\"
                                                     << "attestation-12-3-4------";
    QTest::newRow("no hidden file, no folder above") << "../9"
                                                     << "Attestation ../9"
                                                     << "attestation-9";
    QTest::newRow("a line break") << "7\n8"
                                  << "Attestation 7\n8"
                                  << "attestation-7-8";
    QTest::newRow("letters of any script stay") << "٤-2026 É"
                                                << "Attestation ٤-2026 É"
                                                << "attestation-٤-2026-É";
    QTest::newRow("no number") << "  "
                               << "Attestation"
                               << "attestation";
}

void TestPreparedDocument::namesFollowTheRecord()
{
    QFETCH(QString, number);
    QFETCH(QString, jobName);
    QFETCH(QString, fileBaseName);
    AttestationRecord record = TestDatabase::sampleRecord(4);
    record.certificateNumber = number;
    const PageSource pages = PreparedDocument(record, WorkshopIdentity()).pageSource();
    QCOMPARE(pages.name, jobName);
    QCOMPARE(pages.fileBaseName, fileBaseName);
}

GPL_TEST_MAIN(TestPreparedDocument)
#include "TestPreparedDocument.moc"
