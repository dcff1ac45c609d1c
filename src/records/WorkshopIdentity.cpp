#include "WorkshopIdentity.h"

#include <QCoreApplication>

namespace {

struct Entry
{
    const char* key;
    const char* defaultValue;
};

// The certificate's own words are the defaults; contacts stay empty until the workshop gives its own.
const Entry entries[] = {
    {"name", "VARNEK"},   {"name_ar", "فارنيك"}, {"approval", "N 27/GPL.C/2015"},
    {"town", "Durizura"}, {"address_ar", ""},    {"phone", ""},
    {"email", ""},        {"web", ""},           {"price", "3000 DA"},
};

} // namespace

const QStringList& WorkshopIdentity::keys()
{
    static const QStringList list = [] {
        QStringList result;
        for (const Entry& entry : entries)
            result.append(QString::fromLatin1(entry.key));
        return result;
    }();
    return list;
}

bool WorkshopIdentity::isKey(const QString& key)
{
    return keys().contains(key);
}

QString WorkshopIdentity::defaultValue(const QString& key)
{
    for (const Entry& entry : entries) {
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8(entry.defaultValue);
    }
    return QString();
}

QString WorkshopIdentity::value(const QString& key) const
{
    const auto found = m_values.constFind(key);
    return found != m_values.constEnd() ? *found : defaultValue(key);
}

void WorkshopIdentity::setValue(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

bool WorkshopIdentity::validate(const QMap<QString, QString>& changes, QString* message)
{
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (!isKey(it.key())) {
            *message = QCoreApplication::translate("WorkshopIdentity", "unknown identity key \"%1\" (known: %2)")
                           .arg(it.key(), keys().join(QStringLiteral(", ")));
            return false;
        }
        if (it.value().size() > maxLength) {
            *message = QCoreApplication::translate("WorkshopIdentity",
                                                   "the value of %1 has %2 characters; at most %3 are kept")
                           .arg(it.key())
                           .arg(it.value().size())
                           .arg(maxLength);
            return false;
        }
    }
    return true;
}

bool WorkshopIdentity::operator==(const WorkshopIdentity& other) const
{
    for (const QString& key : keys()) {
        if (value(key) != other.value(key))
            return false;
    }
    return true;
}
