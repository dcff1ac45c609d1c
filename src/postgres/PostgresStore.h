#pragma once

#include "PgConnection.h"
#include "records/Store.h"
#include "records/StoreCapabilities.h"

#include <QString>
#include <QStringList>
#include <optional>

/// The attestation records on a PostgreSQL server, with the same statements' effects as the encrypted
/// file: ids from an identity (never reused), the date as a double precision day count, texts of at most
/// 255 characters refused by named constraints, and the same searches, served by the same index entries as the
/// file's (SearchIndex), which the store writes in the statement that writes the row: the fold is the program's
/// own, so both engines find the same rows. A server older than version 5 keeps its own folded copies of the number
/// and the owner instead, searched by prefix as it was.
class PostgresStore : public Store
{
public:
    /// conninfo: a libpq connection URI (postgresql://user@host:port/dbname?sslmode=...) or key=value string.
    explicit PostgresStore(QString conninfo);
    /// Shared by the workstations and kept by the server's own tools.
    static constexpr StoreCapabilities capabilities{};

    /// Creates the table, its search indexes and the fold function on an empty database, in one transaction.
    [[nodiscard]] static bool createSchema(const QString& conninfo, DbError* error);
    /// Brings an older database to Schema::currentVersion in one transaction (*from: the version found); refuses
    /// a newer one. Run by the companion tool only, so that one workstation never changes the structure under
    /// the others.
    [[nodiscard]] static bool upgradeSchema(const QString& conninfo, int* from, DbError* error);
    /// The version row's table; a database made before it is version 1.
    static QString versionTableDefinition();
    [[nodiscard]] static bool readSchemaVersion(PgConnection& connection, int* version, DbError* error);
    /// The search index's table (SearchIndex: the same entries as the file's) and its indexes.
    static QStringList searchTermsDefinition();

    std::unique_ptr<Store> newConnection() const override;
    [[nodiscard]] bool open(DbError* error) override;
    bool isOpen() const override { return m_connection.isOpen(); }
    QString location() const override;
    QString address() const override { return m_conninfo; }

    [[nodiscard]] bool readSchemaVersion(int* version, DbError* error) override;
    [[nodiscard]] bool insertRecord(const AttestationRecord& record, DbError* error) override;
    [[nodiscard]] bool updateRecord(const AttestationRecord& record, int* changedRows, DbError* error) override;
    [[nodiscard]] bool deleteRecord(const QString& idText, DbError* error) override;
    [[nodiscard]] bool selectLastRecord(std::optional<AttestationRecord>* record, DbError* error) override;
    [[nodiscard]] bool selectLastNumber(QString* number, DbError* error) override;
    [[nodiscard]] bool selectByNumber(const QString& number, QList<AttestationRecord>* rows, DbError* error) override;
    [[nodiscard]] bool numbersEndingWith(const QString& suffix, QStringList* numbers, DbError* error) override;
    [[nodiscard]] bool countPerDay(QMap<qint64, qint64>* counts, DbError* error) override;
    [[nodiscard]] bool fetchPage(Search search, const QString& prefix, qint64 beforeId, int limit,
                                 QList<AttestationRecord>* rows, DbError* error) override;
    /// Sends the rows a batch at a time (one COPY each), so that a million rows take seconds.
    [[nodiscard]] bool insertStreamed(const RecordFeed& feed, int batchRows,
                                      const std::function<bool(DbError*)>& beforeInsert,
                                      const std::function<bool(DbError*)>& beforeCommit, qint64* failedIndex,
                                      DbError* error) override;
    [[nodiscard]] bool readAll(std::optional<double> from, std::optional<double> before,
                               const std::function<bool(const AttestationRecord&)>& visit, DbError* error) override;
    [[nodiscard]] bool readFrom(qint64 aboveId, int batchRows,
                                const std::function<bool(const AttestationRecord&)>& visit, DbError* error) override;
    [[nodiscard]] bool visitNumbers(const std::function<bool(const QString&)>& visit, DbError* error) override;
    [[nodiscard]] bool readIdentity(WorkshopIdentity* identity, DbError* error) override;
    [[nodiscard]] bool writeIdentity(const QMap<QString, QString>& changes, DbError* error) override;
    [[nodiscard]] bool readHistory(const RecordHistory::Key& key, QList<RecordHistory::Entry>* entries,
                                   DbError* error) override;
    [[nodiscard]] bool historyExtent(bool* kept, qint64* lastEntry, DbError* error) override;
    [[nodiscard]] bool readHistoryFrom(qint64 afterEntry, qint64 upTo, int batchRows,
                                       const std::function<bool(qint64, const RecordHistory::Entry&)>& visit,
                                       DbError* error) override;
    /// One COPY for the entries.
    [[nodiscard]] bool appendHistory(const QList<RecordHistory::Entry>& entries, DbError* error) override;
    /// From the id's own sequence (the account needs the right to use it, as the table's owner has).
    [[nodiscard]] bool reserveIds(int count, QList<qint64>* ids, DbError* error) override;
    [[nodiscard]] bool replaceIdentity(const QMap<QString, QString>& values, DbError* error) override;
    /// The workshop identity's key/value table, created only where it is missing.
    static QString identityTableDefinition();
    /// The history table, its indexes, the function and triggers that fill it, and the start day's index
    /// (version 4), each made only where it is missing.
    static QStringList historyDefinition();

    /// The server's plan of fetchPage's statements (EXPLAIN), to check which index serves a search.
    [[nodiscard]] bool explainPage(Search search, const QString& prefix, QStringList* plan, DbError* error);

    /// The connection, for the companion tool and the tests.
    PgConnection& connection() { return m_connection; }

private:
    /// Reads the structure's version once per store.
    [[nodiscard]] bool knowVersion(DbError* error);
    /// Refuses every write into a database of a newer version.
    [[nodiscard]] bool mayWrite(DbError* error);
    /// Whether the server keeps the search index's entries (version 5 on), which the store then writes with each row.
    [[nodiscard]] bool hasSearchTerms(bool* present, DbError* error);
    /// Inside the upgrade's transaction: the entries' table built from the rows, the older form's columns dropped.
    [[nodiscard]] static bool upgradeSearchIndex(PgConnection& connection, DbError* error);
    /// After a batch's COPY: the index entries of its rows.
    [[nodiscard]] bool writeBatchEntries(const QList<AttestationRecord>& records, qint64 lastIdBefore, DbError* error);
    /// After a refused COPY of records, inside its transaction: the index of the first record the server refuses
    /// on its own (-1 when none is).
    int refusedRow(const QList<AttestationRecord>& records);
    /// Inserts the batch with one COPY; on a refused row failedIndex is its index in records.
    [[nodiscard]] bool insertBatch(const QList<AttestationRecord>& records, int* failedIndex, DbError* error);
    /// Runs read inside the caller's transaction, else inside a read-only snapshot of its own.
    [[nodiscard]] bool inSnapshot(const std::function<bool()>& read, DbError* error);
    /// Inside the caller's transaction: the identity table made where it is missing, then each key's value set.
    [[nodiscard]] bool storeIdentityValues(const QMap<QString, QString>& values, bool replace, DbError* error);

    QString m_conninfo;
    PgConnection m_connection;
    std::optional<int> m_version;
};
