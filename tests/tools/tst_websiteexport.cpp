// `agendarium export DB SITE --format html`: the options reach the site (--css, --with-contacts, --tz), and the exit
// codes with what stays untouched: 64 for a bad zone or stylesheet, 1 for a database that does not load, 2 for a
// folder that is not one of our sites.
#include "ExportConference.h"
#include "TestFiles.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestWebsiteExport : public QObject
{
    Q_OBJECT

private slots:
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("before"); // "", "foreign" (a folder of other files), "broken" (the database)
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // in the output or the errors
        QTest::newRow("written, with a zone")
            << QStringList{"--tz", "Europe/Berlin"} << "" << 0 << "Exported 4 events as a website of 18 pages";
        QTest::newRow("own stylesheet") << QStringList{"--css", "%1/mine.css"} << "" << 0 << "Exported 4 events";
        QTest::newRow("with contacts") << QStringList{"--with-contacts"} << "" << 0 << "Exported 4 events";
        QTest::newRow("unknown zone") << QStringList{"--tz", "Nowhere/City"} << "" << 64 << "Nowhere/City";
        QTest::newRow("zone that is a path") << QStringList{"--tz", "../../etc/passwd"} << "" << 64 << "";
        QTest::newRow("missing stylesheet") << QStringList{"--css", "%1/absent.css"} << "" << 64 << "absent.css";
        QTest::newRow("folder of other files")
            << QStringList{} << "foreign" << 2 << "is not empty and is not a website written by this program";
        QTest::newRow("database does not load") << QStringList{} << "broken" << 1 << "The database failed to load!";
    }
    void exitCodes()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, before);
        QFETCH(int, code);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConferenceDB db;
        BuildExportConference(db);
        db.m_People.GetEntryByIndex(1)->m_Email = "ada@example.org";
        const QString dbFile = dir.filePath(QStringLiteral("conf.db"));
        QVERIFY(db.SerializeFile(dbFile.toStdString()));
        if (before == QLatin1String("broken"))
            QVERIFY(WriteBytes(dbFile, "not a database"));
        QVERIFY(WriteBytes(dir.filePath(QStringLiteral("mine.css")), "body { color: #000; }\n"));
        const QString site = dir.filePath(QStringLiteral("site"));
        if (before == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(site));
            QVERIFY(WriteBytes(site + QStringLiteral("/notes.txt"), "mine"));
        }
        for (QString& o : options)
            o.replace(QStringLiteral("%1"), dir.path());

        const ToolRun r = RunAgendarium(QStringList{"export", dbFile, site, "--format", "html"} + options);
        QCOMPARE(r.code, code);
        QFETCH(QString, message);
        QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
        if (code != 0) {
            // Nothing written; a folder of other files keeps exactly what it held.
            QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     before == QLatin1String("foreign") ? QStringList{QStringLiteral("notes.txt")} : QStringList());
            QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                     before == QLatin1String("foreign") ? QStringList{QStringLiteral("site")} : QStringList());
            return;
        }
        const QByteArray css = ReadBytes(site + QStringLiteral("/style.css"));
        QCOMPARE(css == "body { color: #000; }\n", options.contains(QStringLiteral("--css")));
        QCOMPARE(ReadBytes(site + QStringLiteral("/person-1.html")).contains("ada@example.org"),
                 options.contains(QStringLiteral("--with-contacts")));
        const QByteArray ics = ReadBytes(site + QStringLiteral("/talk-1.ics"));
        QCOMPARE(ics.contains("DTSTART;TZID=Europe/Berlin:20111024T093000"),
                 options.contains(QStringLiteral("Europe/Berlin")));
    }

    // On a full disk the new site fails with the real cause, and the site before it stays whole with no temporary
    // folder left beside it. Runs in a private mount namespace on a small tmpfs that holds one site but not two;
    // skipped where mounting is not allowed.
    void fullDiskKeepsTheOldSite()
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare is not available");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConferenceDB db;
        BuildExportConference(db);
        const QString dbFile = dir.filePath(QStringLiteral("conf.db"));
        QVERIFY(db.SerializeFile(dbFile.toStdString()));
        const QString mount = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(mount));
        const char* script = "mount -t tmpfs -o size=160k plenara \"$1\" || exit 77\n"
                             "\"$2\" export \"$3\" \"$1/site\" --format html >/dev/null || exit 10\n"
                             "before=$(cd \"$1/site\" && cat $(ls -A) | md5sum)\n"
                             "\"$2\" export \"$3\" \"$1/site\" --format html --tz Europe/Berlin\n"
                             "echo \"second=$?\"\n"
                             "echo \"left=$(ls -A \"$1\")\"\n"
                             "[ \"$(cd \"$1/site\" && cat $(ls -A) | md5sum)\" = \"$before\" ] && echo same\n";
        QProcess p;
        p.start(unshare, {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                          QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"),
                          mount, QStringLiteral(AGENDARIUM_EXE), dbFile});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        if (p.exitCode() == 77 || out.contains(QLatin1String("unshare")))
            QSKIP("mounting a tmpfs is not permitted here");
        QVERIFY2(out.contains(QLatin1String("second=2\n")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("No space left on device")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("left=site\n")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("same")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestWebsiteExport)
#include "tst_websiteexport.moc"
