#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

/// Runs the companion tool as a user's shell would, and what came out of it.
struct ToolResult
{
    int exitCode = -1; ///< -1 when it did not finish or was killed by a signal
    bool killed = false;
    QString output;
    QString errorOutput;
    QString all() const { return output + errorOutput; }
};

struct ToolRun
{
    QString program;
    QStringList arguments;
    QString workingDirectory;           ///< empty: the test's own
    QMap<QString, QString> environment; ///< set (an empty value unsets the variable)
    qint64 fileSizeLimit = 0;           ///< bytes any file may grow to; 0 for none
    bool killedAtTheLimit = false;      ///< the limit ends the process (SIGXFSZ) instead of failing the write

    ToolResult run() const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed system language: English, the language of the tool's messages the tests look for (under a
        // French one it speaks French; a test of that sets LC_ALL itself).
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        for (auto it = environment.constBegin(); it != environment.constEnd(); ++it) {
            if (it.value().isEmpty())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        process.setProcessEnvironment(env);
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        const qint64 limit = fileSizeLimit;
        const bool killAtLimit = killedAtTheLimit;
        // A small file-size limit stands for a full disk, or for the machine switched off in the middle.
        process.setChildProcessModifier([limit, killAtLimit] {
            if (limit <= 0)
                return;
            std::signal(SIGXFSZ, killAtLimit ? SIG_DFL : SIG_IGN);
            const rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &l);
        });
        process.start(program, arguments);
        if (!process.waitForFinished(120000))
            return {};
        ToolResult result;
        result.killed = process.exitStatus() != QProcess::NormalExit;
        result.exitCode = result.killed ? -1 : process.exitCode();
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        result.errorOutput = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
};

/// The tool (or any program) run with these arguments in the current directory, nothing else changed.
inline ToolResult runTool(const QString& program, const QStringList& arguments)
{
    return ToolRun{program, arguments, {}, {}, 0, false}.run();
}
