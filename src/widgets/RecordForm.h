#pragma once

#include "records/AttestationRecord.h"

#include <QList>

#include <utility>

class DateEdit;
class QLineEdit;
class QWidget;
struct RecordField;

/// The record as a window's controls show it: each field's control is found on the window by the object
/// name the field table gives it there. The id is not part of the form.
class RecordForm
{
public:
    enum class Window { Entry, Editor };

    /// The controls must already exist on window.
    RecordForm(const QWidget* window, Window which);

    /// Makes the field's control on window, named as the field table names it on that window: a date field,
    /// or an edit that turns letters to upper case or keeps them as typed. The window places it.
    static QLineEdit* createControl(QWidget* window, const RecordField& field, Window which);

    /// Every field of the form into record; record's id is left as it is.
    void read(AttestationRecord* record) const;
    /// Every field of the record into the form; the zero date (what a blank date field stores) is shown blank.
    void fill(const AttestationRecord& record) const;

private:
    QList<std::pair<const RecordField*, QLineEdit*>> m_texts;
    QList<std::pair<const RecordField*, DateEdit*>> m_dates;
};
