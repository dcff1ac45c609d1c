/*
 * Carries out the engine-independent parts of Store on top of its virtual methods. insertAll turns
 * a list held in memory into a feed for insertStreamed. writeInBatches gathers a feed's records
 * into batches for an engine's batch write and turns a refused record's place in its batch back
 * into its place in the feed. existingNumbers collects what visitNumbers reads into a set.
 */
#include "Store.h"

bool Store::insertAll(const QList<AttestationRecord>& records, const std::function<bool(DbError*)>& beforeInsert,
                      const std::function<bool(DbError*)>& beforeCommit, int* failedIndex, DbError* error)
{
    // Stays -1 unless a record was refused.
    qint64 failed = -1;
    const bool ok = insertStreamed(
        [&records](const RecordPut& put, DbError*) {
            for (const AttestationRecord& record : records) {
                // False here means a batch write refused a record; the feed stops without setting
                // an error, since the store keeps the write's error.
                if (!put(record))
                    return false;
            }
            return true;
        },
        defaultBatchRows, beforeInsert, beforeCommit, &failed, error);
    *failedIndex = static_cast<int>(failed);
    return ok;
}

bool Store::writeInBatches(const RecordFeed& feed, int batchRows, const BatchWrite& write, qint64* failedIndex,
                           DbError* error)
{
    QList<AttestationRecord> batch;
    batch.reserve(batchRows);
    qint64 written = 0;
    DbError writeError;
    bool refused = false;
    const auto flush = [&] {
        int failed = -1;
        if (!write(batch, &failed, &writeError)) {
            // failed counts within this batch and written counts the earlier batches, so with
            // written 20000 and failed 3 the feed's index is 20003.
            if (failed >= 0)
                *failedIndex = written + failed;
            return false;
        }
        written += batch.size();
        batch.clear();
        return true;
    };
    const RecordPut put = [&](const AttestationRecord& record) {
        batch.append(record);
        // A batch is written as soon as it reaches batchRows, so no more than batchRows records
        // are held at once.
        if (batch.size() < batchRows)
            return true;
        // Marks that the refusal came from the write, so the feed's own error is then replaced by
        // writeError.
        refused = !flush();
        return !refused;
    };
    bool ok = feed(put, error);
    // A refusal inside the feed stops it without an error of its own: the write's is the one to report.
    if (!ok && refused)
        *error = writeError;
    // Only after a successful feed is the last, partly filled batch written.
    if (ok && !batch.isEmpty() && !flush()) {
        *error = writeError;
        ok = false;
    }
    return ok;
}

bool Store::existingNumbers(QSet<QString>* numbers, DbError* error)
{
    numbers->clear();
    if (visitNumbers(
            [numbers](const QString& number) {
                numbers->insert(number);
                return true;
            },
            error))
        return true;
    // Clears the set on failure, so the caller never sees a partial set.
    numbers->clear();
    return false;
}
