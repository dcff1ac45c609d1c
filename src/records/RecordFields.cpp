/*
 * Answers look-ups and builds SQL column lists over the fixed field table `all`, always in its
 * column order. `grid` builds its sorted list on its first call and hands the same list back after
 * that.
 */
#include "RecordFields.h"

#include <algorithm>

namespace RecordFields {

const QList<const RecordField*>& grid()
{
    // A function-local static is built once. Its pointers stay valid because they point into the
    // constexpr array.
    static const QList<const RecordField*> fields = [] {
        QList<const RecordField*> shown;
        for (const RecordField& field : all) {
            if (field.gridColumn >= 0)
                shown.append(&field);
        }
        // Cincere, at grid column 0, comes first. The date, at -1, was left out above.
        std::sort(shown.begin(), shown.end(),
                  [](const RecordField* a, const RecordField* b) { return a->gridColumn < b->gridColumn; });
        return shown;
    }();
    return fields;
}

const RecordField* byColumn(const QString& column)
{
    for (const RecordField& field : all) {
        if (column == QLatin1String(field.column))
            return &field;
    }
    return nullptr;
}

const RecordField& byMember(QString AttestationRecord::*member)
{
    // The member must be one that `all` names; the assertion checks this in debug builds.
    const auto found =
        std::find_if(all.begin(), all.end(), [member](const RecordField& f) { return f.text == member; });
    Q_ASSERT(found != all.end());
    return *found;
}

const RecordField& byMember(double AttestationRecord::*member)
{
    const auto found =
        std::find_if(all.begin(), all.end(), [member](const RecordField& f) { return f.date == member; });
    Q_ASSERT(found != all.end());
    return *found;
}

QString selectList(const QString& qualifier)
{
    // With qualifier "a." this gives "a.id, a.Appart, …"; with none, the bare names.
    QString list = qualifier + QLatin1String(idColumn);
    for (const RecordField& field : all)
        list += QStringLiteral(", ") + qualifier + QLatin1String(field.column);
    return list;
}

QString columnList()
{
    QString list;
    for (const RecordField& field : all)
        list += (list.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(field.column);
    return list;
}

} // namespace RecordFields
