#include "output/PreparedDocument.h"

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
    r.startDate = 45123.5;
    return r;
}

// The bytes a file of the given version holds, written out field by field as the format has them; version 3
// adds the workshop identity after the margins.
QByteArray fileBytes(quint16 version, const AttestationRecord& r, const WorkshopIdentity& identity = {})
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x47504C50) << version << true;
    out << r.id << r.owner << r.registration << r.make << r.model << r.serialNumber << r.tankMake << r.tankNumber
        << r.testDate << r.capacity << r.certificateNumber << r.startDate;
    out << 10.0 << 10.0 << 10.0 << 10.0;
    if (version >= 3)
        out << identity.values();
    return bytes;
}

} // namespace

void TestPreparedDocumentFormat::recordStreamKeepsItsOrder()
{
    const AttestationRecord record = distinctRecord();
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QString error;
    WorkshopIdentity identity;
    identity.setValue(QStringLiteral("town"), QStringLiteral("ORAN"));
    QVERIFY2(PreparedDocument(record, identity).save(&buffer, &error), qPrintable(error));
    QCOMPARE(buffer.data(), fileBytes(3, record, identity));
}

void TestPreparedDocumentFormat::fileOfTheStreamLoads()
{
    const AttestationRecord record = distinctRecord();
    QByteArray bytes = fileBytes(2, record); // a file saved before the identity existed
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    PreparedDocument loaded;
    QString error;
    QVERIFY2(PreparedDocument::load(&buffer, &loaded, &error), qPrintable(error));
    QVERIFY(loaded.record().has_value());
    QCOMPARE(*loaded.record(), record);
}

QTEST_MAIN(TestPreparedDocumentFormat)
#include "TestPreparedDocumentFormat.moc"
