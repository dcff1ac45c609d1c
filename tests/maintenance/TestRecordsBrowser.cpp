/*
 * Drives the maintenance records browser against six stored records. It checks the window's fixed
 * layout, and how typed text filters the list by number prefix or by owner word prefix. It checks
 * that rows of searches typed over are dropped, what survives closing and reopening the window,
 * and paged reading of a long list. It also checks how double-click and Enter open the record
 * editor, and that a failed query raises one message box. init builds a fresh database, store,
 * browser and editor for every case, and cleanup destroys them in reverse order. Rows arrive while
 * the model reports isReading, so most steps that start a search are followed by waitForList
 * before the list is compared.
 */
#include "BoxRecorder.h"
#include "MaintenanceFixture.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include "maintenance/RecordEditor.h"
#include "maintenance/RecordsBrowser.h"
#include "maintenance/RecordsModel.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/DateEdit.h"
#include "widgets/MessageBoxes.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <memory>

namespace {

// Newest first: the list's expected order.
const QStringList allNumbers{"8-2021", "7-2021", "12-2020", "11-2020", "2-2020", "1-2020"};

} // namespace

// Each private slot is a Qt Test case; init and cleanup run around every one, so no window, store
// or recorded box carries over from one case to the next.
class TestRecordsBrowser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void searchFollowsTheText_data();
    void searchFollowsTheText();
    void typingAheadKeepsOnlyTheLastSearch();
    void secondOpeningKeepsTextAndList();
    void longListIsReadAsTheGridScrolls();
    void doubleClick_data();
    void doubleClick();
    void failedSearchIsReported();

private:
    QStringList listedNumbers() const;
    void waitForList();
    QWidget* find(const char* name) const;

    // Created first in init and destroyed last in cleanup, so the database outlives the store and
    // windows that use it.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SqlCipherStore> m_store;
    std::unique_ptr<RecordsBrowser> m_browser;
    std::unique_ptr<RecordEditor> m_editor;
    // Emplaced after the windows exist and reset before anything else in cleanup;
    // failedSearchIsReported reads the texts it collected.
    std::optional<BoxRecorder> m_boxes;
};

void TestRecordsBrowser::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_store = std::make_unique<SqlCipherStore>();
    DbError error;
    // The owners give the search cases their material: an apostrophe, a percent sign, an
    // underscore, two owners sharing the word BENALI, and several words per name.
    QVERIFY2(insertRecords(*m_store,
                           {ownedRecord("MANSOURI KARIM", "1-2020"), ownedRecord("BENALI AHMED", "2-2020"),
                            ownedRecord("D'ALEMBERT JEAN", "11-2020"), ownedRecord("BENALI MOHAMED", "12-2020"),
                            ownedRecord("50% MOTORS", "7-2021"), ownedRecord("A_B", "8-2021")},
                           &error),
             qPrintable(error.text()));
    // Both windows are handed the raw store pointer, which is why cleanup destroys the editor and
    // browser before m_store.
    createMaintenanceWindows(m_store.get(), &m_browser, &m_editor);
    m_boxes.emplace();
}

void TestRecordsBrowser::cleanup()
{
    m_boxes.reset();
    m_editor.reset();
    m_browser.reset();
    m_store.reset();
    m_db.reset();
}

QWidget* TestRecordsBrowser::find(const char* name) const
{
    // findChild searches all descendants by object name and returns null when none matches, so
    // callers that need a specific type cast and check the result.
    return m_browser->findChild<QWidget*>(QLatin1String(name));
}

QStringList TestRecordsBrowser::listedNumbers() const
{
    // Reads column 0 as display text from the browser's own model, covering only the rows loaded
    // so far, which matters for the paged list test.
    QStringList numbers;
    RecordsModel* model = m_browser->model();
    for (int row = 0; row < model->rowCount(); ++row)
        numbers << model->index(row, 0).data().toString();
    return numbers;
}

void TestRecordsBrowser::waitForList()
{
    // QTRY_VERIFY keeps processing events and re-checking until the model has stopped reading or
    // the default timeout runs out.
    QTRY_VERIFY(!m_browser->model()->isReading());
}

void TestRecordsBrowser::layout()
{
    m_browser->show();
    waitForList();
    // Exact pixel geometries: any change to the window's layout must update these figures.
    QCOMPARE(m_browser->size(), QSize(990, 560));
    QCOMPARE(find("Panel1")->geometry(), QRect(8, 10, 281, 97));
    QCOMPARE(find("RadioButton1")->geometry(), QRect(8, 16, 137, 17));
    QCOMPARE(find("Edit1")->geometry(), QRect(8, 63, 186, 22));
    auto* grid = qobject_cast<QTableView*>(find("DBGrid1"));
    QVERIFY(grid);
    QCOMPARE(grid->geometry(), QRect(8, 120, 966, 432));
    // The grid must not open cell editors; changes go through the record editor only.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QStringList titles{"Cincere",  "Appartenant",      "Matricule Vehicule", "Marque",  "Type",
                             "N° Serie", "Marque Reservoir", "N° Reservoir",       "Epreuve", "Capacity"};
    // Ten titled columns, each 100 pixels wide, in this order.
    QCOMPARE(grid->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles.at(c));
        QCOMPARE(grid->columnWidth(c), 100);
    }
    // The indicator column marks the current row only.
    QCOMPARE(grid->currentIndex().row(), 0);
    // Only the current row, row 0 after the first read, shows the marker; every other row's
    // vertical header text is empty.
    QCOMPARE(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
    QCOMPARE(grid->model()->headerData(1, Qt::Vertical).toString(), QString());
    // The order is numeric within a year, not textual: 12-2020 comes before 2-2020, where a plain
    // string sort would put 2-2020 first.
    QCOMPARE(listedNumbers(), allNumbers);
    // Either the search field holds focus, or no widget in the application has focus at all, as
    // when the window is never activated.
    QVERIFY(m_browser->focusWidget() == find("Edit1") || !QApplication::focusWidget());
}

void TestRecordsBrowser::searchFollowsTheText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // "1" is a prefix of 12-2020, 11-2020 and 1-2020, but not of 2-2020 or the 2021 numbers.
    QTest::newRow("number prefix") << "RadioButton1"
                                   << "1" << QStringList{"12-2020", "11-2020", "1-2020"};
    QTest::newRow("number prefix, longer") << "RadioButton1"
                                           << "11" << QStringList{"11-2020"};
    // The match ignores case and the typed space is part of the prefix, so BENALI AHMED is left
    // out.
    QTest::newRow("owner prefix, lower case") << "RadioButton2"
                                              << "benali m" << QStringList{"12-2020"};
    QTest::newRow("apostrophe") << "RadioButton2"
                                << "D'A" << QStringList{"11-2020"};
    QTest::newRow("percent is a character") << "RadioButton2"
                                            << "50%" << QStringList{"7-2021"};
    // The underscore must match only itself: ALEMBERT and AHMED are later words starting with A,
    // yet only A_B is expected.
    QTest::newRow("underscore is a character") << "RadioButton2"
                                               << "A_" << QStringList{"8-2021"};
    QTest::newRow("nothing matches") << "RadioButton1"
                                     << "3" << QStringList{};
    // Owner search also matches the start of a later word, not only the start of the whole name.
    QTest::newRow("owner, a later word") << "RadioButton2"
                                         << "ahmed" << QStringList{"2-2020"};
    QTest::newRow("owner, a word after an apostrophe") << "RadioButton2"
                                                       << "alembert" << QStringList{"11-2020"};
    QTest::newRow("owner, the last word in mixed case") << "RadioButton2"
                                                        << "Jean" << QStringList{"11-2020"};
    QTest::newRow("owner, nothing matches") << "RadioButton2"
                                            << "zz" << QStringList{};
}

void TestRecordsBrowser::searchFollowsTheText()
{
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    m_browser->show();
    waitForList();
    // Clicks a point inside the radio button, then confirms it became checked.
    QTest::mouseClick(find(mode.toLatin1().constData()), Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(qobject_cast<QRadioButton*>(find(mode.toLatin1().constData()))->isChecked());
    QCOMPARE(listedNumbers(), allNumbers); // choosing the mode does not search
    QWidget* noResult = find("LabelNoResult");
    QVERIFY(noResult);
    // The label stays hidden while the full list is shown.
    QVERIFY(!noResult->isVisible());
    // keyClicks types one character at a time, so each intermediate text starts its own search;
    // only the list after the last one is compared.
    QTest::keyClicks(find("Edit1"), typed);
    waitForList();
    QCOMPARE(listedNumbers(), expected);
    // An empty list says so, rather than look like a window still at work.
    QCOMPARE(noResult->isVisible(), expected.isEmpty());
    QCOMPARE(qobject_cast<QLabel*>(noResult)->text(), QStringLiteral("Aucun résultat"));

    // Deleting the text lists every record again.
    qobject_cast<QLineEdit*>(find("Edit1"))->selectAll();
    // With the whole text selected, one Backspace empties the field in a single edit.
    QTest::keyClick(find("Edit1"), Qt::Key_Backspace);
    waitForList();
    QCOMPARE(listedNumbers(), allNumbers);
    QVERIFY(!noResult->isVisible());
}

// Pages of searches typed over arrive late; none of their rows may join the last search's list.
void TestRecordsBrowser::typingAheadKeepsOnlyTheLastSearch()
{
    m_browser->show();
    waitForList();
    auto* search = qobject_cast<QLineEdit*>(find("Edit1"));
    // Each setText starts a search, including "" which asks for every record; the final "1" must
    // leave exactly the three numbers starting with 1.
    for (const char* text : {"8", "1", "", "7", "1-", "12", "1"})
        search->setText(QString::fromLatin1(text));
    // Pages come back in the order they were asked for, so every earlier search's page (each of which the list
    // must drop) has been handled before the last search's page that waitForList waits for.
    waitForList();
    QCOMPARE(listedNumbers(), (QStringList{"12-2020", "11-2020", "1-2020"}));
}

void TestRecordsBrowser::secondOpeningKeepsTextAndList()
{
    m_browser->show();
    waitForList();
    QTest::mouseClick(find("RadioButton2"), Qt::LeftButton, {}, QPoint(5, 8));
    QTest::keyClicks(find("Edit1"), "BEN");
    waitForList();
    const QStringList ownerList{"12-2020", "2-2020"};
    QCOMPARE(listedNumbers(), ownerList);
    // Closing the window empties the model.
    m_browser->close();
    QCOMPARE(m_browser->model()->rowCount(), 0); // closed with the window

    m_browser->show();
    waitForList();
    // Reopening returns to number mode while keeping the typed text and the owner search's list.
    QVERIFY(qobject_cast<QRadioButton*>(find("RadioButton1"))->isChecked());
    QVERIFY(!qobject_cast<QRadioButton*>(find("RadioButton2"))->isChecked());
    QCOMPARE(qobject_cast<QLineEdit*>(find("Edit1"))->text(), QStringLiteral("BEN"));
    QCOMPARE(listedNumbers(), ownerList); // still the owner search, until the text changes
    QTest::keyClick(find("Edit1"), Qt::Key_End);
    QTest::keyClick(find("Edit1"), Qt::Key_Backspace); // now a number search for "BE"
    waitForList();
    QCOMPARE(listedNumbers(), QStringList{});
}

void TestRecordsBrowser::longListIsReadAsTheGridScrolls()
{
    QList<AttestationRecord> records;
    // Six more rows than fit in firstPageSize plus one pageSize: 37 generated plus the six fixture
    // records. So a complete list takes reading past the first page and past one further page.
    const int total = RecordsModel::firstPageSize + RecordsModel::pageSize + 37;
    for (int n = 1; n <= total; ++n)
        records << ownedRecord("PAGE", QStringLiteral("%1-2022").arg(n));
    DbError error;
    QVERIFY2(insertRecords(*m_store, records, &error), qPrintable(error.text()));

    m_browser->show();
    waitForList();
    QCOMPARE(m_browser->model()->rowCount(), RecordsModel::firstPageSize); // not everything at once
    auto* grid = qobject_cast<QTableView*>(find("DBGrid1"));
    // The comma expression scrolls to the bottom again on every poll, so each newly loaded page
    // triggers the next read, until all total + 6 rows are in or 10 seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT((grid->scrollToBottom(), m_browser->model()->rowCount() == total + 6), 10000);
    const QStringList numbers = listedNumbers();
    for (int i = 0; i < total; ++i)
        QCOMPARE(numbers.at(i), QStringLiteral("%1-2022").arg(total - i));
    // The six 2020–2021 fixture records come after every 2022 number.
    QCOMPARE(numbers.mid(total), allNumbers);
}

void TestRecordsBrowser::doubleClick_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("clickedRow"); // the data row clicked first, -1 for none
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("expectedNumber"); // empty: the editor does not open
    QTest::newRow("data row") << "row" << 2 << false << "12-2020";
    // Row 1 is 7-2021; double-clicking the column titles opens the editor on the row made current
    // by the single click.
    QTest::newRow("title row keeps the current row") << "title" << 1 << false << "7-2021";
    // Row 3 of the newest-first list is 11-2020, and row 4 in the next case is 2-2020.
    QTest::newRow("indicator column") << "indicator" << 3 << false << "11-2020";
    QTest::newRow("blank area below the rows") << "blank" << 4 << false << "2-2020";
    QTest::newRow("empty list") << "blank" << -1 << true << "";
    QTest::newRow("Enter on a row") << "enter" << 2 << false << "12-2020";
    QTest::newRow("Enter on an empty list") << "enter" << -1 << true << "";
}

void TestRecordsBrowser::doubleClick()
{
    QFETCH(QString, where);
    QFETCH(int, clickedRow);
    QFETCH(bool, emptyList);
    QFETCH(QString, expectedNumber);

    m_browser->show();
    waitForList();
    auto* grid = qobject_cast<QTableView*>(find("DBGrid1"));
    if (emptyList) {
        QTest::keyClicks(find("Edit1"), "NOTHING");
        waitForList();
        QCOMPARE(m_browser->model()->rowCount(), 0);
    }
    // A single click on column 1 first makes that row current, which the title, indicator, blank
    // and Enter cases rely on.
    if (clickedRow >= 0)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(clickedRow, 1)).center());

    QWidget* target = grid->viewport();
    // Default target: the grid viewport, 150 pixels below its centre, under the six short rows.
    QPoint point = grid->viewport()->rect().center() + QPoint(0, 150); // below the few rows
    if (where == QLatin1String("row")) {
        point = grid->visualRect(grid->model()->index(clickedRow, 1)).center();
    } else if (where == QLatin1String("title")) {
        target = grid->horizontalHeader()->viewport();
        point = QPoint(150, grid->horizontalHeader()->height() / 2);
    } else if (where == QLatin1String("indicator")) {
        target = grid->verticalHeader()->viewport();
        // Five pixels into the vertical header section of clickedRow, at the header's horizontal
        // middle.
        point = QPoint(grid->verticalHeader()->width() / 2,
                       grid->verticalHeader()->sectionViewportPosition(clickedRow) + 5);
    }

    AttestationRecord expected;
    DbError error;
    QList<AttestationRecord> rows;
    if (!expectedNumber.isEmpty()) {
        // The expected record is read straight from the store by its number, exactly one row.
        QVERIFY2(m_store->selectByNumber(expectedNumber, &rows, &error), qPrintable(error.text()));
        QCOMPARE(rows.size(), 1);
        expected = rows.first();
    }
    bool editorShown = false;
    QString shownId, shownOwner, shownNumber;
    // -1 stays if the editor's date field is never read.
    double shownDate = -1;
    // The editor is modal: read it and close it from inside its own loop.
    QTimer::singleShot(0, this, [&] {
        // When the editor does not open, the timer fires during the qWait below instead, finds the
        // editor hidden, and editorShown stays false.
        editorShown = m_editor->isVisible();
        shownId = m_editor->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        shownOwner = m_editor->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
        shownNumber = m_editor->findChild<QLineEdit*>(QStringLiteral("Edit9"))->text();
        shownDate = m_editor->findChild<DateEdit*>(QStringLiteral("sDateEdit1"))->value();
        m_editor->reject();
    });
    if (where == QLatin1String("enter")) {
        grid->setFocus();
        // Enter is sent to the grid itself after giving it focus.
        QTest::keyClick(grid, Qt::Key_Return);
    } else {
        QTest::mouseDClick(target, Qt::LeftButton, {}, point);
    }
    // Lets the zero-delay timer run in the cases where no modal loop was started.
    QTest::qWait(20);

    QCOMPARE(editorShown, !expectedNumber.isEmpty());
    if (editorShown) {
        QCOMPARE(shownId, QString::number(expected.id));
        QCOMPARE(shownOwner, expected.owner);
        QCOMPARE(shownNumber, expected.certificateNumber);
        // The date field's value is compared with the stored startDate number as is.
        QCOMPARE(shownDate, expected.startDate);
    }
}

void TestRecordsBrowser::failedSearchIsReported()
{
    m_browser->show();
    waitForList();
    // Another program renames the attestation table under the open program.
    Connection other;
    DbError error;
    // A second connection to the same file, with the store's password, renames the table the
    // browser reads from.
    QVERIFY2(other.open(m_db->path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                 other.exec(QStringLiteral("ALTER TABLE Attest_Install_Garantie RENAME TO Elsewhere"), &error),
             qPrintable(error.text()));
    // Typing starts a search that now hits the renamed table.
    QTest::keyClicks(find("Edit1"), "1");
    // Exactly one box, whose text names the missing table.
    QTRY_COMPARE(m_boxes->texts().size(), 1);
    QVERIFY2(m_boxes->texts().first().contains(QLatin1String("Attest_Install_Garantie")),
             qPrintable(m_boxes->texts().first()));
    QCOMPARE(m_browser->model()->rowCount(), 0); // the list stays closed
    QVERIFY(!m_browser->model()->isOpen());
}

GPL_TEST_MAIN(TestRecordsBrowser)
#include "TestRecordsBrowser.moc"
