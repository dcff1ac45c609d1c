#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "document/Certificate.h"
#include "document/CutValueCheck.h"
#include "records/RecordFields.h"
#include "records/WorkshopIdentity.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QtTest>

namespace {

using Cuts = QList<Certificate::CutValue>;

QString describe(const Cuts& cuts)
{
    QStringList parts;
    for (const Certificate::CutValue& cut : cuts)
        parts << QStringLiteral("%1/%2/%3").arg(cut.column).arg(cut.pageIndex + 1).arg(cut.objectName);
    return parts.join(QStringLiteral(", "));
}

// Too long for any box at the smallest size, whatever the pages' measurement.
const QString tooLong = QString(200, QLatin1Char('W'));

WorkshopIdentity realisticIdentity()
{
    WorkshopIdentity identity;
    identity.setValue(QStringLiteral("name"), QStringLiteral("BENMOUSSA ABDELKADER"));
    identity.setValue(QStringLiteral("name_ar"), QStringLiteral("ورشة بن موسى"));
    identity.setValue(QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2019"));
    identity.setValue(QStringLiteral("town"), QStringLiteral("Batna"));
    return identity;
}

} // namespace

class TestCutValueCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAsTheCertificateDoes_data();
    void answersAsTheCertificateDoes();
    void measuresWithTheSavedIdentity();
};

void TestCutValueCheck::answersAsTheCertificateDoes_data()
{
    QTest::addColumn<QString>("column"); // the column given the value
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("cut");
    const QList<std::pair<const char*, QString AttestationRecord::*>> fields{
        {"Appart", &AttestationRecord::owner},
        {"Marque", &AttestationRecord::make},
        {"Marque_Reservoir", &AttestationRecord::tankMake}, // printed beside three others on page 2
        {"Capacity", &AttestationRecord::capacity},
        {"Epreuve", &AttestationRecord::testDate},
        {"Cincere", &AttestationRecord::certificateNumber},
    };
    for (const auto& [column, member] : fields) {
        QTest::addRow("%s too long", column) << QString::fromLatin1(column) << tooLong << true;
        QTest::addRow("%s short", column) << QString::fromLatin1(column) << QStringLiteral("AB 12") << false;
    }
}

void TestCutValueCheck::answersAsTheCertificateDoes()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, cut);
    const RecordField* field = RecordFields::byColumn(column);
    QVERIFY(field && field->isText());
    const WorkshopIdentity identity = realisticIdentity();
    CutValueCheck check(identity);
    // The same value beside changing others, and the others beside it: what is remembered of one group of
    // fields must never answer for another, nor leave out a value that another group's change brings.
    for (int n = 1; n <= 4; ++n) {
        AttestationRecord record = TestDatabase::sampleRecord(n);
        record.*field->text = value;
        if (n == 3)
            record.tankNumber = tooLong; // shares page 2's tank line with Marque_Reservoir and Capacity
        const Cuts expected = Certificate::valuesCutShort(record, identity);
        const Cuts found = check.cutValues(record);
        QCOMPARE(describe(found), describe(expected));
        const bool hasColumn = std::any_of(found.cbegin(), found.cend(),
                                           [&](const Certificate::CutValue& c) { return c.column == column; });
        // A long tank number cuts the whole tank line of page 2, and so each value printed in it.
        if (n != 3)
            QCOMPARE(hasColumn, cut);
    }
}

void TestCutValueCheck::measuresWithTheSavedIdentity()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    WorkshopIdentity identity;
    DbError error;
    QVERIFY2(CutValueCheck::measuringIdentity(store, &identity, &error), qPrintable(error.text()));
    // None saved: no workshop's words are measured, not even the example's.
    for (const QString& key : WorkshopIdentity::keys())
        QVERIFY2(identity.value(key).isEmpty(), qPrintable(key));

    const WorkshopIdentity saved = realisticIdentity();
    QVERIFY2(store.writeIdentity(saved.values(), &error), qPrintable(error.text()));
    QVERIFY2(CutValueCheck::measuringIdentity(store, &identity, &error), qPrintable(error.text()));
    QCOMPARE(identity, saved);
}

GPL_TEST_MAIN(TestCutValueCheck)
#include "TestCutValueCheck.moc"
