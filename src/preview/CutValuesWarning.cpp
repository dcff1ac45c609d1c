#include "CutValuesWarning.h"

#include "document/Certificate.h"
#include "records/RecordFields.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>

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
    //: %1 the fields, by the labels of the windows; the French, then " / " and the Arabic.
    return QCoreApplication::translate("CutValuesWarning",
                                       "Too long to be printed whole on the certificate: %1.\nSave anyway?")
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
