/*
 * Shows a PreparedDocument in a maximized modal window with pages, thumbnails, zoom, find,
 * printing, PDF and prepared-report files. After the first show a single-shot timer produces the
 * pages one per tick, collecting each page's text lines and thumbnail; while m_producing is set
 * the document actions, the export button and the find box are disabled and the page view holds no
 * pages. The last page hands the full PageSource to the PageView, resets zoom and page and reruns
 * any search. Opening a report or changing the margins starts production over; reject stops it.
 */
#include "PreviewWindow.h"

#include "CertificatePrinter.h"
#include "CutValuesWarning.h"
#include "PageView.h"
#include "PdfExport.h"
#include "PreviewDialogs.h"
#include "document/TextFind.h"
#include "widgets/Glyphs.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Zoom limits and step as factors of page pixels; setZoom clamps every change, so 4.0 plus a step
// stays 4.0.
constexpr qreal minimumZoom = 0.25;
constexpr qreal maximumZoom = 4.0;
constexpr qreal zoomStep = 0.25;
// Thumbnail size relative to the page, used both for rendering and for the list's icon size.
constexpr qreal thumbnailScale = 0.18;

QImage renderThumbnail(const PageSource& pages, int pageIndex)
{
    const QSize size = (pages.pageSizePx * thumbnailScale).toSize();
    // Format_RGB32 starts with undefined pixels, hence the white fill before painting.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaled so the page paints in its own pixels, as on the full page view.
    painter.scale(thumbnailScale, thumbnailScale);
    pages.paintPage(painter, pageIndex);
    // Painting is ended before the image leaves the function.
    painter.end();
    return image;
}

} // namespace

PreviewWindow::PreviewWindow(const PreparedDocument& document, QWidget* parent) : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Preview"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Maximized; the screen's size as well, for a desktop without a window manager to honour the state.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);

    m_pageView = new PageView(this);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("PageScrollArea"));
    m_scrollArea->setWidget(m_pageView);
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    // Wheel events over the page area go through eventFilter first, which turns pages and zooms.
    m_scrollArea->viewport()->installEventFilter(this);

    m_thumbnails = new QListWidget(this);
    m_thumbnails->setObjectName(QStringLiteral("ThumbnailList"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setIconSize((Certificate::pageSizePx() * thumbnailScale).toSize());
    // The list's fixed width is the icon width plus 40 pixels.
    m_thumbnails->setFixedWidth(m_thumbnails->iconSize().width() + 40);
    // Hidden until the Thumbnails action is checked.
    m_thumbnails->hide();
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 comes when the list is cleared and names no page.
        if (row >= 0)
            goToPage(row);
    });

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_thumbnails);
    splitter->addWidget(m_scrollArea);
    // Only the page area grows when the window is resized.
    splitter->setStretchFactor(1, 1);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setTextFormat(Qt::PlainText); // it quotes the text searched for
    m_statusLabel->setObjectName(QStringLiteral("PreviewStatusLabel"));

    m_cutValuesLabel = new QLabel(this);
    m_cutValuesLabel->setObjectName(QStringLiteral("CutValuesLabel"));
    m_cutValuesLabel->setTextFormat(Qt::PlainText); // it quotes the windows' labels
    m_cutValuesLabel->setWordWrap(true);
    m_cutValuesLabel->setContentsMargins(6, 3, 6, 3);
    m_cutValuesLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_cutValuesLabel->hide();

    buildToolBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_cutValuesLabel);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_statusLabel);

    m_productionTimer.setSingleShot(true);
    // Each timeout produces one page; produceNextPage restarts the timer for the next one.
    connect(&m_productionTimer, &QTimer::timeout, this, &PreviewWindow::produceNextPage);
    // Sets the status line and the enabled state of the actions before anything is produced.
    updateState();
}

PreviewWindow::~PreviewWindow() = default;

// Creates a toolbar action calling the given slot; with a shortcut the tooltip names it, e.g.
// "Print (Ctrl+P)".
QAction* PreviewWindow::addAction(const QString& objectName, const QString& text, const QKeySequence& shortcut,
                                  void (PreviewWindow::*slot)())
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText)));
    }
    connect(action, &QAction::triggered, this, slot);
    QWidget::addAction(action); // shortcuts work even when the tool bar hides the button
    m_toolBar->addAction(action);
    // Returned so the caller can add an icon or more shortcuts.
    return action;
}

void PreviewWindow::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    QStyle* s = style();
    // The toolbar's names and hints stay the report engine's English, which the operators know; the find box,
    // the status line and the dialogs behind the buttons are the program's own, translated.

    QAction* printAction =
        addAction(QStringLiteral("PrintAction"), QStringLiteral("Print"), QKeySequence::Print, &PreviewWindow::print);
    printAction->setIcon(Glyphs::printer());
    QAction* openAction = addAction(QStringLiteral("OpenAction"), QStringLiteral("Open"), QKeySequence::Open,
                                    &PreviewWindow::openPreparedReport);
    openAction->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    QAction* saveAction = addAction(QStringLiteral("SaveAction"), QStringLiteral("Save"), QKeySequence::Save,
                                    &PreviewWindow::savePreparedReport);
    saveAction->setIcon(Glyphs::floppy());

    // The prepared-report and PDF exports sit in a menu behind one button that opens it on a plain
    // click (InstantPopup).
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    QAction* preparedAction = exportMenu->addAction(QStringLiteral("Prepared Report..."));
    preparedAction->setObjectName(QStringLiteral("ExportPreparedAction"));
    connect(preparedAction, &QAction::triggered, this, &PreviewWindow::savePreparedReport);
    exportMenu->addSeparator();
    QAction* pdfAction = exportMenu->addAction(QStringLiteral("PDF file..."));
    pdfAction->setObjectName(QStringLiteral("ExportPdfAction"));
    connect(pdfAction, &QAction::triggered, this, &PreviewWindow::exportPdf);
    m_exportButton = new QToolButton(this);
    m_exportButton->setObjectName(QStringLiteral("ExportButton"));
    // Named beside its icon: a bare disk picture did not say that this is where the PDF comes from.
    m_exportButton->setText(QStringLiteral("PDF"));
    m_exportButton->setToolTip(QStringLiteral("Export"));
    m_exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_exportButton->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    m_exportButton->setMenu(exportMenu);
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_exportButton);
    m_toolBar->addSeparator();

    QAction* zoomInAction = addAction(QStringLiteral("ZoomInAction"), QStringLiteral("Zoom In"), QKeySequence::ZoomIn,
                                      &PreviewWindow::zoomIn);
    // Ctrl+= as well as the platform's zoom-in keys.
    zoomInAction->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    addAction(QStringLiteral("ZoomOutAction"), QStringLiteral("Zoom Out"), QKeySequence::ZoomOut,
              &PreviewWindow::zoomOut);
    addAction(QStringLiteral("WholePageAction"), QStringLiteral("Whole Page"), QKeySequence(),
              &PreviewWindow::zoomWholePage);
    addAction(QStringLiteral("PageWidthAction"), QStringLiteral("Page Width"), QKeySequence(),
              &PreviewWindow::zoomPageWidth);
    m_toolBar->addSeparator();

    QAction* first = addAction(QStringLiteral("FirstPageAction"), QStringLiteral("First Page"),
                               QKeySequence(Qt::CTRL | Qt::Key_Home), &PreviewWindow::firstPage);
    first->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    QAction* previous = addAction(QStringLiteral("PreviousPageAction"), QStringLiteral("Previous Page"),
                                  QKeySequence(Qt::Key_PageUp), &PreviewWindow::previousPage);
    previous->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    QAction* next = addAction(QStringLiteral("NextPageAction"), QStringLiteral("Next Page"),
                              QKeySequence(Qt::Key_PageDown), &PreviewWindow::nextPage);
    next->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    QAction* last = addAction(QStringLiteral("LastPageAction"), QStringLiteral("Last Page"),
                              QKeySequence(Qt::CTRL | Qt::Key_End), &PreviewWindow::lastPage);
    last->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
    m_toolBar->addSeparator();

    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setPlaceholderText(tr("Find"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(200);
    // Enter with the same text and matches already found moves to the next match; new text, or no
    // match yet, runs a fresh search.
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_findEdit->text() == m_findText && !m_matches.isEmpty())
            findNext();
        else
            find(m_findEdit->text());
    });
    m_toolBar->addWidget(m_findEdit);
    m_findEdit->installEventFilter(this); // the page keys stay the preview's while the find box has the focus
    // Put on the window only, not on the tool bar, so the Find keys focus the box without a button
    // of their own.
    auto* focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, this, [this] {
        m_findEdit->setFocus();
        m_findEdit->selectAll();
    });
    QWidget::addAction(focusFind);
    QAction* findNextAction = addAction(QStringLiteral("FindNextAction"), QStringLiteral("Find Next"),
                                        QKeySequence::FindNext, &PreviewWindow::findNext);
    findNextAction->setIcon(Glyphs::magnifier());
    m_toolBar->addSeparator();

    addAction(QStringLiteral("PageSettingsAction"), QStringLiteral("Page Settings"), QKeySequence(),
              &PreviewWindow::editPageSettings);
    QAction* fullScreenAction = addAction(QStringLiteral("FullScreenAction"), QStringLiteral("Full Screen"),
                                          QKeySequence(Qt::Key_F11), &PreviewWindow::toggleFullScreen);
    // F11 first, then the platform's full-screen keys not already listed, so no sequence is
    // registered twice.
    QList<QKeySequence> fullScreenKeys{QKeySequence(Qt::Key_F11)};
    for (const QKeySequence& platformKey : QKeySequence::keyBindings(QKeySequence::FullScreen)) {
        if (!fullScreenKeys.contains(platformKey))
            fullScreenKeys.append(platformKey);
    }
    fullScreenAction->setShortcuts(fullScreenKeys);
    // Not made with addAction: it is checkable and has no shortcut; toggling it calls
    // setThumbnailsVisible.
    m_thumbnailsAction = new QAction(QStringLiteral("Thumbnails"), this);
    m_thumbnailsAction->setObjectName(QStringLiteral("ThumbnailsAction"));
    m_thumbnailsAction->setCheckable(true);
    connect(m_thumbnailsAction, &QAction::toggled, this, &PreviewWindow::setThumbnailsVisible);
    m_toolBar->addAction(m_thumbnailsAction);
    m_toolBar->addSeparator();
    QAction* closeAction =
        addAction(QStringLiteral("CloseAction"), QStringLiteral("Close"), QKeySequence(), &PreviewWindow::reject);
    closeAction->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The page arrows and the file buttons speak for themselves: pictures only, so the whole bar fits.
    for (QAction* pictureOnly : {openAction, saveAction, first, previous, next, last, findNextAction}) {
        if (auto* toolButton = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(pictureOnly)))
            toolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    // Every toolbar action except separators and Close, plus the two export menu actions:
    // updateState disables these during production, so the preview can still be closed then.
    for (QAction* action : m_toolBar->actions()) {
        if (!action->isSeparator() && action != closeAction)
            m_documentActions.append(action);
    }
    m_documentActions.append(preparedAction);
    m_documentActions.append(pdfAction);
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Production starts once, on the first show, so the window is on screen before any page is
    // made; later shows do not restart it.
    if (!m_productionStarted) {
        m_productionStarted = true;
        startProduction();
    }
}

// Clears texts, matches and thumbnails and starts the timer; m_findText is kept, so the search is
// rerun when production ends.
void PreviewWindow::startProduction()
{
    m_producing = true;
    m_cancelled = false;
    m_pageTexts.clear();
    m_matches.clear();
    m_currentMatch = -1;
    m_thumbnails->clear();
    // Zero pages, so the PageView paints only the desk until production ends.
    m_pageView->setPages(PageSource{0, m_document.pageSizePx(), {}});
    updateCutValues();
    updateState();
    m_productionTimer.start(productionDelayMs);
}

void PreviewWindow::updateCutValues()
{
    // Lists get no cut-value check; a single certificate is measured against the identity it was
    // prepared with.
    const QList<Certificate::CutValue> cuts =
        m_document.isList() ? QList<Certificate::CutValue>()
                            : Certificate::valuesCutShort(m_document.record(), m_document.identity());
    m_cutValuesLabel->setText(cuts.isEmpty() ? QString()
                                             : tr("Not printed whole: %1").arg(CutValuesWarning::cutList(cuts)));
    // Hidden when nothing is cut, so the banner takes no room.
    m_cutValuesLabel->setVisible(!cuts.isEmpty());
}

void PreviewWindow::produceNextPage()
{
    // Nothing is produced once production has been stopped.
    if (!m_producing)
        return;
    const PageSource pages = m_document.pageSource();
    // The pages collected so far give the next index: with 2 pages done, page index 2 (shown as
    // page 3) is made now.
    const int page = m_pageTexts.size();
    m_pageTexts.append(m_document.textLines(page));
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(renderThumbnail(pages, page))), QString::number(page + 1),
                                     m_thumbnails);
    item->setTextAlignment(Qt::AlignHCenter);
    // More pages to come: restart the timer and report progress.
    if (m_pageTexts.size() < pages.pageCount) {
        m_productionTimer.start(0); // let the window breathe (and be closed) between pages
        updateState();
        return;
    }
    m_producing = false;
    // Only now does the view get the real page count, so a partly produced document is never
    // painted.
    m_pageView->setPages(pages);
    setZoom(1.0);
    showPage(0);
    // A search typed before a restart is rerun, since new margins or a new report move the text.
    if (!m_findText.isEmpty())
        find(m_findText);
    updateState();
    Q_EMIT productionFinished();
}

void PreviewWindow::reject()
{
    // Stops production first, so no page is produced after the window is closed.
    if (m_producing) {
        m_productionTimer.stop();
        m_producing = false;
        m_cancelled = true;
    }
    QDialog::reject();
}

int PreviewWindow::currentPage() const
{
    return m_pageView->pageIndex();
}

qreal PreviewWindow::zoom() const
{
    return m_pageView->zoom();
}

// Also builds the status line: progress while producing, empty before any page, otherwise page,
// zoom, search result and the last notice, e.g. "Page 2 of 5    Zoom 125 %    Match 1 of 4".
void PreviewWindow::updateState()
{
    for (QAction* action : std::as_const(m_documentActions))
        action->setEnabled(!m_producing);
    m_exportButton->setEnabled(!m_producing);
    m_findEdit->setEnabled(!m_producing);
    QString status;
    if (m_producing) {
        // With 2 of 5 pages done: "Producing page 3 of 5...".
        status = tr("Producing page %1 of %2...").arg(m_pageTexts.size() + 1).arg(m_document.pageCount());
    } else if (m_pageTexts.isEmpty()) {
        status = QString();
    } else {
        status = tr("Page %1 of %2").arg(currentPage() + 1).arg(m_document.pageCount()) + QStringLiteral("    ") +
                 tr("Zoom %1 %").arg(qRound(zoom() * 100));
        if (!m_findText.isEmpty()) {
            status += QStringLiteral("    ");
            status += m_matches.isEmpty() ? tr("\"%1\" not found").arg(m_findText)
                                          : tr("Match %1 of %2").arg(m_currentMatch + 1).arg(m_matches.size());
        }
        if (!m_notice.isEmpty())
            status += QStringLiteral("    ") + m_notice;
    }
    m_statusLabel->setText(status);
}

void PreviewWindow::setZoom(qreal zoom)
{
    // Every zoom change goes through here, so the limits hold for the buttons, the wheel and the
    // fit commands alike.
    m_pageView->setZoom(std::clamp(zoom, minimumZoom, maximumZoom));
    updateState();
}

void PreviewWindow::zoomIn()
{
    setZoom(zoom() + zoomStep);
}

void PreviewWindow::zoomOut()
{
    setZoom(zoom() - zoomStep);
}

void PreviewWindow::zoomWholePage()
{
    // A 1000 × 700 viewport less the desk margins leaves 980 × 680; for an 800 × 1100 page the
    // zoom is min(1.225, 0.618), about 0.618, so the whole height fits.
    const QSize room = m_scrollArea->viewport()->size() - QSize(2 * PageView::deskMargin, 2 * PageView::deskMargin);
    const QSizeF page = m_document.pageSizePx();
    setZoom(std::min(room.width() / page.width(), room.height() / page.height()));
}

void PreviewWindow::zoomPageWidth()
{
    // Leave room for the vertical scroll bar the taller page will need.
    const int room = m_scrollArea->viewport()->width() - 2 * PageView::deskMargin -
                     m_scrollArea->verticalScrollBar()->sizeHint().width();
    // room is an int and the page width a qreal, so the division keeps its fraction.
    setZoom(room / m_document.pageSizePx().width());
}

void PreviewWindow::showPage(int pageIndex)
{
    // There is no page to show until production ends; earlier calls are dropped.
    if (m_producing || m_pageTexts.isEmpty())
        return;
    // Requests past either end, from the page buttons or the wheel, stop at the first or last
    // page.
    pageIndex = std::clamp(pageIndex, 0, m_document.pageCount() - 1);
    m_pageView->setPageIndex(pageIndex);
    // Every page change shows the new page from its top; wheelOverPage moves to the bottom
    // afterwards when going backwards.
    m_scrollArea->verticalScrollBar()->setValue(0);
    // When the change came from the list the row is already current; otherwise setCurrentRow emits
    // currentRowChanged, which runs showPage once more with the same index and stops at this
    // check.
    if (m_thumbnails->currentRow() != pageIndex)
        m_thumbnails->setCurrentRow(pageIndex);
    updateHighlights();
    updateState();
}

void PreviewWindow::goToPage(int pageIndex)
{
    showPage(pageIndex);
}

void PreviewWindow::firstPage()
{
    showPage(0);
}

void PreviewWindow::previousPage()
{
    showPage(currentPage() - 1);
}

void PreviewWindow::nextPage()
{
    showPage(currentPage() + 1);
}

void PreviewWindow::lastPage()
{
    showPage(m_document.pageCount() - 1);
}

void PreviewWindow::find(const QString& text)
{
    m_findText = text;
    m_matches.clear();
    m_currentMatch = -1;
    // Searches every produced page in order, so m_matches is sorted by page.
    for (int page = 0; page < m_pageTexts.size(); ++page) {
        for (const TextFind::Occurrence& rects : TextFind::findInLines(m_pageTexts.at(page), text))
            m_matches.append(Match{page, rects});
    }
    if (!m_matches.isEmpty()) {
        // Starts at the first match on or after the page shown, wrapping to the document's first
        // match when there is none; with matches on pages 0 and 3 while page 2 is shown, the one
        // on page 3 is chosen.
        const auto fromHere = std::find_if(m_matches.cbegin(), m_matches.cend(),
                                           [this](const Match& match) { return match.page >= currentPage(); });
        m_currentMatch = fromHere == m_matches.cend() ? 0 : static_cast<int>(fromHere - m_matches.cbegin());
        showPage(m_matches.at(m_currentMatch).page);
    }
    // Run even when nothing matched, to clear the old highlights.
    updateHighlights();
    updateState();
}

void PreviewWindow::findNext()
{
    if (m_matches.isEmpty()) {
        // With no matches yet, Find Next searches for what is in the box.
        if (!m_findEdit->text().isEmpty())
            find(m_findEdit->text());
        return;
    }
    // Wraps: with 3 matches, the first comes again after the third.
    m_currentMatch = (m_currentMatch + 1) % m_matches.size();
    showPage(m_matches.at(m_currentMatch).page);
}

void PreviewWindow::updateHighlights()
{
    // Only the shown page's matches are marked; the current match's rectangles go apart so that
    // PageView draws them stronger.
    QList<QRectF> others;
    QList<QRectF> current;
    for (int i = 0; i < m_matches.size(); ++i) {
        if (m_matches.at(i).page != currentPage())
            continue;
        (i == m_currentMatch ? current : others).append(m_matches.at(i).rects);
    }
    m_pageView->setHighlights(others, current);
    if (!current.isEmpty()) {
        const QRectF rect = current.first();
        // The match centre in page pixels, scaled by the zoom plus the desk margin, is its point
        // in the view; the scroll area keeps it at least 50 by 100 pixels from the edges.
        m_scrollArea->ensureVisible(qRound(rect.center().x() * zoom()) + PageView::deskMargin,
                                    qRound(rect.center().y() * zoom()) + PageView::deskMargin, 50, 100);
    }
}

void PreviewWindow::print()
{
    // Nothing is printed or exported while pages are being produced.
    if (m_producing)
        return;
    // The printer code shows its own failures; the status line is left as it is.
    CertificatePrinter::print(this, m_document.pageSource());
}

void PreviewWindow::exportPdf()
{
    if (m_producing)
        return;
    const QString written = PdfExport::run(this, m_document.pageSource());
    if (!written.isEmpty()) {
        // Shown at the end of the status line, after page, zoom and search.
        m_notice = PdfExport::writtenNotice(written);
        updateState();
    }
}

void PreviewWindow::savePreparedReport()
{
    if (m_producing)
        return;
    const QString suffix = PreparedDocument::fileSuffix();
    // Proposes "certificate" with the document's suffix in the working directory; askSavePath adds
    // the suffix to a name typed without one and asks before replacing a file.
    const QString path = PreviewDialogs::current().askSavePath(
        this,
        {tr("Save Prepared Report"), QDir::current().absoluteFilePath(tr("certificate") + QLatin1Char('.') + suffix),
         PreparedDocument::fileFilter(), suffix});
    if (path.isEmpty())
        return;
    QString error;
    if (!m_document.saveToFile(path, &error)) {
        MessageBoxes::showError(this, error);
        return;
    }
    // The same "Written: ..." notice as a PDF export.
    m_notice = PdfExport::writtenNotice(path);
    updateState();
}

void PreviewWindow::openPreparedReport()
{
    if (m_producing)
        return;
    const QString path =
        PreviewDialogs::current().askOpenFile(this, {tr("Open Prepared Report"), QDir::currentPath(),
                                                     PreparedDocument::fileFilter(), PreparedDocument::fileSuffix()});
    if (path.isEmpty())
        return;
    // Loaded into a separate object, so a failed or refused file leaves the shown document as it
    // was.
    PreparedDocument loaded;
    QString error;
    if (!PreparedDocument::loadFromFile(path, &loaded, &error)) {
        MessageBoxes::showError(this, error);
        return;
    }
    // A report prepared before the identity was saved names no workshop: it is not printed as it is.
    if (!loaded.identity().isSaved()) {
        MessageBoxes::showError(this, tr("%1 names no workshop (it was prepared before the workshop identity was "
                                         "saved): show the certificate again from its record.")
                                          .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A new document means producing its pages, thumbnails and texts anew.
    m_document = loaded;
    startProduction();
}

void PreviewWindow::editPageSettings()
{
    if (m_producing)
        return;
    QMarginsF margins = m_document.marginsMm();
    // Cancelled, or OK with the same margins: nothing changes and nothing is produced again.
    if (!PreviewDialogs::current().askPageMargins(this, &margins) || margins == m_document.marginsMm())
        return;
    m_document.setMarginsMm(margins);
    startProduction(); // the text positions and thumbnails move with the margins
}

void PreviewWindow::toggleFullScreen()
{
    // Leaving full screen returns to the maximized window, not to a normal size.
    if (isFullScreen())
        showMaximized();
    else
        showFullScreen();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc first leaves full screen; only an Esc in the normal window closes the preview.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isFullScreen()) {
        toggleFullScreen();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_findEdit && event->type() == QEvent::ShortcutOverride) {
        // A line edit claims Ctrl+Home and Ctrl+End for itself; in the preview they turn the pages.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination combination = key->keyCombination();
        const QList<QKeyCombination> pageKeys = {Qt::CTRL | Qt::Key_Home, Qt::CTRL | Qt::Key_End,
                                                 QKeyCombination(Qt::Key_PageUp), QKeyCombination(Qt::Key_PageDown)};
        if (pageKeys.contains(combination)) {
            // Ignoring the override lets the key go on as a shortcut of the window's page actions;
            // returning true keeps the line edit from claiming it.
            event->ignore();
            return true;
        }
    }
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Wheel)
        return wheelOverPage(static_cast<QWheelEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool PreviewWindow::wheelOverPage(QWheelEvent* event)
{
    // Before production ends there is no page to turn or zoom.
    if (m_producing || m_pageTexts.isEmpty())
        return false;
    const int delta = event->angleDelta().y();
    // A purely horizontal turn does nothing to the page.
    if (delta == 0)
        return false;
    // Ctrl+wheel zooms by one zoomStep per event, whatever the size of the turn.
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        if (delta > 0)
            zoomIn();
        else
            zoomOut();
        event->accept();
        return true;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    // Only at the very bottom of a page does a further turn down go to the next one; elsewhere the
    // page scrolls.
    if (delta < 0 && bar->value() >= bar->maximum() && currentPage() < m_document.pageCount() - 1) {
        showPage(currentPage() + 1); // shown from its top
        event->accept();
        return true;
    }
    if (delta > 0 && bar->value() <= bar->minimum() && currentPage() > 0) {
        showPage(currentPage() - 1);
        bar->setValue(bar->maximum()); // back up into the previous page from its bottom
        event->accept();
        return true;
    }
    return false;
}

void PreviewWindow::setThumbnailsVisible(bool visible)
{
    m_thumbnails->setVisible(visible);
    // Updated only when it differs, since setChecked emits toggled, which calls this method again.
    if (m_thumbnailsAction->isChecked() != visible)
        m_thumbnailsAction->setChecked(visible);
}
