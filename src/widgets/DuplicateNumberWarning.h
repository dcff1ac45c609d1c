#pragma once

#include "records/AttestationRecord.h"

#include <QString>

class QWidget;
class Store;

/// The question a save asks when another record already carries the certificate number: two certificates
/// with one number would both be legal documents.
namespace DuplicateNumberWarning {

/// The question naming the other record's owner and start date.
QString question(const AttestationRecord& other);

/// True when no other record (the one with record.id does not count) has record's number, or when the
/// operator, asked, still wants it saved ("Non" is the default). A failed look-up shows the database's
/// error and gives false: nothing is written and the form keeps what was typed.
[[nodiscard]] bool confirmSave(QWidget* parent, Store& store, const AttestationRecord& record);

} // namespace DuplicateNumberWarning
