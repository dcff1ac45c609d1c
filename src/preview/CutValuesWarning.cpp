#include "CutValuesWarning.h"

#include "document/Certificate.h"
#include "records/RecordFields.h"
#include "widgets/MessageBoxes.h"

namespace CutValuesWarning {

namespace {

QString fieldTitle(const QString& column)
{
    const RecordField* field = RecordFields::byColumn(column);
    return field ? QString::fromUtf8(field->label).trimmed() : column;
}

} // namespace

QString question(const QStringList& columns)
{
    QStringList titles;
    for (const QString& column : columns)
        titles.append(fieldTitle(column));
    return QStringLiteral("Trop long pour être imprimé en entier sur le certificat : %1.\n"
                          "Enregistrer quand même ? / هذه المعلومات أطول من أن تطبع كاملة على الشهادة. "
                          "هل تريد الحفظ رغم ذلك ؟")
        .arg(titles.join(QStringLiteral(", ")));
}

bool confirmSave(QWidget* parent, const AttestationRecord& record)
{
    const QStringList columns = Certificate::columnsCutShort(record);
    if (columns.isEmpty())
        return true;
    return MessageBoxes::askWarning(parent, MessageBoxes::questionTitle(), question(columns),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace CutValuesWarning
