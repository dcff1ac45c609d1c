// Faults of the disk under the file engine: every write refused with a clear error, and the database as it was.
#include "FilePermissionsEnforced.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"

#include "files/DatabaseCheck.h"
#include "files/DatabaseFile.h"
#include "sqlcipher/Schema.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// A file that cannot be opened yields a marker text, so it compares unequal to any real contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// Every row as text, newest first: what "nothing changed" compares.
QStringList rows(Store& store)
{
    // Each row becomes id|certificateNumber|owner|capacity. On a read error the list holds one
    // line with the error text, so a comparison fails and shows why.
    QStringList all;
    DbError error;
    if (!store.readAll(
            std::nullopt, std::nullopt,
            [&all](const AttestationRecord& r) {
                all << QStringLiteral("%1|%2|%3|%4").arg(r.id).arg(r.certificateNumber, r.owner, r.capacity);
                // Returning true asks readAll to go on to the next record.
                return true;
            },
            &error))
        return {QStringLiteral("error: ") + error.text()};
    return all;
}

// While alive, no file of this process may be written beyond `bytes`, as on a disk with that much room.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        // The current limits are saved so the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Only the soft limit drops, and the hard limit is kept, so it can be raised again later.
        const rlimit limited{bytes, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is restored first and the signal handler after, the reverse of the
        // constructor.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    // Copying is deleted so the saved limits are restored once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
};

// Selects which write the test's lambda tries.
enum class Operation { Insert, Update, Delete, InsertAll };

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestFileFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writeRefusedAndNothingChanged_data();
    void writeRefusedAndNothingChanged();
    void anotherDatabasePutInPlaceIsTheOneUsed_data();
    void anotherDatabasePutInPlaceIsTheOneUsed();
};

void TestFileFaults::writeRefusedAndNothingChanged_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Operation>("operation");
    const struct
    {
        const char* name;
        Operation operation;
    } operations[] = {{"insert", Operation::Insert},
                      {"update", Operation::Update},
                      {"delete", Operation::Delete},
                      {"bulk insert", Operation::InsertAll}};
    // Each of the four faults is paired with each of the four operations, which makes sixteen
    // rows, and one more row follows.
    for (const char* fault : {"read-only file", "full disk", "file removed", "file replaced by another kind"}) {
        for (const auto& operation : operations)
            QTest::addRow("%s, %s", fault, operation.name) << QString::fromLatin1(fault) << operation.operation;
    }
    // The room runs out in the middle of the bulk insert, after pages were written.
    QTest::newRow("disk full midway, bulk insert") << QStringLiteral("disk full midway") << Operation::InsertAll;
}

void TestFileFaults::writeRefusedAndNothingChanged()
{
    QFETCH(QString, fault);
    QFETCH(Operation, operation);
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        // The filler is scoped so it is destroyed once its three records are in, before the store
        // under test opens.
        SqlCipherStore filler;
        for (int n = 1; n <= 3; ++n)
            QVERIFY2(filler.insertRecord(TestDatabase::sampleRecord(n), &error), qPrintable(error.text()));
    }
    // A unique_ptr lets the test swap in a fresh store once the fault is mended.
    auto store = std::make_unique<SqlCipherStore>();
    const QStringList before = rows(*store);
    QCOMPARE(before.size(), 3);
    // The raw bytes prove later that a refused write left the file as it was.
    const QByteArray bytesBefore = contents(db.path());

    AttestationRecord changed = TestDatabase::sampleRecord(2);
    // The id is the first field of the second row, so the update and the delete hit an existing
    // record.
    changed.id = before.at(1).section(QLatin1Char('|'), 0, 0).toLongLong();
    changed.owner = QStringLiteral("CHANGED");
    QList<AttestationRecord> bulk;
    // 3000 records outgrow the 48 KiB of room the midway row allows, while 20 suffice for the
    // other rows.
    for (int n = 0; n < (fault == QLatin1String("disk full midway") ? 3000 : 20); ++n)
        bulk << TestDatabase::sampleRecord(100 + n);
    const auto write = [&](Store& target) {
        int changedRows = 0;
        // The -7 start means success counts only when insertAll sets the index to -1.
        int failedIndex = -7;
        switch (operation) {
        case Operation::Insert:
            return target.insertRecord(TestDatabase::sampleRecord(9), &error);
        case Operation::Update:
            // A successful update must change exactly one row.
            return target.updateRecord(changed, &changedRows, &error) && changedRows == 1;
        case Operation::Delete:
            return target.deleteRecord(QString::number(changed.id), &error);
        case Operation::InsertAll:
            return target.insertAll(bulk, {}, {}, &failedIndex, &error) && failedIndex == -1;
        }
        // Reached only by an Operation value outside the enumerators.
        return false;
    };

    const QString aside = db.directory() + QStringLiteral("/aside.mdb");
    if (fault == QLatin1String("read-only file")) {
        QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        FilePermissionsEnforced enforced;
        SqlCipherStore started; // a program started while the file is read-only
        QVERIFY(!write(started));
        QVERIFY2(error.text().contains(QStringLiteral("readonly")), qPrintable(error.text()));
        QCOMPARE(rows(started), before); // it still reads
    } else if (fault == QLatin1String("full disk") || fault == QLatin1String("disk full midway")) {
        const bool midway = fault == QLatin1String("disk full midway");
        bool refused = false;
        {
            // A limit of 0 stops any growth at all. Midway allows the current size plus 49152
            // bytes, so some pages are written before the limit is reached. The inner scope lifts
            // the limit before the checks below.
            FileSizeLimit full(midway ? static_cast<rlim_t>(bytesBefore.size()) + 48 * 1024 : 0);
            refused = !write(*store);
        }
        QVERIFY(refused);
        // Either wording is accepted for the error.
        QVERIFY2(error.text().contains(QStringLiteral("full")) || error.text().contains(QStringLiteral("I/O")),
                 qPrintable(error.text()));
    } else if (fault == QLatin1String("file removed")) {
        // Renaming takes the file away from its path while the store may still hold it open.
        QVERIFY(QFile::rename(db.path(), aside));
        QVERIFY(!write(*store));
        QVERIFY2(error.text().contains(QStringLiteral("unable to open")), qPrintable(error.text()));
        // Nothing is made in its place, and the removed file, still open, was not written either.
        QVERIFY(!QFile::exists(db.path()));
        QCOMPARE(contents(aside), bytesBefore);
        // The file is put back for the mended phase.
        QVERIFY(QFile::rename(aside, db.path()));
    } else {
        // Another file of 8192 'x' bytes takes the database's name, and the real one is kept
        // aside.
        QVERIFY(QFile::rename(db.path(), aside));
        {
            QFile other(db.path());
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write(QByteArray(8192, 'x'));
        }
        QVERIFY(!write(*store));
        QVERIFY2(error.text().contains(QStringLiteral("not a database")), qPrintable(error.text()));
        // The stranger file was not overwritten, and the real one was not touched.
        QCOMPARE(contents(db.path()), QByteArray(8192, 'x'));
        QCOMPARE(contents(aside), bytesBefore);
        QVERIFY(QFile::remove(db.path()));
        QVERIFY(QFile::rename(aside, db.path()));
    }

    // The fault mended: the database is as it was, whole, and takes the write now.
    QVERIFY(QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner));
    store = std::make_unique<SqlCipherStore>();
    QCOMPARE(rows(*store), before);
    DatabaseCheck::Report report;
    // verify with SearchIndexRule::Required checks the file after the fault.
    QVERIFY2(DatabaseCheck::verify(db.path(), SqlCipherStore::password(), DatabaseCheck::SearchIndexRule::Required,
                                   &report, &error),
             qPrintable(error.text()));
    QVERIFY2(write(*store), qPrintable(error.text()));
    // A changed row list proves the write reached the file.
    QVERIFY(rows(*store) != before);
}

// Each row names what the program does next with the same open store.
void TestFileFaults::anotherDatabasePutInPlaceIsTheOneUsed_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("read every row (an export)") << "read all";
    QTest::newRow("the numbers already there (an import's check)") << "numbers";
    QTest::newRow("bulk insert (an import)") << "bulk insert";
}

// A copy restored by hand while the program runs: what the program reads and writes next is that file, never
// the one it replaced (still open, but no longer the database).
void TestFileFaults::anotherDatabasePutInPlaceIsTheOneUsed()
{
    QFETCH(QString, use);
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    SqlCipherStore store;
    // The store has written to the original before it is replaced.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    const QString copyPath = db.directory() + QStringLiteral("/copy.mdb");
    {
        // The copy is made with the same password, and its store is scoped so it is destroyed
        // before the rename.
        QVERIFY2(DatabaseFile::create(copyPath, SqlCipherStore::password(), &error), qPrintable(error.text()));
        SqlCipherStore copy(QStringLiteral("copy.mdb"));
        QVERIFY2(copy.insertRecord(TestDatabase::sampleRecord(2), &error), qPrintable(error.text()));
    }
    QVERIFY(QFile::remove(db.path()));
    // Removing the original and renaming the copy puts another database at the same path.
    QVERIFY(QFile::rename(copyPath, db.path()));

    if (use == QLatin1String("read all")) {
        // Only the copy's record is seen, not the one the store itself wrote before.
        QCOMPARE(rows(store).size(), 1);
        QVERIFY2(rows(store).first().contains(TestDatabase::sampleRecord(2).certificateNumber),
                 qPrintable(rows(store).first()));
    } else if (use == QLatin1String("numbers")) {
        QSet<QString> numbers;
        QVERIFY2(store.existingNumbers(&numbers, &error), qPrintable(error.text()));
        QCOMPARE(numbers, QSet<QString>{TestDatabase::sampleRecord(2).certificateNumber});
    } else {
        int failedIndex = -7;
        QVERIFY2(store.insertAll({TestDatabase::sampleRecord(3)}, {}, {}, &failedIndex, &error),
                 qPrintable(error.text()));
        // A separate reader sees the copy's record plus the new one, so the insert went into the
        // copy.
        SqlCipherStore reader;
        QCOMPARE(rows(reader).size(), 2);
    }
}

GPL_TEST_MAIN(TestFileFaults)
#include "TestFileFaults.moc"
