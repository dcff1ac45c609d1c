/*
 * Copies the database once per start on a single std::thread held by this object, then hands the
 * outcome back to this object's thread through a queued call that emits failed, or rotationHeld
 * followed by succeeded. The destructor sets m_cancel, which the copy receives by pointer and
 * which also stops the report, then joins the thread. The two static texts are built on the copy's
 * thread before the report is queued.
 */
#include "DailyBackup.h"

#include "files/Backup.h"
#include "files/BackupRotation.h"
#include "sqlcipher/SqlCipherStore.h"

#include <QDir>
#include <QMetaObject>

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {}

DailyBackup::~DailyBackup()
{
    // Set before the join so that a copy finishing now sees it and queues no call on an object
    // being destroyed.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

QString DailyBackup::failureText(const QString& reason, bool databaseDamaged, const QString& newestGoodCopy)
{
    if (!databaseDamaged)
        return reason;
    // The copy path is shown relative to the working directory, e.g. "backups/x.db" when the
    // program runs in the folder holding "backups".
    const QString restore = newestGoodCopy.isEmpty()
                                ? tr("no valid backup")
                                : tr("newest valid backup: %1").arg(QDir::current().relativeFilePath(newestGoodCopy));
    return tr("database damaged (%1); %2").arg(reason, restore);
}

QString DailyBackup::keptAllText(BackupRotation::Clock clock, QDate today, QDate newestEarlierCopy)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    switch (clock) {
    case BackupRotation::Clock::Plausible:
        break;
    case BackupRotation::Clock::AfterAYearWithoutCopies:
        //: A status line: the French, then " / " and the Arabic, as the window's other messages.
        return tr("Check the clock: %1, newest copy from %2; copies kept")
            .arg(today.toString(format), newestEarlierCopy.toString(format));
    case BackupRotation::Clock::BeforeNewestCopy:
        //: A status line: the French, then " / " and the Arabic, as the window's other messages.
        return tr("Check the clock: %1, the copy from %2 is newer; copies kept")
            .arg(today.toString(format), newestEarlierCopy.toString(format));
    }
    // Reached only for Plausible: the empty text means no rotationHeld is emitted.
    return {};
}

void DailyBackup::start(const QString& databaseFile, QDate today)
{
    // Once any thread was started, even a finished one, later calls do nothing: joinable stays
    // true until the destructor joins.
    if (m_thread.joinable())
        return;
    // Resolved here on the calling thread, so a later change of working directory does not change
    // which file is copied.
    const QString path = QDir::current().absoluteFilePath(databaseFile);
    m_thread = std::thread([this, path, today] {
        Backup::DailyResult result;
        DbError error;
        const bool ok = Backup::makeDailyCopy(path, SqlCipherStore::password(), today, Backup::When::OncePerDay,
                                              &result, &m_cancel, &error);
        // Set before the cancel check, so isRunning turns false even when the program is closing.
        m_finished = true;
        if (m_cancel)
            return; // the program is closing: nobody is left to tell
        const QString text = ok ? QString() : failureText(error.text(), result.databaseDamaged, result.newestGoodCopy);
        const QString copy = ok ? result.copyPath : QString();
        const QString keptAll = ok ? keptAllText(result.clock, today, result.newestEarlierCopy) : QString();
        // Queued onto this object's thread; the lambda holds only copied values, none shared with
        // the worker.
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
