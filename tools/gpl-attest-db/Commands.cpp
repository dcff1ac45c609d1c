#include "Commands.h"

#include "CommandHandlers.h"
#include "store/DatabaseChoice.h"

namespace Commands {

namespace {

const QString program = QStringLiteral("gpl-attest-db");

QString formLine(const Command& command, const QString& form)
{
    return form.isEmpty() ? QStringLiteral("%1 %2").arg(program, command.name)
                          : QStringLiteral("%1 %2 %3").arg(program, command.name, form);
}

// The summary under a command's forms, indented and folded to stay within a terminal's 80 columns.
QString summaryLines(const Command& command)
{
    const QString indent = QStringLiteral("      ");
    QString text;
    QString line = indent;
    for (const QString& word : command.summary.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
            text += line + QLatin1Char('\n');
            line = indent;
        }
        line += (line.size() > indent.size() ? QStringLiteral(" ") : QString()) + word;
    }
    return text + line + QLatin1Char('\n');
}

} // namespace

const QList<Command>& all()
{
    static const QList<Command> table{
        {QStringLiteral("init"),
         {QStringLiteral("[FILE]")},
         QStringLiteral("create a new database with its table and search index (never over an existing file), "
                        "or the tables on a server's empty database"),
         &initCommand},
        {QStringLiteral("index"),
         {QStringLiteral("[FILE]")},
         QStringLiteral("build the search index of a database file made without it"),
         &indexCommand},
        {QStringLiteral("upgrade"),
         {QStringLiteral("[FILE]")},
         QStringLiteral("bring a database made by an older program to the current structure (a file after a "
                        "checked copy beside it)"),
         &upgradeCommand},
        {QStringLiteral("certificate"),
         {QStringLiteral("NUMBER FILE.pdf")},
         QStringLiteral("write the certificate of a number as a PDF file, without a window"),
         &certificateCommand,
         true},
        {QStringLiteral("identity"),
         {QStringLiteral("[KEY=VALUE ...]")},
         QStringLiteral("print the workshop identity, or set keys together (all or none)"),
         &identityCommand,
         true},
        {QStringLiteral("backup"),
         {QStringLiteral("[FILE]")},
         QStringLiteral("copy the database file and check the copy: today's copy in backups/ followed by the "
                        "rotation, or into FILE"),
         &backupCommand},
        {QStringLiteral("verify"),
         {QStringLiteral("[FILE]")},
         QStringLiteral("check a database file or a backup (key, integrity, table, search index) and name its "
                        "version"),
         &verifyCommand},
        {QStringLiteral("restore"),
         {QStringLiteral("BACKUP")},
         QStringLiteral("write a checked backup's records into the database file, keeping the file as it was "
                        "beside it"),
         &restoreCommand},
        {QStringLiteral("export"),
         {QStringLiteral("FILE.csv|FILE.xlsx [--from DD/MM/YYYY] [--to DD/MM/YYYY]")},
         QStringLiteral("write the records, newest first, as a CSV file or an Excel workbook"),
         &exportCommand},
        {QStringLiteral("import"),
         {QStringLiteral("FILE.csv [--apply] [--allow-duplicates] [--allow-empty] [--encoding NAME]")},
         QStringLiteral("check a CSV file's records and, with --apply, add them all or none"),
         &importCommand},
        {QStringLiteral("copy"),
         {QStringLiteral("SOURCE TARGET [--append]")},
         QStringLiteral("copy every record from one database to another, file or server, checked before it "
                        "commits"),
         &copyCommand},
        {QStringLiteral("due"),
         {QStringLiteral("[--days N]")},
         QStringLiteral("list the records whose guarantee ends from today to N days ahead (30 by default), "
                        "soonest first"),
         &dueCommand},
        {QStringLiteral("history"),
         {QStringLiteral("NUMBER")},
         QStringLiteral("print what each correction or deletion of the records with that certificate number "
                        "replaced, oldest first"),
         &historyCommand},
    };
    return table;
}

const Command* find(const QString& name)
{
    for (const Command& command : all()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QString helpText()
{
    QString text =
        QStringLiteral("usage: %1 COMMAND [ARGUMENT ...] [--database FILE-OR-URL]\n\ncommands:\n").arg(program);
    for (const Command& command : all()) {
        for (const QString& form : command.usage)
            text += QStringLiteral("  ") + formLine(command, form) + QLatin1Char('\n');
        text += summaryLines(command);
    }
    return text + QStringLiteral("\nevery command takes --database FILE-OR-URL; without it: GPL_ATTEST_DATABASE, else\n"
                                 "[Database] url= in the settings, else the program's file (gpl_database.mdb in the\n"
                                 "working directory if it is there, else in the data folder). A postgresql:// URL or\n"
                                 "key=value text is a server.\n");
}

QString usageOf(const Command& command)
{
    QString text;
    for (const QString& form : command.usage)
        text += (text.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) + formLine(command, form) +
                QLatin1Char('\n');
    return text;
}

int run(const QStringList& arguments, CommandIo& io)
{
    if (const QString database = DatabaseChoice::commandLineValue(arguments); !database.isEmpty())
        io.database = database;
    QStringList rest = DatabaseChoice::withoutDatabaseOption(arguments);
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
        if (!name.isEmpty())
            io.err << program << ": unknown command \"" << name << "\"\n";
        io.err << helpText();
        io.err.flush();
        return 2;
    }
    if (rest.contains(help)) {
        io.out << usageOf(*io.command) << summaryLines(*io.command);
        io.out.flush();
        return 0;
    }
    const int status = io.command->handler(rest, io);
    io.out.flush();
    io.err.flush();
    return status;
}

bool drawsPages(const QStringList& arguments)
{
    const QStringList rest = DatabaseChoice::withoutDatabaseOption(arguments);
    const Command* command = rest.isEmpty() ? nullptr : find(rest.first());
    return command && command->drawsPages;
}

} // namespace Commands
