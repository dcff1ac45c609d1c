// gpl-attest-db: creates the attestation database, builds its search index and writes certificates
// without a window.
#include "document/Certificate.h"
#include "output/PdfWriter.h"
#include "output/PreparedDocument.h"
#include "store/Backup.h"
#include "store/BackupRotation.h"
#include "store/Connection.h"
#include "store/DatabaseCheck.h"
#include "store/RecordStore.h"
#include "store/Schema.h"
#include "transfer/RecordCsv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <cstring>
#include <memory>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: gpl-attest-db init [FILE]\n"
                           "       gpl-attest-db index [FILE]\n"
                           "       gpl-attest-db certificate NUMBER FILE.pdf\n"
                           "       gpl-attest-db backup [FILE]\n"
                           "       gpl-attest-db verify [FILE]\n"
                           "       gpl-attest-db restore BACKUP\n"
                           "       gpl-attest-db export FILE.csv [--from DD/MM/YYYY] [--to DD/MM/YYYY]\n"
                           "       gpl-attest-db import FILE.csv [--apply] [--allow-duplicates]\n";
    return 2;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "gpl-attest-db: " << message << '\n';
    return 1;
}

int init(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
    const QString path = args.isEmpty() ? RecordStore::defaultFileName() : args.first();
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
    const QString path = args.isEmpty() ? RecordStore::defaultFileName() : args.first();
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
    RecordStore store;
    CertificateRecord record;
    DbError error;
    if (!Certificate::openRecord(store, args.at(0), &record, &error))
        return fail(error.message);
    // A script asked for one certificate: a blank one for a mistyped number would pass for the real thing.
    if (!record)
        return fail(QStringLiteral("no record with the number %1").arg(args.at(0)));
    QString errorText;
    if (!PdfWriter::writeFile(args.at(1), PreparedDocument(record).pageSource(), PdfExportOptions(),
                              QDateTime::currentDateTime(), &errorText))
        return fail(args.at(1) + QStringLiteral(": ") + errorText);
    return 0;
}

QString liveDatabase()
{
    return QDir::current().absoluteFilePath(RecordStore::defaultFileName());
}

// A verified copy now: by default today's copy in backups/ followed by the rotation, as at start-up.
int backup(const QStringList& args)
{
    if (args.size() > 1)
        return usage();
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
    const QString path = args.isEmpty() ? RecordStore::defaultFileName() : args.first();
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
    RecordStore store;
    qint64 written = 0;
    QString error;
    if (!RecordCsv::exportStore(store, path, from, to, &written, &error))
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
    RecordStore store;
    RecordCsv::ImportReport report;
    QString error;
    const bool ok = RecordCsv::importFile(store, path, options, &report, &error);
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

int main(int argc, char* argv[])
{
    // Certificates need fonts and a paint system but never a window: without a display, draw offscreen.
    const bool drawsPages = argc > 1 && std::strcmp(argv[1], "certificate") == 0;
    if (drawsPages && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (drawsPages)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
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
    return usage();
}
