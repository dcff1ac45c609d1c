/*
 * Declares one handler for each row of the command table in Commands.cpp. Each handler takes the
 * arguments after the command's name, with --database already removed, and returns an exit code: 0
 * done, 1 failed, 2 a wrong command line.
 */
#pragma once

#include "Commands.h"

// One function per row of the command table.
int initCommand(const QStringList& arguments, CommandIo& io);
int indexCommand(const QStringList& arguments, CommandIo& io);
int upgradeCommand(const QStringList& arguments, CommandIo& io);
int certificateCommand(const QStringList& arguments, CommandIo& io);
int identityCommand(const QStringList& arguments, CommandIo& io);
int backupCommand(const QStringList& arguments, CommandIo& io);
int verifyCommand(const QStringList& arguments, CommandIo& io);
int restoreCommand(const QStringList& arguments, CommandIo& io);
int exportCommand(const QStringList& arguments, CommandIo& io);
int importCommand(const QStringList& arguments, CommandIo& io);
int copyCommand(const QStringList& arguments, CommandIo& io);
int dueCommand(const QStringList& arguments, CommandIo& io);
int historyCommand(const QStringList& arguments, CommandIo& io);
