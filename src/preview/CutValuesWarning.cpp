/*
 * Builds the texts and the save question about record values too long for the certificate, naming
 * each field by its window label when RecordFields knows the column and by the raw column name
 * otherwise. confirmSave reads the workshop identity from the store first, because which values
 * are cut depends on it, and asks only when Certificate reports columns cut short.
 */
#include "CutValuesWarning.h"

#include "document/Certificate.h"
#include "document/CutValueCheck.h"
#include "records/RecordFields.h"
#include "widgets/MessageBoxes.h"

#include <QCoreApplication>

namespace CutValuesWarning {

namespace {

// A column RecordFields does not know falls back to its own name, so an entry is never blank.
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

QString cutList(const QList<Certificate::CutValue>& cuts)
{
    QStringList places;
    for (const Certificate::CutValue& cut : cuts)
        //: A field cut short on the certificate: %1 its label on the windows, %2 the page (1 or 2).
        places.append(QCoreApplication::translate("CutValuesWarning", "%1 (page %2)")
                          .arg(fieldTitle(cut.column), QString::number(cut.pageIndex + 1)));
    // Two cuts give "Appartenant (page 2), Marque (page 2)"; pageIndex is zero-based, hence the
    // plus one.
    return places.join(QStringLiteral(", "));
}

bool confirmSave(QWidget* parent, Store& store, const AttestationRecord& record)
{
    WorkshopIdentity identity;
    DbError error;
    // Without the identity the check cannot be made, so the save is refused rather than let
    // through unchecked.
    if (!CutValueCheck::measuringIdentity(store, &identity, &error)) {
        MessageBoxes::showError(parent, error.text());
        return false;
    }
    const QStringList columns = Certificate::columnsCutShort(record, identity);
    // Nothing cut short: the save goes ahead with no question.
    if (columns.isEmpty())
        return true;
    // No is the default button, so Enter alone keeps the record unsaved.
    return MessageBoxes::askWarning(parent, MessageBoxes::questionTitle(), question(columns),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace CutValuesWarning
