// The deploy and verify commands of the command-line tool, run as a script would run them: exit codes, the
// messages, and what lands in the server directory.
#include "server/DeployFixture.h"

#include "tools/ToolRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    QProcess t;
    t.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    if (!t.waitForFinished(60000) || t.exitCode() != 0)
        return {QStringLiteral("<unzip -t failed>")};
    QProcess l;
    l.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    if (!l.waitForFinished(60000) || l.exitCode() != 0)
        return {QStringLiteral("<unzip -Z1 failed>")};
    return QString::fromUtf8(l.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestDeployCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deployAndVerify();
    void deployFailures_data();
    void deployFailures();

private:
    QString Db(const QString& name) const { return m_Dir->filePath(QStringLiteral("db/") + name); }
    QString Server() const { return m_Dir->filePath(QStringLiteral("server")); }

    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestDeployCommands::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
    QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("db")));
    QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("server")));
    QVERIFY(WriteBytes(Db("ground.jpg"), NoiseBytes(5000, 1)));
    QVERIFY(WriteConference(Db("conf2011.db"), "Orrery Symposium 2011", {"ground.jpg", "missing.jpg"}));
}

void TestDeployCommands::deployAndVerify()
{
    // The logo beside the database is packed first.
    QVERIFY(WriteBytes(Db("logo.png"), NoiseBytes(700, 2)));
    Run r = Agendarium({"deploy", Db("conf2011.db"), Server()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("The conference has been deployed to a new database server!\n"));
    QCOMPARE(TestedEntries(Server() + "/conf2011.zip"), (QStringList{"logo.png", "Conference.db", "ground.jpg"}));

    // --logo replaces it.
    const QString other = m_Dir->filePath(QStringLiteral("other.png"));
    QVERIFY(WriteBytes(other, NoiseBytes(600, 3)));
    r = Agendarium({"deploy", Db("conf2011.db"), Server(), "--logo", other});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("The conference has been updated to version 1 on the database server!\n"));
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

    QVERIFY(WriteBytes(Server() + "/second.zip", "replaced by hand"));
    r = Agendarium({"verify", Server()});
    QCOMPARE(r.code, 1);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("OK conf2011.zip version 1"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("MISMATCH second.zip version 0")), qPrintable(lines[1]));

    QVERIFY(WriteBytes(Server() + "/Meta.db", "<\"7\">"));
    r = Agendarium({"verify", Server()});
    QCOMPARE(r.code, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QStringLiteral("Meta.db")));
    QCOMPARE(Agendarium({"verify", m_Dir->filePath(QStringLiteral("db"))}).code, 3); // no Meta.db at all
}

void TestDeployCommands::deployFailures_data()
{
    QTest::addColumn<QString>("db");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("meta"); // written to <server>/Meta.db first, unless empty
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("database does not load")
        << "broken.db"
        << "server" << QByteArray() << QStringList() << 1 << "The database failed to load!";
    QTest::newRow("server directory missing")
        << "conf2011.db"
        << "server/none" << QByteArray() << QStringList() << 2 << "Unable to deploy the database!";
    QTest::newRow("logo missing") << "conf2011.db"
                                  << "server" << QByteArray() << QStringList{"--logo", "nope.png"} << 2
                                  << "Unable to deploy the database!";
    QTest::newRow("Meta.db damaged") << "conf2011.db"
                                     << "server" << QByteArray("<\"2\" \"0\">") << QStringList() << 3
                                     << "Unable to read server metadata!";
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
    const QString serverDir = m_Dir->filePath(server);

    Run r = Agendarium(QStringList{"deploy", Db(db), serverDir} + extra);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // Nothing was written; a damaged Meta.db is left exactly as it was.
    QCOMPARE(Listing(Server()), meta.isEmpty() ? QStringList() : QStringList{"Meta.db"});
    if (!meta.isEmpty())
        QCOMPARE(ReadBytes(Server() + "/Meta.db"), meta);
}

QTEST_GUILESS_MAIN(TestDeployCommands)
#include "tst_deploy.moc"
