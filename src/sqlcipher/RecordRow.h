#pragma once

#include "records/AttestationRecord.h"
#include "records/DbError.h"

#include <QString>

class Statement;

/// The record as the file's statements carry it: read from a row that starts with the id and goes on with every
/// field in the table's order, and bound to the placeholders :x1..:xN of the insert and update statements.
namespace RecordRow {

/// "SELECT id, Appart, ... FROM Attest_Install_Garantie ", each column prefixed with `qualifier`, ready for a
/// WHERE or a FROM clause of the caller's.
QString select(const QString& qualifier = {});
/// The placeholder of the i-th field (from 0), as bind names it.
QString placeholder(int i);
/// The insert of one record, every column but id.
QString insertStatement();
/// "Appart = :x1, ..." for an update's SET clause.
QString assignments();
AttestationRecord read(const Statement& s);
[[nodiscard]] bool bind(Statement& s, const AttestationRecord& r, DbError* error);

} // namespace RecordRow
