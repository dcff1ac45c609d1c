// The commands that make, check, copy and upgrade a database as a whole.
#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "files/Backup.h"
#include "files/BackupRotation.h"
#include "files/DatabaseCheck.h"
#include "files/PendingFile.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"
#include "transfer/DatabaseCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

using namespace CommandSupport;

namespace {

// Why the rotation kept every copy; empty when the date looked right.
QString keptAllText(const Backup::DailyResult& result, QDate today)
{
    switch (result.clock) {
    case BackupRotation::Clock::Plausible:
        break;
    case BackupRotation::Clock::AfterAYearWithoutCopies:
        return QStringLiteral("no old copy removed: today (%1) is more than a year after the newest copy (%2); "
                              "check the clock")
            .arg(today.toString(Qt::ISODate), result.newestEarlierCopy.toString(Qt::ISODate));
    case BackupRotation::Clock::BeforeNewestCopy:
        return QStringLiteral("no old copy removed: today (%1) is before the copy of %2; check the clock")
            .arg(today.toString(Qt::ISODate), result.newestEarlierCopy.toString(Qt::ISODate));
    }
    return {};
}

} // namespace

int initCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io, arguments.value(0));
    QString made;
    DbError error;
    if (!choice.createDatabase(&made, &error))
        return failOn(io, choice, error.text());
    io.out << "created " << made << '\n';
    return 0;
}

// Builds the search index of a database made without it (or with an older form of it).
int indexCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io, arguments.value(0));
    if (!choice.capabilities().searchIndexBuiltLater)
        return fail(io, QStringLiteral("index works on a database file only, not on %1: a server indexes its "
                                       "records from the start (its tables are made by gpl-attest-db init)")
                            .arg(choice.description()));
    const QString path = choice.description();
    Connection connection;
    DbError error;
    if (!connection.open(path, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !Schema::ensureSearchIndex(connection, &error))
        return failOn(io, choice, error.text());
    io.out << "search index of " << path << " is current\n";
    return 0;
}

// Brings an older database to this program's structure: a file after a verified copy beside it, a server in one
// transaction (its own pg_dump keeps the copy).
int upgradeCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io, arguments.value(0));
    DatabaseChoice::Upgrade result;
    DbError error;
    if (!choice.upgrade(io.now, &result, &error))
        return failOn(io, choice, error.text());
    if (result.from == Schema::currentVersion) {
        io.out << choice.description() << " is already at version " << result.from << '\n';
        return 0;
    }
    io.out << "upgraded " << choice.description() << " from version " << result.from << " to "
           << Schema::currentVersion;
    if (!result.keptCopy.isEmpty())
        io.out << "; the database as it was is kept as " << QDir::current().relativeFilePath(result.keptCopy);
    io.out << '\n';
    return 0;
}

// A verified copy now: by default today's copy in backups/ followed by the rotation, as at the program's start.
int backupCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io);
    if (!keepsFileBackups(io, choice))
        return 1;
    const QString database = choice.description();
    DbError error;
    QElapsedTimer timer;
    timer.start();
    if (arguments.isEmpty()) {
        const QDate today = io.now.date();
        Backup::DailyResult result;
        if (!Backup::makeDailyCopy(database, SqlCipherStore::password(), today, Backup::When::Now, &result, nullptr,
                                   &error))
            return failOn(io, choice, error.text());
        io.out << "backed up " << result.rows << " records to " << QDir::current().relativeFilePath(result.copyPath)
               << " in " << timer.elapsed() << " ms\n";
        for (const QString& old : std::as_const(result.removed))
            io.out << "removed " << QDir::current().relativeFilePath(old) << '\n';
        io.out.flush();
        for (const QString& old : std::as_const(result.removeFailures))
            io.err << "gpl-attest-db: cannot remove " << old << '\n';
        if (const QString keptAll = keptAllText(result, today); !keptAll.isEmpty())
            io.err << "gpl-attest-db: " << keptAll << '\n';
        return 0;
    }
    qint64 rows = 0;
    if (!Backup::copyTo(database, arguments.first(), SqlCipherStore::password(), &rows, nullptr, &error))
        return failOn(io, choice, error.text());
    io.out << "backed up " << rows << " records to " << arguments.first() << " in " << timer.elapsed() << " ms\n";
    return 0;
}

int verifyCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io, arguments.value(0));
    if (!keepsFileBackups(io, choice))
        return 1;
    const QString path = choice.description();
    QElapsedTimer timer;
    timer.start();
    DatabaseCheck::Report report;
    DbError error;
    if (!DatabaseCheck::verify(path, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required, &report,
                               &error))
        return failOn(io, choice, error.text());
    io.out << path << ": ok, version " << report.version << ", " << report.rows << " records, search index consistent ("
           << timer.elapsed() << " ms)\n";
    return 0;
}

int restoreCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() != 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io);
    if (!keepsFileBackups(io, choice))
        return 1;
    QElapsedTimer timer;
    timer.start();
    Backup::RestoreResult result;
    DbError error;
    if (!Backup::restore(choice.description(), arguments.first(), SqlCipherStore::password(), io.now, &result, &error))
        return failOn(io, choice, error.text());
    if (!result.keptAs.isEmpty())
        io.out << "kept the previous database as " << QDir::current().relativeFilePath(result.keptAs) << '\n';
    io.out << "restored " << result.rows << " records from " << arguments.first() << " in " << timer.elapsed()
           << " ms\n";
    return 0;
}

int copyCommand(const QStringList& arguments, CommandIo& io)
{
    QStringList args = arguments;
    const bool append = args.removeAll(QStringLiteral("--append")) > 0;
    if (args.size() != 2)
        return usage(io);
    const DatabaseChoice from = chooseDatabase(io, args.at(0));
    const DatabaseChoice to = chooseDatabase(io, args.at(1));
    DbError error;
    if (!from.check(&error) || !to.check(&error))
        return fail(io, error.text());
    // A new file is written under a temporary name and appears only once the copy is checked: a copy that
    // fails or is killed leaves no half-filled database behind that would pass for the real one.
    std::optional<PendingFile> newFile;
    QString targetAddress = to.address();
    if (to.isMissingFile()) {
        newFile.emplace(to.description());
        if (!newFile->open(&error) || !Schema::createIn(newFile->path(), SqlCipherStore::password(), &error))
            return failOn(io, to, error.text());
        targetAddress = newFile->path();
    }
    QElapsedTimer timer;
    timer.start();
    DatabaseCopy::Result result;
    QString message;
    bool copied = false;
    {
        const std::unique_ptr<Store> source = from.makeStore();
        const std::unique_ptr<Store> target = DatabaseChoice::makeStore(targetAddress);
        copied = DatabaseCopy::copy(*source, *target, append, &result, &message);
    } // the stores close their files here
    if (!copied)
        return fail(io, QStringLiteral("cannot copy %1 to %2: %3").arg(from.description(), to.description(), message));
    if (newFile && !newFile->commit(PendingFile::Replace::Never, &error))
        return failOn(io, to, error.text());
    io.out << "copied " << result.rows << " records from " << from.description() << " to " << to.description()
           << " (checksum " << result.checksum << ", ids renumbered) in " << timer.elapsed() << " ms\n";
    return 0;
}
