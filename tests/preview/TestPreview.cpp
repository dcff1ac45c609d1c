// The certificate preview: opening, production, navigation, find, printing, PDF export and prepared reports.
#include "BoxRecorder.h"
#include "FakePreviewDialogs.h"
#include "PdfTestTools.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "preview/CertificatePreview.h"
#include "preview/PdfExport.h"
#include "preview/PreviewWindow.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <sys/stat.h>

using namespace PdfTestTools;

namespace {

/// Opens the preview of number, runs whileOpen once the pages are produced, then closes the preview.
/// Returns whether whileOpen ran to its end (a failed check inside it returns early).
bool withPreview(SqlCipherStore& store, const QString& number, const std::function<void(PreviewWindow*)>& whileOpen)
{
    // completed turns true only after whileOpen returns, so a QVERIFY or QCOMPARE failing inside
    // it, which returns from the lambda, leaves it false for the caller's QVERIFY(ran).
    bool completed = false;
    // showForNumber runs the preview modally and returns once it is closed, so the handler has to
    // be set before the call and cleared after it, or a later preview would still run it.
    CertificatePreview::setOpenedHandler([&](PreviewWindow* window) {
        // With the window as its context, the timer's call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(30000, window, &PreviewWindow::reject); // never hang the suite
        // Queued and single shot: whileOpen runs on a later turn of the event loop, outside the
        // signal's emission, and only for the first production, not again when Open or the page
        // settings produce the pages anew.
        QObject::connect(
            window, &PreviewWindow::productionFinished, window,
            [&, window] {
                whileOpen(window);
                completed = true;
                window->reject();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
    CertificatePreview::showForNumber(nullptr, store, number);
    CertificatePreview::setOpenedHandler({});
    return completed;
}

// Finds a window action by its object name; returns null when no action has that name.
QAction* action(PreviewWindow* window, const char* name)
{
    return window->findChild<QAction*>(QLatin1String(name));
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensModalMaximizedAndProducesAfterShowing();
    void unknownNumberShowsEmptyPages();
    void valuesCutShortAreNamedAboveThePages_data();
    void valuesCutShortAreNamedAboveThePages();
    void closingWhileProducingCancels();
    void keyboard_data();
    void keyboard();
    void zoomToFit();
    void wheelZoomsAndCrossesPages();
    void findCrossesLineBreaksAndMarksWords();
    void findMarksMatchesAcrossPages();
    void exportMenuEntries();
    void exportProposesTheRecordsName();
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void exportCancelledWritesNothing();
    void exportFailureShownInErrorBox();
    void noPrinter();
    void printsAllPagesAtTrueSize();
    void preparedReportRoundTrip();
    void pageSettingsMoveTheText();

private:
    // All three are rebuilt for each test by init and released by cleanup.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SqlCipherStore> m_store;
    // Collects the message boxes the program raises and answers them as setAnswer says. It is
    // optional so that cleanup can drop it before the store and the database.
    std::optional<BoxRecorder> m_boxes;
};

void TestPreview::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestPreview::init()
{
    // Every test starts on a new database with sample record 17, whose number is 17-2020 in the
    // tests below.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_store = std::make_unique<SqlCipherStore>();
    DbError error;
    QVERIFY2(m_store->insertRecord(TestDatabase::sampleRecord(17), &error), qPrintable(error.text()));
    // A workshop that saved its identity: its certificates are produced.
    QVERIFY2(saveWorkshopIdentity(*m_store, &error), qPrintable(error.text()));
    m_boxes.emplace();
    // The export remembers the folder chosen last. Resetting it makes each test's first proposal
    // come from the working folder, which exportProposesTheRecordsName and
    // exportCancelledWritesNothing rely on.
    PdfExport::resetProposedPath();
}

void TestPreview::cleanup()
{
    // Released in the reverse order of creation: the recorder, then the store, then the database
    // under it.
    m_boxes.reset();
    m_store.reset();
    m_db.reset();
}

void TestPreview::opensModalMaximizedAndProducesAfterShowing()
{
    // -1 marks values never set, so a handler that did not run fails the checks below.
    int producedWhenOpened = -1;
    bool visibleBeforeFirstPage = false;
    QElapsedTimer sinceShown;
    qint64 productionMs = -1;
    CertificatePreview::setOpenedHandler([&](PreviewWindow* window) {
        producedWhenOpened = window->producedPageCount();
        // The zero timer fires on the first turn of the modal loop, after the window is shown. At
        // that moment the window must be visible, with no page yet and production pending, and the
        // delay is timed from here.
        QTimer::singleShot(0, window, [&, window] {
            visibleBeforeFirstPage = window->isVisible() && window->producedPageCount() == 0 && window->isProducing();
            sinceShown.start();
        });
        connect(window, &PreviewWindow::productionFinished, window, [&, window] {
            productionMs = sinceShown.elapsed();
            // These run when production ends: title, modality, maximised state, default zoom 1.0,
            // and two pages with the first one shown.
            QCOMPARE(window->windowTitle(), QStringLiteral("Preview"));
            QVERIFY(window->isModal());
            QVERIFY(window->windowState().testFlag(Qt::WindowMaximized));
            QCOMPARE(window->zoom(), 1.0);
            QCOMPARE(window->producedPageCount(), 2);
            QCOMPARE(window->currentPage(), 0);
            QVERIFY(window->document().record().has_value());
            QCOMPARE(window->document().record()->certificateNumber, QStringLiteral("17-2020"));
            // Closed from a zero timer, after this handler has returned.
            QTimer::singleShot(0, window, &PreviewWindow::reject);
        });
    });
    CertificatePreview::showForNumber(nullptr, *m_store, QStringLiteral("17-2020"));
    CertificatePreview::setOpenedHandler({});
    // The handler is called before any page exists.
    QCOMPARE(producedWhenOpened, 0);
    QVERIFY(visibleBeforeFirstPage);
    // Production starts productionDelayMs after the window shows; 5 ms of slack allows for the
    // clock starting a little after the window was shown.
    QVERIFY2(productionMs >= PreviewWindow::productionDelayMs - 5, qPrintable(QString::number(productionMs)));
}

void TestPreview::unknownNumberShowsEmptyPages()
{
    // An unknown number still opens two pages built with no record, and raises no message box.
    const bool ran = withPreview(*m_store, QStringLiteral("17"), [](PreviewWindow* window) {
        QVERIFY(!window->document().record().has_value());
        QCOMPARE(window->producedPageCount(), 2);
        // The fixed texts are there, the record's values are not.
        window->find(QStringLiteral("ATTESTATION D'INSTALLATION"));
        QVERIFY(!window->matches().isEmpty());
        window->find(QStringLiteral("OWNER 17"));
        QVERIFY(window->matches().isEmpty());
    });
    QVERIFY(ran);
    QVERIFY(m_boxes->boxes().isEmpty());
}

void TestPreview::valuesCutShortAreNamedAboveThePages_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("line"); // empty: no line shows
    // Too long for its box at the smallest size, whatever the pages' measurement.
    QTest::newRow("too long") << QString(200, QLatin1Char('W'))
                              << QStringLiteral(
                                     "Ne s’imprime pas en entier : Appartenant (page 1), Appartenant (page 2)");
    // A short owner fits its box, so the label stays hidden and empty.
    QTest::newRow("prints whole") << QStringLiteral("BENALI KARIM") << QString();
}

void TestPreview::valuesCutShortAreNamedAboveThePages()
{
    QFETCH(QString, owner);
    QFETCH(QString, line);
    AttestationRecord record = TestDatabase::sampleRecord(17);
    record.owner = owner;
    bool ran = false;
    CertificatePreview::setOpenedHandler([&](PreviewWindow* window) {
        QTimer::singleShot(30000, window, &PreviewWindow::reject); // never hang the suite
        connect(
            window, &PreviewWindow::productionFinished, window,
            [&, window] {
                // CutValuesLabel names each field that did not fit, with its page; here that is
                // the owner box on both pages.
                const auto* label = window->findChild<QLabel*>(QStringLiteral("CutValuesLabel"));
                QVERIFY(label);
                // isVisibleTo looks at the label's own shown state inside the window, whether or
                // not the window is on screen yet.
                QCOMPARE(label->isVisibleTo(window), !line.isEmpty());
                QCOMPARE(label->text(), line);
                // Above the pages, under the tool bar.
                if (!line.isEmpty()) {
                    const auto* pages = window->findChild<QScrollArea*>(QStringLiteral("PageScrollArea"));
                    // Both points are mapped into window coordinates, so a smaller y means the
                    // label sits higher than the page area.
                    QVERIFY(label->mapTo(window, QPoint()).y() < pages->mapTo(window, QPoint()).y());
                }
                ran = true;
                window->reject();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
    // showDocument takes the edited record as it is, so the long owner never has to be stored.
    CertificatePreview::showDocument(nullptr, PreparedDocument(record, WorkshopIdentity()));
    CertificatePreview::setOpenedHandler({});
    QVERIFY(ran);
}

void TestPreview::closingWhileProducingCancels()
{
    PreviewWindow* seen = nullptr;
    bool cancelled = false;
    int produced = -1;
    CertificatePreview::setOpenedHandler([&](PreviewWindow* window) {
        seen = window;
        // Closed on the first turn of the modal loop, before productionDelayMs has passed, so
        // production is still pending and gets cancelled.
        QTimer::singleShot(0, window, [&, window] {
            window->reject();
            cancelled = window->wasCancelled();
            produced = window->producedPageCount();
        });
    });
    CertificatePreview::showForNumber(nullptr, *m_store, QStringLiteral("17-2020"));
    CertificatePreview::setOpenedHandler({});
    QVERIFY(seen);
    QVERIFY(cancelled);
    // Fewer than the two pages were made.
    QVERIFY(produced < 2);
}

void TestPreview::keyboard_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<qreal>("expectedZoom");
    QTest::addColumn<bool>("expectedOpen");
    QTest::addColumn<bool>("expectedFullScreen");
    QTest::addColumn<bool>("afterFind"); // the keys go to the find box after a find made from it

    const QKeySequence pageDown(Qt::Key_PageDown);
    const QKeySequence pageDownUp(Qt::Key_PageDown, Qt::Key_PageUp);
    const QKeySequence endHome(Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_Home);
    // Each navigation row runs twice: once with the keys sent to the window, and once sent to the
    // find box after a search made from it, so the find box must not keep these keys for itself.
    for (const bool afterFind : {false, true}) {
        const QByteArray where = afterFind ? " in the find box" : "";
        QTest::newRow(("Page Down" + where).constData()) << pageDown << 1 << 1.0 << true << false << afterFind;
        QTest::newRow(("Page Down, Page Up" + where).constData())
            << pageDownUp << 0 << 1.0 << true << false << afterFind;
        QTest::newRow(("Ctrl+End" + where).constData())
            << QKeySequence(Qt::CTRL | Qt::Key_End) << 1 << 1.0 << true << false << afterFind;
        QTest::newRow(("Ctrl+End, Ctrl+Home" + where).constData()) << endHome << 0 << 1.0 << true << false << afterFind;
    }
    // There are two pages, so the second Page Down stays on page index 1.
    QTest::newRow("Page Down past the end")
        << QKeySequence(Qt::Key_PageDown, Qt::Key_PageDown) << 1 << 1.0 << true << false << false;
    // Zoom moves in steps of 0.25: Ctrl+plus takes 1.0 to 1.25, and Ctrl+minus twice takes 1.0 to
    // 0.75 and then to 0.5.
    QTest::newRow("Ctrl+plus") << QKeySequence(Qt::CTRL | Qt::Key_Plus) << 0 << 1.25 << true << false << false;
    QTest::newRow("Ctrl+minus twice") << QKeySequence(Qt::CTRL | Qt::Key_Minus, Qt::CTRL | Qt::Key_Minus) << 0 << 0.5
                                      << true << false << false;
    // Esc closes and F11 toggles full screen; in full screen the first Esc only leaves it and a
    // second Esc closes.
    QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape) << 0 << 1.0 << false << false << false;
    QTest::newRow("F11") << QKeySequence(Qt::Key_F11) << 0 << 1.0 << true << true << false;
    QTest::newRow("F11 twice") << QKeySequence(Qt::Key_F11, Qt::Key_F11) << 0 << 1.0 << true << false << false;
    QTest::newRow("F11, Esc leaves full screen")
        << QKeySequence(Qt::Key_F11, Qt::Key_Escape) << 0 << 1.0 << true << false << false;
    QTest::newRow("F11, Esc, Esc closes")
        << QKeySequence(Qt::Key_F11, Qt::Key_Escape, Qt::Key_Escape) << 0 << 1.0 << false << false << false;
}

void TestPreview::keyboard()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, expectedPage);
    QFETCH(qreal, expectedZoom);
    QFETCH(bool, expectedOpen);
    QFETCH(bool, expectedFullScreen);
    QFETCH(bool, afterFind);
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [&](PreviewWindow* window) {
        // Key presses go to the focused widget, so the window must be active before they are sent.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* target = window;
        if (afterFind) {
            auto* findEdit = window->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
            findEdit->setFocus();
            // Typed in lower case, the search still matches OWNER 17 on both pages, and Return
            // leaves the focus in the box.
            QTest::keyClicks(findEdit, QStringLiteral("owner 17"));
            QTest::keyClick(findEdit, Qt::Key_Return);
            QCOMPARE(window->matches().size(), 2);
            QCOMPARE(window->currentPage(), 0);
            QCOMPARE(QApplication::focusWidget(), findEdit);
            target = findEdit;
        }
        // Each key of the sequence is sent separately, in order, to the chosen target.
        for (int i = 0; i < keys.count(); ++i)
            QTest::keySequence(target, QKeySequence(keys[i]));
        // Esc hides the window; its state is still read here, within the same call.
        QCOMPARE(window->isVisible(), expectedOpen);
        QCOMPARE(window->isFullScreen(), expectedFullScreen);
        QCOMPARE(window->currentPage(), expectedPage);
        QCOMPARE(window->zoom(), expectedZoom);
    });
    QVERIFY(ran);
}

void TestPreview::zoomToFit()
{
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [](PreviewWindow* window) {
        auto* scrollArea = window->findChild<QScrollArea*>(QStringLiteral("PageScrollArea"));
        QVERIFY(scrollArea);
        // pageSizePx is the unzoomed page size, which the zoom scales.
        const QSizeF page = window->document().pageSizePx();
        window->zoomWholePage();
        const qreal whole = window->zoom();
        const QSize room = scrollArea->viewport()->size();
        // Whole page: at the chosen zoom the page fits the viewport in both directions.
        QVERIFY2(page.height() * whole <= room.height() && page.width() * whole <= room.width(),
                 qPrintable(QStringLiteral("zoom %1 in %2x%3").arg(whole).arg(room.width()).arg(room.height())));
        QVERIFY(page.height() * whole > room.height() * 0.9); // a portrait page fills the height
        window->zoomPageWidth();
        const qreal width = window->zoom();
        // Fitting only the width allows a larger zoom than fitting a portrait page whole, and the
        // page still fills at least 90% of the width.
        QVERIFY(width > whole);
        QVERIFY(page.width() * width <= scrollArea->viewport()->width());
        QVERIFY(page.width() * width > scrollArea->viewport()->width() * 0.9);
    });
    QVERIFY(ran);
}

void TestPreview::wheelZoomsAndCrossesPages()
{
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [](PreviewWindow* window) {
        auto* scrollArea = window->findChild<QScrollArea*>(QStringLiteral("PageScrollArea"));
        QScrollBar* bar = scrollArea->verticalScrollBar();
        // Sends a wheel event to the centre of the viewport with the given modifiers; 120 is one
        // notch, positive up and negative down.
        const auto wheel = [scrollArea](int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            const QPointF at = scrollArea->viewport()->rect().center();
            QWheelEvent event(at, scrollArea->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scrollArea->viewport(), &event);
        };

        // Ctrl+wheel steps the zoom by 0.25, like the keys: 1.0 to 1.25, then back to 1.0 and on
        // to 0.75.
        wheel(120, Qt::ControlModifier);
        QCOMPARE(window->zoom(), 1.25);
        wheel(-120, Qt::ControlModifier);
        wheel(-120, Qt::ControlModifier);
        QCOMPARE(window->zoom(), 0.75);
        QCOMPARE(window->currentPage(), 0);

        // Down through page 1 and on into the top of page 2.
        int turns = 0;
        // Plain notches scroll down page 1 first and turn to page 2 only once its bottom is
        // reached; the cap of 200 ends the loop if the page never turns.
        while (window->currentPage() == 0 && turns < 200) {
            wheel(-120);
            ++turns;
        }
        QCOMPARE(window->currentPage(), 1);
        // Page 2 opens scrolled to its top.
        QCOMPARE(bar->value(), 0);
        // If page 1 fit without scrolling (maximum 0), one notch turns the page, so the count is
        // only checked when there was room to scroll.
        if (bar->maximum() > 0)
            QVERIFY(turns > 1); // page 1 was scrolled through first, not skipped
        wheel(-120);
        // A notch down on the last page stays on that page.
        QCOMPARE(window->currentPage(), 1);
        // Up at the top of page 2 goes back to the bottom of page 1.
        while (bar->value() > 0)
            wheel(120);
        // At value 0, one more notch up goes back to page 1, shown scrolled to its bottom.
        wheel(120);
        QCOMPARE(window->currentPage(), 0);
        QCOMPARE(bar->value(), bar->maximum());
    });
    QVERIFY(ran);
}

void TestPreview::findCrossesLineBreaksAndMarksWords()
{
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [](PreviewWindow* window) {
        // A text of the page that wraps: the last word of one line and the first of the next.
        const QList<Certificate::TextLine> lines = window->document().textLines(0);
        QString phrase;
        // Stops at the first pair of lines from the same object where the first line holds at
        // least two words and both joining words are over two letters long.
        for (qsizetype i = 0; i + 1 < lines.size() && phrase.isEmpty(); ++i) {
            const QStringList before = lines.at(i).text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList after = lines.at(i + 1).text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (lines.at(i).objectName == lines.at(i + 1).objectName && before.size() > 1 && !after.isEmpty() &&
                before.last().size() > 2 && after.first().size() > 2)
                phrase = before.last() + QLatin1Char(' ') + after.first();
        }
        QVERIFY2(!phrase.isEmpty(), "page 1 has a wrapped text");
        window->find(phrase);
        QVERIFY2(!window->matches().isEmpty(), qPrintable(phrase));
        const bool crossing = std::any_of(window->matches().cbegin(), window->matches().cend(),
                                          [](const PreviewWindow::Match& match) { return match.rects.size() == 2; });
        QVERIFY2(crossing, qPrintable(phrase));

        // One word of a longer line: the mark covers the word, inside its line, not the whole line.
        window->find(QStringLiteral("owner 17"));
        QCOMPARE(window->matches().size(), 2);
        for (const Certificate::TextLine& line : lines) {
            const QStringList words = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Skips lines with fewer than four words, right-to-left lines, and lines whose second
            // word is under four letters; only the first line left is checked.
            if (words.size() < 4 || line.text.isRightToLeft() || words.at(1).size() < 4)
                continue;
            window->find(words.at(1));
            const auto inLine = std::find_if(window->matches().cbegin(), window->matches().cend(),
                                             [&line](const PreviewWindow::Match& match) {
                                                 // The match counted is the one whose first rectangle
                                                 // lies inside this line on page 1.
                                                 return match.page == 0 && line.rect.contains(match.rects.first());
                                             });
            QVERIFY2(inLine != window->matches().cend(), qPrintable(line.text));
            // Under 80% of the line's width, so the mark covers the word, not the line.
            QVERIFY(inLine->rects.first().width() < line.rect.width() * 0.8);
            break;
        }

        // Each mark covers its word's letters exactly: ink inside, blank paper (the spaces) just beside it.
        // The attestation sentence is justified, with accents, so its words sit where no even share puts them.
        QImage page(window->document().pageSizePx().toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The painter is scoped so that it ends before the image is read.
            QPainter painter(&page);
            window->document().paintPage(painter, 0);
        }
        int checked = 0;
        for (const Certificate::TextLine& line : lines) {
            // Only lines of the object named Memo2 are checked.
            if (line.objectName != QLatin1String("Memo2"))
                continue;
            for (const QString& word : line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // Words under four letters, or found more than once in the line regardless of
                // case, are skipped, so the match inside the line is this word itself.
                if (word.size() < 4 || line.text.count(word, Qt::CaseInsensitive) != 1)
                    continue;
                window->find(word);
                const auto inLine = std::find_if(
                    window->matches().cbegin(), window->matches().cend(), [&line](const PreviewWindow::Match& match) {
                        return match.page == 0 && line.rect.contains(match.rects.first().center());
                    });
                QVERIFY2(inLine != window->matches().cend(), qPrintable(word));
                const QRectF mark = inLine->rects.first();
                QVERIFY2(PdfTestTools::darkPixels(page, mark) > 0, qPrintable(word));
                // Strips 2 px wide sit on each side: one ends 0.5 px before the mark, the other
                // starts 0.5 px after it. Blank strips with ink inside mean the mark neither cuts
                // into the word nor strays off it.
                const QRectF before(mark.left() - 2.5, mark.top(), 2, mark.height());
                const QRectF after(mark.right() + 0.5, mark.top(), 2, mark.height());
                QVERIFY2(PdfTestTools::darkPixels(page, before) == 0,
                         qPrintable(word + QStringLiteral(": ink before")));
                QVERIFY2(PdfTestTools::darkPixels(page, after) == 0, qPrintable(word + QStringLiteral(": ink after")));
                ++checked;
            }
        }
        // At least ten words are checked, so the loop cannot pass by skipping nearly every word.
        QVERIFY(checked >= 10);
    });
    QVERIFY(ran);
}

void TestPreview::findMarksMatchesAcrossPages()
{
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [](PreviewWindow* window) {
        // The owner's name shows on both pages; the search ignores case.
        window->find(QStringLiteral("owner 17"));
        QCOMPARE(window->matches().size(), 2);
        QCOMPARE(window->matches().at(0).page, 0);
        QCOMPARE(window->matches().at(1).page, 1);
        // The first match is current, and the view is on its page.
        QCOMPARE(window->currentMatch(), 0);
        QCOMPARE(window->currentPage(), 0);
        QVERIFY(!window->matches().at(0).rects.first().isEmpty());
        auto* status = window->findChild<QLabel*>(QStringLiteral("PreviewStatusLabel"));
        QVERIFY(status);
        // The program's own words, in French through its catalogue.
        QVERIFY2(status->text().startsWith(QStringLiteral("Page 1 sur 2")) &&
                     status->text().endsWith(QStringLiteral("Occurrence 1 sur 2")),
                 qPrintable(status->text()));
        // FindNextAction moves to the next match and to its page.
        auto* findNext = action(window, "FindNextAction");
        QVERIFY(findNext);
        findNext->trigger();
        QCOMPARE(window->currentMatch(), 1);
        QCOMPARE(window->currentPage(), 1);
        findNext->trigger(); // wraps round
        QCOMPARE(window->currentPage(), 0);

        // Typed in the find box, Enter finds; an Arabic word takes the view to the guarantee page.
        auto* findEdit = window->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
        QVERIFY(findEdit);
        findEdit->setText(QStringLiteral("الضمان"));
        QTest::keyClick(findEdit, Qt::Key_Return);
        // The search also works on right-to-left text.
        QVERIFY(!window->matches().isEmpty());
        QCOMPARE(window->currentPage(), 1);

        // No match empties the list, and the status line quotes the text that was not found.
        window->find(QStringLiteral("no such words here"));
        QVERIFY(window->matches().isEmpty());
        QVERIFY2(status->text().endsWith(QStringLiteral("« no such words here » introuvable")),
                 qPrintable(status->text()));
    });
    QVERIFY(ran);
}

void TestPreview::exportMenuEntries()
{
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [](PreviewWindow* window) {
        auto* button = window->findChild<QToolButton*>(QStringLiteral("ExportButton"));
        QVERIFY(button && button->menu());
        // The button names what it makes, beside its icon.
        QCOMPARE(button->text(), QStringLiteral("PDF"));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QStringList entries;
        // Separators are written as '|' so the entries and the divider between them are compared
        // as one list.
        for (QAction* entry : button->menu()->actions())
            entries << (entry->isSeparator() ? QStringLiteral("|") : entry->text());
        QCOMPARE(entries, (QStringList{QStringLiteral("Prepared Report..."), QStringLiteral("|"),
                                       QStringLiteral("PDF file...")}));
    });
    QVERIFY(ran);
}

void TestPreview::exportProposesTheRecordsName()
{
    FakePreviewDialogs dialogs;
    // No suffix is typed; the file is expected at this path with .pdf added.
    const QString chosen = m_db->directory() + QStringLiteral("/certificat 17"); // no suffix typed
    dialogs.saveAnswers = {chosen};
    // This title comes back as the PDF's Title entry, read with pdfInfo below.
    dialogs.optionsAnswer.title = QStringLiteral("second");
    QByteArray first;
    QString status;
    // A second record whose number holds a slash, for the proposal the second export makes.
    AttestationRecord other = TestDatabase::sampleRecord(18);
    other.certificateNumber = QStringLiteral("0004/2026");
    DbError error;
    QVERIFY2(m_store->insertRecord(other, &error), qPrintable(error.text()));
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [&](PreviewWindow* window) {
        action(window, "ExportPdfAction")->trigger();
        QFile written(chosen + QStringLiteral(".pdf"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Read while the preview is still open.
        first = written.readAll();
        status = window->findChild<QLabel*>(QStringLiteral("PreviewStatusLabel"))->text();
    });
    QVERIFY(ran);
    // The next customer's certificate proposes its own name, in the folder chosen last, never the file just
    // written: its number made safe for a file name.
    QVERIFY(withPreview(*m_store, QStringLiteral("0004/2026"),
                        [&](PreviewWindow* window) { action(window, "ExportPdfAction")->trigger(); }));
    // Each export asked for options first and then for a path.
    QCOMPARE(dialogs.optionsAsked, 2);
    QCOMPARE(dialogs.saveRequests.size(), 2);
    // The first proposal is in the working folder, since init reset the remembered one. The second
    // is in the folder of the file written, and is named from 0004/2026 with its slash turned into
    // a hyphen.
    QCOMPARE(dialogs.saveRequests.at(0).proposedPath,
             QDir::current().absoluteFilePath(QStringLiteral("attestation-17-2020.pdf")));
    QCOMPARE(dialogs.saveRequests.at(0).filter, QStringLiteral("Adobe PDF file (*.pdf)"));
    QCOMPARE(dialogs.saveRequests.at(0).defaultSuffix, QStringLiteral("pdf"));
    QCOMPARE(dialogs.saveRequests.at(1).proposedPath, m_db->directory() + QStringLiteral("/attestation-0004-2026.pdf"));
    // Neither export raised a message box.
    QVERIFY(m_boxes->boxes().isEmpty());
    // The preview names the file it wrote.
    QVERIFY2(status.contains(QStringLiteral("Fichier écrit : ") + chosen + QStringLiteral(".pdf")), qPrintable(status));

    QVERIFY(first.startsWith("%PDF-1.5"));
    const QString path = chosen + QStringLiteral(".pdf");
    // pdfInfo and pdfText read the written file back, so the title, page count and text are
    // checked in the PDF itself.
    const QMap<QString, QString> info = pdfInfo(path);
    QCOMPARE(info.value(QStringLiteral("Title")), QStringLiteral("second"));
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("ATTESTATION D'INSTALLATION")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("OWNER 17")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("الضمان")), qPrintable(text));
}

void TestPreview::saveAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("replace");
    QTest::newRow("PDF, Non") << "ExportPdfAction"
                              << "attestation.pdf" << false;
    QTest::newRow("PDF, Oui") << "ExportPdfAction"
                              << "attestation.pdf" << true;
    QTest::newRow("prepared report, Non") << "ExportPreparedAction"
                                          << "certificat.gplp" << false;
    QTest::newRow("prepared report, Oui") << "ExportPreparedAction"
                                          << "certificat.gplp" << true;
}

void TestPreview::saveAsksBeforeReplacing()
{
    QFETCH(QString, actionName);
    QFETCH(QString, fileName);
    QFETCH(bool, replace);
    // A file readable by all is what a new file gets under the usual umask; the program's stays its owner's.
    const mode_t umaskBefore = ::umask(022);
    // Restores the umask on every way out of the test, a failed check included.
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    const QString path = m_db->directory() + QLatin1Char('/') + fileName;
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    FakePreviewDialogs dialogs;
    dialogs.saveAnswers = {path};
    // The replace question gets Yes or No, as the row says.
    m_boxes->setAnswer(replace ? QMessageBox::Yes : QMessageBox::No);
    QVERIFY(withPreview(*m_store, QStringLiteral("17-2020"),
                        [&](PreviewWindow* window) { action(window, actionName.toLatin1().constData())->trigger(); }));
    // Exactly one question is asked before writing.
    QCOMPARE(m_boxes->boxes().size(), 1);
    const MessageBoxes::Request& question = m_boxes->boxes().first();
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default, so Enter keeps the old file.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(question.captions, MessageBoxes::Captions::French);
    QCOMPARE(question.text, QStringLiteral("Le fichier « %1 » existe déjà dans %2. Voulez-vous le remplacer ?")
                                .arg(fileName, m_db->directory()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old contents remain exactly when the answer was No.
    QCOMPARE(file.readAll() == "kept", !replace);
    if (replace) {
        struct stat written
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &written), 0);
        // Permission bits only: under umask 022 a plain new file would get 0644, so 0600 shows
        // that the program sets the mode instead of leaving it to the umask.
        QCOMPARE(written.st_mode & 0777, mode_t(0600));
    }
}

void TestPreview::exportCancelledWritesNothing()
{
    FakePreviewDialogs dialogs;
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [&](PreviewWindow* window) {
        // Declining the options ends the export before any save dialog.
        dialogs.acceptOptions = false;
        action(window, "ExportPdfAction")->trigger();
        QCOMPARE(dialogs.saveRequests.size(), 0);
        dialogs.acceptOptions = true; // then the save dialog cancelled
        action(window, "ExportPdfAction")->trigger();
        QCOMPARE(dialogs.saveRequests.size(), 1);
    });
    QVERIFY(ran);
    // Neither attempt left a PDF in the database folder.
    QCOMPARE(QDir(m_db->directory()).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList());
    // Nothing chosen: the next proposal is still in the working folder.
    QCOMPARE(PdfExport::proposedPath(PageSource()), QDir::current().absoluteFilePath(QStringLiteral("document.pdf")));
    QVERIFY(m_boxes->boxes().isEmpty());
}

void TestPreview::exportFailureShownInErrorBox()
{
    FakePreviewDialogs dialogs;
    // The "folder" is the database file: nothing can be created in it.
    dialogs.saveAnswers = {m_db->path() + QStringLiteral("/mes.pdf")};
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"),
                                 [&](PreviewWindow* window) { action(window, "ExportPdfAction")->trigger(); });
    QVERIFY(ran);
    QCOMPARE(m_boxes->boxes().size(), 1);
    // A critical box whose text names the file that could not be written.
    QCOMPARE(m_boxes->boxes().at(0).icon, QMessageBox::Critical);
    QVERIFY2(m_boxes->boxes().at(0).text.contains(QStringLiteral("mes.pdf")), qPrintable(m_boxes->boxes().at(0).text));
}

void TestPreview::noPrinter()
{
    FakePreviewDialogs dialogs;
    // With no printer installed, the print dialog is never asked for and one box says why.
    dialogs.printerInstalled = false;
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [](PreviewWindow* window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // QKeySequence::Print is the platform's print shortcut.
        QTest::keySequence(window, QKeySequence::Print);
    });
    QVERIFY(ran);
    QCOMPARE(dialogs.printAsked, 0);
    QCOMPARE(m_boxes->boxes().size(), 1);
    QCOMPARE(m_boxes->boxes().at(0).text, QStringLiteral("No printers installed on your system"));
}

void TestPreview::printsAllPagesAtTrueSize()
{
    FakePreviewDialogs dialogs;
    const QString output = m_db->directory() + QStringLiteral("/printed.pdf");
    bool settingsAsExpected = false;
    QString jobName;
    // Stands in for the operator's answer in the print dialog and sees the printer as the preview
    // set it up.
    dialogs.printAnswer = [&](QPrinter* printer) {
        jobName = printer->docName();
        // One collated copy, all pages, A4, and fullPage, so that coordinates start at the paper's
        // corner instead of at the printable area.
        settingsAsExpected = printer->copyCount() == 1 && printer->collateCopies() &&
                             printer->printRange() == QPrinter::AllPages && printer->fullPage() &&
                             printer->pageLayout().pageSize().id() == QPageSize::A4;
        // The operator's printer is a file here, so that the pages can be looked at.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(output);
        return true;
    };
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [](PreviewWindow* window) {
        window->nextPage(); // printing does not depend on the page shown
        action(window, "PrintAction")->trigger();
    });
    QVERIFY(ran);
    QCOMPARE(dialogs.printAsked, 1);
    QVERIFY(settingsAsExpected);
    QCOMPARE(jobName, QStringLiteral("Attestation 17-2020")); // its name in the printer's queue
    QVERIFY(m_boxes->boxes().isEmpty());
    const QMap<QString, QString> info = pdfInfo(output);
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    QVERIFY2(info.value(QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")),
             qPrintable(info.value(QStringLiteral("Page size"))));
    // True size: the words are where the PDF export, drawn at 0.75 point per pixel from the paper's corner,
    // puts them: not moved by the printer's margins, not scaled.
    const QString reference = m_db->directory() + QStringLiteral("/reference.pdf");
    QString error;
    // The reference PDF is written directly from the same record and an empty identity, with
    // default options, to compare word positions against.
    QVERIFY2(PdfWriter::writeFile(reference,
                                  PreparedDocument(TestDatabase::sampleRecord(17), WorkshopIdentity()).pageSource(), {},
                                  QDateTime::currentDateTime(), &error),
             qPrintable(error));
    // Each word's box in the print must match the reference to within half a point in left, top
    // and width.
    for (const QString& word : {QStringLiteral("ATTESTATION"), QStringLiteral("OWNER")}) {
        const QRectF printed = wordBox(output, word);
        const QRectF expected = wordBox(reference, word);
        QVERIFY2(!expected.isEmpty(), qPrintable(word));
        QVERIFY2(qAbs(printed.left() - expected.left()) < 0.5 && qAbs(printed.top() - expected.top()) < 0.5 &&
                     qAbs(printed.width() - expected.width()) < 0.5,
                 qPrintable(QStringLiteral("%1: printed at %2,%3 width %4, expected %5,%6 width %7")
                                .arg(word)
                                .arg(printed.left())
                                .arg(printed.top())
                                .arg(printed.width())
                                .arg(expected.left())
                                .arg(expected.top())
                                .arg(expected.width())));
    }
}

void TestPreview::preparedReportRoundTrip()
{
    FakePreviewDialogs dialogs;
    const QString path = m_db->directory() + QStringLiteral("/certificat.gplp");
    dialogs.saveAnswers = {path};
    // The same file is saved by the first preview and opened by the second.
    dialogs.openAnswer = path;
    DbError error;
    AttestationRecord other = TestDatabase::sampleRecord(18);
    QVERIFY2(m_store->insertRecord(other, &error), qPrintable(error.text()));

    // Holds the record shown, if any; has_value and * below test it and read it.
    CertificateRecord saved;
    const bool savedRan = withPreview(*m_store, QStringLiteral("17-2020"), [&](PreviewWindow* window) {
        // The record is taken before the export, to compare against what is opened later.
        saved = window->document().record();
        action(window, "ExportPreparedAction")->trigger();
    });
    QVERIFY(savedRan);
    QVERIFY(QFile::exists(path));
    QVERIFY(m_boxes->boxes().isEmpty());

    CertificateRecord opened;
    int producedAfterOpen = -1;
    // The second preview starts on record 18 and then opens the file saved from 17.
    const bool openedRan = withPreview(*m_store, QStringLiteral("18-2020"), [&](PreviewWindow* window) {
        QCOMPARE(window->document().record()->certificateNumber, QStringLiteral("18-2020"));
        // Created before the trigger so the production after opening is caught; withPreview's
        // single-shot connection has already fired and does not run again.
        QSignalSpy produced(window, &PreviewWindow::productionFinished);
        action(window, "OpenAction")->trigger();
        // wait returns false if no production finishes within 5 s.
        QVERIFY(produced.wait(5000));
        opened = window->document().record();
        producedAfterOpen = window->producedPageCount();
        window->find(QStringLiteral("OWNER 17"));
        // Record 17's owner is found on both pages, so the pages were produced from the opened
        // file.
        QCOMPARE(window->matches().size(), 2);
    });
    QVERIFY(openedRan);
    QVERIFY(opened.has_value());
    // The record read back equals the one saved.
    QCOMPARE(*opened, *saved);
    QCOMPARE(producedAfterOpen, 2);

    // Anything else is refused with a message, and the preview keeps its document.
    QFile notReport(path);
    QVERIFY(notReport.open(QIODevice::WriteOnly));
    // Bytes that begin like a PDF, not like a prepared report.
    notReport.write("%PDF-1.5");
    notReport.close();
    const bool refusedRan = withPreview(*m_store, QStringLiteral("18-2020"), [&](PreviewWindow* window) {
        action(window, "OpenAction")->trigger();
        // The failed open leaves record 18 shown.
        QCOMPARE(window->document().record()->certificateNumber, QStringLiteral("18-2020"));
    });
    QVERIFY(refusedRan);
    // One critical box reports the refused file.
    QCOMPARE(m_boxes->boxes().size(), 1);
    QCOMPARE(m_boxes->boxes().at(0).icon, QMessageBox::Critical);
}

void TestPreview::pageSettingsMoveTheText()
{
    FakePreviewDialogs dialogs;
    // A document made from a record saves margins of 10 mm on each side, as the format test's
    // bytes show, so this answer grows the left margin by 10 mm and the top by 5 mm.
    dialogs.marginsAnswer = QMarginsF(20, 15, 10, 10);
    const bool ran = withPreview(*m_store, QStringLiteral("17-2020"), [&](PreviewWindow* window) {
        window->find(QStringLiteral("OWNER 17"));
        const QRectF before = window->matches().at(0).rects.first();
        QSignalSpy produced(window, &PreviewWindow::productionFinished);
        action(window, "PageSettingsAction")->trigger();
        QVERIFY(produced.wait(5000));
        // The document takes the answered margins in millimetres.
        QCOMPARE(window->document().marginsMm(), dialogs.marginsAnswer);
        QCOMPARE(window->matches().size(), 2); // the find is run again on the new pages
        const QRectF after = window->matches().at(0).rects.first();
        // 96 px per inch over 25.4 mm gives 3.78 px per mm, so the text moves 37.8 px right and
        // 18.9 px down.
        const qreal pxPerMm = 96.0 / 25.4;
        QVERIFY(qAbs(after.left() - before.left() - 10 * pxPerMm) < 0.01);
        QVERIFY(qAbs(after.top() - before.top() - 5 * pxPerMm) < 0.01);
    });
    QVERIFY(ran);
}

GPL_TEST_MAIN(TestPreview)
#include "TestPreview.moc"
