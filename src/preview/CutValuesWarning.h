#pragma once

#include "document/Certificate.h"
#include "records/AttestationRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class Store;

/// The question a save asks when the certificate could not print some of the record's values whole.
namespace CutValuesWarning {

/// The warning's text naming the fields, by the titles of the attestation's page (e.g. "Appartenant").
QString question(const QStringList& columns);

/// The values cut short, by the windows' labels with their page: "Appartenant (page 2), Marque (page 2)".
QString cutList(const QList<Certificate::CutValue>& cuts);

/// True when every value prints whole with the workshop identity saved in the store (or, none saved, an empty
/// one), or when the operator, warned, still wants the record saved. A failure to read the identity is shown and
/// gives false: the form keeps what was typed.
[[nodiscard]] bool confirmSave(QWidget* parent, Store& store, const AttestationRecord& record);

} // namespace CutValuesWarning
