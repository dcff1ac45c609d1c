#pragma once

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

/// An empty home folder for the fixture's life: $HOME points at it, $XDG_DATA_HOME is unset and the
/// program's settings file is read from its .config, so nothing outside it is read or written.
class TemporaryHome
{
public:
    TemporaryHome()
        : m_oldHome(qgetenv("HOME")), m_oldDataHome(qgetenv("XDG_DATA_HOME")),
          m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          m_oldConfig(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
    {
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qunsetenv("XDG_DATA_HOME");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder());
    }
    ~TemporaryHome()
    {
        qputenv("HOME", m_oldHome);
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_oldConfig);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString configFolder() const { return m_dir.filePath(QStringLiteral(".config")); }
    QString defaultDataFolder() const { return m_dir.filePath(QStringLiteral(".local/share/gpl-attest")); }

    /// Writes "[Database] folder=" into the program's settings file.
    void setConfiguredFolder(const QString& folder)
    {
        QSettings settings(QStringLiteral("gpl-attest"), QStringLiteral("gpl-attest"));
        settings.setValue(QStringLiteral("Database/folder"), folder);
        settings.sync();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldDataHome;
    bool m_hadDataHome;
    QString m_oldConfig;
};
