#pragma once

#include "records/AttestationRecord.h"

#include <QString>
#include <QStringList>

class QWidget;

/// The question a save asks when the certificate could not print some of the record's values whole.
namespace CutValuesWarning {

/// The warning's text naming the fields, by the titles of the attestation's page (e.g. "Appartenant").
QString question(const QStringList& columns);

/// True when every value prints whole, or when the operator, warned, still wants the record saved.
[[nodiscard]] bool confirmSave(QWidget* parent, const AttestationRecord& record);

} // namespace CutValuesWarning
