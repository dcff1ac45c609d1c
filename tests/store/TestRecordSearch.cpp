/*
 * Tests the search index that sits beside Attest_Install_Garantie. It covers the
 * Attest_Search_Terms rows, the triggers that keep them, the companion tool's index build, the
 * fold and word-start rules, and the query plans searches use. Each test opens a fresh
 * TestDatabase and writes rows either through SqlCipherStore or through a second raw Connection
 * (execOther). It then checks fetchPage results or the raw entries read by indexEntries. To
 * compare a built index with trigger output, a test empties Attest_Search_Terms and runs a no-op
 * UPDATE over every row, so the update trigger enters each row again.
 */
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestRecords.h"

#include "files/DatabaseCheck.h"
#include "records/SearchIndex.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"
#include "sqlcipher/Sqlite.h"
#include "sqlcipher/Statement.h"

#include <QtTest>

namespace {

using Search = SqlCipherStore::Search;

// A second connection that writes with plain SQL, as another of the program's tools would.
bool execOther(const QString& sql, DbError* error)
{
    // The file is the one named by SqlCipherStore::defaultFileName() in the current directory.
    // ExistingOnly makes open fail rather than create a new database, and the && skips exec when
    // open fails, so error then describes the open.
    Connection other;
    return other.open(QDir::current().absoluteFilePath(SqlCipherStore::defaultFileName()), SqlCipherStore::password(),
                      Connection::OpenMode::ExistingOnly, error) &&
           other.exec(sql, error);
}

// Every entry of the search index, in key order, as text.
QStringList indexEntries(SqlCipherStore& store, DbError* error)
{
    // Rows are ordered by kind, term and id, so two calls over the same entries give equal lists
    // whatever order they were written in.
    Statement s;
    QStringList entries;
    // A failed prepare returns the single entry "error" instead of an empty list, so a comparison
    // cannot pass by accident and callers can test for it.
    if (!s.prepare(store.connection().handle(),
                   QStringLiteral("SELECT kind, term, id, whole FROM Attest_Search_Terms ORDER BY kind, term, id"),
                   error))
        return {QStringLiteral("error")};
    // The loop ends on any result other than Row, an error included, so a failing step yields a
    // shortened list rather than an exception.
    while (s.step(error) == Statement::Step::Row) {
        // Each entry is kind|term|id|whole; the planted row kind 9, term PLANTED, id 1 with an
        // empty whole text becomes "9|PLANTED|1|".
        entries << QStringLiteral("%1|%2|%3|%4").arg(s.integer(0)).arg(s.text(1)).arg(s.integer(2)).arg(s.text(3));
    }
    return entries;
}

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data fills the table of rows that
// the slot of the same name without it reads with QFETCH.
class TestRecordSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void otherWritersKeepTheIndex();
    void indexBuiltForOlderDatabase();
    void builtIndexMatchesTheTriggers_data();
    void builtIndexMatchesTheTriggers();
    void emptySearchWithoutTheIndexListsRowsWithoutTexts();
    void droppedTriggerLeavesNoStaleResults();
    void writeWithoutTheProgramsFunctionsIsRefused();
    void foldMatchesTheTriggers();
    void fold_data();
    void fold();
    void wordStartsMatch_data();
    void wordStartsMatch();
    void servedByIndexes_data();
    void servedByIndexes();
    void numberLookUpUsesItsIndex();
};

// Rows written by plain SQL on another of the program's connections are found, updated and forgotten like the
// store's own.
void TestRecordSearch::otherWritersKeepTheIndex()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    // One owner is lower case with an accent and the other upper case with one, so only folding
    // lets the searches below find them.
    QVERIFY2(execOther(QStringLiteral("INSERT INTO Attest_Install_Garantie (Appart, Cincere) "
                                      "VALUES ('élise martin', '3-2022'), ('ÉLIAS', 'abc-2022');"),
                       &error),
             qPrintable(error.text()));

    QList<AttestationRecord> found;
    // "ÉLISE M" folds to "elise m", a prefix running from one word into the next; it must match
    // 'élise martin' and not 'ÉLIAS'.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("ÉLISE M"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"3-2022"});
    // The number prefix is typed in upper case and still matches 'abc-2022', so numbers are folded
    // too.
    QVERIFY2(store.fetchPage(Search::NumberPrefix, QStringLiteral("ABC"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"abc-2022"});

    QVERIFY2(execOther(QStringLiteral("UPDATE Attest_Install_Garantie SET Appart = 'NOUVEAU' WHERE Cincere = '3-2022'"),
                       &error),
             qPrintable(error.text()));
    // After the other connection renamed 3-2022 to NOUVEAU, "él" finds only ÉLIAS: the row's old
    // owner terms were removed, not just new ones added.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("él"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"abc-2022"});
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("nouv"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"3-2022"});

    // found holds the single NOUVEAU row from the previous search, so this edits 3-2022 through
    // the store's own update path.
    AttestationRecord updated = found.first();
    updated.certificateNumber = QStringLiteral("77-2022");
    int changed = 0;
    QVERIFY2(store.updateRecord(updated, &changed, &error), qPrintable(error.text()));
    QVERIFY2(store.fetchPage(Search::NumberPrefix, QStringLiteral("3-"), 0, 10, &found, &error),
             qPrintable(error.text()));
    // The old number's terms must go when the store changes the number, as they did for the owner
    // changed by plain SQL.
    QVERIFY(found.isEmpty());

    QVERIFY2(execOther(QStringLiteral("DELETE FROM Attest_Install_Garantie;"), &error), qPrintable(error.text()));
    Statement count;
    QVERIFY2(
        count.prepare(store.connection().handle(), QStringLiteral("SELECT count(*) FROM Attest_Search_Terms"), &error),
        qPrintable(error.text()));
    QCOMPARE(count.step(&error), Statement::Step::Row);
    // count(*) is read on the store's connection after the other connection deleted every row, so
    // the delete trigger's removals are visible there.
    QCOMPARE(count.integer(0), 0); // no entry outlives its row
}

// An index in an older layout is ignored until the companion tool's build replaces it, and from
// then on the triggers keep it.
void TestRecordSearch::indexBuiltForOlderDatabase()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    // A database whose index is of an older form (no whole texts), its triggers gone.
    QVERIFY2(execOther(QStringLiteral("DROP TRIGGER Attest_Search_Insert; DROP TRIGGER Attest_Search_Delete; "
                                      "DROP TRIGGER Attest_Search_Update; DROP TABLE Attest_Search_Terms; "
                                      "CREATE TABLE Attest_Search_Terms (kind, term, id, PRIMARY KEY (kind, term, id)) "
                                      "WITHOUT ROWID; "
                                      "INSERT INTO Attest_Install_Garantie (Appart, Cincere) VALUES "
                                      "('Émile', '1-2019'), ('ZORO', '2-2019'), ('ÉMILIE DURAND', '3-2019');"),
                       &error),
             qPrintable(error.text()));

    SqlCipherStore store;
    QList<AttestationRecord> found;
    // The program does not touch the structure: searches read the table instead of the old index.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("émil"), 0, 10, &found, &error),
             qPrintable(error.text()));
    // Results come newest row first: 3-2019 was inserted after 1-2019, and ZORO does not start
    // with "emil".
    QCOMPARE(numbersOf(found), (QStringList{"3-2019", "1-2019"}));
    // The empty prefix with Search::All lists all three rows, ZORO included.
    QVERIFY2(store.fetchPage(Search::All, QString(), 0, 10, &found, &error), qPrintable(error.text()));
    QCOMPARE(found.size(), 3);
    {
        // What the companion tool's index command runs.
        Connection tool;
        // The open runs before ensureSearchIndex because of the &&, and the tool's connection
        // closes at the end of the block.
        QVERIFY2(tool.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     Schema::ensureSearchIndex(tool, &error),
                 qPrintable(error.text()));
    }
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("émil"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), (QStringList{"3-2019", "1-2019"}));
    // "émilie d" crosses a word boundary, so it can only match through the whole text stored with
    // the first word's entry.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("émilie d"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"3-2019"});
    // The entries built here are those the triggers write.
    const QStringList built = indexEntries(store, &error);
    // More than ten entries for three rows guards the comparison below against two empty or nearly
    // empty lists being equal.
    QVERIFY(built.size() > 10);
    // Emptying the index and touching every owner makes the update trigger enter each row again,
    // giving the trigger-written entries to compare with.
    QVERIFY2(execOther(
                 QStringLiteral("DELETE FROM Attest_Search_Terms; UPDATE Attest_Install_Garantie SET Appart = Appart;"),
                 &error),
             qPrintable(error.text()));
    QCOMPARE(indexEntries(store, &error), built);
    // An index in its current form is left as it is by a second build (a planted entry survives).
    QVERIFY2(execOther(
                 QStringLiteral("INSERT INTO Attest_Search_Terms (kind, term, id, whole) VALUES (9, 'PLANTED', 1, '')"),
                 &error),
             qPrintable(error.text()));
    {
        Connection tool;
        QVERIFY2(tool.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     Schema::ensureSearchIndex(tool, &error),
                 qPrintable(error.text()));
        QVERIFY(indexEntries(store, &error).contains(QStringLiteral("9|PLANTED|1|")));
        // The planted entry is removed again so it cannot show up in the search that follows.
        QVERIFY2(execOther(QStringLiteral("DELETE FROM Attest_Search_Terms WHERE kind = 9"), &error),
                 qPrintable(error.text()));
    }
    // ...and kept from then on.
    AttestationRecord added = ownedRecord(QStringLiteral("émilien"), "4-2019");
    // The row is added through the store after the rebuild, so it can only be found if the rebuilt
    // triggers are in place.
    QVERIFY2(store.insertRecord(added, &error), qPrintable(error.text()));
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("ÉMIL"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), (QStringList{"4-2019", "3-2019", "1-2019"}));
}

void TestRecordSearch::builtIndexMatchesTheTriggers_data()
{
    // Owners and numbers of the rows, side by side; a null text is a missing value.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QStringList>("owners");
    QTest::addColumn<QStringList>("numbers");
    // Each case lists owners and numbers as parallel lists: the test reads numbers.at(i) for every
    // owner i, so both lists must be of the same length (four and four in "empty and missing
    // texts").
    const struct
    {
        const char* name;
        QStringList owners;
        QStringList numbers;
    } rows[] = {
        {"texts around the last prefix level",
         {"ABCD", "ABCDE", "ABCDEF", "abcdefgh"},
         {"1234", "12345", "123456", "1-2019"}},
        {"a multi-byte letter at the last prefix level",
         {"ABCDÉ", "ABCDÉF", "ÉÉÉÉÉÉ", "ñandú"},
         {"1-É", "2-ÉÉÉÉÉ", "3-2020", "4-2020"}},
        {"characters beyond the basic plane and wide forms",
         {"😀😀😀😀😀😀", "ＡＢＣＤＥＦ", "A😀ＡB", "محمد بن علي"},
         {"𝟙-2020", "２-2020", "3-😀", "٤-2020"}},
        {"the same texts in many rows",
         {"BENALI MOHAMED", "BENALI MOHAMED", "BENALI AHMED", "BEN", "benali mohamed"},
         {"1-2021", "1-2021", "10-2021", "1-2021", "100-2021"}},
        {"words of one owner that start alike",
         {"ALI ALIA ALIAS", "BENALI BENALIA", "MOHAMED MOHAMEDI MOHAMED", "A A A A", "X-Y_Z 9"},
         {"1-2022", "2-2022", "3-2022", "4-2022", "5-2022"}},
        {"accents, marks and Arabic words",
         {"SARL CHÉRIF", "مُحَمَّد بن علي", "أحمد إبراهيم", "Ǆemal ﬁat", "e\u0301cole"},
         {"1-É", "٢-2022", "3-2022", "4-2022", "5-2022"}},
        {"empty and missing texts", {"", QString(), "X", QString()}, {QString(), "", QString(), "5-2020"}},
    };
    // The companion tool's index command and a bulk insert (an import) write the entries themselves.
    for (const char* writer : {"index command", "bulk insert"}) {
        // Every case runs once per writer, seven cases times two writers giving fourteen rows,
        // each named like "bulk insert: empty and missing texts".
        for (const auto& row : rows)
            QTest::addRow("%s: %s", writer, row.name) << QString::fromLatin1(writer) << row.owners << row.numbers;
    }
}

// What is written without the triggers must be exactly what they would have written for the same rows, and
// the database check must find it so.
void TestRecordSearch::builtIndexMatchesTheTriggers()
{
    QFETCH(QString, writer);
    QFETCH(QStringList, owners);
    QFETCH(QStringList, numbers);
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    // The index command path drops the index first, so the raw inserts below fire no trigger and
    // the entries come only from ensureSearchIndex.
    if (writer == QLatin1String("index command")) {
        Connection tool;
        QVERIFY2(tool.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     tool.exec(TestDatabase::dropSearchIndexSql(), &error),
                 qPrintable(error.text()));
        Statement insert;
        QVERIFY2(insert.prepare(tool.handle(),
                                QStringLiteral("INSERT INTO Attest_Install_Garantie (Appart, Cincere) VALUES (:o, :n)"),
                                &error),
                 qPrintable(error.text()));
        for (qsizetype i = 0; i < owners.size(); ++i) {
            // The statement is reset before each row so it can be bound and executed again.
            insert.reset();
            const QString& owner = owners.at(i);
            const QString& number = numbers.at(i);
            // A null QString is bound as SQL NULL and an empty one as empty text, so the two cases
            // stay distinct in the table, as the case list requires.
            QVERIFY2((owner.isNull() ? insert.bindNull(":o", &error) : insert.bindText(":o", owner, &error)) &&
                         (number.isNull() ? insert.bindNull(":n", &error) : insert.bindText(":n", number, &error)) &&
                         insert.execute(&error),
                     qPrintable(error.text()));
        }
        QVERIFY2(Schema::ensureSearchIndex(tool, &error), qPrintable(error.text()));
    } else {
        // The bulk insert path hands the rows to insertAll, which writes the entries itself.
        QList<AttestationRecord> records;
        for (qsizetype i = 0; i < owners.size(); ++i)
            records << ownedRecord(owners.at(i), numbers.at(i));
        SqlCipherStore importer;
        int failedIndex = -7;
        QVERIFY2(importer.insertAll(records, {}, {}, &failedIndex, &error), qPrintable(error.text()));
    }
    SqlCipherStore store;
    // A separate store is opened here to read the entries, whichever writer filled them.
    QVERIFY2(store.open(&error), qPrintable(error.text()));
    const QStringList built = indexEntries(store, &error);
    QVERIFY(!built.contains(QStringLiteral("error")));
    DatabaseCheck::Report report;
    // The check is run with the index marked as required, so it must compare the entries rather
    // than skip them.
    QVERIFY2(DatabaseCheck::verify(db.path(), SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error),
             qPrintable(error.text()));
    // searchIndexChecked proves the check really inspected the entries and did not pass them by.
    QVERIFY(report.searchIndexChecked);
    QVERIFY2(execOther(
                 QStringLiteral("DELETE FROM Attest_Search_Terms; UPDATE Attest_Install_Garantie SET Appart = Appart;"),
                 &error),
             qPrintable(error.text()));
    const QStringList written = indexEntries(store, &error);
    // At least as many entries as rows keeps the equality below from passing on two short lists.
    QVERIFY(written.size() >= owners.size());
    QCOMPARE(built, written);
}

// Rows written by another tool may lack a number or an owner: the empty text lists them, a prefix does not.
void TestRecordSearch::emptySearchWithoutTheIndexListsRowsWithoutTexts()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    // With the index dropped, the store must search the table itself; one row has no owner and one
    // has no number.
    QVERIFY2(execOther(TestDatabase::dropSearchIndexSql() +
                           QStringLiteral("INSERT INTO Attest_Install_Garantie (Appart, Cincere) VALUES "
                                          "(NULL, '1-2020'), ('NOBODY', NULL), ('Ñandú', '3-2020');"),
                       &error),
             qPrintable(error.text()));
    SqlCipherStore store;
    QList<AttestationRecord> found;
    // An empty text lists every row for both searches, newest first, including the row whose
    // number is NULL (the null QString in the middle).
    for (const Search search : {Search::NumberPrefix, Search::OwnerPrefix}) {
        QVERIFY2(store.fetchPage(search, QString(), 0, 10, &found, &error), qPrintable(error.text()));
        QCOMPARE(numbersOf(found), (QStringList{"3-2020", QString(), "1-2020"}));
    }
    // "ñANDÚ" matches 'Ñandú' only because case and accents are folded on the table path too.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("ñANDÚ"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"3-2020"});
    QVERIFY2(store.fetchPage(Search::NumberPrefix, QStringLiteral("1-"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"1-2020"});
}

// An index missing one trigger misses the writes that trigger would have entered; it must not be used.
void TestRecordSearch::droppedTriggerLeavesNoStaleResults()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.insertRecord(ownedRecord(QStringLiteral("ANCIEN"), QStringLiteral("1-2020")), &error),
             qPrintable(error.text()));
    QList<AttestationRecord> found;
    // This search runs while all three triggers are present; its result is not checked here.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("anc"), 0, 10, &found, &error),
             qPrintable(error.text()));
    // With the insert trigger dropped, the new ANCIENNE row gets no entries at all.
    QVERIFY2(execOther(QStringLiteral("DROP TRIGGER Attest_Search_Insert; INSERT INTO Attest_Install_Garantie "
                                      "(Appart, Cincere) VALUES ('ANCIENNE', '2-2020');"),
                       &error),
             qPrintable(error.text()));
    // current starts true so the check must actively report false.
    bool current = true;
    QVERIFY2(Schema::searchIndexIsCurrent(store.connection(), &current, &error), qPrintable(error.text()));
    QVERIFY(!current);
    // Both rows are found, which shows the search stopped trusting the incomplete index and read
    // the table instead.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("anc"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), (QStringList{"2-2020", "1-2020"}));
    {
        // The companion tool's index command makes it whole again.
        Connection tool;
        // The build restores the missing trigger and enters the row it missed, after which the
        // index is reported current again.
        QVERIFY2(tool.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) &&
                     Schema::ensureSearchIndex(tool, &error),
                 qPrintable(error.text()));
    }
    QVERIFY2(Schema::searchIndexIsCurrent(store.connection(), &current, &error), qPrintable(error.text()));
    QVERIFY(current);
    // "ancienne" needs the rebuilt entries for 2-2020, since the row was written while its trigger
    // was gone.
    QVERIFY2(store.fetchPage(Search::OwnerPrefix, QStringLiteral("ancienne"), 0, 10, &found, &error),
             qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"2-2020"});
}

// The program's own connections write the index through their functions; a connection without them (the
// sqlcipher shell) cannot write the table at all, rather than leave the index behind.
void TestRecordSearch::writeWithoutTheProgramsFunctionsIsRefused()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QVERIFY2(store.insertRecord(ownedRecord(QStringLiteral("ANCIEN"), QStringLiteral("1-2020")), &error),
             qPrintable(error.text()));
    Connection other;
    QVERIFY2(other.open(db.path(), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error),
             qPrintable(error.text()));
    // Taken away again, as a tool that never registered them.
    QVERIFY(sqlite3_create_function_v2(other.handle(), SearchIndex::writeFunctionName, 4, SQLITE_UTF8, nullptr, nullptr,
                                       nullptr, nullptr, nullptr) == SQLITE_OK);
    DbError refused;
    // The insert fails because the trigger calls the removed function, so no row is written
    // without its index entries.
    QVERIFY(!other.exec(QStringLiteral("INSERT INTO Attest_Install_Garantie (Appart, Cincere) VALUES ('NOUVEAU', '2')"),
                        &refused));
    // The error detail names the missing function, which tells a user of the shell why the write
    // was refused.
    QVERIFY2(refused.detail.contains(QLatin1String(SearchIndex::writeFunctionName)), qPrintable(refused.text()));
    QList<AttestationRecord> found;
    // Only the row written by the store exists; the refused insert left nothing behind.
    QVERIFY2(store.fetchPage(Search::All, QString(), 0, 10, &found, &error), qPrintable(error.text()));
    QCOMPARE(numbersOf(found), QStringList{"1-2020"});
    DatabaseCheck::Report report;
    // The database check still passes with the index required, so the refused write left the index
    // consistent.
    QVERIFY2(DatabaseCheck::verify(db.path(), SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error),
             qPrintable(error.text()));
}

void TestRecordSearch::foldMatchesTheTriggers()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // The sample mixes ASCII letters and digits, ß, the LIKE wildcards % and _, Greek, Cyrillic
    // and an Arabic ligature.
    QString sample = QStringLiteral("abcxyz ABC 019 'ß%_ Ωω Жж ﻻ ");
    // Every character from U+00C0 to U+017F is appended, covering the Latin-1 Supplement and Latin
    // Extended-A letters.
    for (char16_t c = 0xC0; c < 0x180; ++c)
        sample += QChar(c);
    DbError error;
    SqlCipherStore store;
    QVERIFY2(store.insertRecord(ownedRecord(sample, "1"), &error), qPrintable(error.text()));

    Statement s;
    // The longest kind 2 term for this single row is expected to be the fold of the whole owner
    // text, as written by the trigger.
    QVERIFY2(s.prepare(store.connection().handle(),
                       QStringLiteral("SELECT term FROM Attest_Search_Terms WHERE kind = 2 ORDER BY length(term) DESC"),
                       &error),
             qPrintable(error.text()));
    QCOMPARE(s.step(&error), Statement::Step::Row);
    QCOMPARE(s.text(0), SearchIndex::fold(sample));
    // The window entry of the first word carries the whole text, for long prefixes.
    Statement whole;
    QVERIFY2(whole.prepare(store.connection().handle(),
                           QStringLiteral("SELECT whole FROM Attest_Search_Terms WHERE kind = 4 AND term = 'abcxy'"),
                           &error),
             qPrintable(error.text()));
    QCOMPARE(whole.step(&error), Statement::Step::Row);
    QCOMPARE(whole.text(0), SearchIndex::fold(sample));
    // The expected start traces the rules: Ω gives ω, Ж gives ж, the ligature ﻻ gives لا, and
    // U+00C0 to U+00CF give aaaaaa, æ, c, eeee and iiii.
    QVERIFY2(SearchIndex::fold(sample).startsWith(QStringLiteral("abcxyz abc 019 'ß%_ ωω жж لا aaaaaaæceeeeiiii")),
             qPrintable(SearchIndex::fold(sample)));
}

void TestRecordSearch::fold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("upper and lower case") << "Benali MOHAMED"
                                          << "benali mohamed";
    QTest::newRow("French accents") << QStringLiteral("ÉLÈVE À FORÊT ÇA Ÿ") << "eleve a foret ca y";
    QTest::newRow("an accent written as its own mark") << QStringLiteral("E\u0301cole") << "ecole";
    // Ł has no Unicode decomposition, so only its case changes and it folds to ł while the other
    // letters lose their marks.
    QTest::newRow("other Latin letters with marks") << QStringLiteral("ŞĞİŽŁ") << QStringLiteral("sgizł");
    QTest::newRow("wide forms and ligatures") << QStringLiteral("ＢＥＮ ﬁn Ǆ") << QStringLiteral("ben fin dz");
    QTest::newRow("Arabic harakat dropped") << QStringLiteral("مُحَمَّد") << QStringLiteral("محمد");
    QTest::newRow("Arabic hamza above and below dropped")
        << QStringLiteral("أحمد إبراهيم مؤمن") << QStringLiteral("احمد ابراهيم مومن");
    QTest::newRow("Arabic presentation forms to letters") << QStringLiteral("ﻻ ﷲ") << QStringLiteral("لا الله");
    QTest::newRow("Greek and Cyrillic case") << QStringLiteral("ΩΣ Жё") << QStringLiteral("ωσ же");
    QTest::newRow("digits and signs kept") << "50% D'A_B-9"
                                           << "50% d'a_b-9";
    // U+1D400, a letter outside the basic plane, folds to a, while the emoji beyond the basic
    // plane is kept; each string has two code points.
    QTest::newRow("beyond the basic plane")
        << QString::fromUcs4(U"\U0001D400\U0001F600", 2) << QString::fromUcs4(U"a\U0001F600", 2);
}

// One rule for the index and the typed text, built on Unicode's decomposition: accents and case never count.
void TestRecordSearch::fold()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(SearchIndex::fold(text), folded);
}

void TestRecordSearch::wordStartsMatch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    // The kinds are stored as int because that is the column type this data table declares.
    const auto owner = static_cast<int>(SearchIndex::Kind::Owner);
    const auto number = static_cast<int>(SearchIndex::Kind::Number);
    QTest::newRow("owner, first word") << owner << "SARL BENALI"
                                       << "sarl" << true;
    QTest::newRow("owner, second word") << owner << "SARL BENALI"
                                        << "benali" << true;
    QTest::newRow("owner, from a word to the next") << owner << "SARL BENALI MOHAMED"
                                                    << "benali mo" << true;
    QTest::newRow("owner, inside a word") << owner << "SARL BENALI"
                                          << "nali" << false;
    QTest::newRow("owner, after a hyphen") << owner << "BEN-ALI"
                                           << "ali" << true;
    QTest::newRow("owner, after an apostrophe") << owner << "D'ALEMBERT"
                                                << "alembert" << true;
    QTest::newRow("owner, digits start a word") << owner << "GARAGE 2000"
                                                << "2000" << true;
    // A digit that follows a letter, as in R4, starts no word, so "4" is not a match.
    QTest::newRow("owner, a letter after a digit is no start") << owner << "R4 GTL"
                                                               << "4" << false;
    QTest::newRow("owner, accents and case folded") << owner << QStringLiteral("SARL CHÉRIF") << "cherif" << true;
    QTest::newRow("owner, leading spaces") << owner << "  BENALI"
                                           << "benali" << true;
    QTest::newRow("owner, Arabic second word")
        << owner << QStringLiteral("مُحَمَّد بن علي") << QStringLiteral("علي") << true;
    QTest::newRow("number, from its start") << number << "0042-2026"
                                            << "0042" << true;
    // A number is matched only from its first character, so the part after the hyphen is not a
    // start.
    QTest::newRow("number, never from a later part") << number << "0042-2026"
                                                     << "2026" << false;
}

void TestRecordSearch::wordStartsMatch()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    // The stored text is passed unfolded while the typed text is folded first; the accent and case
    // cases pass only if matches folds the text itself.
    QCOMPARE(SearchIndex::matches(static_cast<SearchIndex::Kind>(kind), text, SearchIndex::fold(typed)), found);
}

void TestRecordSearch::servedByIndexes_data()
{
    QTest::addColumn<int>("search");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("sortsMatches");
    QTest::newRow("all rows") << static_cast<int>(Search::All) << QString() << false;
    QTest::newRow("number, short prefix") << static_cast<int>(Search::NumberPrefix) << "12" << false;
    QTest::newRow("owner, short prefix") << static_cast<int>(Search::OwnerPrefix) << "ben" << false;
    QTest::newRow("owner, long prefix") << static_cast<int>(Search::OwnerPrefix) << "benali m" << true;
}

void TestRecordSearch::servedByIndexes()
{
    QFETCH(int, search);
    QFETCH(QString, prefix);
    QFETCH(bool, sortsMatches);

    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QStringList plan;
    // explainPage returns the engine's plan for the page query, one line per step.
    QVERIFY2(store.explainPage(static_cast<Search>(search), prefix, &plan, &error), qPrintable(error.text()));
    const QString text = plan.join(QLatin1Char('\n'));
    // Every table is reached through a key; none is read from end to end (a subquery's rows may be). The
    // engine writes "SCAN TABLE t" or "SCAN t" depending on its version, so only the words that matter are read.
    const QRegularExpression scan(QStringLiteral("^\\s*SCAN (?!SUBQUERY\\b)"), QRegularExpression::MultilineOption);
    const QRegularExpression searched(QStringLiteral("^\\s*SEARCH\\b"), QRegularExpression::MultilineOption);
    QVERIFY2(!text.contains(scan), qPrintable(text));
    QVERIFY2(text.contains(searched), qPrintable(text));
    // Prefix searches must reach the terms table through its primary key; the All search does not
    // use that table.
    if (search != static_cast<int>(Search::All))
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Attest_Search_Terms.* USING PRIMARY KEY"))),
                 qPrintable(text));
    // A short prefix reads its newest rows in key order; only the long prefix's range is sorted.
    QCOMPARE(text.contains(QLatin1String("TEMP B-TREE")), sortsMatches);
}

void TestRecordSearch::numberLookUpUsesItsIndex()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    SqlCipherStore store;
    DbError error;
    QStringList plan;
    // explainByNumber gives the plan of the lookup by certificate number.
    QVERIFY2(store.explainByNumber(&plan, &error), qPrintable(error.text()));
    const QString text = plan.join(QLatin1Char('\n'));
    // Only the words that matter: the engine's wording of the rest differs between versions.
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("^\\s*SEARCH\\b.* USING (COVERING )?INDEX Attest_Number\\b"),
                                         QRegularExpression::MultilineOption)),
        qPrintable(text));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("^\\s*SCAN\\b"), QRegularExpression::MultilineOption)),
             qPrintable(text));
}

GPL_TEST_MAIN(TestRecordSearch)
#include "TestRecordSearch.moc"
