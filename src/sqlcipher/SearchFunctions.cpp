#include "SearchFunctions.h"

#include "Connection.h"
#include "Sqlite.h"
#include "Statement.h"
#include "records/SearchIndex.h"
#include "records/Utf8Text.h"

namespace SearchFunctions {

namespace {

// A NULL value reads as a null text, which gets no entries, as an empty one.
QString valueText(sqlite3_value* value)
{
    if (sqlite().value_type(value) == SQLITE_NULL)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite().value_text(value));
    return utf8Text(QByteArrayView(text, sqlite().value_bytes(value)));
}

// (id, number, owner, sign): writes (sign 1) or removes (sign -1) the row's entries, inside the statement that
// changed the row, so in its transaction.
void writeEntries(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3* db = sqlite().context_db_handle(context);
    const qint64 id = sqlite().value_int64(values[0]);
    const bool add = sqlite().value_int64(values[3]) > 0;
    const QList<SearchIndex::Entry> entries = SearchIndex::rowEntries(valueText(values[1]), valueText(values[2]));
    DbError error;
    Statement s;
    bool ok =
        entries.isEmpty() ||
        s.prepare(db,
                  (add ? QStringLiteral("INSERT INTO %1 (kind, term, id, whole) VALUES (:kind, :term, :id, :whole)")
                       : QStringLiteral("DELETE FROM %1 WHERE kind = :kind AND term = :term AND id = :id "
                                        "AND whole = :whole"))
                      .arg(QLatin1String(SearchIndex::tableName)),
                  &error);
    for (qsizetype i = 0; ok && i < entries.size(); ++i) {
        const SearchIndex::Entry& e = entries.at(i);
        s.reset();
        ok = s.bindInteger(":kind", static_cast<int>(e.kind), &error) && s.bindText(":term", e.term, &error) &&
             s.bindInteger(":id", id, &error) && s.bindText(":whole", e.whole, &error) && s.execute(&error);
    }
    if (!ok) {
        const QByteArray message = error.detail.toUtf8();
        sqlite().result_error(context, message.constData(), static_cast<int>(message.size()));
        sqlite().result_error_code(context, error.code); // a full disk stays a full disk
        return;
    }
    sqlite().result_null(context);
}

void foldText(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite().value_type(values[0]) == SQLITE_NULL) {
        sqlite().result_null(context);
        return;
    }
    const QByteArray folded = SearchIndex::fold(valueText(values[0])).toUtf8();
    sqlite().result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// (kind, text, folded prefix): 1 when the search of that kind finds the text, else 0.
void matchText(sqlite3_context* context, int, sqlite3_value** values)
{
    const auto kind = static_cast<SearchIndex::Kind>(sqlite().value_int64(values[0]));
    sqlite().result_int(context, SearchIndex::matches(kind, valueText(values[1]), valueText(values[2])) ? 1 : 0);
}

} // namespace

bool registerOn(sqlite3* db, DbError* error)
{
    // The write function changes the database: neither deterministic nor free of side effects.
    if (sqlite().create_function_v2(db, SearchIndex::writeFunctionName, 4, SQLITE_UTF8, nullptr, writeEntries, nullptr,
                                    nullptr, nullptr) != SQLITE_OK ||
        sqlite().create_function_v2(db, SearchIndex::matchFunctionName, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    matchText, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite().create_function_v2(db, SearchIndex::foldFunctionName, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                    foldText, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = Connection::lastError(db);
        return false;
    }
    return true;
}

} // namespace SearchFunctions
