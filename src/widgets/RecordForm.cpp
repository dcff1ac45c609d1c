/*
 * Binds each field of the record table to its control on the entry or editor window. The
 * constructor looks the controls up by the name the table gives for that window and splits them
 * into text pairs and date pairs. read and fill then walk those pairs, reaching the record's
 * members through the field's member pointers. createControl makes controls under those same
 * names, so a window built with it satisfies the constructor.
 */
#include "RecordForm.h"

#include "DateEdit.h"
#include "UpperCaseLineEdit.h"
#include "records/RecordFields.h"

#include <QLineEdit>

RecordForm::RecordForm(const QWidget* window, Window which)
{
    for (const RecordField& field : RecordFields::all) {
        const QString name = QString::fromLatin1(which == Window::Entry ? field.entryControl : field.editorControl);
        if (field.isText()) {
            auto* edit = window->findChild<QLineEdit*>(name);
            Q_ASSERT(edit);
            m_texts.append({&field, edit});
        } else {
            auto* edit = window->findChild<DateEdit*>(name);
            Q_ASSERT(edit);
            m_dates.append({&field, edit});
        }
    }
}

QLineEdit* RecordForm::createControl(QWidget* window, const RecordField& field, Window which)
{
    // DateEdit is used as a QLineEdit here. Date fields never get the upper-casing edit, whatever
    // their upperCase flag.
    QLineEdit* control = !field.isText()   ? new DateEdit(window)
                         : field.upperCase ? new UpperCaseLineEdit(window)
                                           : new QLineEdit(window);
    control->setObjectName(QLatin1String(which == Window::Entry ? field.entryControl : field.editorControl));
    return control;
}

void RecordForm::read(AttestationRecord* record) const
{
    for (const auto& [field, edit] : m_texts)
        record->*field->text = edit->text();
    for (const auto& [field, edit] : m_dates)
        record->*field->date = edit->value();
}

void RecordForm::fill(const AttestationRecord& record) const
{
    for (const auto& [field, edit] : m_texts)
        edit->setText(record.*field->text);
    for (const auto& [field, edit] : m_dates) {
        const double value = record.*field->date;
        // Zero is what a blank date field stores, so clearing keeps a blank date blank through a
        // read and fill round trip.
        if (value == 0.0)
            edit->clearValue();
        else
            edit->setValue(value);
    }
}
