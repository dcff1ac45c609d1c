#include "Store.h"

bool Store::insertAll(const QList<AttestationRecord>& records, const std::function<bool(DbError*)>& beforeInsert,
                      const std::function<bool(DbError*)>& beforeCommit, int* failedIndex, DbError* error)
{
    qint64 failed = -1;
    const bool ok = insertStreamed(
        [&records](const RecordPut& put, DbError*) {
            for (const AttestationRecord& record : records) {
                if (!put(record))
                    return false;
            }
            return true;
        },
        defaultBatchRows, beforeInsert, beforeCommit, &failed, error);
    *failedIndex = static_cast<int>(failed);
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
    numbers->clear();
    return false;
}
