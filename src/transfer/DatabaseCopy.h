#pragma once

#include "records/AttestationRecord.h"
#include "records/Store.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <functional>

/// Copies every record from one database to another, of either engine (file to server, server to file).
/// The target's rows are written in one transaction and checked before it commits: the rows it now holds
/// past its previous newest must be as many as the source's and give the same checksum, else nothing is
/// written. Ids are not kept: the target numbers the rows itself, in the source's order, so the newest stays
/// the newest and an appended copy never collides with the target's own ids.
namespace DatabaseCopy {

struct Result
{
    qint64 rows = 0;
    QByteArray checksum; ///< hexadecimal
};

/// Accumulates the checksum of rows given oldest first (as the copy reads and writes them): BLAKE2b-256 over each
/// row's fields in the table's order, a text as its length and its UTF-16 code units (no conversion), the date as its
/// day count's exact bits. The id takes no part, so both ends compute the same.
class Checksum
{
public:
    void add(const AttestationRecord& record);
    qint64 rows() const { return m_rows; }
    QByteArray hex() const;

private:
    QCryptographicHash m_hash{QCryptographicHash::Blake2b_256};
    QByteArray m_row; // one row's bytes, its room kept from row to row
    qint64 m_rows = 0;
};

/// Copies source's records onto target. A target that holds records is refused unless append. The rows pass
/// batchRows at a time, read oldest first and written in that order, so the memory used does not grow with them.
[[nodiscard]] bool copy(Store& source, Store& target, bool append, Result* result, QString* error,
                        int batchRows = Store::defaultBatchRows);

} // namespace DatabaseCopy
