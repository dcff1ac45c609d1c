#pragma once

#include <QProcess>
#include <QStringList>

/// One run of the companion tool, in the current directory, in French as a workshop's computer runs it.
struct ToolResult
{
    int exitCode = -1; // -1 when it crashed or did not finish in time
    QString output;
    QString errorOutput;
};

inline ToolResult runTool(const QString& tool, const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("fr_FR.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    if (!process.waitForFinished(timeoutMs))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
