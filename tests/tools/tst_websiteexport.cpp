// `agendarium export DB SITE --format html`: the options reach the site (--css, --with-contacts, --tz), and the exit
// codes with what stays untouched: 64 for a bad zone or stylesheet, 1 for a database that does not load, 2 for a
// folder that is not one of our sites.
#include "ExportConference.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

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
            QVERIFY(WriteAll(dbFile, "not a database"));
        QVERIFY(WriteAll(dir.filePath(QStringLiteral("mine.css")), "body { color: #000; }\n"));
        const QString site = dir.filePath(QStringLiteral("site"));
        if (before == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(site));
            QVERIFY(WriteAll(site + QStringLiteral("/notes.txt"), "mine"));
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
        const QByteArray css = ReadAll(site + QStringLiteral("/style.css"));
        QCOMPARE(css == "body { color: #000; }\n", options.contains(QStringLiteral("--css")));
        QCOMPARE(ReadAll(site + QStringLiteral("/person-1.html")).contains("ada@example.org"),
                 options.contains(QStringLiteral("--with-contacts")));
        const QByteArray ics = ReadAll(site + QStringLiteral("/talk-1.ics"));
        QCOMPARE(ics.contains("DTSTART;TZID=Europe/Berlin:20111024T093000"),
                 options.contains(QStringLiteral("Europe/Berlin")));
    }
};

QTEST_GUILESS_MAIN(TestWebsiteExport)
#include "tst_websiteexport.moc"
