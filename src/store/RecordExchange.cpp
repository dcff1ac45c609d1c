/*
 * Runs SQL on the RecordStore's connection to move attestation rows in bulk: readAll streams rows,
 * filtered by start day, to a visitor; existingNumbers collects the distinct Cincere values;
 * insertAll adds a batch in one write transaction. Each function first opens the store if it is
 * not open, and each transaction it begins ends with COMMIT or ROLLBACK before it returns.
 */
#include "RecordExchange.h"

#include "RecordStore.h"
#include "Statement.h"

namespace RecordExchange {

namespace {

bool ensureOpen(RecordStore& store, DbError* error)
{
    // An open store is used as it is; otherwise open() is tried, and its failure is reported
    // through error.
    return store.isOpen() || store.open(error);
}

void rollback(RecordStore& store)
{
    // Its own error is dropped, so the first error already in the caller's error is the one
    // reported.
    DbError ignored;
    (void)store.connection().exec(QStringLiteral("ROLLBACK"), &ignored);
}

} // namespace

bool readAll(RecordStore& store, std::optional<double> from, std::optional<double> before,
             const std::function<bool(const AttestationRecord&)>& visit, DbError* error)
{
    if (!ensureOpen(store, error))
        return false;
    // WHERE 1 lets each optional bound be added with AND. from is inclusive and before is
    // exclusive, so from 10 and before 12 keep day counts from 10 up to, but not including, 12.
    QString sql = QStringLiteral("SELECT id, Appart, Vehicle_Immatricul, Marque, Type, N_Serie, Marque_Reservoir, "
                                 "N_Reservoir, Epreuve, Capacity, Cincere, Date_Start_Valid "
                                 "FROM Attest_Install_Garantie WHERE 1");
    if (from)
        sql += QStringLiteral(" AND Date_Start_Valid >= :from");
    if (before)
        sql += QStringLiteral(" AND Date_Start_Valid < :before");
    sql += QStringLiteral(" ORDER BY id DESC");
    Statement s;
    // The rows are read inside one transaction so that all of them come from the same snapshot.
    // Every path after this ends it with ROLLBACK, since nothing is written.
    if (!store.connection().exec(QStringLiteral("BEGIN"), error))
        return false;
    if (!s.prepare(store.connection().handle(), sql, error) || (from && !s.bindReal(":from", *from, error)) ||
        (before && !s.bindReal(":before", *before, error))) {
        rollback(store);
        return false;
    }
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            break;
        case Statement::Step::Done:
            s.reset();
            rollback(store);
            return true;
        case Statement::Step::Error:
            s.reset();
            rollback(store);
            return false;
        }
        AttestationRecord r;
        r.id = static_cast<qint32>(s.integer(0));
        r.appart = s.text(1);
        r.vehicleImmatricul = s.text(2);
        r.marque = s.text(3);
        r.type = s.text(4);
        r.nSerie = s.text(5);
        r.marqueReservoir = s.text(6);
        r.nReservoir = s.text(7);
        r.epreuve = s.text(8);
        r.capacity = s.text(9);
        r.cincere = s.text(10);
        r.dateStartValid = s.real(11);
        // A visitor's false stops the reading and makes readAll return false without setting
        // error.
        if (!visit(r)) {
            s.reset();
            rollback(store);
            return false;
        }
    }
}

bool existingNumbers(RecordStore& store, QSet<QString>* numbers, DbError* error)
{
    // The set is cleared here and again on a failed step, so after false the caller never holds a
    // partial set.
    numbers->clear();
    Statement s;
    if (!ensureOpen(store, error) ||
        !s.prepare(store.connection().handle(), QStringLiteral("SELECT DISTINCT Cincere FROM Attest_Install_Garantie"),
                   error))
        return false;
    for (;;) {
        switch (s.step(error)) {
        case Statement::Step::Row:
            numbers->insert(s.text(0));
            continue;
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            numbers->clear();
            return false;
        }
    }
}

bool insertAll(RecordStore& store, const QList<AttestationRecord>& records, int* failedIndex, DbError* error)
{
    *failedIndex = -1;
    // BEGIN IMMEDIATE takes the write lock before any insert, so the batch goes in whole or not at
    // all.
    if (!ensureOpen(store, error) || !store.connection().exec(QStringLiteral("BEGIN IMMEDIATE"), error))
        return false;
    Statement s;
    if (!s.prepare(store.connection().handle(),
                   QStringLiteral("INSERT INTO Attest_Install_Garantie (Appart, Vehicle_Immatricul, Marque, Type, "
                                  "N_Serie, Marque_Reservoir, N_Reservoir, Epreuve, Capacity, Cincere, "
                                  "Date_Start_Valid) VALUES (:x1, :x2, :x3, :x4, :x5, :x6, :x7, :x8, :x9, :x10, :x11)"),
                   error)) {
        rollback(store);
        return false;
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        const AttestationRecord& r = records.at(i);
        // The one prepared statement is reset before each record is bound and run.
        s.reset();
        // failedIndex is the record's place in records. With three records and the second refused,
        // it is 1 and none of the three is kept. It stays -1 when opening, beginning, preparing or
        // committing fails.
        if (!(s.bindText(":x1", r.appart, error) && s.bindText(":x2", r.vehicleImmatricul, error) &&
              s.bindText(":x3", r.marque, error) && s.bindText(":x4", r.type, error) &&
              s.bindText(":x5", r.nSerie, error) && s.bindText(":x6", r.marqueReservoir, error) &&
              s.bindText(":x7", r.nReservoir, error) && s.bindText(":x8", r.epreuve, error) &&
              s.bindText(":x9", r.capacity, error) && s.bindText(":x10", r.cincere, error) &&
              s.bindReal(":x11", r.dateStartValid, error) && s.execute(error))) {
            *failedIndex = static_cast<int>(i);
            s.reset();
            rollback(store);
            return false;
        }
    }
    s.reset();
    // An empty list still begins and commits a transaction, and insertAll returns true.
    if (!store.connection().exec(QStringLiteral("COMMIT"), error)) {
        rollback(store);
        return false;
    }
    return true;
}

} // namespace RecordExchange
