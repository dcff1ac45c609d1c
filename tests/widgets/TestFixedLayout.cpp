#include "TestEnvironment.h"

#include "widgets/FixedLayout.h"

#include <QEventLoop>
#include <QLabel>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace {

/// The width a label has when it is first painted.
class FirstPaintWidth : public QObject
{
public:
    explicit FirstPaintWidth(QLabel* label) : QObject(label) { label->installEventFilter(this); }
    int width = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && width < 0)
            width = static_cast<QWidget*>(watched)->width();
        return false;
    }
};

const QString longText = QStringLiteral("Dernière N° : 123456-2026, Appartenant : ENTREPRISE DE TRANSPORT DES HAUTS "
                                        "PLATEAUX");

} // namespace

class TestFixedLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelIsWholeAtItsFirstPaint_data();
    void labelIsWholeAtItsFirstPaint();
    void textChangedOnTheScreenFitsAtOnce();
    void labelMadeWhileTheWindowIsHiddenAgainFitsAtTheNextExposure();
};

void TestFixedLayout::labelIsWholeAtItsFirstPaint_data()
{
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<int>("leastWidth");
    QTest::newRow("long text in a narrow box") << longText << longText << 40;
    QTest::newRow("short text keeps its box") << QStringLiteral("Date") << QStringLiteral("Date") << 300;
    QTest::newRow("text lengthened before the window shows") << QStringLiteral("Label17") << longText << 0;
    QTest::newRow("text shortened before the window shows") << longText << QStringLiteral("Label17") << 0;
}

// The labels of a window not yet on the screen take their size when it is exposed: by its first paint each shows
// its last text whole, in a box no smaller than the one the layout gave it.
void TestFixedLayout::labelIsWholeAtItsFirstPaint()
{
    QFETCH(QString, firstText);
    QFETCH(QString, lastText);
    QFETCH(int, leastWidth);
    QWidget window;
    window.resize(900, 200);
    auto* panel = new QWidget(&window);
    panel->setGeometry(10, 10, 880, 100);
    QLabel* label = FixedLayout::label(panel, "Label1", 5, 5, leastWidth, 0, firstText, QFont());
    label->setText(lastText);
    FixedLayout::fitText(label, leastWidth, 0);
    const FirstPaintWidth painted(label);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(painted.width >= 0);
    QCOMPARE(painted.width, std::max(leastWidth, label->sizeHint().width()));
    QCOMPARE(label->height(), label->sizeHint().height());
}

void TestFixedLayout::textChangedOnTheScreenFitsAtOnce()
{
    QWidget window;
    window.resize(900, 200);
    QLabel* label = FixedLayout::label(&window, "Label1", 5, 5, 0, 0, QStringLiteral("Label17"), QFont());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int before = label->width();

    label->setText(longText);
    FixedLayout::fitText(label, 0, 0);
    QVERIFY2(label->width() > before, qPrintable(QString::number(label->width())));
    QCOMPARE(label->size(), label->sizeHint());

    // A label added to a window on the screen is sized when it is made.
    QLabel* added = FixedLayout::label(&window, "Label2", 5, 40, 10, 0, longText, QFont());
    QCOMPARE(added->size(), added->sizeHint());
}

// The window exposed (its first labels just sized), then hidden while a dialog's event loop runs: a label made
// then waits for the window's next exposure, not for one that has passed.
void TestFixedLayout::labelMadeWhileTheWindowIsHiddenAgainFitsAtTheNextExposure()
{
    QWidget window;
    window.resize(900, 200);
    window.winId(); // the native window, to watch its exposure after the labels' own watcher
    QLabel* later = nullptr;
    struct Watcher : QObject
    {
        std::function<void()> exposed;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Expose && exposed)
                std::exchange(exposed, nullptr)();
            return false;
        }
    } watcher;
    watcher.exposed = [&] {
        window.hide();
        QEventLoop dialog; // as a modal dialog's: what waits for deletion here waits for its end
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (window.windowHandle()->isExposed())
                return;
            later = FixedLayout::label(&window, "Label2", 5, 40, 10, 0, longText, QFont());
            dialog.quit();
        });
        poll.start(5);
        dialog.exec();
    };
    // Installed before the labels' watcher, so called after it.
    window.windowHandle()->installEventFilter(&watcher);
    QLabel* first = FixedLayout::label(&window, "Label1", 5, 5, 10, 0, longText, QFont());

    window.show();
    QTRY_VERIFY(later);
    QCOMPARE(first->size(), first->sizeHint());
    QVERIFY(later->size() != later->sizeHint()); // not on the screen: not sized yet
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(later->size(), later->sizeHint());
}

GPL_TEST_MAIN(TestFixedLayout)
#include "TestFixedLayout.moc"
