/*
 * Wraps one prepared SQLCipher statement and reaches the engine only through the sqlite() function
 * table, so it needs a successful SqlCipher::load() first. prepare() keeps the connection handle
 * so that later bind and step failures take their message from that connection. Each bind looks up
 * the parameter by name and then binds it. step() maps the engine's result codes to Row, Done or
 * Error, and execute() and forEachRow() loop over it. The column readers read the current row, so
 * they are meaningful only after step() returned Row.
 */
#include "Statement.h"

#include "Connection.h"
#include "Sqlite.h"
#include "records/Utf8Text.h"

Statement::~Statement()
{
    sqlite().finalize(m_stmt);
}

bool Statement::prepare(sqlite3* db, const QString& sql, DbError* error)
{
    // Finalizing first lets one Statement be prepared again. Clearing the handle means a failed
    // prepare leaves nothing that a later finalize or step could touch.
    sqlite().finalize(m_stmt);
    m_stmt = nullptr;
    m_db = db;
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed, so no terminator is needed. Only the first statement in the text
    // is compiled, because the tail is not asked for.
    if (sqlite().prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        *error = Connection::lastError(db);
        return false;
    }
    return true;
}

bool Statement::parameterIndex(const char* name, int* index, DbError* error)
{
    *index = sqlite().bind_parameter_index(m_stmt, name);
    // The engine returns 0 for a name the statement does not contain. That is reported as a range
    // error naming the parameter.
    if (*index == 0) {
        *error = Connection::engineError(SQLITE_RANGE,
                                         QStringLiteral("parameter %1 not found").arg(QString::fromUtf8(name)));
        return false;
    }
    return true;
}

bool Statement::checkBind(int rc, DbError* error)
{
    if (rc != SQLITE_OK) {
        *error = Connection::lastError(m_db);
        return false;
    }
    return true;
}

bool Statement::bindText(const char* name, const QString& value, DbError* error)
{
    int index = 0;
    if (!parameterIndex(name, &index, error))
        return false;
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, so the local utf8 buffer may be freed when
    // this returns.
    return checkBind(
        sqlite().bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT), error);
}

bool Statement::bindUtf8(const char* name, QByteArrayView value, DbError* error)
{
    int index = 0;
    if (!parameterIndex(name, &index, error))
        return false;
    return checkBind(sqlite().bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
                     error);
}

bool Statement::bindReal(const char* name, double value, DbError* error)
{
    int index = 0;
    return parameterIndex(name, &index, error) && checkBind(sqlite().bind_double(m_stmt, index, value), error);
}

bool Statement::bindInteger(const char* name, qint64 value, DbError* error)
{
    int index = 0;
    return parameterIndex(name, &index, error) && checkBind(sqlite().bind_int64(m_stmt, index, value), error);
}

bool Statement::bindNull(const char* name, DbError* error)
{
    int index = 0;
    return parameterIndex(name, &index, error) && checkBind(sqlite().bind_null(m_stmt, index), error);
}

Statement::Step Statement::step(DbError* error)
{
    switch (sqlite().step(m_stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        *error = Connection::lastError(m_db);
        // Reset so that a failed step leaves no half-run statement holding a lock.
        sqlite().reset(m_stmt);
        return Step::Error;
    }
}

bool Statement::execute(DbError* error)
{
    // Starting at Row makes the loop step at least once. Any rows returned are discarded.
    Step result = Step::Row;
    while (result == Step::Row)
        result = step(error);
    return result == Step::Done;
}

bool Statement::forEachRow(const std::function<bool()>& visit, DbError* error)
{
    for (;;) {
        switch (step(error)) {
        case Step::Row:
            break;
        case Step::Done:
            return true;
        case Step::Error:
            return false;
        }
        // A false from visit and a failed step both return false. Only a failed step fills error.
        if (!visit())
            return false;
    }
}

int Statement::columnIndex(const char* name) const
{
    const int count = sqlite().column_count(m_stmt);
    for (int i = 0; i < count; ++i) {
        // The comparison ignores case. The scan is linear, repeated on every call.
        if (sqlite().stricmp(sqlite().column_name(m_stmt, i), name) == 0)
            return i;
    }
    return -1;
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite().column_text(m_stmt, column));
    // column_text is called before column_bytes, so the byte count is that of the text just read.
    return utf8Text(QByteArrayView(data, sqlite().column_bytes(m_stmt, column)));
}

double Statement::real(int column) const
{
    return sqlite().column_double(m_stmt, column);
}

qint64 Statement::integer(int column) const
{
    return sqlite().column_int64(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite().column_type(m_stmt, column) == SQLITE_NULL;
}

void Statement::reset()
{
    sqlite().reset(m_stmt);
}
