#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "document/Certificate.h"
#include "document/CertificateFonts.h"
#include "document/CutValueCheck.h"
#include "records/RecordFields.h"
#include "records/WorkshopIdentity.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QFontMetricsF>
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
    void digitsShareOneWidth_data();
    void digitsShareOneWidth();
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

void TestCutValueCheck::digitsShareOneWidth_data()
{
    QTest::addColumn<CertificateTemplate::Typeface>("typeface");
    QTest::addColumn<bool>("bold");
    QTest::newRow("serif") << CertificateTemplate::Typeface::Serif << false;
    QTest::newRow("serif bold") << CertificateTemplate::Typeface::Serif << true;
    QTest::newRow("sans") << CertificateTemplate::Typeface::Sans << false;
    QTest::newRow("sans bold") << CertificateTemplate::Typeface::Sans << true;
}

void TestCutValueCheck::digitsShareOneWidth()
{
    // The check remembers values with their digits alike: that holds only while the faces set digits at one width.
    QFETCH(CertificateTemplate::Typeface, typeface);
    QFETCH(bool, bold);
    CertificateTemplate::FontStyle style;
    style.typeface = typeface;
    style.bold = bold;
    style.pointSize = 14;
    const QFontMetricsF metrics(CertificateFonts::font(style), CertificateFonts::layoutDevice());
    // Beside every Latin character, each digit takes the room of a 0: no kerning pair but "11".
    QStringList differ;
    for (char16_t c = 0x21; c <= 0xFF; ++c) {
        if (c > 0x7E && c < 0xA1)
            continue;
        const QString other(QChar{c});
        for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
            const QString d(QChar{digit});
            const QString zero(QLatin1Char('0'));
            for (const auto& [text, reference] :
                 {std::pair{other + d, other + zero}, std::pair{d + other, zero + other}}) {
                const bool kerned = text == QLatin1String("11");
                if (!kerned && !qFuzzyCompare(metrics.horizontalAdvance(text), metrics.horizontalAdvance(reference)))
                    differ << text;
            }
        }
    }
    QCOMPARE(differ, QStringList());
}

GPL_TEST_MAIN(TestCutValueCheck)
#include "TestCutValueCheck.moc"
