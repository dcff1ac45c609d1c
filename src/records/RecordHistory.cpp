/*
 * Converts history entries between their stored form and their shown form. Kinds map to stored
 * names and to translated labels. Times go to and from ISO text with milliseconds, in UTC.
 * `formatLines` renders the entries as terminal lines, with the field table's titles and order.
 */
#include "RecordHistory.h"

#include "DayCount.h"
#include "RecordFields.h"

#include <QCoreApplication>

namespace RecordHistory {

namespace {

const QString timeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

} // namespace

Kind kindFromName(const QString& name)
{
    // Any name but the deletion name reads as a correction, including an empty or misspelt one.
    return name == QLatin1String(deletionName) ? Kind::Deletion : Kind::Correction;
}

const char* kindName(Kind kind)
{
    return kind == Kind::Deletion ? deletionName : correctionName;
}

QString kindLabel(Kind kind)
{
    return kind == Kind::Deletion ? QCoreApplication::translate("RecordHistory", "Deletion")
                                  : QCoreApplication::translate("RecordHistory", "Correction");
}

QDateTime timeFromText(const QString& text)
{
    // A text with an offset becomes UTC. A text that does not parse gives an invalid QDateTime.
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

QString timeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QStringList formatLines(const QList<Entry>& entries)
{
    if (entries.isEmpty())
        return {QCoreApplication::translate("RecordHistory", "no correction or deletion kept")};
    QStringList lines;
    for (const Entry& entry : entries) {
        // The time is kept in UTC but shown in local time.
        lines << QCoreApplication::translate("RecordHistory", "%1  %2  record %3")
                     .arg(entry.time.toLocalTime().toString(timeFormat), kindLabel(entry.kind))
                     .arg(entry.replaced.id);
        for (const RecordField& field : RecordFields::all) {
            QString value;
            if (field.isText())
                value = entry.replaced.*field.text;
            else if (entry.replaced.*field.date != 0.0)
                value = DayCount::toDateTime(entry.replaced.*field.date).toString(timeFormat);
            lines << QStringLiteral("  %1: %2").arg(QString::fromUtf8(field.title), value); // titles hold "N°"
        }
    }
    return lines;
}

} // namespace RecordHistory
