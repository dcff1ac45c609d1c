#include "CommandSupport.h"

#include "records/Store.h"

namespace CommandSupport {

int fail(CommandIo& io, const QString& message)
{
    io.err << "gpl-attest-db: " << message << '\n';
    io.err.flush();
    return 1;
}

int failOn(CommandIo& io, const DatabaseChoice& choice, const QString& message)
{
    const QString name = choice.description();
    return fail(io, message.contains(name) ? message : QStringLiteral("%1: %2").arg(name, message));
}

int usage(CommandIo& io)
{
    if (io.command)
        io.err << Commands::usageOf(*io.command) << "(gpl-attest-db --help lists every command)\n";
    else
        io.err << Commands::helpText();
    io.err.flush();
    return 2;
}

DatabaseChoice chooseDatabase(const CommandIo& io, const QString& fileArgument)
{
    return DatabaseChoice::resolve(fileArgument.isEmpty() ? io.database : fileArgument,
                                   DatabaseLocation::Creation::None);
}

std::unique_ptr<Store> openStore(CommandIo& io, const DatabaseChoice& choice)
{
    DbError error;
    if (!choice.check(&error)) {
        fail(io, error.text());
        return nullptr;
    }
    std::unique_ptr<Store> store = choice.makeStore();
    if (!store->open(&error)) {
        failOn(io, choice, error.text());
        return nullptr;
    }
    return store;
}

bool keepsFileBackups(CommandIo& io, const DatabaseChoice& choice)
{
    if (choice.capabilities().fileBackups)
        return true;
    fail(io, QStringLiteral("%1 works on a database file only, not on %2: the server's own tools (pg_dump, "
                            "pg_restore) keep and check its copies; gpl-attest-db copy makes a file of it")
                 .arg(io.command ? io.command->name : QString(), choice.description()));
    return false;
}

} // namespace CommandSupport
