// The CSV import and the copy between a file and a server, each beside its engines' own tools in the same run:
// peak memory (the kernel's maximum resident set, from /usr/bin/time -v) and time (wall, and user + system).
//   gpl-attest-streaming-bench [--rows N] [--data DIR] [--database URL] [--only import|copy|to-server]
// Import: `gpl-attest-db import FILE.csv --apply` into an empty database, next to the sqlcipher shell's `.import`
// of the same rows into a table with the same columns (in the file's order), constraints, search index triggers
// and number index. Copy (only with --database, a server database the benchmark may empty): `gpl-attest-db copy`
// file -> server and server -> file, next to `sqlcipher -csv ... | psql -c "\copy ... from stdin"` and to
// `psql -c "\copy ... to stdout" | sqlcipher` with `.import`; `--only to-server` measures the first way alone.
// CTest never runs it.
#include "DatabaseGenerator.h"

#include "files/DatabaseFile.h"
#include "records/RecordFields.h"
#include "records/SearchIndex.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"
#include "transfer/RecordExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

namespace {

QTextStream out(stdout);

[[noreturn]] void fail(const QString& what, const QString& message)
{
    QTextStream(stderr) << "gpl-attest-streaming-bench: " << what << ": " << message << '\n';
    std::exit(1);
}

struct Measure
{
    double wallS = 0;
    double cpuS = 0; // user + system of the command and its children
    qint64 peakKb = 0;
};

QString quoted(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Runs a shell command line under /usr/bin/time -v; its peak is the largest of its processes'.
Measure run(const QString& what, const QString& commandLine, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProgram(QStringLiteral("/usr/bin/time"));
    process.setArguments({QStringLiteral("-v"), QStringLiteral("bash"), QStringLiteral("-o"),
                          QStringLiteral("pipefail"), QStringLiteral("-c"), commandLine});
    process.start();
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        fail(what, QStringLiteral("cannot run /usr/bin/time (apt-get install time)"));
    const QString report = QString::fromUtf8(process.readAllStandardError());
    if (process.exitCode() != 0)
        fail(what, report + QString::fromUtf8(process.readAllStandardOutput()));
    const auto field = [&report](const QString& name) {
        const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(": ([0-9.:]+)"));
        return pattern.match(report).captured(1);
    };
    Measure m;
    m.peakKb = field(QStringLiteral("Maximum resident set size (kbytes)")).toLongLong();
    m.cpuS = field(QStringLiteral("User time (seconds)")).toDouble() +
             field(QStringLiteral("System time (seconds)")).toDouble();
    // h:mm:ss or m:ss.cc
    double wall = 0;
    for (const QString& part : field(QStringLiteral("Elapsed (wall clock) time (h:mm:ss or m:ss)")).split(u':'))
        wall = wall * 60 + part.toDouble();
    m.wallS = wall;
    return m;
}

void print(const QString& step, const Measure& m)
{
    out << qSetFieldWidth(44) << Qt::left << step << qSetFieldWidth(0)
        << QString::asprintf("%8.2f s wall %8.2f s cpu %8.1f MB peak", m.wallS, m.cpuS, m.peakKb / 1024.0) << Qt::endl;
}

void ratio(const QString& what, const Measure& ours, const Measure& anchor)
{
    out << "  " << what
        << QString::asprintf(": wall %.2fx, cpu %.2fx", ours.wallS / anchor.wallS, ours.cpuS / anchor.cpuS) << Qt::endl;
}

// The columns in the order of the export's file: the grid's, then the date.
QStringList fileColumns()
{
    QStringList columns;
    for (const RecordField* field : RecordFields::grid())
        columns << QLatin1String(field->column);
    columns << QLatin1String(RecordFields::byMember(&AttestationRecord::startDate).column);
    return columns;
}

// The table as the program makes it, its columns in the file's order and the id last (the shell fills the
// columns in order and leaves the id to the engine), with its search index's table and number index. The index's
// triggers call the program's own fold, which the shell does not have: the shell's rows get no entries, so its
// time is a floor that the program's import, which writes them, cannot reach.
QString anchorSchema()
{
    QStringList columns;
    for (const QString& name : fileColumns()) {
        const RecordField& field =
            *std::find_if(RecordFields::all.begin(), RecordFields::all.end(),
                          [&name](const RecordField& f) { return name == QLatin1String(f.column); });
        columns << (field.isText() ? QStringLiteral("%1 TEXT CONSTRAINT \"%1 longer than %2 characters\" CHECK "
                                                    "(length(%1) <= %2)")
                                         .arg(name)
                                         .arg(field.maxLength)
                                   : QStringLiteral("%1 REAL").arg(name));
    }
    columns << QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    return QStringLiteral("CREATE TABLE %1 (%2);\n").arg(QLatin1String(RecordFields::tableName), columns.join(u',')) +
           SearchIndex::tableDefinition() + QStringLiteral(";\n") + Schema::numberIndexDefinition();
}

// The machine's load when a measure ends (1, 5 and 15 minutes): the figures mean little on a busy machine.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

QString keyCommand()
{
    return QStringLiteral("PRAGMA key = '%1';").arg(QString::fromLatin1(SqlCipherStore::password()));
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

void measureImport(const QString& tool, const QString& folder);
void measureCopy(const QString& tool, const QString& source, const QString& url, const QString& folder, bool bothWays);

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = DatabaseGenerator::rowsArgument(args, 1000000);
    const qsizetype urlAt = args.indexOf(QStringLiteral("--database"));
    const QString url = urlAt > 0 && urlAt + 1 < args.size() ? args.at(urlAt + 1) : QString();
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 && onlyAt + 1 < args.size() ? args.at(onlyAt + 1) : QString();
    const QString tool =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/gpl-attest-db"));
    if (!QFile::exists(tool))
        fail(QStringLiteral("tool"), tool + QStringLiteral(" is not built"));
    DbError error;
    const QString source = DatabaseGenerator::generatedDatabase(args, rows, &error);
    if (source.isEmpty())
        fail(QStringLiteral("generate"), error.text());
    QTemporaryDir scratch;
    if (!scratch.isValid())
        fail(QStringLiteral("scratch"), scratch.errorString());
    const QString folder = scratch.path();

    // The file to import: the generated records as the export writes them, and the same rows without their
    // title line for the shell (which would take it for a record).
    const QString csv = scratch.filePath(QStringLiteral("all.csv"));
    {
        SqlCipherStore store(source);
        qint64 written = 0;
        QString message;
        if (!RecordExport::exportStore(store, csv, {}, {}, &written, &message))
            fail(QStringLiteral("export"), message);
        out << written << " records, " << QFileInfo(csv).size() / 1024 << " KiB of CSV" << Qt::endl;
    }
    if (!writeText(scratch.filePath(QStringLiteral("anchor.sql")), anchorSchema()))
        fail(QStringLiteral("anchor schema"), QStringLiteral("cannot write"));
    if (only != QLatin1String("copy") && only != QLatin1String("to-server"))
        measureImport(tool, folder);
    if (only == QLatin1String("import"))
        return 0;
    if (url.isEmpty()) {
        out << "(no --database: the copy is not measured)" << Qt::endl;
        return 0;
    }
    measureCopy(tool, source, url, folder, only != QLatin1String("to-server"));
    return 0;
}

void measureImport(const QString& tool, const QString& folder)
{
    const QDir scratch(folder);
    DbError error;
    run(QStringLiteral("rows"), QStringLiteral("tail -n +2 all.csv > rows.csv"), folder);
    const QString shellImport =
        QStringLiteral("(echo %1; cat anchor.sql; printf '.mode csv\\n.separator ;\\n.import %2 %3\\n') | "
                       "sqlcipher %4 > /dev/null");

    // Import.
    scratch.mkdir(QStringLiteral("import"));
    if (!DatabaseFile::create(scratch.filePath(QStringLiteral("import/gpl_database.mdb")), SqlCipherStore::password(),
                              &error))
        fail(QStringLiteral("empty database"), error.text());
    const Measure imported = run(
        QStringLiteral("import"),
        QStringLiteral("cd import && %1 import ../all.csv --apply --allow-duplicates > /dev/null").arg(quoted(tool)),
        folder);
    const Measure shellImported =
        run(QStringLiteral("shell import"),
            shellImport.arg(quoted(keyCommand()), QStringLiteral("rows.csv"), QLatin1String(RecordFields::tableName),
                            QStringLiteral("anchor-import.mdb")),
            folder);
    out << "load: " << loadAverage() << Qt::endl;
    print(QStringLiteral("gpl-attest-db import --apply"), imported);
    print(QStringLiteral("sqlcipher .import (triggers, index)"), shellImported);
    ratio(QStringLiteral("import / shell"), imported, shellImported);
}

void measureCopy(const QString& tool, const QString& source, const QString& url, const QString& folder, bool bothWays)
{

    // Copy, both ways. The server's table is emptied before each step; ids start again from 1.
    const QString empty = QStringLiteral("psql -q %1 -c 'TRUNCATE %2 RESTART IDENTITY' > /dev/null")
                              .arg(quoted(url), QLatin1String(RecordFields::tableName));
    run(QStringLiteral("init"),
        QStringLiteral("%1 init --database %2 > /dev/null 2>&1; %3").arg(quoted(tool), quoted(url), empty), folder);
    const QString columns = fileColumns().join(u',');
    const Measure toServer =
        run(QStringLiteral("copy to server"),
            QStringLiteral("%1 copy %2 %3 > /dev/null").arg(quoted(tool), quoted(source), quoted(url)), folder);
    run(QStringLiteral("empty"), empty, folder);
    const Measure shellToServer = run(QStringLiteral("shell to server"),
                                      QStringLiteral("sqlcipher -csv -cmd %1 %2 %3 | psql -q %4 -c %5")
                                          .arg(quoted(keyCommand()), quoted(source),
                                               quoted(QStringLiteral("SELECT %1 FROM %2 ORDER BY id;")
                                                          .arg(columns, QLatin1String(RecordFields::tableName))),
                                               quoted(url),
                                               quoted(QStringLiteral("\\copy %1 (%2) from stdin with (format csv)")
                                                          .arg(QLatin1String(RecordFields::tableName), columns))),
                                      folder);
    out << "load: " << loadAverage() << Qt::endl;
    print(QStringLiteral("gpl-attest-db copy file -> server"), toServer);
    print(QStringLiteral("sqlcipher -csv | psql \\copy from stdin"), shellToServer);
    ratio(QStringLiteral("copy to server / tools"), toServer, shellToServer);
    if (!bothWays)
        return;
    run(QStringLiteral("empty"), empty, folder);
    run(QStringLiteral("fill server"),
        QStringLiteral("%1 copy %2 %3 > /dev/null").arg(quoted(tool), quoted(source), quoted(url)), folder);
    const Measure toFile =
        run(QStringLiteral("copy to file"),
            QStringLiteral("%1 copy %2 copied.mdb > /dev/null").arg(quoted(tool), quoted(url)), folder);
    const Measure shellToFile =
        run(QStringLiteral("shell to file"),
            QStringLiteral("rm -f server.csv.fifo; mkfifo server.csv.fifo; psql -q %1 -c %2 > server.csv.fifo & ")
                    .arg(quoted(url),
                         quoted(QStringLiteral("\\copy (SELECT %1 FROM %2 ORDER BY id) to stdout with (format csv)")
                                    .arg(columns, QLatin1String(RecordFields::tableName)))) +
                QStringLiteral("(echo %1; cat anchor.sql; printf '.mode csv\\n.import server.csv.fifo %2\\n') | "
                               "sqlcipher anchor-copy.mdb > /dev/null; wait $!")
                    .arg(quoted(keyCommand()), QLatin1String(RecordFields::tableName)),
            folder);
    out << "load: " << loadAverage() << Qt::endl;
    print(QStringLiteral("gpl-attest-db copy server -> file"), toFile);
    print(QStringLiteral("psql \\copy to stdout | sqlcipher .import"), shellToFile);
    ratio(QStringLiteral("copy to file / tools"), toFile, shellToFile);
}
