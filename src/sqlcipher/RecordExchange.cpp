/*
 * Moves whole sets of records between the encrypted store and its callers. readAll and readFrom
 * pass rows to a visitor, visitNumbers passes distinct certificate numbers, and insertStreamed
 * writes a feed of records in batches inside one write transaction. Each entry point opens the
 * store on demand through ensureOpen. For a bulk import, insertStreamed drops the search index's
 * insert trigger, writes each batch's rows with insertRows and then their index entries with
 * insertIndexEntries in key order, and recreates the trigger from its stored SQL before
 * committing. A failure inside insertStreamed's transaction rolls it back, so none of its rows are
 * kept.
 */
#include "RecordExchange.h"

#include "RecordRow.h"
#include "Schema.h"
#include "SqlCipherStore.h"
#include "Sqlite.h"
#include "Statement.h"
#include "records/SearchIndex.h"

#include <algorithm>
#include <vector>

namespace RecordExchange {

namespace {

// Opens the store only if it is not open yet.
bool ensureOpen(SqlCipherStore& store, DbError* error)
{
    return store.isOpen() || store.open(error);
}

// Ends the current transaction with nothing kept; its own error is discarded because the caller
// already holds the error that matters, or none after a plain read.
void rollback(SqlCipherStore& store)
{
    DbError ignored;
    (void)store.connection().exec(QStringLiteral("ROLLBACK"), &ignored);
}

} // namespace

bool readAll(SqlCipherStore& store, std::optional<double> from, std::optional<double> before,
             const std::function<bool(const AttestationRecord&)>& visit, DbError* error)
{
    if (!ensureOpen(store, error))
        return false;
    // WHERE 1 lets each optional bound be appended as an AND clause; from is inclusive and before
    // is exclusive.
    QString sql = RecordRow::select() + QStringLiteral("WHERE 1");
    if (from)
        sql += QStringLiteral(" AND Date_Start_Valid >= :from");
    if (before)
        sql += QStringLiteral(" AND Date_Start_Valid < :before");
    sql += QStringLiteral(" ORDER BY id DESC");
    Statement s;
    // The transaction only keeps every row from one state; nothing is written, so it is rolled
    // back rather than committed.
    if (!store.connection().exec(QStringLiteral("BEGIN"), error))
        return false;
    if (!s.prepare(store.connection().handle(), sql, error) || (from && !s.bindReal(":from", *from, error)) ||
        (before && !s.bindReal(":before", *before, error))) {
        rollback(store);
        return false;
    }
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            break;
        case Statement::Step::Done:
            // The statement is reset before each rollback, so the transaction ends with no
            // statement still running.
            s.reset();
            rollback(store);
            return true;
        case Statement::Step::Error:
            s.reset();
            rollback(store);
            return false;
        }
        const AttestationRecord r = RecordRow::read(s);
        // A false from visit ends the read with false, leaving error as visit set it.
        if (!visit(r)) {
            s.reset();
            rollback(store);
            return false;
        }
    }
}

bool readFrom(SqlCipherStore& store, qint64 aboveId, const std::function<bool(const AttestationRecord&)>& visit,
              DbError* error)
{
    Statement s;
    if (!ensureOpen(store, error) ||
        !s.prepare(store.connection().handle(), RecordRow::select() + QStringLiteral("WHERE id > :above ORDER BY id"),
                   error) ||
        !s.bindInteger(":above", aboveId, error))
        return false;
    // No BEGIN here: the single statement alone gives one consistent state, and inside a caller's
    // transaction it sees that transaction's rows.
    return s.forEachRow([&] { return visit(RecordRow::read(s)); }, error);
}

bool visitNumbers(SqlCipherStore& store, const std::function<bool(const QString&)>& visit, DbError* error)
{
    Statement s;
    if (!ensureOpen(store, error) ||
        !s.prepare(store.connection().handle(), QStringLiteral("SELECT DISTINCT Cincere FROM Attest_Install_Garantie"),
                   error))
        return false;
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            // Stops at once with false when visit declines a number.
            if (!visit(s.text(0)))
                return false;
            continue;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return false;
        }
    }
}

namespace {

// One search-index row, bound into the index table's kind, term, id and whole columns.
struct IndexEntry
{
    int kind;
    QString term;
    qint64 id;
    QString whole; // empty when the entry does not carry a whole tail
};

// The entries the insert trigger would write for these rows (the same folding as the trigger's).
std::vector<IndexEntry> indexEntries(const QList<AttestationRecord>& records, const std::vector<qint64>& ids)
{
    std::vector<IndexEntry> entries;
    // Reserves about twelve entries per record; any other count only costs a reallocation.
    entries.reserve(static_cast<size_t>(records.size()) * 12);
    // ids[i] is the rowid given to records[i], so both lists must have the same length and order,
    // as insertRows produces them.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const AttestationRecord& r = records.at(i);
        for (SearchIndex::Entry& e : SearchIndex::rowEntries(r.certificateNumber, r.owner))
            entries.push_back(
                {static_cast<int>(e.kind), std::move(e.term), ids[static_cast<size_t>(i)], std::move(e.whole)});
    }
    // About the index's key order (UTF-16 rather than UTF-8 order changes only rare characters), so that
    // its tree is filled mostly front to back; the order does not change what is written.
    std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.term != b.term)
            return a.term < b.term;
        return a.id < b.id;
    });
    return entries;
}

// Inserts the records in order with one prepared statement and pushes each new rowid into ids in
// the same order. On a failed bind or execute, failedIndex holds the record's position within this
// list, and the rows already inserted stay in the transaction for the caller to roll back.
bool insertRows(SqlCipherStore& store, const QList<AttestationRecord>& records, std::vector<qint64>* ids,
                int* failedIndex, DbError* error)
{
    Statement s;
    if (!s.prepare(store.connection().handle(), RecordRow::insertStatement(), error))
        return false;
    ids->reserve(static_cast<size_t>(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const AttestationRecord& r = records.at(i);
        // Each record re-runs the same prepared statement after a reset.
        s.reset();
        if (!(RecordRow::bind(s, r, error) && s.execute(error))) {
            *failedIndex = static_cast<int>(i);
            return false;
        }
        // Read straight after this row's insert, before any other statement runs on the
        // connection, so it is this row's rowid.
        ids->push_back(sqlite().last_insert_rowid(store.connection().handle()));
    }
    return true;
}

// Writes every entry with one prepared insert into the index table, stopping at the first failure.
bool insertIndexEntries(SqlCipherStore& store, const std::vector<IndexEntry>& entries, DbError* error)
{
    Statement s;
    if (!s.prepare(store.connection().handle(),
                   QStringLiteral("INSERT INTO %1 (kind, term, id, whole) VALUES (:kind, :term, :id, :whole)")
                       .arg(QLatin1String(SearchIndex::tableName)),
                   error))
        return false;
    for (const IndexEntry& e : entries) {
        s.reset();
        if (!(s.bindInteger(":kind", e.kind, error) && s.bindText(":term", e.term, error) &&
              s.bindInteger(":id", e.id, error) && s.bindText(":whole", e.whole, error) && s.execute(error)))
            return false;
    }
    return true;
}

} // namespace

// failedIndex starts at -1, so a failure not tied to a record names none.
bool insertStreamed(SqlCipherStore& store, const Store::RecordFeed& feed, int batchRows, qint64* failedIndex,
                    DbError* error, const std::function<bool(DbError*)>& beforeInsert,
                    const std::function<bool(DbError*)>& beforeCommit)
{
    *failedIndex = -1;
    // IMMEDIATE: the write lock comes before beforeInsert reads, so no other writer slips in between.
    if (!ensureOpen(store, error) || !store.connection().exec(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    // Refuses to write into a file whose schema version is newer than this program's, before any
    // row is touched.
    int version = 0;
    if (!Schema::readVersion(store.connection(), &version, error)) {
        rollback(store);
        return false;
    }
    if (version > Schema::currentVersion) {
        *error = Schema::newerVersionError(SQLITE_ERROR, store.location(), version);
        rollback(store);
        return false;
    }
    if (beforeInsert && !beforeInsert(error)) {
        rollback(store);
        return false;
    }
    // The insert trigger writes each row's entries on its own, which costs most of the time of a large import. Inside
    // this one write transaction it is set aside, the same index entries are written from here in key order, and the
    // trigger is put back from its own stored text: other connections only ever see the structure whole.
    bool indexCurrent = false;
    QString triggerSql;
    Statement trigger;
    // Looks up the insert trigger's stored SQL; the trigger may be absent, which Done leaves as an
    // empty text.
    if (!Schema::searchIndexIsCurrent(store.connection(), &indexCurrent, error) ||
        !trigger.prepare(store.connection().handle(),
                         QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = :name"),
                         error) ||
        !trigger.bindText(":name", QStringLiteral("Attest_Search_Insert"), error)) {
        rollback(store);
        return false;
    }
    switch (trigger.step(error)) {
    case Statement::Step::Row:
        triggerSql = trigger.text(0);
        break;
    case Statement::Step::Done:
        break;
    case Statement::Step::Error:
        rollback(store);
        return false;
    }
    trigger.reset();
    // Bulk indexing only when the index is current and the trigger's text was found, since that
    // text is needed to put the trigger back.
    const bool bulkIndex = indexCurrent && !triggerSql.isEmpty();
    if (bulkIndex && !store.connection().exec(QStringLiteral("DROP TRIGGER Attest_Search_Insert"), error)) {
        rollback(store);
        return false;
    }
    // Each batch's rows, then their index entries in key order: only one batch is held here.
    bool ok = Store::writeInBatches(
        feed, batchRows,
        [&](const QList<AttestationRecord>& batch, int* failed, DbError* batchError) {
            std::vector<qint64> ids;
            return insertRows(store, batch, &ids, failed, batchError) &&
                   (!bulkIndex || insertIndexEntries(store, indexEntries(batch, ids), batchError));
        },
        failedIndex, error);
    // The trigger is recreated before beforeCommit and COMMIT, so anything committed carries it
    // again; any failure in this chain leaves ok false.
    ok = ok && (!bulkIndex || store.connection().exec(triggerSql, error)) && (!beforeCommit || beforeCommit(error)) &&
         store.connection().exec(QStringLiteral("COMMIT"), error);
    if (!ok) {
        // The rollback also undoes the DROP TRIGGER, so a failed import leaves the schema as it
        // was.
        rollback(store);
        return false;
    }
    return true;
}

} // namespace RecordExchange
