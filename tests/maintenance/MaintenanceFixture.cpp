/*
 * Helpers shared by the maintenance tests: one writes records in a single transaction, the other
 * builds a records browser and its editor and wires both to a store.
 */
#include "MaintenanceFixture.h"

#include "app/Application.h"
#include "maintenance/RecordEditor.h"
#include "maintenance/RecordsBrowser.h"

#include "TestDatabase.h"

bool insertRecords(SqlCipherStore& store, const QList<AttestationRecord>& records, DbError* error)
{
    // Opening and BEGIN must both succeed before any insert.
    if (!store.open(error) || !store.connection().exec(QStringLiteral("BEGIN"), error))
        return false;
    for (const AttestationRecord& r : records) {
        if (!store.insertRecord(r, error)) {
            // The rollback's own error is dropped so error keeps the failed insert's cause.
            DbError ignored;
            (void)store.connection().exec(QStringLiteral("ROLLBACK"), &ignored);
            return false;
        }
    }
    return store.connection().exec(QStringLiteral("COMMIT"), error);
}

void createMaintenanceWindows(SqlCipherStore* store, std::unique_ptr<RecordsBrowser>* browser,
                              std::unique_ptr<RecordEditor>* editor)
{
    *browser = std::make_unique<RecordsBrowser>();
    *editor = std::make_unique<RecordEditor>(browser->get());
    (*browser)->setStore(store);
    (*editor)->setStore(store);
    // Called only after both windows have been given the store.
    connectMaintenanceWindows(**browser, **editor, *store);
}
