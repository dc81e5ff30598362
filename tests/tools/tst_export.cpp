// agendarium export: the demo conference and the export test conference in all three formats, checked against the
// published schemas where they are at hand and by our own structural checks everywhere; the exit codes and the
// untouched old file on failure.
#include "ExportConference.h"
#include "tools/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSchemaDir = QStringLiteral("/work/shared/schedule");

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program; the exit code, or -1 when it could not start or crashed. Output and errors in `output`.
int RunProgram(const QString& program, const QStringList& args, QString& output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        output = p.errorString();
        return -1;
    }
    output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

// A Python that can import `module`; empty when there is none.
QString PythonWith(const QString& module)
{
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QString out;
        if (RunProgram(python, {QStringLiteral("-c"), QStringLiteral("import ") + module}, out) == 0)
            return python;
    }
    return QString();
}

// The guids of the events, per format, read with our own means.
QStringList XmlGuids(const QByteArray& xml)
{
    QStringList guids;
    const QRegularExpression re(QStringLiteral("<event id=\"[1-9][0-9]*\" guid=\"([0-9a-f-]{36})\">"));
    for (auto it = re.globalMatch(QString::fromUtf8(xml)); it.hasNext();)
        guids << it.next().captured(1);
    return guids;
}

QStringList JsonGuids(const QByteArray& json)
{
    QStringList guids;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    for (const QJsonValue& day : doc[QLatin1String("schedule")][QLatin1String("conference")][QLatin1String("days")].toArray())
        for (const QJsonValue& room : day[QLatin1String("rooms")].toObject())
            for (const QJsonValue& ev : room.toArray())
                guids << ev[QLatin1String("guid")].toString();
    return guids;
}

QStringList IcsGuids(const QByteArray& ics)
{
    QStringList guids;
    for (const QByteArray& line : ics.split('\n'))
        if (line.startsWith("UID:"))
            guids << QString::fromUtf8(line.mid(4).trimmed());
    return guids;
}

} // namespace

class TestExportCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_Dir;

    QString Path(const QString& name) const { return m_Dir.filePath(name); }

    // The demo conference and the export test conference as database files.
    void WriteDatabases()
    {
        QCOMPARE(RunAgendarium({QStringLiteral("demo"), Path(QStringLiteral("demo.db"))}).code, 0);
        ConferenceDB db;
        BuildExportConference(db);
        QVERIFY(db.SerializeFile(Path(QStringLiteral("special.db")).toStdString()));
        QVERIFY(ConferenceDB().SerializeFile(Path(QStringLiteral("empty.db")).toStdString()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_Dir.isValid());
        WriteDatabases();
    }

    // Each conference in the three formats: the same events in each, unique guids; valid against the published
    // schemas, and read by a calendar library, where those are at hand.
    void threeFormatsAgree_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("events");
        QTest::newRow("demo, Berlin") << "demo.db" << "Europe/Berlin" << 14;
        QTest::newRow("demo, machine's zone") << "demo.db" << "" << 14;
        QTest::newRow("special texts, New York") << "special.db" << "America/New_York" << 4;
    }
    void threeFormatsAgree()
    {
        QFETCH(QString, db);
        QFETCH(QString, zone);
        QFETCH(int, events);
        QMap<QString, QStringList> guids;
        for (const QString& ext : {QStringLiteral("xml"), QStringLiteral("json"), QStringLiteral("ics")}) {
            const QString out = Path(QStringLiteral("out.") + ext);
            QStringList args{QStringLiteral("export"), Path(db), out};
            if (!zone.isEmpty())
                args << QStringLiteral("--tz") << zone;
            const ToolRun r = RunAgendarium(args);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(r.out, QStringLiteral("Exported %1 events.\n").arg(events));
            const QByteArray text = ReadAll(out);
            guids[ext] = ext == QLatin1String("xml") ? XmlGuids(text)
                         : ext == QLatin1String("json") ? JsonGuids(text)
                                                        : IcsGuids(text);
            QCOMPARE(guids[ext].size(), events);
            QCOMPARE(QSet<QString>(guids[ext].begin(), guids[ext].end()).size(), events);
        }
        QStringList xml = guids[QStringLiteral("xml")], json = guids[QStringLiteral("json")],
                    ics = guids[QStringLiteral("ics")];
        xml.sort();
        json.sort();
        ics.sort();
        QCOMPARE(json, xml);
        QCOMPARE(ics, xml);

        QString output;
        if (QFileInfo::exists(kSchemaDir + QStringLiteral("/schedule.xml.xsd"))) {
            const int code = RunProgram(QStringLiteral("xmllint"),
                                        {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                         kSchemaDir + QStringLiteral("/schedule.xml.xsd"), Path(QStringLiteral("out.xml"))},
                                        output);
            QVERIFY2(code == 0, qPrintable(output));
        } else {
            qInfo("schedule XML schema not found at %s: XML checked by our own means only", qPrintable(kSchemaDir));
        }
        const QString jsonPython = PythonWith(QStringLiteral("jsonschema"));
        if (QFileInfo::exists(kSchemaDir + QStringLiteral("/schedule.schema.json")) && !jsonPython.isEmpty()) {
            const int code = RunProgram(
                jsonPython,
                {QStringLiteral("-c"),
                 QStringLiteral("import json,sys,jsonschema; "
                                "jsonschema.Draft6Validator(json.load(open(sys.argv[1]))).validate(json.load(open(sys.argv[2])))"),
                 kSchemaDir + QStringLiteral("/schedule.schema.json"), Path(QStringLiteral("out.json"))},
                output);
            QVERIFY2(code == 0, qPrintable(output));
        } else {
            qInfo("schedule JSON schema or python3-jsonschema missing: JSON checked by our own means only");
        }
        const QString icsPython = PythonWith(QStringLiteral("icalendar"));
        if (!icsPython.isEmpty()) {
            const int code = RunProgram(icsPython,
                                        {QStringLiteral("-c"),
                                         QStringLiteral("import sys,icalendar; c=icalendar.Calendar.from_ical(open(sys.argv[1],'rb').read()); "
                                                        "print(len(c.walk('VEVENT')))"),
                                         Path(QStringLiteral("out.ics"))},
                                        output);
            QVERIFY2(code == 0, qPrintable(output));
            QCOMPARE(output.trimmed().toInt(), events);
        } else {
            qInfo("python3-icalendar missing: iCalendar checked by our own means only");
        }
    }

    // The published schemas, when they are not at hand, are a skip and not a silent pass.
    void schemasPresent()
    {
        if (!QFileInfo::exists(kSchemaDir + QStringLiteral("/schedule.xml.xsd")))
            QSKIP("the published schedule schemas are not on this machine; the schema checks above were left out");
        QVERIFY(QFileInfo::exists(kSchemaDir + QStringLiteral("/schedule.schema.json")));
    }

    // A second export of the same database gives the same guids.
    void guidsRepeat()
    {
        const QString a = Path(QStringLiteral("a.ics")), b = Path(QStringLiteral("b.ics"));
        QCOMPARE(RunAgendarium({QStringLiteral("export"), Path(QStringLiteral("demo.db")), a}).code, 0);
        QCOMPARE(RunAgendarium({QStringLiteral("export"), Path(QStringLiteral("demo.db")), b}).code, 0);
        QCOMPARE(IcsGuids(ReadAll(b)), IcsGuids(ReadAll(a)));
        QVERIFY(!IcsGuids(ReadAll(a)).isEmpty());
    }

    // What was left out is said on stderr; the export still succeeds.
    void warnsAboutLeftOvers()
    {
        const ToolRun r = RunAgendarium(
            {QStringLiteral("export"), Path(QStringLiteral("special.db")), Path(QStringLiteral("w.json"))});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QStringLiteral("warning: Not exported, because they are on no day: 1 session, 1 talk. Not "
                                       "exported, because the date does not exist: 1 day.\n"));
    }

    // Failures exit with their code and leave an existing output file as it was.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args"); // %1 stands for the temporary directory
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err"); // the start of stderr
        QTest::newRow("database does not load") << QStringList{"%1/missing.db", "%1/old.xml"} << 1
                                                << "The database failed to load!";
        QTest::newRow("output under a regular file")
            << QStringList{"%1/demo.db", "%1/demo.db/out.xml"} << 2 << "The export could not be written!";
        QTest::newRow("unknown extension") << QStringList{"%1/demo.db", "%1/old.txt"} << 64 << "cannot tell the format";
        QTest::newRow("unknown format") << QStringList{"%1/demo.db", "%1/old.xml", "--format", "docx"} << 64
                                        << "unknown format: docx";
        QTest::newRow("not a zone") << QStringList{"%1/demo.db", "%1/old.xml", "--tz", "../../etc/passwd"} << 64
                                    << "not a time zone name";
        QTest::newRow("unknown zone") << QStringList{"%1/demo.db", "%1/old.xml", "--tz", "Mars/Olympus_Mons"} << 64
                                      << "unknown time zone";
        QTest::newRow("XML without a day") << QStringList{"%1/empty.db", "%1/old.xml"} << 64
                                           << "the schedule XML needs at least one day";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        const QString old = Path(QStringLiteral("old.xml"));
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
        f.close();
        QStringList full{QStringLiteral("export")};
        for (const QString& a : args)
            full << QString(a).replace(QStringLiteral("%1"), m_Dir.path());
        const ToolRun r = RunAgendarium(full);
        QTEST(r.code, "code");
        QFETCH(QString, err);
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(ReadAll(old), QByteArray("old content"));
        QCOMPARE(QDir(m_Dir.path()).entryList({QStringLiteral("*.tmp*")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_export.moc"
