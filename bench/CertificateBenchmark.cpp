// Times `gpl-attest-db certificate NUMBER out.pdf` from start to exit (a fresh process each time), median of 5,
// on generated databases of 10,000 and 1,000,000 records (--small and --rows) in one run, and prints the ratio:
// the look-up by number is served by an index, so the large database should cost about what the small one does
// (within 1.2x). Run by hand:
//   gpl-attest-certificate-bench [--rows N] [--small N] [--runs N] [--data DIR]
// The number is the newest record's of each database; the generated databases are used in place (read only).
#include "DatabaseGenerator.h"

#include "store/RecordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QTextStream out(stdout);

[[noreturn]] void fail(const QString& what, const QString& message)
{
    QTextStream(stderr) << "gpl-attest-certificate-bench: " << what << ": " << message << '\n';
    std::exit(1);
}

int intArgument(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    bool ok = false;
    const int value = at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt(&ok) : 0;
    return ok && value > 0 ? value : fallback;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// The median wall time, in ms, of `runs` certificates of the newest record of the database of that size.
double medianMs(const QStringList& arguments, int rows, int runs, const QString& tool)
{
    DbError error;
    const QString database = DatabaseGenerator::generatedDatabase(arguments, rows, &error);
    if (database.isEmpty())
        fail(QStringLiteral("generate"), error.message);
    QString number;
    {
        RecordStore store(database);
        if (!store.selectLastNumber(&number, &error))
            fail(QStringLiteral("newest number"), error.message);
    }
    QTemporaryDir scratch;
    if (!scratch.isValid())
        fail(QStringLiteral("scratch"), scratch.errorString());
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const QString pdf = scratch.filePath(QStringLiteral("out-%1.pdf").arg(i));
        QProcess process;
        process.setProgram(tool);
        process.setArguments({QStringLiteral("certificate"), number, pdf, QStringLiteral("--database"), database});
        QElapsedTimer timer;
        timer.start();
        process.start();
        if (!process.waitForStarted() || !process.waitForFinished(-1))
            fail(QStringLiteral("run"), process.errorString());
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (process.exitCode() != 0 || !QFileInfo(pdf).size())
            fail(QStringLiteral("certificate"), QString::fromUtf8(process.readAllStandardError()));
    }
    std::sort(times.begin(), times.end());
    const double median = times.at(times.size() / 2);
    out << QStringLiteral("%1 records: certificate %2 in %3 ms (median of %4; fastest %5, slowest %6 ms)")
               .arg(rows, 9)
               .arg(number)
               .arg(median, 0, 'f', 1)
               .arg(runs)
               .arg(times.front(), 0, 'f', 1)
               .arg(times.back(), 0, 'f', 1)
        << Qt::endl;
    return median;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = DatabaseGenerator::rowsArgument(args, 1000000);
    const int small = intArgument(args, QStringLiteral("--small"), 10000);
    const int runs = intArgument(args, QStringLiteral("--runs"), 5);
    const QString tool = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("../tools/gpl-attest-db/gpl-attest-db"));
    if (!QFile::exists(tool))
        fail(QStringLiteral("tool"), tool + QStringLiteral(" is not built"));
    const double smallMs = medianMs(args, small, runs, tool);
    const double largeMs = medianMs(args, rows, runs, tool);
    out << "certificate, " << rows << " against " << small << " records: " << QString::number(largeMs / smallMs, 'f', 2)
        << "x the time (goal: 1.2x at most); load " << loadAverage() << Qt::endl;
    return 0;
}
