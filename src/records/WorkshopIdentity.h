#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

/// The workshop that issues the certificates: its names, approval number, town, contacts and price. Kept in
/// the records' database so that it travels with backups and every workstation prints the same. It is the
/// workshop's own: a key never set reads as empty and prints nothing.
class WorkshopIdentity
{
public:
    static constexpr int maxLength = 255;

    /// Every key, in the order the tool prints them.
    static const QStringList& keys();
    static bool isKey(const QString& key);
    /// The keys without which no certificate is produced: the installer's name, the Arabic name, the approval
    /// number and the town.
    static const QStringList& requiredKeys();
    /// The field's label in the identity dialog ("Téléphone" in French), in the installed catalogue's language.
    static QString label(const QString& key);
    /// Where the value shows, in words ("bloc d'identité en haut de la page 2" in French).
    static QString place(const QString& key);
    /// A value of the kind the key expects, shown greyed in an empty field as a hint; never stored.
    static QString exampleValue(const QString& key);

    /// The value of key as stored or set; empty when it never was, or for an unknown key.
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    /// The values read or set.
    const QMap<QString, QString>& values() const { return m_values; }
    /// The required keys whose value is missing or blank, in the order of keys().
    QStringList missingKeys() const;
    /// The workshop saved its identity: every required key holds a value. Until then no certificate is
    /// produced.
    bool isSaved() const { return missingKeys().isEmpty(); }
    /// Why no certificate can be produced yet and what to do about it: the program's dialog or the tool's
    /// command, with the fields still missing.
    QString notSavedText() const;

    QString name() const { return value(QStringLiteral("name")); }
    QString nameArabic() const { return value(QStringLiteral("name_ar")); }
    QString approval() const { return value(QStringLiteral("approval")); }
    QString town() const { return value(QStringLiteral("town")); }
    QString addressArabic() const { return value(QStringLiteral("address_ar")); }
    QString phone() const { return value(QStringLiteral("phone")); }
    QString email() const { return value(QStringLiteral("email")); }
    QString web() const { return value(QStringLiteral("web")); }
    QString price() const { return value(QStringLiteral("price")); }

    /// Why one value is refused.
    struct Refusal
    {
        enum class Reason { UnknownKey, Empty, TooLong, ControlCharacter, CutShort };
        Reason reason = Reason::UnknownKey;
        QString key;
        qsizetype length = 0; // TooLong: the value's length
    };
    /// How a refusal names its field: the dialog by its label, the tool by its key and that label.
    enum class Naming { Label, KeyAndLabel };

    /// What is wrong with KEY=VALUE changes before anything is written, in the order of keys() (unknown keys
    /// first): an unknown key, an empty required value, a value over maxLength characters or holding a control
    /// character (a line break would split the tool's key=value lines). Whether a value prints whole is the
    /// certificate's to say.
    static QList<Refusal> refusals(const QMap<QString, QString>& changes);
    /// One sentence for the refusals (not empty), each naming its field and its place, ending with the
    /// statement that nothing was changed.
    static QString refusalText(const QList<Refusal>& refusals, Naming naming);
    /// The keys to name when the certificate cannot print this identity whole, as boxesCutShort measures an
    /// identity (the boxes it cannot print whole), in the order of keys(): each key whose value alone does not
    /// print whole, and, without those, the keys without which a box still cut would print whole (values that
    /// print whole alone but not together, a telephone and an e-mail on one line), or every remaining key with a
    /// value when no single one makes the difference. Empty when the identity prints whole.
    QStringList keysCutShort(const std::function<QStringList(const WorkshopIdentity&)>& boxesCutShort) const;
    /// refusals() worded for the tool in message; false when there is one.
    [[nodiscard]] static bool validate(const QMap<QString, QString>& changes, QString* message);

    bool operator==(const WorkshopIdentity& other) const;

private:
    QMap<QString, QString> m_values;
};
