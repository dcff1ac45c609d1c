/*
 * Checks the entry window that Application builds against a fixed layout: first the window's name,
 * title, fixed size and title-bar buttons, then, for each named child, its parent, position, size,
 * visibility and text. initTestCase builds one Application that all test functions share. It also
 * sets up a BoxRecorder that answers any message box with Ok and logs it, and it shows the window
 * before any check runs. controlGeometry_data turns a table of rows into data rows tagged with
 * each widget's object name, and controlGeometry reads that tag back to find the child.
 * cleanupTestCase tears the objects down in the reverse of their creation order.
 */
#include "BoxRecorder.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "entry/EntryWindow.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <optional>

class TestEntryWindowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowFrame();
    void controlGeometry_data();
    void controlGeometry();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Application> m_app;
    // Held in an optional so that initTestCase can emplace it before the Application exists and
    // cleanupTestCase can reset it last, after the Application is gone.
    std::optional<BoxRecorder> m_boxes;
};

void TestEntryWindowLayout::initTestCase()
{
    // The recorder is made before the database and the Application, so it is already in place
    // while they are built and shown.
    m_boxes.emplace();
    // Any box answers Ok at once, so an unexpected box cannot stall the run, and its text is still
    // written to the log.
    m_boxes->setAnswer([](const MessageBoxes::Request& request) {
        qWarning("unexpected box: %s", qPrintable(request.text));
        return QMessageBox::Ok;
    });
    m_db = std::make_unique<TestDatabase>();
    m_app = std::make_unique<Application>();
    m_app->entryWindow().show();
    // Waiting for exposure means the geometry and isVisible checks below run against a window that
    // is really on screen, not one that has only been asked to show.
    QVERIFY(QTest::qWaitForWindowExposed(&m_app->entryWindow()));
}

void TestEntryWindowLayout::cleanupTestCase()
{
    // Teardown runs in the reverse of creation order: the Application goes before the database
    // fixture it opened and before the recorder that answers its boxes.
    m_app.reset();
    m_db.reset();
    m_boxes.reset();
}

void TestEntryWindowLayout::windowFrame()
{
    QWidget& window = m_app->entryWindow();
    // "Form1" is also the parent name that the controlGeometry rows give for top-level children.
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("ATTESTATION D'INSTALLATION"));
    QCOMPARE(window.size(), QSize(990, 670));
    // A minimum size equal to the maximum size leaves the window no room to resize.
    QCOMPARE(window.minimumSize(), window.maximumSize()); // not resizable
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    // Only close and the system menu are wanted; having no minimize or maximize button keeps the
    // fixed layout intact.
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void TestEntryWindowLayout::controlGeometry_data()
{
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    // A null text means no text check for that widget, while "" requires the text to be empty;
    // Edit1 must be blank, but Edit9's text is never compared.
    struct Row
    {
        const char* name;
        const char* parent;
        int x, y, w, h;
        const char* text;
        bool visible;
    };
    // Left, top, width and height in the parent's client coordinates; texts as the operator reads them.
    const Row rows[] = {
        {"Label10", "Form1", 137, 135, 27, 16, "Date", true},
        {"Label1", "Form1", 90, 165, 74, 16, "Appartenant ", true},
        {"Label2", "Form1", 96, 195, 68, 16, "Véhicule N°", true},
        {"Label3", "Form1", 121, 225, 43, 16, "Marque", true},
        {"Label4", "Form1", 137, 255, 27, 16, "Type", true},
        {"Label5", "Form1", 98, 286, 66, 16, "N° de Série", true},
        {"Label12", "Form1", 64, 320, 100, 16, "Marque Réservoir", true},
        {"Label6", "Form1", 57, 350, 107, 16, "Réservoir G.P.L N°", true},
        {"Label7", "Form1", 100, 382, 64, 16, "Epreuve du", true},
        {"Label8", "Form1", 113, 414, 51, 16, "Capacité", true},
        {"Label9", "Form1", 107, 446, 57, 16, "SINCERE", true},
        {"Label24", "Form1", 200, 100, 441, 19, "ATTESTATION  ET GARANTIE D'INSTALLATION DU GPL.C", true},
        {"sDateEdit1", "Form1", 200, 125, 113, 24, nullptr, true},
        {"Edit1", "Form1", 200, 157, 300, 24, "", true},
        {"Edit2", "Form1", 200, 187, 209, 24, "", true},
        {"Edit3", "Form1", 200, 217, 209, 24, "", true},
        {"Edit4", "Form1", 200, 247, 209, 24, "", true},
        {"Edit5", "Form1", 200, 278, 300, 24, "", true},
        {"Edit13", "Form1", 200, 310, 185, 24, "", true},
        {"Edit6", "Form1", 200, 342, 185, 24, "", true},
        {"MaskEdit1", "Form1", 200, 374, 121, 24, "", true},
        {"Edit8", "Form1", 200, 406, 121, 24, "", true},
        {"Edit9", "Form1", 200, 438, 121, 24, nullptr, true},
        {"SpeedButton6", "Form1", 528, 384, 160, 33, "show last N° with owner", false},
        {"Panel3", "Form1", 0, 468, 742, 37, nullptr, true},
        {"Panel6", "Panel3", 200, 4, 121, 30, nullptr, true},
        {"SpeedButton5", "Panel6", 0, 0, 121, 30, "Enregistrer", true},
        {"SpeedButton3", "Panel3", 336, 4, 105, 30, "", false},
        {"SpeedButton2", "Panel3", 552, 4, 136, 30, "Vider les champs", true},
        {"Splitter3", "Form1", 0, 547, 742, 1, nullptr, true},
        {"Panel4", "Form1", 200, 564, 265, 30, nullptr, true},
        {"SpeedButton4", "Panel4", 0, 0, 265, 30, "تعديل البيانات المسجلة", true},
        {"Panel1", "Form1", 440, 4, 297, 81, nullptr, true},
        {"Label13", "Panel1", 97, 8, 81, 16, "RECHERCHE", true},
        {"Splitter2", "Panel1", 0, 27, 297, 1, nullptr, true},
        {"Label11", "Panel1", 10, 45, 83, 16, "N° (SINCERE)", true},
        {"Edit7", "Panel1", 97, 42, 121, 24, nullptr, true},
        {"SpeedButton1", "Panel1", 224, 42, 65, 24, "", true},
        {"Panel2", "Form1", 741, -1, 250, 672, nullptr, true},
        {"Panel5", "Panel2", 0, 279, 249, 26, nullptr, true},
    };
    // Each row becomes a data row named after the widget, and controlGeometry uses that name to
    // look the widget up.
    for (const Row& row : rows) {
        // Parents are plain ASCII names, but texts go through fromUtf8 because they hold accented
        // and non-Latin letters; a null text pointer becomes a null QString, which controlGeometry
        // takes as "skip".
        QTest::newRow(row.name) << QString::fromLatin1(row.parent) << QRect(row.x, row.y, row.w, row.h)
                                << (row.text ? QString::fromUtf8(row.text) : QString()) << row.visible;
    }
}

void TestEntryWindowLayout::controlGeometry()
{
    QFETCH(QString, parentName);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    // The data tag is the widget's object name, as set by controlGeometry_data.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // findChild searches the whole tree, so nested widgets such as SpeedButton5, under Panel6
    // under Panel3, are found from the window.
    auto* widget = m_app->entryWindow().findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // The expected rect is in this parent's coordinates, so the parent is confirmed first.
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    // A label's position and height must match exactly, but its width may be larger. For example,
    // Label10 must sit at (137,135), be 16 high and be at least 27 wide, and that width must hold
    // its sizeHint.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A label keeps its place and grows to the right where this machine's font is wider.
        QCOMPARE(widget->pos(), rect.topLeft());
        QCOMPARE(widget->height(), rect.height());
        QVERIFY(widget->width() >= rect.width());
        QVERIFY2(label->sizeHint().width() <= widget->width(), "the label cuts its text");
    } else {
        // Every widget other than a label must match its rect exactly.
        QCOMPARE(widget->geometry(), rect);
    }
    // isVisible also needs every ancestor to be shown; SpeedButton6 and SpeedButton3 are the rows
    // expected to be hidden.
    QCOMPARE(widget->isVisible(), visible);
    // Rows with a null text, such as the panels and splitters, end here.
    if (text.isNull())
        return;
    // A widget that is not a label, a line edit or a button but still has a non-null text in the
    // table fails here instead of passing silently.
    if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        QCOMPARE(edit->text(), text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), text);
    else
        QFAIL("no text to compare");
}

GPL_TEST_MAIN(TestEntryWindowLayout)
#include "TestEntryWindowLayout.moc"
