#pragma once

#include <QString>
#include <QtGlobal>

/// One row of Attest_Install_Garantie. The date is a day count since 30 December 1899 with the
/// time of day as the fraction, the form in which the database, the date fields and the certificate exchange it.
struct AttestationRecord
{
    qint64 id = 0;
    QString owner;
    QString registration;
    QString make;
    QString model;
    QString serialNumber;
    QString tankMake;
    QString tankNumber;
    QString testDate;
    QString capacity;
    QString certificateNumber;
    double startDate = 0.0;

    friend bool operator==(const AttestationRecord&, const AttestationRecord&) = default;
};
