// The permission-mail script: its exact text, what a real shell makes of it, and how it is written to disk.

#include "MailConference.h"
#include "MailScript.h"
#include "MailScriptRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0);
}

// The calls the script should make: per person with an address, in table order, the additional parameters as the
// shell splits them, then each option with its value exactly as stored in the database.
QList<SenderCall> IntendedCalls(const ConferenceDB& db, const MailParameters& p, const QList<QByteArray>& suppl)
{
    QList<SenderCall> calls;
    for (size_t i = 0; i < db.m_People.GetEntryCount(); ++i) {
        const SciPerson* person = db.m_People.GetEntryByPos(i);
        if (person->m_Email.empty())
            continue;
        SenderCall call = suppl;
        call << Bytes(p.fromParam) << Bytes(db.m_ContactEmail) << Bytes(p.subjectParam) << Bytes(db.m_Name)
             << Bytes(p.toParam) << Bytes(person->m_Email) << Bytes(p.bodyParam)
             << Bytes(PermissionMessage(*person, db, p.appWebPage));
        calls << call;
    }
    return calls;
}

} // namespace

class TestMailScript : public QObject
{
    Q_OBJECT

private slots:
    // The whole script for three people, one without an address, against the reviewed golden file.
    void scriptText()
    {
        ConferenceDB db;
        BuildThreePeople(db);
        const std::string script = MailScriptText(db, MailParameters());
        QCOMPARE(Bytes(script), QByteArray::fromStdString(ReadAll(PLENARA_FIXTURES "/mail/three-people.sh")));
        QCOMPARE(CountMailRecipients(db), size_t(2));
    }

    void noAddressesNoCommands()
    {
        ConferenceDB db;
        SciPerson nobody("No", "", "Mail", "", "", "", "");
        db.m_People.AddEntry(nobody);
        QCOMPARE(MailScriptText(db, MailParameters()), std::string());
    }

    // Run under the real shells: every database value reaches the mail sender unchanged, and nothing in it was
    // executed or expanded.
    void runsLiterally_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("suppl");
        QTest::addColumn<QList<QByteArray>>("splitSuppl");
        QTest::addColumn<QString>("fromParam");

        const QList<QByteArray> defaults{"-s", "smtp.example.org"};
        for (const QString shell : {"sh", "bash"}) {
            QTest::addRow("%s, default command", qPrintable(shell)) << shell << "./sendEmail"
                                                                    << "-s smtp.example.org" << defaults << "-f";
            QTest::addRow("%s, command on PATH, own options", qPrintable(shell))
                << shell << "sendEmail"
                << "-o tls=no  -s 'smtp.example.org:587'"
                << QList<QByteArray>{"-o", "tls=no", "-s", "smtp.example.org:587"} << "--from";
        }
    }
    void runsLiterally()
    {
        QFETCH(QString, shell);
        QFETCH(QString, command);
        QFETCH(QString, suppl);
        QFETCH(QList<QByteArray>, splitSuppl);
        QFETCH(QString, fromParam);

        ConferenceDB db;
        BuildHostileConference(db);
        MailParameters params;
        params.command = command.toStdString();
        params.supplParam = suppl.toStdString();
        params.fromParam = fromParam.toStdString();
        params.appWebPage = "https://example.org/$(touch PWNED_web)/`id`";

        QTemporaryDir tmp;
        MailScriptRun run(tmp.path());
        QVERIFY(run.WriteScript(Bytes(MailScriptText(db, params))));
        QVERIFY2(run.Run(shell), run.Errors().constData());
        QCOMPARE(run.Errors(), QByteArray());
        const QList<SenderCall> calls = run.Calls();
        const QList<SenderCall> intended = IntendedCalls(db, params, splitSuppl);
        QCOMPARE(intended.size(), 3);
        QCOMPARE(calls.size(), intended.size());
        for (int i = 0; i < intended.size(); ++i)
            QCOMPARE(calls.at(i), intended.at(i));
        QCOMPARE(run.WorkEntries(), (QStringList{"mail.sh", "sendEmail"}));
        QVERIFY(QDir(run.Home()).isEmpty());
    }

    // NUL bytes (which a database may hold) cannot reach an argument: they are left out, so both shells run the
    // script and pass the rest unchanged.
    void nulBytesLeftOut_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::newRow("sh") << "sh";
        QTest::newRow("bash") << "bash";
    }
    void nulBytesLeftOut()
    {
        QFETCH(QString, shell);
        using namespace std::string_literals;
        ConferenceDB db;
        db.m_Name = "Con\0f"s;
        db.m_ContactEmail = "a@b\0.org"s;
        SciPerson p("A\0\""s, "", "B", "p@example.org\0$(touch PWNED)"s, "", "", "");
        db.m_People.AddEntry(p);

        QTemporaryDir tmp;
        MailScriptRun run(tmp.path());
        QVERIFY(run.WriteScript(Bytes(MailScriptText(db, MailParameters()))));
        QVERIFY2(run.Run(shell), run.Errors().constData());
        QCOMPARE(run.Errors(), QByteArray());
        const QList<SenderCall> calls = run.Calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].mid(2, 6),
                 (QList<QByteArray>{"-f", "a@b.org", "-u", "Conf", "-t", "p@example.org$(touch PWNED)"}));
        QVERIFY(calls[0].last().startsWith("Dear A\" B!"));
        QCOMPARE(run.WorkEntries(), (QStringList{"mail.sh", "sendEmail"}));
    }

    // Failures leave what was there and say why; an existing script keeps its permissions unless the caller asks
    // for an executable one.
    void writeFailures_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("error");
        QTest::newRow("under a regular file") << "plain.txt/mail.sh" << ENOTDIR;
        QTest::newRow("missing directory") << "nodir/mail.sh" << ENOENT;
        QTest::newRow("a directory") << "adir" << EISDIR;
    }
    void writeFailures()
    {
        QFETCH(QString, relative);
        QFETCH(int, error);
        QTemporaryDir tmp;
        WriteFile(tmp.filePath("plain.txt"), "keep");
        QVERIFY(QDir(tmp.path()).mkdir("adir"));
        const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        const QStringList before = QDir(tmp.path()).entryList(filter);

        int got = 0;
        QVERIFY(!WriteMailScript(tmp.filePath(relative).toStdString(), "script\n", true, &got));
        QCOMPARE(got, error);
        QCOMPARE(QDir(tmp.path()).entryList(filter), before);
        QCOMPARE(ReadFile(tmp.filePath("plain.txt")), std::string("keep"));
        QVERIFY(QDir(tmp.filePath("adir")).isEmpty());
    }

    void writePermissions_data()
    {
        QTest::addColumn<int>("existing"); // mode of a file already there; 0 for none
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("expected"); // -1: the mode of a new file (0666 less the umask)
        QTest::newRow("new file") << 0 << false << -1;
        QTest::newRow("replaced file keeps its mode") << 0600 << false << 0600;
        QTest::newRow("executable for owner and group readers") << 0640 << true << 0750;
        QTest::newRow("executable for all readers") << 0644 << true << 0755;
    }
    void writePermissions()
    {
        QFETCH(int, existing);
        QFETCH(bool, executable);
        QFETCH(int, expected);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("mail.sh");
        if (existing) {
            WriteFile(path, "old content that is longer than the new\n");
            QVERIFY(::chmod(path.toLocal8Bit().constData(), mode_t(existing)) == 0);
        }
        if (expected < 0) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            expected = int(0666 & ~mask);
        }
        QVERIFY(WriteMailScript(path.toStdString(), "new\n", executable));
        QCOMPARE(ReadFile(path), std::string("new\n"));
        QCOMPARE(int(ModeOf(path)), expected);
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mail.sh"});
    }
};

QTEST_GUILESS_MAIN(TestMailScript)
#include "tst_mailscript.moc"
