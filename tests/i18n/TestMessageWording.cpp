// The layers below the windows report what failed; the sentence comes from the catalogue installed when it is
// shown. Run under fr_FR (the catalogues installed as the tool installs them) and en_US (the English sources):
// each row is a real failure, its sentence in the language of the run, the engine's or system's words only
// after it, in parentheses.
#include "PgTestDatabase.h"
#include "TestDatabase.h"
#include "files/Backup.h"
#include "i18n/Translations.h"
#include "postgres/PgConnection.h"
#include "postgres/PostgresStore.h"
#include "sqlcipher/Connection.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Each test compares a DbError's text with the sentence expected in the language of the run, as
// chosen by m_french, and checks that the engine's or system's words follow it in parentheses.
class TestMessageWording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failuresAreWordedInTheLanguageOfTheRun_data();
    void failuresAreWordedInTheLanguageOfTheRun();
    void lostServer();

private:
    // Set once in initTestCase from the first UI language. It picks the french or english column
    // in every row, and the expected words in lostServer.
    bool m_french = false;
};

namespace {

using Failure = std::function<DbError(const QString& folder)>;

// Produces a real open failure. A 4096-byte file of 'x' stands where a database should be, so
// SqlCipherStore::open fails and its error is returned. If the file cannot be created or fully
// written, a default DbError comes back instead of the open's error.
DbError notADatabase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/gpl_database.mdb");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'x')) != 4096)
        return {};
    file.close();
    // The boolean result is dropped; only the error the open fills is checked.
    SqlCipherStore store(path);
    DbError error;
    (void)store.open(&error);
    return error;
}

// Makes SQLite report a lock. One connection holds an exclusive transaction while a second tries
// to insert into the same file, and the insert's error is returned. A failure while setting up
// returns that earlier error instead, which will not match the row's wording.
DbError lockedFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/locked.mdb");
    DbError error;
    {
        // The block ends the creating connection before holder and writer open the file with
        // ExistingOnly, which needs the file and its table to exist already.
        Connection maker;
        if (!maker.open(path, SqlCipherStore::password(), Connection::OpenMode::CreateNew, &error) ||
            !maker.exec(QStringLiteral("CREATE TABLE t (x)"), &error))
            return error;
    }
    Connection holder;
    Connection writer;
    // Order matters: holder's BEGIN EXCLUSIVE must succeed before writer's INSERT runs, or the
    // insert meets no lock.
    if (!holder.open(path, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error) ||
        !holder.exec(QStringLiteral("BEGIN EXCLUSIVE"), &error) ||
        !writer.open(path, SqlCipherStore::password(), Connection::OpenMode::ExistingOnly, &error))
        return error;
    (void)writer.exec(QStringLiteral("INSERT INTO t VALUES (1)"), &error);
    return error;
}

// The temporary folder is not used here; the TestDatabase supplies its own path. A plain file
// created at Backup::folderFor's path leaves no room for the backups' folder, so the daily copy
// cannot create it.
DbError backupFolderTaken(const QString&)
{
    TestDatabase db;
    QFile blocker(Backup::folderFor(db.path()));
    if (!blocker.open(QIODevice::WriteOnly)) // a file where the backups' folder should be
        return {};
    blocker.close();
    Backup::DailyResult result;
    DbError error;
    (void)Backup::makeDailyCopy(db.path(), SqlCipherStore::password(), QDate(2026, 12, 13), Backup::When::Now, &result,
                                nullptr, &error);
    return error;
}

// The expected sentences quote this string's user, host, port and database name, so changing any
// of them changes the row's expected text.
DbError unreachableServer(const QString&)
{
    // Port 1 on this machine: nothing listens there.
    PgConnection connection(QStringLiteral("host=127.0.0.1 port=1 dbname=atelier user=operateur"));
    DbError error;
    (void)connection.open(&error);
    return error;
}

} // namespace

// The run's language is the first UI language. installToolLanguage must return true exactly when
// it is French: under fr_FR the catalogue must install, under en_US it must not.
void TestMessageWording::initTestCase()
{
    m_french = QLocale(QLocale::system().uiLanguages().value(0)).language() == QLocale::French;
    QCOMPARE(Translations::installToolLanguage(*QCoreApplication::instance()), m_french);
}

// Each row pairs a failure with the start of its sentence in both languages and a fragment the
// detail must contain. Where a detail follows, the start ends with " (". An empty detail skips the
// detail checks.
void TestMessageWording::failuresAreWordedInTheLanguageOfTheRun_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("detail"); // the engine's or system's words, in parentheses after the sentence

    QTest::newRow("not a database") << Failure(notADatabase)
                                    << QStringLiteral("le fichier n’est pas une base de données de ce programme, "
                                                      "ou il ne s’ouvre pas avec la clé (")
                                    << QStringLiteral("the file is not a database of this program, or it does not "
                                                      "open with the key (")
                                    << QStringLiteral("is not a database");
    QTest::newRow("locked file") << Failure(lockedFile)
                                 << QStringLiteral("la base de données est occupée : un autre programme y écrit ; "
                                                   "réessayez dans un instant (")
                                 << QStringLiteral("the database is busy: another program is writing to it; try "
                                                   "again in a moment (")
                                 << QStringLiteral("database is locked");
    // Here the folder's path follows the sentence rather than an engine's words, so the detail is
    // left empty and only the prefix is checked.
    QTest::newRow("backup failure") << Failure(backupFolderTaken) << QStringLiteral("impossible de créer le dossier ")
                                    << QStringLiteral("cannot create the folder ") << QString();
    QTest::newRow("unreachable server")
        << Failure(unreachableServer)
        << QStringLiteral("connexion impossible à PostgreSQL operateur@127.0.0.1:1/atelier (")
        << QStringLiteral("cannot connect to PostgreSQL operateur@127.0.0.1:1/atelier (")
        << QStringLiteral("127.0.0.1");
}

void TestMessageWording::failuresAreWordedInTheLanguageOfTheRun()
{
    QFETCH(Failure, failure);
    QFETCH(QString, french);
    QFETCH(QString, english);
    QFETCH(QString, detail);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const DbError error = failure(folder.path());
    QVERIFY2(error.code != 0, "the failure did not happen");
    const QString text = error.text();
    QVERIFY2(text.startsWith(m_french ? french : english), qPrintable(text));
    if (!detail.isEmpty()) {
        // The engine's own words are the detail at the end, never the sentence.
        QVERIFY2(error.detail.contains(detail), qPrintable(error.detail));
        // The text must be exactly the sentence, a space and the detail in parentheses. With a
        // detail of "database is locked", the English text would end "...try again in a moment
        // (database is locked)".
        QCOMPARE(text, QStringLiteral("%1 (%2)").arg(error.sentence(), error.detail));
    }
}

// A connection that was open and then ended by the server must be reported as ServerLost, worded
// as a lost connection rather than a failed one.
void TestMessageWording::lostServer()
{
    GPL_REQUIRE_POSTGRESQL();
    PgTestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.problem()));
    PostgresStore store(db.conninfo());
    DbError error;
    // The first insert must succeed, which gives the store a live connection for the next step to
    // end.
    QVERIFY2(store.insertRecord(TestDatabase::sampleRecord(1), &error), qPrintable(error.text()));
    // Another session ends this store's connection, as a server restart or an administrator would.
    PgConnection admin(db.conninfo());
    // Ends every other backend on the test database; the pg_backend_pid() test spares the admin
    // session running the query.
    QVERIFY2(admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                       "WHERE datname = current_database() AND pid <> pg_backend_pid()"),
                        &error),
             qPrintable(error.text()));
    QVERIFY(!store.insertRecord(TestDatabase::sampleRecord(2), &error));
    QCOMPARE(error.problem, DbProblem::ServerLost);
    const QString text = error.text();
    // The middle of the text names the connection and is not fixed here. So only the opening, the
    // " was lost (" part and the closing parenthesis are checked.
    QVERIFY2(text.startsWith(m_french ? QStringLiteral("la connexion à PostgreSQL ")
                                      : QStringLiteral("the connection to PostgreSQL ")),
             qPrintable(text));
    QVERIFY2(text.contains(m_french ? QStringLiteral(" a été perdue (") : QStringLiteral(" was lost (")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1Char(')')), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestMessageWording)
#include "TestMessageWording.moc"
