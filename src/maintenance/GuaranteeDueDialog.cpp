/*
 * Lists the attestation records whose guarantee ends within a chosen number of days, read from the
 * Store through GuaranteeDue::read and kept in m_rows beside the grid that shows them. reload runs
 * at each programmatic show and at each change of the day count, so setStore must come before the
 * first show or the list stays empty. Exports write m_rows, while printing rebuilds its rows from
 * the grid's cell texts, so both carry only what the last reload produced.
 */
#include "GuaranteeDueDialog.h"

#include "ListExport.h"
#include "document/DateText.h"
#include "document/ListPages.h"
#include "output/PreparedDocument.h"
#include "preview/CertificatePreview.h"
#include "records/DayCount.h"
#include "records/GuaranteeDue.h"
#include "records/Store.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"
#include "widgets/OneShotTimer.h"
#include "widgets/StatusLine.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

GuaranteeDueDialog::GuaranteeDueDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DueDialog"));
    setWindowTitle(tr("Guarantees coming due"));
    resize(760, 480);

    auto* daysRow = new QHBoxLayout;
    auto* daysLabel = new QLabel(tr("Guarantee ending within the next days:"), this);
    m_days = new QSpinBox(this);
    m_days->setObjectName(QStringLiteral("DueDaysSpin"));
    m_days->setRange(0, 3650);
    m_days->setValue(GuaranteeDue::defaultDays);
    daysLabel->setBuddy(m_days);
    daysRow->addWidget(daysLabel);
    daysRow->addWidget(m_days);
    daysRow->addStretch();
    // Each button's object name, caption and action; the connections use this dialog as context,
    // so they end when it is destroyed.
    const struct
    {
        const char* name;
        QString text;
        std::function<void()> run;
    } buttons[] = {
        {"DueExportCsvButton", tr("Export (CSV)…"), [this] { exportList(false); }},
        {"DueExportXlsxButton", tr("Export (Excel)…"), [this] { exportList(true); }},
        {"DuePrintButton", tr("Print…"), [this] { printList(); }},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QLatin1String(b.name));
        // An auto-default button in a QDialog becomes the default when it gets the focus, so Enter
        // could start an export or a print; false keeps Enter from pressing these.
        button->setAutoDefault(false);
        daysRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, b.run);
    }

    // Five columns: the header labels below and the texts array in reload must keep this count and
    // order.
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("DueGrid"));
    // The record's columns keep the entry window's labels.
    m_grid->setHorizontalHeaderLabels({tr("Guarantee ends"), QStringLiteral("N° (SINCERE)"),
                                       QStringLiteral("Appartenant"), QStringLiteral("Véhicule N°"),
                                       QStringLiteral("Date")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    // Names the file an export wrote; hidden until then.
    m_statusLine = new StatusLine(this, exportNoticeMs);
    m_statusLine->setObjectName(QStringLiteral("DueStatusLine"));
    m_statusLine->timer()->setObjectName(QStringLiteral("DueStatusTimer"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(daysRow);
    layout->addWidget(m_grid);
    layout->addWidget(m_statusLine);
    // Connected only after setValue above, so building the dialog reads nothing; the first read
    // comes from showEvent.
    connect(m_days, &QSpinBox::valueChanged, this, &GuaranteeDueDialog::reload);
}

void GuaranteeDueDialog::setStore(Store* store)
{
    m_store = store;
}

void GuaranteeDueDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // only an opening through show() or exec() reads again.
    if (!event->spontaneous())
        reload(); // the day may have changed since the last opening
}

void GuaranteeDueDialog::reload()
{
    // Grid and rows are cleared first, so a missing store or a failed read leaves an empty list
    // rather than the previous one.
    m_grid->setRowCount(0);
    m_rows.clear();
    if (!m_store)
        return;
    QList<AttestationRecord> rows;
    DbError error;
    if (!GuaranteeDue::read(*m_store, Clock::now().date(), m_days->value(), &rows, &error)) {
        MessageBoxes::showError(this, error.text());
        return;
    }
    m_rows = rows;
    const QLocale locale;
    // The rows' size is a qsizetype; the grid counts rows in int.
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const AttestationRecord& record = rows[row];
        // The first column is the guarantee's last day, computed from startDate; the last column
        // turns startDate, a day count, back into a date.
        const QString texts[] = {DateText::dateText(GuaranteeDue::endDate(record.startDate), locale),
                                 record.certificateNumber, record.owner, record.registration,
                                 DateText::dateText(DayCount::toDateTime(record.startDate).date(), locale)};
        for (int column = 0; column < 5; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    m_grid->resizeColumnsToContents();
}

void GuaranteeDueDialog::exportList(bool workbook)
{
    qint64 written = 0;
    const QString path = ListExport::run(
        this, ListExport::List::GuaranteesDue, workbook ? RecordExport::Format::Xlsx : RecordExport::Format::Csv,
        [this](const QString& target, qint64* count, QString* error) {
            // Writes m_rows as read by the last reload, not the grid's cell texts.
            return RecordExport::writeFile(target, ListExport::rowsSource(m_rows), count, error);
        },
        &written);
    // An empty path means the operator cancelled or the write failed, and run has already shown
    // the error.
    if (!path.isEmpty())
        m_statusLine->showMessage(ListExport::writtenNotice(path, written), QColor(0, 128, 0));
}

ListPages GuaranteeDueDialog::listPages(const QString& workshopName) const
{
    QList<std::pair<QString, qreal>> columns;
    // The owner column (index 2) gets weight 3.0 and every other column 1.5.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        columns.append({m_grid->horizontalHeaderItem(column)->text(), column == 2 ? 3.0 : 1.5});
    QList<QStringList> rows;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < m_grid->columnCount(); ++column)
            texts << m_grid->item(row, column)->text();
        rows.append(texts);
    }
    const QString title = tr("Guarantees coming due within %1 days — list of %2")
                              .arg(m_days->value())
                              .arg(DateText::dateText(Clock::now().date(), QLocale()));
    ListPages pages(workshopName, title, columns, rows);
    //: The printed list's name in the printer's queue.
    pages.setNames(tr("Guarantees coming due", "print job"),
                   ListExport::fileBaseName(ListExport::List::GuaranteesDue, Clock::now().date()));
    return pages;
}

void GuaranteeDueDialog::printList()
{
    if (!m_store)
        return;
    WorkshopIdentity identity;
    DbError error;
    // The workshop's name heads the printout; if reading it fails, the error is shown and no
    // preview opens.
    if (!m_store->readIdentity(&identity, &error)) {
        MessageBoxes::showError(this, error.text());
        return;
    }
    CertificatePreview::showDocument(this, PreparedDocument(listPages(identity.name())));
}
