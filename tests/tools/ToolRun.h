#pragma once

// Runs the agendarium binary for the end-to-end tests of its commands.

#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun
{
    int code = -1; // -1 when the tool did not finish normally
    QString out, err;
};

// `workDir`: the directory the tool runs in; empty for the test's own.
inline ToolRun RunAgendarium(const QStringList& args, const QString& workDir = QString())
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(AGENDARIUM_EXE), args);
    ToolRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
