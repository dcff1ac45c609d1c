#include "Schema.h"

#include "Connection.h"
#include "Sqlite.h"
#include "Statement.h"
#include "records/RecordHistory.h"
#include "records/SearchIndex.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include <cstring>
#include <vector>

namespace Schema {

QString definition()
{
    QStringList columns;
    // AUTOINCREMENT: a deleted id is never handed out again.
    columns << QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(QLatin1String(RecordFields::idColumn));
    for (const RecordField& field : RecordFields::all) {
        if (!field.isText()) {
            columns << QStringLiteral("%1 REAL").arg(QLatin1String(field.column));
            continue;
        }
        // The named constraint makes the refusal say which column was too long.
        columns << QStringLiteral("%1 TEXT CONSTRAINT \"%1 longer than %2 characters\" CHECK (length(%1) <= %2)")
                       .arg(QLatin1String(field.column))
                       .arg(field.maxLength);
    }
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n")
               .arg(QLatin1String(tableName), columns.join(QStringLiteral(",\n  "))) +
           SearchIndex::definition() + identityDefinition() + numberIndexDefinition() + historyDefinition() +
           startDayIndexDefinition();
}

QString historyDefinition()
{
    QStringList columns;
    columns << QStringLiteral("history_id INTEGER PRIMARY KEY AUTOINCREMENT")
            << QStringLiteral("record_id INTEGER NOT NULL") << QStringLiteral("kind TEXT NOT NULL")
            << QStringLiteral("changed_at TEXT NOT NULL");
    QStringList oldValues;
    QStringList changed{QStringLiteral("old.id IS NOT new.id")};
    for (const RecordField& field : RecordFields::all) {
        const QLatin1String column(field.column);
        columns << QStringLiteral("%1 %2").arg(column,
                                               field.isText() ? QStringLiteral("TEXT") : QStringLiteral("REAL"));
        oldValues << QStringLiteral("old.") + column;
        changed << QStringLiteral("old.%1 IS NOT new.%1").arg(column);
    }
    const QString table = QLatin1String(RecordHistory::tableName);
    // The old values, with the time in UTC to the millisecond; in the same statement, so in the same transaction.
    const auto keep = [&](const char* kind) {
        return QStringLiteral("INSERT INTO %1 (record_id, kind, changed_at, %2) VALUES (old.id, '%3', "
                              "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), %4);")
            .arg(table, RecordFields::columnList(), QLatin1String(kind), oldValues.join(QStringLiteral(", ")));
    };
    // A save that changes nothing is no correction.
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (\n  %2\n);\n"
               "CREATE INDEX IF NOT EXISTS Attest_History_Record ON %1 (record_id);\n"
               "CREATE INDEX IF NOT EXISTS Attest_History_Number ON %1 (Cincere);\n"
               "CREATE TRIGGER IF NOT EXISTS Attest_History_Update AFTER UPDATE ON %3 WHEN %4 BEGIN\n  %5\nEND;\n"
               "CREATE TRIGGER IF NOT EXISTS Attest_History_Delete AFTER DELETE ON %3 BEGIN\n  %6\nEND;\n")
        .arg(table, columns.join(QStringLiteral(",\n  ")), QLatin1String(tableName),
             changed.join(QStringLiteral(" OR ")), keep(RecordHistory::correctionName),
             keep(RecordHistory::deletionName));
}

QString startDayExpression()
{
    return QStringLiteral("CAST(Date_Start_Valid AS INTEGER)");
}

QString startDayIndexDefinition()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3, Date_Start_Valid);\n")
        .arg(QLatin1String(startDayIndexName), QLatin1String(tableName), startDayExpression());
}

QString numberIndexDefinition()
{
    // Plain (binary) comparison, as the look-up's: a number differing only in letter case stays apart.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (Cincere);\n")
        .arg(QLatin1String(numberIndexName), QLatin1String(tableName));
}

QString identityDefinition()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key TEXT PRIMARY KEY, value TEXT CONSTRAINT \"value longer "
                          "than %2 characters\" CHECK (length(value) <= %2));\n")
        .arg(QLatin1String(identityTableName))
        .arg(maxTextLength);
}

bool create(Connection& connection, DbError* error)
{
    if (connection.exec(QStringLiteral("BEGIN IMMEDIATE;") + definition() +
                            QStringLiteral("PRAGMA user_version = %1;COMMIT;").arg(currentVersion),
                        error))
        return true;
    DbError ignored; // the first error is the one worth reporting
    (void)connection.exec(QStringLiteral("ROLLBACK;"), &ignored);
    return false;
}

namespace {

// One column's entries, in the key's order. Inserted in table order, the terms land all over a tree far
// larger than the page cache, and the build grows much faster than the table; in key order every insert
// goes to the tree's right edge. Each term and each whole tail is a piece of its row's folded text, so the
// entries are kept as (start, length) pairs over one buffer of all the texts instead of as strings of their own.
class ColumnEntries
{
public:
    /// The row's entries for one column (SearchIndex::rowEntries with the other text left out).
    void addRow(qint64 id, const QList<SearchIndex::Entry>& entries)
    {
        if (entries.isEmpty())
            return;
        // Every tail is a suffix of the folded text, and the first tail is the whole of it: the longest piece.
        QString text;
        for (const SearchIndex::Entry& e : entries) {
            const QString& piece = e.whole.isEmpty() ? e.term : e.whole;
            if (piece.size() > text.size())
                text = piece;
        }
        const QByteArray folded = text.toUtf8();
        const auto textIndex = static_cast<quint32>(m_ids.size());
        m_ids.push_back(id);
        m_starts.push_back(static_cast<quint32>(m_texts.size()));
        m_texts += folded;
        for (const SearchIndex::Entry& e : entries) {
            // A whole tail ends the text; any other term is the same bytes wherever it is found in it.
            const qsizetype at = e.whole.isEmpty() ? text.indexOf(e.term) : text.size() - e.whole.size();
            Q_ASSERT(at >= 0 && QStringView(text).mid(at).startsWith(e.term));
            const qsizetype start = utf8Length(QStringView(text).left(at));
            m_entries.push_back(
                entry(static_cast<int>(e.kind), textIndex, folded, start, utf8Length(e.term), !e.whole.isEmpty()));
        }
    }

    bool insertSorted(Statement& insert, DbError* error)
    {
        const char* texts = m_texts.constData();
        // The engine compares text as bytes, a shorter text first; equal terms keep the rows' id order.
        std::sort(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.kind != b.kind)
                return a.kind < b.kind;
            if (a.head != b.head)
                return a.head < b.head;
            const int order = std::memcmp(texts + m_starts[a.text] + a.start, texts + m_starts[b.text] + b.start,
                                          qMin(a.bytes, b.bytes));
            if (order != 0)
                return order < 0;
            return a.bytes != b.bytes ? a.bytes < b.bytes : a.text < b.text;
        });
        for (const Entry& entry : m_entries) {
            const char* start = texts + m_starts[entry.text] + entry.start;
            const qsizetype end = entry.text + 1 < m_starts.size() ? m_starts[entry.text + 1] : m_texts.size();
            insert.reset();
            if (!insert.bindInteger(":kind", entry.kind, error) ||
                !insert.bindUtf8(":term", QByteArrayView(start, entry.bytes), error) ||
                !insert.bindInteger(":id", m_ids[entry.text], error) ||
                !insert.bindUtf8(":whole",
                                 entry.carriesWhole ? QByteArrayView(start, end - m_starts[entry.text] - entry.start)
                                                    : QByteArrayView(""),
                                 error) ||
                !insert.execute(error))
                return false;
        }
        return true;
    }

private:
    static qsizetype utf8Length(QStringView text)
    {
        qsizetype bytes = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // A pair of surrogates is one 4-byte character: 2 bytes for each half.
            bytes += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
        }
        return bytes;
    }

    struct Entry
    {
        // The term's first bytes, most significant first, zero-padded: most comparisons end here, without
        // reaching into the texts' buffer.
        quint64 head;
        quint32 text;
        quint32 start;      // of the term in the text, in bytes
        quint32 bytes : 24; // of the term (a whole tail may be long, never over 255 characters)
        quint32 kind : 7;
        quint32 carriesWhole : 1; // a window entry: its whole tail runs from the term's start to the text's end
    };

    static Entry entry(int kind, quint32 text, const QByteArray& folded, qsizetype start, qsizetype bytes,
                       bool carriesWhole)
    {
        quint64 head = 0;
        for (qsizetype i = 0; i < 8; ++i)
            head = (head << 8) | (i < bytes ? static_cast<uchar>(folded.at(start + i)) : 0U);
        return {head,
                text,
                static_cast<quint32>(start),
                static_cast<quint32>(bytes),
                static_cast<quint32>(kind),
                carriesWhole ? 1U : 0U};
    }

    QByteArray m_texts;
    std::vector<quint32> m_starts;
    std::vector<qint64> m_ids;
    std::vector<Entry> m_entries;
};

// The same entries as the triggers write (the store's tests hold both to the same result), one column at a time
// so that only one column's texts are held.
bool populateSearchIndex(Connection& connection, DbError* error)
{
    Statement insert;
    if (!insert.prepare(
            connection.handle(),
            QStringLiteral("INSERT OR IGNORE INTO %1 (kind, term, id, whole) VALUES (:kind, :term, :id, :whole)")
                .arg(QLatin1String(SearchIndex::tableName)),
            error))
        return false;
    for (const char* column : {"Cincere", "Appart"}) {
        const bool number = std::strcmp(column, "Cincere") == 0;
        ColumnEntries entries;
        Statement rows;
        if (!rows.prepare(connection.handle(),
                          QStringLiteral("SELECT id, %1 FROM Attest_Install_Garantie WHERE %1 IS NOT NULL ORDER BY id")
                              .arg(QLatin1String(column)),
                          error))
            return false;
        for (;;) {
            const Statement::Step step = rows.step(error);
            if (step == Statement::Step::Error)
                return false;
            if (step == Statement::Step::Done)
                break;
            // One column at a time: the other text is left out.
            const QString text = rows.text(1);
            entries.addRow(rows.integer(0), number ? SearchIndex::rowEntries(text, QString())
                                                   : SearchIndex::rowEntries(QString(), text));
        }
        if (!entries.insertSorted(insert, error))
            return false;
    }
    return true;
}

} // namespace

bool searchIndexIsCurrent(Connection& connection, bool* current, DbError* error)
{
    *current = false;
    Statement lookup;
    if (!lookup.prepare(connection.handle(),
                        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = :name AND sql = :definition"),
                        error))
        return false;
    // Every table and trigger as this version writes it: an older form is rebuilt, and without one of its
    // triggers the index would silently miss later writes.
    for (const SearchIndex::SchemaObject& object : SearchIndex::objects()) {
        lookup.reset();
        if (!lookup.bindText(":name", object.name, error) ||
            !lookup.bindText(":definition", object.definition, error) || lookup.step(error) != Statement::Step::Row)
            return false;
        if (lookup.integer(0) == 0)
            return true;
    }
    *current = true;
    return true;
}

namespace {

// Inside a write transaction: a database made before the search index existed, or with an older form of it,
// gets it built from its rows. Checked under the write lock, in case another connection built it meanwhile;
// leftovers of a half-removed or older index are dropped first.
bool rebuildOutdatedSearchIndex(Connection& connection, DbError* error)
{
    bool current = false;
    return searchIndexIsCurrent(connection, &current, error) &&
           (current || (connection.exec(QStringLiteral("DROP TRIGGER IF EXISTS Attest_Search_Insert;"
                                                       "DROP TRIGGER IF EXISTS Attest_Search_Delete;"
                                                       "DROP TRIGGER IF EXISTS Attest_Search_Update;"
                                                       "DROP TABLE IF EXISTS %1;"
                                                       "DROP TABLE IF EXISTS %2;")
                                                .arg(QLatin1String(SearchIndex::olderScratchTableName),
                                                     QLatin1String(SearchIndex::tableName)) +
                                            SearchIndex::definition(),
                                        error) &&
                        populateSearchIndex(connection, error)));
}

bool rollback(Connection& connection)
{
    DbError ignored; // the first error is the one worth reporting
    (void)connection.exec(QStringLiteral("ROLLBACK;"), &ignored);
    return false;
}

} // namespace

bool ensureSearchIndex(Connection& connection, DbError* error)
{
    bool current = false;
    if (!searchIndexIsCurrent(connection, &current, error))
        return false;
    if (current)
        return true;
    if (connection.exec(QStringLiteral("BEGIN IMMEDIATE;"), error) && rebuildOutdatedSearchIndex(connection, error) &&
        connection.exec(QStringLiteral("COMMIT;"), error))
        return true;
    return rollback(connection);
}

bool readVersion(Connection& connection, int* version, DbError* error)
{
    Statement pragma;
    if (!pragma.prepare(connection.handle(), QStringLiteral("PRAGMA user_version"), error) ||
        pragma.step(error) != Statement::Step::Row)
        return false;
    *version = std::max<int>(1, static_cast<int>(pragma.integer(0)));
    return true;
}

bool upgrade(Connection& connection, int* from, DbError* error)
{
    // The version is read again under the write lock: another program may have upgraded it meanwhile.
    if (!connection.exec(QStringLiteral("BEGIN IMMEDIATE;"), error) || !readVersion(connection, from, error))
        return rollback(connection);
    if (*from > currentVersion) {
        *error = newerVersionError(SQLITE_ERROR, QString::fromUtf8(sqlite().db_filename(connection.handle(), "main")),
                                   *from);
        return rollback(connection);
    }
    // Each step brings one version to the next; all of them commit together or not at all.
    const bool ok = (*from >= 2 ||
                     (connection.exec(identityDefinition(), error) && rebuildOutdatedSearchIndex(connection, error))) &&
                    (*from >= 3 || connection.exec(numberIndexDefinition(), error)) &&
                    (*from >= 4 || connection.exec(historyDefinition() + startDayIndexDefinition(), error)) &&
                    (*from >= 5 || rebuildOutdatedSearchIndex(connection, error)) &&
                    connection.exec(QStringLiteral("PRAGMA user_version = %1;").arg(currentVersion), error) &&
                    connection.exec(QStringLiteral("COMMIT;"), error);
    return ok || rollback(connection);
}

bool createIn(const QString& emptyFile, const QByteArray& key, DbError* error)
{
    Connection connection;
    return connection.open(emptyFile, key, Connection::OpenMode::CreateNew, error) && create(connection, error);
}

} // namespace Schema
