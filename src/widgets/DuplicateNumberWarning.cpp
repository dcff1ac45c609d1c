#include "DuplicateNumberWarning.h"

#include "MessageBoxes.h"

#include "document/DateText.h"
#include "records/DayCount.h"
#include "records/Store.h"

#include <QLocale>

namespace DuplicateNumberWarning {

QString question(const AttestationRecord& other)
{
    const QString date = DateText::dateText(DayCount::toDateTime(other.startDate).date(), QLocale());
    return QStringLiteral("Le numéro %1 est déjà celui de %2 (%3). Enregistrer quand même ?\n"
                          "الرقم %1 مسجل من قبل باسم %2 (%3). هل تريد الحفظ رغم ذلك ؟")
        .arg(other.certificateNumber, other.owner, date);
}

bool confirmSave(QWidget* parent, Store& store, const AttestationRecord& record)
{
    QList<AttestationRecord> rows;
    DbError error;
    if (!store.selectByNumber(record.certificateNumber, &rows, &error)) {
        MessageBoxes::showError(parent, error.text());
        return false;
    }
    for (const AttestationRecord& other : rows) {
        if (other.id == record.id)
            continue; // the record being corrected keeps its own number
        return MessageBoxes::askWarning(parent, MessageBoxes::questionTitle(), question(other),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
    return true;
}

} // namespace DuplicateNumberWarning
