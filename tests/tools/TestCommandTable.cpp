/*
 * A table-driven test of the companion tool's commands, run in-process. initTestCase builds one
 * fixture folder of databases, CSV files and dated backup copies. For each row, everyCommand
 * copies that folder into a fresh temporary folder and makes it current. It runs the command
 * through Commands::run at the fixed time `now`, then checks the exit code, a message and an
 * Effect closure, which is evaluated while that folder is still current. Other slots require every
 * command to have a succeeding and a refused row, run a few commands against PostgreSQL, hold the
 * English and French help and man pages to the command table, and check Commands::drawsPages.
 */
#include "PgTestDatabase.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
#include "ToolCatalogues.h"
#include "files/DatabaseCheck.h"
#include "files/DatabaseFile.h"
#include "gpl-attest-db/Commands.h"
#include "records/DayCount.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"
#include "store/DatabaseChoice.h"
#include "transfer/RecordExport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

/// What a command left behind, checked in its working folder once it ran: empty when right, else what is wrong.
/// `output` is what it wrote on standard output.
using Effect = std::function<QString(const QString& output)>;

// Every command runs at this time, so that dates in names, listings and the rotation are known.
const QDateTime now(QDate(2026, 3, 14), QTime(10, 0));
// This is now written as yyyyMMdd-HHmmss, the suffix the rows expect on the .before-upgrade- and
// .before-restore- copies.
const QString stamp = QStringLiteral("20260314-100000");
// Given as --database, it lets the rows check that the file-only commands refuse a server.
const QString server = QStringLiteral("postgresql://atelier@localhost/gpl");
// The file the tool finds in the working folder when no database is named; the "upgrade: a current
// file" row relies on this, passing no file.
const QString live = QStringLiteral("gpl_database.mdb");
// The count of dueRecords(); initTestCase checks that the two agree.
constexpr int liveRows = 7;

// For example, 2026-02-12 gives "backups/gpl_database-2026-02-12.mdb", relative to the current
// folder.
QString backupCopy(QDate day)
{
    return QStringLiteral("backups/gpl_database-%1.mdb").arg(day.toString(Qt::ISODate));
}

/// The output holds this text (beside the message the case checks).
Effect prints(const QString& text)
{
    // Only a substring test, so the text may appear anywhere in standard output.
    return [text](const QString& output) {
        return output.contains(text) ? QString() : QStringLiteral("the output lacks \"%1\"").arg(text);
    };
}

// For rows whose exit code and message say all there is to check.
Effect nothingMore()
{
    return [](const QString&) { return QString(); };
}

// Runs the checks in order and stops at the first problem, so the message names a single failure;
// an empty list passes.
Effect allOf(const QList<Effect>& effects)
{
    return [effects](const QString& output) {
        for (const Effect& effect : effects) {
            if (const QString problem = effect(output); !problem.isEmpty())
                return problem;
        }
        return QString();
    };
}

// Relative names resolve against the current folder, which everyCommand has set to the row's copy
// before it calls the effect.
Effect exists(const QString& name)
{
    return
        [name](const QString&) { return QFileInfo::exists(name) ? QString() : name + QStringLiteral(" is missing"); };
}

// Catches both a file a refused command should not have created and a file it should have removed.
Effect absent(const QString& name)
{
    return [name](const QString&) {
        return QFileInfo::exists(name) ? name + QStringLiteral(" was made or kept") : QString();
    };
}

/// A database that passes the full check (search index required) and holds `rows` records.
Effect holds(const QString& name, qint64 rows)
{
    // The full check with the search index required, so a file without the index fails here even
    // with the right row count; a failing check is reported together with the file's name.
    return [name, rows](const QString&) {
        DatabaseCheck::Report report;
        DbError error;
        if (!DatabaseCheck::verify(name, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required, &report,
                                   &error))
            return QStringLiteral("%1: %2").arg(name, error.text());
        return report.rows == rows ? QString()
                                   : QStringLiteral("%1 holds %2 records, not %3").arg(name).arg(report.rows).arg(rows);
    };
}

// Opens with OpenMode::ExistingOnly and reads the schema version; a failure to open or read is
// reported with the name instead of a version.
Effect atVersion(const QString& name, int version)
{
    return [name, version](const QString&) {
        Connection connection;
        DbError error;
        int found = 0;
        if (!connection.open(name, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
            !Schema::readVersion(connection, &found, &error))
            return QStringLiteral("%1: %2").arg(name, error.text());
        return found == version ? QString()
                                : QStringLiteral("%1 is at version %2, not %3").arg(name).arg(found).arg(version);
    };
}

// Counts newline bytes, so a CSV of a heading and 7 records must have 8 lines; a file that cannot
// be opened is reported as unreadable.
Effect textLines(const QString& name, int lines)
{
    return [name, lines](const QString&) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return name + QStringLiteral(" cannot be read");
        const qsizetype found = file.readAll().count('\n');
        return found == lines ? QString() : QStringLiteral("%1 has %2 lines, not %3").arg(name).arg(found).arg(lines);
    };
}

// Compares the first bytes: "%PDF-" for a PDF, "PK" for the zip container of an .xlsx. A file
// shorter than start fails as well.
Effect startsWith(const QString& name, const QByteArray& start)
{
    return [name, start](const QString&) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) && file.read(start.size()) == start
                   ? QString()
                   : name + QStringLiteral(" is not one");
    };
}

/// The live database's workshop identity: its name, and whether it was ever saved.
Effect identityName(const QString& name, bool saved)
{
    // Always reads the `live` file of the current folder, whatever --database the row names. Here
    // `name` is the expected identity name, and it is ignored when saved is false.
    return [name, saved](const QString&) {
        SqlCipherStore store(live);
        WorkshopIdentity identity;
        DbError error;
        if (!store.readIdentity(&identity, &error))
            return error.text();
        if (identity.isSaved() != saved || (saved && identity.name() != name))
            return QStringLiteral("identity \"%1\", saved: %2").arg(identity.name()).arg(identity.isSaved());
        return QString();
    };
}

/// The numbers of the listed records, in order: the second of the tab-separated values of every line after the
/// first.
Effect listsNumbers(const QStringList& numbers)
{
    // Empty lines are skipped and the first line is dropped as the heading; the field at index 1
    // of each remaining line is taken. For example, "1\t0003-2025\t..." gives "0003-2025". Output
    // of one line or none gives an empty list.
    return [numbers](const QString& output) {
        QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        QStringList found;
        for (const QString& line : std::as_const(lines))
            found << line.section(QLatin1Char('\t'), 1, 1);
        return found == numbers ? QString() : QStringLiteral("listed: ") + found.join(QStringLiteral(", "));
    };
}

/// Guarantees ending around today, as the records browser's list sees them; numbered "0001-2025" on.
QList<AttestationRecord> dueRecords()
{
    // Each start is today minus 364 days, shifted by the day the row's comment gives. For example,
    // today.addDays(30 - 364) is 2025-04-14, listed as ending 2026-04-13, 30 days on. The two
    // "ends today" starts, 00:00 and 23:59:59.999 on 2025-03-15, show that the time of day does
    // not move the day. They are also the two records of the export row for 15/03/2025.
    const QDate today = now.date();
    const QDateTime starts[] = {
        QDateTime(today.addDays(30 - 364), QTime(0, 0)),            // ends in 30 days
        QDateTime(today.addDays(-1 - 364), QTime(23, 59, 59, 999)), // ended yesterday
        QDateTime(today.addDays(-364), QTime(23, 59, 59, 999)),     // ends today
        QDateTime(today.addDays(31 - 364), QTime(0, 0)),            // ends in 31 days
        QDateTime(today.addDays(1 - 364), QTime(8, 0)),             // ends tomorrow
        QDateTime(today.addDays(-364), QTime(0, 0)),                // ends today too
        DayCount::toDateTime(0),                                    // the zero date
    };
    QList<AttestationRecord> records;
    for (const QDateTime& start : starts) {
        // sampleRecord(1) to (7) give the other fields; the number and start date are then
        // replaced.
        AttestationRecord record = TestDatabase::sampleRecord(int(records.size()) + 1);
        // The list's size before appending, plus one, zero-padded to four digits: the first record
        // is "0001-2025", the seventh "0007-2025".
        record.certificateNumber = QStringLiteral("%1-2025").arg(records.size() + 1, 4, 10, QLatin1Char('0'));
        record.startDate = DayCount::fromDateTime(start);
        records << record;
    }
    return records;
}

// Ends today: 0003 and 0006 (any time of that start day); tomorrow: 0005; in 30 days: 0001; in 31: 0004;
// yesterday: 0002; 0007 has the zero date.
const QStringList due30{"0003-2025", "0006-2025", "0005-2025", "0001-2025"};

/// A command run in-process in the current folder at `now`: its exit code, and what it wrote.
int runCommand(const QStringList& arguments, QString* output, QString* errors, const QString& database = QString())
{
    // The streams write into the caller's strings and are flushed when they go out of scope at
    // return, so the caller reads complete text. An empty database leaves the tool to find its
    // file in the working folder.
    QTextStream out(output);
    QTextStream err(errors);
    CommandIo io(out, err);
    io.now = now;
    io.database = database;
    return Commands::run(arguments, io);
}

struct CommandCase
{
    // Used as the QTest row tag.
    const char* name;
    QStringList arguments;
    // In these rows 0 is success, 1 a refusal and 2 a usage error.
    int exitCode;
    QString message; // found in what the command wrote, standard output or error
    Effect effect;
};

/// The command a case runs: the first argument that is not --database or its value.
QString commandOf(const QStringList& arguments)
{
    // For example, {"index", "--database", server} gives "index"; empty arguments give an empty
    // string through value(0).
    const QStringList rest = DatabaseChoice::withoutDatabaseOption(arguments);
    return rest.value(0);
}

QList<CommandCase> commandCases()
{
    // Turned into text once for the messages that quote the version.
    const QString current = QString::number(Schema::currentVersion);
    // One character over the limit; the matching row expects "256 characters, more than 255".
    const QString tooLong(WorkshopIdentity::maxLength + 1, QLatin1Char('X'));
    // The live database still passes the full check and holds its 7 records.
    const Effect untouched = holds(live, liveRows);
    // The name initTestCase saved in the live database, which refused identity changes must leave
    // in place.
    const QString savedName = workshopIdentityValues().value(QStringLiteral("name"));
    // Each row gives a tag, the arguments, the exit code, a message to find in standard output or
    // error, and an effect checked afterwards in the row's folder. File names are the fixture's,
    // made by initTestCase. An empty message, as in the first certificate row, is found in any
    // output.
    return {
        {"init: a new file",
         {"init", "new.mdb"},
         0,
         "created ",
         allOf({holds("new.mdb", 0), atVersion("new.mdb", Schema::currentVersion)})},
        {"init: never over a file", {"init", live}, 1, "already exists", untouched},
        {"init: two files", {"init", "a.mdb", "b.mdb"}, 2, "usage: gpl-attest-db init [FILE]", absent("a.mdb")},

        {"index: a file made without it", {"index", "noindex.mdb"}, 0, "is current", holds("noindex.mdb", 2)},
        {"index: a server", {"index", "--database", server}, 1, "index works on a database file only", nothingMore()},
        {"index: no such file", {"index", "missing.mdb"}, 1, "missing.mdb", absent("missing.mdb")},

        {"upgrade: an older file",
         {"upgrade", "old.mdb"},
         0,
         "from version 1 to " + current,
         allOf({atVersion("old.mdb", Schema::currentVersion), atVersion("old.mdb.before-upgrade-" + stamp, 1)})},
        {"upgrade: a current file",
         {"upgrade"},
         0,
         "is already at version " + current,
         absent("gpl_database.mdb.before-upgrade-" + stamp)},
        {"upgrade: a newer file",
         {"upgrade", "newer.mdb"},
         1,
         "made by a newer program",
         allOf({atVersion("newer.mdb", Schema::currentVersion + 1), absent("newer.mdb.before-upgrade-" + stamp)})},

        {"certificate", {"certificate", "0003-2025", "out.pdf"}, 0, "", startsWith("out.pdf", "%PDF-")},
        {"certificate: the identity never saved",
         {"certificate", "1-2020", "out.pdf", "--database", "backup.mdb"},
         1,
         "No certificate until the workshop identity is saved (missing: Installer's name, Name in Arabic, Approval "
         "number, Town)",
         absent("out.pdf")},
        {"certificate: a number no record has",
         {"certificate", "404-2020", "out.pdf"},
         1,
         "no record with the number 404-2020",
         absent("out.pdf")},
        {"certificate: no file name",
         {"certificate", "0003-2025"},
         2,
         "usage: gpl-attest-db certificate",
         nothingMore()},

        {"identity: set a key",
         {"identity", "name=ATELIER ESSAI"},
         0,
         "name=ATELIER ESSAI",
         identityName("ATELIER ESSAI", true)},
        {"identity: read", {"identity"}, 0, "approval=N 12/GPL.C/2021\n", identityName(savedName, true)},
        {"identity: unknown key",
         {"identity", "name=A", "colour=red"},
         1,
         "unknown identity key \"colour\"",
         identityName(savedName, true)},
        {"identity: too long",
         {"identity", "name=" + tooLong},
         1,
         "name \"Installer's name\" (page 1, after \"Nous soussignons M.\" and under \"L'INSTALLATEUR\"): 256 "
         "characters, more than 255: the value is refused; nothing was changed",
         identityName(savedName, true)},

        // The copies of the 40 days before, and two of January: the 30 newest stay, and each month's newest.
        {"backup: today's copy, then the rotation",
         {"backup"},
         0,
         "removed " + backupCopy(QDate(2026, 2, 12)),
         allOf({holds(backupCopy(QDate(2026, 3, 14)), liveRows), exists(backupCopy(QDate(2026, 2, 13))),
                absent(backupCopy(QDate(2026, 2, 12))), absent(backupCopy(QDate(2026, 2, 2))),
                exists(backupCopy(QDate(2026, 1, 10))), absent(backupCopy(QDate(2026, 1, 5)))})},
        {"backup: into a file",
         {"backup", "copy.mdb"},
         0,
         "backed up 7 records to copy.mdb",
         allOf({holds("copy.mdb", liveRows), absent(backupCopy(QDate(2026, 3, 14)))})},
        {"backup: a server",
         {"backup", "--database", server},
         1,
         "backup works on a database file only",
         absent("backups/gpl_database-2026-03-14.mdb")},
        {"backup: two files", {"backup", "a.mdb", "b.mdb"}, 2, "usage: gpl-attest-db backup", absent("a.mdb")},

        {"verify", {"verify"}, 0, ": ok, version " + current + ", 7 records", nothingMore()},
        {"verify: an older file", {"verify", "old.mdb"}, 0, ": ok, version 1, 2 records", nothingMore()},
        {"verify: not a database", {"verify", "notadb.mdb"}, 1, "notadb.mdb", nothingMore()},
        {"verify: a server",
         {"verify", "--database", server},
         1,
         "verify works on a database file only",
         nothingMore()},

        {"restore",
         {"restore", "backup.mdb"},
         0,
         "restored 2 records from backup.mdb",
         allOf({holds(live, 2), holds("gpl_database.mdb.before-restore-" + stamp, liveRows)})},
        {"restore: not a backup",
         {"restore", "notadb.mdb"},
         1,
         "the backup cannot be restored",
         allOf({untouched, absent("gpl_database.mdb.before-restore-" + stamp)})},
        {"restore: a server",
         {"restore", "backup.mdb", "--database", server},
         1,
         "restore works on a database file only",
         nothingMore()},

        {"export: CSV", {"export", "out.csv"}, 0, "exported 7 records to out.csv", textLines("out.csv", 8)},
        {"export: Excel", {"export", "out.xlsx"}, 0, "exported 7 records to out.xlsx", startsWith("out.xlsx", "PK")},
        {"export: one day",
         {"export", "out.csv", "--from", "15/03/2025", "--to", "15/03/2025"},
         0,
         "exported 2 records",
         textLines("out.csv", 3)},
        {"export: impossible date",
         {"export", "out.csv", "--from", "31/02/2026"},
         1,
         "impossible date \"31/02/2026\"",
         absent("out.csv")},
        {"export: from after to",
         {"export", "out.csv", "--from", "02/01/2026", "--to", "01/01/2026"},
         1,
         "--from is after --to",
         absent("out.csv")},

        {"import: dry run", {"import", "backup.csv"}, 0, "would import 2 records", untouched},
        {"import: apply", {"import", "backup.csv", "--apply"}, 0, "imported 2 records", holds(live, liveRows + 2)},
        {"import: a refused line", {"import", "refused.csv", "--apply"}, 1, "refused.csv:2: refused", untouched},
        {"import: --strict, every value whole",
         {"import", "backup.csv", "--apply", "--strict"},
         0,
         "imported 2 records",
         holds(live, liveRows + 2)},
        {"import: unknown option", {"import", "backup.csv", "--force"}, 2, "usage: gpl-attest-db import", untouched},

        {"copy to a new file", {"copy", live, "new.mdb"}, 0, "copied 7 records", holds("new.mdb", liveRows)},
        {"copy onto records", {"copy", live, "backup.mdb"}, 1, "already holds records", holds("backup.mdb", 2)},
        {"copy onto records with --append",
         {"copy", live, "backup.mdb", "--append"},
         0,
         "copied 7 records",
         holds("backup.mdb", liveRows + 2)},
        {"copy: one database", {"copy", live}, 2, "usage: gpl-attest-db copy", nothingMore()},

        {"due: the next 30 days",
         {"due"},
         0,
         "guarantees ending from 14/03/2026 to 13/04/2026: 4 records",
         listsNumbers(due30)},
        {"due: today only",
         {"due", "--days", "0"},
         0,
         "to 14/03/2026: 2 records",
         listsNumbers({"0003-2025", "0006-2025"})},
        {"due: 31 days",
         {"due", "--days", "31"},
         0,
         "to 14/04/2026: 5 records",
         listsNumbers(QStringList(due30) << "0004-2025")},
        {"due: negative days",
         {"due", "--days", "-1"},
         1,
         "--days takes a whole number of days from 0 to 3650",
         nothingMore()},
        {"due: not a number", {"due", "--days", "3O"}, 1, "not \"3O\"", nothingMore()},
        {"due: beyond ten years", {"due", "--days", "3651"}, 1, "from 0 to 3650", nothingMore()},
        {"due: no number", {"due", "--days"}, 2, "usage: gpl-attest-db due [--days N]", nothingMore()},
        {"due: no such database", {"due", "--database", "missing.mdb"}, 1, "missing.mdb", absent("missing.mdb")},

        // 0005-2025's owner was corrected once in the fixture; 0003-2025 was never changed.
        {"history: a corrected number",
         {"history", "0005-2025"},
         0,
         "Correction  record 5",
         prints(": " + TestDatabase::sampleRecord(5).owner)},
        {"history: never changed", {"history", "0003-2025"}, 0, "no correction or deletion kept", nothingMore()},
        {"history: no number", {"history"}, 2, "usage: gpl-attest-db history NUMBER", nothingMore()},
        {"history: no such database",
         {"history", "0005-2025", "--database", "missing.mdb"},
         1,
         "missing.mdb",
         absent("missing.mdb")},

        {"no command", {}, 2, "gpl-attest-db due [--days N]", nothingMore()},
        {"unknown command", {"frob"}, 2, "unknown command \"frob\"", nothingMore()},
        {"help", {"--help"}, 0, "gpl-attest-db copy SOURCE TARGET [--append]", nothingMore()},
        {"a command's help", {"export", "--help"}, 0, "usage: gpl-attest-db export FILE.csv", nothingMore()},
    };
}

/// The man page's synopsis line of a command (".BI export \" FILE.csv\" ...") as plain text: the macro's
/// arguments joined as troff joins them for the alternating fonts, without font changes and escapes.
QString plainSynopsis(const QString& line)
{
    // Everything after the first space is the macro's arguments; the macro name itself is dropped.
    QString rest = line.section(QLatin1Char(' '), 1);
    QString text;
    // Arguments are joined with nothing between them, as troff joins them under alternating fonts.
    // A quoted one keeps its inner spaces, so `export " FILE.csv"` gives "export FILE.csv".
    for (qsizetype i = 0; i < rest.size();) {
        if (rest.at(i) == QLatin1Char(' ')) {
            ++i;
        } else if (rest.at(i) == QLatin1Char('"')) {
            const qsizetype end = rest.indexOf(QLatin1Char('"'), i + 1);
            // An unterminated quote takes the rest of the line and ends the loop.
            text += rest.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? rest.size() : end + 1;
        } else {
            qsizetype end = rest.indexOf(QLatin1Char(' '), i);
            end = end < 0 ? rest.size() : end;
            text += rest.mid(i, end - i);
            i = end;
        }
    }
    // Matches a backslash, f and one of B, I, R or P: the font changes.
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    // \- becomes a plain hyphen and the \& zero-width marks go; simplified() then folds any run of
    // spaces into one.
    text.remove(font).replace(QStringLiteral("\\-"), QStringLiteral("-")).remove(QStringLiteral("\\&"));
    return text.simplified();
}

/// The commands a man page describes: the synopsis line after each ".TP" of its section of commands (COMMANDS,
/// or COMMANDES in French).
QStringList manPageSynopses(const QString& path, const QString& section)
{
    QFile file(path);
    // A missing page gives an empty list, which then fails the comparison by lacking every form of
    // the table.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList synopses;
    bool inCommands = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each .SH line switches the section, and only a heading written exactly as ".SH " plus
        // section turns collecting on. The line after every .TP in that section is taken as a
        // synopsis.
        if (lines.at(i).startsWith(QLatin1String(".SH ")))
            inCommands = lines.at(i) == QStringLiteral(".SH ") + section;
        else if (inCommands && lines.at(i) == QLatin1String(".TP") && i + 1 < lines.size())
            synopses << plainSynopsis(lines.at(i + 1));
    }
    return synopses;
}

/// Each command's forms as the table gives them: "NAME ARGUMENTS".
QStringList tableSynopses()
{
    QStringList synopses;
    // One entry per form; trimmed so that a form with no arguments gives the bare name.
    for (const Command& command : Commands::all()) {
        for (const QString& form : Commands::formsOf(command))
            synopses << (command.name + QLatin1Char(' ') + form).trimmed();
    }
    return synopses;
}

/// A copy of folder's files and subfolders into target.
bool copyFolder(const QString& folder, const QString& target)
{
    // Only files are listed, hidden ones included, and each gets its folder made with mkpath. An
    // empty subfolder is not copied.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = QDir(target).filePath(QDir(folder).relativeFilePath(source));
        // QFile::copy does not overwrite, so the target is expected to be a fresh folder.
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(source, copy))
            return false;
    }
    return true;
}

} // namespace

// Lets Effect be a column of QTest data and go through QFETCH.
Q_DECLARE_METATYPE(Effect)

/// Every command of the companion tool run in-process, as a table of arguments, exit code, message and effect; and
/// the tool's help and man page held to the command table.
class TestCommandTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyCommand_data();
    void everyCommand();
    void everyCommandHasASuccessAndARefusal();
    void commandsOnAServer_data();
    void commandsOnAServer();
    void helpAndManPageNameTheTablesCommands_data();
    void helpAndManPageNameTheTablesCommands();
    void pagesAreDrawnOnlyForTheCommandsThatDrawThem_data();
    void pagesAreDrawnOnlyForTheCommandsThatDrawThem();

private:
    // Given as HOME so the tool cannot reach a database named in the user's own settings.
    QTemporaryDir m_home;
    // Built once; each row works on a copy, so no row's changes reach another.
    QTemporaryDir m_fixture;
};

void TestCommandTable::initTestCase()
{
    QVERIFY(m_home.isValid() && m_fixture.isValid());
    // No database of the machine's settings or environment: the rule finds the working folder's file.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // Unset so that neither the XDG folders nor GPL_ATTEST_DATABASE can name a database outside
    // the working folder.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("GPL_ATTEST_DATABASE");

    const QDir fixture(m_fixture.path());
    DbError error;
    // error is captured by reference, so the QVERIFY2 that follows prints whichever step failed.
    // The count of failed records is not checked here.
    const auto makeDatabase = [&](const QString& name, const QList<AttestationRecord>& records) {
        SqlCipherStore store(fixture.filePath(name));
        int failed = -1;
        return DatabaseFile::create(fixture.filePath(name), SqlCipherStore::password(), &error) &&
               store.insertAll(records, {}, {}, &failed, &error);
    };
    // Opens only an existing file, then runs raw SQL on it.
    const auto exec = [&](const QString& name, const QString& sql) {
        Connection connection;
        return connection.open(fixture.filePath(name), SqlCipherStore::password(), Connection::OpenMode::ExistingOnly,
                               &error) &&
               connection.exec(sql, &error);
    };

    const QList<AttestationRecord> records = dueRecords();
    // Keeps the rows' counts of 7 in step with the records made.
    QCOMPARE(records.size(), liveRows);
    const QList<AttestationRecord> two{TestDatabase::sampleRecord(1), TestDatabase::sampleRecord(2)};
    // The UPDATE that follows changes Appart for 0005-2025, so the history row expects OWNER 5,
    // sampleRecord(5)'s owner, in its output.
    QVERIFY2(makeDatabase(live, records), qPrintable(error.text()));
    // One correction, which the database keeps in its history.
    QVERIFY2(exec(live, QStringLiteral("UPDATE %1 SET Appart = 'PROPRIETAIRE CORRIGE' WHERE Cincere = '0005-2025'")
                            .arg(Schema::tableName)),
             qPrintable(error.text()));
    // The workshop saved its identity in the live database; the other files have none.
    {
        // In its own block so this store is released before the next files are made.
        SqlCipherStore store(fixture.filePath(live));
        QVERIFY2(saveWorkshopIdentity(store, &error), qPrintable(error.text()));
    }
    // Two records and no saved identity: the certificate row that names it with --database expects
    // the refusal about the unsaved identity.
    QVERIFY2(makeDatabase(QStringLiteral("backup.mdb"), two), qPrintable(error.text()));
    // Made with the index and then stripped of it, for the index and holds checks.
    QVERIFY2(makeDatabase(QStringLiteral("noindex.mdb"), two) &&
                 exec(QStringLiteral("noindex.mdb"), TestDatabase::dropSearchIndexSql()),
             qPrintable(error.text()));
    // As made before the identity and the versions.
    QVERIFY2(
        makeDatabase(QStringLiteral("old.mdb"), two) &&
            exec(QStringLiteral("old.mdb"), QStringLiteral("DROP TABLE Workshop_Identity; PRAGMA user_version = 0;")),
        qPrintable(error.text()));
    // One version above the current one, which upgrade must refuse and leave unchanged.
    QVERIFY2(makeDatabase(QStringLiteral("newer.mdb"), two) &&
                 exec(QStringLiteral("newer.mdb"),
                      QStringLiteral("PRAGMA user_version = %1;").arg(Schema::currentVersion + 1)),
             qPrintable(error.text()));
    // Plain text, for the verify and restore rows that expect a refusal.
    QFile notADatabase(fixture.filePath(QStringLiteral("notadb.mdb")));
    QVERIFY(notADatabase.open(QIODevice::WriteOnly) && notADatabase.write("not a database\n") > 0);
    notADatabase.close();

    // Two records to import, and the same file with impossible dates.
    {
        // backup.mdb is exported to CSV so the import rows have two records to read.
        SqlCipherStore store(fixture.filePath(QStringLiteral("backup.mdb")));
        qint64 written = 0;
        QString message;
        QVERIFY2(RecordExport::exportStore(store, fixture.filePath(QStringLiteral("backup.csv")), {}, {}, &written,
                                           &message),
                 qPrintable(message));
        QCOMPARE(written, 2);
    }
    QFile csv(fixture.filePath(QStringLiteral("backup.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray refused = csv.readAll().replace("15/01/2020", "31/02/2020");
    QFile refusedCsv(fixture.filePath(QStringLiteral("refused.csv")));
    QVERIFY(refusedCsv.open(QIODevice::WriteOnly) && refusedCsv.write(refused) == refused.size());
    refusedCsv.close();

    // Daily copies of the 40 days before today, and two of January.
    QVERIFY(fixture.mkpath(QStringLiteral("backups")));
    // Copies for the 40 days before 2026-03-14 (2026-03-13 back to 2026-02-02), plus 2026-01-05
    // and 2026-01-10. After today's copy, the 30 newest run from 2026-03-14 back to 2026-02-13, so
    // 2026-02-12 is the first removed. In January only 2026-01-10, that month's newest, stays.
    QList<QDate> days{QDate(2026, 1, 5), QDate(2026, 1, 10)};
    for (int d = 1; d <= 40; ++d)
        days << now.date().addDays(-d);
    // Empty files are enough, since the backup row only checks which names exist afterwards.
    for (const QDate& day : std::as_const(days)) {
        QFile copy(fixture.filePath(backupCopy(day)));
        QVERIFY(copy.open(QIODevice::WriteOnly));
    }
}

void TestCommandTable::everyCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Effect>("effect");
    // The same table as everyCommandHasASuccessAndARefusal reads, so both slots see every row.
    for (const CommandCase& c : commandCases())
        QTest::newRow(c.name) << c.arguments << c.exitCode << c.message << c.effect;
}

void TestCommandTable::everyCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(Effect, effect);
    // A fresh folder for each row, removed when the function returns.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(copyFolder(m_fixture.path(), folder.path()));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));

    QString output;
    QString errors;
    const int status = runCommand(arguments, &output, &errors);
    // Evaluated while the row's folder is still current, because effects use relative names and
    // identityName opens `live`.
    const QString problem = effect(output);
    // Restored before any check, since a failing QVERIFY2 returns at once and would leave the
    // process in a folder deleted at the end of the function.
    QDir::setCurrent(previous);

    const QString written = output + errors;
    QVERIFY2(status == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(status).arg(written)));
    QVERIFY2(written.contains(message), qPrintable(written));
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("\n") + written));
    // A usage error is told on standard error, and a failure says why there; only a success writes its result.
    if (exitCode != 0)
        QVERIFY2(output.isEmpty() && !errors.isEmpty(), qPrintable(written));
}

void TestCommandTable::everyCommandHasASuccessAndARefusal()
{
    QSet<QString> succeeded;
    QSet<QString> refused;
    for (const CommandCase& c : commandCases())
        (c.exitCode == 0 ? succeeded : refused) << commandOf(c.arguments);
    // A command added to the table without both kinds of row fails here.
    for (const Command& command : Commands::all()) {
        QVERIFY2(succeeded.contains(command.name), qPrintable(command.name + QStringLiteral(": no row that succeeds")));
        QVERIFY2(refused.contains(command.name), qPrintable(command.name + QStringLiteral(": no row that is refused")));
    }
}

void TestCommandTable::commandsOnAServer_data()
{
    QTest::addColumn<bool>("withTables");  // the database made ready by init, else empty
    QTest::addColumn<bool>("withRecords"); // holding the guarantees ending around today
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("listed"); // the numbers due lists, in order

    const QString current = QString::number(Schema::currentVersion);
    QTest::newRow("init an empty database")
        << false << false << QStringList{"init"} << 0 << "created the tables on PostgreSQL" << QStringList();
    QTest::newRow("init over its tables")
        << true << true << QStringList{"init"} << 1 << "already exists" << QStringList();
    QTest::newRow("upgrade a current database")
        << true << false << QStringList{"upgrade"} << 0 << " is already at version " + current << QStringList();
    QTest::newRow("due") << true << true << QStringList{"due"} << 0 << ": 4 records" << due30;
    QTest::newRow("due before init") << false << false << QStringList{"due"} << 1 << "PostgreSQL" << QStringList();
}

void TestCommandTable::commandsOnAServer()
{
    QFETCH(bool, withTables);
    QFETCH(bool, withRecords);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QStringList, listed);
    GPL_REQUIRE_POSTGRESQL();
    // The Schema content is what the withTables column describes as the database made ready by
    // init; Nothing leaves it empty.
    PgTestDatabase database(withTables ? PgTestDatabase::Content::Schema : PgTestDatabase::Content::Nothing);
    QVERIFY2(database.isValid(), qPrintable(database.problem()));
    DbError error;
    if (withRecords) {
        // The records go in through a store made from the same connection string the command then
        // receives.
        const std::unique_ptr<Store> store = DatabaseChoice::makeStore(database.conninfo());
        int failed = -1;
        QVERIFY2(store->insertAll(dueRecords(), {}, {}, &failed, &error), qPrintable(error.text()));
    }

    QString output;
    QString errors;
    const int status = runCommand(arguments, &output, &errors, database.conninfo());
    QVERIFY2(status == exitCode, qPrintable(QStringLiteral("exit %1: %2%3").arg(status).arg(output, errors)));
    QVERIFY2((output + errors).contains(message), qPrintable(output + errors));
    // For rows with an empty list, this also requires standard output to have no line after its
    // first.
    QCOMPARE(listsNumbers(listed)(output), QString());
    // Whatever the command did, the database ends at the current structure, or stays without one.
    const std::unique_ptr<Store> store = DatabaseChoice::makeStore(database.conninfo());
    int version = 0;
    const bool read = store->readSchemaVersion(&version, &error);
    // The database must be at the current version exactly when it had tables or the command
    // succeeded. "init an empty database" must therefore leave it current, while "due before init"
    // must leave it without a readable current version.
    QCOMPARE(read && version == Schema::currentVersion, withTables || exitCode == 0);
}

void TestCommandTable::helpAndManPageNameTheTablesCommands_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QStringList>("synopses");
    for (const bool french : {false, true}) {
        // Switches the tool's language for this run of --help.
        useToolFrench(french);
        QString help;
        QTextStream out(&help);
        QString errors;
        QTextStream err(&errors);
        CommandIo io(out, err);
        QCOMPARE(Commands::run({QStringLiteral("--help")}, io), 0);
        // --help: one line per form, "  gpl-attest-db NAME ARGUMENTS".
        QStringList helpLines;
        for (const QString& line : help.split(QLatin1Char('\n'))) {
            // The prefix is 16 characters, two spaces, "gpl-attest-db" and a space, so mid(16)
            // leaves "NAME ARGUMENTS".
            if (line.startsWith(QLatin1String("  gpl-attest-db ")))
                helpLines << line.mid(16).trimmed();
        }
        QTest::addRow("--help%s", french ? ", French" : "") << french << helpLines;
    }
    // Back to English so that the man page rows, and the slots after this one, start from English.
    useToolFrench(false);
    QTest::newRow("man page") << false << manPageSynopses(QStringLiteral(GPL_MAN_PAGE), QStringLiteral("COMMANDS"));
    QTest::newRow("French man page") << true
                                     << manPageSynopses(QStringLiteral(GPL_MAN_PAGE_FR), QStringLiteral("COMMANDES"));
}

void TestCommandTable::helpAndManPageNameTheTablesCommands()
{
    QFETCH(bool, french);
    QFETCH(QStringList, synopses);
    // The forms in the page's language: the French page writes the French help's arguments.
    useToolFrench(french);
    // The table's forms are read under the row's language, then the language goes back to English
    // before any comparison.
    QStringList expected = tableSynopses();
    useToolFrench(false);
    // Both lists are sorted, so order does not matter; joined into one string, a mismatch prints
    // both lists whole.
    expected.sort();
    synopses.sort();
    // Each command with its arguments as the table writes them: none missing, none that the table lacks.
    QCOMPARE(synopses.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
}

void TestCommandTable::pagesAreDrawnOnlyForTheCommandsThatDrawThem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("drawsPages");
    QTest::newRow("certificate") << QStringList{"certificate", "1-2020", "out.pdf"} << true;
    QTest::newRow("identity after --database") << QStringList{"--database", "a.mdb", "identity"} << true;
    QTest::newRow("import, which measures each row") << QStringList{"import", "in.csv", "--apply"} << true;
    // A command's name given as the --database value, or as a file argument in the next row, must
    // not count as that command.
    QTest::newRow("a database named like a command")
        << QStringList{"--database", "certificate", "export", "out.csv"} << false;
    QTest::newRow("a file named like a command") << QStringList{"export", "identity"} << false;
    QTest::newRow("nothing") << QStringList{} << false;
}

void TestCommandTable::pagesAreDrawnOnlyForTheCommandsThatDrawThem()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, drawsPages);
    // Answered from the arguments alone; no command is run.
    QCOMPARE(Commands::drawsPages(arguments), drawsPages);
}

// Expands to a main() that sets the offscreen platform, a French locale and the Africa/Algiers
// time zone before running this class.
GPL_TEST_MAIN(TestCommandTable)
#include "TestCommandTable.moc"
