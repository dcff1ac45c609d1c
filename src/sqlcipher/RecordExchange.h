#pragma once

#include "records/AttestationRecord.h"
#include "records/DbError.h"
#include "records/Store.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class SqlCipherStore;

/// The statements that move whole sets of records in and out of the store (file export and import).
/// They run on the store's own connection.
namespace RecordExchange {

/// Every record, newest first, optionally only those whose start date lies in [from, before) (day counts);
/// read in one transaction, so the set is one consistent state. `visit` returning false stops the reading
/// (the function then returns false and leaves error as visit set it).
[[nodiscard]] bool readAll(SqlCipherStore& store, std::optional<double> from, std::optional<double> before,
                           const std::function<bool(const AttestationRecord&)>& visit, DbError* error);

/// Every record with an id above aboveId, oldest first, from one statement (one consistent state); inside a
/// transaction of the store's it reads that transaction's state.
[[nodiscard]] bool readFrom(SqlCipherStore& store, qint64 aboveId,
                            const std::function<bool(const AttestationRecord&)>& visit, DbError* error);

/// Every distinct certificate number in the table, one at a time.
[[nodiscard]] bool visitNumbers(SqlCipherStore& store, const std::function<bool(const QString&)>& visit,
                                DbError* error);

/// Inserts the records that feed gives in that order (the last one becomes the newest), all in one transaction,
/// batchRows at a time: on any failure nothing is written and failedIndex names the record that was refused.
/// beforeInsert, if given, runs first, once the write lock is held; beforeCommit last (it may read the new rows
/// through the store); either returning false undoes everything.
[[nodiscard]] bool insertStreamed(SqlCipherStore& store, const Store::RecordFeed& feed, int batchRows,
                                  qint64* failedIndex, DbError* error,
                                  const std::function<bool(DbError*)>& beforeInsert,
                                  const std::function<bool(DbError*)>& beforeCommit);

} // namespace RecordExchange
