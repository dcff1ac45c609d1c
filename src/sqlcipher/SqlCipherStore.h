#pragma once

#include "Connection.h"
#include "records/AttestationRecord.h"
#include "records/DbError.h"
#include "records/Store.h"
#include "records/StoreCapabilities.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

/// Owns the one connection to the attestation database and runs every statement on it. Each method
/// first opens the connection if it is not open yet, so a failed start-up open is retried by the
/// next statement; the same happens after a statement failed for a fault of the file (read-only, not a
/// database, input/output error) and when the file at the path is no longer the one opened (deleted,
/// replaced), so that a fault mended outside the program needs no restart. Each write is a single
/// statement, committed or not at all.
class SqlCipherStore : public Store
{
public:
    /// fileName is resolved against the working directory at each open. Nothing is opened here, and nothing
    /// fails: a database engine that cannot start is reported by open().
    explicit SqlCipherStore(QString fileName = defaultFileName());

    static QString defaultFileName();
    static constexpr StoreCapabilities capabilities{
        .fileBackups = true, .searchIndexBuiltLater = true, .upgradedOnOpen = true};
    /// The fixed key of the database; never empty.
    static QByteArray password();

    std::unique_ptr<Store> newConnection() const override;
    [[nodiscard]] bool open(DbError* error) override;
    void close();
    bool isOpen() const override { return m_connection.isOpen(); }
    Connection& connection() { return m_connection; }

    // The Store contract, as Store.h describes it.
    [[nodiscard]] bool readSchemaVersion(int* version, DbError* error) override;
    [[nodiscard]] bool insertRecord(const AttestationRecord& record, DbError* error) override;
    [[nodiscard]] bool updateRecord(const AttestationRecord& record, int* changedRows, DbError* error) override;
    [[nodiscard]] bool deleteRecord(const QString& idText, DbError* error) override;
    [[nodiscard]] bool selectLastRecord(std::optional<AttestationRecord>* record, DbError* error) override;
    [[nodiscard]] bool selectLastNumber(QString* number, DbError* error) override;
    [[nodiscard]] bool selectByNumber(const QString& number, QList<AttestationRecord>* rows, DbError* error) override;
    [[nodiscard]] bool numbersEndingWith(const QString& suffix, QStringList* numbers, DbError* error) override;
    [[nodiscard]] bool countPerDay(QMap<qint64, qint64>* counts, DbError* error) override;

    /// As Store's, served by the search index when the database holds it in its current form; without it (the
    /// companion tool's index command builds it) the same rows are found by reading the table, which takes
    /// longer on a large table.
    [[nodiscard]] bool fetchPage(Search search, const QString& prefix, qint64 beforeId, int limit,
                                 QList<AttestationRecord>* rows, DbError* error) override;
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
    [[nodiscard]] bool appendHistory(const QList<RecordHistory::Entry>& entries, DbError* error) override;
    [[nodiscard]] bool reserveIds(int count, QList<qint64>* ids, DbError* error) override;
    [[nodiscard]] bool replaceIdentity(const QMap<QString, QString>& values, DbError* error) override;
    /// The engine's query plan of fetchPage's statement, one line per step, to check which index it uses.
    [[nodiscard]] bool explainPage(Search search, const QString& prefix, QStringList* plan, DbError* error);
    /// The same for selectByNumber's statement.
    [[nodiscard]] bool explainByNumber(QStringList* plan, DbError* error);
    /// The plan of countPerDay's statement, to check that the start day's index alone serves it.
    [[nodiscard]] bool explainCountPerDay(QStringList* plan, DbError* error);

    /// The database file name as given, before it is resolved against the working directory.
    QString fileName() const { return m_fileName; }
    QString location() const override { return m_fileName; }
    QString address() const override { return m_fileName; }
    [[nodiscard]] bool insertStreamed(const RecordFeed& feed, int batchRows,
                                      const std::function<bool(DbError*)>& beforeInsert,
                                      const std::function<bool(DbError*)>& beforeCommit, qint64* failedIndex,
                                      DbError* error) override;

private:
    enum class Access { Read, Write };
    [[nodiscard]] bool ensureOpen(DbError* error, Access access = Access::Read);
    /// Passes ok through; closes the connection after a fault of the file so that the next statement reopens.
    bool finish(bool ok, const DbError& error);
    [[nodiscard]] bool searchIndexIsCurrent(bool* current, DbError* error);
    [[nodiscard]] bool historyTableExists(bool* exists, DbError* error);
    /// Sets each key's stored value, inside the caller's transaction.
    [[nodiscard]] bool storeIdentityValues(const QMap<QString, QString>& values, DbError* error);

    QString m_fileName;
    Connection m_connection;
    QString m_openedPath;
    std::optional<std::pair<quint64, quint64>> m_openedFile; // device and inode of the opened file
};
