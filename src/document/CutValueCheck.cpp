#include "CutValueCheck.h"

#include "records/DayCount.h"
#include "records/RecordFields.h"
#include "records/Store.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

namespace {

using CertificateTemplate::PageObject;

// Past this many values a group forgets what it measured: a column whose every value differs would otherwise
// hold a whole import in memory, and the repeated values come back soon enough.
constexpr qsizetype rememberedValues = 20000;

// An object's order key in the pages: page first, then the drawing order.
QString objectKey(int page, const QString& name)
{
    return QString::number(page) + QLatin1Char('/') + name;
}

void copyField(const RecordField& field, const AttestationRecord& from, AttestationRecord* to)
{
    if (field.isText())
        to->*field.text = from.*field.text;
    else
        to->*field.date = from.*field.date;
}

// Whether the object shows the field: what it prints changes with the field's value.
bool shows(const PageObject& object, const RecordField& field)
{
    const AttestationRecord base;
    AttestationRecord probe = base;
    if (field.isText())
        probe.*field.text = QStringLiteral("X");
    else
        probe.*field.date = base.*field.date + 1000.5;
    return Certificate::shownText(object, CertificateRecord(probe)) !=
           Certificate::shownText(object, CertificateRecord(base));
}

// The shape of a date as the pages write it: two-digit day and month, a four-digit year between these dates, and
// the time of day when it has one. Worked out without writing it, which would read the time zone for each row.
QString dateShape(double days)
{
    static const double yearOne = DayCount::fromDate(QDate(1000, 1, 1));
    static const double yearTenThousand = DayCount::fromDate(QDate(10000, 1, 1));
    if (days < yearOne || days >= yearTenThousand)
        return QString::number(days, 'g', 17); // measured as it is
    return DayCount::hasTimeOfDay(days) ? QStringLiteral("00/00/0000 00:00:00") : QStringLiteral("00/00/0000");
}

} // namespace

CutValueCheck::CutValueCheck(const WorkshopIdentity& identity) : m_identity(identity)
{
    // The fields that share an object form one group: a value is only whole beside the others it prints with.
    constexpr size_t fieldCount = RecordFields::all.size();
    std::array<size_t, fieldCount> groupOf{};
    std::iota(groupOf.begin(), groupOf.end(), size_t(0));
    const auto root = [&groupOf](size_t f) {
        while (groupOf.at(f) != f)
            f = groupOf.at(f);
        return f;
    };
    std::array<bool, fieldCount> shown{};
    for (int page = 0; page < Certificate::pageCount; ++page) {
        const QList<PageObject> objects = Certificate::placedObjects(page, identity);
        for (qsizetype i = 0; i < objects.size(); ++i) {
            const PageObject& object = objects.at(i);
            m_objectOrder.insert(objectKey(page, object.name), page * 1000 + static_cast<int>(i));
            if (object.kind != PageObject::Kind::Text || object.isStatic())
                continue;
            std::optional<size_t> first;
            for (size_t f = 0; f < fieldCount; ++f) {
                if (!shows(object, RecordFields::all.at(f)))
                    continue;
                shown.at(f) = true;
                if (!first)
                    first = f;
                else
                    groupOf.at(root(f)) = root(*first);
            }
        }
    }
    QHash<size_t, qsizetype> groupIndex;
    for (size_t f = 0; f < fieldCount; ++f) {
        if (!shown.at(f))
            continue;
        const size_t r = root(f);
        if (!groupIndex.contains(r)) {
            groupIndex.insert(r, m_groups.size());
            m_groups.append(Group{});
        }
        m_groups[groupIndex.value(r)].fields.append(&RecordFields::all.at(f));
    }
}

QString CutValueCheck::keyOf(const Group& group, const AttestationRecord& record) const
{
    QString key;
    key.reserve(96);
    for (const RecordField* field : group.fields) {
        const QString value = field->isText() ? record.*field->text : dateShape(record.*field->date);
        // Each value with its length in front, so that no two lists of values read as one key.
        key += QString::number(value.size());
        key += QLatin1Char(':');
        const qsizetype start = key.size();
        key += value;
        // The certificate's faces set every digit at one width (tabular figures), so a value is remembered by its
        // shape: a register's serial and tank numbers, registrations and dates, each new, mostly share a few. Only
        // "11" is kerned closer, so a 1 after a 1 keeps its place in the shape.
        QChar previous;
        for (qsizetype i = start; i < key.size(); ++i) {
            const QChar c = key.at(i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                key[i] = c == QLatin1Char('1') && previous == QLatin1Char('1') ? c : QLatin1Char('0');
            previous = c;
        }
    }
    return key;
}

QList<Certificate::CutValue> CutValueCheck::cutValues(const AttestationRecord& record)
{
    QList<Certificate::CutValue> cuts;
    QList<qsizetype> unknown;
    QStringList unknownKeys;
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups.at(g);
        QString key = keyOf(group, record);
        const auto found = group.known.constFind(key);
        if (found != group.known.constEnd()) {
            cuts += *found;
        } else {
            unknown.append(g);
            unknownKeys.append(std::move(key));
        }
    }
    if (!unknown.isEmpty()) {
        // The groups never share an object, so one record holding every unknown group's values measures them all
        // at once, each as it prints beside the record's other values.
        AttestationRecord probe;
        for (const qsizetype g : std::as_const(unknown)) {
            for (const RecordField* field : m_groups.at(g).fields)
                copyField(*field, record, &probe);
        }
        const QList<Certificate::CutValue> measured = Certificate::valuesCutShort(CertificateRecord(probe), m_identity);
        for (qsizetype u = 0; u < unknown.size(); ++u) {
            Group& group = m_groups[unknown.at(u)];
            QList<Certificate::CutValue> groupCuts;
            for (const Certificate::CutValue& cut : measured) {
                const bool ours = std::any_of(group.fields.cbegin(), group.fields.cend(), [&cut](const RecordField* f) {
                    return cut.column == QLatin1String(f->column);
                });
                if (ours)
                    groupCuts.append(cut);
            }
            if (group.known.size() >= rememberedValues)
                group.known.clear();
            group.known.insert(unknownKeys.at(u), groupCuts);
            cuts += groupCuts;
        }
    }
    std::stable_sort(cuts.begin(), cuts.end(), [this](const Certificate::CutValue& a, const Certificate::CutValue& b) {
        return m_objectOrder.value(objectKey(a.pageIndex, a.objectName)) <
               m_objectOrder.value(objectKey(b.pageIndex, b.objectName));
    });
    return cuts;
}

bool CutValueCheck::measuringIdentity(Store& store, WorkshopIdentity* identity, DbError* error)
{
    WorkshopIdentity saved;
    if (!store.readIdentity(&saved, error))
        return false;
    if (saved.isSaved()) {
        *identity = saved;
        return true;
    }
    WorkshopIdentity empty;
    for (const QString& key : WorkshopIdentity::keys())
        empty.setValue(key, QString());
    *identity = empty;
    return true;
}
