// Times the verified backup, verify, restore, CSV export and CSV import on a generated database of
// 100,000 records (the same generator as the browser benchmark). Run by hand:
//   gpl-attest-transfer-bench [--rows N] [--data DIR]
// The generated database is kept under the build directory (or DIR); every step works on copies in a scratch folder.
#include "DatabaseGenerator.h"

#include "files/Backup.h"
#include "files/DatabaseCheck.h"
#include "files/DatabaseFile.h"
#include "sqlcipher/SqlCipherStore.h"
#include "transfer/RecordExport.h"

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
    QTextStream(stderr) << "gpl-attest-transfer-bench: " << what << ": " << message << '\n';
    std::exit(1);
}

// Prints one aligned row per step: the step name is left-aligned in 26 columns and the
// milliseconds right-aligned in 8. The width is reset to 0 after each, so " ms  " and the detail
// are not padded; "verify" taking 412 ms prints "verify", 20 spaces, "     412 ms  " and then the
// detail.
void report(const QString& step, qint64 ms, const QString& detail)
{
    out << qSetFieldWidth(26) << Qt::left << step << qSetFieldWidth(0) << qSetFieldWidth(8) << Qt::right << ms
        << qSetFieldWidth(0) << " ms  " << detail << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = DatabaseGenerator::rowsArgument(app.arguments(), 100000);
    DbError error;
    const QString source = DatabaseGenerator::generatedDatabase(app.arguments(), rows, &error);
    // An empty path is how the generator reports failure; the reason is then in error.
    if (source.isEmpty())
        fail(QStringLiteral("generate"), error.text());
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QFile::copy(source, scratch.filePath(SqlCipherStore::defaultFileName())))
        fail(QStringLiteral("scratch"), QStringLiteral("cannot copy the database"));
    // The stores opened below with no path rely on this folder; live is the copy made just above,
    // under the store's default file name.
    QDir::setCurrent(scratch.path());
    const QString live = QDir::current().absoluteFilePath(SqlCipherStore::defaultFileName());
    // Integer division, so a file of 1,536,500 bytes shows as 1500 KiB.
    out << rows << " records, " << QFileInfo(live).size() / 1024 << " KiB" << Qt::endl;

    QElapsedTimer timer;
    const QString copy = scratch.filePath(QStringLiteral("copy.mdb"));
    qint64 copied = 0;
    timer.start();
    // copied receives the record count that the backup reports for the copy it made and checked.
    if (!Backup::copyTo(live, copy, SqlCipherStore::password(), &copied, nullptr, &error))
        fail(QStringLiteral("backup"), error.text());
    report(QStringLiteral("backup (copy + check)"), timer.elapsed(), QStringLiteral("%1 records").arg(copied));

    DatabaseCheck::Report checked;
    timer.restart();
    // Required makes the search index part of what is checked, hence "index compared" in the
    // report.
    if (!DatabaseCheck::verify(live, SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required, &checked,
                               &error))
        fail(QStringLiteral("verify"), error.text());
    report(QStringLiteral("verify"), timer.elapsed(), QStringLiteral("%1 records, index compared").arg(checked.rows));

    Backup::RestoreResult restored;
    timer.restart();
    // The copy just made is restored over live, so the later steps work on a restored database.
    if (!Backup::restore(live, copy, SqlCipherStore::password(), QDateTime::currentDateTime(), &restored, &error))
        fail(QStringLiteral("restore"), error.text());
    report(QStringLiteral("restore"), timer.elapsed(), QStringLiteral("%1 records").arg(restored.rows));

    const QString csv = scratch.filePath(QStringLiteral("all.csv"));
    qint64 written = 0;
    QString message;
    timer.restart();
    {
        SqlCipherStore store;
        // Both {} arguments are left empty, and written receives the number of exported records.
        if (!RecordExport::exportStore(store, csv, {}, {}, &written, &message))
            fail(QStringLiteral("export"), message);
    }
    report(QStringLiteral("export"), timer.elapsed(),
           QStringLiteral("%1 records, %2 KiB").arg(written).arg(QFileInfo(csv).size() / 1024));

    const QString workbook = scratch.filePath(QStringLiteral("all.xlsx"));
    qint64 inWorkbook = 0;
    timer.restart();
    {
        SqlCipherStore store;
        // This is the same call as the CSV export; only the file name's suffix differs.
        if (!RecordExport::exportStore(store, workbook, {}, {}, &inWorkbook, &message))
            fail(QStringLiteral("export (.xlsx)"), message);
    }
    report(QStringLiteral("export (.xlsx)"), timer.elapsed(),
           QStringLiteral("%1 records, %2 KiB").arg(inWorkbook).arg(QFileInfo(workbook).size() / 1024));

    const QString empty = scratch.filePath(QStringLiteral("empty.mdb"));
    // A new empty file is the import target, so the import starts with none of the generated
    // records.
    if (!DatabaseFile::create(empty, SqlCipherStore::password(), &error))
        fail(QStringLiteral("empty database"), error.text());
    RecordCsv::ImportReport imported;
    RecordCsv::ImportOptions options;
    options.allowDuplicates = true;
    timer.restart();
    {
        SqlCipherStore store(empty);
        // This first run has options.apply still unset, which is what the report calls a dry run;
        // the applied run below reuses the same options and empty file.
        if (!RecordCsv::importFile(store, csv, options, &imported, &message))
            fail(QStringLiteral("import (dry run)"), message);
    }
    report(QStringLiteral("import, dry run"), timer.elapsed(), QStringLiteral("%1 records").arg(imported.accepted));
    options.apply = true;
    timer.restart();
    {
        SqlCipherStore store(empty);
        if (!RecordCsv::importFile(store, csv, options, &imported, &message))
            fail(QStringLiteral("import"), message);
    }
    report(QStringLiteral("import, applied"), timer.elapsed(), QStringLiteral("%1 records").arg(imported.accepted));

    const QString again = scratch.filePath(QStringLiteral("again.csv"));
    {
        SqlCipherStore store(empty);
        // The export runs on the database that the import filled, and it reuses written.
        if (!RecordExport::exportStore(store, again, {}, {}, &written, &message))
            fail(QStringLiteral("second export"), message);
    }
    QFile a(csv);
    QFile b(again);
    // The comparison is byte for byte. If either file fails to open, same is false and the run
    // reports DIFFERENT.
    const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    out << "round trip export -> import -> export: " << (same ? "identical" : "DIFFERENT") << Qt::endl;
    // The exit status is 0 only when the round trip reproduces the first CSV exactly; every failed
    // step has already exited with 1 through fail.
    return same ? 0 : 1;
}
