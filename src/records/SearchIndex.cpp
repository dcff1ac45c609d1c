/*
 * Builds a prefix-search index over the certificate number (Cincere) and the owner (Appart), plus
 * the table and triggers that keep it in step with the records. Text is folded first:
 * compatibility-decomposed, marks dropped, then case-folded. Each searchable tail (the whole
 * number, or the owner from the start of each word) gives one entry per prefix up to
 * `prefixLevels` characters. When the tail is longer, it also gives the whole tail and a window
 * entry that pairs the last prefix with that tail. The triggers pass the row's id, number, owner
 * and +1 or -1 to `writeFunctionName` on insert, delete and update. `matches` checks a text
 * against a folded prefix with the same folding and tails. `prefixEnd` bounds a prefix range.
 */
#include "SearchIndex.h"

#include <QChar>
#include <QList>
#include <QSet>

#include <utility>

namespace SearchIndex {

namespace {

// Covers the three Unicode mark categories. After decomposition an accent stands alone as one of
// these, so `fold` can drop it.
bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Where the tails of a folded text start, in UTF-16 units: the number has one, the owner one per word.
QList<qsizetype> tailStarts(Kind kind, const QString& folded)
{
    QList<qsizetype> starts;
    if (folded.isEmpty())
        return starts;
    starts.append(0);
    if (kind != Kind::Owner)
        return starts;
    // Starting as true keeps position 0, already added, from being added twice.
    bool previousInWord = true;
    // For "jean-paul martin" the starts are 0, 5 ("paul…") and 10 ("martin").
    for (qsizetype i = 0; i < folded.size();) {
        // A high surrogate with nothing after it is read as a unit of its own.
        const char32_t c = folded.at(i).isHighSurrogate() && i + 1 < folded.size()
                               ? QChar::surrogateToUcs4(folded.at(i), folded.at(i + 1))
                               : folded.at(i).unicode();
        const bool inWord = QChar::isLetterOrNumber(c);
        if (inWord && !previousInWord)
            starts.append(i);
        previousInWord = inWord;
        i += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return starts;
}

QString triggerCall(const char* row, int sign)
{
    return QStringLiteral("SELECT %1(%2.id, %2.Cincere, %2.Appart, %3);")
        .arg(QLatin1String(writeFunctionName), QLatin1String(row))
        .arg(sign);
}

} // namespace

Kind windowOf(Kind kind)
{
    return kind == Kind::Number ? Kind::NumberWindow : Kind::OwnerWindow;
}

QString fold(const QString& text)
{
    // KD splits "É" into "E" and a combining accent, and "ﬁ" into "fi". The accent is dropped and
    // case folding gives "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // A surrogate pair is judged as one code point and kept or dropped whole. An unpaired
        // surrogate is not a mark, so it is kept.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            if (!isMark(QChar::surrogateToUcs4(c, decomposed.at(i + 1)))) {
                bare.append(c);
                bare.append(decomposed.at(i + 1));
            }
            ++i;
        } else if (!isMark(c.unicode())) {
            bare.append(c);
        }
    }
    return bare.toCaseFolded();
}

QList<Entry> rowEntries(const QString& number, const QString& owner)
{
    QList<Entry> entries;
    // `seen` is rebuilt for each text, so duplicates are dropped only within the number's entries
    // or within the owner's.
    for (const auto& [kind, text] : {std::pair{Kind::Number, &number}, std::pair{Kind::Owner, &owner}}) {
        const QString folded = fold(*text);
        // Two words of one owner may share their first letters: each entry is kept once.
        QSet<QString> seen;
        const auto add = [&](Kind entryKind, const QString& term, const QString& whole) {
            // The key joins kind, term and whole. The NUL keeps the term from running into the
            // whole.
            const QString key =
                QString::number(static_cast<int>(entryKind)) + QLatin1Char('|') + term + QChar(0) + whole;
            if (!seen.contains(key)) {
                seen.insert(key);
                entries.append({entryKind, term, whole});
            }
        };
        for (const qsizetype start : tailStarts(kind, folded)) {
            const QString tail = folded.mid(start);
            // Prefixes count characters: a letter beyond the basic plane is one, as the database counts them.
            qsizetype units = 0;
            int characters = 0;
            // If prefixLevels were 3, the tail "martin" would give "m", "ma" and "mar", then
            // "martin" itself and the window entry ("mar", "martin").
            for (; characters < prefixLevels && units < tail.size(); ++characters) {
                units += tail.at(units).isHighSurrogate() && units + 1 < tail.size() ? 2 : 1;
                add(kind, tail.left(units), QString());
            }
            // A tail no longer than prefixLevels characters is already fully covered by its
            // prefixes, so it adds no whole entry and no window entry.
            if (units < tail.size()) {
                add(kind, tail, QString());
                add(windowOf(kind), tail.left(units), tail);
            }
        }
    }
    return entries;
}

bool matches(Kind kind, const QString& text, const QString& foldedPrefix)
{
    const QString folded = fold(text);
    // An empty prefix matches every text, empty ones included.
    if (foldedPrefix.isEmpty())
        return true;
    for (const qsizetype start : tailStarts(kind, folded)) {
        // The owner matches at the start of any word; the number matches only at its start.
        if (QStringView(folded).mid(start).startsWith(foldedPrefix))
            return true;
    }
    return false;
}

QString prefixEnd(const QString& prefix)
{
    // Texts beginning with the prefix lie in [prefix, prefixEnd(prefix)) in code-point order: "ab"
    // gives "ac".
    QList<uint> codePoints = prefix.toUcs4();
    while (!codePoints.isEmpty()) {
        uint last = codePoints.takeLast();
        // A last code point of U+10FFFF is dropped and the one before it is raised. A prefix made
        // only of such code points, or an empty prefix, gives an empty result.
        if (last >= 0x10FFFF)
            continue; // no character above it: raise the one before
        ++last;
        // U+D7FF raised becomes U+E000, which skips the surrogate block.
        if (last >= 0xD800 && last <= 0xDFFF)
            last = 0xE000; // surrogates are not characters
        codePoints.append(last);
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size());
    }
    return {};
}

int characterCount(const QString& text)
{
    return static_cast<int>(text.toUcs4().size());
}

QString firstCharacters(const QString& text, int characters)
{
    // Steps the same way as rowEntries, so a cut never splits a surrogate pair.
    qsizetype units = 0;
    for (int n = 0; n < characters && units < text.size(); ++n)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

QString tableDefinition()
{
    // The key over all four columns refuses a duplicate entry. Without a rowid, rows are stored in
    // key order, so a look-up by kind and term range reads the key's leading part.
    return QStringLiteral("CREATE TABLE %1 (\n  kind INTEGER NOT NULL,\n  term TEXT NOT NULL,\n  id INTEGER NOT NULL,\n"
                          "  whole TEXT NOT NULL,\n  PRIMARY KEY (kind, term, id, whole)\n) WITHOUT ROWID")
        .arg(QLatin1String(tableName));
}

QList<SchemaObject> objects()
{
    return {
        {QLatin1String(tableName), tableDefinition()},
        {QStringLiteral("Attest_Search_Insert"),
         QStringLiteral("CREATE TRIGGER Attest_Search_Insert AFTER INSERT ON Attest_Install_Garantie BEGIN\n  ") +
             triggerCall("new", 1) + QStringLiteral("\nEND")},
        {QStringLiteral("Attest_Search_Delete"),
         QStringLiteral("CREATE TRIGGER Attest_Search_Delete AFTER DELETE ON Attest_Install_Garantie BEGIN\n  ") +
             triggerCall("old", -1) + QStringLiteral("\nEND")},
        {QStringLiteral("Attest_Search_Update"),
         QStringLiteral("CREATE TRIGGER Attest_Search_Update AFTER UPDATE OF id, Cincere, Appart ON "
                        "Attest_Install_Garantie BEGIN\n  ") +
             triggerCall("old", -1) + QStringLiteral("\n  ") + triggerCall("new", 1) + QStringLiteral("\nEND")},
    };
}

QString definition()
{
    QString sql;
    // Joins the statements in objects' order, each ended by ";\n", so the table is created before
    // the triggers that write to it.
    for (const SchemaObject& object : objects())
        sql += object.definition + QStringLiteral(";\n");
    return sql;
}

} // namespace SearchIndex
