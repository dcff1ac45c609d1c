#pragma once

#include "AttestationRecord.h"

/// One field of the attestation record, as every layer names it: the table's column, the record's member, the
/// grid's and the CSV file's title, the label the operator knows it by on the entry window and the editor (and
/// its object name there, the same on both), the object names of its control on each, and how that control
/// takes what is typed.
/// A text field has `text` set, the start date `date`; exactly one of the two.
struct RecordField
{
    const char* column;
    QString AttestationRecord::*text;
    double AttestationRecord::*date;
    const char* title;
    int gridColumn; ///< the field's column in the records grid, -1 when the grid does not show it
    const char* label;
    const char* labelControl;
    const char* entryControl;
    const char* editorControl;
    int maxLength;  ///< characters the table accepts; 0 when unbounded (the date)
    bool upperCase; ///< a text control turns typed letters to upper case; false keeps the case as typed

    bool isText() const { return text != nullptr; }
};
