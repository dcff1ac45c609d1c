#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

/// The workshop that issues the certificates: its names, approval number, town, contacts and price. Kept in
/// the records' database so that it travels with backups and every workstation prints the same; a key that
/// was never set reads as its default.
class WorkshopIdentity
{
public:
    static constexpr int maxLength = 255;

    /// Every key, in the order the tool prints them.
    static const QStringList& keys();
    static bool isKey(const QString& key);
    /// The text a key has until the workshop sets it: the installer the certificate was drawn for, or empty
    /// for the contacts nobody can know in advance.
    static QString defaultValue(const QString& key);

    /// The value of key, or its default when unset; empty for an unknown key.
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    /// The values that differ from the defaults' absence: what was read or set.
    const QMap<QString, QString>& values() const { return m_values; }
    /// The mark that the workshop saved its identity: some key was stored in the database (or set here).
    /// Until then every certificate names the default workshop, and the program says so wherever it prints.
    bool isSaved() const { return !m_values.isEmpty(); }

    QString name() const { return value(QStringLiteral("name")); }
    QString nameArabic() const { return value(QStringLiteral("name_ar")); }
    QString approval() const { return value(QStringLiteral("approval")); }
    QString town() const { return value(QStringLiteral("town")); }
    QString addressArabic() const { return value(QStringLiteral("address_ar")); }
    QString phone() const { return value(QStringLiteral("phone")); }
    QString email() const { return value(QStringLiteral("email")); }
    QString web() const { return value(QStringLiteral("web")); }
    QString price() const { return value(QStringLiteral("price")); }

    /// Checks KEY=VALUE changes before anything is written: an unknown key or a value longer than maxLength
    /// characters fills message and returns false.
    [[nodiscard]] static bool validate(const QMap<QString, QString>& changes, QString* message);

    bool operator==(const WorkshopIdentity& other) const;

private:
    QMap<QString, QString> m_values;
};
