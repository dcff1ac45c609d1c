// Times the build of the search index (what `gpl-attest-db index` does on a database made without it) on
// generated databases of N/10 and N records (N = 1,000,000 by default), in one run, and prints the ratio;
// the build should grow with the rows, not faster. Run by hand:
//   gpl-attest-index-bench [--rows N] [--data DIR]
// The generated databases are kept under the build directory (or DIR); each build works on a copy.
#include "DatabaseGenerator.h"

#include "store/Connection.h"
#include "store/RecordStore.h"
#include "store/Schema.h"
#include "store/SearchIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace {

QTextStream out(stdout);

[[noreturn]] void fail(const QString& what, const QString& message)
{
    QTextStream(stderr) << "gpl-attest-index-bench: " << what << ": " << message << '\n';
    std::exit(1);
}

// Milliseconds to build the index of a copy of the generated database of that size, stripped of it.
qint64 buildTime(const QStringList& arguments, int rows)
{
    const QString dataDir = DatabaseGenerator::dataFolder(arguments, rows);
    const QString source = dataDir + QStringLiteral("/") + RecordStore::defaultFileName();
    DbError error;
    if (!QFileInfo::exists(source)) {
        QDir().mkpath(dataDir);
        out << "generating " << rows << " records in " << source << Qt::endl;
        if (!DatabaseGenerator::generate(source, rows, &error))
            fail(QStringLiteral("generate"), error.message);
    }
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(RecordStore::defaultFileName());
    if (!scratch.isValid() || !QFile::copy(source, copy))
        fail(QStringLiteral("scratch"), QStringLiteral("cannot copy the database"));
    Connection connection;
    if (!connection.open(copy, RecordStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !connection.exec(QStringLiteral("DROP TRIGGER Attest_Search_Insert; DROP TRIGGER Attest_Search_Delete;"
                                        "DROP TRIGGER Attest_Search_Update; DROP TABLE %1; DROP TABLE %2; VACUUM;")
                             .arg(QLatin1String(SearchIndex::tableName), QLatin1String(SearchIndex::scratchTableName)),
                         &error))
        fail(QStringLiteral("strip the index"), error.message);
    QElapsedTimer timer;
    timer.start();
    if (!Schema::ensureSearchIndex(connection, &error))
        fail(QStringLiteral("index"), error.message);
    const qint64 ms = timer.elapsed();
    out << qSetFieldWidth(10) << Qt::right << rows << qSetFieldWidth(0) << " records  " << qSetFieldWidth(8) << ms
        << qSetFieldWidth(0) << " ms" << Qt::endl;
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = DatabaseGenerator::rowsArgument(app.arguments(), 1000000);
    const qint64 small = buildTime(app.arguments(), rows / 10);
    const qint64 large = buildTime(app.arguments(), rows);
    out << "index build, " << rows << " against " << rows / 10 << " records: "
        << QString::number(static_cast<double>(large) / static_cast<double>(qMax<qint64>(small, 1)), 'f', 1)
        << "x the time for 10x the rows" << Qt::endl;
    return 0;
}
