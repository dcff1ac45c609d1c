#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

struct Command;

/// The tool's own texts: English in the code, in the user's language through the tool's catalogue. Command names,
/// option names, key=value lines, data rows and dates are read by scripts and stay as they are.
class Tool
{
    Q_DECLARE_TR_FUNCTIONS(Tool)
};

/// What a command gets besides its arguments: where it writes, the --database value and the time it runs at.
/// main gives it the process's own streams; a test gives it strings.
struct CommandIo
{
    CommandIo(QTextStream& output, QTextStream& errors) : out(output), err(errors) {}

    QTextStream& out;
    QTextStream& err;
    QString database; ///< the --database value; empty when none was given
    QDateTime now = QDateTime::currentDateTime();
    const Command* command = nullptr; ///< the row being run, set by Commands::run
};

/// A command's work: its arguments after its name (without --database) in, the exit code out (0 done, 1 failed
/// with one line on io.err saying why, 2 a wrong command line).
using CommandHandler = int (*)(const QStringList& arguments, CommandIo& io);

struct Command
{
    QString name;
    QList<const char*> usage; ///< each form's arguments, after "gpl-attest-db NAME"; a Tool text
    const char* summary;      ///< one line for --help; a Tool text
    CommandHandler handler;
    bool drawsPages = false; ///< measures or draws certificate pages: needs fonts and a paint system
};

/// The companion tool's commands, in the order --help lists them. A new command is one row of the table and
/// its handler (CommandHandlers.h).
namespace Commands {

const QList<Command>& all();
/// The row of that name; nullptr for none.
const Command* find(const QString& name);

/// The command's forms (its arguments after its name) in the user's language.
QStringList formsOf(const Command& command);

/// The whole usage, as --help prints it.
QString helpText();
/// "usage: ..." for one command's forms.
QString usageOf(const Command& command);

/// Runs a command line (without the program's name): takes out --database, answers --help, else runs the
/// named command's handler. An empty or unknown command prints the usage on io.err and gives 2.
int run(const QStringList& arguments, CommandIo& io);
/// Whether the command line names a command that draws pages (main then makes a QGuiApplication).
bool drawsPages(const QStringList& arguments);

} // namespace Commands
