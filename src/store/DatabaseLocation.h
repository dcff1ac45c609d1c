#pragma once

#include "records/DbError.h"

#include <QString>

/// Where the database file lives when nothing names one, for the program and the companion tool alike. A
/// database in the working directory wins, so that a copy started from a terminal in a records folder keeps
/// working there. Otherwise the data folder: "[Database] folder=" in the program's settings file, else
/// $XDG_DATA_HOME/gpl-attest (~/.local/share/gpl-attest), where the program makes the folder and an empty
/// database on its first start; the tool never makes one there.
class DatabaseLocation
{
public:
    enum class Creation {
        MakeDatabase, ///< the program: the data folder and its database are made when absent
        None          ///< the tool: an absent data folder's database is named, not made
    };

    enum class Source {
        WorkingDirectory, ///< the working directory held the database
        DataFolder,       ///< the data folder, with its database present, just created, or (Creation::None) absent
        Unavailable       ///< the data folder could not be made or filled; the working directory is tried
    };

    /// Resolves against the process's working directory, settings and environment, creating the data folder
    /// and its database when asked to.
    static DatabaseLocation resolve(Creation creation);
    /// The same with every input given; dataFolder is used as it is (absolute).
    static DatabaseLocation resolve(const QString& workingDirectory, const QString& dataFolder, Creation creation);

    /// The data folder the settings and the environment name now, absolute; never empty.
    static QString dataFolder();

    /// Absolute path of the database file the program opens. For Unavailable, the working directory's
    /// (absent) file, whose open fails with the engine's message.
    QString filePath() const { return m_filePath; }
    Source source() const { return m_source; }
    /// Why the data folder was not usable; empty unless source() is Unavailable.
    QString problem() const { return m_problem.code != 0 ? m_problem.text() : QString(); }

private:
    QString m_filePath;
    Source m_source = Source::Unavailable;
    DbError m_problem;
};
