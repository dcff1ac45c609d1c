/*
 * Builds a store with six records dated across 2024–2026 and one with startDate 0, with the clock
 * fixed at 14 March 2026. It opens the year chart through the browser's YearChartAction and checks
 * the twelve month bars and the per-year totals drawn from that data.
 */
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "MaintenanceFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include "maintenance/RecordsBrowser.h"
#include "maintenance/YearChartDialog.h"
#include "records/DayCount.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QTableWidget>

/// The year at a glance, opened from the browser: the bars and the year totals against a small fixture.
class TestYearChartDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void barsAndTotalsCountTheFixture();
};

void TestYearChartDialog::barsAndTotalsCountTheFixture()
{
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    BoxRecorder boxes;
    TestDatabase database;
    QVERIFY(database.isValid());
    SqlCipherStore store;
    QList<AttestationRecord> records;
    // Two records share 2 March 2026; 31 March 2025 sits one month before the charted year.
    const QList<QDate> days = {QDate(2026, 3, 2),  QDate(2026, 3, 2),  QDate(2026, 2, 27),
                               QDate(2025, 4, 30), QDate(2025, 3, 31), QDate(2024, 12, 1)};
    for (const QDate& day : days) {
        // records.size() + 1 is taken before appending, so the dated samples get 1 to 6.
        AttestationRecord record = TestDatabase::sampleRecord(int(records.size()) + 1);
        record.startDate = DayCount::fromDateTime(QDateTime(day, QTime(16, 20)));
        records << record;
    }
    AttestationRecord undated = TestDatabase::sampleRecord(99);
    undated.startDate = 0;
    records << undated;
    DbError error;
    QVERIFY2(insertRecords(store, records, &error), qPrintable(error.text()));

    RecordsBrowser browser;
    browser.setStore(&store);
    browser.show();
    auto* action = browser.findChild<QAction*>(QStringLiteral("YearChartAction"));
    QVERIFY(action);
    // The dialog is looked up right after trigger without waiting, so the action must create and
    // show it within trigger.
    action->trigger();
    auto* dialog = browser.findChild<YearChartDialog*>(QStringLiteral("YearChartDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());

    // What the chart draws: one bar per month, April 2025 to March 2026.
    auto* view = dialog->findChild<QChartView*>(QStringLiteral("MonthChart"));
    QVERIFY(view);
    const QList<QAbstractSeries*> series = view->chart()->series();
    QCOMPARE(series.size(), 1);
    const QList<QBarSet*> sets = qobject_cast<QBarSeries*>(series.first())->barSets();
    QCOMPARE(sets.size(), 1);
    QList<double> bars;
    for (int i = 0; i < sets.first()->count(); ++i)
        bars << sets.first()->at(i);
    // Index 0 is April 2025 (30 April), index 10 February 2026 (27 February), index 11 March 2026
    // (two on 2 March). 31 March 2025 falls outside the twelve months.
    QCOMPARE(bars, (QList<double>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));

    auto* totals = dialog->findChild<QTableWidget*>(QStringLiteral("YearTotals"));
    QStringList rows;
    for (int row = 0; row < totals->rowCount(); ++row)
        rows << totals->item(row, 0)->text() + QLatin1Char('=') + totals->item(row, 1)->text();
    // 2025 counts both 31 March and 30 April; the record with startDate 0 appears in no row.
    QCOMPARE(rows, (QStringList{"2026=3", "2025=2", "2024=1"}));
    // Nothing in this test raised a message box.
    QCOMPARE(boxes.boxes().size(), 0);
}

GPL_TEST_MAIN(TestYearChartDialog)
#include "TestYearChartDialog.moc"
