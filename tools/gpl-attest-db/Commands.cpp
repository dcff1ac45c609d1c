/*
 * Holds the tool's command table and the help and dispatch built on it. run moves --database into
 * io.database and answers --help or -h with the full help on standard output. It then looks the
 * first remaining word up with find and sets io.command before calling that row's handler, so
 * usage and keepsFileBackups can name the running command. The help lists each row's translated
 * forms through formLine, followed by its summary folded to 80 columns by summaryLines;
 * unbreakableWords keeps French punctuation on the same line as its word. drawsPages does the same
 * lookup without running anything, so main can choose its application type first.
 */
#include "Commands.h"

#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "store/DatabaseChoice.h"

namespace Commands {

namespace {

using CommandSupport::programName;

QString formLine(const Command& command, const QString& form)
{
    // An empty form gives "gpl-attest-db NAME" with no trailing space.
    return form.isEmpty() ? QStringLiteral("%1 %2").arg(programName, command.name)
                          : QStringLiteral("%1 %2 %3").arg(programName, command.name, form);
}

// The words of a text as a line breaks them: French sets a space before ':', ';', '!', '?' and '»' and after '«',
// and the sign must not begin or end a line apart from its word.
QStringList unbreakableWords(const QString& text)
{
    // These signs attach to the word before them; "«" attaches to the word after it.
    static const QStringList before{QStringLiteral(":"), QStringLiteral(";"), QStringLiteral("!"), QStringLiteral("?"),
                                    QStringLiteral("\u00bb")};
    QStringList words;
    bool glueNext = false;
    // Example: "a : b « c" gives ["a :", "b", "« c"]. The ':' joins "a", and "«" stays a word of
    // its own that takes "c". A sign at the very start of the text has nothing before it and stays
    // alone.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!words.isEmpty() && (glueNext || before.contains(word)))
            words.last() += QLatin1Char(' ') + word;
        else
            words << word;
        // Reset after every word, so only the word right after "«" is glued to it.
        glueNext = word == QStringLiteral("\u00ab");
    }
    return words;
}

// The summary under a command's forms, indented and folded to stay within a terminal's 80 columns.
QString summaryLines(const Command& command)
{
    const QString indent = QStringLiteral("      ");
    QString text;
    QString line = indent;
    for (const QString& word : unbreakableWords(Tool::tr(command.summary))) {
        // Breaks only when the line already holds a word. For example, 75 characters plus a space
        // and a 5-letter word make 81, so the word starts a new line. A single word longer than
        // the room still goes on a line by itself and runs past 80.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
            text += line + QLatin1Char('\n');
            line = indent;
        }
        // The space goes between words only, never straight after the indent.
        line += (line.size() > indent.size() ? QStringLiteral(" ") : QString()) + word;
    }
    // The last line is always added, even if it holds only the indent.
    return text + line + QLatin1Char('\n');
}

} // namespace

const QList<Command>& all()
{
    // Built once on the first call and never changed, so the pointers that find returns stay
    // valid. The rows' order is the order of the help. The optional fifth value sets drawsPages,
    // which is true here for certificate, identity and import.
    static const QList<Command> table{
        {QStringLiteral("init"),
         {QT_TRANSLATE_NOOP("Tool", "[FILE]")},
         QT_TRANSLATE_NOOP("Tool",
                           "create a new database with its table and search index (never over an existing file), "
                           "or the tables on a server's empty database"),
         &initCommand},
        {QStringLiteral("index"),
         {QT_TRANSLATE_NOOP("Tool", "[FILE]")},
         QT_TRANSLATE_NOOP("Tool", "build the search index of a database file made without it"),
         &indexCommand},
        {QStringLiteral("upgrade"),
         {QT_TRANSLATE_NOOP("Tool", "[FILE]")},
         QT_TRANSLATE_NOOP("Tool", "bring a database made by an older program to the current structure (a file after a "
                                   "checked copy beside it)"),
         &upgradeCommand},
        {QStringLiteral("certificate"),
         {QT_TRANSLATE_NOOP("Tool", "NUMBER FILE.pdf")},
         QT_TRANSLATE_NOOP("Tool", "write the certificate of a number as a PDF file, without a window"),
         &certificateCommand,
         true},
        {QStringLiteral("identity"),
         {QT_TRANSLATE_NOOP("Tool", "[KEY=VALUE ...]")},
         QT_TRANSLATE_NOOP("Tool", "print the workshop identity, or set keys together (all or none)"),
         &identityCommand,
         true},
        {QStringLiteral("backup"),
         {QT_TRANSLATE_NOOP("Tool", "[FILE]")},
         QT_TRANSLATE_NOOP("Tool",
                           "copy the database file and check the copy: today's copy in backups/ followed by the "
                           "rotation, or into FILE"),
         &backupCommand},
        {QStringLiteral("verify"),
         {QT_TRANSLATE_NOOP("Tool", "[FILE]")},
         QT_TRANSLATE_NOOP("Tool",
                           "check a database file or a backup (key, integrity, table, search index) and name its "
                           "version"),
         &verifyCommand},
        {QStringLiteral("restore"),
         {QT_TRANSLATE_NOOP("Tool", "BACKUP")},
         QT_TRANSLATE_NOOP("Tool",
                           "write a checked backup's records into the database file, keeping the file as it was "
                           "beside it"),
         &restoreCommand},
        {QStringLiteral("export"),
         {QT_TRANSLATE_NOOP("Tool", "FILE.csv|FILE.xlsx [--from DD/MM/YYYY] [--to DD/MM/YYYY]")},
         QT_TRANSLATE_NOOP("Tool", "write the records, newest first, as a CSV file or an Excel workbook"),
         &exportCommand},
        {QStringLiteral("import"),
         {QT_TRANSLATE_NOOP("Tool",
                            "FILE.csv [--apply] [--allow-duplicates] [--allow-empty] [--strict] [--encoding NAME]")},
         QT_TRANSLATE_NOOP("Tool", "check a CSV file's records and, with --apply, add them all or none; list the "
                                   "values the certificate will not print whole (--strict refuses them)"),
         &importCommand,
         true},
        {QStringLiteral("copy"),
         {QT_TRANSLATE_NOOP("Tool", "SOURCE TARGET [--append]")},
         QT_TRANSLATE_NOOP("Tool", "copy every record from one database to another, file or server, checked before it "
                                   "commits"),
         &copyCommand},
        {QStringLiteral("due"),
         {QT_TRANSLATE_NOOP("Tool", "[--days N]")},
         QT_TRANSLATE_NOOP("Tool", "list the records whose guarantee ends from today to N days ahead (30 by default), "
                                   "soonest first"),
         &dueCommand},
        {QStringLiteral("history"),
         {QT_TRANSLATE_NOOP("Tool", "NUMBER")},
         QT_TRANSLATE_NOOP("Tool", "print what each correction or deletion of the records with that certificate number "
                                   "replaced, oldest first"),
         &historyCommand},
    };
    return table;
}

const Command* find(const QString& name)
{
    // A linear search that returns the first row with that name; no row has an empty name, so an
    // empty name gives nullptr.
    for (const Command& command : all()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QStringList formsOf(const Command& command)
{
    QStringList forms;
    // The forms are marked with QT_TRANSLATE_NOOP in the "Tool" context and translated here, when
    // they are shown.
    for (const char* form : command.usage)
        forms << Tool::tr(form);
    return forms;
}

QString helpText()
{
    // The general usage line, then every command's forms and summary in table order.
    QString text =
        Tool::tr("usage: %1 COMMAND [ARGUMENT ...] [--database FILE-OR-URL]\n\ncommands:\n").arg(programName);
    for (const Command& command : all()) {
        for (const QString& form : formsOf(command))
            text += QStringLiteral("  ") + formLine(command, form) + QLatin1Char('\n');
        text += summaryLines(command);
    }
    //: Folded by hand to stay within 80 columns.
    return text + Tool::tr("\nevery command takes --database FILE-OR-URL; without it: GPL_ATTEST_DATABASE, else\n"
                           "[Database] url= in the settings, else the program's file (gpl_database.mdb in the\n"
                           "working directory if it is there, else in the data folder). A postgresql:// URL or\n"
                           "key=value text is a server.\n");
}

QString usageOf(const Command& command)
{
    // The other forms line up under the first, whatever the length of the translated word.
    //: Before the command's first form; the other forms are indented to the same width.
    const QString lead = Tool::tr("usage: ");
    QString text;
    for (const QString& form : formsOf(command))
        text += (text.isEmpty() ? lead : QString(lead.size(), QLatin1Char(' '))) + formLine(command, form) +
                QLatin1Char('\n');
    return text;
}

int run(const QStringList& arguments, CommandIo& io)
{
    // Only a non-empty value replaces io.database, so a value already set on io is kept otherwise.
    if (const QString database = DatabaseChoice::commandLineValue(arguments); !database.isEmpty())
        io.database = database;
    QStringList rest = DatabaseChoice::withoutDatabaseOption(arguments);
    // The first word left after --database is removed is the command's name; the rest are its
    // arguments.
    const QString name = rest.isEmpty() ? QString() : rest.takeFirst();
    const QString help = QStringLiteral("--help");
    // Asked for: on standard output, and a success; after a wrong command line: on standard error.
    if (name == help || name == QLatin1String("-h")) {
        io.out << helpText();
        io.out.flush();
        return 0;
    }
    io.command = find(name);
    if (!io.command) {
        // An empty command line prints the help without the "unknown command" line; both cases are
        // wrong command lines and return 2.
        if (!name.isEmpty())
            io.err << programName << ": " << Tool::tr("unknown command \"%1\"").arg(name) << '\n';
        io.err << helpText();
        io.err.flush();
        return 2;
    }
    // --help anywhere among a known command's arguments prints just that command's usage and
    // summary, and runs nothing.
    if (rest.contains(help)) {
        io.out << usageOf(*io.command) << summaryLines(*io.command);
        io.out.flush();
        return 0;
    }
    // Both streams are flushed after the handler, so anything still buffered is written before the
    // exit code is returned.
    const int status = io.command->handler(rest, io);
    io.out.flush();
    io.err.flush();
    return status;
}

bool drawsPages(const QStringList& arguments)
{
    // Does find's lookup on the arguments with --database removed; an empty or unknown command
    // draws no pages.
    const QStringList rest = DatabaseChoice::withoutDatabaseOption(arguments);
    const Command* command = rest.isEmpty() ? nullptr : find(rest.first());
    return command && command->drawsPages;
}

} // namespace Commands
