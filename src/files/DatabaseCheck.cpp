/*
 * Checks that a database file opens with the key and passes SQLite's integrity check. It also
 * checks that the records table has every column the record fields name and, when the search index
 * is current, that the index holds exactly the entries the records produce. verify runs these
 * steps in order inside one read transaction and stops at the first failure, recording the kind in
 * the Report and the cause in the DbError through fail. The index comparison reduces both sides to
 * a Digest, so neither set of entries is held in memory.
 */
#include "DatabaseCheck.h"

#include "records/RecordFields.h"
#include "records/SearchIndex.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/Sqlite.h"
#include "sqlcipher/Statement.h"

#include <QFileInfo>
#include <QHash>

namespace DatabaseCheck {

namespace {

// Writing both outputs and returning false lets every check in verify end in a single return
// statement.
bool fail(Report* report, Problem problem, DbError* error, DbError found)
{
    report->problem = problem;
    *error = std::move(found);
    return false;
}

bool integrityCheck(Connection& connection, QString* problems, DbError* error)
{
    Statement check;
    // The argument caps the report at 20 lines, so even a badly damaged file yields a bounded
    // message.
    if (!check.prepare(connection.handle(), QStringLiteral("PRAGMA integrity_check(20)"), error))
        return false;
    QStringList lines;
    for (;;) {
        switch (check.step(error)) {
        case Statement::Step::Row:
            lines << check.text(0);
            continue;
        case Statement::Step::Done:
            break;
        case Statement::Step::Error:
            return false;
        }
        break;
    }
    *problems = lines == QStringList{QStringLiteral("ok")} ? QString() : lines.join(QStringLiteral("; "));
    return true;
}

// One entry as the index stores it, hashed so that both sides are compared in a single pass each,
// in any order, without holding the entries in memory.
quint64 entryHash(qint64 kind, const QString& term, qint64 id, const QString& whole)
{
    // The seed is fixed at 0, so the same entry hashes alike on the expected and the actual side.
    const size_t h = qHashMulti(0, kind, term, id, whole);
    return static_cast<quint64>(h) * 0x9E3779B97F4A7C15ULL + 1;
}

struct Digest
{
    // count and sum change with every entry, duplicates included. mix is XORed, so a repeated
    // entry cancels itself there, which is why count and sum are kept beside it. Addition and XOR
    // ignore order, so both queries may return rows in any order.
    qint64 count = 0;
    quint64 sum = 0;
    quint64 mix = 0;
    void add(quint64 h)
    {
        ++count;
        sum += h;
        mix ^= h * 0xC2B2AE3D27D4EB4FULL;
    }
    bool operator==(const Digest&) const = default;
};

bool expectedDigest(Connection& connection, Digest* digest, DbError* error)
{
    Statement rows;
    if (!rows.prepare(connection.handle(), QStringLiteral("SELECT id, Cincere, Appart FROM %1").arg(Schema::tableName),
                      error))
        return false;
    return rows.forEachRow(
        [&] {
            // The kind is cast to int and then widened to qint64 by entryHash, matching the
            // integer read back from the index's kind column.
            const qint64 id = rows.integer(0);
            // A null text gives no entries, as an empty one does.
            for (const SearchIndex::Entry& entry : SearchIndex::rowEntries(rows.text(1), rows.text(2)))
                digest->add(entryHash(static_cast<int>(entry.kind), entry.term, id, entry.whole));
            return true;
        },
        error);
}

bool actualDigest(Connection& connection, Digest* digest, DbError* error)
{
    Statement entries;
    if (!entries.prepare(connection.handle(),
                         QStringLiteral("SELECT kind, term, id, whole FROM %1").arg(SearchIndex::tableName), error))
        return false;
    for (;;) {
        switch (entries.step(error)) {
        case Statement::Step::Row:
            // Columns are read in the order entryHash takes them, so an index row equal to an
            // expected entry gives the same hash.
            digest->add(entryHash(entries.integer(0), entries.text(1), entries.integer(2), entries.text(3)));
            continue;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return false;
        }
    }
}

} // namespace

bool verify(const QString& path, const QByteArray& key, SearchIndexRule rule, Report* report, DbError* error)
{
    *report = {};
    const QFileInfo file(path);
    if (!file.isFile())
        return fail(report, Problem::Missing, error, {SQLITE_CANTOPEN, DbProblem::NoSuchFile, {path}, {}});
    // An empty file is reported as Missing with SQLITE_NOTADB before any connection is opened.
    if (file.size() == 0)
        return fail(report, Problem::Missing, error, {SQLITE_NOTADB, DbProblem::EmptyFile, {path}, {}});
    Connection connection;
    DbError openError;
    if (!connection.open(path, key, Connection::OpenMode::ExistingOnly, &openError)) {
        // Masking with 0xff keeps the primary code of an extended result, so every CORRUPT variant
        // counts as damage. Any other open failure is taken as a refused key.
        if ((openError.code & 0xff) == SQLITE_CORRUPT) // the key fits but the pages do not
            return fail(report, Problem::Integrity, error, openError.within(DbProblem::FileDamaged, {path}));
        return fail(report, Problem::Key, error, openError.within(DbProblem::KeyRefused, {path}));
    }
    // Nothing else writes between the checks below.
    if (!connection.exec(QStringLiteral("BEGIN"), error))
        return fail(report, Problem::Integrity, error, *error);
    QString problems;
    DbError checkError;
    if (!integrityCheck(connection, &problems, &checkError))
        return fail(report, Problem::Integrity, error, checkError.within(DbProblem::FileDamaged, {path}));
    if (!problems.isEmpty())
        return fail(report, Problem::Integrity, error,
                    {SQLITE_CORRUPT, DbProblem::IntegrityProblems, {path}, problems});

    // Preparing the full column list proves every column is there.
    Statement columns;
    Statement count;
    DbError tableError;
    if (!columns.prepare(connection.handle(),
                         QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(RecordFields::selectList(), Schema::tableName),
                         &tableError) ||
        !count.prepare(connection.handle(), QStringLiteral("SELECT count(*) FROM %1").arg(Schema::tableName),
                       &tableError) ||
        count.step(&tableError) != Statement::Step::Row)
        return fail(report, Problem::Table, error,
                    tableError.within(DbProblem::NoTable, {path, QLatin1String(Schema::tableName)}));
    // rows is set before the version and index checks, so a Report that fails there still carries
    // the count.
    report->rows = count.integer(0);
    if (!Schema::readVersion(connection, &report->version, &tableError))
        return fail(report, Problem::Table, error, tableError.within(DbProblem::TableUnreadable, {path}));

    bool current = false;
    DbError indexError;
    if (!Schema::searchIndexIsCurrent(connection, &current, &indexError))
        return fail(report, Problem::SearchIndex, error, indexError);
    // When the index is not current and the rule is IfPresent, verify succeeds with
    // searchIndexChecked left false.
    if (!current) {
        if (rule == SearchIndexRule::Required)
            return fail(report, Problem::SearchIndex, error, {SQLITE_ERROR, DbProblem::NoSearchIndex, {path}, {}});
        return true;
    }
    Digest expected;
    Digest actual;
    // The actual pass runs only after the expected pass succeeds, and indexError holds the cause
    // from whichever pass failed.
    if (!expectedDigest(connection, &expected, &indexError) || !actualDigest(connection, &actual, &indexError))
        return fail(report, Problem::SearchIndex, error, indexError.within(DbProblem::SearchIndexUnreadable, {path}));
    report->searchIndexChecked = true;
    // The error names both entry counts, which can be equal when the entries themselves differ.
    if (!(expected == actual))
        return fail(report, Problem::SearchIndex, error,
                    {SQLITE_ERROR,
                     DbProblem::SearchIndexMismatch,
                     {path, QString::number(expected.count), QString::number(actual.count)},
                     {}});
    return true;
}

} // namespace DatabaseCheck
