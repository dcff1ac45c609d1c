#pragma once

#include "records/Store.h"
#include "records/WorkshopIdentity.h"

#include <QMap>
#include <QString>
#include <QStringList>

/// A workshop's own identity, as a workshop saves it before its first certificate: the four values without
/// which nothing is printed, and a telephone. `changes` replaces or adds values.
inline QMap<QString, QString> workshopIdentityValues(const QMap<QString, QString>& changes = {})
{
    QMap<QString, QString> values{
        {QStringLiteral("name"), QStringLiteral("BENMOUSSA ABDELKADER")},
        {QStringLiteral("name_ar"), QStringLiteral("ورشة بن موسى")},
        {QStringLiteral("approval"), QStringLiteral("N 12/GPL.C/2021")},
        {QStringLiteral("town"), QStringLiteral("Blida")},
        {QStringLiteral("phone"), QStringLiteral("025 41 12 34")},
    };
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

inline WorkshopIdentity workshopIdentity(const QMap<QString, QString>& changes = {})
{
    WorkshopIdentity identity;
    const QMap<QString, QString> values = workshopIdentityValues(changes);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        identity.setValue(it.key(), it.value());
    return identity;
}

/// Saves that identity in store's database, so that certificates may be produced from it.
[[nodiscard]] inline bool saveWorkshopIdentity(Store& store, DbError* error, const QMap<QString, QString>& changes = {})
{
    return store.writeIdentity(workshopIdentityValues(changes), error);
}

/// The same as the tool's arguments: identity KEY=VALUE ...
inline QStringList workshopIdentityArguments(const QMap<QString, QString>& changes = {})
{
    QStringList arguments{QStringLiteral("identity")};
    const QMap<QString, QString> values = workshopIdentityValues(changes);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        arguments << it.key() + QLatin1Char('=') + it.value();
    return arguments;
}
