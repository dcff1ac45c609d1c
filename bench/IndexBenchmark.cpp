// Times the build of the search index (what `gpl-attest-db index` does on a database made without it) on
// generated databases of N/10 and N records (N = 1,000,000 by default), in one run, and prints the ratio;
// the build should grow with the rows, not faster. Run by hand:
//   gpl-attest-index-bench [--rows N] [--data DIR]
// The generated databases are kept under the build directory (or DIR); each build works on a copy.
#include "DatabaseGenerator.h"

#include "records/SearchIndex.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>
#include <ctime>

namespace {

QTextStream out(stdout);

[[noreturn]] void fail(const QString& what, const QString& message)
{
    QTextStream(stderr) << "gpl-attest-index-bench: " << what << ": " << message << '\n';
    std::exit(1);
}

struct Times
{
    double wallMs = 0;
    double cpuMs = 0; // steadier than the wall clock on a busy machine
};

double cpuMs()
{
    return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// The time to build the index of a copy of the generated database of that size, stripped of it.
Times buildTime(const QStringList& arguments, int rows)
{
    DbError error;
    const QString source = DatabaseGenerator::generatedDatabase(arguments, rows, &error);
    if (source.isEmpty())
        fail(QStringLiteral("generate"), error.text());
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(SqlCipherStore::defaultFileName());
    if (!scratch.isValid() || !QFile::copy(source, copy))
        fail(QStringLiteral("scratch"), QStringLiteral("cannot copy the database"));
    Connection connection;
    if (!connection.open(copy, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !connection.exec(QStringLiteral("DROP TRIGGER Attest_Search_Insert; DROP TRIGGER Attest_Search_Delete;"
                                        "DROP TRIGGER Attest_Search_Update; DROP TABLE %1; VACUUM;")
                             .arg(QLatin1String(SearchIndex::tableName)),
                         &error))
        fail(QStringLiteral("strip the index"), error.text());
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMs();
    if (!Schema::ensureSearchIndex(connection, &error))
        fail(QStringLiteral("index"), error.text());
    const Times times{static_cast<double>(timer.nsecsElapsed()) / 1e6, cpuMs() - cpuBefore};
    out << QStringLiteral("%1 records: %2 ms (processor %3 ms)")
               .arg(rows, 10)
               .arg(times.wallMs, 9, 'f', 0)
               .arg(times.cpuMs, 9, 'f', 0)
        << Qt::endl;
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = DatabaseGenerator::rowsArgument(app.arguments(), 1000000);
    const Times small = buildTime(app.arguments(), rows / 10);
    const Times large = buildTime(app.arguments(), rows);
    out << "index build, " << rows << " against " << rows / 10
        << " records: " << QString::number(large.wallMs / small.wallMs, 'f', 1) << "x the time ("
        << QString::number(large.cpuMs / small.cpuMs, 'f', 1) << "x the processor time) for 10x the rows" << Qt::endl;
    return 0;
}
