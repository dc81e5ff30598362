// agendarium mail-script: the script it writes, run for real, and its failures.
#include "MailConference.h"
#include "MailScript.h"
#include "MailScriptRun.h"
#include "TestFiles.h"

#include "tools/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = ToolRun;

Run Agendarium(const QStringList& args, const QString& workDir = QString())
{
    return RunAgendarium(args, workDir);
}

// Copies exactly size() bytes without decoding, so that the values can be compared byte for byte
// with what the sender received.
QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Saves the hostile conference as `path`.
bool SaveHostile(const QString& path)
{
    // Tests that need the expected values build the same conference again in memory, so the
    // builder has to give the same content on each call.
    ConferenceDB db;
    BuildHostileConference(db);
    return db.SerializeFile(path.toStdString());
}

} // namespace

// Each test runs the real program on databases in its own temporary directory, then checks the
// exit code, the messages and what is left on disk. The exit codes expected here are 0 for
// success, 1 for a database that does not load, 2 for a script that cannot be written, 3 for a
// value that is too long and 64 for wrong arguments.
class TestMailCommand : public QObject
{
    Q_OBJECT

private slots:
    // The defaults of the mail dialog where nothing is given; each option replaces its own part only. The script
    // is executable and, run by a shell, hands every database value to the sender unchanged.
    void writesRunnableScript_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QByteArray>>("head"); // the arguments before the recipient's address
        QTest::addColumn<QByteArray>("toParam");
        QTest::addColumn<QByteArray>("bodyParam");

        // Built here only to get the contact address and the conference name that the expected
        // arguments contain.
        ConferenceDB db;
        BuildHostileConference(db);
        const QByteArray contact = Bytes(db.m_ContactEmail), name = Bytes(db.m_Name);
        QTest::newRow("defaults") << QStringList()
                                  << QList<QByteArray>{"-s", "smtp.example.org", "-f", contact, "-u", name}
                                  << QByteArray("-t") << QByteArray("-m");
        // Several option values start with a dash themselves and must still be taken as values.
        // The text of --extra is split at its spaces into four arguments, which replace the
        // default "-s smtp.example.org".
        QTest::newRow("all given") << QStringList{"--command", "sendEmail", "--from",
                                                  "--sender",  "--to",      "--rcpt",
                                                  "--subject", "-S",        "--body",
                                                  "--text",    "--extra",   "-o tls=yes -s mail.example.org"}
                                   << QList<QByteArray>{"-o",       "tls=yes", "-s", "mail.example.org",
                                                        "--sender", contact,   "-S", name}
                                   << QByteArray("--rcpt") << QByteArray("--text");
        // An empty --extra differs from a missing one: it removes the default server arguments
        // instead of keeping them.
        QTest::newRow("empty extra") << QStringList{"--extra", ""} << QList<QByteArray>{"-f", contact, "-u", name}
                                     << QByteArray("-t") << QByteArray("-m");
    }
    void writesRunnableScript()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<QByteArray>, head);
        QFETCH(QByteArray, toParam);
        QFETCH(QByteArray, bodyParam);

        QTemporaryDir tmp;
        MailScriptRun run(tmp.path());
        const QString dbPath = tmp.filePath("conf.db");
        QVERIFY(SaveHostile(dbPath));
        const Run r = Agendarium(QStringList{"mail-script", dbPath, run.ScriptPath()} + options);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("Wrote 3 mail commands (people without an e-mail address: 1).\n"));
        QVERIFY(QFileInfo(run.ScriptPath()).isExecutable());

        ConferenceDB db;
        BuildHostileConference(db);
        // The calls the sender should see, in the order of the people in the database. The message
        // text comes from PermissionMessage in this process, so the test checks how values pass
        // through the script, not their wording.
        QList<SenderCall> intended;
        for (size_t i = 0; i < db.m_People.GetEntryCount(); ++i) {
            const SciPerson* p = db.m_People.GetEntryByPos(i);
            // People without an address get no command; the output above counts one of them.
            if (p->m_Email.empty())
                continue;
            intended << (head + QList<QByteArray>{toParam, Bytes(p->m_Email), bodyParam,
                                                  Bytes(PermissionMessage(*p, db, kDefaultAppWebPage))});
        }
        // An error here could come from the shell tripping over a badly quoted value, so the
        // script must run without any message.
        QVERIFY2(run.RunAsCommand(), run.Errors().constData());
        QCOMPARE(run.Errors(), QByteArray());
        QCOMPARE(run.Calls(), intended);
        // If the shell took part of a value as a command or a redirection, a stray file could
        // appear. Only the script and the sender may be in the working directory, and the home
        // directory must stay empty.
        QCOMPARE(run.WorkEntries(), (QStringList{"mail.sh", "sendEmail"}));
        QVERIFY(QDir(run.Home()).isEmpty());
    }

    void failures_data()
    {
        // failures() creates conf.db, plain.txt and adir before each row, while missing.db and
        // out.sh do not exist.
        QTest::addColumn<QString>("db");  // relative to the temporary directory
        QTest::addColumn<QString>("out"); // relative to the temporary directory
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("database missing") << "missing.db"
                                          << "out.sh" << QStringList() << 1 << "The database failed to load!";
        QTest::newRow("database damaged") << "plain.txt"
                                          << "out.sh" << QStringList() << 1 << "The database failed to load!";
        // A path below a regular file cannot be opened; the expected text is the system's own
        // error message.
        QTest::newRow("output under a file") << "conf.db"
                                             << "plain.txt/out.sh" << QStringList() << 2 << "Not a directory";
        QTest::newRow("output is a directory") << "conf.db"
                                               << "adir" << QStringList() << 2 << "Is a directory";
        QTest::newRow("unknown option") << "conf.db"
                                        << "out.sh" << QStringList{"--cc", "x"} << 64 << "usage:";
        QTest::newRow("option without value") << "conf.db"
                                              << "out.sh" << QStringList{"--from"} << 64 << "usage:";
        // The older database has to load as well, with the same exit code as for the main one.
        QTest::newRow("older version missing") << "conf.db"
                                               << "out.sh" << QStringList{"--changes-since", "missing.db"} << 1
                                               << "The database failed to load!";
        QTest::newRow("slots and changes at once")
            << "conf.db"
            << "out.sh" << QStringList{"--slots", "--changes-since", "conf.db"} << 64 << "usage:";
    }

    // The programme mails from the command line: none when nothing changed, one per speaker and chair for the slots.
    void programmeMails()
    {
        QTemporaryDir tmp;
        const QString db = tmp.filePath("conf.db"), out = tmp.filePath("out.sh");
        QVERIFY(SaveHostile(db));
        // The database is compared with itself, so nothing differs. That is a success with an
        // empty script, not an error.
        const Run same = Agendarium({"mail-script", db, out, "--changes-since", db});
        QCOMPARE(same.code, 0);
        QCOMPARE(same.out, "Wrote 0 mail commands (people concerned without an e-mail address: 0).\n");
        QCOMPARE(ReadFile(out), std::string());
        const QString demo = tmp.filePath("demo.db");
        QCOMPARE(Agendarium({"demo", demo}).code, 0);
        const Run slotRun = Agendarium({"mail-script", demo, out, "--slots", "--command", "sendEmail"});
        QCOMPARE(slotRun.code, 0);
        QCOMPARE(slotRun.out, "Wrote 5 mail commands (people concerned without an e-mail address: 0).\n");
        // rfind with position 0 looks only at the start, so this means "begins with": the first
        // mail command opens the script.
        QVERIFY(ReadFile(out).rfind("sendEmail ", 0) == 0);
    }
    // A value longer than one command-line argument may hold would make its command fail when the script runs
    // ("Argument list too long"), and that mail would silently not be sent: nothing is written, and the person is
    // named.
    void tooLongForACommandLine_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("permission mails") << QStringList();
        QTest::newRow("slots") << QStringList{"--slots"};
        // The temporary directory does not exist yet when the rows are made, so %1 holds its place
        // until the test fills it in. Compared with an empty database, the whole programme counts
        // as changed.
        QTest::newRow("changes") << QStringList{"--changes-since", "%1/empty.db"};
    }
    void tooLongForACommandLine()
    {
        QFETCH(QStringList, options);
        QTemporaryDir tmp;
        const QString demo = tmp.filePath("demo.db");
        QCOMPARE(Agendarium({"demo", demo}).code, 0);
        ConferenceDB db(demo.toStdString());
        QVERIFY(db.m_bOK);
        // The last name alone has the length of the limit, so the first name and the text around
        // it push a value over it. Each person gets such a name, so whoever is written to first is
        // affected.
        for (SciPerson* p : db.m_People.Entries())
            p->m_LastName = std::string(kMaxMailArgument, 'Z');
        QVERIFY(db.SerializeFile(demo.toStdString()));
        // Written for each row, though only the "changes" row reads it.
        QVERIFY(ConferenceDB().SerializeFile(tmp.filePath("empty.db").toStdString()));
        for (QString& o : options)
            o.replace("%1", tmp.path());

        const Run r = Agendarium(QStringList{"mail-script", demo, tmp.filePath("out.sh")} + options);
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.startsWith("The mail script was not written: a value of these mails is longer than the 131071 "
                                  "bytes a command-line argument may hold, so the mail would not be sent.\nPerson #1 "
                                  "(Ada ZZZ"),
                 qPrintable(r.err.left(300)));
        // The name has more than a hundred thousand characters, so the message must shorten it to
        // stay readable.
        QVERIFY(r.err.size() < 2000);
        // The length has to be found before the output is opened: not even an empty or partial
        // script may appear.
        QVERIFY(!QFile::exists(tmp.filePath("out.sh")));
    }

    void failures()
    {
        QFETCH(QString, db);
        QFETCH(QString, out);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        QVERIFY(SaveHostile(tmp.filePath("conf.db")));
        WriteFile(tmp.filePath("plain.txt"), "keep");
        QVERIFY(QDir(tmp.path()).mkdir("adir"));
        // Hidden entries are included, so a temporary file left behind under a dot name is noticed
        // too.
        const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        // Taken after the fixtures are in place, so that any difference later comes from the run
        // itself.
        const QStringList before = QDir(tmp.path()).entryList(filter);

        const Run r = Agendarium(QStringList{"mail-script", tmp.filePath(db), tmp.filePath(out)} + options);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No failure may leave anything new behind or touch what was there: out.sh is not created,
        // plain.txt keeps its text and adir stays empty.
        QCOMPARE(QDir(tmp.path()).entryList(filter), before);
        QCOMPARE(ReadFile(tmp.filePath("plain.txt")), std::string("keep"));
        QVERIFY(QDir(tmp.filePath("adir")).isEmpty());
    }

    // A disk that fills up while the script is written: reported with exit 2, and the old script stays as it was.
    // Runs in a private mount namespace on a tiny tmpfs; skipped where mounting is not allowed.
    void fullDisk()
    {
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare is not available");
        QTemporaryDir tmp;
        ConferenceDB db;
        BuildHostileConference(db);
        // 200 more people make the script larger than the 64k disk. The database itself is saved
        // outside that disk, so only writing the script runs out of space.
        for (int i = 0; i < 200; ++i) {
            SciPerson p("Person", "", std::to_string(i), "p" + std::to_string(i) + "@example.org", "", "", "");
            db.m_People.AddEntry(p);
        }
        QVERIFY(db.SerializeFile(tmp.filePath("big.db").toStdString()));
        QVERIFY(QDir(tmp.path()).mkdir("disk"));

        QProcess p;
        // The private mount namespace keeps the small disk invisible to the rest of the system,
        // and it goes away with the processes inside. The paths are passed as $1 to $3 (the second
        // "sh" is $0), so they need no quoting in the shell text. Exit code 77 means the mount
        // failed, 78 that the old script could not be written; rc is saved at once because the
        // next command overwrites $?.
        p.start(unshare, {"-m", "--propagation", "private", "sh", "-c",
                          "mount -t tmpfs -o size=64k plenara \"$1\" || exit 77\n"
                          "printf 'old script\\n' > \"$1/out.sh\" || exit 78\n"
                          "\"$2\" mail-script \"$3\" \"$1/out.sh\"; rc=$?\n"
                          "echo \"rc=$rc\"; cat \"$1/out.sh\"; ls -A \"$1\"",
                          "sh", tmp.filePath("disk"), QStringLiteral(AGENDARIUM_EXE), tmp.filePath("big.db")});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        // unshare itself exits with 1 when it may not create the namespace. Its name must be in
        // the error text, so that another failure with code 1 is not skipped. Code 78 is not
        // skipped either and fails below.
        if (p.exitCode() == 77 || (p.exitCode() == 1 && err.contains("unshare")))
            QSKIP("mounting a tmpfs is not permitted here");
        // This is the exit code of the last command, ls. The one of mail-script arrives in the
        // output as "rc=2".
        QCOMPARE(p.exitCode(), 0);
        // ls -A also lists dot files, so this shows that the old script is intact and that no
        // half-written file stayed beside it.
        QCOMPARE(out, QByteArray("rc=2\nold script\nout.sh\n"));
        QVERIFY2(err.contains("No space left on device"), err.constData());
    }
};

QTEST_GUILESS_MAIN(TestMailCommand)
#include "tst_mailcommand.moc"
