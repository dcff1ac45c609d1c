#include "DatabaseCopy.h"

#include "records/RecordFields.h"

#include <QCoreApplication>

#include <algorithm>
#include <bit>
#include <deque>

namespace DatabaseCopy {

void Checksum::add(const AttestationRecord& record)
{
    // Each text's UTF-16 code units after their count, so that no text can run into the next, then the day count's
    // exact bits: what the row holds and nothing of how a file would write it.
    m_row.clear();
    const auto appendNumber = [this](quint64 value) {
        m_row.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    for (const RecordField& field : RecordFields::all) {
        if (field.isText()) {
            const QString& text = record.*field.text;
            appendNumber(static_cast<quint64>(text.size()));
            m_row.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        } else {
            appendNumber(std::bit_cast<quint64>(record.*field.date));
        }
    }
    m_hash.addData(m_row);
    ++m_rows;
}

QByteArray Checksum::hex() const
{
    return m_hash.result().toHex();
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
                ++given;
                return put(row);
            },
            feedError);
    };
    const auto check = [&](DbError* checkError) {
        Checksum targetSum;
        if (!target.readFrom(
                targetNewest, batchRows,
                [&](const AttestationRecord& row) {
                    targetSum.add(row);
                    return true;
                },
                checkError))
            return false;
        if (targetSum.rows() != sourceSum.rows() || targetSum.hex() != sourceSum.hex()) {
            *checkError = {0,
                           DbProblem::CopyMismatch,
                           {QString::number(targetSum.rows()), QString::fromLatin1(targetSum.hex()),
                            QString::number(sourceSum.rows()), QString::fromLatin1(sourceSum.hex())},
                           {}};
            return false;
        }
        return true;
    };
    qint64 failed = -1;
    if (!target.insertStreamed(feed, batchRows, {}, check, &failed, &dbError)) {
        const qint64 at = failed - (given - static_cast<qint64>(recent.size()));
        *error = failed >= 0 && at >= 0 && at < static_cast<qint64>(recent.size())
                     ? QCoreApplication::translate("DatabaseCopy", "record %1 (number %2): %3; nothing copied")
                           .arg(recent.at(static_cast<size_t>(at)).id)
                           .arg(recent.at(static_cast<size_t>(at)).certificateNumber, dbError.text())
                     : dbError.text();
        return false;
    }
    result->rows = sourceSum.rows();
    result->checksum = sourceSum.hex();
    return true;
}

} // namespace DatabaseCopy
