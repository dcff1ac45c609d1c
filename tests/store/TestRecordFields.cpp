#include "records/RecordFields.h"

#include <QSet>
#include <QTest>

/// The field table drives the SQL, the grid, the CSV file and both forms: a line added to it wrongly shows here.
class TestRecordFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFieldIsWholeAndDistinct();
    void gridColumnsRunWithoutGap();
    void selectListKeepsTheTableOrder();
};

void TestRecordFields::everyFieldIsWholeAndDistinct()
{
    QSet<QString> columns, labelControls, entryControls, editorControls;
    for (const RecordField& field : RecordFields::all) {
        const QString column = QLatin1String(field.column);
        QVERIFY2(field.isText() != (field.date != nullptr), qPrintable(column)); // exactly one member
        QVERIFY2(!field.isText() || field.maxLength == RecordFields::maxTextLength, qPrintable(column));
        QVERIFY2(qstrlen(field.title) > 0 && qstrlen(field.label) > 0, qPrintable(column));
        columns.insert(column.toCaseFolded()); // the engines compare column names without case
        labelControls.insert(QLatin1String(field.labelControl));
        entryControls.insert(QLatin1String(field.entryControl));
        editorControls.insert(QLatin1String(field.editorControl));
    }
    const auto count = static_cast<qsizetype>(RecordFields::all.size());
    QCOMPARE(columns.size(), count);
    QCOMPARE(labelControls.size(), count);
    QCOMPARE(entryControls.size(), count);
    QCOMPARE(editorControls.size(), count);
    QVERIFY(!columns.contains(QStringLiteral("id")));
    // Labels and controls share the windows' names: none may take another's.
    QVERIFY(!labelControls.intersects(entryControls) && !labelControls.intersects(editorControls));
    // The editor keeps the id in Edit1; no field may take that name there.
    QVERIFY(!editorControls.contains(QStringLiteral("Edit1")));
}

void TestRecordFields::gridColumnsRunWithoutGap()
{
    const QList<const RecordField*>& grid = RecordFields::grid();
    QCOMPARE(grid.size(), RecordFields::gridColumnCount);
    for (int i = 0; i < grid.size(); ++i) {
        QCOMPARE(grid.at(i)->gridColumn, i);
        QVERIFY(grid.at(i)->isText()); // the grid holds texts only
    }
    QCOMPARE(QLatin1String(grid.first()->column), QLatin1String("Cincere")); // the number leads the grid
}

void TestRecordFields::selectListKeepsTheTableOrder()
{
    QCOMPARE(RecordFields::selectList(QStringLiteral("a.")),
             QStringLiteral("a.id, a.Appart, a.Vehicle_Immatricul, a.Marque, a.Type, a.N_Serie, a.Marque_Reservoir, "
                            "a.N_Reservoir, a.Epreuve, a.Capacity, a.Cincere, a.Date_Start_Valid"));
    QVERIFY(RecordFields::byColumn(QStringLiteral("N_Serie"))->text == &AttestationRecord::serialNumber);
    QVERIFY(RecordFields::byColumn(QStringLiteral("n_serie")) == nullptr); // as the pages' expressions write it
    QCOMPARE(RecordFields::byMember(&AttestationRecord::startDate).column, "Date_Start_Valid");
}

QTEST_MAIN(TestRecordFields)
#include "TestRecordFields.moc"
