/*
 * A fixture that moves the process into a fresh temporary directory and may create an empty
 * database there under the program's default file name and password. It moves back when destroyed.
 * Its static helpers build sample records, SQL that removes the search index, and the opening page
 * of an Access file for tests.
 */
#include "TestDatabase.h"

#include <QFile>

#include "files/DatabaseFile.h"
#include "records/DayCount.h"
#include "sqlcipher/SqlCipherStore.h"

// The previous directory is taken in the initializer list, before the change it has to undo.
TestDatabase::TestDatabase(Content content) : m_previous(QDir::currentPath())
{
    m_valid = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    // With Content::NoDatabase the directory stays empty, and the fixture is valid as long as the
    // directory could be made current.
    if (m_valid && content == Content::Empty) {
        DbError error;
        m_valid = DatabaseFile::create(path(), SqlCipherStore::password(), &error);
        if (!m_valid)
            qWarning("cannot create the test database: %s", qPrintable(error.text()));
    }
}

TestDatabase::~TestDatabase()
{
    // The body runs before m_dir is destroyed, so the working directory leaves the temporary
    // folder before that folder is removed.
    QDir::setCurrent(m_previous);
}

QString TestDatabase::path() const
{
    return m_dir.filePath(SqlCipherStore::defaultFileName());
}

bool TestDatabase::writeAccessFile(const QString& path, const QByteArray& engine, const QByteArray& version)
{
    QByteArray page = version + engine;
    // Zero bytes fill the rest of the page: the 4-byte default version and the 15-byte "Standard
    // Jet DB" take 19 bytes, followed by 4077 zeros.
    page.append(4096 - page.size(), '\0');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(page) == page.size() && file.flush();
}

QString TestDatabase::dropSearchIndexSql()
{
    return QStringLiteral("DROP TRIGGER Attest_Search_Insert; DROP TRIGGER Attest_Search_Delete; "
                          "DROP TRIGGER Attest_Search_Update; DROP TABLE Attest_Search_Terms;");
}

AttestationRecord TestDatabase::sampleRecord(int n)
{
    AttestationRecord r;
    r.owner = QStringLiteral("OWNER %1").arg(n);
    r.registration = QStringLiteral("%1-116-16").arg(10000 + n);
    r.make = QStringLiteral("RENAULT");
    r.model = QStringLiteral("CLIO");
    // n is padded with zeros to 14 digits, so sampleRecord(5) gives "VF100000000000005" and
    // registration "10005-116-16".
    r.serialNumber = QStringLiteral("VF1%1").arg(n, 14, 10, QLatin1Char('0'));
    r.tankMake = QStringLiteral("TOMASETTO");
    r.tankNumber = QStringLiteral("T%1").arg(n);
    r.testDate = QStringLiteral("01/2020");
    r.capacity = QStringLiteral("60 L");
    r.certificateNumber = QStringLiteral("%1-2020").arg(n);
    r.startDate = DayCount::fromDateTime(QDateTime(QDate(2020, 1, 15), QTime(9, 30, 15, 250)));
    return r;
}
