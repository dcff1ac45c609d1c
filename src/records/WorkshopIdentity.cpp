/*
 * Keeps the workshop's identity as a map of values checked against a fixed table of keys. Each
 * key's label, where it shows, example and whether it is required come from that table. The static
 * lookups read the table directly. refusals checks a set of changes, refusalText turns what it
 * finds into one message, and validate combines the two. keysCutShort relies on a caller's layout
 * check to name the values that do not print whole.
 */
#include "WorkshopIdentity.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace {

// One row of the table. The table's order sets the order of keys() and requiredKeys(), and so of
// every message that lists keys.
struct Entry
{
    const char* key;
    const char* label; // as the identity dialog shows it, translated where it is used
    const char* place; // where the value shows, translated where it is used
    const char* example;
    bool required;
};

// The four required keys name the workshop on both pages; the others may stay empty.
const Entry entries[] = {
    {"name", QT_TRANSLATE_NOOP("WorkshopIdentity", "Installer's name"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "page 1, after \"Nous soussignons M.\" and under \"L'INSTALLATEUR\""),
     "VARNEK", true},
    {"name_ar", QT_TRANSLATE_NOOP("WorkshopIdentity", "Name in Arabic"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "identity block at the top of page 2"), "فارنيك", true},
    {"approval", QT_TRANSLATE_NOOP("WorkshopIdentity", "Approval number"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "identity block at the top of page 2"), "N 27/GPL.C/2015", true},
    {"town", QT_TRANSLATE_NOOP("WorkshopIdentity", "Town"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "page 1, before the date at the top (\"... Le,\")"), "Durizura", true},
    {"address_ar", QT_TRANSLATE_NOOP("WorkshopIdentity", "Address (Arabic)"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "identity block at the top of page 2"), "", false},
    {"phone", QT_TRANSLATE_NOOP("WorkshopIdentity", "Telephone"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "identity block at the top of page 2"), "", false},
    {"email", QT_TRANSLATE_NOOP("WorkshopIdentity", "E-mail"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "identity block at the top of page 2"), "", false},
    {"web", QT_TRANSLATE_NOOP("WorkshopIdentity", "Web site (page footer)"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "footer of both pages"), "", false},
    {"price", QT_TRANSLATE_NOOP("WorkshopIdentity", "Price"),
     QT_TRANSLATE_NOOP("WorkshopIdentity", "price panel of the entry window, not on the certificate"), "3000 DA",
     false},
};

// A linear search by exact key. Returns nullptr for an unknown key, which every caller below turns
// into a fallback.
const Entry* entryOf(const QString& key)
{
    const auto found = std::find_if(std::cbegin(entries), std::cend(entries),
                                    [&key](const Entry& entry) { return key == QLatin1String(entry.key); });
    return found != std::cend(entries) ? found : nullptr;
}

// The context must be the one given to QT_TRANSLATE_NOOP above, or the marked texts would never
// find their translations.
QString translated(const char* text)
{
    return QCoreApplication::translate("WorkshopIdentity", text);
}

/// A line break, a tab, a NUL or any other control character, or a line or paragraph separator: each would
/// break a line where the certificate and the tool's key=value lines expect none.
bool holdsControlCharacter(const QString& value)
{
    // Tests each UTF-16 unit on its own.
    return std::any_of(value.cbegin(), value.cend(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

// Label gives only the translated label. The other naming puts the key first, so name shows as
// name "Installer's name".
QString fieldName(const QString& key, WorkshopIdentity::Naming naming)
{
    if (naming == WorkshopIdentity::Naming::Label)
        return WorkshopIdentity::label(key);
    //: The tool names a field by its key, then the label the identity dialog gives it.
    return QCoreApplication::translate("WorkshopIdentity", "%1 \"%2\"").arg(key, WorkshopIdentity::label(key));
}

} // namespace

const QStringList& WorkshopIdentity::keys()
{
    // Built once on first use, in the table's order.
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
    return entryOf(key) != nullptr;
}

const QStringList& WorkshopIdentity::requiredKeys()
{
    static const QStringList list = [] {
        QStringList result;
        for (const Entry& entry : entries) {
            if (entry.required)
                result.append(QString::fromLatin1(entry.key));
        }
        return result;
    }();
    return list;
}

QString WorkshopIdentity::label(const QString& key)
{
    const Entry* entry = entryOf(key);
    // An unknown key falls back to the key itself, so a message still names it.
    return entry ? translated(entry->label) : key;
}

QString WorkshopIdentity::place(const QString& key)
{
    const Entry* entry = entryOf(key);
    return entry ? translated(entry->place) : QString();
}

QString WorkshopIdentity::exampleValue(const QString& key)
{
    const Entry* entry = entryOf(key);
    // Read as UTF-8 because the examples are not all Latin-1; the Arabic one is not.
    return entry ? QString::fromUtf8(entry->example) : QString();
}

QString WorkshopIdentity::value(const QString& key) const
{
    // A key never set reads as an empty text.
    return m_values.value(key);
}

void WorkshopIdentity::setValue(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

QStringList WorkshopIdentity::missingKeys() const
{
    QStringList missing;
    for (const QString& key : requiredKeys()) {
        // A value of only spaces counts as missing.
        if (value(key).trimmed().isEmpty())
            missing.append(key);
    }
    return missing;
}

QString WorkshopIdentity::notSavedText() const
{
    QStringList labels;
    for (const QString& key : missingKeys())
        labels.append(label(key));
    //: %1 the labels of the fields still missing. The French, then on its own line the Arabic, embedded right to
    //: left (U+202B ... U+202C).
    return QCoreApplication::translate(
               "WorkshopIdentity",
               "No certificate until the workshop identity is saved (missing: %1). In the program: \"Identité de "
               "l'atelier\" (Ctrl+I); with the tool: gpl-attest-db identity name=… name_ar=… approval=… town=…")
        .arg(labels.join(QStringLiteral(", ")));
}

// Unknown keys come first, in the order of changes' keys. Then known keys follow in table order,
// with at most one refusal each, checked as length, then control characters, then emptiness. Keys
// absent from changes are not checked, so a partial change passes. CutShort is never produced
// here.
QList<WorkshopIdentity::Refusal> WorkshopIdentity::refusals(const QMap<QString, QString>& changes)
{
    QList<Refusal> found;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (!isKey(it.key()))
            found.append({Refusal::Reason::UnknownKey, it.key(), 0});
    }
    for (const QString& key : keys()) {
        const auto change = changes.constFind(key);
        if (change == changes.constEnd())
            continue;
        const QString& value = *change;
        // size() counts UTF-16 units, and this counted length is the one the message reports.
        if (value.size() > maxLength)
            found.append({Refusal::Reason::TooLong, key, value.size()});
        else if (holdsControlCharacter(value))
            found.append({Refusal::Reason::ControlCharacter, key, 0});
        else if (value.trimmed().isEmpty() && requiredKeys().contains(key))
            found.append({Refusal::Reason::Empty, key, 0});
    }
    return found;
}

QString WorkshopIdentity::refusalText(const QList<Refusal>& refusals, Naming naming)
{
    QStringList clauses;
    for (const Refusal& refusal : refusals) {
        const QString field = fieldName(refusal.key, naming);
        const QString where = place(refusal.key);
        switch (refusal.reason) {
        case Refusal::Reason::UnknownKey:
            clauses.append(QCoreApplication::translate("WorkshopIdentity", "unknown identity key \"%1\" (known: %2)")
                               .arg(refusal.key, keys().join(QStringLiteral(", "))));
            break;
        case Refusal::Reason::Empty:
            clauses.append(QCoreApplication::translate("WorkshopIdentity", "%1 (%2): required, it cannot be left empty")
                               .arg(field, where));
            break;
        case Refusal::Reason::TooLong:
            //: %3 the value's length, %4 the most a value may have.
            clauses.append(QCoreApplication::translate("WorkshopIdentity",
                                                       "%1 (%2): %3 characters, more than %4: the value is refused")
                               .arg(field, where)
                               .arg(refusal.length)
                               .arg(maxLength));
            break;
        case Refusal::Reason::ControlCharacter:
            clauses.append(
                QCoreApplication::translate("WorkshopIdentity",
                                            "%1 (%2): a line break or another control character: the value is refused")
                    .arg(field, where));
            break;
        case Refusal::Reason::CutShort:
            clauses.append(
                QCoreApplication::translate("WorkshopIdentity", "%1 (%2): too long to print whole on the certificate")
                    .arg(field, where));
            break;
        }
    }
    // With no refusals, joined stays empty and only the closing clause remains.
    QString joined = clauses.value(0);
    for (qsizetype i = 1; i < clauses.size(); ++i) {
        //: Two refusals, or more, one after the other.
        joined = QCoreApplication::translate("WorkshopIdentity", "%1; %2").arg(joined, clauses.at(i));
    }
    //: %1 the refusals.
    return QCoreApplication::translate("WorkshopIdentity", "%1; nothing was changed").arg(joined);
}

// boxesCutShort names the boxes that overflow for a given identity. It is called once, then once
// per given value, then once more.
QStringList
WorkshopIdentity::keysCutShort(const std::function<QStringList(const WorkshopIdentity&)>& boxesCutShort) const
{
    const QStringList boxes = boxesCutShort(*this);
    // Nothing overflows, so no key is named and no further call is made.
    if (boxes.isEmpty())
        return {};
    QStringList given;
    for (const QString& key : keys()) {
        if (!value(key).isEmpty())
            given.append(key);
    }
    // First the values that do not print whole even alone; then, without them, the ones that overflow together.
    QSet<QString> cut;
    WorkshopIdentity rest = *this;
    // Each non-empty value is tried alone. One that overflows even alone is named and cleared from
    // rest, so the next step looks only at values that overflow together.
    for (const QString& key : std::as_const(given)) {
        WorkshopIdentity alone;
        alone.setValue(key, value(key));
        if (!boxesCutShort(alone).isEmpty()) {
            cut.insert(key);
            rest.setValue(key, QString());
        }
    }
    // When nothing was cleared, rest equals *this and the first answer is reused.
    const QStringList restBoxes = cut.isEmpty() ? boxes : boxesCutShort(rest);
    if (!restBoxes.isEmpty()) {
        QSet<QString> together;
        for (const QString& key : std::as_const(given)) {
            if (cut.contains(key))
                continue;
            // A key belongs to together when clearing it lets at least one box that still
            // overflows fit.
            WorkshopIdentity without = rest;
            without.setValue(key, QString());
            const QStringList left = boxesCutShort(without);
            if (std::any_of(restBoxes.cbegin(), restBoxes.cend(),
                            [&left](const QString& box) { return !left.contains(box); }))
                together.insert(key);
        }
        // No single value makes the difference: every one that shares the page is named.
        for (const QString& key : std::as_const(given)) {
            // For example, take name, town and approval, none overflowing alone. If clearing any
            // one of them still leaves every box overflowing, together stays empty and all three
            // are named.
            if (together.isEmpty() ? !cut.contains(key) : together.contains(key))
                cut.insert(key);
        }
    }
    QStringList named;
    for (const QString& key : std::as_const(given)) {
        if (cut.contains(key))
            named.append(key);
    }
    // Named in table order, each key once.
    return named;
}

// Uses the naming that puts the key before the label, and sets message only on refusal.
bool WorkshopIdentity::validate(const QMap<QString, QString>& changes, QString* message)
{
    const QList<Refusal> found = refusals(changes);
    if (found.isEmpty())
        return true;
    *message = refusalText(found, Naming::KeyAndLabel);
    return false;
}

// Compares only the table's keys. A key that was never set equals one set to an empty text, and
// keys outside the table are ignored.
bool WorkshopIdentity::operator==(const WorkshopIdentity& other) const
{
    for (const QString& key : keys()) {
        if (value(key) != other.value(key))
            return false;
    }
    return true;
}
