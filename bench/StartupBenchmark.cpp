// Measures the program's cold start to the painted entry window next to a bare Qt window with the same
// controls, each in fresh processes, alternating, and prints the medians and their ratio. Run by hand
// on a display (Xvfb will do):
//   gpl-attest-startup-bench [--runs N]
// Each child prints the monotonic clock at its window's first paint; the parent started the clock just
// before starting the process, so loading the libraries counts too.
#include "app/Application.h"
#include "app/FirstPaint.h"
#include "entry/EntryWindow.h"
#include "files/DatabaseFile.h"
#include "sqlcipher/RecordStore.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
        std::printf("painted %lld\n", static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        std::_Exit(0); // teardown is not part of the start
    });
}

struct Control
{
    enum Kind { Label, Edit, Panel, Button } kind;
    int parent; // index of the parent panel in the table, -1 for the window
    int x, y, w, h;
    const char* text;
};

// The entry window's controls, with their kinds, places and texts, as plain Qt widgets.
const Control controls[] = {
    {Control::Label, -1, 137, 135, 27, 16, "Date"},
    {Control::Label, -1, 90, 165, 74, 16, "Appartenant "},
    {Control::Label, -1, 96, 195, 68, 16, "Véhicule N°"},
    {Control::Label, -1, 121, 225, 43, 16, "Marque"},
    {Control::Label, -1, 137, 255, 27, 16, "Type"},
    {Control::Label, -1, 98, 286, 66, 16, "N° de Série"},
    {Control::Label, -1, 64, 320, 100, 16, "Marque Réservoir"},
    {Control::Label, -1, 57, 350, 107, 16, "Réservoir G.P.L N°"},
    {Control::Label, -1, 100, 382, 64, 16, "Epreuve du"},
    {Control::Label, -1, 113, 414, 51, 16, "Capacité"},
    {Control::Label, -1, 107, 446, 57, 16, "SINCERE"},
    {Control::Label, -1, 200, 100, 441, 19, "ATTESTATION  ET GARANTIE D'INSTALLATION DU GPL.C"},
    {Control::Edit, -1, 200, 125, 113, 24, "12/12/2026"},
    {Control::Edit, -1, 200, 157, 300, 24, ""},
    {Control::Edit, -1, 200, 187, 209, 24, ""},
    {Control::Edit, -1, 200, 217, 209, 24, ""},
    {Control::Edit, -1, 200, 247, 209, 24, ""},
    {Control::Edit, -1, 200, 278, 300, 24, ""},
    {Control::Edit, -1, 200, 310, 185, 24, ""},
    {Control::Edit, -1, 200, 342, 185, 24, ""},
    {Control::Edit, -1, 200, 374, 121, 24, ""},
    {Control::Edit, -1, 200, 406, 121, 24, ""},
    {Control::Edit, -1, 200, 438, 121, 24, "-2026"},
    {Control::Label, -1, 327, 442, 300, 18, "Dernière N° : , Appartenant : "},
    {Control::Panel, -1, 0, 468, 742, 37, ""}, // 24
    {Control::Panel, 24, 200, 4, 121, 30, ""}, // 25
    {Control::Button, 25, 0, 0, 121, 30, "Enregistrer"},
    {Control::Button, 24, 552, 4, 136, 30, "Vider les champs"},
    {Control::Panel, -1, 200, 564, 265, 30, ""}, // 28
    {Control::Button, 28, 0, 0, 265, 30, "تعديل البيانات المسجلة"},
    {Control::Panel, -1, 440, 4, 297, 81, ""}, // 30
    {Control::Label, 30, 97, 8, 81, 16, "RECHERCHE"},
    {Control::Label, 30, 10, 45, 83, 16, "N° (SINCERE)"},
    {Control::Edit, 30, 97, 42, 121, 24, "-2026"},
    {Control::Button, 30, 224, 42, 65, 24, ""},
    {Control::Panel, -1, 741, -1, 250, 672, ""}, // 35
    {Control::Label, 35, 74, 8, 170, 20, "GPL Attest"},
    {Control::Label, 35, 37, 53, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 82, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 110, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 139, 210, 18, "Attestations G.P.L"},
    {Control::Label, 35, 37, 165, 210, 18, "© 2026"},
    {Control::Panel, 35, 0, 279, 249, 26, ""}, // 42
    {Control::Label, 42, 0, 0, 249, 26, "PRIX : 3000 DA"},
};

int runBareChild()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("ATTESTATION D'INSTALLATION"));
    window.setFixedSize(990, 670);
    std::vector<QWidget*> made;
    for (const Control& c : controls) {
        QWidget* parent = c.parent < 0 ? &window : made[static_cast<size_t>(c.parent)];
        const QString text = QString::fromUtf8(c.text);
        QWidget* widget = nullptr;
        switch (c.kind) {
        case Control::Label:
            widget = new QLabel(text, parent);
            break;
        case Control::Edit:
            widget = new QLineEdit(text, parent);
            break;
        case Control::Panel: {
            auto* frame = new QFrame(parent);
            frame->setFrameShape(QFrame::Panel);
            frame->setAutoFillBackground(true);
            widget = frame;
            break;
        }
        case Control::Button: {
            auto* button = new QToolButton(parent);
            button->setText(text);
            widget = button;
            break;
        }
        }
        widget->setGeometry(c.x, c.y, c.w, c.h);
        made.push_back(widget);
    }
    window.show();
    reportFirstPaintAndExit(&window);
    return QApplication::exec();
}

int runProgramChild()
{
    // The program's own start, as its main() does it.
    Application objects;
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
    double wallMs = -1; // from starting the child to its first paint; negative if it failed
    double cpuMs = 0;   // processor time the child used, all threads: steadier than wall time on a busy machine
};

Sample timeChild(const QString& mode, const QString& workingDirectory, const QProcessEnvironment& environment)
{
    Sample sample;
    const double cpuBefore = childrenCpuMs();
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingDirectory);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return sample;
    sample.cpuMs = childrenCpuMs() - cpuBefore;
    const QByteArray output = child.readAllStandardOutput().trimmed();
    if (output.startsWith("painted "))
        sample.wallMs = static_cast<double>(output.mid(8).toLongLong() - started) / 1e6;
    return sample;
}

int runDriver(int runs)
{
    QTextStream out(stdout);
    QTemporaryDir records;
    QTemporaryDir home;
    DbError error;
    if (!records.isValid() || !home.isValid() ||
        !DatabaseFile::create(records.filePath(RecordStore::defaultFileName()), RecordStore::password(), &error)) {
        out << "cannot prepare the database: " << error.message << Qt::endl;
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));

    std::vector<double> program, bare, programCpu, bareCpu;
    // One unmeasured pair first: the first start of all reads the libraries from the disk.
    for (int i = -1; i < runs; ++i) {
        const Sample b = timeChild(QStringLiteral("bare"), records.path(), environment);
        const Sample p = timeChild(QStringLiteral("program"), records.path(), environment);
        if (b.wallMs < 0 || p.wallMs < 0) {
            out << "a child failed to paint its window" << Qt::endl;
            return 1;
        }
        if (i < 0)
            continue;
        bare.push_back(b.wallMs);
        program.push_back(p.wallMs);
        bareCpu.push_back(b.cpuMs);
        programCpu.push_back(p.cpuMs);
        out << QStringLiteral("run %1: bare %2 ms (cpu %3), program %4 ms (cpu %5)")
                   .arg(i + 1)
                   .arg(b.wallMs, 0, 'f', 1)
                   .arg(b.cpuMs, 0, 'f', 1)
                   .arg(p.wallMs, 0, 'f', 1)
                   .arg(p.cpuMs, 0, 'f', 1)
            << Qt::endl;
    }
    const auto line = [&out, runs](const char* what, double bareMedian, double programMedian) {
        out << QStringLiteral("median of %1 runs, %2: bare window %3 ms, program %4 ms, ratio %5")
                   .arg(runs)
                   .arg(QLatin1String(what))
                   .arg(bareMedian, 0, 'f', 1)
                   .arg(programMedian, 0, 'f', 1)
                   .arg(programMedian / bareMedian, 0, 'f', 2)
            << Qt::endl;
    };
    line("start to first paint", median(bare), median(program));
    line("processor time", median(bareCpu), median(programCpu));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--child"))
        return args.at(2) == QLatin1String("program") ? runProgramChild() : runBareChild();
    int runs = 15;
    if (args.size() == 3 && args.at(1) == QLatin1String("--runs"))
        runs = std::max(1, args.at(2).toInt());
    return runDriver(runs);
}
