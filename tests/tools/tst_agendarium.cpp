// End-to-end runs of the command-line tool on small databases.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

Run Agendarium(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(AGENDARIUM_EXE), args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray Fixture(const QString& name)
{
    QFile f(QStringLiteral(PLENARA_FIXTURES "/db/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestAgendarium : public QObject
{
    Q_OBJECT

private slots:
    void checkValid()
    {
        const Run r = Agendarium({"check", PLENARA_FIXTURES "/db/small-valid.db"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("days: 1\ntracks: 1\ntalks: 2\npublications: 2\npeople: 1\naffiliations: 1\n"
                                "sessions: 1\nrooms: 1\nbuildings: 1\n"));
        QCOMPARE(r.err, QString());
    }

    // One damaged database per kind of diagnosis; standard error names what failed.
    void checkDamaged_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("diagnosis");
        QTest::newRow("value cut off") << QByteArray("\"Institute\" \"Town\">>") << QByteArray("\"Insti")
                                       << "the file ends inside the value that starts at byte";
        QTest::newRow("wrong kind") << QByteArray("\"24\" \"10\"") << QByteArray("\"24\" \"Oct\"")
                                    << "the value \"Oct\" is not an unsigned integer while reading field month of days "
                                       "entry 1 of 1 (WorkDay)";
        QTest::newRow("unknown tag") << QByteArray("\"Room\" <") << QByteArray("\"Lecture Room\" <")
                                     << "unknown class tag \"Lecture Room\" in the rooms table";
        QTest::newRow("dangling reference") << QByteArray("\"PaperSession\" \"1\" \"1\"")
                                            << QByteArray("\"PaperSession\" \"1\" \"12\"")
                                            << "sessions entry 1 (index 1): room 12 does not exist";
    }
    void checkDamaged()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, diagnosis);
        QTemporaryDir dir;
        QByteArray text = Fixture("small-valid.db");
        const int at = text.indexOf(from);
        QVERIFY(at >= 0);
        text.replace(at, from.size(), to);
        if (QByteArray(QTest::currentDataTag()) == "value cut off")
            text.truncate(at + to.size());
        const QString path = dir.filePath("damaged.db");
        QVERIFY(Write(path, text));
        const Run r = Agendarium({"check", path});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("The database failed to load!"));
        QVERIFY2(lines[1].contains(diagnosis), qPrintable(lines[1]));
        QCOMPARE(ReadAll(path), text); // checking never writes
    }

    void normalizeGivesCanonicalForm()
    {
        QTemporaryDir dir;
        QByteArray canonical = Fixture("small-valid.db");
        QByteArray loose = canonical;
        loose.replace("> ", ">\n    ").replace("\" \"", "\"\t\"");
        loose.append("\n");
        QVERIFY(loose != canonical);
        QVERIFY(Write(dir.filePath("loose.db"), loose));
        const Run r = Agendarium({"normalize", dir.filePath("loose.db"), dir.filePath("out.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(dir.filePath("out.db")), canonical);
    }

    void normalizeFailures()
    {
        QTemporaryDir dir;
        QVERIFY(Write(dir.filePath("bad.db"), "<\"1\" \"unfinished"));
        QVERIFY(Write(dir.filePath("out.db"), "old"));
        Run r = Agendarium({"normalize", dir.filePath("bad.db"), dir.filePath("out.db")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith("The database failed to load!\n"));
        QCOMPARE(ReadAll(dir.filePath("out.db")), QByteArray("old"));

        // A target that cannot be written: exit 2, nothing created, an existing target untouched.
        r = Agendarium({"normalize", PLENARA_FIXTURES "/db/small-valid.db", dir.filePath("no/such/dir/out.db")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith("The database failed to save!\n"));
        QVERIFY(!QDir(dir.filePath("no")).exists());
        r = Agendarium({"normalize", PLENARA_FIXTURES "/db/small-valid.db", dir.filePath("out.db/x")});
        QCOMPARE(r.code, 2);
        QCOMPARE(ReadAll(dir.filePath("out.db")), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"bad.db", "out.db"}));
    }

    // Unreferenced entries go pass by pass until only what hangs off a day is left.
    void cleanupCascade()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("cascade.db");
        QVERIFY(Write(path, Fixture("cleanup-cascade.db")));
        Run r = Agendarium({"cleanup", path, "-o", dir.filePath("clean.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("8 unreferenced entries were removed from the database.\n"));
        QCOMPARE(ReadAll(path), Fixture("cleanup-cascade.db")); // -o leaves the input alone
        r = Agendarium({"check", dir.filePath("clean.db")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("days: 1\ntracks: 0\ntalks: 0\npublications: 0\npeople: 0\naffiliations: 0\n"));

        // In place: the file is rewritten only when something was removed.
        r = Agendarium({"cleanup", path});
        QCOMPARE(r.out, QString("8 unreferenced entries were removed from the database.\n"));
        QCOMPARE(ReadAll(path), ReadAll(dir.filePath("clean.db")));
        r = Agendarium({"cleanup", path});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("No unreferenced entries found.\n"));
    }

    // The demo conference holds exactly one entry that nothing refers to.
    void cleanupOneEntry()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("demo.db");
        QCOMPARE(Agendarium({"demo", path}).code, 0);
        const QByteArray before = ReadAll(path);
        Run r = Agendarium({"cleanup", path});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("One unreferenced entry was removed from the database.\n"));
        const QByteArray after = ReadAll(path);
        QVERIFY(after.size() < before.size());
        r = Agendarium({"cleanup", path, "-o", dir.filePath("copy.db")});
        QCOMPARE(r.out, QString("No unreferenced entries found.\n"));
        QCOMPARE(ReadAll(dir.filePath("copy.db")), after); // with -o the result is written even when unchanged
    }

    // demo, check, normalize: the demo is valid and already in canonical form.
    void demoRoundTrip()
    {
        QTemporaryDir dir;
        Run r = Agendarium({"demo", dir.filePath("demo.db")});
        QCOMPARE(r.code, 0);
        const QByteArray demo = ReadAll(dir.filePath("demo.db"));
        QVERIFY(demo.startsWith("<\"1\" \"Orrery Symposium 2011\" \"Orr '11\" "));
        r = Agendarium({"check", dir.filePath("demo.db")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("days: "));
        r = Agendarium({"normalize", dir.filePath("demo.db"), dir.filePath("again.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(dir.filePath("again.db")), demo);

        r = Agendarium({"demo", dir.filePath("named.db"), "--short", "Zü '27", "--name", "Zürich \"Days\""});
        QCOMPARE(r.code, 0);
        QVERIFY(ReadAll(dir.filePath("named.db")).startsWith("<\"1\" \"Zürich \\\"Days\\\"\" \"Zü '27\" "));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate", "x.db"};
        QTest::newRow("check without file") << QStringList{"check"};
        QTest::newRow("normalize one file") << QStringList{"normalize", "in.db"};
        QTest::newRow("cleanup bad option") << QStringList{"cleanup", "x.db", "-x", "y.db"};
        QTest::newRow("demo option without value") << QStringList{"demo", "x.db", "--name"};
        QTest::newRow("demo unknown option") << QStringList{"demo", "x.db", "--title", "T"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const Run r = Agendarium(args);
        QCOMPARE(r.code, 64);
        QVERIFY(r.err.startsWith("usage: agendarium "));
        QCOMPARE(r.err.count('\n'), 1);
    }

    void help()
    {
        const Run r = Agendarium({"--help"});
        QCOMPARE(r.code, 0);
        for (const char* cmd : {"check DB", "normalize IN OUT", "cleanup DB [-o OUT]", "demo OUT"})
            QVERIFY2(r.out.contains(cmd), cmd);
    }
};

QTEST_GUILESS_MAIN(TestAgendarium)
#include "tst_agendarium.moc"
