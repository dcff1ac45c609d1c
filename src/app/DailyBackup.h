#pragma once

#include "files/BackupRotation.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

/// The start-up copy of the database, made on a background thread with its own connections so that the
/// windows never wait for it. The result comes back on the thread that started it.
class DailyBackup : public QObject
{
    Q_OBJECT
public:
    explicit DailyBackup(QObject* parent = nullptr);
    /// Stops a copy in progress and waits for the thread.
    ~DailyBackup() override;

    /// Starts the copy of databaseFile (resolved against the working directory now) for the given day.
    void start(const QString& databaseFile, QDate today);
    bool isRunning() const { return m_thread.joinable() && !m_finished.load(); }

    /// The reason the status line gives when a copy fails (translated on the copy's thread, which
    /// QCoreApplication::translate allows).
    static QString failureText(const QString& reason, bool databaseDamaged, const QString& newestGoodCopy);
    /// Why the rotation kept every copy, for the status line; empty when the clock was plausible.
    static QString keptAllText(BackupRotation::Clock clock, QDate today, QDate newestEarlierCopy);

Q_SIGNALS:
    /// Today's copy exists (made now, or already there).
    void succeeded(const QString& copyPath);
    void failed(const QString& reason);
    /// Today's copy was made but no old copy removed, because today's date looks wrong (keptAllText).
    void rotationHeld(const QString& why);

private:
    std::thread m_thread;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_finished{false};
};
