#include "DatabaseCopy.h"

#include "RecordCsv.h"

#include <algorithm>

namespace DatabaseCopy {

namespace {

constexpr int pageRows = 5000;

} // namespace

void Checksum::add(const AttestationRecord& record)
{
    const QString text = RecordCsv::formatLine(record) + QString::number(record.startDate, 'g', 17) + QLatin1Char('\n');
    m_hash.addData(text.toUtf8());
    ++m_rows;
}

QByteArray Checksum::hex() const
{
    return m_hash.result().toHex();
}

bool visitRows(Store& store, qint64 aboveId, const std::function<bool(const AttestationRecord&)>& visit, DbError* error)
{
    qint64 before = 0;
    for (;;) {
        QList<AttestationRecord> rows;
        if (!store.fetchPage(Store::Search::All, QString(), before, pageRows, &rows, error))
            return false;
        for (const AttestationRecord& row : std::as_const(rows)) {
            if (row.id <= aboveId)
                return true;
            if (!visit(row))
                return false;
        }
        if (rows.size() < pageRows)
            return true;
        before = rows.last().id;
    }
}

bool copy(Store& source, Store& target, bool append, Result* result, QString* error)
{
    DbError dbError;
    if (!source.open(&dbError) || !target.open(&dbError)) {
        *error = dbError.message;
        return false;
    }
    QList<AttestationRecord> newest;
    if (!target.fetchPage(Store::Search::All, QString(), 0, 1, &newest, &dbError)) {
        *error = dbError.message;
        return false;
    }
    const qint64 targetNewest = newest.isEmpty() ? 0 : newest.first().id;
    if (!newest.isEmpty() && !append) {
        *error =
            QStringLiteral("%1 already holds records; nothing copied (--append adds to them)").arg(target.location());
        return false;
    }

    QList<AttestationRecord> rows;
    Checksum sourceSum;
    if (!visitRows(
            source, 0,
            [&](const AttestationRecord& row) {
                rows.append(row);
                sourceSum.add(row);
                return true;
            },
            &dbError)) {
        *error = dbError.message;
        return false;
    }
    // insertAll wants the oldest first, so that the source's newest becomes the target's newest.
    std::reverse(rows.begin(), rows.end());

    const auto check = [&](DbError* checkError) {
        Checksum targetSum;
        if (!visitRows(
                target, targetNewest,
                [&](const AttestationRecord& row) {
                    targetSum.add(row);
                    return true;
                },
                checkError))
            return false;
        if (targetSum.rows() != sourceSum.rows() || targetSum.hex() != sourceSum.hex()) {
            *checkError = {0, QStringLiteral("the copy does not match its source (%1 rows, checksum %2; source %3 "
                                             "rows, checksum %4); nothing copied")
                                  .arg(targetSum.rows())
                                  .arg(QString::fromLatin1(targetSum.hex()))
                                  .arg(sourceSum.rows())
                                  .arg(QString::fromLatin1(sourceSum.hex()))};
            return false;
        }
        return true;
    };
    int failed = -1;
    if (!target.insertAll(rows, {}, check, &failed, &dbError)) {
        *error = failed >= 0 ? QStringLiteral("record %1 (number %2): %3; nothing copied")
                                   .arg(rows.at(failed).id)
                                   .arg(rows.at(failed).certificateNumber, dbError.message)
                             : dbError.message;
        return false;
    }
    result->rows = sourceSum.rows();
    result->checksum = sourceSum.hex();
    return true;
}

} // namespace DatabaseCopy
