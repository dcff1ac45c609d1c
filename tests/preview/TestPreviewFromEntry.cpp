// Showing certificates from the entry window: look-up by number and printing the last saved record.
#include "BoxRecorder.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
#include "app/Application.h"
#include "entry/EntryWindow.h"
#include "preview/CertificatePreview.h"
#include "preview/PreviewWindow.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/MessageBoxes.h"

#include <QLineEdit>
#include <QToolButton>
#include <optional>

namespace {

/// What the previews shown during a call held: one entry per preview, the number of its record or
/// "(none)" when the number matched nothing.
QStringList previewsShownBy(const std::function<void()>& action)
{
    // The list is filled through references held by the opened-preview handler and by each
    // preview's queued slot, so each preview finishing during the call adds one entry.
    QStringList shown;
    // The handler applies to every preview opened while the action runs and is cleared after it,
    // so later tests see no handler.
    CertificatePreview::setOpenedHandler([&](PreviewWindow* window) {
        // This is a fallback that closes a preview whose production never finishes, so a test row
        // cannot hang.
        QTimer::singleShot(30000, window, &PreviewWindow::reject);
        // The queued, single-shot connection reads the record after the finishing signal has
        // returned, and only once per window.
        QObject::connect(
            window, &PreviewWindow::productionFinished, window,
            [&, window] {
                const CertificateRecord& record = window->document().record();
                // An empty record gives "(none)". For example, typing "17" finds nothing and
                // yields "(none)".
                shown << (record ? record->certificateNumber : QStringLiteral("(none)"));
                window->reject();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
    action();
    CertificatePreview::setOpenedHandler({});
    return shown;
}

} // namespace

class TestPreviewFromEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void lookUp_data();
    void lookUp();
    void printLastSaved_data();
    void printLastSaved();

private:
    // These members are created in init in this order and released by cleanup in the reverse
    // order.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SqlCipherStore> m_store;
    std::unique_ptr<EntryWindow> m_window;
    // The recorder is optional so each test row can emplace a fresh one after the window exists.
    std::optional<BoxRecorder> m_boxes;
};

// Each test row gets a new database, store, saved workshop identity and entry window.
void TestPreviewFromEntry::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_store = std::make_unique<SqlCipherStore>();
    // A workshop that saved its identity: its certificates are produced.
    DbError error;
    QVERIFY2(saveWorkshopIdentity(*m_store, &error, {{QStringLiteral("name"), QStringLiteral("ATELIER TEST")}}),
             qPrintable(error.text()));
    m_window = std::make_unique<EntryWindow>();
    m_window->setStore(m_store.get());
    connectEntryCertificates(*m_window, *m_store);
    // Both tests require that this recorder collects no message-box texts.
    m_boxes.emplace();
}

void TestPreviewFromEntry::cleanup()
{
    // The window is released before the store it was given, and the store before the database.
    m_boxes.reset();
    m_window.reset();
    m_store.reset();
    m_db.reset();
}

// A null "typed" value leaves the field as the window filled it. "expected" is the number of the
// single record previewed, or "(none)".
void TestPreviewFromEntry::lookUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole number, button") << "17-2020" << false << "17-2020";
    QTest::newRow("whole number, Enter") << "17-2020" << true << "17-2020";
    // Record 17 exists, but its number is "17-2020", so the sequence alone matches nothing.
    QTest::newRow("sequence without the year") << "17" << true << "(none)";
    QTest::newRow("the start-up proposal") << QString() << true << "(none)";
    QTest::newRow("quote in the number") << "17'-2020" << false << "(none)";
}

void TestPreviewFromEntry::lookUp()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QString, expected);
    DbError error;
    // Two records are stored so that a whole number has to select the right one.
    QVERIFY2(m_store->insertRecord(TestDatabase::sampleRecord(17), &error), qPrintable(error.text()));
    QVERIFY2(m_store->insertRecord(TestDatabase::sampleRecord(18), &error), qPrintable(error.text()));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // The widgets are found by object name; if either name is missing, the QVERIFY below fails the
    // row.
    auto* lookupEdit = m_window->findChild<QLineEdit*>(QStringLiteral("Edit7"));
    auto* lookupButton = m_window->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    QVERIFY(lookupEdit && lookupButton);
    if (!typed.isNull())
        lookupEdit->setText(typed); // otherwise the window's own proposal, "-" and the year
    const QStringList shown = previewsShownBy([&] {
        if (byEnter)
            QTest::keyClick(lookupEdit, Qt::Key_Return);
        else
            QTest::mouseClick(lookupButton, Qt::LeftButton);
    });
    // Exactly one preview must appear per action, even when the number matches nothing.
    QCOMPARE(shown, QStringList{expected});
    // A failed look-up must not raise a message box; the failure message lists any box texts that
    // were recorded.
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('\n'))));
}

void TestPreviewFromEntry::printLastSaved_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty table") << 0 << "(none)";
    // Records 1 to 3 are saved in that order, so the last one saved is "3-2020".
    QTest::newRow("newest of three") << 3 << "3-2020";
}

void TestPreviewFromEntry::printLastSaved()
{
    QFETCH(int, records);
    QFETCH(QString, expected);
    DbError error;
    // Records are inserted in ascending order, so the last one inserted has the highest sequence.
    for (int n = 1; n <= records; ++n)
        QVERIFY2(m_store->insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* printLast = m_window->findChild<QToolButton*>(QStringLiteral("SpeedButton3"));
    QVERIFY(printLast);
    // Shown only in the minutes after a save; its action does not depend on that.
    printLast->show();
    const QStringList shown = previewsShownBy([&] { QTest::mouseClick(printLast, Qt::LeftButton); });
    QCOMPARE(shown, QStringList{expected});
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('\n'))));
}

GPL_TEST_MAIN(TestPreviewFromEntry)
#include "TestPreviewFromEntry.moc"
