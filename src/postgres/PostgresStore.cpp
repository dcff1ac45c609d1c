#include "PostgresStore.h"

#include "records/RecordFields.h"
#include "records/SchemaVersion.h"
#include "records/SearchIndex.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString columnList = RecordFields::selectList();
const QString selectColumns =
    QStringLiteral("SELECT %1 FROM %2 ").arg(columnList, QLatin1String(RecordFields::tableName));

// The start day as the counts per day group it, the same text as in its index.
const QString startDayExpression = QStringLiteral("(trunc(Date_Start_Valid)::bigint)");

QString placeholder(int i)
{
    return QStringLiteral("$%1").arg(i + 1);
}

// An older server (before version 5) keeps the folded text of a column beside it, computed by its own fold function
// (gpl_fold, the letters it changes written out): its searches fold the typed prefix with that same function.
QString olderFolded(const char* column)
{
    return QStringLiteral("%1_Folded").arg(QLatin1String(column));
}

QString olderFoldedHead(const char* column, int characters)
{
    return QStringLiteral("left(%1, %2)").arg(olderFolded(column)).arg(characters);
}

const QString searchTable = QLatin1String(SearchIndex::tableName);

// A text array as the server reads it: every element quoted, its quotes and backslashes escaped.
QString arrayLiteral(const QStringList& items)
{
    QString literal = QStringLiteral("{");
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString item = items.at(i);
        item.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        literal += (i > 0 ? QStringLiteral(",\"") : QStringLiteral("\"")) + item + QLatin1Char('"');
    }
    return literal + QLatin1Char('}');
}

// The row's index entries as three arrays (kinds, terms, wholes), for unnest() beside the statement that writes it.
QList<PgConnection::Value> entryArrays(const AttestationRecord& record)
{
    QStringList kinds;
    QStringList terms;
    QStringList wholes;
    for (const SearchIndex::Entry& e : SearchIndex::rowEntries(record.certificateNumber, record.owner)) {
        kinds << QString::number(static_cast<int>(e.kind));
        terms << e.term;
        wholes << e.whole;
    }
    return {arrayLiteral(kinds), arrayLiteral(terms), arrayLiteral(wholes)};
}

// The entries of the rows written with the arrays $first.. (entryArrays) for the ids the CTE `rows` returns.
QString insertEntriesFrom(const QString& rows, int first)
{
    return QStringLiteral("INSERT INTO %1 (kind, term, id, whole) SELECT e.kind, e.term, %2.id, e.whole FROM %2, "
                          "unnest($%3::smallint[], $%4::text[], $%5::text[]) AS e(kind, term, whole)")
        .arg(searchTable, rows)
        .arg(first)
        .arg(first + 1)
        .arg(first + 2);
}

// Appends the rows' entries in COPY's format.
void appendEntryRows(qint64 id, const AttestationRecord& record, QByteArray* rows)
{
    const QString idText = QString::number(id);
    for (const SearchIndex::Entry& e : SearchIndex::rowEntries(record.certificateNumber, record.owner))
        PgConnection::appendCopyRow({QString::number(static_cast<int>(e.kind)), e.term, idText, e.whole}, rows);
}

QString copyEntriesStatement()
{
    return QStringLiteral("COPY %1 (kind, term, id, whole) FROM STDIN").arg(searchTable);
}

QList<AttestationRecord> readRecords(const PgResult& result)
{
    QList<AttestationRecord> rows;
    rows.reserve(result.rowCount());
    for (int i = 0; i < result.rowCount(); ++i) {
        AttestationRecord r;
        r.id = result.integer(i, 0);
        int column = 1;
        for (const RecordField& field : RecordFields::all) {
            if (field.isText())
                r.*field.text = result.text(i, column);
            else
                r.*field.date = result.isNull(i, column) ? 0.0 : result.real(i, column);
            ++column;
        }
        rows.append(r);
    }
    return rows;
}

QString realText(double value)
{
    // 17 significant digits always read back to the same double.
    return QString::number(value, 'g', 17);
}

// $1..$N: the record's columns but id. A value the server cannot hold is refused before anything is sent.
bool recordValues(const AttestationRecord& r, QList<PgConnection::Value>* values, DbError* error)
{
    values->clear();
    for (const RecordField& field : RecordFields::all) {
        if (!field.isText()) {
            if (!std::isfinite(r.*field.date)) {
                *error = {PgConnection::statementError, DbProblem::NotADate, {QLatin1String(field.column)}, {}};
                return false;
            }
            values->append(realText(r.*field.date));
            continue;
        }
        const QString& text = r.*field.text;
        // libpq's texts end at a NUL, which would silently cut the value.
        if (text.contains(QChar(0))) {
            *error = {PgConnection::statementError, DbProblem::NulCharacter, {QLatin1String(field.column)}, {}};
            return false;
        }
        values->append(text);
    }
    return true;
}

// The statements that read a page, as the file's store does: every form walks an index in descending id
// order or reads a bounded range of it.
enum class PageForm {
    All,        // every row, by the primary key
    Prefix,     // a prefix of up to prefixLevels characters: its entries, newest first
    LongWindow, // a longer prefix, tested on a window of its first characters' newest window entries
    LongRange,  // a longer prefix: every whole tail that starts with it
    Older,      // any prefix on a server before version 5: its own folded columns and prefix indexes
};

QList<PageForm> pageForms(Store::Search search, const QString& foldedPrefix, bool searchTerms)
{
    if (search == Store::Search::All || foldedPrefix.isEmpty())
        return {PageForm::All};
    if (!searchTerms)
        return {PageForm::Older};
    if (SearchIndex::characterCount(foldedPrefix) <= SearchIndex::prefixLevels)
        return {PageForm::Prefix};
    return {PageForm::LongWindow, PageForm::LongRange};
}

void pageStatement(PageForm form, Store::Search search, const QString& prefix, qint64 beforeId, int limit, QString* sql,
                   QList<PgConnection::Value>* values)
{
    const qint64 before = beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max();
    const SearchIndex::Kind kind =
        search == Store::Search::NumberPrefix ? SearchIndex::Kind::Number : SearchIndex::Kind::Owner;
    const QString kindText = QString::number(static_cast<int>(kind));
    const QString folded = SearchIndex::fold(prefix);
    const QString end = SearchIndex::prefixEnd(folded);
    const QString newest = QStringLiteral("ORDER BY id DESC");
    values->clear();
    switch (form) {
    case PageForm::All:
        *sql = selectColumns + QStringLiteral("WHERE id < $1 ORDER BY id DESC LIMIT $2");
        *values = {QString::number(before), QString::number(limit)};
        return;
    case PageForm::Prefix:
        *sql = selectColumns +
               QStringLiteral("WHERE id IN (SELECT id FROM %1 WHERE kind = $1 AND term = $2 AND id < $3 "
                              "ORDER BY id DESC LIMIT $4) ")
                   .arg(searchTable) +
               newest;
        *values = {kindText, folded, QString::number(before), QString::number(limit)};
        return;
    case PageForm::LongWindow:
        // One row may have two tails that start with a long prefix: its id is counted once.
        *sql = selectColumns +
               QStringLiteral("WHERE id IN (SELECT DISTINCT id FROM (SELECT id, whole FROM %1 WHERE kind = $1 AND "
                              "term = $2 AND id < $3 ORDER BY id DESC LIMIT $4) AS w WHERE whole >= $5 %2"
                              "ORDER BY id DESC LIMIT $6) ")
                   .arg(searchTable,
                        end.isEmpty() ? QStringLiteral("AND $7::text IS NULL ") : QStringLiteral("AND whole < $7 ")) +
               newest;
        *values = {QString::number(static_cast<int>(SearchIndex::windowOf(kind))),
                   SearchIndex::firstCharacters(folded, SearchIndex::prefixLevels),
                   QString::number(before),
                   QString::number(SearchIndex::longPrefixWindow),
                   folded,
                   QString::number(limit),
                   end.isEmpty() ? PgConnection::Value() : PgConnection::Value(end)};
        return;
    case PageForm::LongRange:
        // The matching ids are gathered from the range of the whole tails first (a long prefix has few), then the
        // newest of them read.
        *sql = QStringLiteral("WITH m AS MATERIALIZED (SELECT DISTINCT id FROM %1 WHERE kind = $1 AND term >= $2 %2"
                              "AND id < $4) ")
                   .arg(searchTable,
                        end.isEmpty() ? QStringLiteral("AND $3::text IS NULL ") : QStringLiteral("AND term < $3 ")) +
               selectColumns + QStringLiteral("WHERE id IN (SELECT id FROM m ORDER BY id DESC LIMIT $5) ") + newest;
        *values = {kindText, folded, end.isEmpty() ? PgConnection::Value() : PgConnection::Value(end),
                   QString::number(before), QString::number(limit)};
        return;
    case PageForm::Older: {
        // The prefix index of as many characters as the prefix has, up to the last level; a longer prefix is tested
        // on the rows of its first characters, newest first.
        const char* column = search == Store::Search::NumberPrefix ? "Cincere" : "Appart";
        const int characters = SearchIndex::characterCount(prefix);
        const int head = std::min(characters, SearchIndex::prefixLevels);
        *sql = selectColumns + QStringLiteral("WHERE %1 = gpl_fold($1) AND %2 = gpl_fold($2) AND -id > $3 "
                                              "ORDER BY -id LIMIT $4")
                                   .arg(olderFoldedHead(column, head), olderFoldedHead(column, characters));
        *values = {SearchIndex::firstCharacters(prefix, head), prefix, QString::number(-before),
                   QString::number(limit)};
        return;
    }
    }
}

// What a text the program shows as an id means as a number; nullopt when it is none, which matches no row.
std::optional<qint64> idFromText(const QString& idText)
{
    bool ok = false;
    const QString trimmed = idText.trimmed();
    const qint64 id = trimmed.toLongLong(&ok);
    if (ok)
        return id;
    const double real = trimmed.toDouble(&ok);
    if (ok && std::isfinite(real) && real == std::floor(real) && std::fabs(real) < 9.0e18)
        return static_cast<qint64>(real);
    return std::nullopt;
}

// Whether a table of ours (a name from the code, never the user's) is in the database: those of a later version
// are missing from a database that was not upgraded.
bool tableExists(PgConnection& connection, const QString& table, bool* exists, DbError* error)
{
    PgResult result;
    if (!connection.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(table), {}, &result, error))
        return false;
    *exists = result.rowCount() == 1 && result.text(0, 0) == QLatin1String("t");
    return true;
}

} // namespace

PostgresStore::PostgresStore(QString conninfo) : m_conninfo(conninfo), m_connection(std::move(conninfo)) {}

std::unique_ptr<Store> PostgresStore::newConnection() const
{
    return std::make_unique<PostgresStore>(m_conninfo);
}

QString PostgresStore::location() const
{
    return PgConnection::describe(m_conninfo);
}

QStringList PostgresStore::searchTermsDefinition()
{
    // Compared code point by code point, as the file compares them, whatever the database's collation: a French
    // one would otherwise sort "benali-ax" inside the range of "benalia". The key serves a prefix's newest entries
    // and a long prefix's range; the index on id the removal of a row's entries.
    return {QStringLiteral("CREATE TABLE %1 (kind smallint NOT NULL, term text COLLATE \"C\" NOT NULL, id bigint NOT "
                           "NULL, whole text COLLATE \"C\" NOT NULL)")
                .arg(searchTable),
            QStringLiteral("CREATE INDEX attest_search_key ON %1 (kind, term, id) INCLUDE (whole)").arg(searchTable),
            QStringLiteral("CREATE INDEX attest_search_id ON %1 (id)").arg(searchTable)};
}

bool PostgresStore::createSchema(const QString& conninfo, DbError* error)
{
    PgConnection connection(conninfo);
    PgResult encoding;
    if (!connection.exec(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database "
                                        "WHERE datname = current_database()"),
                         {}, &encoding, error))
        return false;
    // Arabic and accented texts need a database that stores Unicode.
    if (encoding.rowCount() != 1 || encoding.text(0, 0) != QLatin1String("UTF8")) {
        *error = {PgConnection::statementError, DbProblem::ServerNotUtf8, {PgConnection::describe(conninfo)}, {}};
        return false;
    }

    QStringList columns;
    // An identity, not max(id)+1: a deleted id is never handed out again.
    columns << QStringLiteral("id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    for (const RecordField& field : RecordFields::all) {
        const QString name = QLatin1String(field.column);
        if (!field.isText()) {
            columns << QStringLiteral("%1 double precision").arg(name);
            continue;
        }
        // The named constraint makes the refusal say which column was too long, as the file's does.
        columns << QStringLiteral("%1 text CONSTRAINT \"%1 longer than %2 characters\" CHECK (char_length(%1) <= %2)")
                       .arg(name)
                       .arg(field.maxLength);
    }
    QStringList statements{
        QStringLiteral("BEGIN"),
        QStringLiteral("CREATE TABLE Attest_Install_Garantie (\n  %1\n)").arg(columns.join(QStringLiteral(",\n  "))),
        QStringLiteral("CREATE INDEX attest_number ON Attest_Install_Garantie (Cincere, id)")};
    statements << searchTermsDefinition() << historyDefinition() << identityTableDefinition()
               << versionTableDefinition()
               << QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(Schema::currentVersion)
               << QStringLiteral("COMMIT");
    if (connection.exec(statements.join(QStringLiteral(";\n")), error))
        return true;
    DbError ignored; // the first error is the one worth reporting
    (void)connection.exec(QStringLiteral("ROLLBACK"), &ignored);
    return false;
}

bool PostgresStore::open(DbError* error)
{
    return m_connection.open(error);
}

QString PostgresStore::versionTableDefinition()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
}

bool PostgresStore::readSchemaVersion(PgConnection& connection, int* version, DbError* error)
{
    // A database made before versions were counted has no such table: it is a 1.
    bool exists = false;
    if (!tableExists(connection, QStringLiteral("schema_version"), &exists, error))
        return false;
    *version = 1;
    if (!exists)
        return true;
    PgResult rows;
    if (!connection.exec(QStringLiteral("SELECT max(version) FROM schema_version"), {}, &rows, error))
        return false;
    if (rows.rowCount() == 1 && !rows.text(0, 0).isEmpty())
        *version = std::max(1, rows.text(0, 0).toInt());
    return true;
}

bool PostgresStore::readSchemaVersion(int* version, DbError* error)
{
    return readSchemaVersion(m_connection, version, error);
}

bool PostgresStore::knowVersion(DbError* error)
{
    // Read once per connection: a server is upgraded with every workstation's program stopped.
    if (!m_version) {
        int version = 0;
        if (!readSchemaVersion(m_connection, &version, error))
            return false;
        m_version = version;
    }
    return true;
}

bool PostgresStore::hasSearchTerms(bool* present, DbError* error)
{
    if (!knowVersion(error))
        return false;
    *present = *m_version >= 5;
    return true;
}

bool PostgresStore::mayWrite(DbError* error)
{
    if (!knowVersion(error))
        return false;
    if (*m_version <= Schema::currentVersion)
        return true;
    *error = Schema::newerVersionError(PgConnection::statementError, location(), *m_version);
    return false;
}

bool PostgresStore::upgradeSchema(const QString& conninfo, int* from, DbError* error)
{
    PgConnection connection(conninfo);
    PgResult result;
    // The lock conflicts with itself and with every writer: two upgrades run one after the other, and the
    // version read under it stays true until the commit.
    bool ok = connection.exec(QStringLiteral("BEGIN"), {}, &result, error) &&
              connection.exec(QStringLiteral("LOCK TABLE Attest_Install_Garantie IN SHARE ROW EXCLUSIVE MODE"), {},
                              &result, error) &&
              readSchemaVersion(connection, from, error);
    if (ok && *from > Schema::currentVersion) {
        *error = Schema::newerVersionError(PgConnection::statementError, PgConnection::describe(conninfo), *from);
        ok = false;
    }
    // Each step brings one version to the next; all of them commit together or not at all. The server has
    // indexed the number from the start, so the step to 3 only moves the version.
    ok = ok && (*from >= 2 || connection.exec(identityTableDefinition(), {}, &result, error)) &&
         (*from >= 4 || connection.exec(historyDefinition().join(QStringLiteral(";\n")), {}, &result, error)) &&
         (*from >= 5 || upgradeSearchIndex(connection, error)) &&
         connection.exec(versionTableDefinition(), {}, &result, error) &&
         connection.exec(QStringLiteral("DELETE FROM schema_version"), {}, &result, error) &&
         connection.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(Schema::currentVersion),
                         {}, &result, error) &&
         connection.exec(QStringLiteral("COMMIT"), {}, &result, error);
    if (ok)
        return true;
    DbError ignored; // the first error is the one worth reporting
    (void)connection.exec(QStringLiteral("ROLLBACK"), &ignored);
    return false;
}

bool PostgresStore::upgradeSearchIndex(PgConnection& connection, DbError* error)
{
    // The folded columns, their prefix indexes (dropped with them) and the fold function of the older form give
    // way to the entries, written from the rows a page at a time.
    PgResult result;
    if (!connection.exec(searchTermsDefinition().join(QStringLiteral(";\n")), {}, &result, error) ||
        !connection.exec(QStringLiteral("ALTER TABLE Attest_Install_Garantie DROP COLUMN IF EXISTS Cincere_Folded, "
                                        "DROP COLUMN IF EXISTS Appart_Folded;\nDROP FUNCTION IF EXISTS gpl_fold(text)"),
                         {}, &result, error))
        return false;
    constexpr int pageRows = 10000;
    qint64 afterId = std::numeric_limits<qint64>::min();
    for (;;) {
        PgResult rows;
        if (!connection.exec(QStringLiteral("SELECT id, Cincere, Appart FROM Attest_Install_Garantie WHERE id > $1 "
                                            "ORDER BY id LIMIT $2"),
                             {QString::number(afterId), QString::number(pageRows)}, &rows, error))
            return false;
        QByteArray entries;
        for (int i = 0; i < rows.rowCount(); ++i) {
            AttestationRecord record;
            record.certificateNumber = rows.text(i, 1);
            record.owner = rows.text(i, 2);
            afterId = rows.integer(i, 0);
            appendEntryRows(afterId, record, &entries);
        }
        if (!entries.isEmpty() && !connection.copyIn(copyEntriesStatement(), entries, error))
            return false;
        if (rows.rowCount() < pageRows)
            break;
    }
    // The planner needs the new table's statistics to walk a frequent term's entries newest first.
    return connection.exec(QStringLiteral("ANALYZE %1").arg(searchTable), {}, &result, error);
}

bool PostgresStore::insertRecord(const AttestationRecord& record, DbError* error)
{
    QList<PgConnection::Value> values;
    PgResult result;
    bool terms = false;
    if (!mayWrite(error) || !hasSearchTerms(&terms, error) || !recordValues(record, &values, error))
        return false;
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(QLatin1String(RecordFields::tableName), RecordFields::columnList(),
                                    RecordFields::valueList(placeholder));
    if (!terms)
        return m_connection.exec(insert, values, &result, error);
    // The row and its index entries in one statement, so in one transaction.
    const int first = static_cast<int>(values.size()) + 1;
    values << entryArrays(record);
    return m_connection.exec(QStringLiteral("WITH r AS (%1 RETURNING id) ").arg(insert) +
                                 insertEntriesFrom(QStringLiteral("r"), first),
                             values, &result, error);
}

bool PostgresStore::insertStreamed(const RecordFeed& feed, int batchRows,
                                   const std::function<bool(DbError*)>& beforeInsert,
                                   const std::function<bool(DbError*)>& beforeCommit, qint64* failedIndex,
                                   DbError* error)
{
    *failedIndex = -1;
    if (!mayWrite(error) || !m_connection.exec(QStringLiteral("BEGIN"), error))
        return false;
    const auto undo = [this] {
        DbError ignored;
        (void)m_connection.exec(QStringLiteral("ROLLBACK"), &ignored);
    };
    // This mode conflicts with itself and with every other writer's, not with readers: two bulk inserts run
    // one after the other, and what beforeInsert reads (each statement sees what was committed before it)
    // stays true until the commit.
    if (!m_connection.exec(
            QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(QLatin1String(RecordFields::tableName)),
            error) ||
        (beforeInsert && !beforeInsert(error))) {
        undo();
        return false;
    }
    const bool ok = writeInBatches(
        feed, batchRows,
        [this](const QList<AttestationRecord>& batch, int* failed, DbError* batchError) {
            return insertBatch(batch, failed, batchError);
        },
        failedIndex, error);
    if (!ok || (beforeCommit && !beforeCommit(error)) || !m_connection.exec(QStringLiteral("COMMIT"), error)) {
        undo();
        return false;
    }
    // Without fresh statistics the server's planner reads every match of a frequent prefix and sorts them,
    // instead of walking the prefix index newest first: tens of milliseconds a keystroke after a bulk load.
    // The records are in either way, so a failure here only leaves that to the server's own autovacuum.
    DbError ignored;
    (void)m_connection.exec(QStringLiteral("ANALYZE %1").arg(QLatin1String(RecordFields::tableName)), &ignored);
    return true;
}

bool PostgresStore::insertBatch(const QList<AttestationRecord>& records, int* failedIndex, DbError* error)
{
    QByteArray rows;
    QList<PgConnection::Value> values;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!recordValues(records.at(i), &values, error)) {
            *failedIndex = static_cast<int>(i);
            return false;
        }
        PgConnection::appendCopyRow(values, &rows);
    }
    // COPY writes the rows in their order, so their ids follow it, and costs the server far less than INSERTs of
    // as many rows. The server's refusal names the constraint, not the row: the savepoint lets the rows be tried
    // again one by one to find it.
    bool terms = false;
    PgResult last;
    if (!hasSearchTerms(&terms, error) ||
        (terms && !m_connection.exec(
                      QStringLiteral("SELECT coalesce(max(id), 0) FROM %1").arg(QLatin1String(RecordFields::tableName)),
                      {}, &last, error)) ||
        !m_connection.exec(QStringLiteral("SAVEPOINT batch"), error))
        return false;
    if (!m_connection.copyIn(QStringLiteral("COPY %1 (%2) FROM STDIN")
                                 .arg(QLatin1String(RecordFields::tableName), RecordFields::columnList()),
                             rows, error)) {
        *failedIndex = refusedRow(records);
        return false;
    }
    // Released, so that a long stream does not pile up one open savepoint per batch.
    return m_connection.exec(QStringLiteral("RELEASE SAVEPOINT batch"), error) &&
           (!terms || writeBatchEntries(records, last.text(0, 0).toLongLong(), error));
}

bool PostgresStore::writeBatchEntries(const QList<AttestationRecord>& records, qint64 lastIdBefore, DbError* error)
{
    // The insert holds the table's write lock: the rows above the last id before the batch are the batch's own,
    // in its order. Anything else means the ids cannot be matched to the records, and nothing is written.
    PgResult ids;
    if (!m_connection.exec(
            QStringLiteral("SELECT id FROM %1 WHERE id > $1 ORDER BY id").arg(QLatin1String(RecordFields::tableName)),
            {QString::number(lastIdBefore)}, &ids, error))
        return false;
    if (ids.rowCount() != records.size()) {
        *error = {PgConnection::statementError,
                  DbProblem::Engine,
                  {},
                  QStringLiteral("%1 rows written, %2 found").arg(records.size()).arg(ids.rowCount())};
        return false;
    }
    QByteArray entries;
    for (int i = 0; i < ids.rowCount(); ++i)
        appendEntryRows(ids.integer(i, 0), records.at(i), &entries);
    return entries.isEmpty() || m_connection.copyIn(copyEntriesStatement(), entries, error);
}

int PostgresStore::refusedRow(const QList<AttestationRecord>& records)
{
    DbError ignored; // the batch's own error is the one reported
    PgResult result;
    if (!m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT batch"), &ignored))
        return -1;
    QList<PgConnection::Value> values;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!recordValues(records.at(i), &values, &ignored) ||
            !m_connection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(QLatin1String(RecordFields::tableName), RecordFields::columnList(),
                                        RecordFields::valueList(placeholder)),
                               values, &result, &ignored))
            return static_cast<int>(i);
    }
    return -1;
}

bool PostgresStore::updateRecord(const AttestationRecord& record, int* changedRows, DbError* error)
{
    *changedRows = 0;
    QList<PgConnection::Value> values;
    PgResult result;
    if (!mayWrite(error) || !recordValues(record, &values, error))
        return false;
    bool terms = false;
    if (!hasSearchTerms(&terms, error))
        return false;
    values.append(QString::number(record.id));
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE id = %3")
                               .arg(QLatin1String(RecordFields::tableName), RecordFields::assignmentList(placeholder),
                                    placeholder(static_cast<int>(values.size()) - 1));
    if (!terms) {
        if (!m_connection.exec(update, values, &result, error))
            return false;
        *changedRows = result.affectedRows();
        return true;
    }
    // The row's entries replaced in the same statement. Its parts see the table as it was before it, so the
    // removal reaches only the old entries, whatever order the server runs them in.
    const int first = static_cast<int>(values.size()) + 1;
    values << entryArrays(record);
    if (!m_connection.exec(QStringLiteral("WITH u AS (%1 RETURNING id), d AS (DELETE FROM %2 WHERE id IN (SELECT id "
                                          "FROM u)), i AS (%3) SELECT count(*) FROM u")
                               .arg(update, searchTable, insertEntriesFrom(QStringLiteral("u"), first)),
                           values, &result, error))
        return false;
    *changedRows = result.rowCount() == 1 ? result.text(0, 0).toInt() : 0;
    return true;
}

bool PostgresStore::deleteRecord(const QString& idText, DbError* error)
{
    const std::optional<qint64> id = idFromText(idText);
    PgResult result;
    bool terms = false;
    // A text that is no number matches no row: the statement still runs, so that a lost server is reported.
    return mayWrite(error) && hasSearchTerms(&terms, error) &&
           m_connection.exec(terms ? QStringLiteral("WITH d AS (DELETE FROM Attest_Install_Garantie WHERE id = $1 "
                                                    "RETURNING id) DELETE FROM %1 WHERE id IN (SELECT id FROM d)")
                                         .arg(searchTable)
                                   : QStringLiteral("DELETE FROM Attest_Install_Garantie WHERE id = $1"),
                             {id ? PgConnection::Value(QString::number(*id)) : PgConnection::Value()}, &result, error);
}

bool PostgresStore::selectLastRecord(std::optional<AttestationRecord>* record, DbError* error)
{
    record->reset();
    PgResult result;
    if (!m_connection.exec(selectColumns + QStringLiteral("ORDER BY id DESC LIMIT 1"), {}, &result, error))
        return false;
    const QList<AttestationRecord> rows = readRecords(result);
    if (!rows.isEmpty())
        *record = rows.first();
    return true;
}

bool PostgresStore::selectLastNumber(QString* number, DbError* error)
{
    number->clear();
    PgResult result;
    if (!m_connection.exec(QStringLiteral("SELECT Cincere FROM Attest_Install_Garantie ORDER BY id DESC LIMIT 1"), {},
                           &result, error))
        return false;
    if (result.rowCount() > 0)
        *number = result.text(0, 0);
    return true;
}

bool PostgresStore::selectByNumber(const QString& number, QList<AttestationRecord>* rows, DbError* error)
{
    rows->clear();
    PgResult result;
    if (!m_connection.exec(selectColumns + QStringLiteral("WHERE Cincere = $1 ORDER BY id"), {number}, &result, error))
        return false;
    *rows = readRecords(result);
    return true;
}

bool PostgresStore::numbersEndingWith(const QString& suffix, QStringList* numbers, DbError* error)
{
    numbers->clear();
    bool history = false;
    if (!tableExists(m_connection, QLatin1String(RecordHistory::tableName), &history, error))
        return false;
    // A deleted record's number was handed out all the same; the numbers a correction replaced were not. In the
    // file's order (code points), whatever the database's collation.
    PgResult result;
    if (!m_connection.exec(QStringLiteral("SELECT Cincere FROM (SELECT Cincere FROM Attest_Install_Garantie WHERE "
                                          "right(Cincere, length($1)) = $1%1) AS n ORDER BY Cincere COLLATE \"C\"")
                               .arg(history ? QStringLiteral(" UNION SELECT Cincere FROM %1 WHERE kind = $2 AND "
                                                             "right(Cincere, length($1)) = $1")
                                                  .arg(QLatin1String(RecordHistory::tableName))
                                            : QString()),
                           history ? QList<PgConnection::Value>{suffix, QLatin1String(RecordHistory::deletionName)}
                                   : QList<PgConnection::Value>{suffix},
                           &result, error))
        return false;
    for (int i = 0; i < result.rowCount(); ++i)
        numbers->append(result.text(i, 0));
    return true;
}

bool PostgresStore::countPerDay(QMap<qint64, qint64>* counts, DbError* error)
{
    counts->clear();
    PgResult result;
    // Without a date the day is NULL, which "<> 0" leaves out, as on the file.
    if (!m_connection.exec(QStringLiteral("SELECT %1 AS day, count(*) FROM Attest_Install_Garantie "
                                          "GROUP BY 1 HAVING %1 <> 0")
                               .arg(startDayExpression),
                           {}, &result, error))
        return false;
    for (int i = 0; i < result.rowCount(); ++i)
        counts->insert(result.text(i, 0).toLongLong(), result.text(i, 1).toLongLong());
    return true;
}

bool PostgresStore::fetchPage(Search search, const QString& prefix, qint64 beforeId, int limit,
                              QList<AttestationRecord>* rows, DbError* error)
{
    rows->clear();
    bool terms = false;
    if (!hasSearchTerms(&terms, error))
        return false;
    for (const PageForm form : pageForms(search, SearchIndex::fold(prefix), terms)) {
        QString sql;
        QList<PgConnection::Value> values;
        pageStatement(form, search, prefix, beforeId, limit, &sql, &values);
        PgResult result;
        if (!m_connection.exec(sql, values, &result, error))
            return false;
        *rows = readRecords(result);
        // A full window page is the newest matches; otherwise the next form reads them all.
        if (rows->size() >= limit)
            break;
    }
    return true;
}

bool PostgresStore::readAll(std::optional<double> from, std::optional<double> before,
                            const std::function<bool(const AttestationRecord&)>& visit, DbError* error)
{
    // Pages of the primary key inside one snapshot: the rows are one state of the table, and a million of them
    // never sit in memory at once.
    constexpr int pageRows = 5000;
    QString filter;
    QList<PgConnection::Value> dates;
    if (from) {
        dates << realText(*from);
        filter += QStringLiteral(" AND Date_Start_Valid >= $%1").arg(dates.size() + 2);
    }
    if (before) {
        dates << realText(*before);
        filter += QStringLiteral(" AND Date_Start_Valid < $%1").arg(dates.size() + 2);
    }
    const QString sql = selectColumns + QStringLiteral("WHERE id < $1%1 ORDER BY id DESC LIMIT $2").arg(filter);
    if (!m_connection.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), error))
        return false;
    const auto finish = [this] {
        DbError ignored;
        (void)m_connection.exec(QStringLiteral("ROLLBACK"), &ignored);
    };
    qint64 beforeId = std::numeric_limits<qint64>::max();
    for (;;) {
        PgResult result;
        if (!m_connection.exec(sql,
                               QList<PgConnection::Value>{QString::number(beforeId), QString::number(pageRows)} + dates,
                               &result, error)) {
            finish();
            return false;
        }
        const QList<AttestationRecord> rows = readRecords(result);
        for (const AttestationRecord& r : rows) {
            if (!visit(r)) {
                finish();
                return false;
            }
        }
        if (rows.size() < pageRows) {
            finish();
            return true;
        }
        beforeId = rows.last().id;
    }
}

bool PostgresStore::inSnapshot(const std::function<bool()>& read, DbError* error)
{
    // The caller's transaction, else one of its own: what read reads in several statements is one state.
    const bool ownTransaction = !m_connection.inTransaction();
    if (ownTransaction && !m_connection.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), error))
        return false;
    const bool ok = read();
    DbError ignored;
    if (ownTransaction)
        (void)m_connection.exec(QStringLiteral("ROLLBACK"), &ignored);
    return ok;
}

bool PostgresStore::readFrom(qint64 aboveId, int batchRows, const std::function<bool(const AttestationRecord&)>& visit,
                             DbError* error)
{
    // Pages of the primary key inside one snapshot: only a page of the rows is held at once.
    const int pageRows = std::max(1, batchRows);
    const QString sql = selectColumns + QStringLiteral("WHERE id > $1 ORDER BY id LIMIT $2");
    return inSnapshot(
        [&] {
            qint64 afterId = aboveId;
            for (;;) {
                PgResult result;
                if (!m_connection.exec(sql, {QString::number(afterId), QString::number(pageRows)}, &result, error))
                    return false;
                const QList<AttestationRecord> rows = readRecords(result);
                for (const AttestationRecord& r : rows) {
                    if (!visit(r))
                        return false;
                }
                if (rows.size() < pageRows)
                    return true;
                afterId = rows.last().id;
            }
        },
        error);
}

bool PostgresStore::visitNumbers(const std::function<bool(const QString&)>& visit, DbError* error)
{
    // A cursor hands the numbers over a page at a time; it lives in a transaction, the caller's or its own.
    constexpr int pageRows = 5000;
    const bool ownTransaction = !m_connection.inTransaction();
    if (ownTransaction && !m_connection.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), error))
        return false;
    const auto finish = [this, ownTransaction](bool ok) {
        DbError ignored;
        if (ownTransaction)
            (void)m_connection.exec(QStringLiteral("ROLLBACK"), &ignored);
        else
            (void)m_connection.exec(QStringLiteral("CLOSE numbers"), &ignored);
        return ok;
    };
    if (!m_connection.exec(
            QStringLiteral("DECLARE numbers NO SCROLL CURSOR FOR SELECT DISTINCT Cincere FROM Attest_Install_Garantie"),
            error))
        return finish(false);
    for (;;) {
        PgResult result;
        if (!m_connection.exec(QStringLiteral("FETCH %1 FROM numbers").arg(pageRows), {}, &result, error))
            return finish(false);
        for (int i = 0; i < result.rowCount(); ++i) {
            if (!visit(result.text(i, 0)))
                return finish(false);
        }
        if (result.rowCount() < pageRows)
            return finish(true);
    }
}

bool PostgresStore::explainPage(Search search, const QString& prefix, QStringList* plan, DbError* error)
{
    plan->clear();
    bool terms = false;
    if (!hasSearchTerms(&terms, error))
        return false;
    for (const PageForm form : pageForms(search, SearchIndex::fold(prefix), terms)) {
        QString sql;
        QList<PgConnection::Value> values;
        pageStatement(form, search, prefix, 0, 60, &sql, &values);
        PgResult result;
        if (!m_connection.exec(QStringLiteral("EXPLAIN ") + sql, values, &result, error))
            return false;
        for (int i = 0; i < result.rowCount(); ++i)
            plan->append(result.text(i, 0));
    }
    return true;
}

QString PostgresStore::identityTableDefinition()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS workshop_identity (key text PRIMARY KEY, value text CONSTRAINT "
                          "\"value longer than %1 characters\" CHECK (char_length(value) <= %1))")
        .arg(Schema::maxTextLength);
}

bool PostgresStore::readIdentity(WorkshopIdentity* identity, DbError* error)
{
    *identity = WorkshopIdentity();
    bool exists = false;
    if (!tableExists(m_connection, QStringLiteral("workshop_identity"), &exists, error))
        return false;
    if (!exists)
        return true;
    PgResult rows;
    if (!m_connection.exec(QStringLiteral("SELECT key, value FROM workshop_identity"), {}, &rows, error))
        return false;
    WorkshopIdentity read;
    for (int i = 0; i < rows.rowCount(); ++i) {
        // Keys of a later version are kept out: they have no place here.
        if (WorkshopIdentity::isKey(rows.text(i, 0)))
            read.setValue(rows.text(i, 0), rows.text(i, 1));
    }
    *identity = read;
    return true;
}

bool PostgresStore::writeIdentity(const QMap<QString, QString>& changes, DbError* error)
{
    QString refusal;
    if (!WorkshopIdentity::validate(changes, &refusal)) {
        *error = {PgConnection::statementError, DbProblem::IdentityRefused, {}, refusal};
        return false;
    }
    if (!mayWrite(error))
        return false;
    PgResult result;
    if (m_connection.exec(QStringLiteral("BEGIN"), {}, &result, error) && storeIdentityValues(changes, false, error) &&
        m_connection.exec(QStringLiteral("COMMIT"), {}, &result, error))
        return true;
    DbError ignored; // the first error is the one worth reporting
    (void)m_connection.exec(QStringLiteral("ROLLBACK"), &ignored);
    return false;
}

bool PostgresStore::storeIdentityValues(const QMap<QString, QString>& values, bool replace, DbError* error)
{
    PgResult result;
    bool exists = false;
    // init makes the table; only a database made before it needs it here. Even "IF NOT EXISTS" asks for the
    // right to create in the schema, which an account that may only change rows does not have.
    bool ok = tableExists(m_connection, QStringLiteral("workshop_identity"), &exists, error) &&
              (exists || m_connection.exec(identityTableDefinition(), {}, &result, error)) &&
              (!replace || m_connection.exec(QStringLiteral("DELETE FROM workshop_identity"), {}, &result, error));
    for (auto it = values.constBegin(); ok && it != values.constEnd(); ++it) {
        ok = m_connection.exec(QStringLiteral("INSERT INTO workshop_identity (key, value) VALUES ($1, $2) "
                                              "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                               {it.key(), it.value()}, &result, error);
    }
    return ok;
}

bool PostgresStore::replaceIdentity(const QMap<QString, QString>& values, DbError* error)
{
    return mayWrite(error) && storeIdentityValues(values, true, error);
}

QStringList PostgresStore::historyDefinition()
{
    QStringList columns{QStringLiteral("history_id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"),
                        QStringLiteral("record_id bigint NOT NULL"), QStringLiteral("kind text NOT NULL"),
                        QStringLiteral("changed_at text NOT NULL")};
    QStringList oldValues;
    for (const RecordField& field : RecordFields::all) {
        const QLatin1String column(field.column);
        columns << QStringLiteral("%1 %2").arg(column, field.isText() ? QStringLiteral("text")
                                                                      : QStringLiteral("double precision"));
        oldValues << QStringLiteral("OLD.") + column;
    }
    const QString table = QLatin1String(RecordHistory::tableName);
    // The time as the file writes it (UTC, to the millisecond), so that both read back alike. The triggers run
    // in the changing statement's transaction; a save that changes nothing is no correction.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(table, columns.join(QStringLiteral(",\n  "))),
        QStringLiteral("CREATE INDEX IF NOT EXISTS attest_history_record ON %1 (record_id)").arg(table),
        QStringLiteral("CREATE INDEX IF NOT EXISTS attest_history_number ON %1 (Cincere)").arg(table),
        QStringLiteral("CREATE OR REPLACE FUNCTION gpl_keep_history() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "INSERT INTO %1 (record_id, kind, changed_at, %2) VALUES (OLD.id, CASE WHEN TG_OP = 'DELETE' "
                       "THEN '%3' ELSE '%4' END, to_char(clock_timestamp() AT TIME ZONE 'UTC', "
                       "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), %5); RETURN NULL; END$$")
            .arg(table, RecordFields::columnList(), QLatin1String(RecordHistory::deletionName),
                 QLatin1String(RecordHistory::correctionName), oldValues.join(QStringLiteral(", "))),
        QStringLiteral("DROP TRIGGER IF EXISTS attest_history_update ON Attest_Install_Garantie"),
        QStringLiteral("CREATE TRIGGER attest_history_update AFTER UPDATE ON Attest_Install_Garantie FOR EACH ROW "
                       "WHEN (OLD.* IS DISTINCT FROM NEW.*) EXECUTE FUNCTION gpl_keep_history()"),
        QStringLiteral("DROP TRIGGER IF EXISTS attest_history_delete ON Attest_Install_Garantie"),
        QStringLiteral("CREATE TRIGGER attest_history_delete AFTER DELETE ON Attest_Install_Garantie FOR EACH ROW "
                       "EXECUTE FUNCTION gpl_keep_history()"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS attest_start_day ON Attest_Install_Garantie (%1)")
            .arg(startDayExpression)};
}

bool PostgresStore::readHistory(const RecordHistory::Key& key, QList<RecordHistory::Entry>* entries, DbError* error)
{
    entries->clear();
    bool exists = false;
    if (!tableExists(m_connection, QLatin1String(RecordHistory::tableName), &exists, error))
        return false;
    // A server still at an older version keeps no history.
    if (!exists)
        return true;
    // By number: the whole history of every record that has it now or had it before a change.
    const QString filter =
        key.byNumber() ? QStringLiteral("record_id IN (SELECT id FROM Attest_Install_Garantie WHERE Cincere = $1 "
                                        "UNION SELECT record_id FROM %1 WHERE Cincere = $1)")
                             .arg(QLatin1String(RecordHistory::tableName))
                       : QStringLiteral("record_id = $1");
    PgResult result;
    if (!m_connection.exec(QStringLiteral("SELECT record_id, %1, changed_at, kind FROM %2 WHERE %3 ORDER BY history_id")
                               .arg(RecordFields::columnList(), QLatin1String(RecordHistory::tableName), filter),
                           {key.byNumber() ? key.number : QString::number(key.id)}, &result, error))
        return false;
    const QList<AttestationRecord> replaced = readRecords(result);
    const int after = static_cast<int>(RecordFields::all.size()) + 1;
    for (int i = 0; i < result.rowCount(); ++i) {
        entries->append({RecordHistory::timeFromText(result.text(i, after)),
                         RecordHistory::kindFromName(result.text(i, after + 1)), replaced.at(i)});
    }
    return true;
}

bool PostgresStore::historyExtent(bool* kept, qint64* lastEntry, DbError* error)
{
    *lastEntry = 0;
    if (!tableExists(m_connection, QLatin1String(RecordHistory::tableName), kept, error))
        return false;
    if (!*kept)
        return true;
    PgResult result;
    if (!m_connection.exec(
            QStringLiteral("SELECT coalesce(max(history_id), 0) FROM %1").arg(QLatin1String(RecordHistory::tableName)),
            {}, &result, error))
        return false;
    *lastEntry = result.integer(0, 0);
    return true;
}

bool PostgresStore::readHistoryFrom(qint64 afterEntry, qint64 upTo, int batchRows,
                                    const std::function<bool(qint64, const RecordHistory::Entry&)>& visit,
                                    DbError* error)
{
    bool exists = false;
    if (!tableExists(m_connection, QLatin1String(RecordHistory::tableName), &exists, error))
        return false;
    if (!exists)
        return true;
    // Pages of the entries' numbers inside one snapshot, as readFrom reads the records.
    const int pageRows = std::max(1, batchRows);
    const QString sql = QStringLiteral("SELECT record_id, %1, changed_at, kind, history_id FROM %2 "
                                       "WHERE history_id > $1 AND history_id <= $2 ORDER BY history_id LIMIT $3")
                            .arg(RecordFields::columnList(), QLatin1String(RecordHistory::tableName));
    const int after = static_cast<int>(RecordFields::all.size()) + 1;
    return inSnapshot(
        [&] {
            qint64 afterId = afterEntry;
            for (;;) {
                PgResult result;
                if (!m_connection.exec(sql,
                                       {QString::number(afterId), QString::number(upTo), QString::number(pageRows)},
                                       &result, error))
                    return false;
                const QList<AttestationRecord> replaced = readRecords(result);
                for (int i = 0; i < result.rowCount(); ++i) {
                    afterId = result.integer(i, after + 2);
                    if (!visit(afterId, {RecordHistory::timeFromText(result.text(i, after)),
                                         RecordHistory::kindFromName(result.text(i, after + 1)), replaced.at(i)}))
                        return false;
                }
                if (result.rowCount() < pageRows)
                    return true;
            }
        },
        error);
}

bool PostgresStore::appendHistory(const QList<RecordHistory::Entry>& entries, DbError* error)
{
    bool exists = false;
    if (!mayWrite(error) || !tableExists(m_connection, QLatin1String(RecordHistory::tableName), &exists, error))
        return false;
    if (!exists) {
        *error = {PgConnection::statementError, DbProblem::HistoryNotKept, {location()}, {}};
        return false;
    }
    QByteArray rows;
    QList<PgConnection::Value> values;
    for (const RecordHistory::Entry& entry : entries) {
        if (!recordValues(entry.replaced, &values, error))
            return false;
        values.prepend(RecordHistory::timeText(entry.time));
        values.prepend(QLatin1String(RecordHistory::kindName(entry.kind)));
        values.prepend(QString::number(entry.replaced.id));
        PgConnection::appendCopyRow(values, &rows);
    }
    // Entries are numbered in the order COPY writes them, which is theirs.
    return entries.isEmpty() ||
           m_connection.copyIn(QStringLiteral("COPY %1 (record_id, kind, changed_at, %2) FROM STDIN")
                                   .arg(QLatin1String(RecordHistory::tableName), RecordFields::columnList()),
                               rows, error);
}

bool PostgresStore::reserveIds(int count, QList<qint64>* ids, DbError* error)
{
    ids->clear();
    PgResult result;
    if (count <= 0)
        return true;
    if (!mayWrite(error) ||
        !m_connection.exec(
            QStringLiteral("SELECT nextval(pg_get_serial_sequence('%1', 'id')) FROM generate_series(1, $1)")
                .arg(QString::fromLatin1(RecordFields::tableName).toLower()),
            {QString::number(count)}, &result, error))
        return false;
    for (int i = 0; i < result.rowCount(); ++i)
        ids->append(result.integer(i, 0));
    std::sort(ids->begin(), ids->end());
    return true;
}
