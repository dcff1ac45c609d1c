/*
 * Shows what the kept changes of one record replaced, as a read-only table. The constructor builds
 * a note label above a grid whose columns are the change time, its kind, then one column per entry
 * of RecordFields::all. Each call to showHistory reads the entries from the store again, empties
 * the grid and fills one row per entry with the values that change replaced. When the read fails,
 * the grid stays empty and the note shows the database's error.
 */
#include "RecordHistoryDialog.h"

#include "records/DayCount.h"
#include "records/RecordFields.h"
#include "records/RecordHistory.h"
#include "records/Store.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString timeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

} // namespace

RecordHistoryDialog::RecordHistoryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    resize(900, 320);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("HistoryNote"));
    m_note->setWordWrap(true);
    QStringList titles{tr("Changed on"), tr("Kind")};
    for (const RecordField& field : RecordFields::all)
        titles << QString::fromUtf8(field.label).trimmed(); // the windows' labels may end in a blank
    // The column count is two plus the number of fields, in the same order that showHistory walks
    // RecordFields::all, so each row's texts line up with these titles.
    m_grid = new QTableWidget(0, static_cast<int>(titles.size()), this);
    m_grid->setObjectName(QStringLiteral("HistoryGrid"));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_grid);
}

QString RecordHistoryDialog::noHistoryText()
{
    return tr("No correction or deletion of this record was kept.");
}

void RecordHistoryDialog::showHistory(Store& store, qint64 id, const QString& number)
{
    setWindowTitle(tr("History of number %1").arg(number));
    // The grid is emptied before the read, so a failed read never leaves the rows of the record
    // shown before.
    m_grid->setRowCount(0);
    QList<RecordHistory::Entry> entries;
    DbError error;
    if (!store.readHistory(RecordHistory::Key::ofRecord(id), &entries, &error)) {
        m_note->setText(tr("History unreadable: %1").arg(error.text()));
        return;
    }
    m_note->setText(entries.isEmpty() ? noHistoryText()
                                      : tr("Values replaced by each change, from the oldest to the newest:"));
    m_grid->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const RecordHistory::Entry& entry = entries[row];
        // The stored time is converted to local time before formatting, so it reads like the clock
        // of the machine showing it.
        QStringList texts{entry.time.toLocalTime().toString(timeFormat), RecordHistory::kindLabel(entry.kind)};
        for (const RecordField& field : RecordFields::all) {
            // Text fields are copied as they are; date fields hold a day count, and a count of
            // exactly zero gives an empty cell instead of a converted date.
            if (field.isText())
                texts << entry.replaced.*field.text;
            else
                texts << (entry.replaced.*field.date != 0.0
                              ? DayCount::toDateTime(entry.replaced.*field.date).toString(timeFormat)
                              : QString());
        }
        // The texts hold one entry per column, because they are built from the same field list as
        // the titles.
        for (int column = 0; column < texts.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    // Columns are sized only after every row is filled, so the widest value of any change sets
    // each width.
    m_grid->resizeColumnsToContents();
}
