#include "RecordsBrowser.h"

#include "GuaranteeDueDialog.h"
#include "ListExport.h"
#include "RecordsModel.h"
#include "YearChartDialog.h"
#include "preview/PreviewDialogs.h"
#include "records/Store.h"
#include "widgets/FixedLayout.h"
#include "widgets/MessageBoxes.h"
#include "widgets/OneShotTimer.h"
#include "widgets/StatusLine.h"
#include "widgets/UiFonts.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

RecordsBrowser::RecordsBrowser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("تعديل البيانات المسجلة"));
    setFixedSize(990, 560);
    setFont(UiFonts::sans(12));
    m_model = new RecordsModel(this);
    buildLayout();
    connect(m_model, &RecordsModel::pageArrived, this, &RecordsBrowser::pageArrived);
    connect(m_model, &RecordsModel::readFailed, this, [this](const QString& message) {
        m_noResult->hide();
        MessageBoxes::showError(this, message);
    });
}

RecordsBrowser::~RecordsBrowser() = default;

void RecordsBrowser::buildLayout()
{
    auto* searchPanel = FixedLayout::place(new QFrame(this), "Panel1", 8, 10, 281, 97);
    searchPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);

    m_byNumber = FixedLayout::place(new QRadioButton(QStringLiteral("N° Enregistrement"), searchPanel), "RadioButton1",
                                    8, 16, 137, 17);
    m_byOwner = FixedLayout::place(new QRadioButton(QStringLiteral("Nom / Prénom"), searchPanel), "RadioButton2", 8, 40,
                                   137, 17);
    m_byNumber->setChecked(true);

    m_searchEdit = FixedLayout::place(new QLineEdit(searchPanel), "Edit1", 8, 63, 186, 22);

    auto* hint = FixedLayout::label(
        this, "Label1", 295, 91, 0, 0,
        QStringLiteral(
            "NB. Double click pour modifier les informations  / نقر مزدوج على الجدول من أجل تعديل البيانات "),
        UiFonts::sans(12, true));
    FixedLayout::setTextColour(hint, Qt::red);
    // Beside the search box, so that an empty list reads as an answer rather than as a window still working.
    m_noResult = FixedLayout::label(this, "LabelNoResult", 295, 70, 0, 0, QStringLiteral("Aucun résultat"),
                                    UiFonts::sans(12, true));
    m_noResult->hide();

    // Names the file an export wrote, in the room right of the search panel; hidden until then.
    m_statusLine = FixedLayout::place(new StatusLine(this, exportNoticeMs), "ExportStatusLine", 295, 16, 0, 0);
    m_statusLine->setRoom(QSize(679, 66));
    m_statusLine->setFont(UiFonts::sans(12));
    m_statusLine->timer()->setObjectName(QStringLiteral("ExportStatusTimer"));

    m_grid = FixedLayout::place(new QTableView(this), "DBGrid1", 8, 120, 966, 432);
    m_grid->setModel(m_model);
    m_grid->setFont(UiFonts::sans(12));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideNone); // long texts are cut at the cell edge
    m_grid->setToolTip(
        QStringLiteral("Double click pour modifier les informations  / نقر مزدوج من أجل تعديل البيانات "));
    m_grid->viewport()->setCursor(Qt::PointingHandCursor);
    QHeaderView* titles = m_grid->horizontalHeader();
    titles->setFont(UiFonts::sans(11));
    titles->setDefaultSectionSize(100);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(false); // a click on a title changes nothing
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    QHeaderView* indicator = m_grid->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(18);
    indicator->setMinimumWidth(12);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setFont(UiFonts::sans(9));
    for (QObject* part : {static_cast<QObject*>(m_grid->viewport()), static_cast<QObject*>(titles),
                          static_cast<QObject*>(indicator->viewport()), static_cast<QObject*>(titles->viewport())})
        part->installEventFilter(this);
    m_grid->installEventFilter(this); // Enter on a row opens it, like a double click
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { m_model->setCurrentRow(current.isValid() ? current.row() : -1); });

    connect(m_searchEdit, &QLineEdit::textChanged, this, &RecordsBrowser::searchTextChanged);
    connect(m_byNumber, &QRadioButton::clicked, m_searchEdit, qOverload<>(&QWidget::setFocus));
    connect(m_byOwner, &QRadioButton::clicked, m_searchEdit, qOverload<>(&QWidget::setFocus));

    setTabOrder(m_byNumber, m_searchEdit);
    setTabOrder(m_searchEdit, m_grid);
    addExportActions();
}

void RecordsBrowser::addExportActions()
{
    // The grid's own actions make its right-click menu.
    const auto add = [this](const QString& text, const QString& name, RecordExport::Format format) {
        auto* action = new QAction(text, m_grid);
        action->setObjectName(name);
        m_grid->addAction(action);
        connect(action, &QAction::triggered, this, [this, format] { exportList(format); });
    };
    add(tr("Export the list (CSV)…"), QStringLiteral("ExportListAction"), RecordExport::Format::Csv);
    add(tr("Export the list (Excel)…"), QStringLiteral("ExportListXlsxAction"), RecordExport::Format::Xlsx);
    // The guarantees coming due are a list of their own, opened from here (and by Ctrl+G).
    auto* due = new QAction(tr("Guarantees coming due…"), m_grid);
    due->setObjectName(QStringLiteral("DueListAction"));
    due->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    due->setShortcutContext(Qt::WindowShortcut);
    m_grid->addAction(due);
    connect(due, &QAction::triggered, this, &RecordsBrowser::openDueList);
    auto* chart = new QAction(tr("The year at a glance…"), m_grid);
    chart->setObjectName(QStringLiteral("YearChartAction"));
    chart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    chart->setShortcutContext(Qt::WindowShortcut);
    m_grid->addAction(chart);
    connect(chart, &QAction::triggered, this, &RecordsBrowser::openYearChart);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void RecordsBrowser::openYearChart()
{
    if (!m_yearChart) {
        m_yearChart = new YearChartDialog(this);
        m_yearChart->setStore(m_store);
    }
    m_yearChart->show();
    m_yearChart->raise();
    m_yearChart->activateWindow();
}

void RecordsBrowser::openDueList()
{
    if (!m_dueDialog) {
        m_dueDialog = new GuaranteeDueDialog(this);
        m_dueDialog->setStore(m_store);
    }
    m_dueDialog->show();
    m_dueDialog->raise();
    m_dueDialog->activateWindow();
}

void RecordsBrowser::exportList(RecordExport::Format format)
{
    if (!m_store)
        return;
    qint64 written = 0;
    const QString path = ListExport::run(
        this, ListExport::List::Records, format,
        [this](const QString& target, qint64* count, QString* error) {
            return RecordExport::exportSearch(*m_store, m_model->search(), m_model->prefix(), target, count, error);
        },
        &written);
    if (!path.isEmpty())
        m_statusLine->showMessage(ListExport::writtenNotice(path, written), QColor(0, 128, 0));
}

void RecordsBrowser::setStore(Store* store)
{
    m_store = store;
    if (m_dueDialog)
        m_dueDialog->setStore(store);
    if (m_yearChart)
        m_yearChart->setStore(store);
    m_model->setStore(store);
}

void RecordsBrowser::reopenList()
{
    m_model->reopen();
}

void RecordsBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // shown again by the window system (restored), not opened
    // Centred over the main window the first time; afterwards where it was last.
    if (!m_shownBefore) {
        m_shownBefore = true;
        setAttribute(Qt::WA_Moved, true);
    }
    m_searchEdit->setFocus();
    m_byNumber->setChecked(true); // the mode only: the list keeps the statement set by the last search
    m_model->reopen();
}

void RecordsBrowser::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        m_model->close();
        m_noResult->hide();
    }
}

void RecordsBrowser::searchTextChanged(const QString& text)
{
    if (m_byNumber->isChecked())
        m_model->setQuery(Store::Search::NumberPrefix, text);
    else if (m_byOwner->isChecked())
        m_model->setQuery(Store::Search::OwnerPrefix, text);
}

void RecordsBrowser::pageArrived()
{
    // An open list that has rows always has a current one, the first, so that Enter or a double click
    // on the grid always has a row to open.
    if (!m_grid->currentIndex().isValid() && m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    m_noResult->setVisible(m_model->isOpen() && m_model->rowCount() == 0);
}

bool RecordsBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // A double click anywhere in the grid (row, title row, indicator column, blank area) opens the
    // current row; the first click of the pair has already made a clicked row current.
    if (event->type() == QEvent::MouseButtonDblClick) {
        openCurrentInEditor();
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openCurrentInEditor();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordsBrowser::openCurrentInEditor()
{
    if (m_model->rowCount() == 0)
        return; // an empty list has no record to edit
    const QModelIndex current = m_grid->currentIndex();
    Q_EMIT recordActivated(m_model->record(current.isValid() ? current.row() : 0));
}
