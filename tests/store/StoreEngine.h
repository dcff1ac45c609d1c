#pragma once

#include "PgTestDatabase.h"
#include "TestDatabase.h"
#include "records/Store.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>

/// One engine under test with a fresh, empty database: "sqlcipher" (a keyed file in a temporary working
/// directory) or "postgresql" (a new database on the test server).
class StoreEngine
{
public:
    static QStringList names() { return {QStringLiteral("sqlcipher"), QStringLiteral("postgresql")}; }
    /// A test's data table with one row per engine, named after it, in the column "engineName".
    static void addRows()
    {
        QTest::addColumn<QString>("engineName");
        for (const QString& engine : names())
            QTest::newRow(qPrintable(engine)) << engine;
    }
    /// The same rows, each also with batches of 3 rows (far fewer than a test's data) for the streamed insert
    /// and read, in the column "batchRows".
    static void addRowsWithSmallBatches()
    {
        QTest::addColumn<QString>("engineName");
        QTest::addColumn<int>("batchRows");
        for (const QString& engine : names()) {
            QTest::newRow(qPrintable(engine)) << engine << Store::defaultBatchRows;
            QTest::addRow("%s, batches of 3", qPrintable(engine)) << engine << 3;
        }
    }

    /// The history's objects taken away and the version set back, as a database of version 3 holds it.
    static QString versionThreeSql(bool postgres)
    {
        return postgres ? QStringLiteral("DROP TRIGGER attest_history_update ON Attest_Install_Garantie;"
                                         "DROP TRIGGER attest_history_delete ON Attest_Install_Garantie;"
                                         "DROP FUNCTION gpl_keep_history(); DROP TABLE attest_history;"
                                         "DROP INDEX attest_start_day; UPDATE schema_version SET version = 3;")
                        : QStringLiteral("DROP TRIGGER Attest_History_Update; DROP TRIGGER Attest_History_Delete;"
                                         "DROP TABLE Attest_History; DROP INDEX Attest_Start_Day; "
                                         "PRAGMA user_version = 3;");
    }

    explicit StoreEngine(const QString& name);
    ~StoreEngine();

    bool isPostgres() const { return m_name == QLatin1String("postgresql"); }
    bool isValid() const { return m_valid; }
    QString problem() const { return m_problem; }
    Store& store() { return *m_store; }
    /// Another connection to the same database, as a second program would hold.
    std::unique_ptr<Store> openAnother() const;

    /// Runs plain SQL on another connection, as another tool would.
    [[nodiscard]] bool exec(const QString& sql, DbError* error) const;
    /// The table's row count, -1 on failure.
    int rowCount() const;

private:
    QString m_name;
    std::optional<TestDatabase> m_file;
    std::optional<PgTestDatabase> m_server;
    std::unique_ptr<Store> m_store;
    QString m_problem;
    bool m_valid = false;
};

/// Opens the engine of the current `engineName` row; skips the PostgreSQL rows when no server is configured.
#define GPL_FETCH_ENGINE(variable)                                                                                     \
    QFETCH(QString, engineName);                                                                                       \
    if (engineName == QLatin1String("postgresql"))                                                                     \
        GPL_REQUIRE_POSTGRESQL();                                                                                      \
    StoreEngine variable(engineName);                                                                                  \
    QVERIFY2(variable.isValid(), qPrintable(variable.problem()))
