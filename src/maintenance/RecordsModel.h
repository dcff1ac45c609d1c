#pragma once

#include "PageRequest.h"
#include "records/AttestationRecord.h"
#include "records/RecordFields.h"

#include <QAbstractTableModel>
#include <QThread>

#include <array>
#include <atomic>
#include <vector>

class PageReader;

/// The browser's list: the rows of one search, newest first, read page by page as the view scrolls
/// (each page starts below the last id read, so a page costs the same at any depth). Pages are read on
/// a background thread; a page of an older search or of a closed list is dropped when it arrives.
class RecordsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int firstPageSize = 100;
    static constexpr int pageSize = 500;

    explicit RecordsModel(QObject* parent = nullptr);
    ~RecordsModel() override;

    /// The list reads through its own connection to these records (made when the reading thread starts).
    void setStore(const Store* store);
    /// Starts the reading thread and opens the file there, so that the first list does not wait for the keying.
    void openAhead();

    /// Sets the statement of the list and opens it.
    void setQuery(Store::Search search, const QString& prefix);
    Store::Search search() const { return m_search; }
    QString prefix() const { return m_prefix; }
    /// Opens the list again with its current statement, from the newest row.
    void reopen();
    /// Closes the list: no rows until it is opened again.
    void close();
    bool isOpen() const { return m_open; }
    /// True while a page asked for has not arrived.
    bool isReading() const { return m_reading; }

    AttestationRecord record(int row) const;
    /// The row marked in the indicator column; -1 for none.
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    /// A page was read and its rows added (possibly none).
    void pageArrived();
    /// Reading failed; the list is closed.
    void readFailed(const QString& message);
    void requestPage(const PageRequest& request);

private:
    // Rows are held compactly (one string for the grid's texts) so that a long scroll stays small in memory.
    struct Row
    {
        qint64 id = 0;
        double startDate = 0.0;
        QString texts;
        std::array<quint32, RecordFields::gridColumnCount> ends{};
    };
    static Row pack(const AttestationRecord& record);
    QString text(const Row& row, int column) const;

    void ask(int limit);
    void onPageRead(const PageRequest& request, const QList<AttestationRecord>& rows, bool ok,
                    const QString& errorMessage);
    void startReader();

    const Store* m_store = nullptr;
    Store::Search m_search = Store::Search::All;
    QString m_prefix;
    std::vector<Row> m_rows;
    bool m_open = false;
    bool m_reading = false;
    bool m_exhausted = true;
    int m_currentRow = -1;
    std::atomic<quint64> m_generation{0};
    QThread m_thread;
    PageReader* m_reader = nullptr;
};
