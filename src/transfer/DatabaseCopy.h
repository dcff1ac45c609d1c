#pragma once

#include "records/AttestationRecord.h"
#include "records/RecordHistory.h"
#include "records/Store.h"
#include "records/WorkshopIdentity.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <functional>

/// Copies every record from one database to another, of either engine (file to server, server to file), with the
/// history of their corrections and deletions and the workshop identity. The target's rows are written in one
/// transaction and checked before it commits: the rows it now holds past its previous newest, and the history
/// entries past its previous last, must be as many as the source's and give the same checksum, else nothing is
/// written. Ids are not kept: the target numbers the rows itself, in the source's order, so the newest stays
/// the newest and an appended copy never collides with the target's own ids; each history entry follows its
/// record's new id, and the entries of a deleted record get an id of their own that no record will take, so that
/// they stay readable by number.
namespace DatabaseCopy {

/// What happened to the workshop identity.
enum class IdentityOutcome {
    Copied,        ///< the target's identity is now the source's
    SourceHasNone, ///< the source stores no identity: the target's was left as it was
    TargetKept,    ///< appended to a target with an identity of its own, which it keeps
};

struct Result
{
    qint64 rows = 0;
    qint64 historyEntries = 0;
    bool sourceKeepsHistory = true; ///< false for a source of a structure made before the history was kept
    QByteArray checksum;            ///< hexadecimal, over the rows then the history entries
    IdentityOutcome identity = IdentityOutcome::SourceHasNone;
    WorkshopIdentity sourceIdentity;
    WorkshopIdentity targetIdentity; ///< the target's before the copy
};

/// Accumulates the checksum of rows given oldest first (as the copy reads and writes them), then of history entries
/// in the order they were kept: BLAKE2b-256 over each row's fields in the table's order, a text as its length and
/// its UTF-16 code units (no conversion), the date as its day count's exact bits. The id takes no part, so both ends
/// compute the same; an entry names its record by a reference that both ends compute alike (referenceOf).
class Checksum
{
public:
    void add(const AttestationRecord& record);
    /// An entry: its reference, kind and time to the millisecond, then the values it replaced (not their id).
    void addEntry(const RecordHistory::Entry& entry, quint64 reference);
    qint64 rows() const { return m_rows; }
    qint64 entries() const { return m_entries; }
    QByteArray hex() const;

private:
    void appendNumber(quint64 value);
    void appendFields(const AttestationRecord& record);

    QCryptographicHash m_hash{QCryptographicHash::Blake2b_256};
    QByteArray m_row; // one row's bytes, its room kept from row to row
    qint64 m_rows = 0;
    qint64 m_entries = 0;
};

/// Copies source's records, history and identity onto target. A target that holds records is refused unless append;
/// appending keeps the target's identity when it has one. The rows and entries pass batchRows at a time, read oldest
/// first and written in that order, so the memory used grows only with the number of records the history names.
[[nodiscard]] bool copy(Store& source, Store& target, bool append, Result* result, QString* error,
                        int batchRows = Store::defaultBatchRows);

/// The rows, entries and checksum that a copy of the whole of store reports, read from it alone: a copy's target,
/// read so, gives the figures of its source.
[[nodiscard]] bool measure(Store& store, Result* result, QString* error, int batchRows = Store::defaultBatchRows);

} // namespace DatabaseCopy
