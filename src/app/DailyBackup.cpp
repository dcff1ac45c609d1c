#include "DailyBackup.h"

#include "store/Backup.h"
#include "store/BackupRotation.h"
#include "store/RecordStore.h"

#include <QDir>
#include <QMetaObject>

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {}

DailyBackup::~DailyBackup()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

QString DailyBackup::failureText(const QString& reason, bool databaseDamaged, const QString& newestGoodCopy)
{
    if (!databaseDamaged)
        return reason;
    const QString restore =
        newestGoodCopy.isEmpty()
            ? QStringLiteral("aucune sauvegarde valide")
            : QStringLiteral("dernière sauvegarde valide : %1").arg(QDir::current().relativeFilePath(newestGoodCopy));
    return QStringLiteral("base de données endommagée (%1) ; %2").arg(reason, restore);
}

void DailyBackup::start(const QString& databaseFile, QDate today)
{
    if (m_thread.joinable())
        return;
    const QString path = QDir::current().absoluteFilePath(databaseFile);
    m_thread = std::thread([this, path, today] {
        Backup::DailyResult result;
        DbError error;
        const bool ok = Backup::makeDailyCopy(path, RecordStore::password(), today, &result, &m_cancel, &error);
        m_finished = true;
        if (m_cancel)
            return; // the program is closing: nobody is left to tell
        const QString text = ok ? QString() : failureText(error.message, result.databaseDamaged, result.newestGoodCopy);
        const QString copy =
            ok ? QDir(Backup::folderFor(path)).filePath(BackupRotation::fileNameFor(today)) : QString();
        QMetaObject::invokeMethod(
            this,
            [this, ok, text, copy] {
                if (ok)
                    Q_EMIT succeeded(copy);
                else
                    Q_EMIT failed(text);
            },
            Qt::QueuedConnection);
    });
}
