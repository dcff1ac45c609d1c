/*
 * Runs the gpl-attest-db commands in-process through Commands::run, with their output and error
 * streams held in strings. Each command runs once with no translator installed and once with the
 * tool's French catalogue installed by useToolFrench. Each run checks the exit code, that the
 * written text holds that language's sentence, and that it lacks the other language's.
 * initTestCase isolates the environment, builds a working folder with an encrypted database
 * holding two records and a copy named v%2.mdb, then moves into that folder. A second test swaps
 * in its own text for the history command's summary and checks how --help folds it at 80 columns.
 */
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "ToolCatalogues.h"
#include "files/DatabaseFile.h"
#include "gpl-attest-db/Commands.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QTemporaryDir>

namespace {

/// A catalogue of one text: the summary a test wants folded.
class OneText : public QTranslator
{
public:
    // Only the pointer is kept, so the source text must outlive the translator; the test passes
    // history->summary.
    OneText(const char* source, const QString& translation) : m_source(source), m_translation(translation) {}
    QString translate(const char*, const char* source, const char*, int) const override
    {
        // Matches by content, not by pointer. Any other source gets an empty QString, which Qt
        // takes as no translation, so every other text stays as written in the sources.
        return qstrcmp(source, m_source) == 0 ? m_translation : QString();
    }
    // A QTranslator with no file loaded reports itself empty; answering false makes this one count
    // as a catalogue.
    bool isEmpty() const override { return false; }

private:
    const char* m_source;
    QString m_translation;
};

// Used only as a --database argument, for a command the tool refuses on a server.
const QString server = QStringLiteral("postgresql://atelier@localhost/gpl");

} // namespace

/// The tool's refusals and messages, run in-process in English and in French: the same command, each language's
/// whole sentence, and never the other language's in the French rows.
class TestToolLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void messagesInTheUsersLanguage_data();
    void messagesInTheUsersLanguage();
    void foldedSummaryKeepsFrenchSignsWithTheirWords_data();
    void foldedSummaryKeepsFrenchSignsWithTheirWords();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    // The current directory before initTestCase, restored by cleanupTestCase.
    QString m_previous;
};

void TestToolLanguage::initTestCase()
{
    QVERIFY(m_home.isValid() && m_folder.isValid());
    // HOME points at an empty temporary folder and the XDG and GPL_ATTEST_DATABASE variables are
    // cleared, so the user's own environment has no bearing on which database a command finds.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("GPL_ATTEST_DATABASE");
    // Two records in the database the tool finds in its working folder.
    const QString live = QDir(m_folder.path()).filePath(QStringLiteral("gpl_database.mdb"));
    DbError error;
    SqlCipherStore store(live);
    // Filled in by insertAll; the test does not read it.
    int failed = -1;
    QVERIFY2(
        DatabaseFile::create(live, SqlCipherStore::password(), &error) &&
            store.insertAll({TestDatabase::sampleRecord(1), TestDatabase::sampleRecord(2)}, {}, {}, &failed, &error),
        qPrintable(error.text()));
    // A name holding a placeholder, printed as it is whatever the sentence's own placeholders.
    QVERIFY(QFile::copy(live, QDir(m_folder.path()).filePath(QStringLiteral("v%2.mdb"))));
    // Relative names in the rows (out.csv, missing.mdb, v%2.mdb) resolve against the working
    // folder, and the database is found there.
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

void TestToolLanguage::cleanup()
{
    // Runs after every data row, so catalogues installed for a French row are removed and deleted
    // before the next row runs.
    useToolFrench(false);
}

void TestToolLanguage::cleanupTestCase()
{
    QDir::setCurrent(m_previous);
}

void TestToolLanguage::messagesInTheUsersLanguage_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");      // in what the command wrote
    QTest::addColumn<QString>("otherLanguage"); // the same text in the other language, which must not be there

    struct Case
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString english;
        QString french;
    };
    // 5 + 200 = 205 characters, more than the certificate prints for the installer's name.
    const QString tooWide = QStringLiteral("name=") + QString(200, QLatin1Char('W'));
    const QList<Case> cases{
        {"--help's first line",
         {"--help"},
         0,
         "usage: gpl-attest-db COMMAND [ARGUMENT ...] [--database FILE-OR-URL]\n",
         "utilisation : gpl-attest-db COMMANDE [ARGUMENT ...] [--database FICHIER-OU-URL]\n"},
        {"unknown command",
         {"frob"},
         2,
         "gpl-attest-db: unknown command \"frob\"\n",
         "gpl-attest-db: commande inconnue « frob »\n"},
        {"missing argument",
         {"certificate", "1-2020"},
         2,
         "usage: gpl-attest-db certificate NUMBER FILE.pdf\n(gpl-attest-db --help lists every command)\n",
         "utilisation : gpl-attest-db certificate NUMÉRO FICHIER.pdf\n(gpl-attest-db --help liste toutes les "
         "commandes)\n"},
        {"a command's help, folded",
         {"history", "--help"},
         0,
         "usage: gpl-attest-db history NUMBER\n      print what each correction or deletion of the records with that",
         "utilisation : gpl-attest-db history NUMÉRO\n      affiche ce que chaque correction ou suppression des "
         "enregistrements\n"},
        {"a number no record has",
         {"certificate", "404-2020", "out.pdf"},
         1,
         "gpl-attest-db: no record with the number 404-2020\n",
         "gpl-attest-db: aucun enregistrement ne porte le numéro 404-2020\n"},
        {"an identity value not KEY=VALUE",
         {"identity", "name"},
         1,
         "gpl-attest-db: \"name\" is not KEY=VALUE; keys: name, ",
         "gpl-attest-db: « name » n'est pas de la forme CLÉ=VALEUR ; clés : name, "},
        {"an identity value the certificate cuts short",
         {"identity", tooWide},
         1,
         "gpl-attest-db: name \"Installer's name\" (page 1, after \"Nous soussignons M.\" and under "
         "\"L'INSTALLATEUR\"): too long to print whole on the certificate; nothing was changed\n",
         "gpl-attest-db: name « Nom de l'installateur » (page 1, après « Nous soussignons M. » et sous "
         "« L'INSTALLATEUR ») : trop long pour être imprimé en entier sur le certificat ; rien n'a été modifié\n"},
        {"an identity value with a line break",
         {"identity", "phone=025 41 12 34\nemail=x@y.dz"},
         1,
         "gpl-attest-db: phone \"Telephone\" (identity block at the top of page 2): a line break or another "
         "control character: the value is refused; nothing was changed\n",
         "gpl-attest-db: phone « Téléphone » (bloc d'identité en haut de la page 2) : saut de ligne ou autre "
         "caractère de commande : la valeur est refusée ; rien n'a été modifié\n"},
        {"a certificate before the identity is saved",
         {"certificate", "1-2020", "out.pdf"},
         1,
         "gpl-attest-db: No certificate until the workshop identity is saved (missing: Installer's name, Name in "
         "Arabic, Approval number, Town).",
         "gpl-attest-db: Aucun certificat tant que l'identité de l'atelier n'est pas enregistrée (manque : Nom de "
         "l'installateur, Nom en arabe, N° d'agrément, Ville)."},
        {"impossible date",
         {"export", "out.csv", "--from", "31/02/2026"},
         1,
         "impossible date \"31/02/2026\" (expected DD/MM/YYYY)",
         "date impossible « 31/02/2026 » (attendu : JJ/MM/AAAA)"},
        {"a file command on a server",
         {"backup", "--database", server},
         1,
         "backup works on a database file only, not on ",
         "backup ne travaille que sur un fichier de base, pas sur "},
        {"records, plural",
         {"export", "out.csv"},
         0,
         "exported 2 records to out.csv in ",
         "2 enregistrements exportés dans out.csv en "},
        {"no record, singular in French",
         {"export", "out.csv", "--from", "01/01/2000", "--to", "01/01/2000"},
         0,
         "exported 0 records to out.csv in ",
         "0 enregistrement exporté dans out.csv en "},
        {"a database named with a placeholder",
         {"upgrade", "v%2.mdb"},
         0,
         "v%2.mdb is already at version " + QString::number(Schema::currentVersion) + "\n",
         "v%2.mdb est déjà en version " + QString::number(Schema::currentVersion) + "\n"},
        // The database layer's own words follow in its catalogue's language; the tool's are asserted here.
        {"a missing database file", {"due", "--database", "missing.mdb"}, 1, "missing.mdb: ", "missing.mdb : "},
        {"a copy from a missing database file",
         {"copy", "missing.mdb", "new.mdb"},
         1,
         "cannot copy " + QDir(m_folder.path()).filePath("missing.mdb") + " to ",
         "impossible de copier " + QDir(m_folder.path()).filePath("missing.mdb") + " dans "},
    };
    // Each case gives two rows. The French row swaps the columns, so its expected text is the
    // French one and the English one becomes the forbidden text; the English row does the reverse.
    for (const Case& c : cases) {
        QTest::addRow("%s, English", c.name) << false << c.arguments << c.exitCode << c.english << c.french;
        QTest::addRow("%s, French", c.name) << true << c.arguments << c.exitCode << c.french << c.english;
    }
}

void TestToolLanguage::messagesInTheUsersLanguage()
{
    QFETCH(bool, french);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QFETCH(QString, otherLanguage);
    useToolFrench(french);

    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    CommandIo io(out, err);
    // Some messages go to the output stream and others to the error stream, so the checks below
    // search both streams joined.
    const int status = Commands::run(arguments, io);
    // The export rows write out.csv in the working folder; removing it keeps the next row from
    // meeting a file left by an earlier row.
    QFile::remove(QStringLiteral("out.csv"));

    const QString written = output + errors;
    // On a wrong exit code, the message shows everything the command wrote.
    QVERIFY2(status == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(status).arg(written)));
    QVERIFY2(written.contains(expected), qPrintable(written));
    // For example, the French row for a missing database expects "missing.mdb : " and rejects
    // "missing.mdb: ". The two strings differ only by the space that French puts before a colon.
    QVERIFY2(!written.contains(otherLanguage), qPrintable(written));
}

void TestToolLanguage::foldedSummaryKeepsFrenchSignsWithTheirWords_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("secondLine"); // after the indent
    // The sign would come just past the 80th column, or "«" just before it: it goes to the next line with its word.
    const QString word(70, QLatin1Char('w'));
    QTest::newRow("colon") << "aa " + word + " :" << word + " :";
    QTest::newRow("semicolon") << "aa " + word + " ;" << word + " ;";
    QTest::newRow("closing guillemet") << "aa « " + word.left(68) + " »"
                                       << "« " + word.left(68) + " »";
    QTest::newRow("opening guillemet") << "aa " + word.left(68) + " « mot »"
                                       << "« mot »";
}

void TestToolLanguage::foldedSummaryKeepsFrenchSignsWithTheirWords()
{
    QFETCH(QString, summary);
    QFETCH(QString, secondLine);
    const Command* history = Commands::find(QStringLiteral("history"));
    QVERIFY(history);
    // Replaces only the history command's summary, since OneText answers that source alone.
    OneText catalogue(history->summary, summary);
    QCoreApplication::installTranslator(&catalogue);
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    CommandIo io(out, err);
    const int status = Commands::run({QStringLiteral("history"), QStringLiteral("--help")}, io);
    // Removed before any check, because a failing QCOMPARE returns at once and would leave a stack
    // object in the application's translator list.
    QCoreApplication::removeTranslator(&catalogue);

    QCOMPARE(status, 0);
    // SkipEmptyParts drops the trailing newline's empty piece. The three lines left are the usage
    // line and the summary's two folded lines.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // The second line starts with the same 6-space indent as the first, followed by the word and
    // its sign.
    QCOMPARE(lines.at(2), QStringLiteral("      ") + secondLine);
    // The first line, indent included, must fit in 80 columns after the word moved down.
    QVERIFY(lines.at(1).size() <= 80);
}

GPL_TEST_MAIN(TestToolLanguage)
#include "TestToolLanguage.moc"
