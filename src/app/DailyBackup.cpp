#include "DailyBackup.h"

#include "files/Backup.h"
#include "files/BackupRotation.h"
#include "sqlcipher/SqlCipherStore.h"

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

QString DailyBackup::keptAllText(BackupRotation::Clock clock, QDate today, QDate newestEarlierCopy)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    switch (clock) {
    case BackupRotation::Clock::Plausible:
        break;
    case BackupRotation::Clock::AfterAYearWithoutCopies:
        return QStringLiteral("Horloge à vérifier : %1, dernière copie du %2 ; copies gardées")
            .arg(today.toString(format), newestEarlierCopy.toString(format));
    case BackupRotation::Clock::BeforeNewestCopy:
        return QStringLiteral("Horloge à vérifier : %1, copie du %2 plus récente ; copies gardées")
            .arg(today.toString(format), newestEarlierCopy.toString(format));
    }
    return {};
}

void DailyBackup::start(const QString& databaseFile, QDate today)
{
    if (m_thread.joinable())
        return;
    const QString path = QDir::current().absoluteFilePath(databaseFile);
    m_thread = std::thread([this, path, today] {
        Backup::DailyResult result;
        DbError error;
        const bool ok = Backup::makeDailyCopy(path, SqlCipherStore::password(), today, Backup::When::OncePerDay,
                                              &result, &m_cancel, &error);
        m_finished = true;
        if (m_cancel)
            return; // the program is closing: nobody is left to tell
        const QString text = ok ? QString() : failureText(error.text(), result.databaseDamaged, result.newestGoodCopy);
        const QString copy =
            ok ? QDir(Backup::folderFor(path)).filePath(BackupRotation::fileNameFor(path, today)) : QString();
        const QString keptAll = ok ? keptAllText(result.clock, today, result.newestEarlierCopy) : QString();
        QMetaObject::invokeMethod(
            this,
            [this, ok, text, copy, keptAll] {
                if (!ok) {
                    Q_EMIT failed(text);
                    return;
                }
                if (!keptAll.isEmpty())
                    Q_EMIT rotationHeld(keptAll);
                Q_EMIT succeeded(copy);
            },
            Qt::QueuedConnection);
    });
}
