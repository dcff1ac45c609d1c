#pragma once

#include "AttestationRecord.h"
#include "DbError.h"
#include "RecordHistory.h"
#include "WorkshopIdentity.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

/// The attestation records as every window and the companion tool use them, whatever the engine behind:
/// the encrypted file (SqlCipherStore) or a PostgreSQL server (PostgresStore). Every method first opens the
/// connection if it is not open yet, so a failed start-up open, or a lost connection, is retried by the next
/// statement. Each write is a single statement, committed or not at all.
class Store
{
public:
    enum class Search { All, NumberPrefix, OwnerPrefix };

    virtual ~Store() = default;

    /// Another connection to the same records, not yet open, for a reader on another thread: each thread
    /// opens and uses its own.
    virtual std::unique_ptr<Store> newConnection() const = 0;

    [[nodiscard]] virtual bool open(DbError* error) = 0;
    virtual bool isOpen() const = 0;
    /// Where the records are, for messages: a file name, or a server and database without any password.
    virtual QString location() const = 0;
    /// What opens another connection to the same records (DatabaseChoice::makeStore): the file path or the
    /// server's connection string. Not for messages.
    virtual QString address() const = 0;

    /// The version of the database's structure (Schema::currentVersion is the one this program writes). Every
    /// write into a database of a newer version is refused with Schema::newerVersionError.
    [[nodiscard]] virtual bool readSchemaVersion(int* version, DbError* error) = 0;

    /// InsertRecord: every column but id.
    [[nodiscard]] virtual bool insertRecord(const AttestationRecord& record, DbError* error) = 0;
    /// UpdateRecord: the row whose id is record.id. changedRows tells whether the row still existed.
    [[nodiscard]] virtual bool updateRecord(const AttestationRecord& record, int* changedRows, DbError* error) = 0;
    /// DeleteRecord: idText is the row's id as text, compared as a number; a text that is none deletes nothing.
    [[nodiscard]] virtual bool deleteRecord(const QString& idText, DbError* error) = 0;
    /// SelectLastRecord: the row with the greatest id; nullopt on an empty table.
    [[nodiscard]] virtual bool selectLastRecord(std::optional<AttestationRecord>* record, DbError* error) = 0;
    /// SelectLastNumber: Cincere of the row with the greatest id; empty on an empty table.
    [[nodiscard]] virtual bool selectLastNumber(QString* number, DbError* error) = 0;
    /// SelectByNumber: every row whose Cincere equals number exactly, oldest first.
    [[nodiscard]] virtual bool selectByNumber(const QString& number, QList<AttestationRecord>* rows,
                                              DbError* error) = 0;

    /// Every distinct certificate number handed out that ends with suffix exactly (compared as text, no wildcards),
    /// in code point order: those of the saved records and those of the deleted records, as the history kept them
    /// (where the database keeps one); a number that a correction replaced does not count.
    [[nodiscard]] virtual bool numbersEndingWith(const QString& suffix, QStringList* numbers, DbError* error) = 0;

    /// The number of records per start day, as the day count without its time of day (toward zero, as dates
    /// are counted), from one grouped statement; the zero date is left out.
    [[nodiscard]] virtual bool countPerDay(QMap<qint64, qint64>* counts, DbError* error) = 0;

    /// BrowseAll, SearchByNumberPrefix and SearchByOwnerPrefix, newest first, one page at a time:
    /// at most `limit` rows with an id below `beforeId` (0 = start from the newest). The prefix is
    /// literal (no wildcards, the value is bound) and folded as SearchIndex::fold folds (case and accents do
    /// not count); the number is matched by its start, the owner by the start of any of its words (SearchIndex).
    /// An empty prefix lists every row. Served by an index, so a page costs
    /// about the same whatever the table's size and however many rows match.
    [[nodiscard]] virtual bool fetchPage(Search search, const QString& prefix, qint64 beforeId, int limit,
                                         QList<AttestationRecord>* rows, DbError* error) = 0;

    /// Takes one record for a streamed insert; false when the store refused it (the store keeps the reason).
    using RecordPut = std::function<bool(const AttestationRecord&)>;
    /// Gives every record to put, oldest first, and returns true; false stops the insert (error set, unless it
    /// was put that refused).
    using RecordFeed = std::function<bool(const RecordPut& put, DbError* error)>;
    /// Rows written (and read) at a time by the streamed insert and read: large enough to cost little per row,
    /// small enough to hold in memory.
    static constexpr int defaultBatchRows = 10000;

    /// Adds the records that feed gives, in that order (the last becomes the newest, ids chosen by the store),
    /// all in one transaction that first takes the table's write lock: no other writer adds rows until it ends.
    /// With the lock held and before any row is written, beforeInsert (if given) may read the table on this
    /// store and sees every row that others committed, so a check made there cannot be overtaken; returning
    /// false undoes everything. feed then runs, and its records are written batchRows at a time (at most that
    /// many held here). Before it commits, beforeCommit (if given) may read the table likewise, seeing the new
    /// rows. On any failure nothing is written; on a refused record failedIndex names its place in the feed's
    /// order (else -1).
    [[nodiscard]] virtual bool insertStreamed(const RecordFeed& feed, int batchRows,
                                              const std::function<bool(DbError*)>& beforeInsert,
                                              const std::function<bool(DbError*)>& beforeCommit, qint64* failedIndex,
                                              DbError* error) = 0;
    /// Writes one batch of a streamed insert; a refused record's index in the batch goes to *failed (else -1).
    using BatchWrite = std::function<bool(const QList<AttestationRecord>& batch, int* failed, DbError* error)>;
    /// The batching the engines' insertStreamed share: feed's records gathered batchRows at a time (no more held
    /// here) and handed to write; a refused record's place in the feed's order goes to failedIndex. Leaves the
    /// transaction to the caller.
    [[nodiscard]] static bool writeInBatches(const RecordFeed& feed, int batchRows, const BatchWrite& write,
                                             qint64* failedIndex, DbError* error);
    /// insertStreamed of a list held in memory; failedIndex is its index in records.
    [[nodiscard]] bool insertAll(const QList<AttestationRecord>& records,
                                 const std::function<bool(DbError*)>& beforeInsert,
                                 const std::function<bool(DbError*)>& beforeCommit, int* failedIndex, DbError* error);
    /// Every record with an id above aboveId, oldest first, read batchRows at a time as one consistent state of
    /// the table. Called from beforeCommit it reads inside the insert's transaction and sees its rows. `visit`
    /// returning false stops the reading: the function then returns false and leaves error alone.
    [[nodiscard]] virtual bool readFrom(qint64 aboveId, int batchRows,
                                        const std::function<bool(const AttestationRecord&)>& visit, DbError* error) = 0;
    /// Every record, newest first, optionally only those whose start date (a day count) lies in [from, before),
    /// read as one consistent state of the table. `visit` returning false stops the reading: the function then
    /// returns false and leaves error alone.
    [[nodiscard]] virtual bool readAll(std::optional<double> from, std::optional<double> before,
                                       const std::function<bool(const AttestationRecord&)>& visit, DbError* error) = 0;
    /// Every distinct certificate number in the table, each once, in no particular order, without holding them
    /// all. Called from beforeInsert it reads inside the insert's transaction. `visit` returning false stops the
    /// reading: the function then returns false and leaves error alone.
    [[nodiscard]] virtual bool visitNumbers(const std::function<bool(const QString&)>& visit, DbError* error) = 0;
    /// Every certificate number in the table, held in memory (visitNumbers reads them without holding them).
    [[nodiscard]] bool existingNumbers(QSet<QString>* numbers, DbError* error);
    /// The workshop identity. A database made before the identity existed has no table for it and reads as
    /// the defaults, which is not an error.
    [[nodiscard]] virtual bool readIdentity(WorkshopIdentity* identity, DbError* error) = 0;
    /// Sets every key of changes in one transaction, all or none. Refuses an unknown key or a value over
    /// WorkshopIdentity::maxLength characters before writing anything. Creates the identity table in a
    /// database made before it existed: the identity is the workshop's data, not a change of the records.
    [[nodiscard]] virtual bool writeIdentity(const QMap<QString, QString>& changes, DbError* error) = 0;

    // The history of corrections and deletions (RecordHistory), kept by the database itself.
    /// What the changes of one record, or of every record that has or had the number, replaced, oldest first.
    /// A database made before the history was kept has none, which is not an error.
    [[nodiscard]] virtual bool readHistory(const RecordHistory::Key& key, QList<RecordHistory::Entry>* entries,
                                           DbError* error) = 0;
    /// Whether the database keeps a history (one made before it does not, which is not an error), and the number
    /// of its last entry: entries are numbered in the order they were kept, 0 when there is none.
    [[nodiscard]] virtual bool historyExtent(bool* kept, qint64* lastEntry, DbError* error) = 0;
    /// The entries numbered above afterEntry and up to upTo, in the order they were kept, with their numbers, read
    /// batchRows at a time (inside a transaction of this store's, its state). `visit` returning false stops the
    /// reading: the function then returns false and leaves error alone. Nothing to read without a history.
    [[nodiscard]] virtual bool
    readHistoryFrom(qint64 afterEntry, qint64 upTo, int batchRows,
                    const std::function<bool(qint64 entry, const RecordHistory::Entry&)>& visit, DbError* error) = 0;

    // Whole-database copies (DatabaseCopy): these write only inside insertStreamed's beforeCommit, as part of its
    // transaction, so that they are undone with it.
    /// Adds entries after the history's own, in their order, as they are: time, kind, record id and values. A
    /// database that keeps no history refuses them.
    [[nodiscard]] virtual bool appendHistory(const QList<RecordHistory::Entry>& entries, DbError* error) = 0;
    /// count record ids, ascending, that no record has and none will be given (a deleted record's history keeps
    /// its own id, never to be taken by a new record).
    [[nodiscard]] virtual bool reserveIds(int count, QList<qint64>* ids, DbError* error) = 0;
    /// The stored identity becomes exactly values (WorkshopIdentity::values() of another database): keys not in
    /// it are removed. The values are copied as they were stored, without the checks of writeIdentity.
    [[nodiscard]] virtual bool replaceIdentity(const QMap<QString, QString>& values, DbError* error) = 0;
};
