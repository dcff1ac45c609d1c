// A file's key, derived once from the program's passphrase and kept in the user's cache folder, opens the file as
// the passphrase does; a cached key that does not open it never stands in the way.
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/DerivedKey.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

class TestKeyCache : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void derivedKeyOpensWhatThePassphraseOpens();
    void openingKeepsTheKeyForItsOwnerOnly();
    void wrongCachedKeyIsForgotten();
    void whatIsNotADatabaseIsStillNamed_data();
    void whatIsNotADatabaseIsStillNamed();

private:
    QStringList cachedKeys() const { return QDir(DerivedKey::cacheFolder()).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> m_cache;
};

void TestKeyCache::init()
{
    m_cache = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache->path()));
}

void TestKeyCache::cleanup()
{
    m_cache.reset();
}

void TestKeyCache::derivedKeyOpensWhatThePassphraseOpens()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore writer;
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(7), &error), qPrintable(error.text()));
    }
    // The key derived here, not the engine's, is what opens the file: a derivation that differed from the
    // engine's would fail on the first read.
    const DerivedKey derived(db.path(), SqlCipherStore::password());
    QVERIFY(derived.keySpec().startsWith("x'"));
    Connection connection;
    QVERIFY2(connection.open(db.path(), derived.keySpec(), Connection::OpenMode::ExistingOnly, &error),
             qPrintable(error.text()));
    QVERIFY2(connection.exec(QStringLiteral("SELECT count(*) FROM Attest_Install_Garantie;"), &error),
             qPrintable(error.text()));
}

void TestKeyCache::openingKeepsTheKeyForItsOwnerOnly()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore store;
        QVERIFY2(store.open(&error), qPrintable(error.text()));
    }
    const QStringList keys = cachedKeys();
    QCOMPARE(keys.size(), 1);
    const QFileInfo key(QDir(DerivedKey::cacheFolder()).filePath(keys.first()));
    QCOMPARE(key.size(), 32);
    QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(QFileInfo(DerivedKey::cacheFolder()).permissions() &
                 (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
             QFile::Permissions());
    // The file's salt and the passphrase are not readable in the key's name.
    QFile file(db.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!keys.first().contains(QString::fromLatin1(file.read(16).toHex())));
    // The next opening reads the kept key and reads the records.
    SqlCipherStore again;
    std::optional<AttestationRecord> last;
    QVERIFY2(again.insertRecord(TestDatabase::sampleRecord(3), &error) && again.selectLastRecord(&last, &error),
             qPrintable(error.text()));
    QVERIFY(last.has_value());
    QCOMPARE(cachedKeys(), keys);
}

void TestKeyCache::wrongCachedKeyIsForgotten()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    DbError error;
    {
        SqlCipherStore writer;
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(5), &error), qPrintable(error.text()));
    }
    const QStringList keys = cachedKeys();
    QCOMPARE(keys.size(), 1);
    const QString keyPath = QDir(DerivedKey::cacheFolder()).filePath(keys.first());
    QFile key(keyPath);
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(key.write(QByteArray(32, '\x5A')), 32);
    key.close();
    {
        // The passphrase opens the file; the wrong key is dropped.
        SqlCipherStore reader;
        std::optional<AttestationRecord> last;
        QVERIFY2(reader.selectLastRecord(&last, &error), qPrintable(error.text()));
        QVERIFY(last.has_value());
        QCOMPARE(last->certificateNumber, TestDatabase::sampleRecord(5).certificateNumber);
        QVERIFY(!QFile::exists(keyPath));
    }
    // Derived again at the next opening, the right key is kept.
    SqlCipherStore next;
    QVERIFY2(next.open(&error), qPrintable(error.text()));
    QVERIFY(QFile::exists(keyPath));
}

void TestKeyCache::whatIsNotADatabaseIsStillNamed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("problem");
    QTest::newRow("the old program's Access file") << QByteArray() << int(DbProblem::AccessFile);
    QTest::newRow("a text file") << QByteArray("Cincere;Appartenant\n000759;MELANIE\n").repeated(20)
                                 << int(DbProblem::NotADatabase);
}

void TestKeyCache::whatIsNotADatabaseIsStillNamed()
{
    QFETCH(QByteArray, content);
    QFETCH(int, problem);
    TestDatabase db(TestDatabase::Content::NoDatabase);
    QVERIFY(db.isValid());
    if (content.isEmpty()) {
        QVERIFY(TestDatabase::writeAccessFile(db.path()));
    } else {
        QFile file(db.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    SqlCipherStore store;
    DbError error;
    QVERIFY(!store.open(&error));
    QCOMPARE(int(error.problem), problem);
    QVERIFY2(cachedKeys().isEmpty(), qPrintable(cachedKeys().join(QLatin1Char(' '))));
}

GPL_TEST_MAIN(TestKeyCache)
#include "TestKeyCache.moc"
