// gpl-attest-db: creates the attestation database, builds its search index and writes certificates
// without a window.
#include "document/Certificate.h"
#include "files/Backup.h"
#include "files/BackupRotation.h"
#include "files/DatabaseCheck.h"
#include "files/DatabaseFile.h"
#include "files/PendingFile.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "postgres/PgRecordStore.h"
#include "records/WorkshopIdentity.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/RecordStore.h"
#include "sqlcipher/Schema.h"
#include "store/DatabaseChoice.h"
#include "transfer/DatabaseCopy.h"
#include "transfer/RecordExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Asked for with --help: on standard output, and a success; after a wrong command line: on standard error.
int usage(bool asked = false)
{
    const char* text =
        "usage: gpl-attest-db init [FILE]\n"
        "       gpl-attest-db index [FILE]\n"
        "       gpl-attest-db certificate NUMBER FILE.pdf\n"
        "       gpl-attest-db backup [FILE]\n"
        "       gpl-attest-db verify [FILE]\n"
        "       gpl-attest-db upgrade [FILE]\n"
        "       gpl-attest-db restore BACKUP\n"
        "       gpl-attest-db export FILE.csv|FILE.xlsx [--from DD/MM/YYYY] [--to DD/MM/YYYY]\n"
        "       gpl-attest-db import FILE.csv [--apply] [--allow-duplicates] [--allow-empty] [--encoding NAME]\n"
        "       gpl-attest-db copy SOURCE TARGET [--append]\n"
        "       gpl-attest-db identity [KEY=VALUE ...]\n"
        "every command takes --database FILE-OR-URL (else GPL_ATTEST_DATABASE, else [Database] url=\n"
        "in the settings, else the program's file: gpl_database.mdb in the working directory if it is\n"
        "there, else in the data folder); a postgresql:// URL or key=value text is a server\n";
    QTextStream(asked ? stdout : stderr) << text;
    return asked ? 0 : 2;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "gpl-attest-db: " << message << '\n';
    return 1;
}

// A failure on a database, which the message names: the user may not know which file the rule chose.
int failOn(const DatabaseChoice& choice, const QString& message)
{
    const QString name = choice.description();
    return fail(message.contains(name) ? message : QStringLiteral("%1: %2").arg(name, message));
}

// The --database value given on the command line, taken out of the arguments by main.
QString databaseOption;

// The database a command works on, by the program's own rule: its FILE argument or --database, then the
// environment, the settings and the program's file. Only init makes a database.
DatabaseChoice chooseDatabase(const QString& fileArgument = QString())
{
    return DatabaseChoice::resolve(fileArgument.isEmpty() ? databaseOption : fileArgument,
                                   DatabaseLocation::Creation::None);
}

// Commands that work on the database file itself; a server keeps and checks its own files.
bool refusesServer(const QString& command, const DatabaseChoice& choice, int* status,
                   const QString& instead = QStringLiteral("the server's own tools (pg_dump, pg_restore) keep and "
                                                           "check its copies; gpl-attest-db copy makes a file of it"))
{
    if (choice.engine() != DatabaseChoice::Engine::Server)
        return false;
    *status = fail(
        QStringLiteral("%1 works on a database file only, not on %2: %3").arg(command, choice.description(), instead));
    return true;
}

// A store on the chosen database, opened; nullptr after printing why not.
std::unique_ptr<Store> openChosenStore(const DatabaseChoice& choice)
{
    DbError error;
    if (!choice.check(&error)) {
        fail(error.message);
        return nullptr;
    }
    std::unique_ptr<Store> store = choice.makeStore();
    if (!store->open(&error)) {
        failOn(choice, error.message);
        return nullptr;
    }
    return store;
}

int initServer(const DatabaseChoice& choice)
{
    DbError error;
    if (!choice.check(&error) || !PgRecordStore::createSchema(choice.address(), &error))
        return fail(error.message);
    QTextStream(stdout) << "created the tables on " << choice.description() << '\n';
    return 0;
}

int copy(QStringList args)
{
    const bool append = args.removeAll(QStringLiteral("--append")) > 0;
    if (args.size() != 2)
        return usage();
    const DatabaseChoice from = chooseDatabase(args.at(0));
    const DatabaseChoice to = chooseDatabase(args.at(1));
    DbError error;
    if (!from.check(&error) || !to.check(&error))
        return fail(error.message);
    // A new file is written under a temporary name and appears only once the copy is checked: a copy that
    // fails or is killed leaves no half-filled database behind that would pass for the real one.
    std::optional<PendingFile> newFile;
    QString targetAddress = to.address();
    if (to.engine() == DatabaseChoice::Engine::File && !QFileInfo::exists(to.address())) {
        newFile.emplace(to.description());
        if (!newFile->open(&error) || !Schema::createIn(newFile->path(), RecordStore::password(), &error))
            return failOn(to, error.message);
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
        return fail(QStringLiteral("cannot copy %1 to %2: %3").arg(from.description(), to.description(), message));
    if (newFile && !newFile->commit(PendingFile::Replace::Never, &error))
        return failOn(to, error.message);
    QTextStream(stdout) << "copied " << result.rows << " records from " << from.description() << " to "
                        << to.description() << " (checksum " << result.checksum << ", ids renumbered) in "
                        << timer.elapsed() << " ms\n";
    return 0;
}

int init(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    const DatabaseChoice choice = chooseDatabase(args.value(0));
    if (choice.engine() == DatabaseChoice::Engine::Server)
        return initServer(choice);
    const QString path = choice.description();
    DbError error;
    // The data folder's database, as the program would make it, may need its folder.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failOn(choice, QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath()));
    if (!DatabaseFile::create(path, RecordStore::password(), &error))
        return failOn(choice, error.message);
    QTextStream(stdout) << "created " << path << '\n';
    return 0;
}

// Builds the search index of a database made without it (or with an older form of it).
int index(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    int status = 0;
    const DatabaseChoice choice = chooseDatabase(args.value(0));
    if (refusesServer(QStringLiteral("index"), choice, &status))
        return status;
    const QString path = choice.description();
    Connection connection;
    DbError error;
    if (!connection.open(path, RecordStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !Schema::ensureSearchIndex(connection, &error))
        return failOn(choice, error.message);
    QTextStream(stdout) << "search index of " << path << " is current\n";
    return 0;
}

int certificate(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    const DatabaseChoice choice = chooseDatabase();
    const std::unique_ptr<Store> store = openChosenStore(choice);
    if (!store)
        return 1;
    CertificateRecord record;
    WorkshopIdentity identity;
    DbError error;
    if (!Certificate::openRecord(*store, args.at(0), &record, &error) || !store->readIdentity(&identity, &error))
        return failOn(choice, error.message);
    // A script asked for one certificate: a blank one for a mistyped number would pass for the real thing.
    if (!record)
        return fail(QStringLiteral("no record with the number %1").arg(args.at(0)));
    QString errorText;
    if (!PdfWriter::writeFile(args.at(1), PreparedDocument(record, identity).pageSource(), PdfExportOptions(),
                              QDateTime::currentDateTime(), &errorText))
        return fail(args.at(1) + QStringLiteral(": ") + errorText);
    // Written all the same (a script may only test it), but nobody should hand it out unaware.
    if (!identity.isSaved())
        QTextStream(stderr) << "warning: the workshop identity was never saved in this database; " << args.at(1)
                            << " names the default workshop (" << identity.name()
                            << "); set yours with: gpl-attest-db identity name=...\n";
    return 0;
}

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

// A verified copy now: by default today's copy in backups/ followed by the rotation, as at start-up.
int backup(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    int status = 0;
    const DatabaseChoice choice = chooseDatabase();
    if (refusesServer(QStringLiteral("backup"), choice, &status))
        return status;
    const QString database = choice.description();
    DbError error;
    QElapsedTimer timer;
    timer.start();
    QTextStream out(stdout);
    if (args.isEmpty()) {
        const QDate today = QDate::currentDate();
        Backup::DailyResult result;
        if (!Backup::makeDailyCopy(database, RecordStore::password(), today, Backup::When::Now, &result, nullptr,
                                   &error))
            return failOn(choice, error.message);
        out << "backed up " << result.rows << " records to " << QDir::current().relativeFilePath(result.copyPath)
            << " in " << timer.elapsed() << " ms\n";
        for (const QString& old : std::as_const(result.removed))
            out << "removed " << QDir::current().relativeFilePath(old) << '\n';
        out.flush();
        for (const QString& old : std::as_const(result.removeFailures))
            QTextStream(stderr) << "gpl-attest-db: cannot remove " << old << '\n';
        if (const QString keptAll = keptAllText(result, today); !keptAll.isEmpty())
            QTextStream(stderr) << "gpl-attest-db: " << keptAll << '\n';
        return 0;
    }
    qint64 rows = 0;
    if (!Backup::copyTo(database, args.first(), RecordStore::password(), &rows, nullptr, &error))
        return failOn(choice, error.message);
    out << "backed up " << rows << " records to " << args.first() << " in " << timer.elapsed() << " ms\n";
    return 0;
}

int verify(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    int status = 0;
    const DatabaseChoice choice = chooseDatabase(args.value(0));
    if (refusesServer(QStringLiteral("verify"), choice, &status))
        return status;
    const QString path = choice.description();
    QElapsedTimer timer;
    timer.start();
    DatabaseCheck::Report report;
    DbError error;
    if (!DatabaseCheck::verify(path, RecordStore::password(), DatabaseCheck::SearchIndexRule::Required, &report,
                               &error))
        return failOn(choice, error.message);
    QTextStream(stdout) << path << ": ok, version " << report.version << ", " << report.rows
                        << " records, search index consistent (" << timer.elapsed() << " ms)\n";
    return 0;
}

// Brings an older database to this program's structure: a file after a verified copy beside it, a server in one
// transaction (its own pg_dump keeps the copy).
int upgrade(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    const DatabaseChoice choice = chooseDatabase(args.value(0));
    DbError error;
    if (!choice.check(&error))
        return fail(error.message);
    QTextStream out(stdout);
    if (choice.engine() == DatabaseChoice::Engine::Server) {
        int from = 0;
        if (!PgRecordStore::upgradeSchema(choice.address(), &from, &error))
            return failOn(choice, error.message);
        if (from == Schema::currentVersion)
            out << choice.description() << " is already at version " << from << '\n';
        else
            out << "upgraded " << choice.description() << " from version " << from << " to " << Schema::currentVersion
                << '\n';
        return 0;
    }
    DatabaseFile::Upgrade result;
    if (!DatabaseFile::upgrade(choice.description(), RecordStore::password(), QDateTime::currentDateTime(), &result,
                               &error))
        return failOn(choice, error.message);
    if (result.keptCopy.isEmpty())
        out << choice.description() << " is already at version " << result.from << '\n';
    else
        out << "upgraded " << choice.description() << " from version " << result.from << " to "
            << Schema::currentVersion << "; the database as it was is kept as "
            << QDir::current().relativeFilePath(result.keptCopy) << '\n';
    return 0;
}

int restore(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    int status = 0;
    const DatabaseChoice choice = chooseDatabase();
    if (refusesServer(QStringLiteral("restore"), choice, &status))
        return status;
    QElapsedTimer timer;
    timer.start();
    Backup::RestoreResult result;
    DbError error;
    if (!Backup::restore(choice.description(), args.first(), RecordStore::password(), QDateTime::currentDateTime(),
                         &result, &error))
        return failOn(choice, error.message);
    QTextStream out(stdout);
    if (!result.keptAs.isEmpty())
        out << "kept the previous database as " << QDir::current().relativeFilePath(result.keptAs) << '\n';
    out << "restored " << result.rows << " records from " << args.first() << " in " << timer.elapsed() << " ms\n";
    return 0;
}

bool parseDay(const QString& text, QDate* date)
{
    for (const QString& format : {QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        *date = QDate::fromString(text, format);
        if (date->isValid())
            return true;
    }
    return false;
}

int exportRecords(QStringList args)
{
    if (args.isEmpty())
        return usage();
    const QString path = args.takeFirst();
    QDate from;
    QDate to;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if ((option != QLatin1String("--from") && option != QLatin1String("--to")) || args.isEmpty())
            return usage();
        const QString value = args.takeFirst();
        if (!parseDay(value, option == QLatin1String("--from") ? &from : &to))
            return fail(QStringLiteral("impossible date \"%1\" (expected DD/MM/YYYY)").arg(value));
    }
    if (from.isValid() && to.isValid() && from > to)
        return fail(QStringLiteral("--from is after --to"));
    QElapsedTimer timer;
    timer.start();
    const DatabaseChoice choice = chooseDatabase();
    const std::unique_ptr<Store> store = openChosenStore(choice);
    if (!store)
        return 1;
    qint64 written = 0;
    QString error;
    if (!RecordExport::exportStore(*store, path, from, to, &written, &error))
        return failOn(choice, error);
    QTextStream(stdout) << "exported " << written << " records to " << path << " in " << timer.elapsed() << " ms\n";
    return 0;
}

// What a dry run shows beyond the count: how the dates were read and which record becomes the newest.
QString importSummary(const RecordCsv::ImportReport& report)
{
    QString text = QStringLiteral("dates read day first (dd/mm/yyyy)\n");
    if (report.separatorRows > 0)
        text += QStringLiteral("skipped %1 row(s) made only of separators\n").arg(report.separatorRows);
    if (report.newestLine == 0)
        return text;
    const auto order = [&] {
        switch (report.order) {
        case RecordCsv::Order::NewestFirst:
            return QStringLiteral("the file lists the newest first");
        case RecordCsv::Order::OldestFirst:
            return QStringLiteral("the file lists the oldest first");
        case RecordCsv::Order::ByDate:
            return QStringLiteral("the file is in no date order: numbered by date, equal dates in the file's order");
        case RecordCsv::Order::ById:
            return QStringLiteral("numbered in the order of the file's id column");
        }
        return QString();
    }();
    return text +
           QStringLiteral("%1; the newest record %2 %3 (line %4)\n")
               .arg(order, report.applied ? QStringLiteral("is") : QStringLiteral("will be"), report.newestNumber)
               .arg(report.newestLine);
}

int importCsv(QStringList args)
{
    if (args.isEmpty())
        return usage();
    const QString path = args.takeFirst();
    RecordCsv::ImportOptions options;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--apply"))
            options.apply = true;
        else if (option == QLatin1String("--allow-duplicates"))
            options.allowDuplicates = true;
        else if (option == QLatin1String("--encoding") && !args.isEmpty())
            options.encoding = args.takeFirst().toLatin1();
        else if (option == QLatin1String("--allow-empty"))
            options.allowEmpty = true;
        else
            return usage();
    }
    QElapsedTimer timer;
    timer.start();
    const DatabaseChoice choice = chooseDatabase();
    const std::unique_ptr<Store> store = openChosenStore(choice);
    if (!store)
        return 1;
    RecordCsv::ImportReport report;
    QString error;
    const bool ok = RecordCsv::importFile(*store, path, options, &report, &error);
    QTextStream out(stdout);
    QTextStream err(stderr);
    for (const RecordCsv::Problem& problem : std::as_const(report.refused))
        err << path << ":" << problem.line << ": refused: " << problem.reason << '\n';
    for (const RecordCsv::Problem& problem : std::as_const(report.duplicates))
        err << path << ":" << problem.line << ": duplicate: " << problem.reason << '\n';
    err.flush();
    if (!ok)
        return failOn(choice, error);
    if (report.applied)
        out << "imported " << report.accepted << " records in " << timer.elapsed() << " ms\n";
    else
        out << "would import " << report.accepted << " records (dry run; --apply imports them)\n";
    out << importSummary(report);
    return 0;
}

} // namespace

// Prints the workshop identity, or sets the given keys together: one refusal changes nothing.
int identity(const QStringList& args)
{
    const DatabaseChoice choice = chooseDatabase();
    const std::unique_ptr<Store> store = openChosenStore(choice);
    if (!store)
        return 1;
    DbError error;
    if (!args.isEmpty()) {
        QMap<QString, QString> changes;
        for (const QString& arg : args) {
            const qsizetype equals = arg.indexOf(QLatin1Char('='));
            if (equals <= 0)
                return fail(QStringLiteral("\"%1\" is not KEY=VALUE; keys: %2")
                                .arg(arg, WorkshopIdentity::keys().join(QStringLiteral(", "))));
            changes.insert(arg.left(equals), arg.mid(equals + 1));
        }
        QString refusal;
        if (!WorkshopIdentity::validate(changes, &refusal))
            return fail(refusal);
        WorkshopIdentity changed;
        if (!store->readIdentity(&changed, &error))
            return failOn(choice, error.message);
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            changed.setValue(it.key(), it.value());
        // Nothing is written that the certificate would print cut short.
        const QStringList boxes = Certificate::identityCutShort(changed);
        if (!boxes.isEmpty())
            return fail(QStringLiteral("%1 cannot print whole on the certificate (box %2); nothing was changed")
                            .arg(Certificate::identityKeysCutShort(changed).join(QStringLiteral(", ")),
                                 boxes.join(QStringLiteral(", "))));
        if (!store->writeIdentity(changes, &error))
            return failOn(choice, error.message);
    }
    WorkshopIdentity current;
    if (!store->readIdentity(&current, &error))
        return failOn(choice, error.message);
    QTextStream out(stdout);
    for (const QString& key : WorkshopIdentity::keys())
        out << key << '=' << current.value(key) << '\n';
    return 0;
}

int main(int argc, char* argv[])
{
    // Certificates need fonts and a paint system but never a window: they are drawn offscreen whatever DISPLAY
    // and QT_QPA_PLATFORM say, since a display named but out of reach would abort the tool.
    // The command may follow --database URL; a file or value that happens to be named so only costs a paint system.
    // Setting the identity measures its values in the certificate's boxes.
    const bool drawsPages = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return std::strcmp(arg, "certificate") == 0 || std::strcmp(arg, "identity") == 0;
    });
    if (drawsPages)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (drawsPages)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    databaseOption = DatabaseChoice::commandLineValue(args);
    args = DatabaseChoice::withoutDatabaseOption(args);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        return usage(true);
    if (command == QLatin1String("init"))
        return init(args);
    if (command == QLatin1String("index"))
        return index(args);
    if (command == QLatin1String("certificate"))
        return certificate(args);
    if (command == QLatin1String("backup"))
        return backup(args);
    if (command == QLatin1String("verify"))
        return verify(args);
    if (command == QLatin1String("restore"))
        return restore(args);
    if (command == QLatin1String("upgrade"))
        return upgrade(args);
    if (command == QLatin1String("export"))
        return exportRecords(args);
    if (command == QLatin1String("import"))
        return importCsv(args);
    if (command == QLatin1String("copy"))
        return copy(args);
    if (command == QLatin1String("identity"))
        return identity(args);
    return usage();
}
