#include "DatabaseCopy.h"

#include "records/RecordFields.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

namespace DatabaseCopy {

void Checksum::appendNumber(quint64 value)
{
    m_row.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void Checksum::appendFields(const AttestationRecord& record)
{
    // Each text's UTF-16 code units after their count, so that no text can run into the next, then the day count's
    // exact bits: what the row holds and nothing of how a file would write it.
    for (const RecordField& field : RecordFields::all) {
        if (field.isText()) {
            const QString& text = record.*field.text;
            appendNumber(static_cast<quint64>(text.size()));
            m_row.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        } else {
            appendNumber(std::bit_cast<quint64>(record.*field.date));
        }
    }
}

void Checksum::add(const AttestationRecord& record)
{
    m_row.clear();
    appendFields(record);
    m_hash.addData(m_row);
    ++m_rows;
}

void Checksum::addEntry(const RecordHistory::Entry& entry, quint64 reference)
{
    m_row.clear();
    appendNumber(reference);
    appendNumber(entry.kind == RecordHistory::Kind::Deletion ? 1 : 0);
    appendNumber(static_cast<quint64>(entry.time.isValid() ? entry.time.toMSecsSinceEpoch() : -1));
    appendFields(entry.replaced);
    m_hash.addData(m_row);
    ++m_entries;
}

QByteArray Checksum::hex() const
{
    return m_hash.result().toHex();
}

namespace {

// Marks a reference to a deleted record.
constexpr quint64 deletedRecord = quint64(1) << 63;

// The records a history names, told apart as both ends of a copy can: a record among the copied rows by its place
// there (from 1), a deleted record by its place among the deleted records' ids in ascending order.
class HistoryRecords
{
public:
    void addId(qint64 id) { m_ids.insert(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    /// A row given at place (from 1), before deletedRecords.
    void noteRow(qint64 id, qint64 place)
    {
        if (m_ids.contains(id))
            m_places.insert(id, place);
    }
    /// The places that noteRow kept, to find the same rows among another end's.
    QSet<qint64> rowPlaces() const
    {
        QSet<qint64> places;
        for (const qint64 place : m_places)
            places.insert(place);
        return places;
    }
    /// Once every row was given: the ids named that no row has, ascending.
    const QList<qint64>& deletedRecords()
    {
        if (m_deleted.isEmpty()) {
            for (const qint64 id : std::as_const(m_ids)) {
                if (!m_places.contains(id))
                    m_deleted.append(id);
            }
            std::sort(m_deleted.begin(), m_deleted.end());
        }
        return m_deleted;
    }
    std::optional<quint64> reference(qint64 id)
    {
        const auto place = m_places.constFind(id);
        if (place != m_places.cend())
            return static_cast<quint64>(*place);
        const QList<qint64>& deleted = deletedRecords();
        const auto at = std::lower_bound(deleted.cbegin(), deleted.cend(), id);
        if (at == deleted.cend() || *at != id)
            return std::nullopt;
        return deletedRecord | static_cast<quint64>(at - deleted.cbegin());
    }

private:
    QSet<qint64> m_ids;
    QHash<qint64, qint64> m_places;
    QList<qint64> m_deleted;
};

// The store's history as it is now: whether it keeps one, its last entry and how many there are, and the records
// they name.
struct HistoryExtent
{
    bool kept = false;
    qint64 lastEntry = 0;
    qint64 entries = 0;
};

bool readHistoryRecords(Store& store, int batchRows, HistoryExtent* extent, HistoryRecords* records, DbError* error)
{
    if (!store.historyExtent(&extent->kept, &extent->lastEntry, error))
        return false;
    return store.readHistoryFrom(
        0, extent->lastEntry, batchRows,
        [&](qint64, const RecordHistory::Entry& entry) {
            records->addId(entry.replaced.id);
            ++extent->entries;
            return true;
        },
        error);
}

QString unknownRecord(qint64 id)
{
    return QCoreApplication::translate("DatabaseCopy", "a history entry names record %1, which the copy does not know")
        .arg(id);
}

} // namespace

bool measure(Store& store, Result* result, QString* error, int batchRows)
{
    DbError dbError;
    HistoryExtent extent;
    HistoryRecords records;
    Checksum sum;
    qint64 place = 0;
    bool known = true;
    qint64 unknownId = 0;
    const bool ok = store.open(&dbError) && readHistoryRecords(store, batchRows, &extent, &records, &dbError) &&
                    store.readFrom(
                        0, batchRows,
                        [&](const AttestationRecord& row) {
                            sum.add(row);
                            records.noteRow(row.id, ++place);
                            return true;
                        },
                        &dbError) &&
                    store.readHistoryFrom(
                        0, extent.lastEntry, batchRows,
                        [&](qint64, const RecordHistory::Entry& entry) {
                            const std::optional<quint64> reference = records.reference(entry.replaced.id);
                            known = reference.has_value();
                            unknownId = entry.replaced.id;
                            if (known)
                                sum.addEntry(entry, *reference);
                            return known;
                        },
                        &dbError);
    if (!ok) {
        *error = known ? dbError.text() : unknownRecord(unknownId);
        return false;
    }
    result->rows = sum.rows();
    result->historyEntries = sum.entries();
    result->sourceKeepsHistory = extent.kept;
    result->checksum = sum.hex();
    return true;
}

bool copy(Store& source, Store& target, bool append, Result* result, QString* error, int batchRows)
{
    DbError dbError;
    if (!source.open(&dbError) || !target.open(&dbError)) {
        *error = dbError.text();
        return false;
    }
    QList<AttestationRecord> newest;
    if (!target.fetchPage(Store::Search::All, QString(), 0, 1, &newest, &dbError)) {
        *error = dbError.text();
        return false;
    }
    const qint64 targetNewest = newest.isEmpty() ? 0 : newest.first().id;
    if (!newest.isEmpty() && !append) {
        *error = QCoreApplication::translate("DatabaseCopy",
                                             "%1 already holds records; nothing copied (--append adds to them)")
                     .arg(target.location());
        return false;
    }
    batchRows = std::max(1, batchRows);

    // The source's history as it is now (entries kept meanwhile wait for the next copy), and the identities.
    HistoryExtent sourceHistory;
    HistoryRecords historyRecords;
    WorkshopIdentity sourceIdentity;
    WorkshopIdentity targetIdentity;
    if (!readHistoryRecords(source, batchRows, &sourceHistory, &historyRecords, &dbError) ||
        !source.readIdentity(&sourceIdentity, &dbError) || !target.readIdentity(&targetIdentity, &dbError)) {
        *error = dbError.text();
        return false;
    }
    // What is stored is copied, whatever a later program would ask of it; a target appended to keeps its own.
    const IdentityOutcome identity = sourceIdentity.values().isEmpty()              ? IdentityOutcome::SourceHasNone
                                     : append && !targetIdentity.values().isEmpty() ? IdentityOutcome::TargetKept
                                                                                    : IdentityOutcome::Copied;

    // The source's rows oldest first, straight into the target, so that the source's newest becomes the
    // target's newest; the checksum is taken as they pass.
    Checksum sourceSum;
    std::deque<AttestationRecord> recent; // the rows given but perhaps not yet written: a refused row is one of them
    qint64 given = 0;
    const auto feed = [&](const Store::RecordPut& put, DbError* feedError) {
        return source.readFrom(
            0, batchRows,
            [&](const AttestationRecord& row) {
                sourceSum.add(row);
                recent.push_back(row);
                if (recent.size() > static_cast<size_t>(batchRows) + 1)
                    recent.pop_front();
                historyRecords.noteRow(row.id, ++given);
                return put(row);
            },
            feedError);
    };
    QString checkProblem; // a failure of the check that is no database's error
    const auto check = [&](DbError* checkError) {
        // The new rows, with the ids the target gave those that the history names.
        Checksum targetSum;
        const QSet<qint64> namedPlaces = historyRecords.rowPlaces();
        QHash<qint64, qint64> idAtPlace;
        QHash<qint64, quint64> referenceOfId;
        qint64 place = 0;
        if (!target.readFrom(
                targetNewest, batchRows,
                [&](const AttestationRecord& row) {
                    targetSum.add(row);
                    if (namedPlaces.contains(++place)) {
                        idAtPlace.insert(place, row.id);
                        referenceOfId.insert(row.id, static_cast<quint64>(place));
                    }
                    return true;
                },
                checkError))
            return false;

        // The history, each entry under its record's new id, read back as the target holds it.
        if (sourceHistory.entries > 0) {
            bool targetKeeps = false;
            qint64 targetLast = 0;
            if (!target.historyExtent(&targetKeeps, &targetLast, checkError))
                return false;
            if (!targetKeeps) {
                *checkError = {0, DbProblem::HistoryNotKept, {target.location()}, {}};
                return false;
            }
            const QList<qint64>& deleted = historyRecords.deletedRecords();
            QList<qint64> reserved;
            if (!target.reserveIds(static_cast<int>(deleted.size()), &reserved, checkError))
                return false;
            for (qsizetype i = 0; i < reserved.size(); ++i)
                referenceOfId.insert(reserved.at(i), deletedRecord | static_cast<quint64>(i));
            QList<RecordHistory::Entry> batch;
            const auto flush = [&] {
                const bool written = target.appendHistory(batch, checkError);
                batch.clear();
                return written;
            };
            if (!source.readHistoryFrom(
                    0, sourceHistory.lastEntry, batchRows,
                    [&](qint64, const RecordHistory::Entry& entry) {
                        const std::optional<quint64> reference = historyRecords.reference(entry.replaced.id);
                        if (!reference) {
                            checkProblem = unknownRecord(entry.replaced.id);
                            return false;
                        }
                        sourceSum.addEntry(entry, *reference);
                        RecordHistory::Entry moved = entry;
                        moved.replaced.id = *reference & deletedRecord
                                                ? reserved.at(static_cast<qsizetype>(*reference & ~deletedRecord))
                                                : idAtPlace.value(static_cast<qint64>(*reference));
                        batch.append(moved);
                        return batch.size() < batchRows || flush();
                    },
                    checkError) ||
                (!batch.isEmpty() && !flush()))
                return false;
            if (!target.readHistoryFrom(
                    targetLast, std::numeric_limits<qint64>::max(), batchRows,
                    [&](qint64, const RecordHistory::Entry& entry) {
                        // An id the copy did not give reads as none: the sums then differ.
                        targetSum.addEntry(entry, referenceOfId.value(entry.replaced.id, ~quint64(0)));
                        return true;
                    },
                    checkError))
                return false;
        }
        if (targetSum.rows() != sourceSum.rows() || targetSum.entries() != sourceSum.entries() ||
            targetSum.hex() != sourceSum.hex()) {
            *checkError = {0,
                           DbProblem::CopyMismatch,
                           {QString::number(targetSum.rows()), QString::number(targetSum.entries()),
                            QString::fromLatin1(targetSum.hex()), QString::number(sourceSum.rows()),
                            QString::number(sourceSum.entries()), QString::fromLatin1(sourceSum.hex())},
                           {}};
            return false;
        }

        // The identity, read back as it was written.
        if (identity == IdentityOutcome::Copied) {
            WorkshopIdentity written;
            if (!target.replaceIdentity(sourceIdentity.values(), checkError) ||
                !target.readIdentity(&written, checkError))
                return false;
            if (written.values() != sourceIdentity.values()) {
                checkProblem = QCoreApplication::translate(
                    "DatabaseCopy", "the workshop identity read back from the copy differs from the source's");
                return false;
            }
        }
        return true;
    };
    qint64 failed = -1;
    if (!target.insertStreamed(feed, batchRows, {}, check, &failed, &dbError)) {
        const qint64 at = failed - (given - static_cast<qint64>(recent.size()));
        if (!checkProblem.isEmpty())
            *error = QCoreApplication::translate("DatabaseCopy", "%1; nothing copied").arg(checkProblem);
        else if (failed >= 0 && at >= 0 && at < static_cast<qint64>(recent.size()))
            *error = QCoreApplication::translate("DatabaseCopy", "record %1 (number %2): %3; nothing copied")
                         .arg(recent.at(static_cast<size_t>(at)).id)
                         .arg(recent.at(static_cast<size_t>(at)).certificateNumber, dbError.text());
        else
            *error = dbError.text();
        return false;
    }
    result->rows = sourceSum.rows();
    result->historyEntries = sourceSum.entries();
    result->sourceKeepsHistory = sourceHistory.kept;
    result->checksum = sourceSum.hex();
    result->identity = identity;
    result->sourceIdentity = sourceIdentity;
    result->targetIdentity = targetIdentity;
    return true;
}

} // namespace DatabaseCopy
