/*
 * Gives the command handlers their shared ways of reporting and of reaching a database. fail
 * writes one line to io.err, led by the program's name, and returns 1. failOn puts the database's
 * description in front of the message unless the message already names it. usage returns 2 after
 * printing either the running command's forms or the whole help. chooseDatabase, openStore and
 * keepsFileBackups settle which database a command uses and whether it can; each reports on io.err
 * before it returns a failure.
 */
#include "CommandSupport.h"

#include "records/Store.h"

namespace CommandSupport {

const QString programName = QStringLiteral("gpl-attest-db");

int fail(CommandIo& io, const QString& message)
{
    // The program's name leads, untranslated, as in every tool's messages: scripts and logs look for it.
    io.err << programName << ": " << message << '\n';
    io.err.flush();
    // 1 is the "failed" exit code that handlers return unchanged.
    return 1;
}

QString about(const QString& name, const QString& message)
{
    //: A file or database's name, then what went wrong with it.
    return Tool::tr("%1: %2").arg(name, message);
}

int failOn(CommandIo& io, const DatabaseChoice& choice, const QString& message)
{
    const QString name = choice.description();
    // Adds the name only when it is absent, so a message that already holds it, such as an open
    // error naming the file, does not show the name twice.
    return fail(io, message.contains(name) ? message : about(name, message));
}

int usage(CommandIo& io)
{
    // io.command is set only once Commands::run has found the command; before that the whole help
    // is printed instead.
    if (io.command)
        io.err << Commands::usageOf(*io.command) << Tool::tr("(%1 --help lists every command)").arg(programName)
               << '\n';
    else
        io.err << Commands::helpText();
    io.err.flush();
    return 2;
}

DatabaseChoice chooseDatabase(const CommandIo& io, const QString& fileArgument)
{
    // An empty FILE argument falls back to the --database value and the default rule.
    // Creation::None means resolving never makes a database.
    return DatabaseChoice::resolve(fileArgument.isEmpty() ? io.database : fileArgument,
                                   DatabaseLocation::Creation::None);
}

std::unique_ptr<Store> openStore(CommandIo& io, const DatabaseChoice& choice)
{
    DbError error;
    // check runs before makeStore, so a choice that cannot be used fails without building a store;
    // its message is printed as check wrote it.
    if (!choice.check(&error)) {
        fail(io, error.text());
        return nullptr;
    }
    std::unique_ptr<Store> store = choice.makeStore();
    // An open failure goes through failOn, which names the database the rule chose.
    if (!store->open(&error)) {
        failOn(io, choice, error.text());
        return nullptr;
    }
    return store;
}

bool keepsFileBackups(CommandIo& io, const DatabaseChoice& choice)
{
    // Only databases with file backups pass; any other choice gets a message naming the running
    // command and the database's description.
    if (choice.capabilities().fileBackups)
        return true;
    fail(io, Tool::tr("%1 works on a database file only, not on %2: the server's own tools (pg_dump, "
                      "pg_restore) keep and check its copies; gpl-attest-db copy makes a file of it")
                 .arg(io.command ? io.command->name : QString(), choice.description()));
    return false;
}

} // namespace CommandSupport
