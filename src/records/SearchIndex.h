#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The structure that serves the browser's searches from an index, on both engines.
///
/// The number is searched by the start of its folded text; the owner by the start of any of its words (a word
/// starts at a letter or digit that follows anything else, and the first character starts one too): "benali"
/// finds "SARL BENALI", "sarl ben" finds it as well. Each of those starting points gives a tail, the folded
/// text from there to its end; the number has one tail, the whole text.
///
/// For each row, Attest_Search_Terms holds, for every tail, its prefixes of 1 to prefixLevels characters and,
/// when the tail is longer, the whole tail. Its key is (kind, term, id, whole), so the newest rows of a short
/// prefix are read straight off the key in descending id order, however many rows match. A longer prefix first
/// walks, newest first, a bounded number of the window entries (NumberWindow, OwnerWindow) of its first
/// prefixLevels characters, which carry their whole tail (`whole`) to test against the prefix; only when that
/// window holds too few matches does it read the range of the whole tails that start with it (all its matches,
/// which a long prefix then has few of).
///
/// On the file, triggers call the program's own SQL function (registered on each of its connections) that writes
/// rowEntries; a connection without it (the sqlcipher shell) cannot write the table at all rather than leave the
/// index behind. On a server the store writes the entries in the statement that writes the row.
namespace SearchIndex {

inline constexpr auto tableName = "Attest_Search_Terms";
/// The scratch table through which an older form's triggers folded the texts; gone since.
inline constexpr auto olderScratchTableName = "Attest_Search_Scratch";
/// The file's SQL function that adds (last argument 1) or removes (-1) a row's entries: (id, number, owner, sign).
inline constexpr auto writeFunctionName = "gpl_search_write";
/// The file's SQL function that folds a text (fold), for checks and tools that compare texts with the entries.
inline constexpr auto foldFunctionName = "gpl_fold";
/// The file's SQL function that tells whether a text matches a folded prefix as the index would:
/// (kind, text, folded prefix), for the searches of a database without a current index.
inline constexpr auto matchFunctionName = "gpl_search_match";
inline constexpr int prefixLevels = 5;
/// How many window entries of a long prefix's first characters are tested before its whole-tail range is read.
inline constexpr int longPrefixWindow = 4000;

enum class Kind { Number = 1, Owner = 2, NumberWindow = 3, OwnerWindow = 4 };
/// The kind of the window entries of a searched kind (Number or Owner).
Kind windowOf(Kind kind);

/// The text as the index stores it and as a search looks for it: Unicode's compatibility decomposition
/// (wide forms and ligatures to their letters, accented letters to letter and mark), the marks dropped (accents,
/// the Arabic harakat, the hamza written above or below a letter), then case folded. "Chérif" and "CHERIF"
/// both give "cherif".
QString fold(const QString& text);

/// One entry of the index, without the row's id.
struct Entry
{
    Kind kind;
    QString term;
    /// On a window entry the whole tail that starts with term; empty (stored as the empty text) on the others.
    QString whole;

    bool operator==(const Entry&) const = default;
};
/// The entries a row gets: for its number, then its owner (a null or empty text gets none), for each tail of the
/// folded text its prefixes of 1 to prefixLevels characters, then, when the tail is longer, the whole tail and a
/// window entry of its prefixLevels first characters carrying it; each entry once. Everything that writes or
/// checks the index uses this.
QList<Entry> rowEntries(const QString& number, const QString& owner);
/// Whether text is found by the search of kind (Number or Owner) for a prefix already folded: the rule the index
/// serves, applied to one text.
bool matches(Kind kind, const QString& text, const QString& foldedPrefix);
/// The first text after every text that starts with prefix (prefix with its last character raised);
/// empty when there is none.
QString prefixEnd(const QString& prefix);
/// Number of characters as the database counts them (code points).
int characterCount(const QString& text);
/// The first `characters` characters of text (code points).
QString firstCharacters(const QString& text, int characters);

/// The statement that creates the file's index table, as the database keeps it (without the semicolon).
QString tableDefinition();
/// One table or trigger of the index, as the database keeps its definition (without the semicolon).
struct SchemaObject
{
    QString name;
    QString definition;
};
/// The file's index table and triggers; the index serves searches only when every one is present in this form.
QList<SchemaObject> objects();
/// The statements that create the file's table and triggers (no data).
QString definition();

} // namespace SearchIndex
