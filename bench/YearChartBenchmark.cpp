// Times the year-at-a-glance data: the grouped statement and the chart's months and years, on a generated
// database of 1,000,000 records; the median of 5 runs (goal: under 200 ms). Run by hand:
//   gpl-attest-chart-bench [--rows N]
// The generated database is kept between runs (DatabaseGenerator::dataFolder).
#include "DatabaseGenerator.h"

#include "records/YearSummary.h"
#include "sqlcipher/RecordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = DatabaseGenerator::rowsArgument(app.arguments(), 1000000);
    DbError error;
    const QString path = DatabaseGenerator::generatedDatabase(app.arguments(), rows, &error);
    if (path.isEmpty()) {
        QTextStream(stderr) << "gpl-attest-chart-bench: " << error.message << '\n';
        return EXIT_FAILURE;
    }
    RecordStore store(path);
    if (!store.open(&error)) {
        QTextStream(stderr) << "gpl-attest-chart-bench: " << error.message << '\n';
        return EXIT_FAILURE;
    }
    QList<qint64> times;
    YearSummary::Summary summary;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!YearSummary::read(store, QDate::currentDate(), &summary, &error)) {
            QTextStream(stderr) << "gpl-attest-chart-bench: " << error.message << '\n';
            return EXIT_FAILURE;
        }
        times << timer.elapsed();
    }
    std::sort(times.begin(), times.end());
    qint64 total = 0;
    for (auto it = summary.years.constBegin(); it != summary.years.constEnd(); ++it)
        total += it.value();
    out << rows << " records (" << total << " dated, " << summary.years.size() << " years): grouped statement and "
        << "chart data, median of 5: " << times.at(2) << " ms (goal 200 ms; runs";
    for (const qint64 t : times)
        out << ' ' << t;
    out << ")" << Qt::endl;
    return times.at(2) < 200 ? EXIT_SUCCESS : EXIT_FAILURE;
}
