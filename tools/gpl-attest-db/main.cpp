// gpl-attest-db: creates the attestation database, builds its search index and writes certificates
// without a window.
#include "document/Certificate.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "store/Backup.h"
#include "store/BackupRotation.h"
#include "store/Connection.h"
#include "store/DatabaseCheck.h"
#include "store/DatabaseChoice.h"
#include "store/PgRecordStore.h"
#include "store/RecordStore.h"
#include "store/Schema.h"
#include "store/WorkshopIdentity.h"
#include "transfer/DatabaseCopy.h"
#include "transfer/RecordCsv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Asked for with --help: on standard output, and a success; after a wrong command line: on standard error.
int usage(bool asked = false)
{
    const char* text = "usage: gpl-attest-db init [FILE]\n"
                       "       gpl-attest-db index [FILE]\n"
                       "       gpl-attest-db certificate NUMBER FILE.pdf\n"
                       "       gpl-attest-db backup [FILE]\n"
                       "       gpl-attest-db verify [FILE]\n"
                       "       gpl-attest-db restore BACKUP\n"
                       "       gpl-attest-db export FILE.csv [--from DD/MM/YYYY] [--to DD/MM/YYYY]\n"
                       "       gpl-attest-db import FILE.csv [--apply] [--allow-duplicates]\n"
                       "       gpl-attest-db copy SOURCE TARGET [--append]\n"
                       "       gpl-attest-db identity [KEY=VALUE ...]\n"
                       "every command takes --database FILE-OR-URL (else GPL_ATTEST_DATABASE, else [Database] url=\n"
                       "in the settings, else the file in the working directory); a postgresql:// URL is a server\n";
    QTextStream(asked ? stdout : stderr) << text;
    return asked ? 0 : 2;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "gpl-attest-db: " << message << '\n';
    return 1;
}

// The --database value given on the command line, taken out of the arguments by main.
QString databaseOption;

// The database a command works on: its FILE argument or --database, then the environment and the settings.
DatabaseChoice chooseDatabase(const QString& fileArgument = QString())
{
    return DatabaseChoice::resolve(fileArgument.isEmpty() ? databaseOption : fileArgument,
                                   qEnvironmentVariable("GPL_ATTEST_DATABASE"),
                                   QSettings(QStringLiteral("gpl-attest"), QStringLiteral("gpl-attest"))
                                       .value(QStringLiteral("Database/url"))
                                       .toString(),
                                   [] { return RecordStore::defaultFileName(); });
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
        // The engine's message does not say which file; a server's names the server.
        fail(choice.engine() == DatabaseChoice::Engine::File
                 ? QStringLiteral("%1: %2").arg(QDir::current().absoluteFilePath(choice.address()), error.message)
                 : error.message);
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
    // A local copy of a server goes into a new file, which a failed copy does not leave behind.
    const bool newFile = to.engine() == DatabaseChoice::Engine::File && !QFileInfo::exists(to.address());
    if (newFile && !Schema::createDatabaseFile(to.address(), RecordStore::password(), &error))
        return fail(error.message);
    QElapsedTimer timer;
    timer.start();
    DatabaseCopy::Result result;
    QString message;
    bool copied = false;
    {
        const std::unique_ptr<Store> source = from.makeStore();
        const std::unique_ptr<Store> target = to.makeStore();
        copied = DatabaseCopy::copy(*source, *target, append, &result, &message);
    } // the stores close their files here
    if (!copied) {
        if (newFile)
            QFile::remove(to.address());
        return fail(message);
    }
    QTextStream(stdout) << "copied " << result.rows << " records from " << from.description() << " to "
                        << to.description() << " (checksum " << result.checksum << ", ids renumbered) in "
                        << timer.elapsed() << " ms\n";
    return 0;
}

int init(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    if (const DatabaseChoice choice = chooseDatabase(args.value(0)); choice.engine() == DatabaseChoice::Engine::Server)
        return initServer(choice);
    const QString path = chooseDatabase(args.value(0)).address();
    DbError error;
    if (!Schema::createDatabaseFile(path, RecordStore::password(), &error))
        return fail(error.message);
    QTextStream(stdout) << "created " << path << '\n';
    return 0;
}

// Builds the search index of a database made without it (or with an older form of it).
int index(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    int status = 0;
    if (refusesServer(QStringLiteral("index"), chooseDatabase(args.value(0)), &status))
        return status;
    const QString path = chooseDatabase(args.value(0)).address();
    Connection connection;
    DbError error;
    if (!connection.open(path, RecordStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !Schema::ensureSearchIndex(connection, &error))
        return fail(error.message);
    QTextStream(stdout) << "search index of " << path << " is current\n";
    return 0;
}

int certificate(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    const std::unique_ptr<Store> store = openChosenStore(chooseDatabase());
    if (!store)
        return 1;
    CertificateRecord record;
    WorkshopIdentity identity;
    DbError error;
    if (!Certificate::openRecord(*store, args.at(0), &record, &error) || !store->readIdentity(&identity, &error))
        return fail(error.message);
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

QString liveDatabase()
{
    return QDir::current().absoluteFilePath(chooseDatabase().address());
}

// A verified copy now: by default today's copy in backups/ followed by the rotation, as at start-up.
int backup(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    int status = 0;
    if (refusesServer(QStringLiteral("backup"), chooseDatabase(), &status))
        return status;
    DbError error;
    QElapsedTimer timer;
    timer.start();
    if (args.isEmpty()) {
        const QString folder = Backup::folderFor(liveDatabase());
        const QString target = QDir(folder).filePath(BackupRotation::fileNameFor(QDate::currentDate()));
        qint64 rows = 0;
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create the folder %1").arg(folder));
        if (!Backup::copyTo(liveDatabase(), target, RecordStore::password(), &rows, nullptr, &error))
            return fail(error.message);
        QTextStream out(stdout);
        out << "backed up " << rows << " records to " << QDir::current().relativeFilePath(target) << " in "
            << timer.elapsed() << " ms\n";
        QList<QDate> dates;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            if (const auto date = BackupRotation::dateOf(name))
                dates << *date;
        }
        for (const QDate& date : BackupRotation::toRemove(dates, QDate::currentDate())) {
            const QString old = QDir(folder).filePath(BackupRotation::fileNameFor(date));
            if (QFile::remove(old))
                out << "removed " << QDir::current().relativeFilePath(old) << '\n';
            else
                QTextStream(stderr) << "gpl-attest-db: cannot remove " << old << '\n';
        }
        return 0;
    }
    qint64 rows = 0;
    if (!Backup::copyTo(liveDatabase(), args.first(), RecordStore::password(), &rows, nullptr, &error))
        return fail(error.message);
    QTextStream(stdout) << "backed up " << rows << " records to " << args.first() << " in " << timer.elapsed()
                        << " ms\n";
    return 0;
}

int verify(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    int status = 0;
    if (refusesServer(QStringLiteral("verify"), chooseDatabase(args.value(0)), &status))
        return status;
    const QString path = chooseDatabase(args.value(0)).address();
    QElapsedTimer timer;
    timer.start();
    DatabaseCheck::Report report;
    DbError error;
    if (!DatabaseCheck::verify(path, RecordStore::password(), DatabaseCheck::SearchIndexRule::Required, &report,
                               &error))
        return fail(error.message);
    QTextStream(stdout) << path << ": ok, " << report.rows << " records, search index consistent (" << timer.elapsed()
                        << " ms)\n";
    return 0;
}

int restore(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    int status = 0;
    if (refusesServer(QStringLiteral("restore"), chooseDatabase(), &status))
        return status;
    QElapsedTimer timer;
    timer.start();
    Backup::RestoreResult result;
    DbError error;
    if (!Backup::restore(liveDatabase(), args.first(), RecordStore::password(), QDateTime::currentDateTime(), &result,
                         &error))
        return fail(error.message);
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

int exportCsv(QStringList args)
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
    const std::unique_ptr<Store> store = openChosenStore(chooseDatabase());
    if (!store)
        return 1;
    qint64 written = 0;
    QString error;
    if (!RecordCsv::exportStore(*store, path, from, to, &written, &error))
        return fail(error);
    QTextStream(stdout) << "exported " << written << " records to " << path << " in " << timer.elapsed() << " ms\n";
    return 0;
}

int importCsv(QStringList args)
{
    if (args.isEmpty())
        return usage();
    const QString path = args.takeFirst();
    RecordCsv::ImportOptions options;
    for (const QString& option : std::as_const(args)) {
        if (option == QLatin1String("--apply"))
            options.apply = true;
        else if (option == QLatin1String("--allow-duplicates"))
            options.allowDuplicates = true;
        else
            return usage();
    }
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<Store> store = openChosenStore(chooseDatabase());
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
        return fail(error);
    if (report.applied)
        out << "imported " << report.accepted << " records in " << timer.elapsed() << " ms\n";
    else
        out << "would import " << report.accepted << " records (dry run; --apply imports them)\n";
    return 0;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

// Prints the workshop identity, or sets the given keys together: one refusal changes nothing.
int identity(const QStringList& args)
{
    const std::unique_ptr<Store> store = openChosenStore(chooseDatabase());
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
            return fail(error.message);
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            changed.setValue(it.key(), it.value());
        // Nothing is written that the certificate would print cut short.
        const QStringList boxes = Certificate::identityCutShort(changed);
        if (!boxes.isEmpty())
            return fail(QStringLiteral("%1 cannot print whole on the certificate (box %2); nothing was changed")
                            .arg(Certificate::identityKeysCutShort(changed).join(QStringLiteral(", ")),
                                 boxes.join(QStringLiteral(", "))));
        if (!store->writeIdentity(changes, &error))
            return fail(error.message);
    }
    WorkshopIdentity current;
    if (!store->readIdentity(&current, &error))
        return fail(error.message);
    QTextStream out(stdout);
    for (const QString& key : WorkshopIdentity::keys())
        out << key << '=' << current.value(key) << '\n';
    return 0;
}

int main(int argc, char* argv[])
{
    // Certificates need fonts and a paint system but never a window: without a display, draw offscreen.
    // The command may follow --database URL; a file or value that happens to be named so only costs a paint system.
    // Setting the identity measures its values in the certificate's boxes.
    const bool drawsPages = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return std::strcmp(arg, "certificate") == 0 || std::strcmp(arg, "identity") == 0;
    });
    if (drawsPages && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay())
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
    if (command == QLatin1String("export"))
        return exportCsv(args);
    if (command == QLatin1String("import"))
        return importCsv(args);
    if (command == QLatin1String("copy"))
        return copy(args);
    if (command == QLatin1String("identity"))
        return identity(args);
    return usage();
}
