/*
 * Checks how Application starts against the working directory, a temporary home and a database
 * named on the command line. It covers which error boxes appear, where the store opens, what the
 * last-record line Label17 shows, when the browser and editor windows are built, and how the
 * browse button and closing the window behave. init gives each test function a fresh BoxRecorder
 * and a FixedClock, so box counts start at zero and the date fields are predictable. Each function
 * creates its own TestDatabase before Application, since the Application opens its store while it
 * is being constructed. The last pair checks MessageBoxes' title and error-text helpers on their
 * own.
 */
#include "BoxRecorder.h"
#include "FixedClock.h"
#include "TemporaryHome.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "entry/EntryWindow.h"
#include "maintenance/RecordEditor.h"
#include "maintenance/RecordsBrowser.h"
#include "maintenance/RecordsModel.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void withoutDatabaseTwoErrorBoxesThenTheWindow();
    void accessFileInPlaceOfTheDatabaseIsNamed();
    void firstStartInAnEmptyHomeMakesTheDatabaseSilently();
    void withDatabaseTheLastRecordLineIsFilled_data();
    void withDatabaseTheLastRecordLineIsFilled();
    void closingTheEntryWindowEndsTheProgram();
    void browserAndEditorWaitForTheFirstPaint();
    void databaseNamedOnTheCommandLineIsOpened();
    void browseButtonOpensTheListOfTheStore_data();
    void browseButtonOpensTheListOfTheStore();
    void errorBoxTitleAndText_data();
    void errorBoxTitleAndText();

private:
    // Reset in cleanup and emplaced again in init, so no boxes are carried over from one test
    // function to the next.
    std::optional<BoxRecorder> m_boxes;
    // The fixed time gives the year suffix and the date that
    // withoutDatabaseTwoErrorBoxesThenTheWindow expects in its fields.
    std::optional<FixedClock> m_clock;
};

void TestStartup::init()
{
    m_boxes.emplace();
    m_clock.emplace(QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30)));
}

void TestStartup::cleanup()
{
    m_boxes.reset();
    m_clock.reset();
}

void TestStartup::withoutDatabaseTwoErrorBoxesThenTheWindow()
{
    // No database in the working directory and a data folder that cannot be made (a file is in the way).
    TemporaryHome home;
    // The blocker is a plain file, so a configured folder under it can never be created as a
    // directory.
    QFile blocker(home.path() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    home.setConfiguredFolder(blocker.fileName() + QStringLiteral("/gpl-attest"));
    // The working directory holds no database file, so the store falls back to the configured
    // folder and fails there.
    TestDatabase directory(TestDatabase::Content::NoDatabase);
    Application app;
    // Constructing the Application alone raises exactly one box.
    QCOMPARE(m_boxes->boxes().size(), 1); // the store could not open the file
    app.entryWindow().show();
    // Showing the window runs the last-record read, which fails against the unopened store and
    // adds the second box.
    QCOMPARE(m_boxes->boxes().size(), 2); // the last-record read failed too
    for (const auto& box : m_boxes->boxes()) {
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The program's French sentence; SQLite's own words only as the detail.
        QCOMPARE(box.text, QStringLiteral("le fichier de la base de données ne peut pas être ouvert "
                                          "(unable to open database file)"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    auto& window = app.entryWindow();
    QVERIFY(window.isVisible());
    // After the failed read, Label17 keeps the text it was created with, its own name.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label17"))->text(), QStringLiteral("Label17"));
    // What the show action sets before the failing read is in place.
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Edit9"))->text(), QStringLiteral("-2026"));
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Edit7"))->text(), QStringLiteral("-2026"));
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("sDateEdit1"))->text(), QStringLiteral("11/12/2026"));
    QVERIFY(!app.store().isOpen());
    // The failed start does not create a database file in the working directory.
    QVERIFY(!QFile::exists(directory.path()));
}

void TestStartup::accessFileInPlaceOfTheDatabaseIsNamed()
{
    // The old program's gpl_database.mdb left in the folder: the box says what it is and where to turn.
    TemporaryHome home;
    TestDatabase directory(TestDatabase::Content::NoDatabase);
    // An Access-format file is placed at the path where the database is expected.
    QVERIFY(TestDatabase::writeAccessFile(directory.path()));
    QFile access(directory.path());
    QVERIFY(access.open(QIODevice::ReadOnly));
    // The bytes are read before the start, so the comparison at the end can show the file was left
    // exactly as it was.
    const QByteArray page = access.readAll();
    access.close();
    Application app;
    // Only one box is expected here, raised during construction; the window is never shown.
    QCOMPARE(m_boxes->boxes().size(), 1);
    const QString text = m_boxes->boxes().first().text;
    QVERIFY2(text.contains(QStringLiteral("fichier Microsoft Access")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("« Coming from the old program » dans le README")), qPrintable(text));
    QVERIFY(!app.store().isOpen());
    QVERIFY(access.open(QIODevice::ReadOnly));
    QCOMPARE(access.readAll(), page);
}

void TestStartup::firstStartInAnEmptyHomeMakesTheDatabaseSilently()
{
    TemporaryHome home;
    TestDatabase directory(TestDatabase::Content::NoDatabase);
    QVERIFY(home.isValid() && directory.isValid());
    {
        Application app;
        app.entryWindow().show();
        QVERIFY(m_boxes->boxes().isEmpty());
        QVERIFY(app.store().isOpen());
        // With no file in the working directory, the store creates its database in the home's
        // default data folder.
        QCOMPARE(app.store().address(), home.defaultDataFolder() + QStringLiteral("/gpl_database.mdb"));
        QCOMPARE(app.entryWindow().findChild<QLabel*>(QStringLiteral("Label17"))->text(),
                 QStringLiteral("Dernière N° : , Appartenant : "));
        DbError error;
        // sampleRecord(4) carries the number and owner that the second start must show.
        QVERIFY2(app.store().insertRecord(TestDatabase::sampleRecord(4), &error), qPrintable(error.text()));
    }
    // Nothing is created in the working directory on this path.
    QVERIFY(!QFile::exists(directory.path()));
    // The next start finds the record saved in the data folder.
    Application again;
    again.entryWindow().show();
    QVERIFY(m_boxes->boxes().isEmpty());
    QCOMPARE(again.entryWindow().findChild<QLabel*>(QStringLiteral("Label17"))->text(),
             QStringLiteral("Dernière N° : 4-2020, Appartenant : OWNER 4"));
}

void TestStartup::withDatabaseTheLastRecordLineIsFilled_data()
{
    QTest::addColumn<bool>("withRecords");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty table") << false << QStringLiteral("Dernière N° : , Appartenant : ");
    QTest::newRow("newest record") << true << QStringLiteral("Dernière N° : 17-2020, Appartenant : X");
}

void TestStartup::withDatabaseTheLastRecordLineIsFilled()
{
    QFETCH(bool, withRecords);
    QFETCH(QString, line);
    // The default TestDatabase provides an empty database, which both the writer and the
    // Application open.
    TestDatabase db;
    if (withRecords) {
        // A separate store writes the records before the Application starts; the second insert
        // changes only the number and owner, and the line must show that newest record.
        SqlCipherStore writer;
        DbError error;
        AttestationRecord record = TestDatabase::sampleRecord(3);
        QVERIFY2(writer.insertRecord(record, &error), qPrintable(error.text()));
        record.certificateNumber = QStringLiteral("17-2020");
        record.owner = QStringLiteral("X");
        QVERIFY2(writer.insertRecord(record, &error), qPrintable(error.text()));
    }
    Application app;
    app.entryWindow().show();
    QVERIFY(m_boxes->boxes().isEmpty());
    QVERIFY(app.store().isOpen());
    QCOMPARE(app.entryWindow().findChild<QLabel*>(QStringLiteral("Label17"))->text(), line);
    // The four objects exist from start-up, with their system names.
    QCOMPARE(app.browser().objectName(), QStringLiteral("Form2"));
    QCOMPARE(app.editor().objectName(), QStringLiteral("Form4"));
    QVERIFY(!app.browser().isVisible());
    QVERIFY(!app.editor().isVisible());
}

void TestStartup::closingTheEntryWindowEndsTheProgram()
{
    TestDatabase db;
    Application app;
    app.entryWindow().show();
    // Closing the main window must end the event loop by itself; the guard only stops a hung test.
    QTimer::singleShot(0, &app.entryWindow(), &QWidget::close);
    QTimer guard;
    guard.setSingleShot(true);
    // If closing fails to end the loop, exit code 2 makes the comparison fail instead of the test
    // hanging.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    guard.start(5000);
    // An exit code of 0 shows that closing the window ended the loop by itself.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!app.entryWindow().isVisible());
}

void TestStartup::browserAndEditorWaitForTheFirstPaint()
{
    // The first screen shows only the entry window: the two maintenance windows are built once it is painted.
    TestDatabase db;
    Application app;
    EntryWindow& window = app.entryWindow();
    window.show();
    // Right after show, neither maintenance window has been built as a child yet.
    QVERIFY(!window.findChild<RecordsBrowser*>());
    QVERIFY(!window.findChild<RecordEditor*>());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // After exposure, the build happens from the event loop, so QTRY keeps processing events until
    // the browser appears.
    QTRY_VERIFY(window.findChild<RecordsBrowser*>());
    // The children that were built are the same objects that Application returns.
    QCOMPARE(window.findChild<RecordsBrowser*>(), &app.browser());
    QCOMPARE(window.findChild<RecordEditor*>(), &app.editor());
    QCOMPARE(app.browser().objectName(), QStringLiteral("Form2"));
    QCOMPARE(app.editor().objectName(), QStringLiteral("Form4"));
    QVERIFY(!app.browser().isVisible());
    QVERIFY(!app.editor().isVisible());
    QVERIFY(m_boxes->boxes().isEmpty());
}

void TestStartup::databaseNamedOnTheCommandLineIsOpened()
{
    // main() hands its own arguments to the opening, before Qt has read them: --database still wins over
    // the working directory's file.
    TemporaryHome home;
    // The named database is created first; while it is current, the writer stores record 8 in it.
    TestDatabase named;
    const QString namedPath = named.path();
    {
        SqlCipherStore writer;
        DbError error;
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(8), &error), qPrintable(error.text()));
    }
    // Creating a second TestDatabase switches the working directory to its own empty database,
    // which the argument must override.
    TestDatabase directory; // the working directory now, with an empty database of its own
    // The list mimics argv, with the program name first and then --database and its path.
    Application app(StoreOpening({QStringLiteral("gpl-attest"), QStringLiteral("--database"), namedPath}));
    app.entryWindow().show();
    QVERIFY(m_boxes->boxes().isEmpty());
    QCOMPARE(app.store().address(), namedPath);
    QCOMPARE(app.entryWindow().findChild<QLabel*>(QStringLiteral("Label17"))->text(),
             QStringLiteral("Dernière N° : 8-2020, Appartenant : OWNER 8"));
}

// The click is tried both before and after the browser has been built on first paint.
void TestStartup::browseButtonOpensTheListOfTheStore_data()
{
    QTest::addColumn<bool>("afterFirstPaint");
    QTest::newRow("clicked at once") << false;
    QTest::newRow("clicked once the window is painted") << true;
}

void TestStartup::browseButtonOpensTheListOfTheStore()
{
    QFETCH(bool, afterFirstPaint);
    TestDatabase db;
    {
        SqlCipherStore writer;
        DbError error;
        for (int n : {1, 2, 3})
            QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
    }
    Application app;
    EntryWindow& window = app.entryWindow();
    window.show();
    // Without this wait, the click comes before the browser exists, and the button must still open
    // it.
    if (afterFirstPaint)
        QTRY_VERIFY(window.findChild<RecordsBrowser*>());
    bool opened = false;
    int rows = -1;
    // The call is queued before the click and runs from the event loop while the browser is up; it
    // records what it sees and then closes the browser.
    QTimer::singleShot(0, &window, [&window, &opened, &rows] {
        auto* browser = window.findChild<RecordsBrowser*>();
        if (!browser)
            return;
        opened = browser->isVisible() && browser->isModal();
        // The rows arrive from the list's reader thread; the count is compared below either way.
        static_cast<void>(QTest::qWaitFor([browser] { return browser->model()->rowCount() == 3; }, 5000));
        rows = browser->model()->rowCount();
        // Rejecting closes the modal browser, which lets the click below return.
        browser->reject();
    });
    QTimer guard;
    guard.setSingleShot(true);
    // If the browser never closes, the guard closes whatever modal window is open, so the test
    // fails instead of hanging.
    connect(&guard, &QTimer::timeout, qApp, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(10000);
    window.findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    // A guard that is still active shows the click returned without the guard having to close the
    // browser.
    QVERIFY(guard.isActive());
    QVERIFY(opened);
    QCOMPARE(rows, 3);
    QVERIFY(m_boxes->boxes().isEmpty());
}

// The title rows take the program's base name, cut it at the first dot and keep the first letter
// while lowering the rest, so "GPL.exe" gives "Gpl". The text rows add a dot after a final letter
// but none after ".", "!" or ")", and none to an empty message.
void TestStartup::errorBoxTitleAndText_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain name") << "/usr/bin/gpl-attest"
                                << "gpl-attest"
                                << "database is locked"
                                << "database is locked.";
    QTest::newRow("cut at first dot, rest lower") << "C:/x/Project1.Main.EXE"
                                                  << "Project1"
                                                  << "Invalid date"
                                                  << "Invalid date.";
    QTest::newRow("first letter kept") << "/opt/GPL.exe"
                                       << "Gpl"
                                       << "ends with a dot."
                                       << "ends with a dot.";
    QTest::newRow("ends with a character before the dot") << "/bin/a"
                                                          << "a"
                                                          << "failed!"
                                                          << "failed!";
    QTest::newRow("ends with a closing bracket") << "/bin/a"
                                                 << "a"
                                                 << "x (y)"
                                                 << "x (y)";
    QTest::newRow("empty message") << "/bin/a"
                                   << "a"
                                   << ""
                                   << "";
}

void TestStartup::errorBoxTitleAndText()
{
    QFETCH(QString, program);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(MessageBoxes::programTitle(program), title);
    QCOMPARE(MessageBoxes::errorText(message), text);
}

GPL_TEST_MAIN(TestStartup)
#include "TestStartup.moc"
