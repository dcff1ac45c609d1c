#include "Connection.h"

#include "SearchFunctions.h"
#include "Sqlite.h"

#include <QFile>

namespace {

// The old program kept its records in a Microsoft Access file of the same name; Access files open with these
// bytes (Jet for .mdb, ACE for .accdb).
bool isAccessFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(19);
    return start.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (start.mid(4) == "Standard Jet DB" || start.mid(4) == "Standard ACE DB");
}

} // namespace

Connection::~Connection()
{
    close();
}

DbProblem Connection::problemOf(int code)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbProblem::Busy;
    case SQLITE_FULL:
        return DbProblem::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DbProblem::ReadOnly;
    case SQLITE_IOERR:
        return DbProblem::DiskIo;
    case SQLITE_CORRUPT:
        return DbProblem::Damaged;
    case SQLITE_NOTADB:
        return DbProblem::NotADatabase;
    case SQLITE_CANTOPEN:
        return DbProblem::CannotOpen;
    case SQLITE_CONSTRAINT:
        return DbProblem::Constraint;
    case SQLITE_INTERRUPT:
        return DbProblem::Stopped;
    default:
        return DbProblem::Engine;
    }
}

DbError Connection::engineError(int code, const QString& engineText)
{
    return {code, problemOf(code), {}, engineText};
}

DbError Connection::lastError(sqlite3* db)
{
    if (!db)
        return {SQLITE_MISUSE, DbProblem::NotOpen, {}, {}};
    return engineError(sqlite().extended_errcode(db), QString::fromUtf8(sqlite().errmsg(db)));
}

bool Connection::open(const QString& path, const QByteArray& key, OpenMode mode, DbError* error)
{
    close();
    if (key.isEmpty()) { // an unkeyed database would be readable by anyone
        *error = {SQLITE_MISUSE, DbProblem::EmptyKey, {}, {}};
        return false;
    }
    // Also reached on the list reader's thread: a failure is reported like any other, never thrown.
    if (QString problem; !SqlCipher::load(&problem)) {
        *error = {SQLITE_ERROR, DbProblem::EngineStart, {}, problem};
        return false;
    }
    if (const int rc = sqlite().initialize(); rc != SQLITE_OK) {
        *error = {rc, DbProblem::EngineStart, {}, QString::fromUtf8(sqlite().errstr(rc))};
        return false;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::CreateNew)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray fileName = path.toUtf8();
    sqlite3* db = nullptr;
    const int rc = sqlite().open_v2(fileName.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        *error = db ? lastError(db) : engineError(rc, QString::fromUtf8(sqlite().errstr(rc)));
        sqlite().close(db);
        return false;
    }
    m_db = db;
    sqlite().extended_result_codes(m_db, 1);
    if (sqlite().key(m_db, key.constData(), static_cast<int>(key.size())) != SQLITE_OK) {
        *error = lastError(m_db);
        close();
        return false;
    }
    sqlite().busy_timeout(m_db, busyTimeoutMs);
    // Reading the schema is what detects a wrong key or a file that is not a database.
    if (!exec(QStringLiteral("SELECT count(*) FROM sqlite_master;"
                             "PRAGMA journal_mode = DELETE;"
                             "PRAGMA synchronous = FULL;"
                             "PRAGMA foreign_keys = ON;"),
              error)) {
        close();
        if ((error->code & 0xFF) == SQLITE_NOTADB && isAccessFile(path))
            error->problem = DbProblem::AccessFile;
        return false;
    }
    // The search index's triggers call these: without them no write of the table would go through.
    if (!SearchFunctions::registerOn(m_db, error)) {
        close();
        return false;
    }
    return true;
}

void Connection::close()
{
    if (m_db) {
        sqlite().close_v2(m_db);
        m_db = nullptr;
    }
}

bool Connection::exec(const QString& sql, DbError* error)
{
    if (!m_db) {
        *error = lastError(nullptr);
        return false;
    }
    char* message = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite().exec(m_db, utf8.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        *error = engineError(sqlite().extended_errcode(m_db),
                             message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite().errmsg(m_db)));
        sqlite().free(message);
        return false;
    }
    return true;
}
