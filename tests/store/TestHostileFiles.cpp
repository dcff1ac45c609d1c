// The program's own files and folders (the key cache, the lock, backups/) found as something else: a symbolic link,
// a pipe. Nothing is followed, changed or waited on there; what is refused is named.
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "files/Backup.h"
#include "files/DatabaseLock.h"
#include "sqlcipher/DerivedKey.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Hostile {
    CacheFolderLink,      // the key cache's folder is a link to another folder
    CacheKeyLink,         // a key in the cache is a link to another file
    CacheKeyLinkToNobody, // ... to a file that is not there
    CacheKeyPipe,         // a key in the cache is a named pipe (FIFO)
    LockLinkToNobody,     // the lock beside the database is a link to a file that is not there
    LockPipe,             // the lock is a named pipe
    BackupsLink,          // backups/ is a link to another folder that holds what looks like a leftover copy
};

// What a user's other files look like, to check that nothing reached them.
struct Outside
{
    QString folder;
    QString file;      // "untouched" in it
    QString nobody;    // not there
    QString lookAlike; // named as a backup stopped half-way would be
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

bool makeLink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool makePipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

/// Runs `body` in a child process that is ended after `seconds` if it has not finished (a hang is a failure, never a
/// stuck test); true when it exited with true.
bool inChild(const std::function<bool()>& body, unsigned seconds = 30)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    if (WIFSIGNALED(status))
        qWarning("the child was ended by signal %d (SIGALRM: it hung)", WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Hostile)

class TestHostileFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nothingIsFollowedNorWaitedOn_data();
    void nothingIsFollowedNorWaitedOn();
};

void TestHostileFiles::nothingIsFollowedNorWaitedOn_data()
{
    QTest::addColumn<Hostile>("hostile");
    QTest::addColumn<QString>("refusal"); // what the refusal says; empty: the database opens as without a cache
    QTest::newRow("key cache folder is a link") << Hostile::CacheFolderLink << QString();
    QTest::newRow("key is a link") << Hostile::CacheKeyLink << QString();
    QTest::newRow("key is a link to nothing") << Hostile::CacheKeyLinkToNobody << QString();
    QTest::newRow("key is a pipe") << Hostile::CacheKeyPipe << QString();
    QTest::newRow("lock is a link to nothing")
        << Hostile::LockLinkToNobody << QStringLiteral("cannot open the lock %1 (it is a symbolic link)");
    QTest::newRow("lock is a pipe") << Hostile::LockPipe
                                    << QStringLiteral("cannot open the lock %1 (it is not a regular file)");
    QTest::newRow("backups/ is a link") << Hostile::BackupsLink
                                        << QStringLiteral("cannot use %1 (it is a symbolic link)");
}

void TestHostileFiles::nothingIsFollowedNorWaitedOn()
{
    QFETCH(Hostile, hostile);
    QFETCH(QString, refusal);
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore writer; // its key is kept in the cache
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(4), &error), qPrintable(error.text()));
    }
    const QStringList keys = QDir(DerivedKey::cacheFolder()).entryList(QDir::Files);
    QCOMPARE(keys.size(), 1);
    const QString key = QDir(DerivedKey::cacheFolder()).filePath(keys.first());

    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const Outside outside{elsewhere.path(), elsewhere.filePath(QStringLiteral("file")),
                          elsewhere.filePath(QStringLiteral("nobody")),
                          elsewhere.filePath(QStringLiteral(".gpl_database-2026-01-01.mdb.Ab12Cd"))};
    QVERIFY(QFile::setPermissions(outside.folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther));
    for (const QString& path : {outside.file, outside.lookAlike}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("untouched") == 9);
    }

    QString placed; // the hostile entry, checked to be as it was at the end
    switch (hostile) {
    case Hostile::CacheFolderLink:
        QVERIFY(QDir(DerivedKey::cacheFolder()).removeRecursively());
        placed = DerivedKey::cacheFolder();
        QVERIFY(makeLink(outside.folder, placed));
        break;
    case Hostile::CacheKeyLink:
    case Hostile::CacheKeyLinkToNobody:
        QVERIFY(QFile::remove(key));
        placed = key;
        QVERIFY(makeLink(hostile == Hostile::CacheKeyLink ? outside.file : outside.nobody, placed));
        break;
    case Hostile::CacheKeyPipe:
        QVERIFY(QFile::remove(key));
        placed = key;
        QVERIFY(makePipe(placed));
        break;
    case Hostile::LockLinkToNobody:
        placed = DatabaseLock::lockPathFor(db.path());
        QVERIFY(makeLink(outside.nobody, placed));
        break;
    case Hostile::LockPipe:
        placed = DatabaseLock::lockPathFor(db.path());
        QVERIFY(makePipe(placed));
        break;
    case Hostile::BackupsLink:
        placed = Backup::folderFor(db.path());
        QVERIFY(makeLink(outside.folder, placed));
        break;
    }
    const mode_t placedMode = modeOf(placed);

    // In a child: a pipe that is waited on would hold it until it is ended.
    const QString expected = refusal.isEmpty() ? QString() : refusal.arg(placed);
    const bool done = inChild([&] {
        DbError childError;
        bool refused = false;
        switch (hostile) {
        case Hostile::CacheFolderLink:
        case Hostile::CacheKeyLink:
        case Hostile::CacheKeyLinkToNobody:
        case Hostile::CacheKeyPipe: {
            // The key is derived as without a cache, and the records read.
            SqlCipherStore store;
            std::optional<AttestationRecord> last;
            if (store.selectLastRecord(&last, &childError) && last)
                return last->certificateNumber == TestDatabase::sampleRecord(4).certificateNumber;
            break;
        }
        case Hostile::LockLinkToNobody:
        case Hostile::LockPipe: {
            DatabaseLock lock(db.path());
            refused = !lock.holdShared(&childError);
            break;
        }
        case Hostile::BackupsLink: {
            Backup::DailyResult result;
            refused = !Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), QDate(2026, 12, 13),
                                             Backup::When::Now, &result, nullptr, &childError);
            break;
        }
        }
        std::fprintf(stderr, "%s\n", qPrintable(childError.text()));
        return refused && childError.text() == expected;
    });
    QVERIFY2(done,
             qPrintable(QStringLiteral("expected: ") + (expected.isEmpty() ? QStringLiteral("opened") : expected)));

    // Nothing reached through the entry, and the entry itself left as it was.
    QCOMPARE(modeOf(outside.folder) & 07777, mode_t(0755));
    QCOMPARE(contents(outside.file), QByteArray("untouched"));
    QCOMPARE(contents(outside.lookAlike), QByteArray("untouched"));
    QVERIFY(!QFile::exists(outside.nobody));
    QCOMPARE(QDir(outside.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    QCOMPARE(modeOf(placed), placedMode);
}

GPL_TEST_MAIN(TestHostileFiles)
#include "TestHostileFiles.moc"
