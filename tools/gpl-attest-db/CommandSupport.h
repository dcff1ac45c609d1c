#pragma once

#include "Commands.h"
#include "store/DatabaseChoice.h"

#include <QString>

#include <memory>

class Store;

/// What the command handlers share: their messages, and the database they work on.
namespace CommandSupport {

extern const QString programName;

/// "NAME: message" in the user's language: what went wrong with a file or a database.
QString about(const QString& name, const QString& message);
/// "gpl-attest-db: message" on io.err; gives 1.
int fail(CommandIo& io, const QString& message);
/// The same for a failure on a database, which the message names: the user may not know which one the rule chose.
int failOn(CommandIo& io, const DatabaseChoice& choice, const QString& message);
/// The running command's usage on io.err; gives 2.
int usage(CommandIo& io);

/// The database a command works on, by the program's own rule: its FILE argument, else --database, the
/// environment, the settings and the program's file. Only init makes a database.
DatabaseChoice chooseDatabase(const CommandIo& io, const QString& fileArgument = QString());
/// A store on the chosen database, opened; nullptr after saying why not.
std::unique_ptr<Store> openStore(CommandIo& io, const DatabaseChoice& choice);
/// False, after saying why, when the database is not one whose file this program copies, checks and restores.
bool keepsFileBackups(CommandIo& io, const DatabaseChoice& choice);

} // namespace CommandSupport
