// The deploy and verify commands of the command-line tool, run as a script would run them: exit codes, the
// messages, and what lands in the server directory.
#include "server/DeployFixture.h"

#include "tools/ToolRun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <unistd.h>

using namespace deployfixture;

namespace {

using Run = ToolRun;

Run Agendarium(const QStringList& args, const QString& workDir = QString())
{
    return RunAgendarium(args, workDir);
}

// The entry names of an archive as `unzip` lists them, after `unzip -t` found every entry intact.
QStringList TestedEntries(const QString& archive)
{
    // Either step that fails returns a marker instead of names. It cannot equal an expected entry
    // list, so the caller's QCOMPARE fails and shows which unzip call went wrong.
    QProcess t;
    t.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    if (!t.waitForFinished(60000) || t.exitCode() != 0)
        return {QStringLiteral("<unzip -t failed>")};
    QProcess l;
    // -Z1 prints one bare name per line in archive order, so callers check the order of the
    // entries as well as their names.
    l.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    if (!l.waitForFinished(60000) || l.exitCode() != 0)
        return {QStringLiteral("<unzip -Z1 failed>")};
    // The output ends with a newline; without SkipEmptyParts the list would get an empty last
    // name.
    return QString::fromUtf8(l.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Starts the tool without waiting for it.
std::unique_ptr<QProcess> StartAgendarium(const QStringList& args)
{
    // The caller owns the process and should wait for it: destroying a QProcess that is still
    // running kills it. A tool that does not start gives null, which callers check before use.
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(AGENDARIUM_EXE), args);
    return p->waitForStarted() ? std::move(p) : nullptr;
}

// What a finished deployment must not leave in the server directory: anything temporary.
QStringList Temporaries(const QString& dir)
{
    return Listing(dir).filter(QStringLiteral(".tmp"));
}

} // namespace

// The tests share one layout made afresh by init(): db/ holds conference databases with their
// images, server/ receives the archives and Meta.db. Results are checked from outside, through
// exit codes, messages, the archives themselves and the records read from Meta.db.
class TestDeployCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deployAndVerify();
    void deployFailures_data();
    void deployFailures();
    void archiveNameOfAnotherConference();
    void concurrentDeployments_data();
    void concurrentDeployments();
    void killedDeploymentLeavesAConsistentServer();

private:
    // Used for the images too, since floorplans and the logo are looked for beside the database.
    QString Db(const QString& name) const { return m_Dir->filePath(QStringLiteral("db/") + name); }
    QString Server() const { return m_Dir->filePath(QStringLiteral("server")); }

    std::unique_ptr<QTemporaryDir> m_Dir;
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// server files of another.
void TestDeployCommands::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory with
    // all contents.
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
    QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("db")));
    QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("server")));
    QVERIFY(WriteBytes(Db("ground.jpg"), NoiseBytes(5000, 1)));
    // The conference names two floorplans but only ground.jpg exists, so deploying conf2011.db
    // also covers a skipped image.
    QVERIFY(WriteConference(Db("conf2011.db"), "Orrery Symposium 2011", {"ground.jpg", "missing.jpg"}));
}

void TestDeployCommands::deployAndVerify()
{
    // The logo beside the database is packed first.
    QVERIFY(WriteBytes(Db("logo.png"), NoiseBytes(700, 2)));
    // The server directory is still empty, which selects the "new database server" message. The
    // first deployment gets version 0, so the next one of the same conference reports version 1.
    Run r = Agendarium({"deploy", Db("conf2011.db"), Server()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("The conference has been deployed to a new database server!\n"));
    // The floorplan image that is not there is named, and the deployment goes on without it.
    QCOMPARE(r.err, QStringLiteral("skipped floorplan image missing.jpg (No such file or directory)\n"));
    QCOMPARE(TestedEntries(Server() + "/conf2011.zip"), (QStringList{"logo.png", "Conference.db", "ground.jpg"}));

    // --logo replaces it.
    const QString other = m_Dir->filePath(QStringLiteral("other.png"));
    QVERIFY(WriteBytes(other, NoiseBytes(600, 3)));
    r = Agendarium({"deploy", Db("conf2011.db"), Server(), "--logo", other});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("The conference has been updated to version 1 on the database server!\n"));
    // The names alone do not change, because other.png is stored under the fixed entry name
    // logo.png. The digest check below ties the record to the archive that was just rewritten.
    QCOMPARE(TestedEntries(Server() + "/conf2011.zip"), (QStringList{"logo.png", "Conference.db", "ground.jpg"}));
    QCOMPARE(Records(Server()).at(0).m_MD5, Digest(Server() + "/conf2011.zip"));

    QVERIFY(WriteConference(Db("second.db"), "Second", {}));
    r = Agendarium({"deploy", Db("second.db"), Server()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
             QStringLiteral("The conference has been added as a new database to the existing database server!\n"));

    r = Agendarium({"verify", Server()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("OK conf2011.zip version 1\nOK second.zip version 0\n"));

    // Only the archive changes, not Meta.db, so its content no longer fits the recorded digest.
    // The other archive is still reported as OK, but one mismatch is enough for exit code 1.
    QVERIFY(WriteBytes(Server() + "/second.zip", "replaced by hand"));
    r = Agendarium({"verify", Server()});
    QCOMPARE(r.code, 1);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("OK conf2011.zip version 1"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("MISMATCH second.zip version 0")), qPrintable(lines[1]));

    // A count that leaves out the second record: named, exit 1, and no deployment rewrites it.
    QVERIFY(QFile::remove(Server() + "/second.zip"));
    // Deploying again restores the archive and raises the record from version 0 to 1, the version
    // the verify output below expects.
    QVERIFY(Agendarium({"deploy", Db("second.db"), Server()}).code == 0);
    QByteArray meta = ReadBytes(Server() + "/Meta.db");
    // Fixes the layout before one byte is changed by position. In <"1" "2" the characters at 0 to
    // 5 are <, quote, 1, quote, space, quote, so index 6 is the 2 that counts the conferences.
    QVERIFY(meta.startsWith("<\"1\" \"2\""));
    meta[6] = '1';
    QVERIFY(WriteBytes(Server() + "/Meta.db", meta));
    // verify can still read both records and checks their archives after naming the damage, hence
    // exit code 1 and not 3.
    r = Agendarium({"verify", Server()});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("DAMAGED %1/Meta.db states 1 conferences but holds 2 records\n"
                                   "OK conf2011.zip version 1\nOK second.zip version 1\n")
                        .arg(Server()));
    r = Agendarium({"deploy", Db("conf2011.db"), Server()});
    // deploy is stricter than verify here: it refuses to go on from a Meta.db whose count is
    // wrong, and the file must keep its exact bytes.
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.startsWith(QStringLiteral("Unable to read server metadata!\n%1/Meta.db states 1 conferences but "
                                             "holds 2 records")
                                  .arg(Server())),
             qPrintable(r.err));
    QCOMPARE(ReadBytes(Server() + "/Meta.db"), meta);

    // Here no records can be read at all, so verify prints nothing on standard output and exits
    // with 3.
    QVERIFY(WriteBytes(Server() + "/Meta.db", "<\"7\">"));
    r = Agendarium({"verify", Server()});
    QCOMPARE(r.code, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QStringLiteral("Meta.db")));
    QCOMPARE(Agendarium({"verify", m_Dir->filePath(QStringLiteral("db"))}).code, 3); // no Meta.db at all
}

void TestDeployCommands::deployFailures_data()
{
    // db is a name inside the db directory, server a path relative to the temporary directory, and
    // extra holds arguments added at the end of the command.
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("meta"); // written to <server>/Meta.db first, unless empty
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("database does not load")
        << "broken.db"
        << "server" << QByteArray() << QStringList() << 1 << "The database failed to load!";
    // The directory is not created on demand: the check in deployFailures() that the server
    // directory stays empty would find it.
    QTest::newRow("server directory missing")
        << "conf2011.db"
        << "server/none" << QByteArray() << QStringList() << 2 << "Unable to deploy the database!";
    QTest::newRow("logo missing") << "conf2011.db"
                                  << "server" << QByteArray() << QStringList{"--logo", "nope.png"} << 2
                                  << "Unable to deploy the database!";
    QTest::newRow("Meta.db damaged") << "conf2011.db"
                                     << "server" << QByteArray("<\"2\" \"0\">") << QStringList() << 3
                                     << "Unable to read server metadata!";
    // The whole message is given here, while other rows give only its beginning.
    QTest::newRow("server directory empty") << "conf2011.db"
                                            << "" << QByteArray() << QStringList() << 2
                                            << "Unable to deploy the database!\nNo server directory was given.\n";
    // The path exists, as init() wrote that database, but it is not a directory.
    QTest::newRow("server directory a file") << "conf2011.db"
                                             << "db/conf2011.db" << QByteArray() << QStringList() << 2
                                             << "Unable to deploy the database!\nThe server directory";
    // The digest has the 32 characters of an MD5 in hexadecimal and only the final X is wrong, so
    // a check of the length alone would let it pass.
    QTest::newRow("digest not hexadecimal")
        << "conf2011.db"
        << "server" << QByteArray("<\"1\" \"1\" <\"O\" \"O\" \"0\" \"o.zip\" \"0011223344556677889900112233445X\">>")
        << QStringList() << 3 << "Unable to read server metadata!\n";
    // The link leads to an existing file, so the refusal is about the link itself and not about a
    // missing logo.
    QTest::newRow("symbolic link as logo")
        << "conf2011.db"
        << "server" << QByteArray() << QStringList{"--logo", "db/link.png"} << 2 << "Unable to deploy the database!\n";
    QTest::newRow("empty archive name") << "conf2011.db"
                                        << "server" << QByteArray() << QStringList{"--archive", ""} << 64 << "usage:";
    // The option comes last with no value after it.
    QTest::newRow("wrong usage") << "conf2011.db"
                                 << "server" << QByteArray() << QStringList{"--logo"} << 64 << "usage:";
}

void TestDeployCommands::deployFailures()
{
    QFETCH(QString, db);
    QFETCH(QString, server);
    QFETCH(QByteArray, meta);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, message);
    QVERIFY(WriteBytes(Db("broken.db"), "<\"not a conference"));
    if (!meta.isEmpty())
        QVERIFY(WriteBytes(Server() + "/Meta.db", meta));
    // An empty name must stay empty: QTemporaryDir::filePath would turn it into the path of the
    // temporary directory, which exists, and the row would test something else.
    const QString serverDir = server.isEmpty() ? QString() : m_Dir->filePath(server);
    // Creating the link succeeds for each row only because init() has made a new directory;
    // QFile::link does not overwrite an existing name.
    QVERIFY(QFile::link(Db("ground.jpg"), Db("link.png")));
    // Only arguments that start with db/ are made absolute. Option names, the empty archive name
    // and nope.png are passed on as written.
    for (QString& e : extra)
        if (e.startsWith(QStringLiteral("db/")))
            e = m_Dir->filePath(e);

    Run r = Agendarium(QStringList{"deploy", Db(db), serverDir} + extra);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // Nothing was written; a damaged Meta.db is left exactly as it was.
    QCOMPARE(Listing(Server()), meta.isEmpty() ? QStringList() : QStringList{"Meta.db"});
    if (!meta.isEmpty())
        QCOMPARE(ReadBytes(Server() + "/Meta.db"), meta);
}

// conf.2024.db and conf.2025.db both give conf.zip: the second is refused with both names and the way out.
void TestDeployCommands::archiveNameOfAnotherConference()
{
    QVERIFY(WriteConference(Db("conf.2024.db"), "Conference 2024", {}));
    QVERIFY(WriteConference(Db("conf.2025.db"), "Conference 2025", {}));
    QCOMPARE(Agendarium({"deploy", Db("conf.2024.db"), Server()}).code, 0);
    // Taken after the first deployment, to show that the refused one leaves the metadata byte for
    // byte the same.
    const QByteArray meta = ReadBytes(Server() + "/Meta.db");

    Run r = Agendarium({"deploy", Db("conf.2025.db"), Server()});
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QStringLiteral("Unable to deploy the database!\n"
                                   "conf.zip is the archive of \"Conference 2024\" on this server; \"Conference 2025\" "
                                   "was not deployed. Nothing was written.\n"
                                   "Choose another archive name with --archive NAME.\n"));
    QCOMPARE(ReadBytes(Server() + "/Meta.db"), meta);

    // The name is given without an extension and the tool adds .zip. Under its own name the second
    // conference gets a record of its own, starting at version 0.
    r = Agendarium({"deploy", Db("conf.2025.db"), Server(), "--archive", "conf2025"});
    QCOMPARE(r.code, 0);
    QCOMPARE(Records(Server()).at(1).m_FileName, std::string("conf2025.zip"));
    r = Agendarium({"verify", Server()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("OK conf.zip version 0\nOK conf2025.zip version 0\n"));
}

void TestDeployCommands::concurrentDeployments_data()
{
    QTest::addColumn<bool>("same");
    // With two conferences each round must raise both records by one; with the same one twice,
    // both processes compete for the next version of a single record.
    QTest::newRow("two conferences at once") << false;
    QTest::newRow("one conference twice at once") << true;
}

// Deployments into one directory at the same moment take turns: no conference is lost, no version given twice.
void TestDeployCommands::concurrentDeployments()
{
    QFETCH(bool, same);
    QVERIFY(WriteConference(Db("second.db"), "Second", {}));
    const QString other = same ? Db("conf2011.db") : Db("second.db");
    constexpr int kRounds = 15;
    QList<int> versions;
    for (int round = 0; round < kRounds; ++round) {
        // Both processes are started before either is waited for, so that their work can overlap.
        auto a = StartAgendarium({"deploy", Db("conf2011.db"), Server()});
        auto b = StartAgendarium({"deploy", other, Server()});
        QVERIFY(a && b);
        for (QProcess* p : {a.get(), b.get()}) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            // Only an update names a version. The messages for a new server or an added conference
            // do not match and count as version 0, which is what a first deployment gets.
            QRegularExpressionMatch m = QRegularExpression(QStringLiteral("updated to version (\\d+) on")).match(out);
            versions << (m.hasMatch() ? m.captured(1).toInt() : 0);
        }
        const auto records = Records(Server());
        QCOMPARE(int(records.size()), same ? 1 : 2);
        // Round 0 creates the records with version 0, so the version equals the round number.
        // Which conference came first in Meta.db does not matter, since both have the same version
        // after each round.
        if (!same)
            QCOMPARE(records[1].m_Version, round);
    }
    if (same) {
        // Every deployment reported a version of its own, and the last one is the record's.
        std::sort(versions.begin(), versions.end());
        for (int i = 0; i < versions.size(); ++i)
            QCOMPARE(versions[i], i);
        QCOMPARE(Records(Server()).at(0).m_Version, 2 * kRounds - 1);
    } else {
        // Each conference was deployed once per round, so 15 rounds end at version 14.
        QCOMPARE(Records(Server()).at(0).m_Version, kRounds - 1);
    }
    QCOMPARE(Agendarium({"verify", Server()}).code, 0);
    QVERIFY(Temporaries(Server()).isEmpty());
}

// kill -9 at any moment of a deployment of 12 MiB: the server still verifies (the old pair or the new
// one), and the next deployment removes what the killed one left.
void TestDeployCommands::killedDeploymentLeavesAConsistentServer()
{
    std::vector<std::string> plans;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        // 4 << 20 is 4 MiB for each image, which makes a deployment long enough to be interrupted
        // at different points.
        QVERIFY(WriteBytes(Db(QString::fromStdString(name)), NoiseBytes(4 << 20, 20 + i)));
        plans.push_back(name);
    }
    QVERIFY(WriteConference(Db("big.db"), "Big", plans));
    QElapsedTimer timer;
    timer.start();
    // This run has two uses: it measures how long a full deployment takes, and it leaves a valid
    // archive and record that a killed run must not spoil.
    QCOMPARE(Agendarium({"deploy", Db("big.db"), Server()}).code, 0);
    // The lower limit of 10 ms keeps the range for the random delay above zero even when the
    // deployment is very quick.
    const qint64 whole = std::max<qint64>(timer.elapsed(), 10);

    int killed = 0;
    for (int i = 0; i < 5; ++i) {
        // The delay that follows is random within the measured time. For a measured 400 ms it lies
        // between 0 and 399 ms, turned into microseconds for usleep.
        auto p = StartAgendarium({"deploy", Db("big.db"), Server()});
        QVERIFY(p);
        ::usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(whole) * 1000));
        if (p->state() == QProcess::Running) {
            p->kill();
            ++killed;
        }
        // Waits until the process is really gone, so that verify does not look at a directory
        // still being written.
        QVERIFY(p->waitForFinished(60000));
        Run v = Agendarium({"verify", Server()});
        QVERIFY2(v.code == 0, qPrintable(v.out + v.err));
        // The version is left open, because a run stopped early leaves the old one and a run that
        // got through leaves a new one.
        QVERIFY(v.out.startsWith(QStringLiteral("OK big.zip version ")));
    }
    // Temporary files are allowed after a kill, so they are checked only after this uninterrupted
    // deployment, which has to clear them away.
    QCOMPARE(Agendarium({"deploy", Db("big.db"), Server()}).code, 0);
    QVERIFY2(Temporaries(Server()).isEmpty(), qPrintable(Listing(Server()).join(' ')));
    QCOMPARE(Agendarium({"verify", Server()}).code, 0);
    // Reached only after all checks have passed. Without a single kill they say nothing about
    // interrupted deployments, so the test is reported as skipped and not as passed.
    if (killed == 0)
        QSKIP("every deployment finished before it could be killed");
}

QTEST_GUILESS_MAIN(TestDeployCommands)
#include "tst_deploy.moc"
