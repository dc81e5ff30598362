#pragma once

// Runs a generated mail script for real, against a fake mail sender that records what it was called with, so a
// test compares the arguments the shell actually passed, byte for byte.
//
//     MailScriptRun run(tmp.path());            // tmp/bin/sendEmail and tmp/work/sendEmail record calls
//     run.WriteScript(scriptText);
//     QVERIFY(run.Run("bash"));
//     QCOMPARE(run.Calls(), expected);          // one argument list per call, in call order
//     QCOMPARE(run.WorkEntries(), QStringList{"mail.sh", "sendEmail"}); // nothing else was created

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

using SenderCall = QList<QByteArray>;

class MailScriptRun
{
public:
    explicit MailScriptRun(const QString& root)
        : m_Bin(root + "/bin"), m_Work(root + "/work"), m_Home(root + "/home"), m_Record(root + "/calls")
    {
        QDir().mkpath(m_Bin);
        QDir().mkpath(m_Work);
        QDir().mkpath(m_Home);
        // The sender both on PATH and in the working directory, as "./sendEmail" expects it.
        m_Ready = InstallSender(m_Bin + "/sendEmail") && InstallSender(m_Work + "/sendEmail");
    }

    QString ScriptPath() const { return m_Work + "/mail.sh"; }
    QString Home() const { return m_Home; }

    bool WriteScript(const QByteArray& text)
    {
        QFile f(ScriptPath());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }

    // Runs the script as `shell script` in the working directory, with HOME set to an empty directory and the
    // fake sender first on PATH. True when the shell finished with exit code 0.
    bool Run(const QString& shell) { return Start(shell, {ScriptPath()}); }
    // Runs the script as a command ("./mail.sh" from sh), which needs its execute bit.
    bool RunAsCommand() { return Start("sh", {"-c", "./mail.sh"}); }

    QByteArray Errors() const { return m_Errors; }

    // The recorded calls; a record that does not parse yields a single call holding "<corrupt record>".
    QList<SenderCall> Calls() const
    {
        QFile f(m_Record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> fields = f.readAll().split('\0');
        QList<SenderCall> calls;
        // Each call is its argument count, then the arguments, every field NUL-terminated (so the last split
        // part is the empty rest after the final NUL).
        qsizetype i = 0;
        while (i < fields.size() - 1) {
            bool ok = false;
            const int n = fields[i].toInt(&ok);
            if (!ok || n < 0 || i + 1 + n > fields.size() - 1)
                return {SenderCall{"<corrupt record>"}};
            calls.append(fields.mid(i + 1, n));
            i += 1 + n;
        }
        return calls;
    }

    // What the working directory holds now (a command the shell ran by mistake would usually leave a file).
    QStringList WorkEntries() const
    {
        return QDir(m_Work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private:
    bool Start(const QString& program, const QStringList& args)
    {
        QFile::remove(m_Record);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", m_Bin + ":" + env.value("PATH"));
        env.insert("HOME", m_Home);
        env.insert("MAIL_RECORD", m_Record);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_Work);
        p.start(program, args);
        if (!m_Ready || !p.waitForFinished(60000))
            return false;
        m_Errors = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static bool InstallSender(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write("#!/bin/sh\n"
                "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } >> \"$MAIL_RECORD\"\n");
        f.close();
        return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    QString m_Bin, m_Work, m_Home, m_Record;
    QByteArray m_Errors;
    bool m_Ready = false;
};
