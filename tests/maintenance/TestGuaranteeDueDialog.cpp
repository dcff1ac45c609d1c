#include "BoxRecorder.h"
#include "FixedClock.h"
#include "MaintenanceFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include "maintenance/GuaranteeDueDialog.h"
#include "maintenance/RecordsBrowser.h"
#include "records/DayCount.h"

#include <QAction>
#include <QSpinBox>
#include <QTableWidget>

/// The list of guarantees coming due, as the operator opens it from the browser.
class TestGuaranteeDueDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsGuaranteesEndingSoon();
};

void TestGuaranteeDueDialog::listsGuaranteesEndingSoon()
{
    const QDate today(2026, 3, 14);
    FixedClock clock(QDateTime(today, QTime(9, 0)));
    BoxRecorder boxes;
    TestDatabase database;
    QVERIFY(database.isValid());
    RecordStore store;
    QList<AttestationRecord> records;
    // Start dates whose guarantee ends in 31 days, in 2 days, today and yesterday.
    for (const int endsIn : {31, 2, 0, -1}) {
        AttestationRecord record = TestDatabase::sampleRecord(endsIn + 10);
        record.startDate = DayCount::fromDateTime(QDateTime(today.addDays(endsIn - 364), QTime(15, 45)));
        records << record;
    }
    DbError error;
    QVERIFY2(insertRecords(store, records, &error), qPrintable(error.message));

    RecordsBrowser browser;
    browser.setStore(&store);
    browser.show();
    auto* action = browser.findChild<QAction*>(QStringLiteral("DueListAction"));
    QVERIFY(action);
    action->trigger();
    auto* dialog = browser.findChild<GuaranteeDueDialog*>(QStringLiteral("DueDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("DueGrid"));
    auto* days = dialog->findChild<QSpinBox*>(QStringLiteral("DueDaysSpin"));
    QCOMPARE(days->value(), 30);

    const auto listed = [grid] {
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row)
            rows << grid->item(row, 0)->text() + QLatin1Char(' ') + grid->item(row, 1)->text();
        return rows;
    };
    QCOMPARE(listed(), (QStringList{"14/03/2026 10-2020", "16/03/2026 12-2020"}));
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Fin de garantie"));
    days->setValue(31);
    QCOMPARE(listed(), (QStringList{"14/03/2026 10-2020", "16/03/2026 12-2020", "14/04/2026 41-2020"}));
    QCOMPARE(boxes.boxes().size(), 0);
}

GPL_TEST_MAIN(TestGuaranteeDueDialog)
#include "TestGuaranteeDueDialog.moc"
