#pragma once

#include "output/PreparedDocument.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QTimer>

class PageView;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QToolBar;
class QToolButton;
class QWheelEvent;

/// The modal "Preview" of a certificate. The pages are produced once the window is up, one at a time from
/// its own event loop, so that the window shows at once and closing it during production cancels the
/// rest. From here the operator prints, exports to PDF, saves or opens a prepared report, zooms, pages,
/// finds text, changes the margins and looks at thumbnails.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewWindow(const PreparedDocument& document, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    /// Delay between the window showing and the first page being produced.
    static constexpr int productionDelayMs = 50;

    const PreparedDocument& document() const { return m_document; }
    bool isProducing() const { return m_producing; }
    bool wasCancelled() const { return m_cancelled; }
    /// Pages produced so far (all of them once production has finished).
    int producedPageCount() const { return m_pageTexts.size(); }
    int currentPage() const;
    qreal zoom() const;
    /// One occurrence of the find text: its page and the rectangles, in page pixels, of its words on each
    /// line it covers (two or more when it crosses a line break).
    struct Match
    {
        int page = 0;
        QList<QRectF> rects;
    };
    /// The matches of the last find, in page order.
    const QList<Match>& matches() const { return m_matches; }
    int currentMatch() const { return m_currentMatch; }

public Q_SLOTS:
    void print();
    void exportPdf();
    void savePreparedReport();
    void openPreparedReport();
    void zoomIn();
    void zoomOut();
    void zoomWholePage();
    void zoomPageWidth();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void goToPage(int pageIndex);
    /// Finds every occurrence of text (ignoring case; a space in it also matches a line break between the
    /// lines of one text) and shows the first one from the current page on.
    void find(const QString& text);
    void findNext();
    void editPageSettings();
    void toggleFullScreen();
    void setThumbnailsVisible(bool visible);

Q_SIGNALS:
    void productionFinished();

public:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    QAction* addAction(const QString& objectName, const QString& text, const QKeySequence& shortcut,
                       void (PreviewWindow::*slot)());
    void startProduction();
    void produceNextPage();
    void setZoom(qreal zoom);
    void showPage(int pageIndex);
    void updateHighlights();
    void updateState();
    void updateCutValues();
    /// The wheel over the page: Ctrl zooms; otherwise it scrolls, and past either end of a page goes on into
    /// the next or previous one. Returns whether the wheel was used here.
    bool wheelOverPage(QWheelEvent* event);

    PreparedDocument m_document;
    bool m_producing = false;
    bool m_cancelled = false;
    bool m_productionStarted = false;
    QTimer m_productionTimer;
    QList<QList<Certificate::TextLine>> m_pageTexts;
    QList<Match> m_matches;
    int m_currentMatch = -1;
    QString m_findText;
    QString m_notice; // the file the last export or save wrote, on the status line

    QToolBar* m_toolBar = nullptr;
    QToolButton* m_exportButton = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QListWidget* m_thumbnails = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    PageView* m_pageView = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_cutValuesLabel = nullptr; // the values the pages do not print whole; hidden when there are none
    QList<QAction*> m_documentActions;  // usable only once the pages are produced
    QAction* m_thumbnailsAction = nullptr;
};
