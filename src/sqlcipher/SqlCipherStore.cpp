/*
 * Implements a Store over one encrypted SQLite file. Most public methods first call ensureOpen. It
 * reopens the connection when the file at the path was replaced or removed, or was read-only and a
 * write is coming, and before each write it checks that the schema is not newer than this
 * program's. The methods then prepare Statements, step them, and pass the outcome to finish, which
 * closes the handle after a fault of the file itself so the next call opens afresh. Page searches
 * choose one or two statement forms in pageForms and build them in preparePage. reserveIds,
 * storeIdentityValues and replaceIdentity call no ensureOpen and work on the handle as it already
 * is.
 */
#include "SqlCipherStore.h"

#include "DerivedKey.h"
#include "RecordExchange.h"
#include "platform/Platform.h"

#include "RecordRow.h"
#include "Schema.h"
#include "Sqlite.h"
#include "Statement.h"
#include "records/RecordFields.h"
#include "records/SearchIndex.h"
#include "records/Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <limits>

namespace {

// Built once, at static initialisation. Every use appends a WHERE clause straight after it, so the
// text is the column list together with its FROM part.
const QString selectColumns = RecordRow::select();

// Without a date the day is NULL, which "<> 0" leaves out as well; a WHERE on the column would make the engine
// read the table instead of the start day's index alone.
QString countPerDaySql()
{
    // Each row is one start day with its record count, grouped on the start-day expression through
    // its alias. Records with a day of 0 are dropped by the HAVING clause, and so are those with a
    // NULL day.
    return QStringLiteral("SELECT %1 AS day, count(*) FROM Attest_Install_Garantie GROUP BY day HAVING day <> 0")
        .arg(Schema::startDayExpression());
}

// Clears the list first, so it holds only this statement's rows. On an engine error it clears
// again, so a caller never receives a partial page alongside a false result.
bool readRows(Statement& s, QList<AttestationRecord>* rows, DbError* error)
{
    rows->clear();
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            rows->append(RecordRow::read(s));
            break;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            rows->clear();
            return false;
        }
    }
}

/// Errors after which the open handle cannot be trusted any more: the file became read-only or was
/// opened so, is no longer a database, cannot be read or written, or was moved away.
bool isFileFault(int code)
{
    // Extended result codes keep the primary code in their low byte. For example, an extended
    // read-error code of the IOERR family masks down to SQLITE_IOERR and counts as a file fault.
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
        return true;
    default:
        return false;
    }
}

// The statements that read a page. Every form walks an index in descending id order or reads a
// bounded range of it, so none reads the whole table.
enum class PageForm {
    All,        // every row, by the table's key
    Prefix,     // a prefix of up to prefixLevels characters: its entries, newest first
    LongWindow, // a longer prefix, tested on a window of its first characters' newest entries
    LongRange,  // a longer prefix: every whole text that starts with it
    Unindexed,  // any prefix, tested on every row newest first: for a database without a current index
};

// The order of the returned forms matters: fetchPage runs LongRange only when the LongWindow page
// was not full. A prefix search whose folded text is empty lists every row, just like Search::All.
// A folded prefix one character longer than prefixLevels gets both long forms.
QList<PageForm> pageForms(SqlCipherStore::Search search, const QString& folded, bool indexed)
{
    if (search == SqlCipherStore::Search::All || folded.isEmpty())
        return {PageForm::All};
    if (!indexed)
        return {PageForm::Unindexed};
    if (SearchIndex::characterCount(folded) <= SearchIndex::prefixLevels)
        return {PageForm::Prefix};
    return {PageForm::LongWindow, PageForm::LongRange};
}

bool preparePage(sqlite3* db, Statement& s, PageForm form, SqlCipherStore::Search search, const QString& folded,
                 qint64 beforeId, int limit, const QString& lead, DbError* error)
{
    // A beforeId of zero or less asks for the first page. The largest qint64 then lets every id
    // pass the "id < :before" test.
    const qint64 before = beforeId > 0 ? beforeId : std::numeric_limits<qint64>::max();
    if (form == PageForm::All) {
        return s.prepare(db, lead + selectColumns + QStringLiteral("WHERE id < :before ORDER BY id DESC LIMIT :limit"),
                         error) &&
               s.bindInteger(":before", before, error) && s.bindInteger(":limit", limit, error);
    }
    // NumberPrefix searches the number terms; every other search that reaches this point searches
    // the owner terms.
    const SearchIndex::Kind kind =
        search == SqlCipherStore::Search::NumberPrefix ? SearchIndex::Kind::Number : SearchIndex::Kind::Owner;
    if (form == PageForm::Unindexed) {
        // Without a current index, the match function is called on the raw column of each row
        // while the id order is walked downward, until limit rows match or the table ends.
        const QString column =
            search == SqlCipherStore::Search::NumberPrefix ? QStringLiteral("Cincere") : QStringLiteral("Appart");
        return s.prepare(
                   db,
                   lead + selectColumns +
                       QStringLiteral("WHERE %1(:kind, %2, :folded) AND id < :before ORDER BY id DESC LIMIT :limit")
                           .arg(QLatin1String(SearchIndex::matchFunctionName), column),
                   error) &&
               s.bindInteger(":kind", static_cast<int>(kind), error) && s.bindText(":folded", folded, error) &&
               s.bindInteger(":before", before, error) && s.bindInteger(":limit", limit, error);
    }
    // The columns carry the "a." prefix because the record table is joined with the terms table,
    // aliased s, which also has an id column.
    const QString columns = QStringLiteral("SELECT %1 ").arg(RecordFields::selectList(QStringLiteral("a.")));
    const QString terms = QLatin1String(SearchIndex::tableName);
    // A short prefix is itself a stored term. An equality on kind and term, followed by the id
    // bound, reads only that term's entries from the newest down.
    if (form == PageForm::Prefix) {
        return s.prepare(db,
                         lead + columns +
                             QStringLiteral("FROM %1 AS s CROSS JOIN Attest_Install_Garantie AS a ON a.id = s.id "
                                            "WHERE s.kind = :kind AND s.term = :term AND s.id < :before "
                                            "ORDER BY s.id DESC LIMIT :limit")
                                 .arg(terms),
                         error) &&
               s.bindInteger(":kind", static_cast<int>(kind), error) && s.bindText(":term", folded, error) &&
               s.bindInteger(":before", before, error) && s.bindInteger(":limit", limit, error);
    }
    // The upper bound of the range of texts that start with folded. When it is empty, no upper
    // clause is written and no :end value is bound.
    const QString end = SearchIndex::prefixEnd(folded);
    // One row may have two tails that start with a long prefix ("BENALI BENALIA"): its id is read once.
    QString ids;
    // Reads at most longPrefixWindow of the newest entries of the window kind whose term is the
    // first prefixLevels characters. It then keeps those whose whole text lies in [folded, end).
    // Because only a window is seen, this form can return fewer than limit rows even when more
    // rows match.
    if (form == PageForm::LongWindow) {
        ids = QStringLiteral("SELECT DISTINCT id FROM (SELECT id, whole FROM %1 WHERE kind = :window AND term = :head "
                             "AND id < :before ORDER BY id DESC LIMIT :size) "
                             "WHERE whole >= :start %2ORDER BY id DESC LIMIT :limit")
                  .arg(terms, end.isEmpty() ? QString() : QStringLiteral("AND whole < :end "));
    } else {
        // Scans the index range of terms from folded up to end for the search kind. This form
        // finds every match, at the cost of reading the whole range.
        ids = QStringLiteral("SELECT DISTINCT id FROM %1 WHERE kind = :kind AND term >= :start %2"
                             "AND id < :before ORDER BY id DESC LIMIT :limit")
                  .arg(terms, end.isEmpty() ? QString() : QStringLiteral("AND term < :end "));
    }
    // The id subquery keeps its own order and limit, and the outer join then fetches each record.
    // The bindings below follow the text built above: :end is bound only when its clause was
    // written, and each form binds its own kind parameter.
    return s.prepare(db,
                     lead + columns +
                         QStringLiteral("FROM (%1) AS s CROSS JOIN Attest_Install_Garantie AS a ON a.id = s.id "
                                        "ORDER BY s.id DESC")
                             .arg(ids),
                     error) &&
           s.bindText(":start", folded, error) && (end.isEmpty() || s.bindText(":end", end, error)) &&
           s.bindInteger(":before", before, error) && s.bindInteger(":limit", limit, error) &&
           (form == PageForm::LongWindow
                ? s.bindInteger(":window", static_cast<int>(SearchIndex::windowOf(kind)), error) &&
                      s.bindText(":head", SearchIndex::firstCharacters(folded, SearchIndex::prefixLevels), error) &&
                      s.bindInteger(":size", SearchIndex::longPrefixWindow, error)
                : s.bindInteger(":kind", static_cast<int>(kind), error));
}

// Whether a table of ours (a name from the code) is in the file: those of a later version are missing from a file
// that was not upgraded.
bool tableExists(sqlite3* db, const QString& name, bool* exists, DbError* error)
{
    // Counts matching entries in sqlite_master. A false result means the query failed; absence is
    // reported through *exists.
    Statement s;
    if (!s.prepare(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"),
                   error) ||
        !s.bindText(":name", name, error) || s.step(error) != Statement::Step::Row)
        return false;
    *exists = s.integer(0) > 0;
    return true;
}

// Exact, in the column's binary order: a number differing only in letter case is another number.
bool prepareByNumber(sqlite3* db, Statement& s, const QString& number, const QString& lead, DbError* error)
{
    // Rows come oldest first, so duplicates of one number are listed in insertion order.
    return s.prepare(db, lead + selectColumns + QStringLiteral("WHERE Cincere = :NE ORDER BY id"), error) &&
           s.bindText(":NE", number, error);
}

// Appends the detail of each step of an EXPLAIN QUERY PLAN statement.
bool readPlan(Statement& s, QStringList* plan, DbError* error)
{
    // Does not clear the list, so explainPage gathers the plans of both long forms into a single
    // list.
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            plan->append(s.text(s.columnIndex("detail")));
            break;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return false;
        }
    }
}

} // namespace

// Stores only the name; nothing is opened until the first ensureOpen.
SqlCipherStore::SqlCipherStore(QString fileName) : m_fileName(std::move(fileName)) {}

std::unique_ptr<Store> SqlCipherStore::newConnection() const
{
    // A separate store on the same file, with its own connection, which it opens on first use.
    return std::make_unique<SqlCipherStore>(m_fileName);
}

QString SqlCipherStore::defaultFileName()
{
    // A relative name, which open resolves against the current directory at the time of opening.
    return QStringLiteral("gpl_database.mdb");
}

QByteArray SqlCipherStore::password()
{
    return QByteArrayLiteral("mupo64859383");
}

bool SqlCipherStore::open(DbError* error)
{
    // Closes first so that a reopen never keeps the previous handle. The absolute path is kept in
    // m_openedPath, so a later change of the current directory does not change which file
    // ensureOpen checks.
    close();
    const QString path = QDir::current().absoluteFilePath(m_fileName);
    // A non-empty key spec derived from the path and passphrase is tried first. Success calls
    // keep. SQLITE_NOTADB calls forget and falls through to the passphrase. Any other error ends
    // the open.
    const DerivedKey derived(path, password());
    bool opened = false;
    if (!derived.keySpec().isEmpty()) {
        opened = m_connection.open(path, derived.keySpec(), Connection::OpenMode::ExistingOnly, error);
        if (opened)
            derived.keep();
        else if ((error->code & 0xFF) == SQLITE_NOTADB)
            derived.forget(); // the passphrase decides, and names what the file is
        else
            return false;
    }
    // The fallback opens with the passphrase itself, again in ExistingOnly mode.
    if (!opened && !m_connection.open(path, password(), Connection::OpenMode::ExistingOnly, error))
        return false;
    m_openedPath = path;
    // The identity recorded here is what ensureOpen compares against the file now at the path.
    m_openedFile = Platform::fileIdentity(path);
    return true;
}

void SqlCipherStore::close()
{
    m_connection.close();
    // Resetting the identity makes the replacement test in ensureOpen treat a handle without one
    // as stale.
    m_openedFile.reset();
}

bool SqlCipherStore::ensureOpen(DbError* error, Access access)
{
    // A file deleted, moved away or replaced since it was opened: the handle would read and write a file
    // that is no longer the database, so the one now at the path is opened instead.
    if (m_connection.isOpen() && (!m_openedFile || Platform::fileIdentity(m_openedPath) != m_openedFile))
        close();
    // A file that was read-only when opened may have been made writable since.
    if (access == Access::Write && m_connection.isOpen() && sqlite().db_readonly(m_connection.handle(), "main") == 1)
        close();
    // Access defaults to Read at the calls that pass only the error. Reads return right after
    // opening and skip the version check.
    if (!m_connection.isOpen() && !open(error))
        return false;
    if (access == Access::Read)
        return true;
    // A newer program's structure may hold rules this one would break; read every time, since a newer
    // program on another workstation may upgrade the file while this one has it open.
    int version = 0;
    // Read on every write, so an upgrade made by another program while this handle was open is
    // still noticed.
    if (!Schema::readVersion(m_connection, &version, error))
        return false;
    if (version <= Schema::currentVersion)
        return true;
    *error = Schema::newerVersionError(SQLITE_ERROR, m_fileName, version);
    return false;
}

bool SqlCipherStore::readSchemaVersion(int* version, DbError* error)
{
    // Opens if needed, then reads the version. finish closes the handle only when the failure was
    // a fault of the file.
    return finish(ensureOpen(error) && Schema::readVersion(m_connection, version, error), *error);
}

// Every failed result passes through here, either with the error just produced or with the one
// from ensureOpen. Successes are returned unchanged.
bool SqlCipherStore::finish(bool ok, const DbError& error)
{
    // A fault of the file itself may be mended outside the program (permissions restored, the file made
    // again): the next statement then starts from a fresh open instead of the spoiled handle.
    if (!ok && isFileFault(error.code))
        close();
    return ok;
}

bool SqlCipherStore::searchIndexIsCurrent(bool* current, DbError* error)
{
    // Uses the connection as it is; fetchPage and explainPage call ensureOpen before this.
    return Schema::searchIndexIsCurrent(m_connection, current, error);
}

bool SqlCipherStore::insertRecord(const AttestationRecord& record, DbError* error)
{
    Statement s;
    // Opening for write also checks the schema version before the insert statement is prepared.
    return finish(ensureOpen(error, Access::Write) &&
                      s.prepare(m_connection.handle(), RecordRow::insertStatement(), error) &&
                      RecordRow::bind(s, record, error) && s.execute(error),
                  *error);
}

bool SqlCipherStore::updateRecord(const AttestationRecord& record, int* changedRows, DbError* error)
{
    *changedRows = 0;
    Statement s;
    if (!(ensureOpen(error, Access::Write) &&
          s.prepare(m_connection.handle(),
                    QStringLiteral("UPDATE %1 SET %2 WHERE id = :ID")
                        .arg(QLatin1String(RecordFields::tableName), RecordRow::assignments()),
                    error) &&
          RecordRow::bind(s, record, error) && s.bindInteger(":ID", record.id, error) && s.execute(error)))
        return finish(false, *error);
    *changedRows = sqlite().changes(m_connection.handle());
    return true;
}

bool SqlCipherStore::deleteRecord(const QString& idText, DbError* error)
{
    Statement s;
    // The id is bound as text. A delete that matches no row still succeeds.
    return finish(ensureOpen(error, Access::Write) &&
                      s.prepare(m_connection.handle(),
                                QStringLiteral("DELETE FROM Attest_Install_Garantie WHERE id = :ID"), error) &&
                      s.bindText(":ID", idText, error) && s.execute(error),
                  *error);
}

bool SqlCipherStore::selectLastRecord(std::optional<AttestationRecord>* record, DbError* error)
{
    // On an empty table, max(id) is NULL and the query returns no row, so *record stays empty and
    // the call returns true.
    record->reset();
    QList<AttestationRecord> rows;
    Statement s;
    if (!(ensureOpen(error) &&
          s.prepare(m_connection.handle(),
                    selectColumns + QStringLiteral("WHERE id = (SELECT max(id) FROM Attest_Install_Garantie)"),
                    error) &&
          readRows(s, &rows, error)))
        return finish(false, *error);
    if (!rows.isEmpty())
        *record = rows.first();
    return true;
}

bool SqlCipherStore::selectLastNumber(QString* number, DbError* error)
{
    number->clear();
    Statement s;
    if (!(ensureOpen(error) && s.prepare(m_connection.handle(),
                                         QStringLiteral("SELECT Cincere AS NE FROM Attest_Install_Garantie "
                                                        "WHERE id = (SELECT max(id) FROM Attest_Install_Garantie)"),
                                         error)))
        return finish(false, *error);
    // Done without a row means the table is empty: *number stays empty and the result is true.
    switch (s.step(error)) {
    case Statement::Step::Row:
        *number = s.text(s.columnIndex("NE"));
        return true;
    case Statement::Step::Done:
        return true;
    case Statement::Step::Error:
        break;
    }
    return finish(false, *error);
}

bool SqlCipherStore::selectByNumber(const QString& number, QList<AttestationRecord>* rows, DbError* error)
{
    Statement s;
    // readRows has cleared *rows by the time any failure is reported.
    return finish(ensureOpen(error) && prepareByNumber(m_connection.handle(), s, number, QString(), error) &&
                      readRows(s, rows, error),
                  *error);
}

bool SqlCipherStore::explainByNumber(QStringList* plan, DbError* error)
{
    plan->clear();
    Statement s;
    // A fixed sample number is bound only so the statement can be planned; the plan shows how the
    // Cincere lookup is carried out.
    return finish(ensureOpen(error) &&
                      prepareByNumber(m_connection.handle(), s, QStringLiteral("1-2026"),
                                      QStringLiteral("EXPLAIN QUERY PLAN "), error) &&
                      readPlan(s, plan, error),
                  *error);
}

bool SqlCipherStore::explainCountPerDay(QStringList* plan, DbError* error)
{
    plan->clear();
    Statement s;
    // Explains the same statement text that countPerDay runs, so the plan matches the real query.
    return finish(
        ensureOpen(error) &&
            s.prepare(m_connection.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + countPerDaySql(), error) &&
            readPlan(s, plan, error),
        *error);
}

bool SqlCipherStore::numbersEndingWith(const QString& suffix, QStringList* numbers, DbError* error)
{
    numbers->clear();
    // A file not yet upgraded may lack the history table. The deleted numbers are then not looked
    // up and no :deletion value is bound.
    bool history = false;
    if (!ensureOpen(error) ||
        !tableExists(m_connection.handle(), QLatin1String(RecordHistory::tableName), &history, error))
        return finish(false, *error);
    // A deleted record's number was handed out all the same; the numbers a correction replaced were not.
    const QString deleted =
        !history ? QString()
                 : QStringLiteral(
                       " UNION SELECT Cincere FROM %1 WHERE kind = :deletion AND substr(Cincere, -length(:suffix)) "
                       "= :suffix")
                       .arg(QLatin1String(RecordHistory::tableName));
    Statement s;
    // substr with a negative start takes the last length(:suffix) characters. For example, suffix
    // "42" compares the last two characters, so "X142" matches. UNION removes duplicates between
    // live and deleted numbers, and ORDER BY 1 sorts them as text.
    if (!(s.prepare(m_connection.handle(),
                    QStringLiteral("SELECT Cincere FROM Attest_Install_Garantie "
                                   "WHERE substr(Cincere, -length(:suffix)) = :suffix%1 ORDER BY 1")
                        .arg(deleted),
                    error) &&
          s.bindText(":suffix", suffix, error) &&
          (deleted.isEmpty() || s.bindText(":deletion", QLatin1String(RecordHistory::deletionName), error))))
        return finish(false, *error);
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            numbers->append(s.text(0));
            break;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return finish(false, *error);
        }
    }
}

// Each entry maps a start day to its record count. A day met twice would overwrite the earlier
// count, but GROUP BY yields each day once.
bool SqlCipherStore::countPerDay(QMap<qint64, qint64>* counts, DbError* error)
{
    counts->clear();
    Statement s;
    if (!(ensureOpen(error) && s.prepare(m_connection.handle(), countPerDaySql(), error)))
        return finish(false, *error);
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            counts->insert(s.integer(0), s.integer(1));
            break;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return finish(false, *error);
        }
    }
}

// Each form's readRows clears *rows. When LongRange runs after a short LongWindow page, its
// complete result replaces the window's rows rather than adding to them.
bool SqlCipherStore::fetchPage(Search search, const QString& prefix, qint64 beforeId, int limit,
                               QList<AttestationRecord>* rows, DbError* error)
{
    rows->clear();
    const QString folded = SearchIndex::fold(prefix);
    // Checked at each search: another tool may drop a trigger or build the index while the program runs.
    bool indexed = false;
    if (!ensureOpen(error) || !searchIndexIsCurrent(&indexed, error))
        return finish(false, *error);
    // With the window and a limit of 60, a window page of 60 rows stops the loop; 59 rows lead to
    // the full range scan.
    for (const PageForm form : pageForms(search, folded, indexed)) {
        Statement s;
        if (!preparePage(m_connection.handle(), s, form, search, folded, beforeId, limit, {}, error) ||
            !readRows(s, rows, error))
            return finish(false, *error);
        // A full window page is the newest matches; otherwise the next form reads them all.
        if (rows->size() >= limit)
            break;
    }
    return true;
}

// Explains every form pageForms chooses, with no loop break, using a first page and a limit of 60,
// so both long forms appear in the plan.
bool SqlCipherStore::explainPage(Search search, const QString& prefix, QStringList* plan, DbError* error)
{
    plan->clear();
    const QString folded = SearchIndex::fold(prefix);
    bool indexed = false;
    if (!ensureOpen(error) || !searchIndexIsCurrent(&indexed, error))
        return finish(false, *error);
    for (const PageForm form : pageForms(search, folded, indexed)) {
        Statement s;
        if (!preparePage(m_connection.handle(), s, form, search, folded, 0, 60, QStringLiteral("EXPLAIN QUERY PLAN "),
                         error) ||
            !readPlan(s, plan, error))
            return false;
    }
    return true;
}

// These go through ensureOpen like every statement: a handle left on a file since removed or replaced would
// export the old rows, or refuse an import with a misleading message.
bool SqlCipherStore::readAll(std::optional<double> from, std::optional<double> before,
                             const std::function<bool(const AttestationRecord&)>& visit, DbError* error)
{
    // RecordExchange does the reading through this store, once ensureOpen has made sure the handle
    // is on the current file.
    return finish(ensureOpen(error) && RecordExchange::readAll(*this, from, before, visit, error), *error);
}

// The batch size is ignored; RecordExchange::readFrom takes only the id bound and the visitor.
bool SqlCipherStore::readFrom(qint64 aboveId, int /*batchRows*/,
                              const std::function<bool(const AttestationRecord&)>& visit, DbError* error)
{
    // One statement stepped row by row holds one row at a time: the file needs no batches.
    return finish(ensureOpen(error) && RecordExchange::readFrom(*this, aboveId, visit, error), *error);
}

bool SqlCipherStore::visitNumbers(const std::function<bool(const QString&)>& visit, DbError* error)
{
    // The numbers are visited through RecordExchange after the same open check as every read.
    return finish(ensureOpen(error) && RecordExchange::visitNumbers(*this, visit, error), *error);
}

bool SqlCipherStore::insertStreamed(const RecordFeed& feed, int batchRows,
                                    const std::function<bool(DbError*)>& beforeInsert,
                                    const std::function<bool(DbError*)>& beforeCommit, qint64* failedIndex,
                                    DbError* error)
{
    *failedIndex = -1;
    // *failedIndex is -1 unless RecordExchange reports the failing record. Opening for write
    // checks the schema version before any row is inserted.
    return finish(
        ensureOpen(error, Access::Write) &&
            RecordExchange::insertStreamed(*this, feed, batchRows, failedIndex, error, beforeInsert, beforeCommit),
        *error);
}

// Starts from a default identity. If the identity table does not exist, the default is the result
// and the call returns true.
bool SqlCipherStore::readIdentity(WorkshopIdentity* identity, DbError* error)
{
    *identity = WorkshopIdentity();
    Statement exists;
    if (!(ensureOpen(error) &&
          exists.prepare(m_connection.handle(),
                         QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"),
                         error) &&
          exists.bindText(":name", QLatin1String(Schema::identityTableName), error)))
        return finish(false, *error);
    if (exists.step(error) != Statement::Step::Row)
        return finish(false, *error);
    if (exists.integer(0) == 0)
        return true;
    Statement rows;
    if (!rows.prepare(m_connection.handle(),
                      QStringLiteral("SELECT key, value FROM %1").arg(QLatin1String(Schema::identityTableName)), error))
        return finish(false, *error);
    // Values are gathered apart from *identity and assigned only at Done, so a failed read leaves
    // the default identity in place.
    WorkshopIdentity read;
    for (;;) {
        switch (rows.step(error)) {
        case Statement::Step::Row:
            // Keys of a later version are kept out: they have no place here.
            if (WorkshopIdentity::isKey(rows.text(0)))
                read.setValue(rows.text(0), rows.text(1));
            break;
        case Statement::Step::Done:
            *identity = read;
            return true;
        case Statement::Step::Error:
            return finish(false, *error);
        }
    }
}

bool SqlCipherStore::writeIdentity(const QMap<QString, QString>& changes, DbError* error)
{
    // Validation runs before the file is touched. A refusal carries SQLITE_CONSTRAINT and the
    // IdentityRefused problem, and it skips finish.
    QString refusal;
    if (!WorkshopIdentity::validate(changes, &refusal)) {
        *error = {SQLITE_CONSTRAINT, DbProblem::IdentityRefused, {}, refusal};
        return false;
    }
    // BEGIN IMMEDIATE takes the write lock before the identity table definition runs. The ROLLBACK
    // below is attempted even when ensureOpen failed, and its own error is discarded.
    if (!ensureOpen(error, Access::Write) ||
        !m_connection.exec(QStringLiteral("BEGIN IMMEDIATE;") + Schema::identityDefinition(), error)) {
        DbError ignored;
        (void)m_connection.exec(QStringLiteral("ROLLBACK;"), &ignored);
        return finish(false, *error);
    }
    // All values and the commit succeed together; otherwise the rollback undoes every value
    // written.
    if (storeIdentityValues(changes, error) && m_connection.exec(QStringLiteral("COMMIT;"), error))
        return true;
    DbError ignored; // the first error is the one worth reporting
    (void)m_connection.exec(QStringLiteral("ROLLBACK;"), &ignored);
    return finish(false, *error);
}

bool SqlCipherStore::historyTableExists(bool* exists, DbError* error)
{
    // Opens for reading first. Every caller of this method relies on that open, because each one
    // then uses the handle directly.
    Statement s;
    if (!(ensureOpen(error) &&
          s.prepare(m_connection.handle(),
                    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"),
                    error) &&
          s.bindText(":name", QLatin1String(RecordHistory::tableName), error)) ||
        s.step(error) != Statement::Step::Row)
        return finish(false, *error);
    *exists = s.integer(0) != 0;
    return true;
}

bool SqlCipherStore::storeIdentityValues(const QMap<QString, QString>& values, DbError* error)
{
    // Prepares one INSERT OR REPLACE for each key, in map order. It opens no transaction of its
    // own: writeIdentity brackets it with BEGIN and COMMIT.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        Statement s;
        if (!(s.prepare(m_connection.handle(),
                        QStringLiteral("INSERT OR REPLACE INTO %1 (key, value) VALUES (:key, :value)")
                            .arg(QLatin1String(Schema::identityTableName)),
                        error) &&
              s.bindText(":key", it.key(), error) && s.bindText(":value", it.value(), error) && s.execute(error)))
            return false;
    }
    return true;
}

// When the file has no history table, an empty list is returned with success.
bool SqlCipherStore::readHistory(const RecordHistory::Key& key, QList<RecordHistory::Entry>* entries, DbError* error)
{
    entries->clear();
    bool exists = false;
    if (!historyTableExists(&exists, error))
        return false;
    if (!exists)
        return true;
    // By number: the whole history of every record that has it now or had it before a change.
    const QString filter =
        key.byNumber() ? QStringLiteral("record_id IN (SELECT id FROM %1 WHERE Cincere = :number "
                                        "UNION SELECT record_id FROM %2 WHERE Cincere = :number)")
                             .arg(QLatin1String(RecordFields::tableName), QLatin1String(RecordHistory::tableName))
                       : QStringLiteral("record_id = :id");
    // A number search matches records that hold the number now, and also those whose history shows
    // they held it before a change. Entries come in history_id order.
    Statement rows;
    if (!(rows.prepare(m_connection.handle(),
                       QStringLiteral("SELECT record_id, %1, changed_at, kind FROM %2 WHERE %3 ORDER BY history_id")
                           .arg(RecordFields::columnList(), QLatin1String(RecordHistory::tableName), filter),
                       error) &&
          (key.byNumber() ? rows.bindText(":number", key.number, error) : rows.bindInteger(":id", key.id, error))))
        return finish(false, *error);
    // Column 0 is record_id and the record's fields follow, so this index is changed_at and kind
    // comes next. With 12 fields, changed_at is column 13 and kind is column 14.
    const int after = static_cast<int>(RecordFields::all.size()) + 1;
    QList<RecordHistory::Entry> read;
    for (;;) {
        switch (rows.step(error)) {
        case Statement::Step::Row:
            read.append({RecordHistory::timeFromText(rows.text(after)),
                         RecordHistory::kindFromName(rows.text(after + 1)), RecordRow::read(rows)});
            break;
        case Statement::Step::Done:
            *entries = read;
            return true;
        case Statement::Step::Error:
            return finish(false, *error);
        }
    }
}

// *kept reports whether the history table exists. *lastEntry stays 0 when the table is missing,
// and coalesce gives 0 when the table is empty.
bool SqlCipherStore::historyExtent(bool* kept, qint64* lastEntry, DbError* error)
{
    *lastEntry = 0;
    if (!historyTableExists(kept, error))
        return false;
    if (!*kept)
        return true;
    Statement s;
    if (!s.prepare(
            m_connection.handle(),
            QStringLiteral("SELECT coalesce(max(history_id), 0) FROM %1").arg(QLatin1String(RecordHistory::tableName)),
            error) ||
        s.step(error) != Statement::Step::Row)
        return finish(false, *error);
    *lastEntry = s.integer(0);
    return true;
}

bool SqlCipherStore::readHistoryFrom(qint64 afterEntry, qint64 upTo, int /*batchRows*/,
                                     const std::function<bool(qint64, const RecordHistory::Entry&)>& visit,
                                     DbError* error)
{
    bool exists = false;
    if (!historyTableExists(&exists, error))
        return false;
    if (!exists)
        return true;
    // One statement stepped row by row: one state of the table, one entry held at a time.
    Statement rows;
    // Reads entries with afterEntry < history_id <= upTo. A later call can resume from the last id
    // it saw and never meets entries added after historyExtent was read.
    if (!(rows.prepare(m_connection.handle(),
                       QStringLiteral("SELECT record_id, %1, changed_at, kind, history_id FROM %2 "
                                      "WHERE history_id > :after AND history_id <= :upto ORDER BY history_id")
                           .arg(RecordFields::columnList(), QLatin1String(RecordHistory::tableName)),
                       error) &&
          rows.bindInteger(":after", afterEntry, error) && rows.bindInteger(":upto", upTo, error)))
        return finish(false, *error);
    const int after = static_cast<int>(RecordFields::all.size()) + 1;
    bool stopped = false;
    const bool ok = rows.forEachRow(
        [&] {
            // history_id is the column after kind. When the visitor returns false, the walk stops.
            stopped = !visit(rows.integer(after + 2),
                             {RecordHistory::timeFromText(rows.text(after)),
                              RecordHistory::kindFromName(rows.text(after + 1)), RecordRow::read(rows)});
            return !stopped;
        },
        error);
    // A walk the visitor stopped returns forEachRow's result without passing through finish. Only
    // an engine failure can close the handle.
    return ok || stopped ? ok : finish(false, *error);
}

bool SqlCipherStore::appendHistory(const QList<RecordHistory::Entry>& entries, DbError* error)
{
    bool exists = false;
    if (!historyTableExists(&exists, error))
        return false;
    // Appending to a file without a history table is refused with HistoryNotKept and the store's
    // location.
    if (!exists) {
        *error = {SQLITE_ERROR, DbProblem::HistoryNotKept, {location()}, {}};
        return false;
    }
    Statement s;
    if (!s.prepare(m_connection.handle(),
                   QStringLiteral("INSERT INTO %1 (record_id, kind, changed_at, %2) VALUES (:record, :kind, :time, %3)")
                       .arg(QLatin1String(RecordHistory::tableName), RecordFields::columnList(),
                            RecordFields::valueList(RecordRow::placeholder)),
                   error))
        return finish(false, *error);
    // One prepared insert is reset and rebound for each entry. No transaction is opened here, so
    // entries written before a failure remain unless the caller rolls back.
    for (const RecordHistory::Entry& entry : entries) {
        s.reset();
        if (!(s.bindInteger(":record", entry.replaced.id, error) &&
              s.bindText(":kind", QLatin1String(RecordHistory::kindName(entry.kind)), error) &&
              s.bindText(":time", RecordHistory::timeText(entry.time), error) &&
              RecordRow::bind(s, entry.replaced, error) && s.execute(error)))
            return finish(false, *error);
    }
    return true;
}

// A count of zero or less returns an empty list and does not touch the file.
bool SqlCipherStore::reserveIds(int count, QList<qint64>* ids, DbError* error)
{
    ids->clear();
    if (count <= 0)
        return true;
    // AUTOINCREMENT hands out one more than the greater of the table's sequence and its largest id: moving the
    // sequence past the reserved ids keeps them from every later record.
    const QString table = QLatin1String(RecordFields::tableName);
    Statement last;
    if (!(last.prepare(m_connection.handle(),
                       QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = :table), 0), "
                                      "coalesce((SELECT max(id) FROM %1), 0))")
                           .arg(table),
                       error) &&
          last.bindText(":table", table, error)) ||
        last.step(error) != Statement::Step::Row)
        return finish(false, *error);
    // Worked example: seq 40 and largest id 45 give first = 46. A count of 3 sets seq to 48 and
    // reserves ids 46, 47 and 48.
    const qint64 first = last.integer(0) + 1;
    Statement update;
    Statement insert;
    if (!(update.prepare(m_connection.handle(),
                         QStringLiteral("UPDATE sqlite_sequence SET seq = :seq WHERE name = :table"), error) &&
          update.bindInteger(":seq", first + count - 1, error) && update.bindText(":table", table, error) &&
          update.execute(error)))
        return finish(false, *error);
    // A table that never handed out an AUTOINCREMENT id has no sqlite_sequence row, so the UPDATE
    // changes nothing and a row is inserted instead.
    if (sqlite().changes(m_connection.handle()) == 0 &&
        !(insert.prepare(m_connection.handle(),
                         QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:table, :seq)"), error) &&
          insert.bindInteger(":seq", first + count - 1, error) && insert.bindText(":table", table, error) &&
          insert.execute(error)))
        return finish(false, *error);
    for (qint64 id = first; id < first + count; ++id)
        ids->append(id);
    return true;
}

bool SqlCipherStore::replaceIdentity(const QMap<QString, QString>& values, DbError* error)
{
    // Ensures the table exists, then empties it, so after the call the table holds exactly the
    // given keys. There is no transaction or ensureOpen here; both rest with the caller.
    if (!m_connection.exec(Schema::identityDefinition() +
                               QStringLiteral("DELETE FROM %1;").arg(QLatin1String(Schema::identityTableName)),
                           error))
        return finish(false, *error);
    return finish(storeIdentityValues(values, error), *error);
}
