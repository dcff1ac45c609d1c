#pragma once

#include "RecordField.h"

#include <QList>
#include <QString>

#include <array>

/// Every field of the attestation record, once, in the table's column order (the order of the stored documents'
/// stream too). The id is the table's key and is not part of the list. A new column is one more line here, its
/// place on each window (EntryWindow, RecordEditor), the certificate's template and a structure version
/// (Schema) that adds it to databases in use.
namespace RecordFields {

inline constexpr auto tableName = "Attest_Install_Garantie";
inline constexpr auto idColumn = "id";
inline constexpr int maxTextLength = 255;

// clang-format off
inline constexpr std::array<RecordField, 11> all{{
    // column, text member, date member, grid and CSV title, grid column, label, its control, entry control, editor control, length, upper case
    {"Appart", &AttestationRecord::owner, nullptr, "Appartenant", 1, "Appartenant ", "Label1", "Edit1", "Edit2", maxTextLength, true},
    {"Vehicle_Immatricul", &AttestationRecord::registration, nullptr, "Matricule Vehicule", 2, "Véhicule N°", "Label2", "Edit2", "Edit3", maxTextLength, true},
    {"Marque", &AttestationRecord::make, nullptr, "Marque", 3, "Marque", "Label3", "Edit3", "Edit4", maxTextLength, true},
    {"Type", &AttestationRecord::model, nullptr, "Type", 4, "Type", "Label4", "Edit4", "Edit5", maxTextLength, true},
    {"N_Serie", &AttestationRecord::serialNumber, nullptr, "N° Serie", 5, "N° de Série", "Label5", "Edit5", "Edit6", maxTextLength, true},
    {"Marque_Reservoir", &AttestationRecord::tankMake, nullptr, "Marque Reservoir", 6, "Marque Réservoir", "Label12", "Edit13", "Edit13", maxTextLength, true},
    {"N_Reservoir", &AttestationRecord::tankNumber, nullptr, "N° Reservoir", 7, "Réservoir G.P.L N°", "Label6", "Edit6", "Edit7", maxTextLength, true},
    {"Epreuve", &AttestationRecord::testDate, nullptr, "Epreuve", 8, "Epreuve du", "Label7", "MaskEdit1", "MaskEdit1", maxTextLength, false},
    {"Capacity", &AttestationRecord::capacity, nullptr, "Capacity", 9, "Capacité", "Label8", "Edit8", "Edit8", maxTextLength, true},
    {"Cincere", &AttestationRecord::certificateNumber, nullptr, "Cincere", 0, "SINCERE", "Label9", "Edit9", "Edit9", maxTextLength, true},
    {"Date_Start_Valid", nullptr, &AttestationRecord::startDate, "Date", -1, "Date", "Label10", "sDateEdit1", "sDateEdit1", 0, false},
}};
// clang-format on

/// How many fields the records grid shows.
inline constexpr int gridColumnCount = [] {
    int count = 0;
    for (const RecordField& field : all)
        count += field.gridColumn >= 0 ? 1 : 0;
    return count;
}();

/// The fields the records grid shows, in its column order (the CSV file's order too, before the date).
const QList<const RecordField*>& grid();
/// The field whose column is named so (case-sensitive, as the table writes it); nullptr for none.
const RecordField* byColumn(const QString& column);
/// The field that keeps its value in this member.
const RecordField& byMember(QString AttestationRecord::*member);
const RecordField& byMember(double AttestationRecord::*member);

/// "id, Appart, ..., Date_Start_Valid", each column prefixed with `qualifier` (an alias and its dot), for select lists.
QString selectList(const QString& qualifier = {});
/// The columns but id, comma-separated, for an insert's column list.
QString columnList();
/// `placeholder(i)` for each column but id, comma-separated, for an insert's values.
template <typename Placeholder> QString valueList(Placeholder placeholder)
{
    QString list;
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
        list += (i ? QStringLiteral(", ") : QString()) + placeholder(i);
    return list;
}
/// "Appart = p(0), ..." for an update, one assignment per column but id.
template <typename Placeholder> QString assignmentList(Placeholder placeholder)
{
    QString list;
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
        list += (i ? QStringLiteral(", ") : QString()) + QLatin1String(all[static_cast<size_t>(i)].column) +
                QStringLiteral(" = ") + placeholder(i);
    return list;
}

} // namespace RecordFields
