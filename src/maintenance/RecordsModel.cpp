/*
 * Holds the rows of one search for the grid and gets them page by page from a PageReader that runs
 * on m_thread. Calls to setQuery, reopen and close increase m_generation and empty the rows. ask
 * sends a request carrying the current generation and the last id held. onPageRead drops any page
 * whose generation no longer matches, packs the rows of the others and appends them, and marks the
 * list exhausted on a short page. The view asks for later pages through canFetchMore and
 * fetchMore, and m_reading keeps this to one request at a time.
 */
#include "RecordsModel.h"

#include "PageReader.h"

namespace {

constexpr int columns = RecordFields::gridColumnCount;

} // namespace

RecordsModel::RecordsModel(QObject* parent) : QAbstractTableModel(parent)
{
    // These types travel in queued signals between this thread and the reader's, so Qt has to know
    // them before the first request is sent.
    qRegisterMetaType<PageRequest>();
    qRegisterMetaType<QList<AttestationRecord>>();
    m_thread.setObjectName(QStringLiteral("list reader"));
}

RecordsModel::~RecordsModel()
{
    ++m_generation; // whatever is queued is skipped
    // The reader holds a pointer to m_generation, so the thread must stop before this model and
    // that counter are destroyed.
    m_thread.quit();
    m_thread.wait();
}

void RecordsModel::setStore(const Store* store)
{
    m_store = store;
}

void RecordsModel::openAhead()
{
    startReader();
    // This is a queued call, so open runs on the reader thread and not on the caller's.
    QMetaObject::invokeMethod(m_reader, &PageReader::open, Qt::QueuedConnection);
}

void RecordsModel::startReader()
{
    if (m_reader)
        return;
    // Only one reader exists per model. The store is read only here, so a setStore made after the
    // reader starts does not change its connection. Without a store, the reader gets nullptr.
    m_reader = new PageReader(m_store ? m_store->newConnection() : nullptr, &m_generation);
    m_reader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(this, &RecordsModel::requestPage, m_reader, &PageReader::read);
    connect(m_reader, &PageReader::pageRead, this, &RecordsModel::onPageRead);
    m_thread.start();
}

void RecordsModel::setQuery(Store::Search search, const QString& prefix)
{
    m_search = search;
    m_prefix = prefix;
    reopen();
}

void RecordsModel::reopen()
{
    beginResetModel();
    // The generation is increased inside the reset, so a page already queued for the old statement
    // is dropped when it arrives.
    ++m_generation;
    m_rows.clear();
    // shrink_to_fit frees the memory taken by a long scroll, and clear alone would keep it.
    m_rows.shrink_to_fit();
    m_currentRow = -1;
    m_open = true;
    m_exhausted = false;
    m_reading = false;
    endResetModel();
    // The first page is smaller (100 rows) than later ones (500), so a new search shows rows
    // sooner.
    ask(firstPageSize);
}

void RecordsModel::close()
{
    beginResetModel();
    ++m_generation;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_currentRow = -1;
    m_open = false;
    // A closed list counts as exhausted, so canFetchMore is false and the view asks for nothing.
    m_exhausted = true;
    m_reading = false;
    endResetModel();
}

void RecordsModel::ask(int limit)
{
    startReader();
    m_reading = true;
    PageRequest request;
    request.generation = m_generation.load();
    request.search = m_search;
    request.prefix = m_prefix;
    // This is 0 while no rows are held; otherwise it is the id of the last row held, and because
    // rows are newest first the next page starts below it.
    request.beforeId = m_rows.empty() ? 0 : m_rows.back().id;
    request.limit = limit;
    Q_EMIT requestPage(request);
}

void RecordsModel::onPageRead(const PageRequest& request, const QList<AttestationRecord>& rows, bool ok,
                              const QString& errorMessage)
{
    if (request.generation != m_generation.load())
        return; // a page of a search typed over or of a closed list
    m_reading = false;
    if (!ok) {
        // A failed read closes the list (which also drops later pages) before it reports the
        // message.
        close();
        Q_EMIT readFailed(errorMessage);
        return;
    }
    // A short page ends the list: with a limit of 500 and 320 rows back, canFetchMore turns false.
    // A final page that is exactly full costs one more request that returns no rows.
    if (rows.size() < request.limit)
        m_exhausted = true;
    if (!rows.isEmpty()) {
        const int first = static_cast<int>(m_rows.size());
        // New rows go after those held: with 100 held and 500 arriving, rows 100 to 599 are
        // inserted.
        beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
        // No reserve to the exact new size here: that would move every row held at each page, and a long
        // scroll would cost more per row the deeper it goes; the vector's own growth keeps appends cheap.
        for (const AttestationRecord& r : rows)
            m_rows.push_back(pack(r));
        endInsertRows();
    }
    // This is sent even for an empty page, so the browser can show that nothing matched.
    Q_EMIT pageArrived();
}

// Concatenates the grid's texts into one string and records where each ends. For example, "12",
// "Ali" and "" give "12Ali" with ends 2, 5 and 5.
RecordsModel::Row RecordsModel::pack(const AttestationRecord& record)
{
    Row row;
    row.id = record.id;
    row.startDate = record.startDate;
    const QList<const RecordField*>& fields = RecordFields::grid();
    // The total length is summed first so the string is allocated once.
    qsizetype length = 0;
    for (const RecordField* field : fields)
        length += (record.*field->text).size();
    row.texts.reserve(length);
    for (int i = 0; i < columns; ++i) {
        row.texts += record.*fields.at(i)->text;
        row.ends[static_cast<size_t>(i)] = static_cast<quint32>(row.texts.size());
    }
    return row;
}

QString RecordsModel::text(const Row& row, int column) const
{
    // Column 0 starts at 0 and every other column starts at the previous column's end. With ends
    // 2, 5, 5, column 1 is mid(2, 3), which gives "Ali".
    const quint32 start = column == 0 ? 0 : row.ends[static_cast<size_t>(column - 1)];
    return row.texts.mid(start, row.ends[static_cast<size_t>(column)] - start);
}

AttestationRecord RecordsModel::record(int row) const
{
    AttestationRecord r;
    // An out-of-range row gives a default-constructed record.
    if (row < 0 || row >= rowCount())
        return r;
    const Row& stored = m_rows[static_cast<size_t>(row)];
    r.id = stored.id;
    r.startDate = stored.startDate;
    // Only the id, the start date and the grid's fields are filled back, because they are all a
    // Row keeps.
    for (int i = 0; i < columns; ++i)
        r.*RecordFields::grid().at(i)->text = text(stored, i);
    return r;
}

void RecordsModel::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    // Both the old row and the new row are refreshed, so the mark leaves one and appears on the
    // other; an index outside the rows held is skipped.
    const int previous = m_currentRow;
    m_currentRow = row;
    if (previous >= 0 && previous < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

int RecordsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RecordsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QVariant RecordsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return text(m_rows[static_cast<size_t>(index.row())], index.column());
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns ? QString::fromUtf8(RecordFields::grid().at(section)->title)
                                                 : QVariant();
    // The record indicator column: a mark on the current row only.
    return section == m_currentRow ? QStringLiteral("▶") : QString();
}

bool RecordsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_open && !m_exhausted;
}

void RecordsModel::fetchMore(const QModelIndex& parent)
{
    // m_reading stops the view's repeated fetchMore calls from sending a second request while one
    // is still pending.
    if (canFetchMore(parent) && !m_reading)
        ask(pageSize);
}
