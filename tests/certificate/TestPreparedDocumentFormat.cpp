/*
 * Pins the byte layout of a saved prepared document. A builder writes that layout by hand, field
 * by field. One test checks that saving produces exactly those bytes, and the other checks that
 * loading them gives back an equal record. Both use one record whose text fields all differ and
 * whose id needs more than 32 bits, so a swapped field or a narrowed id changes the result.
 */
#include "certificate/PreparedDocument.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

/// Prepared documents saved by earlier versions must keep loading: the record is streamed in a fixed order.
class TestPreparedDocumentFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordStreamKeepsItsOrder();
    void fileOfTheStreamLoads();
};

namespace {

// Every text field holds a different string, so streaming two of them in swapped order changes the
// bytes and the loaded record.
AttestationRecord distinctRecord()
{
    AttestationRecord r;
    r.id = 0x123456789A; // beyond 32 bits
    r.owner = QStringLiteral("OWNER");
    r.registration = QStringLiteral("REGISTRATION");
    r.make = QStringLiteral("MAKE");
    r.model = QStringLiteral("MODEL");
    r.serialNumber = QStringLiteral("SERIAL");
    r.tankMake = QStringLiteral("TANK MAKE");
    r.tankNumber = QStringLiteral("TANK NUMBER");
    r.testDate = QStringLiteral("04/2019");
    r.capacity = QStringLiteral("60 L");
    r.certificateNumber = QStringLiteral("17-2020");
    // A half day, so a start date cut down to whole days on save or load would no longer compare
    // equal.
    r.startDate = 45123.5;
    return r;
}

// The bytes version 2 files hold, written out field by field as the format has them.
QByteArray versionTwoBytes(const AttestationRecord& r)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixing the stream version fixes how QString and double are encoded, so the expected bytes do
    // not follow the running Qt's default format.
    out.setVersion(QDataStream::Qt_6_0);
    // A 32-bit magic number, the 16-bit format version 2 and a bool come before the record; save
    // must write all three in this order and with these widths.
    out << quint32(0x47504C50) << quint16(2) << true;
    out << r.id << r.owner << r.registration << r.make << r.model << r.serialNumber << r.tankMake << r.tankNumber
        << r.testDate << r.capacity << r.certificateNumber << r.startDate;
    // Four doubles, all 10.0, close the stream after the record; the default document saved in the
    // first test must write these same values.
    out << 10.0 << 10.0 << 10.0 << 10.0;
    return bytes;
}

} // namespace

void TestPreparedDocumentFormat::recordStreamKeepsItsOrder()
{
    const AttestationRecord record = distinctRecord();
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(PreparedDocument(record).save(&buffer, &error), qPrintable(error));
    // Compared byte for byte: a reordered field, a changed type width or a missing trailing value
    // all fail here.
    QCOMPARE(buffer.data(), versionTwoBytes(record));
}

void TestPreparedDocumentFormat::fileOfTheStreamLoads()
{
    const AttestationRecord record = distinctRecord();
    QByteArray bytes = versionTwoBytes(record);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    PreparedDocument loaded;
    QString error;
    QVERIFY2(PreparedDocument::load(&buffer, &loaded, &error), qPrintable(error));
    QVERIFY(loaded.record().has_value());
    // Relies on AttestationRecord's equality over every field, so a field that loads as a default
    // value is caught as well.
    QCOMPARE(*loaded.record(), record);
}

QTEST_MAIN(TestPreparedDocumentFormat)
#include "TestPreparedDocumentFormat.moc"
