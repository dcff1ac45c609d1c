/*
 * Looks up the records that already hold a certificate number and warns the operator before a save
 * would repeat it. confirmSave skips the record being saved, and at the first other match asks
 * through a warning box whose text, from question, names that record's owner and start date.
 */
#include "DuplicateNumberWarning.h"

#include "MessageBoxes.h"

#include "document/DateText.h"
#include "records/DayCount.h"
#include "records/Store.h"

#include <QCoreApplication>
#include <QLocale>

namespace DuplicateNumberWarning {

QString question(const AttestationRecord& other)
{
    // The start date is shown in the default locale's format.
    const QString date = DateText::dateText(DayCount::toDateTime(other.startDate).date(), QLocale());
    //: The French sentence, then the Arabic one on a line of its own.
    return QCoreApplication::translate("DuplicateNumberWarning", "Number %1 already belongs to %2 (%3). Save anyway?")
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
    // Only the first other match is asked about; its answer ends the loop, so further duplicates
    // bring no second question.
    for (const AttestationRecord& other : rows) {
        if (other.id == record.id)
            continue; // the record being corrected keeps its own number
        return MessageBoxes::askWarning(parent, MessageBoxes::questionTitle(), question(other),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
    return true;
}

} // namespace DuplicateNumberWarning
