#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The structure that serves the browser's prefix searches from an index.
///
/// For each row, Attest_Search_Terms holds, for the certificate number and for the owner, the folded
/// text's prefixes of 1 to prefixLevels characters and, when the text is longer, the whole folded text.
/// Its key is (kind, term, id), so the newest rows of a short prefix are read straight off the key in
/// descending id order, however many rows match. A longer prefix first walks, newest first, a bounded
/// number of the entries of its first prefixLevels characters, which carry the whole text (`whole`) to
/// test against the prefix; only when that window holds too few matches does it read the range of the
/// whole texts that start with it (all its matches, which a long prefix then has few of).
/// Triggers written with built-in SQL functions only keep it in step with every write to the table,
/// by this program or by any other tool (the sqlcipher shell included).
///
/// The triggers fold a text through a scratch table, one row per text, empty between statements.
/// Folding turns ASCII and the Latin accented letters (U+00E0 to U+017F) to upper case, so that "é"
/// finds "É". The letter pairs are baked into existing databases' triggers: never change them.
namespace SearchIndex {

inline constexpr auto tableName = "Attest_Search_Terms";
inline constexpr auto scratchTableName = "Attest_Search_Scratch";
inline constexpr int prefixLevels = 5;
/// How many entries of a long prefix's first characters are tested before its whole-text range is read.
inline constexpr int longPrefixWindow = 4000;

enum class Kind { Number = 1, Owner = 2 };

/// The text as the index stores it: the same mapping as the triggers'.
QString fold(const QString& text);

/// One entry of the index, without the row's id.
struct Entry
{
    Kind kind;
    QString term;
    /// The whole folded text on the entry that carries it (the last prefix level of a longer text), else null.
    QString whole;

    bool operator==(const Entry&) const = default;
};
/// The entries a row gets, as the triggers write them: for its number, then its owner (a null or empty text
/// gets none), the folded text's prefixes of 1 to prefixLevels characters, shortest first, then the whole
/// folded text when it is longer. Everything that writes or checks the index without the triggers uses this.
QList<Entry> rowEntries(const QString& number, const QString& owner);
/// The first text after every text that starts with prefix (prefix with its last character raised);
/// empty when there is none.
QString prefixEnd(const QString& prefix);
/// Number of characters as the database counts them (code points).
int characterCount(const QString& text);

/// The statement that creates the index's table, as the database keeps it (without the semicolon).
QString tableDefinition();
/// One table or trigger of the index, as the database keeps its definition (without the semicolon).
struct SchemaObject
{
    QString name;
    QString definition;
};
/// The index's tables and triggers; the index serves searches only when every one is present in this form.
QList<SchemaObject> objects();
/// The statements that create the tables and the triggers (no data).
QString definition();

} // namespace SearchIndex
