#pragma once

#include "records/DbError.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;

/// The rows of one statement run on a PostgreSQL server, in text form. Owns libpq's result.
class PgResult
{
public:
    PgResult();
    ~PgResult();
    PgResult(PgResult&&) noexcept;
    PgResult& operator=(PgResult&&) noexcept;

    int rowCount() const;
    /// Rows written by an INSERT, UPDATE or DELETE.
    int affectedRows() const;
    bool isNull(int row, int column) const;
    /// A NULL reads as a null QString.
    QString text(int row, int column) const;
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;

private:
    friend class PgConnection;
    struct Free
    {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Free> m_result;
};

/// One libpq connection, given as a libpq connection URI or key=value string. The password, if the
/// string holds one, never reaches a message: libpq otherwise takes it from ~/.pgpass, PGPASSWORD or a
/// service file. A statement that finds the connection lost fails with a message saying so; the next one
/// reconnects.
class PgConnection
{
public:
    /// A parameter value; nullopt binds SQL NULL.
    using Value = std::optional<QString>;

    explicit PgConnection(QString conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    [[nodiscard]] bool open(DbError* error);
    bool isOpen() const;
    void close();

    /// Runs one statement with its values bound as $1, $2...; sql may hold several statements only
    /// when there are no values.
    [[nodiscard]] bool exec(const QString& sql, const QList<Value>& values, PgResult* result, DbError* error);
    [[nodiscard]] bool exec(const QString& sql, DbError* error);
    /// Runs a COPY ... FROM STDIN statement with rows as its data (appendCopyRow's format), sent in one stream:
    /// all of them are written, or none, with the server's refusal as for exec.
    [[nodiscard]] bool copyIn(const QString& sql, const QByteArray& rows, DbError* error);
    /// Appends one row in COPY's text format: the values apart by tabs, a newline after the last, NULL as \N, and
    /// backslash, tab, newline and carriage return escaped, so that every text arrives as it was. A value must
    /// hold no NUL character.
    static void appendCopyRow(const QList<Value>& values, QByteArray* rows);
    /// Whether a transaction is open on this connection (also a failed one, awaiting its ROLLBACK).
    bool inTransaction() const;

    /// The server and database the string points at, for messages: never its password.
    static QString describe(const QString& conninfo);
    /// Whether the string can be used: it parses and holds no password (problem says why not, without it).
    [[nodiscard]] static bool checkConnectionString(const QString& conninfo, DbProblem* problem);
    /// A statement's failure classed by the server's SQLSTATE; reading: the statement only reads.
    static DbProblem problemOf(const QByteArray& sqlState, bool reading);
    /// The same connection string pointing at another database of the same server.
    [[nodiscard]] static bool withDatabase(const QString& conninfo, const QString& database, QString* result,
                                           DbError* error);

    /// Error codes: the connection could not be made or was lost; any other failure of a statement.
    static constexpr int connectionError = 1;
    static constexpr int statementError = 2;

private:
    [[nodiscard]] bool ensureConnected(DbError* error);
    /// Whether the statement's result is a success; if not, error says why (a lost connection is closed).
    [[nodiscard]] bool succeeded(const QString& sql, PgResult* result, DbError* error);
    QString withoutPassword(QString message) const;
    /// After a failed statement: whether the connection is gone (sqlState the server's code, empty if none).
    bool connectionWasLost(const QByteArray& sqlState);

    QString m_conninfo;
    pg_conn* m_conn = nullptr;
};
