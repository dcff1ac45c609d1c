#include "PgConnection.h"

#include "Libpq.h"
#include "records/Utf8Text.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Only reached once Libpq::load has succeeded: a connection or a result exists only after it.
const Libpq& pq()
{
    return Libpq::functions();
}

// libpq goes on with a sentence on a new line after a tab; in a message box it reads as one line.
QString libpqMessage(const char* text)
{
    static const QRegularExpression continuation(QStringLiteral("\\s*\\n\\t\\s*"));
    return QString::fromUtf8(text).trimmed().replace(continuation, QStringLiteral(" "));
}

// Every parameter of a parsed connection string, in libpq's order; empty if it does not parse.
struct ConnInfo
{
    QList<QPair<QString, QString>> options;
    QString parseError;
    bool libraryMissing = false; // then parseError says so, and nothing was parsed

    QString value(const char* keyword) const
    {
        for (const auto& option : options) {
            if (option.first == QLatin1String(keyword))
                return option.second;
        }
        return {};
    }
};

ConnInfo parse(const QString& conninfo)
{
    ConnInfo result;
    if (!Libpq::load(&result.parseError)) {
        result.libraryMissing = true;
        return result;
    }
    char* message = nullptr;
    PQconninfoOption* options = pq().PQconninfoParse(conninfo.toUtf8().constData(), &message);
    if (!options) {
        result.parseError =
            message ? QString::fromUtf8(message).trimmed() : QStringLiteral("the connection string cannot be read");
        pq().PQfreemem(message);
        return result;
    }
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val)
            result.options.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    pq().PQconninfoFree(options);
    return result;
}

QString quoted(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

PgResult::PgResult() = default;
PgResult::~PgResult() = default;
PgResult::PgResult(PgResult&&) noexcept = default;
PgResult& PgResult::operator=(PgResult&&) noexcept = default;

void PgResult::Free::operator()(pg_result* result) const
{
    pq().PQclear(result);
}

int PgResult::rowCount() const
{
    return m_result ? pq().PQntuples(m_result.get()) : 0;
}

int PgResult::affectedRows() const
{
    return m_result ? QByteArray(pq().PQcmdTuples(m_result.get())).toInt() : 0;
}

bool PgResult::isNull(int row, int column) const
{
    return pq().PQgetisnull(m_result.get(), row, column) != 0;
}

QString PgResult::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return utf8Text(
        QByteArrayView(pq().PQgetvalue(m_result.get(), row, column), pq().PQgetlength(m_result.get(), row, column)));
}

qint64 PgResult::integer(int row, int column) const
{
    return QByteArray(pq().PQgetvalue(m_result.get(), row, column)).toLongLong();
}

double PgResult::real(int row, int column) const
{
    // The server writes the shortest text that reads back to the same double (extra_float_digits > 0).
    return QByteArray(pq().PQgetvalue(m_result.get(), row, column)).toDouble();
}

PgConnection::PgConnection(QString conninfo) : m_conninfo(std::move(conninfo)) {}

bool PgConnection::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType status = pq().PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::isOpen() const
{
    return m_conn && pq().PQstatus(m_conn) == CONNECTION_OK;
}

void PgConnection::close()
{
    if (m_conn)
        pq().PQfinish(m_conn);
    m_conn = nullptr;
}

QString PgConnection::withoutPassword(QString message) const
{
    // From the parsed string and, should it not parse, from its text: a URI's user:password@ or a password=.
    QStringList passwords{parse(m_conninfo).value("password")};
    static const QRegularExpression uriPassword(QStringLiteral("^[a-z]+://[^:/@]*:([^@/]*)@"));
    static const QRegularExpression keywordPassword(QStringLiteral("password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|\\S+)"));
    passwords << uriPassword.match(m_conninfo).captured(1) << keywordPassword.match(m_conninfo).captured(1);
    for (const QString& password : passwords) {
        if (!password.isEmpty())
            message.replace(password, QStringLiteral("***"));
    }
    return message;
}

bool PgConnection::open(DbError* error)
{
    close();
    const ConnInfo info = parse(m_conninfo);
    if (info.libraryMissing) {
        *error = {connectionError, DbProblem::LibpqMissing, {describe(m_conninfo)}, {}};
        return false;
    }
    if (!info.parseError.isEmpty()) {
        *error = {connectionError, DbProblem::ServerAddress, {describe(m_conninfo)}, withoutPassword(info.parseError)};
        return false;
    }
    // Keywords before dbname are defaults the string may override; those after it are forced: the texts are
    // exchanged in UTF-8 whatever the server's or the client's locale.
    const QByteArray conninfo = m_conninfo.toUtf8();
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding", nullptr};
    const char* const values[] = {"10", "gpl-attest", conninfo.constData(), "UTF8", nullptr};
    m_conn = pq().PQconnectdbParams(keywords, values, 1);
    if (!m_conn || pq().PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = m_conn ? libpqMessage(pq().PQerrorMessage(m_conn)) : QStringLiteral("out of memory");
        close();
        *error = {connectionError, DbProblem::ServerUnreachable, {describe(m_conninfo)}, withoutPassword(message)};
        return false;
    }
    // The server's notices (such as "does not exist, skipping") are not errors: they are not printed.
    pq().PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    // Dates are stored as doubles and must read back to the same bits.
    return exec(QStringLiteral("SET extra_float_digits = 3"), error);
}

bool PgConnection::ensureConnected(DbError* error)
{
    if (isOpen())
        return true;
    return open(error);
}

bool PgConnection::exec(const QString& sql, DbError* error)
{
    PgResult ignored;
    return exec(sql, {}, &ignored, error);
}

bool PgConnection::exec(const QString& sql, const QList<Value>& values, PgResult* result, DbError* error)
{
    result->m_result.reset();
    if (!ensureConnected(error))
        return false;
    std::vector<QByteArray> utf8;
    std::vector<const char*> pointers;
    utf8.reserve(static_cast<size_t>(values.size()));
    for (const Value& value : values) {
        utf8.push_back(value ? value->toUtf8() : QByteArray());
        pointers.push_back(value ? utf8.back().constData() : nullptr);
    }
    const QByteArray statement = sql.toUtf8();
    PGresult* raw = values.isEmpty() ? pq().PQexec(m_conn, statement.constData())
                                     : pq().PQexecParams(m_conn, statement.constData(), static_cast<int>(values.size()),
                                                         nullptr, pointers.data(), nullptr, nullptr, 0);
    result->m_result.reset(raw);
    return succeeded(sql, result, error);
}

bool PgConnection::copyIn(const QString& sql, const QByteArray& rows, DbError* error)
{
    if (!ensureConnected(error))
        return false;
    PgResult result;
    result.m_result.reset(pq().PQexec(m_conn, sql.toUtf8().constData()));
    if (!result.m_result || pq().PQresultStatus(result.m_result.get()) != PGRES_COPY_IN)
        return succeeded(sql, &result, error);
    // In pieces, so that no single call is asked for more than an int's worth; blocking, each returns 1 once its
    // piece is queued, or -1 when the connection fails, whose reason the final result then carries.
    constexpr qsizetype piece = 1 << 20;
    bool sent = true;
    for (qsizetype start = 0; sent && start < rows.size(); start += piece) {
        const int length = static_cast<int>(std::min(piece, rows.size() - start));
        sent = pq().PQputCopyData(m_conn, rows.constData() + start, length) == 1;
    }
    // A failed send ends the copy with an error of our own, so that the server writes none of it.
    if (pq().PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent") != 1)
        sent = false;
    result.m_result.reset(pq().PQgetResult(m_conn));
    // The connection is ready for the next statement only once every result was read.
    while (PGresult* extra = pq().PQgetResult(m_conn))
        pq().PQclear(extra);
    return succeeded(sql, &result, error);
}

bool PgConnection::succeeded(const QString& sql, PgResult* result, DbError* error)
{
    PGresult* raw = result->m_result.get();
    const ExecStatusType status = raw ? pq().PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return true;

    const char* state = raw ? pq().PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    if (connectionWasLost(state ? QByteArray(state) : QByteArray())) {
        // Lost in the middle: this statement fails, the next one connects again.
        const QString message = libpqMessage(pq().PQerrorMessage(m_conn));
        close();
        *error = {connectionError, DbProblem::ServerLost, {describe(m_conninfo)}, withoutPassword(message)};
        result->m_result.reset();
        return false;
    }
    // The server's own sentence, without the DETAIL line that would repeat the whole row.
    const char* primary = raw ? pq().PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = primary ? QString::fromUtf8(primary) : libpqMessage(pq().PQerrorMessage(m_conn));
    const bool reading = sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
    *error = {
        statementError, problemOf(state ? QByteArray(state) : QByteArray(), reading), {}, withoutPassword(message)};
    result->m_result.reset();
    return false;
}

bool PgConnection::connectionWasLost(const QByteArray& sqlState)
{
    // A server that stops or crashes sends its last words (admin_shutdown, crash_shutdown, ...) and closes; libpq
    // notices the closed socket only when it next reads, so the state is read afresh before it is trusted.
    if (sqlState.startsWith("08") || sqlState.startsWith("57P"))
        return true;
    if (pq().PQstatus(m_conn) == CONNECTION_OK)
        (void)pq().PQconsumeInput(m_conn);
    return pq().PQstatus(m_conn) != CONNECTION_OK;
}

void PgConnection::appendCopyRow(const QList<Value>& values, QByteArray* rows)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            rows->append('\t');
        if (!values.at(i)) {
            rows->append("\\N");
            continue;
        }
        // UTF-8's bytes beyond ASCII are never one of these, so the bytes can be escaped one by one; the runs
        // between escapes are appended whole.
        const QByteArray text = values.at(i)->toUtf8();
        qsizetype runStart = 0;
        for (qsizetype at = 0; at < text.size(); ++at) {
            const char* escape = nullptr;
            switch (text.at(at)) {
            case '\\':
                escape = "\\\\";
                break;
            case '\t':
                escape = "\\t";
                break;
            case '\n':
                escape = "\\n";
                break;
            case '\r':
                escape = "\\r";
                break;
            default:
                continue;
            }
            rows->append(text.constData() + runStart, at - runStart);
            rows->append(escape);
            runStart = at + 1;
        }
        rows->append(text.constData() + runStart, text.size() - runStart);
    }
    rows->append('\n');
}

QString PgConnection::describe(const QString& conninfo)
{
    const ConnInfo info = parse(conninfo);
    if (!info.parseError.isEmpty()) // the text itself may hold a password
        return QCoreApplication::translate("PgConnection", "PostgreSQL (address not readable)");
    QString host = info.value("host");
    if (host.isEmpty())
        host = info.value("hostaddr");
    const QString port = info.value("port");
    const QString user = info.value("user");
    const QString database = info.value("dbname");
    QString text = QStringLiteral("PostgreSQL ");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    text += host.isEmpty() ? QStringLiteral("localhost") : host;
    if (!port.isEmpty())
        text += QLatin1Char(':') + port;
    text += QLatin1Char('/') + (database.isEmpty() ? user : database);
    return text;
}

DbProblem PgConnection::problemOf(const QByteArray& sqlState, bool reading)
{
    // insufficient_privilege: the server's words ("permission denied for schema public") do not tell an operator
    // that the account is the cause, and nothing in the program can change it.
    if (sqlState == "42501")
        return reading ? DbProblem::ServerNoReadRight : DbProblem::ServerNoWriteRight;
    if (sqlState.startsWith("23"))
        return DbProblem::Constraint;
    if (sqlState == "53100")
        return DbProblem::DiskFull;
    if (sqlState == "40001" || sqlState == "40P01" || sqlState == "55P03")
        return DbProblem::Busy;
    return DbProblem::ServerRefused;
}

bool PgConnection::checkConnectionString(const QString& conninfo, DbProblem* problem)
{
    const ConnInfo info = parse(conninfo);
    if (info.libraryMissing) {
        *problem = DbProblem::LibpqMissing;
        return false;
    }
    if (!info.parseError.isEmpty()) {
        // libpq's message may quote the string, password and all.
        *problem = DbProblem::ServerAddressUnreadable;
        return false;
    }
    if (!info.value("password").isEmpty()) {
        *problem = DbProblem::ServerAddressHoldsPassword;
        return false;
    }
    return true;
}

bool PgConnection::withDatabase(const QString& conninfo, const QString& database, QString* result, DbError* error)
{
    const ConnInfo info = parse(conninfo);
    if (!info.parseError.isEmpty()) {
        *error = {connectionError, DbProblem::ServerAddress, {describe(conninfo)}, {}};
        return false;
    }
    QStringList parts;
    for (const auto& option : info.options) {
        if (option.first != QLatin1String("dbname"))
            parts << option.first + QLatin1Char('=') + quoted(option.second);
    }
    parts << QStringLiteral("dbname=") + quoted(database);
    *result = parts.join(QLatin1Char(' '));
    return true;
}
