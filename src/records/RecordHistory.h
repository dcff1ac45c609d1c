#pragma once

#include "AttestationRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

/// What a correction or a deletion of a record replaced: the database keeps the old values of every column with
/// the time and the kind of change, written by the table's own triggers in the same transaction as the change
/// (a database made before this keeps nothing and reads as having no history).
namespace RecordHistory {

enum class Kind { Correction, Deletion };

struct Entry
{
    QDateTime time; // UTC, to the millisecond
    Kind kind = Kind::Correction;
    AttestationRecord replaced; // replaced.id is the record's id
};

/// Whose history: one record (by its id), or the whole history of every record that has a certificate number
/// now or had it before one of its changes.
struct Key
{
    qint64 id = 0;
    QString number;

    static Key ofRecord(qint64 id) { return {id, {}}; }
    static Key ofNumber(const QString& number) { return {0, number}; }
    bool byNumber() const { return id == 0; }
};

inline constexpr auto tableName = "Attest_History";
/// How the kinds are stored in the table.
inline constexpr auto correctionName = "correction";
inline constexpr auto deletionName = "deletion";

/// The stored kind's name read back; an unknown name reads as a correction.
Kind kindFromName(const QString& name);
/// The kind as it is stored.
const char* kindName(Kind kind);
/// The kind as the windows name it ("Correction", "Suppression").
QString kindLabel(Kind kind);
/// The stored time ("YYYY-MM-DDTHH:MM:SS.mmmZ") read back as UTC.
QDateTime timeFromText(const QString& text);
/// The time as it is stored, for an entry written again (a copy): timeFromText's reverse.
QString timeText(const QDateTime& time);

/// The history as text lines for a terminal: one line per change (local time, kind, record id), then the
/// replaced values as "  Column: value" lines; a line saying so when there is none.
QStringList formatLines(const QList<Entry>& entries);

} // namespace RecordHistory
