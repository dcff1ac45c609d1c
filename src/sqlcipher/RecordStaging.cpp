/*
 * Stages imported records in a scratch database opened with a fresh random key. open creates the
 * staged, held and claimed tables, leaves a transaction open for the later writes, and prepares
 * four statements that are reused for every record. readStoreNumbers copies the store's numbers
 * into held. storeHolds and claimNumber then check each incoming number against the store and
 * against earlier lines, and add appends the record with its line and sort key. read and readHeld
 * walk the staged rows in a chosen order; open must have succeeded first, since the statement
 * members are null until then.
 */
#include "RecordStaging.h"

#include "RecordRow.h"
#include "Sqlite.h"
#include "Statement.h"
#include "records/RecordFields.h"
#include "records/Store.h"

#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

// A fresh key for each scratch database: what it holds never outlives this process in readable form.
QByteArray randomKey()
{
    // Thirty-two random bytes, filled as 32 / 4 = 8 words of 32 bits, are returned as the blob
    // literal x'…' of 64 hex digits.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return "x'" + bytes.toHex() + "'";
}

} // namespace

RecordStaging::RecordStaging() = default;

RecordStaging::~RecordStaging()
{
    // The statements were prepared on the connection's handle, so they are destroyed before it is
    // closed.
    m_storeHolds.reset();
    m_claim.reset();
    m_firstClaim.reset();
    m_add.reset();
    m_connection.close();
}

QString RecordStaging::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/gpl-attest/scratch");
}

bool RecordStaging::open(const QString& emptyFile, DbError* error)
{
    // Nothing here needs to survive a crash: no journal, no sync. The cache bounds the memory; the rest goes to
    // the (encrypted) file. Sorts that spill would write plain temporary files, so every order read is served by
    // an index instead.
    if (!m_connection.open(emptyFile, randomKey(), Connection::OpenMode::CreateNew, error) ||
        !m_connection.exec(QStringLiteral("PRAGMA journal_mode = OFF;"
                                          "PRAGMA synchronous = OFF;"
                                          "PRAGMA cache_size = -16384;"
                                          "CREATE TABLE staged (id INTEGER PRIMARY KEY, line INTEGER NOT NULL, "
                                          "sort_key REAL NOT NULL, %1);"
                                          "CREATE TABLE held (number TEXT PRIMARY KEY) WITHOUT ROWID;"
                                          "CREATE TABLE claimed (number TEXT PRIMARY KEY, line INTEGER NOT NULL) "
                                          "WITHOUT ROWID;"
                                          "BEGIN;")
                               .arg(RecordFields::columnList()),
                           error))
        return false;
    // The statements are created only once the tables exist, because preparing them needs those
    // tables.
    m_storeHolds = std::make_unique<Statement>();
    m_claim = std::make_unique<Statement>();
    m_firstClaim = std::make_unique<Statement>();
    m_add = std::make_unique<Statement>();
    // The chain stops at the first failed prepare, and the members after it stay unprepared.
    return m_storeHolds->prepare(m_connection.handle(), QStringLiteral("SELECT 1 FROM held WHERE number = :number"),
                                 error) &&
           m_claim->prepare(m_connection.handle(),
                            QStringLiteral("INSERT OR IGNORE INTO claimed (number, line) VALUES (:number, :line)"),
                            error) &&
           m_firstClaim->prepare(m_connection.handle(),
                                 QStringLiteral("SELECT line FROM claimed WHERE number = :number"), error) &&
           m_add->prepare(m_connection.handle(),
                          QStringLiteral("INSERT INTO staged (line, sort_key, %1) VALUES (:line, :key, %2)")
                              .arg(RecordFields::columnList(), RecordFields::valueList(RecordRow::placeholder)),
                          error);
}

bool RecordStaging::readStoreNumbers(Store& store, DbError* error)
{
    // held is emptied first so that numbers from an earlier read do not linger, and INSERT OR
    // IGNORE drops any number the store yields twice.
    Statement insert;
    if (!m_connection.exec(QStringLiteral("DELETE FROM held"), error) ||
        !insert.prepare(m_connection.handle(), QStringLiteral("INSERT OR IGNORE INTO held (number) VALUES (:number)"),
                        error))
        return false;
    // A failed insert returns false from the visitor and is reported through written, alongside
    // visitNumbers' own result.
    bool written = true;
    const bool read = store.visitNumbers(
        [&](const QString& number) {
            insert.reset();
            written = insert.bindText(":number", number, error) && insert.execute(error);
            return written;
        },
        error);
    return read && written;
}

bool RecordStaging::storeHolds(const QString& number, bool* held, DbError* error)
{
    m_storeHolds->reset();
    if (!m_storeHolds->bindText(":number", number, error))
        return false;
    // A row means the number is in held and Done means it is not; on Error, *held is left
    // untouched.
    switch (m_storeHolds->step(error)) {
    case Statement::Step::Row:
        *held = true;
        return true;
    case Statement::Step::Done:
        *held = false;
        return true;
    case Statement::Step::Error:
        break;
    }
    return false;
}

bool RecordStaging::claimNumber(const QString& number, int line, int* earlierLine, DbError* error)
{
    *earlierLine = 0;
    m_claim->reset();
    if (!m_claim->bindText(":number", number, error) || !m_claim->bindInteger(":line", line, error) ||
        !m_claim->execute(error))
        return false;
    if (sqlite().changes(m_connection.handle()) > 0)
        return true;
    m_firstClaim->reset();
    if (!m_firstClaim->bindText(":number", number, error) || m_firstClaim->step(error) != Statement::Step::Row)
        return false;
    *earlierLine = static_cast<int>(m_firstClaim->integer(0));
    return true;
}

bool RecordStaging::add(const AttestationRecord& record, int line, double key, DbError* error)
{
    // The statement is shared by every call, so its previous execution is reset before new values
    // are bound.
    m_add->reset();
    return m_add->bindInteger(":line", line, error) && m_add->bindReal(":key", key, error) &&
           RecordRow::bind(*m_add, record, error) && m_add->execute(error);
}

bool RecordStaging::prepareOrder(Order order, DbError* error)
{
    // The key's index is built once, when that order is asked for.
    if (order != Order::ByKey || m_keyIndexed)
        return true;
    // If the index cannot be built, m_keyIndexed stays false and the next ByKey request tries
    // again.
    m_keyIndexed = m_connection.exec(QStringLiteral("CREATE INDEX staged_by_key ON staged (sort_key, id)"), error);
    return m_keyIndexed;
}

namespace {

QString orderClause(RecordStaging::Order order)
{
    switch (order) {
    case RecordStaging::Order::Added:
        return QStringLiteral(" ORDER BY staged.id");
    case RecordStaging::Order::AddedReversed:
        return QStringLiteral(" ORDER BY staged.id DESC");
    case RecordStaging::Order::ByKey:
        break;
    }
    // ByKey lands here, and staged.id breaks ties so that equal keys keep the order in which they
    // were added.
    return QStringLiteral(" ORDER BY staged.sort_key, staged.id");
}

QString tableFor(RecordStaging::Order order)
{
    // INDEXED BY makes the key order read from the index, never from a sort, and the query fails
    // without that index, which is why prepareOrder runs first.
    return order == RecordStaging::Order::ByKey ? QStringLiteral("staged INDEXED BY staged_by_key")
                                                : QStringLiteral("staged");
}

} // namespace

bool RecordStaging::step(const QString& sql, const std::function<bool(Statement&)>& visit, DbError* error)
{
    Statement s;
    if (!s.prepare(m_connection.handle(), sql, error))
        return false;
    return s.forEachRow([&] { return visit(s); }, error);
}

bool RecordStaging::read(Order order, const std::function<bool(const AttestationRecord&, int line)>& visit,
                         DbError* error)
{
    // The row holds id at column 0, then the fields, then line; with 10 fields, for example, line
    // is column 11.
    const int lineColumn = static_cast<int>(RecordFields::all.size()) + 1;
    return prepareOrder(order, error) &&
           step(
               QStringLiteral("SELECT %1, staged.line FROM %2%3")
                   .arg(RecordFields::selectList(QStringLiteral("staged.")), tableFor(order), orderClause(order)),
               [&](Statement& s) { return visit(RecordRow::read(s), static_cast<int>(s.integer(lineColumn))); }, error);
}

bool RecordStaging::readHeld(Order order, const std::function<bool(int line, const QString& number)>& visit,
                             DbError* error)
{
    // CROSS JOIN keeps staged as the outer loop so that its order clause is served by its index,
    // while held is probed by its primary key.
    return prepareOrder(order, error) &&
           step(
               QStringLiteral(
                   "SELECT staged.line, staged.Cincere FROM %1 CROSS JOIN held ON held.number = staged.Cincere%2")
                   .arg(tableFor(order), orderClause(order)),
               [&](Statement& s) { return visit(static_cast<int>(s.integer(0)), s.text(1)); }, error);
}
