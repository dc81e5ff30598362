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
#include <QXmlStreamReader>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This absolute path need not exist: tests that use the schemas look for the files first and say
// so when they leave a check out.
const QString kSchemaDir = QStringLiteral("/work/shared/schedule");

// A file that cannot be read gives the same empty array as an empty file, so a test that compares
// two results must also check that there is something in them, as guidsRepeat does.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program; the exit code, or -1 when it could not start or crashed. Output and errors in `output`.
int RunProgram(const QString& program, const QStringList& args, QString& output)
{
    QProcess p;
    // Both streams go into one text, so a validator's message is in `output` whichever stream it
    // writes to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // waitForFinished is false both when the program could not start and when 60 seconds are over;
    // `output` then holds Qt's description of the error instead of the program's text.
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
    // The system's Python comes first, as the one on the PATH can be another installation that
    // lacks the distribution's modules.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QString out;
        // A missing interpreter gives -1 and a failed import a code other than 0, so either one
        // leads to the next candidate.
        if (RunProgram(python, {QStringLiteral("-c"), QStringLiteral("import ") + module}, out) == 0)
            return python;
    }
    return QString();
}

// The guids of the events, per format, read with our own means.
QStringList XmlGuids(const QByteArray& xml)
{
    QStringList guids;
    // The pattern is strict on purpose of the count: an id with a leading zero, a guid with
    // capitals or attributes in another order do not match, and threeFormatsAgree then finds too
    // few events.
    const QRegularExpression re(QStringLiteral("<event id=\"[1-9][0-9]*\" guid=\"([0-9a-f-]{36})\">"));
    for (auto it = re.globalMatch(QString::fromUtf8(xml)); it.hasNext();)
        guids << it.next().captured(1);
    return guids;
}

// "rooms" is an object with an array of events per room, so the middle loop runs over its values.
// Missing keys or broken JSON end in empty containers, and the result is an empty list rather than
// a crash.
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
    // iCalendar lines end in CR LF: the split leaves the CR, which trimmed() removes. "UID:" and a
    // guid are 40 characters, below the 75 at which long lines are folded, so the guid is whole.
    for (const QByteArray& line : ics.split('\n'))
        if (line.startsWith("UID:"))
            guids << QString::fromUtf8(line.mid(4).trimmed());
    return guids;
}

// What a reader takes from one event of the schedule XML or JSON.
struct ReadBack
{
    // Date and duration stay as the text in the file, so that tests can check the offset and the
    // form as well as the instant.
    QString date, end, duration, type, room;
    QString day;              // the date of the day that holds it
    QDateTime dayStart, dayEnd; // that day's span
};

// Times with different offsets become comparable in UTC: 2021-03-28T03:30:00+02:00 and
// 2021-03-28T02:30:00+01:00 are both 01:30 UTC.
QDateTime Instant(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate).toUTC();
}

// Events by title. The XML has no end: it is the date plus the duration.
QMap<QString, ReadBack> XmlEvents(const QByteArray& xml)
{
    QMap<QString, ReadBack> events;
    QXmlStreamReader r(xml);
    // `day` holds the values of the day being read and `e` those of the event; they are filled as
    // the reader passes the elements.
    ReadBack day, e;
    QString title;
    bool inEvent = false; // <room> and <title> name other things outside an event
    while (!r.atEnd()) {
        r.readNext();
        // An event is stored at its end tag, when date and duration have both been read, whatever
        // their order in the file.
        if (r.isEndElement() && r.name() == QLatin1String("event")) {
            inEvent = false;
            // The parts are computed by hand because a duration can exceed a clock time: "24:59"
            // is 89940 seconds. Added to an instant in UTC, it is not disturbed by a change of the
            // clocks.
            const QStringList hm = e.duration.split(QLatin1Char(':'));
            e.end = Instant(e.date)
                        .addSecs(hm.value(0).toInt() * 3600 + hm.value(1).toInt() * 60)
                        .toString(Qt::ISODate);
            // The title is the key, so a second event of the same title would replace the first; a
            // conference read this way needs distinct titles.
            events[title] = e;
        }
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("day")) {
            day.day = a.value(QLatin1String("date")).toString();
            day.dayStart = Instant(a.value(QLatin1String("start")).toString());
            day.dayEnd = Instant(a.value(QLatin1String("end")).toString());
        } else if (r.name() == QLatin1String("event")) {
            // Copying the day also clears what the event before left behind. Without that, an
            // event without a room would appear in the room of its predecessor.
            e = day;
            inEvent = true;
        } else if (!inEvent) {
            continue;
        } else if (r.name() == QLatin1String("date")) {
            e.date = r.readElementText();
        } else if (r.name() == QLatin1String("duration")) {
            e.duration = r.readElementText();
        } else if (r.name() == QLatin1String("type")) {
            e.type = r.readElementText();
        } else if (r.name() == QLatin1String("room")) {
            e.room = r.readElementText();
        } else if (r.name() == QLatin1String("title")) {
            title = r.readElementText();
        }
    }
    return events;
}

// The end is taken as written, with its offset, whereas XmlEvents computes it and gives it in UTC;
// clockChanges therefore compares the text of the end for JSON alone.
QMap<QString, ReadBack> JsonEvents(const QByteArray& json)
{
    QMap<QString, ReadBack> events;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    for (const QJsonValue& day : doc[QLatin1String("schedule")][QLatin1String("conference")][QLatin1String("days")].toArray())
        for (const QJsonValue& room : day[QLatin1String("rooms")].toObject())
            for (const QJsonValue& ev : room.toArray()) {
                // The reference points into the map at an entry made here, and it is used up
                // before the next event adds another.
                ReadBack& e = events[ev[QLatin1String("title")].toString()];
                e.date = ev[QLatin1String("date")].toString();
                e.end = ev[QLatin1String("end")].toString();
                e.duration = ev[QLatin1String("duration")].toString();
                e.type = ev[QLatin1String("type")].toString();
                e.room = ev[QLatin1String("room")].toString();
                e.day = day[QLatin1String("date")].toString();
                e.dayStart = Instant(day[QLatin1String("day_start")].toString());
                e.dayEnd = Instant(day[QLatin1String("day_end")].toString());
            }
    return events;
}

// The shipped XML schema with the one element it lacks that viewer apps read: <conference><day_change>.
bool WriteExtendedXsd(const QString& path)
{
    QByteArray xsd = ReadAll(kSchemaDir + QStringLiteral("/schedule.xml.xsd"));
    // This must match the schema's text to the space, since it is searched for as bytes.
    const QByteArray days = "<xs:element type=\"xs:integer\"       name=\"days\" minOccurs=\"0\" maxOccurs=\"1\"/>";
    // With no match, as for a missing or changed schema, nothing would be inserted, and with
    // several the element would be added more than once; either way the caller's check fails.
    if (xsd.count(days) != 1)
        return false;
    // The new element is optional, so the extended schema still accepts a schedule without it.
    xsd.replace(days, days + "\n<xs:element type=\"start\" name=\"day_change\" minOccurs=\"0\" maxOccurs=\"1\"/>");
    QFile f(path);
    // A short write counts as failure, so xmllint does not get a truncated schema.
    return f.open(QIODevice::WriteOnly) && f.write(xsd) == xsd.size();
}

// Each event as python3-icalendar reads it: "title, start and end in UTC, how the end is given (dtend or
// duration), the date of the start in the conference's zone, the location", tab-separated.
const char* const kReadIcs = R"(import sys, datetime, icalendar, zoneinfo
c = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
utc = lambda d: d.astimezone(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ')
for e in c.walk('VEVENT'):
    s = e.decoded('dtstart')
    end, how = (e.decoded('dtend'), 'dtend') if 'DTEND' in e else (s + e.decoded('duration'), 'duration')
    print(str(e['summary']), utc(s), utc(end), how, s.astimezone(zoneinfo.ZoneInfo(sys.argv[2])).date(),
          str(e.get('location', '')), sep='\t')
)";

} // namespace

// The tests share one directory with four databases, written once before the first test, and the
// clock-change exports read back from it. Tests write their exports beside them and must leave the
// databases and the read-back maps as they are.
class TestExportCommand : public QObject
{
    Q_OBJECT

private:
    // The directory is deleted with its contents when the test object goes.
    QTemporaryDir m_Dir;
    // The clock-change conference exported in Europe/Berlin, read back: by our own means, and by python3-icalendar
    // (empty when it is missing).
    QMap<QString, ReadBack> m_ClockXml, m_ClockJson;
    // Five fields per title: start and end in UTC, "dtend" or "duration", the local date of the
    // start, and the location.
    QMap<QString, QStringList> m_ClockIcs;

    QString Path(const QString& name) const { return m_Dir.filePath(name); }

    // The demo conference and the export test conference as database files.
    void WriteDatabases()
    {
        // The demo database comes from the program itself; the other three are built in this
        // process and saved.
        QCOMPARE(RunAgendarium({QStringLiteral("demo"), Path(QStringLiteral("demo.db"))}).code, 0);
        ConferenceDB db;
        BuildExportConference(db);
        // A web page with a fragment of its own, which the events' links replace.
        db.m_WebpageURL = "https://example.org/orr11/#programme";
        QVERIFY(db.SerializeFile(Path(QStringLiteral("special.db")).toStdString()));
        // A database with nothing entered has no day, which the row "XML without a day" in
        // failures_data needs.
        QVERIFY(ConferenceDB().SerializeFile(Path(QStringLiteral("empty.db")).toStdString()));
        ConferenceDB clock;
        BuildClockChangeConference(clock);
        QVERIFY(clock.SerializeFile(Path(QStringLiteral("clock.db")).toStdString()));
    }

    void ReadClockExports()
    {
        // No --format is given, so the extension of the output file chooses the format. The zone
        // is fixed because the expected values carry Berlin's offsets, whatever zone the machine
        // is in.
        for (const QString& ext : {QStringLiteral("xml"), QStringLiteral("json"), QStringLiteral("ics")}) {
            const ToolRun r = RunAgendarium({QStringLiteral("export"), Path(QStringLiteral("clock.db")),
                                             Path(QStringLiteral("clock.") + ext), QStringLiteral("--tz"),
                                             QStringLiteral("Europe/Berlin")});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        m_ClockXml = XmlEvents(ReadAll(Path(QStringLiteral("clock.xml"))));
        m_ClockJson = JsonEvents(ReadAll(Path(QStringLiteral("clock.json"))));
        const QString python = PythonWith(QStringLiteral("icalendar"));
        // XML and JSON have been read by now. The iCalendar map stays empty, which clockChanges
        // takes as the sign that the library is missing.
        if (python.isEmpty())
            return;
        QString output;
        // After -c and the script, the remaining arguments are argv[1], the file, and argv[2], the
        // zone for the local date.
        QCOMPARE(RunProgram(python,
                            {QStringLiteral("-c"), QString::fromUtf8(kReadIcs), Path(QStringLiteral("clock.ics")),
                             QStringLiteral("Europe/Berlin")},
                            output),
                 0);
        for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Empty parts are kept here: an event without a location ends in a tab and must still
            // give its last, empty field.
            QStringList fields = line.split(QLatin1Char('\t'));
            // takeFirst removes the title before the assignment copies the list, so six fields
            // become the key and five values.
            m_ClockIcs[fields.takeFirst()] = fields;
        }
    }

private slots:
    // The order matters, since the exports read clock.db. If a check fails in here, QtTest runs
    // none of the test functions.
    void initTestCase()
    {
        QVERIFY(m_Dir.isValid());
        WriteDatabases();
        ReadClockExports();
    }

    // Each conference in the three formats: the same events in each, unique guids; valid against the published
    // schemas, and read by a calendar library, where those are at hand.
    void threeFormatsAgree_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("events");
        QTest::newRow("demo, Berlin") << "demo.db" << "Europe/Berlin" << 14;
        // An empty zone leaves --tz out, so the program picks the zone itself.
        QTest::newRow("demo, machine's zone") << "demo.db" << "" << 14;
        // The count is of exported events: this database also has a session and a talk on no day,
        // which warnsAboutLeftOvers expects to be left out.
        QTest::newRow("special texts, New York") << "special.db" << "America/New_York" << 4;
        QTest::newRow("changes of the clocks, Berlin") << "clock.db" << "Europe/Berlin" << 10;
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
            // The whole of stdout is compared, so any further line would fail the test.
            QCOMPARE(r.out, QStringLiteral("Exported %1 events.\n").arg(events));
            const QByteArray text = ReadAll(out);
            guids[ext] = ext == QLatin1String("xml") ? XmlGuids(text)
                         : ext == QLatin1String("json") ? JsonGuids(text)
                                                        : IcsGuids(text);
            QCOMPARE(guids[ext].size(), events);
            // A set drops duplicates; if it is as large as the list, no guid occurs twice.
            QCOMPARE(QSet<QString>(guids[ext].begin(), guids[ext].end()).size(), events);
        }
        QStringList xml = guids[QStringLiteral("xml")], json = guids[QStringLiteral("json")],
                    ics = guids[QStringLiteral("ics")];
        // The formats group their events differently, so the lists are sorted: the same guids must
        // be there, in whatever order.
        xml.sort();
        json.sort();
        ics.sort();
        QCOMPARE(json, xml);
        QCOMPARE(ics, xml);

        QString output;
        if (QFileInfo::exists(kSchemaDir + QStringLiteral("/schedule.xml.xsd"))) {
            QVERIFY(WriteExtendedXsd(Path(QStringLiteral("schedule.xsd"))));
            // Once the schema is there, xmllint is required: if it cannot start, the code is -1
            // and the test fails with Qt's error text.
            const int code = RunProgram(QStringLiteral("xmllint"),
                                        {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                         Path(QStringLiteral("schedule.xsd")), Path(QStringLiteral("out.xml"))},
                                        output);
            QVERIFY2(code == 0, qPrintable(output));
        } else {
            // A message and not a skip, because the counts and guids above have been checked and
            // the other formats are still to come.
            qInfo("schedule XML schema not found at %s: XML checked by our own means only", qPrintable(kSchemaDir));
        }
        const QString jsonPython = PythonWith(QStringLiteral("jsonschema"));
        if (QFileInfo::exists(kSchemaDir + QStringLiteral("/schedule.schema.json")) && !jsonPython.isEmpty()) {
            // validate raises an exception for an invalid document. Python then exits with a code
            // other than 0, and the traceback in `output` becomes the failure message.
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
            // The library has to parse the whole file and find as many events as the exporter
            // reported, which is a check independent of the search for "UID:" lines.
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

    // The nights the clocks change in 2021: every event at the same instants in each format and as the calendar
    // library reads it, by one rule (the start mapped from the database's local time: a time in the skipped hour
    // moved forward by the gap, one in the repeated hour its first occurrence; the end the local time entered,
    // mapped alike, unless the start was skipped, which moves the event whole), on its own day, which spans it; the
    // XML and JSON duration the time between; with the session's own type, no invented room, and rooms of one
    // name told apart by their buildings.
    void clockChanges_data()
    {
        // In Berlin the clocks went from 02:00 to 03:00 on 28 March 2021 and from 03:00 back to
        // 02:00 on 31 October, so the offset is +01:00 in winter and +02:00 between these nights.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("room");
        QTest::newRow("00:30 on the first day") << "Night Owls" << "2021-03-27T00:30:00+01:00"
                                               << "2021-03-27T01:00:00+01:00" << "00:30" << "Social Event" << "Hall A";
        QTest::newRow("all day, in no room") << "Whole Day" << "2021-03-27T00:00:00+01:00"
                                             << "2021-03-27T23:59:00+01:00" << "23:59" << "Registration" << "";
        // The start 02:30 does not exist that night and becomes 03:30. The end is not mapped by
        // itself but keeps its distance, so the half hour remains: 04:00.
        QTest::newRow("in the skipped hour: moved whole") << "Skipped Hour" << "2021-03-28T03:30:00+02:00"
                                                          << "2021-03-28T04:00:00+02:00" << "00:30" << "Break"
                                                          << "Hall A";
        // The clock shows two hours between start and end, but 00:30 to 01:30 UTC is one hour, and
        // the duration says so.
        QTest::newRow("across the skipped hour: ends at 03:30") << "Across Spring" << "2021-03-28T01:30:00+01:00"
                                                                << "2021-03-28T03:30:00+02:00" << "01:00" << "BoF"
                                                                << "Hall B, Main";
        // The day has 23 hours, so 00:00 to 23:59 lasts 22:59.
        QTest::newRow("all day, clocks forward") << "All Spring" << "2021-03-28T00:00:00+01:00"
                                                 << "2021-03-28T23:59:00+02:00" << "22:59" << "Exhibition"
                                                 << "Hall B, Annex";
        // The start is the first 02:30, at +02:00 and so 00:30 UTC; the end 03:00 is at +01:00,
        // 02:00 UTC. That makes 01:30, although the clock shows half an hour.
        QTest::newRow("in the repeated hour: ends at 03:00") << "Repeated Hour" << "2021-10-31T02:30:00+02:00"
                                                             << "2021-10-31T03:00:00+01:00" << "01:30" << "Keynote"
                                                             << "Hall A";
        // From 23:30 UTC on the day before to 02:30 UTC: three hours, one more than the clock
        // shows.
        QTest::newRow("across the repeated hour: ends at 03:30") << "Across Autumn" << "2021-10-31T01:30:00+02:00"
                                                                 << "2021-10-31T03:30:00+01:00" << "03:00" << "Break"
                                                                 << "Hall B, Main";
        // The day has 25 hours, so the duration goes past 24 hours and must be written as 24:59,
        // not wrapped to 00:59.
        QTest::newRow("all day, clocks back") << "All Autumn" << "2021-10-31T00:00:00+02:00"
                                              << "2021-10-31T23:59:00+01:00" << "24:59" << "Exhibition"
                                              << "Hall B, Annex";
        QTest::newRow("zero length") << "Group Photo" << "2021-10-31T10:00:00+01:00" << "2021-10-31T10:00:00+01:00"
                                     << "00:00" << "Social Event" << "Hall A";
        // The end lies on the next date, but the event belongs to 31 October, whose span must
        // reach at least to that midnight.
        QTest::newRow("ending at midnight") << "Until Midnight" << "2021-10-31T20:00:00+01:00"
                                            << "2021-11-01T00:00:00+01:00" << "04:00" << "Reception" << "Hall A";
    }
    void clockChanges()
    {
        QFETCH(QString, title);
        QFETCH(QString, date);
        QFETCH(QString, end);
        QFETCH(QString, duration);
        for (const QMap<QString, ReadBack>* format : {&m_ClockXml, &m_ClockJson}) {
            // This must come before the lookup, since a const map answers a missing key with an
            // empty value and the failure would be harder to read.
            QVERIFY(format->contains(title));
            // operator[] of a const QMap returns a copy, which the reference keeps alive to the
            // end of the loop body.
            const ReadBack& e = (*format)[title];
            QCOMPARE(e.date, date);
            // The ends are compared as instants because the XML one was computed in UTC and has
            // another offset than the expected text.
            QCOMPARE(Instant(e.end), Instant(end));
            QCOMPARE(e.duration, duration);
            // QTEST fetches the named column itself, so type and room need no QFETCH.
            QTEST(e.type, "type");
            QTEST(e.room, "room");
            // The first ten characters are the local date. The UTC date would be wrong here:
            // 2021-03-27T00:30:00+01:00 is still 26 March in UTC.
            QCOMPARE(e.day, date.left(10));
            // Both limits are inclusive, so an event may begin exactly when its day begins or end
            // exactly when it ends.
            QVERIFY2(e.dayStart <= Instant(date) && e.dayEnd >= Instant(end),
                     qPrintable(e.dayStart.toString(Qt::ISODate) + " to " + e.dayEnd.toString(Qt::ISODate)));
        }
        // JSON states the end itself, so its text with the offset must match too. The loop has
        // shown that the title exists; otherwise this lookup would add an empty entry, and
        // khalImports compares with the size of the map.
        QCOMPARE(m_ClockJson[title].end, end);
        if (m_ClockIcs.isEmpty()) {
            qInfo("python3-icalendar missing: the iCalendar instants were not read back");
            return;
        }
        const QStringList ics = m_ClockIcs.value(title);
        // A title that the library did not report gives an empty list, which fails here before the
        // fields are indexed.
        QCOMPARE(ics.size(), 5);
        QCOMPARE(Instant(ics[0]), Instant(date));
        QCOMPARE(Instant(ics[1]), Instant(end));
        // iCalendar wants DTEND to be later than DTSTART, so an event of no length is given by a
        // duration instead.
        QCOMPARE(ics[2], duration == QLatin1String("00:00") ? QStringLiteral("duration") : QStringLiteral("dtend"));
        if (ics[2] == QLatin1String("dtend"))
            QVERIFY(Instant(ics[1]) > Instant(ics[0]));
        QCOMPARE(ics[3], date.left(10));
        QTEST(ics[4], "room");
    }

    // ajv with ajv-formats, which also checks the formats ("uri", "date-time") that python3-jsonschema lets pass,
    // accepts the JSON of each conference: every event's url is a URI (its own link, the conference's page with a
    // fragment, or its guid as a URN). The empty url written before is refused, so the check is not blind.
    void ajvAcceptsJson_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<bool>("emptyUrl"); // every url replaced by ""
        QTest::addColumn<int>("expected"); // the validator's exit code
        QTest::newRow("demo, no web page") << "demo.db" << false << 0;
        QTest::newRow("web page with its own fragment, links with and without URIs") << "special.db" << false << 0;
        QTest::newRow("clock changes, no web page") << "clock.db" << false << 0;
        // The control case: the same export with its urls emptied must be refused.
        QTest::newRow("an empty url is refused") << "clock.db" << true << 1;
    }
    void ajvAcceptsJson()
    {
        // Some distributions install Node.js under the name "nodejs", so that name is tried
        // second.
        QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
        if (node.isEmpty())
            QSKIP("Node.js not found (scripts/install-deps.sh test installs it): ajv did not check the JSON");
        if (!QFileInfo::exists(kSchemaDir + QStringLiteral("/schedule.schema.json")))
            QSKIP("the published JSON schema is not on this machine: ajv did not check the JSON");
        const QString validator = QStringLiteral(PLENARA_FIXTURES "/../node/validate-json.js");
        // A machine without Node.js or the schema skips the test, but with both present a missing
        // ajv-formats is a failure that names the script to run.
        QVERIFY2(QFileInfo::exists(QStringLiteral(PLENARA_FIXTURES "/../node/node_modules/ajv-formats")),
                 "ajv-formats is not installed in tests/node: run scripts/install-deps.sh test");
        QFETCH(QString, db);
        const QString out = Path(QStringLiteral("ajv.json"));
        const ToolRun r = RunAgendarium({QStringLiteral("export"), Path(db), out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFETCH(bool, emptyUrl);
        if (emptyUrl) {
            // The urls are replaced in the text, so the pattern depends on the exporter writing
            // one space after the colon.
            const QByteArray json = QString::fromUtf8(ReadAll(out))
                                        .replace(QRegularExpression(QStringLiteral("\"url\": \"[^\"]*\"")),
                                                 QStringLiteral("\"url\": \"\""))
                                        .toUtf8();
            QFile f(out);
            // The file is closed at the end of this block, which brings the new text to disk
            // before the validator reads it.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(json) == json.size());
        }
        QString output;
        const int code =
            RunProgram(node, {validator, kSchemaDir + QStringLiteral("/schedule.schema.json"), out}, output);
        QFETCH(int, expected);
        QVERIFY2(code == expected, qPrintable(output));
        // Code 1 alone could have another cause, so the message must show that it was the format
        // "uri" that was refused.
        if (expected)
            QVERIFY2(output.contains(QStringLiteral("must match format \"uri\"")), qPrintable(output));
    }

    // khal, a calendar program, imports every event of that conference at the same instants.
    void khalImports()
    {
        const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
        if (khal.isEmpty())
            QSKIP("khal is not installed (scripts/install-deps.sh test installs it): no calendar program read the "
                  "iCalendar file");
        // khal gets a home of its own, so the test neither reads nor changes the calendars and
        // settings of whoever runs it.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // QFile does not create directories, so the one for the configuration must exist before
        // the file is opened.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config/khal")) && QDir(home.path()).mkpath(QStringLiteral("cal")));
        QFile config(home.filePath(QStringLiteral("config/khal/config")));
        // In the text written next, arg() fills %1 and %2 and leaves codes such as %H and %Y
        // alone, because it replaces numbered places.
        QVERIFY(config.open(QIODevice::WriteOnly));
        // Times listed in UTC, so that they compare with the other formats' instants.
        config.write(QStringLiteral("[calendars]\n[[conference]]\npath = %1\ntype = calendar\n[locale]\n"
                                    "timeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                    "datetimeformat = %Y-%m-%dT%H:%M\nlongdatetimeformat = %Y-%m-%dT%H:%M\n"
                                    "local_timezone = UTC\ndefault_timezone = UTC\n[sqlite]\npath = %2\n")
                         .arg(home.filePath(QStringLiteral("cal")), home.filePath(QStringLiteral("khal.db")))
                         .toUtf8());
        // Closing flushes the configuration, which khal reads in its own process.
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // An empty result means success. On failure the text is not empty even when khal prints
        // nothing, since errorString() falls back to a general message.
        auto run = [&](const QStringList& args, QString& out) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(khal, args);
            const bool done = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            out = QString::fromUtf8(p.readAllStandardOutput());
            return done ? QString() : QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        };
        QString out;
        // With --batch khal imports without asking for confirmation, which no one could answer
        // here.
        QString failure = run({QStringLiteral("import"), QStringLiteral("--batch"), QStringLiteral("-a"),
                               QStringLiteral("conference"), Path(QStringLiteral("clock.ics"))},
                              out);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // khal stores each event in a file of its own, so the number of files is the number of
        // events imported.
        QCOMPARE(QDir(home.filePath(QStringLiteral("cal"))).entryList(QDir::Files).size(), m_ClockJson.size());
        // The range covers both changes of the clocks. The empty day format leaves no date
        // headings between the events, and the blank lines are dropped when the output is split.
        failure = run({QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("{title}|{start}|{end}"),
                       QStringLiteral("--day-format"), QString(), QStringLiteral("2021-03-01"),
                       QStringLiteral("2021-11-30")},
                      out);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // An event over midnight (UTC) is listed under each of its days.
        QMap<QString, QStringList> listed;
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('|'));
            QCOMPARE(f.size(), 3);
            // A further listing of an event replaces the one before, so an event shown under two
            // days still counts once.
            listed[f[0]] = f.mid(1);
        }
        // QMap returns its keys sorted, so the two lists can be compared as they are.
        QCOMPARE(listed.keys(), m_ClockJson.keys());
        for (auto it = m_ClockJson.cbegin(); it != m_ClockJson.cend(); ++it) {
            // khal prints the times without an offset. They are parsed as local time first, and
            // setTimeZone then declares the same clock reading to be UTC without shifting it.
            auto utc = [](const QString& t) {
                QDateTime d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-ddTHH:mm"));
                d.setTimeZone(QTimeZone::utc());
                return d;
            };
            QCOMPARE(utc(listed[it.key()][0]), Instant(it->date));
            QCOMPARE(utc(listed[it.key()][1]), Instant(it->end));
        }
    }

    // The schedule XML says when its days begin: midnight unless --day-change names another time, and every event
    // that starts earlier on its day is named on stderr (the export still succeeds). The JSON, whose schema has no
    // such field, never carries it and warns of nothing.
    void dayChange_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("warning"); // stderr of the XML export
        QTest::newRow("midnight by default") << QStringList() << "00:00" << "";
        // The warning counts by the time entered, not the exported one: "Skipped Hour" is listed
        // at 02:30 although it is exported as 03:30. The events come in order of date and time.
        QTest::newRow("four in the morning")
            << QStringList{"--day-change", "04:00"} << "04:00"
            << "warning: 8 events start before the day change 04:00 (the earliest at 00:00), so viewer apps show "
               "them under the day before:\n"
               "  \"Whole Day\" 2021-03-27 00:00\n  \"Night Owls\" 2021-03-27 00:30\n"
               "  \"All Spring\" 2021-03-28 00:00\n  \"Across Spring\" 2021-03-28 01:30\n"
               "  \"Skipped Hour\" 2021-03-28 02:30\n  \"All Autumn\" 2021-10-31 00:00\n"
               "  \"Across Autumn\" 2021-10-31 01:30\n  \"Repeated Hour\" 2021-10-31 02:30\n";
        // "2:30" is accepted and written as "02:30". "Skipped Hour" and "Repeated Hour" start
        // exactly then and drop out of the warning, so the eight events become six.
        QTest::newRow("one-digit hour; a start at the day change is not before it")
            << QStringList{"--day-change", "2:30"} << "02:30"
            << "warning: 6 events start before the day change 02:30 (the earliest at 00:00), so viewer apps show "
               "them under the day before:\n"
               "  \"Whole Day\" 2021-03-27 00:00\n  \"Night Owls\" 2021-03-27 00:30\n"
               "  \"All Spring\" 2021-03-28 00:00\n  \"Across Spring\" 2021-03-28 01:30\n"
               "  \"All Autumn\" 2021-10-31 00:00\n  \"Across Autumn\" 2021-10-31 01:30\n";
    }
    void dayChange()
    {
        QFETCH(QStringList, options);
        const QStringList base{QStringLiteral("export"), Path(QStringLiteral("clock.db"))};
        const ToolRun xmlRun = RunAgendarium(base + QStringList{Path(QStringLiteral("dc.xml"))} + options);
        QCOMPARE(xmlRun.code, 0);
        // All of stderr is compared, so the default row with its empty text also shows that no
        // warning appears.
        QTEST(xmlRun.err, "warning");
        // The same options go to the JSON export, which must accept them and stay silent.
        const ToolRun jsonRun = RunAgendarium(base + QStringList{Path(QStringLiteral("dc.json"))} + options);
        QCOMPARE(jsonRun.code, 0);
        QCOMPARE(jsonRun.err, QString());
        QFETCH(QString, written);
        const QByteArray xml = ReadAll(Path(QStringLiteral("dc.xml")));
        QCOMPARE(xml.count("<day_change>"), 1);
        // The text includes the indentation and the line end; on a mismatch the first 600 bytes of
        // the file are shown.
        QVERIFY2(xml.contains("    <day_change>" + written.toUtf8() + "</day_change>\n"), xml.left(600).constData());
        QVERIFY(!ReadAll(Path(QStringLiteral("dc.json"))).contains("day_change"));
    }

    // lint lists a zero-length entry as a warning: it is exported as a point in time.
    void lintWarnsAboutZeroLength()
    {
        const ToolRun r = RunAgendarium({QStringLiteral("lint"), Path(QStringLiteral("clock.db"))});
        // Findings of these two levels leave the exit code at 0.
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("warning: Session \"Group Photo\" has no length: it starts and ends at 10:00\n"
                                       "info: Session \"Whole Day\" has no room\n"));
    }

    // The published schemas, when they are not at hand, are a skip and not a silent pass.
    void schemasPresent()
    {
        // The skip appears in the test report. If the XML schema is there without the JSON one,
        // the check below fails instead.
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
        // The lists are compared unsorted, so the order of the events must repeat as well as their
        // guids.
        QCOMPARE(IcsGuids(ReadAll(b)), IcsGuids(ReadAll(a)));
        // Two files that could not be read would give equal empty lists, which this check rules
        // out.
        QVERIFY(!IcsGuids(ReadAll(a)).isEmpty());
    }

    // What was left out is said on stderr; the export still succeeds.
    void warnsAboutLeftOvers()
    {
        const ToolRun r = RunAgendarium(
            {QStringLiteral("export"), Path(QStringLiteral("special.db")), Path(QStringLiteral("w.json"))});
        // Entries left out do not change the exit code, so a script learns of them from stderr
        // alone.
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
        // The codes separate the stages: 1 when the database does not load, 2 when the export
        // cannot be made or written, 64 when the arguments are wrong.
        QTest::newRow("database does not load") << QStringList{"%1/missing.db", "%1/old.xml"} << 1
                                                << "The database failed to load!";
        // demo.db is a regular file, so nothing can be created beneath it, not even by root; a
        // write-protected directory would not stop root.
        QTest::newRow("output under a regular file")
            << QStringList{"%1/demo.db", "%1/demo.db/out.xml"} << 2 << "The export could not be written!";
        QTest::newRow("unknown extension") << QStringList{"%1/demo.db", "%1/old.txt"} << 64 << "cannot tell the format";
        QTest::newRow("unknown format") << QStringList{"%1/demo.db", "%1/old.xml", "--format", "docx"} << 64
                                        << "unknown format: docx";
        // A value with path parts is refused as not being a name at all, with another message than
        // a well-formed name that no zone has, as in the next row.
        QTest::newRow("not a zone") << QStringList{"%1/demo.db", "%1/old.xml", "--tz", "../../etc/passwd"} << 64
                                    << "not a time zone name";
        QTest::newRow("unknown zone") << QStringList{"%1/demo.db", "%1/old.xml", "--tz", "Mars/Olympus_Mons"} << 64
                                      << "unknown time zone";
        QTest::newRow("XML without a day")
            << QStringList{"%1/empty.db", "%1/old.xml"} << 2
            << "The export could not be written!\nthe schedule XML needs at least one day";
        // The format has to be given because the extension .db names none; otherwise the run would
        // stop before it came to compare the two paths.
        QTest::newRow("output is the database")
            << QStringList{"%1/demo.db", "%1/demo.db", "--format", "json"} << 64
            << "%1/demo.db is the input file %1/demo.db; writing it would destroy what is read.";
        QTest::newRow("day change past the day") << QStringList{"%1/demo.db", "%1/old.xml", "--day-change", "24:00"}
                                                 << 64 << "not a time of day: 24:00";
        // The minutes are required even though the hour may have one digit, as "2:30" in
        // dayChange_data does.
        QTest::newRow("day change without minutes") << QStringList{"%1/demo.db", "%1/old.xml", "--day-change", "4"}
                                                    << 64 << "not a time of day: 4 (give --day-change as HH:MM";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        const QString old = Path(QStringLiteral("old.xml"));
        QFile f(old);
        // The old file is written anew for each row, so damage done in one row does not carry over
        // to the next.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
        f.close();
        QStringList full{QStringLiteral("export")};
        for (const QString& a : args)
            full << QString(a).replace(QStringLiteral("%1"), m_Dir.path());
        // The database is read before the run, because one row names it as the output and it must
        // come through unchanged.
        const QByteArray demo = ReadAll(Path(QStringLiteral("demo.db")));
        const ToolRun r = RunAgendarium(full);
        QTEST(r.code, "code");
        QFETCH(QString, err);
        err.replace(QStringLiteral("%1"), m_Dir.path());
        // The beginning of the message is compared, since what follows can depend on the system or
        // the path.
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        QCOMPARE(ReadAll(old), QByteArray("old content"));
        QCOMPARE(ReadAll(Path(QStringLiteral("demo.db"))), demo);
        // A failed export must also remove its temporary file. The directory is shared, so one
        // left behind by an earlier test would show up here too.
        QCOMPARE(QDir(m_Dir.path()).entryList({QStringLiteral("*.tmp*")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_export.moc"
