/*
 * Builds the SQL text for the attestation table from RecordFields and moves records into and out
 * of statements. select, insertStatement and assignments name the columns, placeholder numbers the
 * parameters, and read and bind walk RecordFields::all in one fixed order. read takes the id from
 * column 0 and each field from the next column in that order, which the select list has to match.
 */
#include "RecordRow.h"

#include "Statement.h"
#include "records/RecordFields.h"

#include <QByteArray>
#include <QList>

namespace RecordRow {

namespace {

// Made once: a bulk import binds them for every row.
const QList<QByteArray>& placeholderNames()
{
    static const QList<QByteArray> names = [] {
        QList<QByteArray> list;
        for (int i = 0; i < static_cast<int>(RecordFields::all.size()); ++i)
            list.append(placeholder(i).toLatin1());
        return list;
    }();
    return names;
}

} // namespace

QString placeholder(int i)
{
    // Parameters are one-based: field 0 binds to :x1 and field 2 to :x3.
    return QStringLiteral(":x%1").arg(i + 1);
}

QString select(const QString& qualifier)
{
    return QStringLiteral("SELECT %1 FROM %2 ")
        .arg(RecordFields::selectList(qualifier), QLatin1String(RecordFields::tableName));
}

QString insertStatement()
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(RecordFields::tableName), RecordFields::columnList(), RecordFields::valueList(placeholder));
}

QString assignments()
{
    return RecordFields::assignmentList(placeholder);
}

AttestationRecord read(const Statement& s)
{
    AttestationRecord r;
    r.id = s.integer(0);
    int column = 1;
    for (const RecordField& field : RecordFields::all) {
        // Text fields are set through their text member pointer; every other field is read as a
        // real-valued date.
        if (field.isText())
            r.*field.text = s.text(column++);
        else
            r.*field.date = s.real(column++);
    }
    return r;
}

bool bind(Statement& s, const AttestationRecord& r, DbError* error)
{
    const QList<QByteArray>& names = placeholderNames();
    for (size_t i = 0; i < RecordFields::all.size(); ++i) {
        const RecordField& field = RecordFields::all[i];
        // Name i is placeholder(i), the same name that insertStatement and assignments put in
        // their SQL.
        const char* name = names.at(static_cast<qsizetype>(i)).constData();
        if (!(field.isText() ? s.bindText(name, r.*field.text, error) : s.bindReal(name, r.*field.date, error)))
            return false;
    }
    return true;
}

} // namespace RecordRow
