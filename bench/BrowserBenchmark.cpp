// Measures the records browser on a generated database of 1,000,000 records, next to the time the
// sqlcipher shell takes for the plain LIKE statement on the same file. Run by hand:
//   gpl-attest-bench [--rows N] [--data DIR] [--database postgresql://...]
// The database is generated once and kept under the build directory (or DIR). With --database naming a
// server, the same mix runs against it (the generated records are copied onto an empty server database
// first), without the file-only parts (the shell's times, the cost of the file's search index).
#include "DatabaseGenerator.h"

#include "maintenance/RecordsBrowser.h"
#include "maintenance/RecordsModel.h"
#include "records/RecordFields.h"
#include "records/SearchIndex.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"
#include "sqlcipher/Statement.h"
#include "store/DatabaseChoice.h"
#include "transfer/DatabaseCopy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// One stream on stdout shared by every section; the sections flush at their ends, so earlier
// results show while later parts still run.
QTextStream out(stdout);

// One keystroke of the mix: which search, the text typed, and the label printed beside its times.
struct Probe
{
    SqlCipherStore::Search search;
    QString prefix;
    QString kind; // what the prefix stands for in the mix
};

// Takes the vector by value because it sorts it. An even count averages the two middle values: {3,
// 1, 4, 2} sorts to {1, 2, 3, 4}, mid is 2, and the result is (2 + 3) / 2 = 2.5. An empty vector
// gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Gives 0 on an empty vector, like median, so a section with no times prints 0.
double maxOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The machine's load (1, 5 and 15 minutes): on a shared machine the times follow it.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // section(u' ', 0, 2) keeps the first three space-separated fields, the three averages. An
    // unreadable file gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// Any failed step ends the run with status 1, so no table is printed from a half-done measure.
[[noreturn]] void fail(const QString& what, const DbError& error)
{
    QTextStream(stderr) << "gpl-attest-bench: " << what << ": " << error.text() << '\n';
    std::exit(1);
}

// Builds the quoted LIKE pattern for the shell's statement: O'B becomes 'O''B%'. The doubled quote
// keeps the prefix inside the SQL literal, and the trailing % makes it a prefix match.
QString likePattern(const QString& prefix)
{
    QString quoted = prefix;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QStringLiteral("%'");
}

// The baseline: a plain LIKE search over the table, with no index to help it, run in the sqlcipher shell with
// every row fetched (to /dev/null); the shell's own timer, in ms.
double shellMs(const QString& file, const QString& statement)
{
    // Returns -1 when the shell does not start or when no timer line is read from its output.
    QProcess shell;
    shell.setProgram(QStringLiteral("sqlcipher"));
    shell.setArguments({file});
    shell.start();
    if (!shell.waitForStarted())
        return -1;
    const QString script = QStringLiteral("PRAGMA key = '%1';\n.output /dev/null\n.timer on\n%2;\n.quit\n")
                               .arg(QString::fromLatin1(SqlCipherStore::password()), statement);
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    // Up to 600000 ms, ten minutes. A statement still running then leaves no timer line, so -1 is
    // returned.
    shell.waitForFinished(600000);
    const QString output = QString::fromUtf8(shell.readAllStandardOutput());
    // The last "Run Time" match wins, that of the final statement timed.
    double last = -1;
    const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = timer.globalMatch(output); it.hasNext();)
        last = it.next().captured(1).toDouble() * 1000;
    return last;
}

// Reads one line of the process status by its label: "VmRSS:   123456 kB" gives 123456 (kB).
// Returns -1 when the file or the label is missing.
qint64 memoryKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Waits for the list's next page in an event loop that sleeps between events (as the program's own
// loop does); the time since `clock` started, in ms, -1 on timeout.
double waitForPage(RecordsModel* model, const QElapsedTimer& clock)
{
    // The caller starts `clock` before the action, so the time includes the action itself and the
    // store's answer.
    QEventLoop loop;
    bool arrived = false;
    // Connected before exec, so a page that arrives while the loop runs is caught.
    const auto connection = QObject::connect(model, &RecordsModel::pageArrived, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    // After 20 s the loop quits with `arrived` still false, and the result is -1.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // The lambda holds references to locals of this frame, so it must not stay connected after
    // return.
    QObject::disconnect(connection);
    return arrived ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
}

// Counts every match by walking pages of 5000. The first call passes 0 as `before`, and each later
// call passes the id of the previous page's last record. The walk stops at the first page shorter
// than 5000, so 12,000 matches take three fetches (5000, 5000, 2000), and exactly 10,000 take a
// third, empty one.
qint64 count(Store& store, Store::Search search, const QString& prefix)
{
    qint64 total = 0;
    qint32 before = 0;
    QList<AttestationRecord> page;
    DbError error;
    do {
        if (!store.fetchPage(search, prefix, before, 5000, &page, &error))
            fail(QStringLiteral("count"), error);
        total += page.size();
        if (!page.isEmpty())
            before = page.last().id;
    } while (page.size() == 5000);
    return total;
}

// Medians, in ms, of the three kinds of write.
struct WriteCost
{
    double insertMs, updateMs, deleteMs;
};

// Median time of single-statement writes as the program runs them (own transaction, full sync).
WriteCost measureWrites(const QString& file)
{
    // Thirty rounds, each of which inserts a record, reads the newest record back, changes it and
    // deletes it, so the copy's record count ends where it began.
    SqlCipherStore store(file);
    DbError error;
    if (!store.open(&error))
        fail(QStringLiteral("open ") + file, error);
    std::vector<double> inserts, updates, deletes;
    std::optional<AttestationRecord> last;
    for (int i = 0; i < 30; ++i) {
        AttestationRecord r;
        r.owner = QStringLiteral("BENCH ÉCRITURE %1").arg(i);
        r.registration = QStringLiteral("12345 126 16");
        // The chained assignment gives the seven remaining fields the same "X".
        r.make = r.model = r.serialNumber = r.tankMake = r.tankNumber = r.testDate = r.capacity = QStringLiteral("X");
        r.certificateNumber = QStringLiteral("%1-2027").arg(i + 1);
        QElapsedTimer clock;
        clock.start();
        if (!store.insertRecord(r, &error))
            fail(QStringLiteral("insert"), error);
        inserts.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // The update and delete act on the record read back here, by its id.
        if (!store.selectLastRecord(&last, &error) || !last)
            fail(QStringLiteral("select"), error);
        AttestationRecord changed = *last;
        changed.owner = QStringLiteral("BENCH CORRIGÉ %1").arg(i);
        changed.certificateNumber = QStringLiteral("%1-2028").arg(i + 1);
        int rows = 0;
        clock.restart();
        if (!store.updateRecord(changed, &rows, &error))
            fail(QStringLiteral("update"), error);
        updates.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        if (!store.deleteRecord(QString::number(changed.id), &error))
            fail(QStringLiteral("delete"), error);
        deletes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return {median(inserts), median(updates), median(deletes)};
}

} // namespace

int main(int argc, char* argv[])
{
    // Without a display the run uses the offscreen platform; a value already set by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = DatabaseGenerator::rowsArgument(args, 1000000);
    const QString dataDir = DatabaseGenerator::dataFolder(args, rows);
    QDir().mkpath(dataDir);
    // `file` is the store's default file name joined with this folder, and the folder is also made
    // the working directory.
    QDir::setCurrent(dataDir);
    const QString file = QDir(dataDir).filePath(SqlCipherStore::defaultFileName());
    DbError error;
    // An existing file is reused as it is; only a missing one is generated, and the time is
    // printed.
    if (!QFileInfo::exists(file)) {
        out << "generating " << rows << " records in " << file << " ..." << Qt::endl;
        QElapsedTimer clock;
        clock.start();
        if (!DatabaseGenerator::generate(file, rows, &error))
            fail(QStringLiteral("generate"), error);
        out << "generated in " << clock.elapsed() / 1000.0 << " s" << Qt::endl;
    }

    const auto number = SqlCipherStore::Search::NumberPrefix;
    const auto owner = SqlCipherStore::Search::OwnerPrefix;
    // The label of each probe records what its prefix is chosen to exercise. The number probes
    // come before every owner probe, and section 2 relies on that order.
    const std::vector<Probe> mix = {
        {number, "1", "number, frequent"},
        {number, "9", "number, frequent"},
        {number, "12", "number, frequent"},
        {number, "45", "number, frequent"},
        {number, "123", "number"},
        {number, "1234-", "number"},
        {number, "7123", "number, all old"},
        {number, "71234", "number, all old, rare"},
        {number, "0", "number, no match"},
        {number, "99999", "number, no match"},
        {owner, "B", "owner, frequent"},
        {owner, "be", "owner, frequent, lower case"},
        {owner, "BEN", "owner, frequent"},
        {owner, "BENAL", "owner, frequent"},
        {owner, "Z", "owner"},
        {owner, "ZE", "owner, all old"},
        {owner, "ZER", "owner, all old"},
        {owner, "ZERRO", "owner, all old"},
        {owner, "Q", "owner, rare"},
        {owner, "QU", "owner, rare"},
        {owner, "chér", "owner, rare, accented"},
        {owner, "X", "owner, no match"},
        {owner, "XQ", "owner, no match"},
        {owner, "ZZZZZ", "owner, no match"},
        {owner, "BENALI", "owner, 6 chars, frequent"},
        {owner, "BENALI M", "owner, 8 chars, frequent"},
        {owner, "mansouri k", "owner, 10 chars"},
        {owner, "BENALI ZZ", "owner, 9 chars, no match"},
        {owner, "ZERROUKI S", "owner, 10 chars, all old"},
        {owner, "MOH", "owner, a later word"},
        {owner, "mohamed", "owner, a later word, 7 chars"},
        {owner, "fatima", "owner, a later word, 6 chars"},
        {owner, "cherif", "owner, accent left out"},
        {owner, "HADI", "owner, a later word, rare"},
    };

    // The engine under test: the generated file, or a server database filled from it.
    const QString serverUrl = DatabaseChoice::commandLineValue(args);
    const bool onServer = !serverUrl.isEmpty();
    std::unique_ptr<Store> chosen =
        onServer ? DatabaseChoice::makeStore(serverUrl) : std::make_unique<SqlCipherStore>();
    Store& store = *chosen;
    if (!store.open(&error))
        fail(QStringLiteral("open"), error);
    // A one-row fetch of every record tells whether the server database is empty. Only an empty
    // one receives the copy, so later runs reuse what is there.
    if (onServer) {
        QList<AttestationRecord> newest;
        if (!store.fetchPage(Store::Search::All, QString(), 0, 1, &newest, &error))
            fail(QStringLiteral("read the server"), error);
        if (newest.isEmpty()) {
            out << "copying the " << rows << " records onto " << store.location() << " ..." << Qt::endl;
            QElapsedTimer clock;
            clock.start();
            SqlCipherStore generated(file);
            DatabaseCopy::Result copied;
            QString message;
            // The copy reports a message, not a DbError, so one is built around it for fail().
            if (!DatabaseCopy::copy(generated, store, false, &copied, &message))
                fail(QStringLiteral("copy"), {0, DbProblem::Engine, {}, message});
            out << "copied in " << clock.elapsed() / 1000.0 << " s (checksum " << copied.checksum << ")" << Qt::endl;
        }
    }
    out << "\nengine: " << (onServer ? store.location() : QStringLiteral("SQLCipher file ") + file) << '\n';

    // 1. A keystroke's first screen, at the store: the first page (as many rows as the list asks for).
    out << "\n== First screen of newest-first rows (" << RecordsModel::firstPageSize
        << " rows), ms; shell: the LIKE statement, every row ==\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("prefix"), -12)
               .arg(QStringLiteral("kind"), -28)
               .arg(QStringLiteral("matches"), 8)
               .arg(QStringLiteral("median"), 8)
               .arg(QStringLiteral("worst"), 8)
               .arg(QStringLiteral("shell"), 10);
    std::vector<double> medians, worsts;
    for (const Probe& probe : mix) {
        std::vector<double> times;
        QList<AttestationRecord> page;
        // Nine fetches of the same first page; the median and the worst of them go into the table.
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!store.fetchPage(probe.search, probe.prefix, 0, RecordsModel::firstPageSize, &page, &error))
                fail(QStringLiteral("fetch"), error);
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        medians.push_back(median(times));
        worsts.push_back(maxOf(times));
        // Number probes search the certificate column, and owner probes search the owner column,
        // in the shell's statement.
        const QString column = probe.search == number ? QStringLiteral("Cincere") : QStringLiteral("Appart");
        // On a server the shell column prints -1: the shell only opens the file.
        const double shell = onServer
                                 ? -1
                                 : shellMs(file, QStringLiteral("select * from Attest_Install_Garantie where %1 Like%2 "
                                                                "ORDER BY id DESC")
                                                     .arg(column, likePattern(probe.prefix)));
        // count() runs here, after the nine timed fetches, so its own reads do not touch the
        // times.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(QLatin1Char('"') + probe.prefix + QLatin1Char('"'), -12)
                   .arg(probe.kind, -28)
                   .arg(count(store, probe.search, probe.prefix), 8)
                   .arg(medians.back(), 8, 'f', 2)
                   .arg(worsts.back(), 8, 'f', 2)
                   .arg(shell, 10, 'f', 1)
            << Qt::flush;
    }
    out << "over the mix: median " << QString::number(median(medians), 'f', 2) << " ms, worst prefix "
        << QString::number(maxOf(worsts), 'f', 2) << " ms\n";
    if (!onServer)
        out << "shell, BrowseAll (every row): "
            << QString::number(shellMs(file, QStringLiteral("SELECT * FROM Attest_Install_Garantie ORDER BY id DESC")),
                               'f', 1)
            << " ms\n"
            << Qt::flush;

    // 1b. The owner found by the start of any word, beside the prefix search it replaced: the same statements over a
    //     copy of the file whose index keeps the entries of each owner's whole text alone, as the prefix search's
    //     index did. Each probe alternates between the two, so that both see the same load.
    if (!onServer) {
        const QString prefixOnly = QDir(dataDir).filePath(QStringLiteral("prefix-only.mdb"));
        // A copy older than the generated file is dropped and rebuilt.
        if (QFileInfo(prefixOnly).lastModified() < QFileInfo(file).lastModified())
            QFile::remove(prefixOnly); // made from an older generated file
        if (!QFileInfo::exists(prefixOnly)) {
            out << "\nmaking the prefix search's copy ..." << Qt::endl;
            // Built under a ".partial" name and renamed only once done, so a broken build never
            // leaves a file that the existence check above would accept.
            const QString partial = prefixOnly + QStringLiteral(".partial");
            QFile::remove(partial);
            Connection copy;
            // Keeps every term of kinds 1 and 3. Kind 2 terms are kept only where the term begins
            // the owner's folded text and is no longer than SearchIndex::prefixLevels or equals
            // that whole text. Kind 4 terms are kept only where their whole value equals the
            // folded owner. The kept rows are written back in key order, and VACUUM shrinks the
            // file afterwards.
            if (!QFile::copy(file, partial) ||
                !copy.open(partial, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
                !copy.exec(
                    QStringLiteral(
                        "BEGIN IMMEDIATE;"
                        "CREATE TEMP TABLE kept AS SELECT t.kind, t.term, t.id, t.whole FROM Attest_Search_Terms "
                        "AS t JOIN Attest_Install_Garantie AS a ON a.id = t.id WHERE t.kind IN (1, 3) OR "
                        "(t.kind = 2 AND substr(gpl_fold(a.Appart), 1, length(t.term)) = t.term AND "
                        "(length(t.term) <= %1 OR t.term = gpl_fold(a.Appart))) OR "
                        "(t.kind = 4 AND t.whole = gpl_fold(a.Appart));"
                        "DELETE FROM Attest_Search_Terms;"
                        "INSERT INTO Attest_Search_Terms SELECT * FROM kept ORDER BY kind, term, id, whole;"
                        "DROP TABLE kept; COMMIT; VACUUM;")
                        .arg(SearchIndex::prefixLevels),
                    &error))
                fail(QStringLiteral("make the prefix search's copy"), error);
            copy.close();
            if (!QFile::rename(partial, prefixOnly))
                fail(QStringLiteral("rename"), DbError::fileError(DbProblem::CannotRename, {partial, prefixOnly}));
        }
        SqlCipherStore before(prefixOnly);
        if (!before.open(&error))
            fail(QStringLiteral("open ") + prefixOnly, error);
        out << "\n== Owner, first screen (" << RecordsModel::firstPageSize
            << " rows), ms: any word's start beside the prefix search ==\n"
            << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(QStringLiteral("typed"), -12)
                   .arg(QStringLiteral("words"), 8)
                   .arg(QStringLiteral("prefix"), 8)
                   .arg(QStringLiteral("words ms"), 9)
                   .arg(QStringLiteral("prefix ms"), 9)
                   .arg(QStringLiteral("ratio"), 6);
        std::vector<double> wordTimes, prefixTimes, ratios;
        for (const Probe& probe : mix) {
            if (probe.search != owner)
                continue;
            std::vector<double> words, prefix;
            QList<AttestationRecord> page;
            for (int i = 0; i < 9; ++i) {
                // Within each of the nine rounds the two stores run one after the other, so both
                // see the same load on the machine.
                for (Store* s : {static_cast<Store*>(&store), static_cast<Store*>(&before)}) {
                    QElapsedTimer clock;
                    clock.start();
                    if (!s->fetchPage(probe.search, probe.prefix, 0, RecordsModel::firstPageSize, &page, &error))
                        fail(QStringLiteral("fetch"), error);
                    (s == &store ? words : prefix).push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                }
            }
            wordTimes.push_back(median(words));
            prefixTimes.push_back(median(prefix));
            // A ratio above 1 means the search by words is slower: 3.00 ms against 1.50 ms prints
            // 2.00.
            ratios.push_back(wordTimes.back() / prefixTimes.back());
            // The two match counts sit side by side, since the two indexes can find different
            // records for the same text.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(QLatin1Char('"') + probe.prefix + QLatin1Char('"'), -12)
                       .arg(count(store, probe.search, probe.prefix), 8)
                       .arg(count(before, probe.search, probe.prefix), 8)
                       .arg(wordTimes.back(), 9, 'f', 2)
                       .arg(prefixTimes.back(), 9, 'f', 2)
                       .arg(ratios.back(), 6, 'f', 2)
                << Qt::flush;
        }
        out << "over the owner probes: median " << QString::number(median(wordTimes), 'f', 2) << " ms by words, "
            << QString::number(median(prefixTimes), 'f', 2) << " ms by prefix; worst "
            << QString::number(maxOf(wordTimes), 'f', 2) << " ms against "
            << QString::number(maxOf(prefixTimes), 'f', 2) << " ms; median ratio "
            << QString::number(median(ratios), 'f', 2) << "; load " << loadAverage() << "\n"
            << Qt::flush;
    }

    // 2. The same keystrokes in the real window: text typed in the search box to first rows in the grid.
    RecordsBrowser browser;
    browser.setStore(&store);
    auto* model = browser.model();
    // Widgets are found by object name; the window's own controls drive this section.
    auto* searchBox = browser.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* byOwner = browser.findChild<QRadioButton*>(QStringLiteral("RadioButton2"));
    auto* grid = browser.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    browser.show();
    QElapsedTimer clock;
    clock.start();
    // The list first fills with every record; the timed keystrokes start after that.
    waitForPage(model, clock);
    std::vector<double> keystrokes;
    for (const Probe& probe : mix) {
        // Nothing here switches back to the number search, so once the owner probes start, the
        // search by owner stays on. That is why the mix lists all number probes first.
        if (probe.search == owner)
            byOwner->setChecked(true);
        // Each probe starts from the cleared box and the full list.
        searchBox->clear();
        waitForPage(model, clock);
        for (int i = 0; i < 3; ++i) {
            clock.restart();
            // The timed keystroke: from setText to the first page in the model.
            searchBox->setText(probe.prefix);
            keystrokes.push_back(waitForPage(model, clock));
            // An untimed change makes the next round's setText a real change of the box's text, so
            // each timed round starts a new search.
            searchBox->setText(probe.prefix + QLatin1Char('~')); // typed on, then erased
            waitForPage(model, clock);
        }
    }
    out << "\n== In the window: keystroke to first rows in the grid (thread hop included), ms ==\n"
        << "median " << QString::number(median(keystrokes), 'f', 2) << ", worst "
        << QString::number(maxOf(keystrokes), 'f', 2) << "\n"
        << Qt::flush;

    // 3. Scrolling to the end of a result of about 100,000 rows; the pause is the longest time the window's
    //    event loop did not run.
    const Probe scrolled{owner, QStringLiteral("MA"), {}};
    // "MA" is the owner prefix that the scroll below loads to its end.
    byOwner->setChecked(true);
    searchBox->setText(scrolled.prefix);
    clock.restart();
    waitForPage(model, clock);
    // The target row count comes from the store itself, page by page.
    const qint64 expected = count(store, scrolled.search, scrolled.prefix);
    QElapsedTimer heartbeat;
    heartbeat.start();
    double longestPause = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, static_cast<double>(heartbeat.nsecsElapsed()) / 1e6);
        heartbeat.restart();
    });
    // A zero-interval timer fires on every pass of the event loop, so the longest gap between two
    // fires is the longest time the loop was kept from running.
    beat.start(0);
    QElapsedTimer total;
    total.start();
    // The cost per row of the first thousand rows against that of the whole scroll: a list that costs more
    // per row the longer it grows shows here.
    const int firstRows = model->rowCount();
    // Per-row costs are taken over rows added since the first page, so that page's own cost is
    // left out.
    constexpr int shortResult = 1000;
    double shortNs = -1;
    // The scroll stops at the expected count or after ten minutes, whichever comes first.
    while (model->rowCount() < expected && total.elapsed() < 600000) {
        grid->scrollToBottom();
        // Each pass lets events run for at most 5 ms before scrolling again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Measured once, when the list first reaches 1000 rows. If the first page held 100 rows
        // and 1000 were reached after 9 ms, the cost is 9,000,000 ns / 900 = 10,000 ns, printed as
        // 10.0 us.
        if (shortNs < 0 && model->rowCount() >= shortResult)
            shortNs = static_cast<double>(total.nsecsElapsed()) / (model->rowCount() - firstRows);
    }
    // std::max with 1 keeps the division defined when no row was added.
    const double wholeNs = static_cast<double>(total.nsecsElapsed()) / std::max(1, model->rowCount() - firstRows);
    beat.stop();
    out << "\n== Scrolling to the end of \"" << scrolled.prefix << "\" (" << model->rowCount() << " of " << expected
        << " rows) ==\n"
        << "total " << total.elapsed() << " ms, longest pause of the window " << QString::number(longestPause, 'f', 1)
        << " ms\n"
        << "per row: " << QString::number(shortNs / 1000, 'f', 1) << " us over the first " << shortResult << " rows, "
        << QString::number(wholeNs / 1000, 'f', 1) << " us over all " << model->rowCount() << " (ratio "
        << QString::number(wholeNs / shortNs, 'f', 2) << ")\n"
        << "shell, same statement, every row: "
        << QString::number(onServer
                               ? -1
                               : shellMs(file, QStringLiteral("select * from Attest_Install_Garantie where Appart Like"
                                                              "'MA%' ORDER BY id DESC")),
                           'f', 1)
        << " ms\n";
    // The status values are in kB, so dividing by 1024 gives MB; VmHWM is the peak resident size.
    out << "memory after the scroll: resident " << memoryKb("VmRSS:") / 1024 << " MB, peak "
        << memoryKb("VmHWM:") / 1024 << " MB\n"
        << Qt::flush;

    // 4. Opening the browser: shown to first rows of its list (empty search box: every record).
    searchBox->clear();
    waitForPage(model, clock);
    std::vector<double> openings;
    // Seven openings, each timed from show() to the first page of the full list.
    for (int i = 0; i < 7; ++i) {
        browser.hide();
        // Lets the hide take effect before the next show is timed.
        QCoreApplication::processEvents();
        clock.restart();
        browser.show();
        openings.push_back(waitForPage(model, clock));
    }
    out << "\n== Opening the browser to its first rows, ms ==\nmedian " << QString::number(median(openings), 'f', 2)
        << ", worst " << QString::number(maxOf(openings), 'f', 2) << "\n"
        << Qt::flush;
    browser.hide();
    // On a server the run ends here.
    if (onServer)
        return 0; // what follows measures the file's own search index

    // 5. What the search index costs: file size and write time, with and without it, on copies.
    const QString withIndex = QDir(dataDir).filePath(QStringLiteral("with-index.mdb"));
    const QString withoutIndex = QDir(dataDir).filePath(QStringLiteral("without-index.mdb"));
    // Leftover copies from an earlier run are removed before copying afresh.
    QFile::remove(withIndex);
    QFile::remove(withoutIndex);
    if (!QFile::copy(file, withIndex) || !QFile::copy(file, withoutIndex)) {
        QTextStream(stderr) << "cannot copy the database\n";
        return 1;
    }
    {
        // The copy without the index loses the three triggers and the terms table; both copies are
        // vacuumed, so their sizes compare after the same compaction.
        Connection plain;
        if (!plain.open(withoutIndex, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
            !plain.exec(QStringLiteral("DROP TRIGGER Attest_Search_Insert; DROP TRIGGER Attest_Search_Delete; "
                                       "DROP TRIGGER Attest_Search_Update; DROP TABLE Attest_Search_Terms; VACUUM;"),
                        &error))
            fail(QStringLiteral("drop the index"), error);
        Connection full;
        if (!full.open(withIndex, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
            !full.exec(QStringLiteral("VACUUM;"), &error))
            fail(QStringLiteral("vacuum"), error);
    }
    const double mb = 1024.0 * 1024.0;
    out << "\n== Cost of the search index ==\n"
        << "file as generated: " << QString::number(QFileInfo(file).size() / mb, 'f', 1)
        << " MB; after VACUUM: " << QString::number(QFileInfo(withIndex).size() / mb, 'f', 1) << " MB with the index, "
        << QString::number(QFileInfo(withoutIndex).size() / mb, 'f', 1) << " MB without\n"
        << Qt::flush;
    // The plain copy has no index, so its store would build one at open: time it on a raw connection instead.
    const WriteCost indexed = measureWrites(withIndex);
    out << "writes with the index (median of 30, each its own transaction): insert "
        << QString::number(indexed.insertMs, 'f', 2) << " ms, update " << QString::number(indexed.updateMs, 'f', 2)
        << " ms, delete " << QString::number(indexed.deleteMs, 'f', 2) << " ms\n"
        << Qt::flush;
    {
        Connection plain;
        if (!plain.open(withoutIndex, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error))
            fail(QStringLiteral("open"), error);
        std::vector<double> inserts, updates, deletes;
        // The same thirty insert, update and delete rounds as measureWrites, in plain SQL; the
        // update and the delete act on the highest id.
        for (int i = 0; i < 30; ++i) {
            QElapsedTimer c;
            c.start();
            // arg(i) fills both %1 places first, then columnList() fills %2, since QString::arg
            // replaces the lowest-numbered placeholder each time.
            if (!plain.exec(QStringLiteral("INSERT INTO Attest_Install_Garantie (%2) VALUES ('BENCH ÉCRITURE %1', "
                                           "'12345 126 16', 'X', 'X', 'X', 'X', 'X', 'X', 'X', '%1-2027', 46000)")
                                .arg(i)
                                .arg(RecordFields::columnList()),
                            &error))
                fail(QStringLiteral("insert"), error);
            inserts.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
            c.restart();
            if (!plain.exec(QStringLiteral("UPDATE Attest_Install_Garantie SET Appart = 'BENCH CORRIGÉ', Cincere = "
                                           "'%1-2028' WHERE id = (SELECT max(id) FROM Attest_Install_Garantie)")
                                .arg(i),
                            &error))
                fail(QStringLiteral("update"), error);
            updates.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
            c.restart();
            if (!plain.exec(QStringLiteral("DELETE FROM Attest_Install_Garantie WHERE id = (SELECT max(id) FROM "
                                           "Attest_Install_Garantie)"),
                            &error))
                fail(QStringLiteral("delete"), error);
            deletes.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
        }
        out << "writes without the index: insert " << QString::number(median(inserts), 'f', 2) << " ms, update "
            << QString::number(median(updates), 'f', 2) << " ms, delete " << QString::number(median(deletes), 'f', 2)
            << " ms\n";
    }
    // 6. A database made without the index gets it from "gpl-attest-db index": the one-off cost.
    {
        // The build runs on the copy left after the plain writes, and its time includes opening
        // the connection.
        QElapsedTimer build;
        build.start();
        Connection upgraded;
        if (!upgraded.open(withoutIndex, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
            !Schema::ensureSearchIndex(upgraded, &error))
            fail(QStringLiteral("build the index"), error);
        out << "building the index of a database made without it (gpl-attest-db index): " << build.elapsed() << " ms\n";
    }
    // Only the two copies go: the generated file and the prefix-only copy stay for the next run.
    QFile::remove(withIndex);
    QFile::remove(withoutIndex);
    return 0;
}
