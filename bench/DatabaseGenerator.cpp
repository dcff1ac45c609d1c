/*
 * Builds, and keeps between runs, the generated databases the benchmarks read. generatedDatabase
 * picks a folder per row count from dataFolder and returns the file already there, or calls
 * generate to write it. generate fills a ".partial" file with seeded random rows, drawn from the
 * constant lists and year weights below, through the program's own insert statement in one
 * transaction. It builds the search index after the commit and only then renames the file into
 * place, so a finished name always holds a complete database.
 */
#include "DatabaseGenerator.h"

#include "files/DatabaseFile.h"
#include "records/DayCount.h"
#include "records/SearchIndex.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/RecordRow.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"
#include "sqlcipher/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <vector>

namespace DatabaseGenerator {

namespace {

// Order matters here: the draw below weights each surname by 1/rank, so earlier entries come up
// far more often than later ones.
const QStringList surnames = {
    "BENALI",  "MANSOURI", "BOUZID",   "HADJ",      "BELKACEM", "SAIDI",     "BENAISSA", "CHERIF",   "KHELIFI",
    "BRAHIMI", "MEBARKI",  "AMRANI",   "BOUDIAF",   "HAMIDI",   "LAOUFI",    "TOUATI",   "ZIANE",    "BELHADJ",
    "MEZIANE", "OUALI",    "GHERBI",   "AIT AHMED", "BENSALEM", "DJEBBAR",   "FERHAT",   "HAMMOUDI", "KACI",
    "LARBI",   "MAHMOUDI", "NOURI",    "RAHMANI",   "SLIMANI",  "TALEB",     "YAHIAOUI", "ZAOUI",    "ABBAS",
    "BACHIR",  "CHAOUI",   "DAHMANI",  "FERKOUS",   "GUERFI",   "HADDAD",    "IDIR",     "KHALDI",   "LAKHDARI",
    "MERAH",   "NASRI",    "OMARI",    "RAHAL",     "SAADI",    "TAHRI",     "YOUCEF",   "ZEGHDOUD", "BENMOUSSA",
    "BOUAZIZ", "CHAREF",   "DERRADJI", "FELLAH",    "GACEM",    "HAMDI",     "ISSAD",    "KADRI",    "LOUNIS",
    "MOKRANI", "NACERI",   "OUADAH",   "REBAI",     "SAHRAOUI", "TIGHILT",   "YAHI",     "ZITOUNI",  "ACHOUR",
    "BELAID",  "CHIKH",    "DIB",      "FARES",     "GUEDDA",   "HAOUES",    "KHIARI",   "LAMRI",    "MEDJAHED",
    "NAIT",    "OUKACI",   "REZIG",    "SEBTI",     "TOUMI",    "BENYAHIA",  "BOUCHAMA", "CHABANE",  "DJELLAL",
    "FODIL",   "GOUASMIA", "HEBBAL",   "KEBIR",     "LEKHAL",   "MOUSSAOUI", "QUESSAR",  "CHÉRIFI",  "BENAÏSSA",
    "ÉL HADI",
};
const QStringList firstNames = {
    "MOHAMED", "AHMED",  "ALI",    "KARIM", "SAMIR",  "NADIR",  "RACHID", "YACINE",  "SOFIANE", "AMINE",
    "KHALED",  "HOCINE", "OMAR",   "FARID", "NABIL",  "MOURAD", "SALIM",  "ADEL",    "HAMZA",   "BILAL",
    "FATIMA",  "AMINA",  "SAMIRA", "NADIA", "KARIMA", "LEILA",  "SARAH",  "YASMINE", "MERIEM",  "ASMA",
};
const QStringList makes = {"RENAULT", "PEUGEOT", "HYUNDAI",   "DACIA", "VOLKSWAGEN",
                           "TOYOTA",  "KIA",     "CHEVROLET", "FIAT",  "CITROEN"};
const QStringList types = {"CLIO",    "SYMBOL", "206",   "301",   "ACCENT", "I10",     "LOGAN",
                           "SANDERO", "GOLF",   "POLO",  "YARIS", "HILUX",  "PICANTO", "RIO",
                           "AVEO",    "SAIL",   "PUNTO", "TIPO",  "C3",     "BERLINGO"};
const QStringList tankMakes = {"TOMASETTO", "BRC", "LANDI RENZO", "STAKO", "GZWM", "LOVATO"};
const QStringList capacities = {"40 L", "50 L", "60 L", "70 L", "85 L"};
// The surname that stopped coming after the first years: its prefixes match old rows only.
const QString oldFamily = QStringLiteral("ZERROUKI");

// Rows per year, first year 2008: busy early years, a dip, then steady growth.
const int yearWeights[] = {40, 60, 74, 72, 58, 50, 46, 44, 47, 50, 52, 55, 30, 44, 50, 53, 56, 58, 61};

} // namespace

bool generate(const QString& path, int rowCount, DbError* error)
{
    // A run that stops midway leaves only the ".partial" file, which the next run removes before
    // starting again.
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!DatabaseFile::create(partial, SqlCipherStore::password(), error))
        return false;
    {
        // The block ends the connection's lifetime before the rename below.
        Connection connection;
        // The search index is built once at the end, as the companion tool builds it: its triggers,
        // entering each row's terms all over a tree larger than the cache, would make a million rows
        // take most of an hour. The entries are the same (the store's tests hold them to it).
        if (!connection.open(partial, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, error) ||
            !connection.exec(QStringLiteral("PRAGMA synchronous = OFF; DROP TRIGGER Attest_Search_Insert; "
                                            "DROP TRIGGER Attest_Search_Delete; DROP TRIGGER Attest_Search_Update; "
                                            "DROP TABLE %1; BEGIN IMMEDIATE;")
                                 .arg(QLatin1String(SearchIndex::tableName)),
                             error))
            return false;
        Statement insert;
        if (!insert.prepare(connection.handle(), RecordRow::insertStatement(), error))
            return false;

        // A fixed seed makes the draws, and so the file, depend only on rowCount.
        QRandomGenerator random(20261211);
        // Skewed surnames: weight 1/rank, so the first families are common and the last ones rare.
        std::vector<double> cumulative;
        double total = 0;
        // Running sums of 1/rank: for three names they would be 1, 1.5 and 1.833, with total
        // 1.833.
        for (qsizetype i = 0; i < surnames.size(); ++i)
            cumulative.push_back(total += 1.0 / static_cast<double>(i + 1));
        const int years = static_cast<int>(std::size(yearWeights));
        // The weights add up to 1000.
        double weightTotal = 0;
        for (int w : yearWeights)
            weightTotal += w;

        int written = 0;
        for (int y = 0; y < years && written < rowCount; ++y) {
            const int year = 2008 + y;
            // The last year takes whatever is left, absorbing rounding; with 10,000 rows, 2008
            // gets lround(10000 * 40 / 1000) = 400. If rounding overshoots, the inner loop's guard
            // stops early and later years get fewer rows.
            const int inYear = y == years - 1 ? rowCount - written
                                              : static_cast<int>(std::lround(rowCount * yearWeights[y] / weightTotal));
            const QDateTime yearStart(QDate(year, 1, 1), QTime(8, 0));
            for (int n = 1; n <= inYear && written < rowCount; ++n, ++written) {
                QString surname;
                // Only rows up to 2011 can take the old family, about 4 in 100 of them; the extra
                // draw happens only in those years, which the fixed seed still repeats.
                if (year <= 2011 && random.bounded(100) < 4) {
                    surname = oldFamily;
                } else {
                    // lower_bound finds the first running sum not below the pick: with sums 1, 1.5
                    // and 1.833, a pick of 1.2 selects the second name. The min keeps a pick at
                    // the very top inside the list.
                    const double pick = random.generateDouble() * total;
                    const auto at = std::lower_bound(cumulative.begin(), cumulative.end(), pick);
                    surname = surnames.at(std::min<qsizetype>(at - cumulative.begin(), surnames.size() - 1));
                }
                const QString& make = makes.at(random.bounded(makes.size()));
                // Spreads the year's rows evenly over 364 days from 8:00 on 1 January: n = inYear
                // / 2 lands 182 days in, and n = inYear lands 364 days in.
                const double day = DayCount::fromDateTime(
                    yearStart.addSecs(static_cast<qint64>(static_cast<double>(n) / inYear * 364 * 86400)));
                // Drawn in a fixed order, so that a row count always makes the same database.
                AttestationRecord r;
                r.owner = surname + QLatin1Char(' ') + firstNames.at(random.bounded(firstNames.size()));
                // Five zero-padded random digits, then "1" and the two-digit year, then 01 to 58;
                // for example "00427 115 16" in 2015.
                r.registration = QStringLiteral("%1 1%2 %3")
                                     .arg(random.bounded(100000), 5, 10, QLatin1Char('0'))
                                     .arg(year % 100, 2, 10, QLatin1Char('0'))
                                     .arg(1 + random.bounded(58), 2, 10, QLatin1Char('0'));
                r.make = make;
                r.model = types.at(random.bounded(types.size()));
                r.serialNumber = QStringLiteral("VF%1").arg(random.bounded(1000000000), 15, 10, QLatin1Char('0'));
                r.tankMake = tankMakes.at(random.bounded(tankMakes.size()));
                r.tankNumber = QStringLiteral("T%1").arg(random.bounded(10000000), 7, 10, QLatin1Char('0'));
                // Month and year of the test, the year being the row's year or one of the two
                // before it.
                r.testDate = QStringLiteral("%1/%2")
                                 .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                                 .arg(year - random.bounded(3));
                r.capacity = capacities.at(random.bounded(capacities.size()));
                // Numbers restart at 1 each year, so the highest ones exist only in the years with
                // the most rows.
                r.certificateNumber = QStringLiteral("%1-%2").arg(n).arg(year);
                r.startDate = day;
                const bool ok = RecordRow::bind(insert, r, error) && insert.execute(error);
                if (!ok)
                    return false;
                // Resetting lets the one prepared statement serve every row.
                insert.reset();
                // written still counts the rows before this one, so this also prints "0 rows" at
                // the first row.
                if (written % 100000 == 0)
                    QTextStream(stderr) << "  " << written << " rows\n";
            }
        }
        // The index is built only after the commit, in one pass over all the rows.
        if (!connection.exec(QStringLiteral("COMMIT;"), error) || !Schema::ensureSearchIndex(connection, error))
            return false;
    }
    // The old file is removed first; when the rename still fails, the error names both paths.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        *error = DbError::fileError(DbProblem::CannotRename, {partial, path});
        return false;
    }
    return true;
}

namespace {

QString optionValue(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    // Returns empty when the option is absent or is the last argument.
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

} // namespace

int rowsArgument(const QStringList& arguments, int fallback)
{
    const QString value = optionValue(arguments, QStringLiteral("--rows"));
    // A value that is not a number gives 0, not fallback.
    return value.isEmpty() ? fallback : value.toInt();
}

QString dataFolder(const QStringList& arguments, int rows)
{
    // A second checkout (or a larger disk) keeps its generated databases where --data says.
    const QString chosen = optionValue(arguments, QStringLiteral("--data"));
    // Without --data, the folder is the one set at build time.
    const QString root = chosen.isEmpty() ? QStringLiteral(GPL_BENCH_DATA_DIR) : QDir(chosen).absolutePath();
    // For example "rows-10000" for 10,000 rows, so each size keeps its own file.
    return root + QStringLiteral("/rows-%1").arg(rows);
}

QString generatedDatabase(const QStringList& arguments, int rows, DbError* error)
{
    const QString dataDir = dataFolder(arguments, rows);
    const QString path = dataDir + QStringLiteral("/") + SqlCipherStore::defaultFileName();
    // Only the file's presence is checked, not its row count or contents; a leftover ".partial"
    // has another name and is not taken.
    if (QFileInfo::exists(path))
        return path;
    // The mkpath result is not checked; if the folder cannot be made, the failure comes back
    // through generate's error.
    QDir().mkpath(dataDir);
    QTextStream(stdout) << "generating " << rows << " records in " << path << Qt::endl;
    return generate(path, rows, error) ? path : QString();
}

} // namespace DatabaseGenerator
