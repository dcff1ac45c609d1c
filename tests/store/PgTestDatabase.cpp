/*
 * Creates a throwaway PostgreSQL database on the server named by GPL_TEST_PG_URL, optionally with
 * a collation and the store's schema, and drops it again on destruction. The object is valid only
 * when every step succeeds; otherwise m_problem holds the reason. required() reports whether
 * GPL_TEST_PG_REQUIRED is "1".
 */
#include "PgTestDatabase.h"

#include "postgres/PgConnection.h"
#include "postgres/PostgresStore.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <atomic>

PgTestDatabase::PgTestDatabase(Content content, const QString& collation)
{
    if (!configured()) {
        m_problem = QStringLiteral("GPL_TEST_PG_URL is not set");
        return;
    }
    // Combining the process id with a process-wide counter keeps names distinct within and across
    // test processes, for example gpl_case_4242_1 followed by gpl_case_4242_2.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("gpl_case_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    PgConnection server(serverUrl());
    DbError error;
    // A name made of digits and letters of ours: identifiers cannot be bound.
    const QString locale =
        collation.isEmpty() ? QString() : QStringLiteral(" LC_COLLATE '%1' LC_CTYPE '%1'").arg(collation);
    // Building from template0 lets the new database set its own encoding and collation. The steps
    // short-circuit, and the first failure's text becomes m_problem.
    if (!server.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'%2 TEMPLATE template0").arg(m_name, locale),
                     &error) ||
        !PgConnection::withDatabase(serverUrl(), m_name, &m_conninfo, &error) ||
        (content == Content::Schema && !PostgresStore::createSchema(m_conninfo, &error))) {
        m_problem = error.text();
        return;
    }
    m_valid = true;
}

PgTestDatabase::~PgTestDatabase()
{
    // An empty name means no server was configured. A failed creation still has a name, which is
    // why the drop uses IF EXISTS.
    if (m_name.isEmpty())
        return;
    PgConnection server(serverUrl());
    DbError error;
    // FORCE ends any connections that remain open. A failure here only warns, since a destructor
    // cannot fail the test.
    if (!server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), &error))
        qWarning("cannot drop the test database %s: %s", qPrintable(m_name), qPrintable(error.text()));
}

bool PgTestDatabase::configured()
{
    return !serverUrl().isEmpty();
}

bool PgTestDatabase::required()
{
    return qEnvironmentVariable("GPL_TEST_PG_REQUIRED") == QLatin1String("1");
}

QString PgTestDatabase::serverUrl()
{
    return qEnvironmentVariable("GPL_TEST_PG_URL");
}
