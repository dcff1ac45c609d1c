#pragma once

#include <QString>

/// A fresh database for one test case on the server that GPL_TEST_PG_URL points at (scripts/with-postgres.sh
/// starts one), dropped at the end. Without GPL_TEST_PG_URL the PostgreSQL cases are skipped, unless
/// GPL_TEST_PG_REQUIRED=1 makes that a failure.
class PgTestDatabase
{
public:
    enum class Content { Schema, Nothing };
    /// collation: the database's LC_COLLATE and LC_CTYPE (empty: the server's default).
    explicit PgTestDatabase(Content content = Content::Schema, const QString& collation = QString());
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    static bool configured();
    static bool required();
    /// The server's address as the environment gives it.
    static QString serverUrl();

    bool isValid() const { return m_valid; }
    /// Why the database could not be made.
    QString problem() const { return m_problem; }
    /// A libpq connection string of the new database.
    QString conninfo() const { return m_conninfo; }

private:
    QString m_name;
    QString m_conninfo;
    QString m_problem;
    bool m_valid = false;
};

/// Skips (or, when required, fails) the current test case when no server is configured.
#define GPL_REQUIRE_POSTGRESQL()                                                                                       \
    do {                                                                                                               \
        if (!PgTestDatabase::configured()) {                                                                           \
            if (PgTestDatabase::required())                                                                            \
                QFAIL("GPL_TEST_PG_REQUIRED=1 but GPL_TEST_PG_URL is not set");                                        \
            QSKIP("GPL_TEST_PG_URL is not set: no PostgreSQL server to test against");                                 \
        }                                                                                                              \
    } while (false)
