// Measures the program's cold start next to a bare Qt window with the same controls, each in fresh processes,
// alternating, and prints the medians and their ratios, with the machine's load before and after. Run by hand
// on a display (Xvfb will do):
//   gpl-attest-startup-bench [--runs N]
// Two measures, one after the other in the same run:
// - to the first paint: each child (this program, building the entry window or the bare one) prints the
//   monotonic clock at its window's first paint; the parent started the clock just before starting the
//   process, so loading the libraries counts too;
// - to the map, seen from outside: the programs gpl-attest and gpl-attest-bare-window (which loads only Qt)
//   are started as they are, and the X server's map of their window is waited for on a connection of this
//   benchmark's own; then the program again, beside this benchmark's bare window, which loads the
//   program's libraries.
#include "BareWindow.h"
#include "WindowMapWatch.h"
#include "app/Application.h"
#include "app/FirstPaint.h"
#include "entry/EntryWindow.h"
#include "files/DatabaseFile.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void reportFirstPaintAndExit(QWidget* window)
{
    FirstPaint::after(window, [] {
        // The main thread's own processor time too: the start's critical path when another core is free.
        timespec mainThread{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mainThread);
        std::printf("painted %lld %lld\n", static_cast<long long>(monotonicNs()),
                    static_cast<long long>(mainThread.tv_sec) * 1000000000LL + mainThread.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0); // teardown is not part of the start
    });
}

int runBareChild()
{
    QWidget window;
    buildBareWindow(window);
    window.show();
    reportFirstPaintAndExit(&window);
    return QApplication::exec();
}

int runProgramChild(StoreOpening opening)
{
    Application objects(std::move(opening));
    objects.entryWindow().show();
    reportFirstPaintAndExit(&objects.entryWindow());
    return QApplication::exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Sample
{
    double wallMs = -1; // from starting the child to its moment; negative if it failed
    double cpuMs = 0;   // processor time the child used, all threads: steadier than wall time on a busy machine
    double mainThreadCpuMs = -1; // the main thread's share, where the child reports it
};

// Where and how the children run: in a folder holding an empty database of the current version, with an
// empty home, as the program started from a terminal in the workshop's folder.
struct Scene
{
    QString folder;
    QProcessEnvironment environment;
    QString keyCache;  // where the program keeps the database's key
    bool cold = false; // the key cache emptied before each start of the program: the key is derived every time
};

// Before each start of the program: a cold start finds no kept key.
void prepareProgram(const Scene& scene)
{
    if (scene.cold)
        QDir(scene.keyCache).removeRecursively();
}

void prepareChild(QProcess& child, const Scene& scene)
{
    child.setProcessEnvironment(scene.environment);
    child.setWorkingDirectory(scene.folder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

// A child of this benchmark that prints the clock at its first paint and exits.
Sample timeFirstPaint(const QString& mode, const Scene& scene)
{
    Sample sample;
    const double cpuBefore = childrenCpuMs();
    QProcess child;
    prepareChild(child, scene);
    const qint64 started = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return sample;
    sample.cpuMs = childrenCpuMs() - cpuBefore;
    const QList<QByteArray> output = child.readAllStandardOutput().trimmed().split(' ');
    if (output.size() == 3 && output.at(0) == "painted") {
        sample.wallMs = static_cast<double>(output.at(1).toLongLong() - started) / 1e6;
        sample.mainThreadCpuMs = static_cast<double>(output.at(2).toLongLong()) / 1e6;
    }
    return sample;
}

// A program started as it is, watched from outside until the X server maps its window, then killed.
Sample timeMap(const QString& program, const QStringList& arguments, const Scene& scene, WindowMapWatch& watch)
{
    Sample sample;
    const double cpuBefore = childrenCpuMs();
    QProcess child;
    prepareChild(child, scene);
    const qint64 started = monotonicNs();
    child.start(program, arguments);
    if (!child.waitForStarted(60000))
        return sample;
    const qint64 mapped = watch.waitForMap(child.processId(), 60000);
    child.kill();
    child.waitForFinished(60000);
    if (mapped < 0)
        return sample;
    sample.wallMs = static_cast<double>(mapped - started) / 1e6;
    sample.cpuMs = childrenCpuMs() - cpuBefore;
    return sample;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Bare window and program alternately, after one unmeasured pair (the first start of all reads the libraries
// from the disk); prints each run and the medians with their ratio. False when a child failed.
bool measurePairs(QTextStream& out, const char* what, int runs, const std::function<Sample()>& bareStart,
                  const std::function<Sample()>& programStart)
{
    std::vector<double> program, bare, programCpu, bareCpu, programMainCpu, bareMainCpu;
    out << "== " << what << " ==" << Qt::endl;
    for (int i = -1; i < runs; ++i) {
        const Sample b = bareStart();
        const Sample p = programStart();
        if (b.wallMs < 0 || p.wallMs < 0) {
            out << "a child failed to show its window" << Qt::endl;
            return false;
        }
        if (i < 0)
            continue;
        bare.push_back(b.wallMs);
        program.push_back(p.wallMs);
        bareCpu.push_back(b.cpuMs);
        programCpu.push_back(p.cpuMs);
        if (b.mainThreadCpuMs >= 0 && p.mainThreadCpuMs >= 0) {
            bareMainCpu.push_back(b.mainThreadCpuMs);
            programMainCpu.push_back(p.mainThreadCpuMs);
        }
        out << QStringLiteral("run %1: bare %2 ms (cpu %3), program %4 ms (cpu %5)")
                   .arg(i + 1)
                   .arg(b.wallMs, 0, 'f', 1)
                   .arg(b.cpuMs, 0, 'f', 1)
                   .arg(p.wallMs, 0, 'f', 1)
                   .arg(p.cpuMs, 0, 'f', 1)
            << Qt::endl;
    }
    const auto line = [&out, runs, what](const char* measure, double bareMedian, double programMedian) {
        out << QStringLiteral("median of %1 runs, %2, %3: bare window %4 ms, program %5 ms, ratio %6")
                   .arg(runs)
                   .arg(QLatin1String(what), QLatin1String(measure))
                   .arg(bareMedian, 0, 'f', 1)
                   .arg(programMedian, 0, 'f', 1)
                   .arg(programMedian / bareMedian, 0, 'f', 2)
            << Qt::endl;
    };
    line("wall", median(bare), median(program));
    line("processor", median(bareCpu), median(programCpu));
    if (!bareMainCpu.empty())
        line("main thread's processor", median(bareMainCpu), median(programMainCpu));
    return true;
}

int runDriver(int runs, bool cold)
{
    QTextStream out(stdout);
    QTemporaryDir records;
    QTemporaryDir home;
    DbError error;
    if (!records.isValid() || !home.isValid() ||
        !DatabaseFile::create(records.filePath(SqlCipherStore::defaultFileName()), SqlCipherStore::password(),
                              &error)) {
        out << "cannot prepare the database: " << error.text() << Qt::endl;
        return 1;
    }
    Scene scene{records.path(), QProcessEnvironment::systemEnvironment(), {}, cold};
    scene.environment.insert(QStringLiteral("HOME"), home.path());
    scene.environment.remove(QStringLiteral("XDG_DATA_HOME"));
    scene.environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    scene.environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    scene.keyCache = home.filePath(QStringLiteral(".cache/gpl-attest/keys"));
    out << (cold ? "cold starts: the database's key is derived at every start"
                 : "warm starts: the database's key was kept by the first, unmeasured start")
        << Qt::endl;
    WindowMapWatch watch;
    if (!watch.isValid()) {
        out << "cannot open the display" << Qt::endl;
        return 1;
    }

    out << "load average before: " << loadAverage() << Qt::endl;
    const bool painted = measurePairs(
        out, "start to first paint", runs, [&scene] { return timeFirstPaint(QStringLiteral("bare"), scene); },
        [&scene] {
            prepareProgram(scene);
            return timeFirstPaint(QStringLiteral("program"), scene);
        });
    const auto program = [&] {
        prepareProgram(scene);
        return timeMap(QStringLiteral(GPL_ATTEST_PROGRAM), {}, scene, watch);
    };
    const auto qtOnlyBare = [&] { return timeMap(QStringLiteral(GPL_BARE_WINDOW_PROGRAM), {}, scene, watch); };
    // The same bare window, loading the program's libraries: what is left is the program's own work.
    const auto librariesBare = [&] {
        return timeMap(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("bare")},
                       scene, watch);
    };
    const bool mapped = painted &&
                        measurePairs(out, "start to the window's map, seen from outside", runs, qtOnlyBare, program) &&
                        measurePairs(out, "start to the window's map, bare window with the program's libraries", runs,
                                     librariesBare, program);
    out << "load average after: " << loadAverage() << Qt::endl;
    return mapped ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // The program's own start, as its main() does it: the database is opened before Qt is.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "program") == 0) {
        StoreOpening opening(QStringList{QString::fromLocal8Bit(argv[0])});
        QApplication app(argc, argv);
        return runProgramChild(std::move(opening));
    }
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--child"))
        return runBareChild();
    int runs = 15;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at > 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());
    return runDriver(runs, args.contains(QStringLiteral("--cold")));
}
