#include "TestDatabase.h"
#include "TestEnvironment.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// The program as it is started: its own main(), which opens the database before Qt is up, on the offscreen
// platform, in a folder that holds a database.
class TestProgramStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsRunAndTodaysCopyIsMade();
};

void TestProgramStart::windowsRunAndTodaysCopyIsMade()
{
    QTemporaryDir home;
    TestDatabase db;
    QVERIFY(home.isValid() && db.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(db.directory());
    program.start(QStringLiteral(GPL_ATTEST_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    // Today's copy is made once the entry window is painted, from the event loop: its file shows that the
    // windows came up and the loop runs on the thread Qt counts as its main thread.
    const QString copy = db.directory() + QStringLiteral("/backups/gpl_database-") +
                         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".mdb");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy) || program.state() == QProcess::NotRunning, 30000);
    const bool ranToTheCopy = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(ranToTheCopy, errors.constData());
    QVERIFY2(QFile::exists(copy), errors.constData());
    QVERIFY2(!errors.contains("not created in the main() thread"), errors.constData());
}

GPL_TEST_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
