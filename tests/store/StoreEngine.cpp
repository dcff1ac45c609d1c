/*
 * Gives each test one engine's fresh database, either a temporary SQLCipher file or a new
 * PostgreSQL database, and opens the test's store on it. It also offers side channels: another
 * Store, plain SQL, and a row count, each over a connection of its own. Every method after the
 * constructor reads m_server or m_file according to the engine, so callers check isValid() first.
 */
#include "StoreEngine.h"

#include "postgres/PgConnection.h"
#include "postgres/PostgresStore.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/SqlCipherStore.h"
#include "sqlcipher/Statement.h"

StoreEngine::StoreEngine(const QString& name) : m_name(name)
{
    // The engine name decides which optional is filled; the other stays empty, and each later
    // method branches on isPostgres() in the same way.
    if (isPostgres()) {
        m_server.emplace();
        if (!m_server->isValid()) {
            m_problem = m_server->problem();
            return;
        }
    } else {
        m_file.emplace();
        if (!m_file->isValid()) {
            m_problem = QStringLiteral("cannot create the test database file");
            return;
        }
    }
    // m_valid is set only here, so after an early return m_store stays null and store() must not
    // be called.
    m_store = openAnother();
    m_valid = true;
}

StoreEngine::~StoreEngine()
{
    m_store.reset(); // its connection closes before the database is dropped
}

std::unique_ptr<Store> StoreEngine::openAnother() const
{
    if (isPostgres())
        return std::make_unique<PostgresStore>(m_server->conninfo());
    return std::make_unique<SqlCipherStore>();
}

bool StoreEngine::exec(const QString& sql, DbError* error) const
{
    if (isPostgres()) {
        PgConnection other(m_server->conninfo());
        return other.exec(sql, error);
    }
    Connection other;
    return other.open(m_file->path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, error) &&
           other.exec(sql, error);
}

int StoreEngine::rowCount() const
{
    const QString sql = QStringLiteral("SELECT count(*) FROM Attest_Install_Garantie");
    DbError error;
    if (isPostgres()) {
        PgConnection other(m_server->conninfo());
        PgResult result;
        // Anything but exactly one result row counts as a failure and returns -1, the same as a
        // failed connection.
        if (!other.exec(sql, {}, &result, &error) || result.rowCount() != 1)
            return -1;
        return static_cast<int>(result.integer(0, 0));
    }
    Connection other;
    Statement s;
    // An open, prepare or step error, or a query that yields no row, all give -1.
    if (!other.open(m_file->path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !s.prepare(other.handle(), sql, &error) || s.step(&error) != Statement::Step::Row)
        return -1;
    return static_cast<int>(s.integer(0));
}
