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
    // Plausible falls through to the empty text after the switch, which means nothing needs
    // reporting.
    switch (result.clock) {
    case BackupRotation::Clock::Plausible:
        break;
    case BackupRotation::Clock::AfterAYearWithoutCopies:
        return Tool::tr("no old copy removed: today (%1) is more than a year after the newest copy (%2); "
                        "check the clock")
            .arg(today.toString(Qt::ISODate), result.newestEarlierCopy.toString(Qt::ISODate));
    case BackupRotation::Clock::BeforeNewestCopy:
        return Tool::tr("no old copy removed: today (%1) is before the copy of %2; check the clock")
            .arg(today.toString(Qt::ISODate), result.newestEarlierCopy.toString(Qt::ISODate));
    }
    return {};
}

// The copies a rotation removed, and those it could not remove.
void printRemoved(CommandIo& io, const QStringList& removed, const QStringList& failures)
{
    // Paths are printed relative to the working directory.
    for (const QString& old : removed)
        io.out << Tool::tr("removed %1").arg(QDir::current().relativeFilePath(old)) << '\n';
    // Standard output is flushed before the failures go to io.err, so the removals are written
    // first. Each failure is reported, but the command still returns 0.
    io.out.flush();
    for (const QString& old : failures)
        fail(io, Tool::tr("cannot remove %1").arg(old));
}

QString backedUp(qint64 rows, const QString& copy, const QElapsedTimer& timer)
{
    // %n picks the plural form from the row count, which is cast to int for tr.
    return Tool::tr("backed up %n records to %1 in %2 ms", nullptr, int(rows))
        .arg(copy, QString::number(timer.elapsed()));
}

} // namespace

int initCommand(const QStringList& arguments, CommandIo& io)
{
    // Takes at most one argument, the database FILE; an empty value(0) lets chooseDatabase fall
    // back to the default rule.
    if (arguments.size() > 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io, arguments.value(0));
    DbError error;
    if (!choice.createDatabase(&error))
        return failOn(io, choice, error.text());
    // A server gets its tables created on it; a file is created whole.
    io.out << (choice.engine() == DatabaseChoice::Engine::Server
                   ? Tool::tr("created the tables on %1").arg(choice.description())
                   : Tool::tr("created %1").arg(choice.description()))
           << '\n';
    return 0;
}

// Builds the search index of a database made without it (or with an older form of it).
int indexCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    const DatabaseChoice choice = chooseDatabase(io, arguments.value(0));
    // A server has no separately built search index, so only a file database continues.
    if (!choice.capabilities().searchIndexBuiltLater)
        return fail(io, Tool::tr("index works on a database file only, not on %1: a server indexes its records "
                                 "from the start (its tables are made by gpl-attest-db init)")
                            .arg(choice.description()));
    const QString path = choice.description();
    Connection connection;
    DbError error;
    // Opens only an existing file. Because of the short-circuit, the index is built only once the
    // open has succeeded; either step fills error.
    if (!connection.open(path, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !Schema::ensureSearchIndex(connection, &error))
        return failOn(io, choice, error.text());
    io.out << Tool::tr("search index of %1 is current").arg(path) << '\n';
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
    // An up-to-date database is reported and is a success: nothing was changed.
    if (result.from == Schema::currentVersion) {
        io.out << Tool::tr("%1 is already at version %2").arg(choice.description(), QString::number(result.from))
               << '\n';
        return 0;
    }
    // One arg() for every value: a database name holding "%2" is printed as it is.
    const QString upgraded =
        Tool::tr("upgraded %1 from version %2 to %3")
            .arg(choice.description(), QString::number(result.from), QString::number(Schema::currentVersion));
    // keptCopy is empty when no copy was left beside the database.
    if (result.keptCopy.isEmpty())
        io.out << upgraded << '\n';
    else
        io.out << Tool::tr("%1; the database as it was is kept as %2")
                      .arg(upgraded, QDir::current().relativeFilePath(result.keptCopy))
               << '\n';
    return 0;
}

// A verified copy now: by default today's copy in backups/ followed by the rotation, as at the program's start.
int backupCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    // backup's argument is where the copy goes, not a database, so the database comes from
    // --database and the default rule only.
    const DatabaseChoice choice = chooseDatabase(io);
    if (!keepsFileBackups(io, choice))
        return 1;
    const QString database = choice.description();
    DbError error;
    QElapsedTimer timer;
    timer.start();
    // With no argument: today's copy in backups/ and the rotation of older copies.
    if (arguments.isEmpty()) {
        const QDate today = io.now.date();
        Backup::DailyResult result;
        if (!Backup::makeDailyCopy(database, SqlCipherStore::password(), today, Backup::When::Now, &result, nullptr,
                                   &error))
            return failOn(io, choice, error.text());
        io.out << backedUp(result.rows, QDir::current().relativeFilePath(result.copyPath), timer) << '\n';
        printRemoved(io, result.removed, result.removeFailures);
        // A rotation that kept every copy because of a doubtful clock is reported on io.err, yet
        // the backup itself succeeded and the code is 0.
        if (const QString keptAll = keptAllText(result, today); !keptAll.isEmpty())
            fail(io, keptAll);
        return 0;
    }
    qint64 rows = 0;
    // With a FILE: a single copy written there, with no rotation.
    if (!Backup::copyTo(database, arguments.first(), SqlCipherStore::password(), &rows, nullptr, &error))
        return failOn(io, choice, error.text());
    io.out << backedUp(rows, arguments.first(), timer) << '\n';
    return 0;
}

int verifyCommand(const QStringList& arguments, CommandIo& io)
{
    if (arguments.size() > 1)
        return usage(io);
    // The argument is the file to check, which may be a backup rather than the live database.
    const DatabaseChoice choice = chooseDatabase(io, arguments.value(0));
    if (!keepsFileBackups(io, choice))
        return 1;
    const QString path = choice.description();
    QElapsedTimer timer;
    timer.start();
    DatabaseCheck::Report report;
    DbError error;
    // The search index must be present and consistent for the check to pass.
    if (!DatabaseCheck::verify(path, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required, &report,
                               &error))
        return failOn(io, choice, error.text());
    io.out << Tool::tr("%1: ok, version %2, %n records, search index consistent (%3 ms)", nullptr, int(report.rows))
                  .arg(path, QString::number(report.version), QString::number(timer.elapsed()))
           << '\n';
    return 0;
}

int restoreCommand(const QStringList& arguments, CommandIo& io)
{
    // Exactly one argument: the backup to read from.
    if (arguments.size() != 1)
        return usage(io);
    // The database written to comes from --database and the default rule; the argument is only the
    // source.
    const DatabaseChoice choice = chooseDatabase(io);
    if (!keepsFileBackups(io, choice))
        return 1;
    QElapsedTimer timer;
    timer.start();
    Backup::RestoreResult result;
    DbError error;
    if (!Backup::restore(choice.description(), arguments.first(), SqlCipherStore::password(), io.now, &result, &error))
        return failOn(io, choice, error.text());
    // keptAs is empty when no earlier database was kept beside the restored one.
    if (!result.keptAs.isEmpty())
        io.out << Tool::tr("kept the previous database as %1").arg(QDir::current().relativeFilePath(result.keptAs))
               << '\n';
    io.out << Tool::tr("restored %n records from %1 in %2 ms", nullptr, int(result.rows))
                  .arg(arguments.first(), QString::number(timer.elapsed()))
           << '\n';
    // Copies removed during the restore are listed, and those that could not be removed are
    // reported, as after a backup.
    printRemoved(io, result.removed, result.removeFailures);
    return 0;
}

namespace {

// What the copy did with the workshop identity, naming the values an appended target did not take.
QString identityCopied(const DatabaseCopy::Result& result, const DatabaseChoice& from, const DatabaseChoice& to)
{
    const QMap<QString, QString>& source = result.sourceIdentity.values();
    // Formats keys as "key=value" pairs joined by ", "; a key missing from the source shows an
    // empty value.
    const auto listed = [&source](const QStringList& keys) {
        QStringList pairs;
        for (const QString& key : keys)
            pairs << key + QLatin1Char('=') + source.value(key);
        return pairs.join(QStringLiteral(", "));
    };
    // Copied and SourceHasNone answer at once; TargetKept goes on to compare the two identities.
    switch (result.identity) {
    case DatabaseCopy::IdentityOutcome::Copied:
        return Tool::tr("copied the workshop identity (%1)")
            .arg(listed({QStringLiteral("name"), QStringLiteral("approval"), QStringLiteral("town")}));
    case DatabaseCopy::IdentityOutcome::SourceHasNone:
        return Tool::tr("%1 has no workshop identity: none copied").arg(from.description());
    case DatabaseCopy::IdentityOutcome::TargetKept:
        break;
    }
    QStringList differing;
    // Compares every identity key, so the message names exactly the values that the appended
    // target did not take.
    for (const QString& key : WorkshopIdentity::keys()) {
        if (source.value(key) != result.targetIdentity.values().value(key))
            differing << key;
    }
    // The target kept its own identity, but it matches the source's, so nothing was lost.
    if (differing.isEmpty())
        return Tool::tr("%1 keeps its workshop identity, the same as the source's").arg(to.description());
    return Tool::tr("%1 keeps its own workshop identity; the source's differs and was not copied (%2)")
        .arg(to.description(), listed(differing));
}

} // namespace

int copyCommand(const QStringList& arguments, CommandIo& io)
{
    QStringList args = arguments;
    // --append may appear anywhere; removing it leaves exactly SOURCE and TARGET, in that order.
    const bool append = args.removeAll(QStringLiteral("--append")) > 0;
    if (args.size() != 2)
        return usage(io);
    const DatabaseChoice from = chooseDatabase(io, args.at(0));
    const DatabaseChoice to = chooseDatabase(io, args.at(1));
    DbError error;
    // Short-circuit: the target is checked only after the source passes, and error holds the first
    // failure.
    if (!from.check(&error) || !to.check(&error))
        return fail(io, error.text());
    // A new file is written under a temporary name and appears only once the copy is checked: a copy that
    // fails or is killed leaves no half-filled database behind that would pass for the real one.
    std::optional<PendingFile> newFile;
    QString targetAddress = to.address();
    // A target file that does not exist yet is made under a temporary name with an empty schema;
    // the copy then writes to that path.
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
    // A failed copy returns before commit, so a new target file never appears under its final
    // name.
    if (!copied)
        return fail(io, Tool::tr("cannot copy %1 to %2: %3").arg(from.description(), to.description(), message));
    // Only a new file has anything to commit; Replace::Never is passed so that commit does not
    // replace an existing file.
    if (newFile && !newFile->commit(PendingFile::Replace::Never, &error))
        return failOn(io, to, error.text());
    io.out << Tool::tr("copied %n records from %1 to %2 (checksum %3, ids renumbered) in %4 ms", nullptr,
                       int(result.rows))
                  .arg(from.description(), to.description(), QString::fromLatin1(result.checksum),
                       QString::number(timer.elapsed()))
           << '\n';
    // A source without history is reported as such rather than as zero entries copied.
    if (result.sourceKeepsHistory)
        io.out << Tool::tr("copied %n history entries (corrections and deletions), each under its record's new id",
                           nullptr, int(result.historyEntries))
               << '\n';
    else
        io.out
            << Tool::tr("%1 keeps no history of corrections (an older structure): none copied").arg(from.description())
            << '\n';
    // The identity line comes last, after the record and history counts.
    io.out << identityCopied(result, from, to) << '\n';
    return 0;
}
