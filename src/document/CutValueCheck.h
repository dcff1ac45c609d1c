#pragma once

#include "Certificate.h"
#include "records/AttestationRecord.h"
#include "records/DbError.h"
#include "records/WorkshopIdentity.h"

#include <QHash>
#include <QList>
#include <QString>

class Store;
struct RecordField;

/// Certificate::valuesCutShort for many records under one identity, as an import asks it row after row: the
/// fields are grouped by the objects that show them together (the tank's four values share a line of page 2), and
/// each group's values are measured once and remembered by their shape (every digit alike, as the faces set them at
/// one width), so a make that a thousand rows repeat, or a thousand serial numbers of one form, are laid out once.
/// The answer is valuesCutShort's, in its order.
class CutValueCheck
{
public:
    explicit CutValueCheck(const WorkshopIdentity& identity);

    QList<Certificate::CutValue> cutValues(const AttestationRecord& record);

    /// The identity every check of a record measures with: the one saved in the store, or, while none was saved,
    /// one whose every key is empty (no certificate names a workshop that the operator did not give).
    [[nodiscard]] static bool measuringIdentity(Store& store, WorkshopIdentity* identity, DbError* error);

private:
    struct Group
    {
        QList<const RecordField*> fields;
        /// Cut values by the group's values (keyOf); bounded, since serial numbers never repeat.
        QHash<QString, QList<Certificate::CutValue>> known;
    };

    QString keyOf(const Group& group, const AttestationRecord& record) const;

    WorkshopIdentity m_identity;
    QList<Group> m_groups;
    /// Each object's place in page order (page * 1000 + index), to give the cuts in valuesCutShort's order.
    QHash<QString, int> m_objectOrder;
};
