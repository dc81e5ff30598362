// Schedule exports: what becomes an event, the times with their offsets, text that survives each format (read back
// by an independent parser), stable guids, and the refusal of time zone names that are not zones.
#include "ExportConference.h"
#include "exports/ExportText.h"
#include "exports/ExportZone.h"
#include "exports/Programme.h"
#include "exports/ScheduleExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

#include <map>
#include <set>

namespace {

// Passes the size along, so a zero byte inside the text does not cut it short. Bytes that are not
// valid UTF-8 decode to U+FFFD, which IcsLines relies on to notice a split character.
QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A failed export only prints a warning here and does not fail the test by itself. The caller
// notices through the text: the XML and JSON readers report an error on empty input, while the
// iCalendar reader just returns no events, so tests should also check the count or look up an
// event.
std::string Export(const ConferenceDB& db, ScheduleFormat format, const std::string& zone = "Europe/Berlin")
{
    ScheduleExportOptions options;
    options.timeZone = zone;
    // A constant instead of the clock, so that two runs are given the same input.
    options.now = 1318000000;
    ScheduleExportResult result;
    std::string error;
    if (!ExportSchedule(db, format, options, result, error))
        qWarning("export failed: %s", error.c_str());
    return result.text;
}

// What a reader of any format gets back for one event, keyed by guid.
struct ReadEvent
{
    // start keeps the notation of the format it came from, so expected values differ between the
    // formats.
    QString title, room, track, start, text; // text: the abstract (XML, JSON) or the description (iCalendar)
    QString url;
    // Stays empty for iCalendar, where ReadIcs finds the speakers only as part of the description
    // in text.
    QStringList persons;
};
using ReadEvents = std::map<QString, ReadEvent>;

// Walks the tokens once, with guid as the only state: it is empty outside an event element, so a
// title or url that belongs to the conference is not taken for an event's.
ReadEvents ReadXml(const std::string& text, QString& error)
{
    ReadEvents events;
    QXmlStreamReader xml(Q(text));
    QString guid;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Without this, elements after the event's end would still be written into that event.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("event"))
            guid.clear();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("event")) {
            guid = xml.attributes().value(QLatin1String("guid")).toString();
            // Creates the entry at once, so an event without any child elements is counted too.
            events[guid];
        } else if (!guid.isEmpty() && name != QLatin1String("persons")) {
            // The persons element is only a container and is stepped over, so that the loop
            // reaches each person inside it. Calling readElementText on it would raise an error,
            // since that call by default accepts no child elements; the same happens for another
            // container added to an event.
            ReadEvent& e = events[guid];
            const QString value = xml.readElementText();
            if (name == QLatin1String("title"))
                e.title = value;
            else if (name == QLatin1String("room"))
                e.room = value;
            else if (name == QLatin1String("track"))
                e.track = value;
            else if (name == QLatin1String("date"))
                e.start = value;
            else if (name == QLatin1String("abstract"))
                e.text = value;
            else if (name == QLatin1String("url"))
                e.url = value;
            else if (name == QLatin1String("person"))
                e.persons << value;
        }
    }
    // Covers text that is not well formed as well as errors raised by readElementText. The events
    // read up to that point are still returned.
    if (xml.hasError())
        error = xml.errorString();
    return events;
}

// Follows schedule, conference, days, rooms down to the events. A key that is absent yields an
// undefined value and then an empty array, so a wrong structure gives no events rather than an
// error, and only a check of the count or of an event shows it.
ReadEvents ReadJson(const std::string& text, QString& error)
{
    ReadEvents events;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &pe);
    if (pe.error != QJsonParseError::NoError) {
        error = pe.errorString();
        return events;
    }
    const QJsonArray days = doc[QLatin1String("schedule")][QLatin1String("conference")][QLatin1String("days")].toArray();
    for (const QJsonValue& day : days) {
        const QJsonObject rooms = day[QLatin1String("rooms")].toObject();
        // Rooms form an object, not an array: each key is a room's name and its value the list of
        // events held there.
        for (auto it = rooms.begin(); it != rooms.end(); ++it)
            for (const QJsonValue& ev : it.value().toArray()) {
                ReadEvent& e = events[ev[QLatin1String("guid")].toString()];
                e.title = ev[QLatin1String("title")].toString();
                e.room = ev[QLatin1String("room")].toString();
                e.track = ev[QLatin1String("track")].toString();
                e.start = ev[QLatin1String("date")].toString();
                e.text = ev[QLatin1String("abstract")].toString();
                e.url = ev[QLatin1String("url")].toString();
                for (const QJsonValue& p : ev[QLatin1String("persons")].toArray())
                    e.persons << p[QLatin1String("name")].toString();
                // The room is written twice, as the key and inside the event, and the two must
                // agree; reading just one of them would hide a difference.
                if (it.key() != e.room)
                    error = QStringLiteral("event under room %1 names room %2").arg(it.key(), e.room);
            }
    }
    return events;
}

// Content lines of an iCalendar text, unfolded; checks the line rules on the way.
QStringList IcsLines(const std::string& text, QString& error)
{
    // Errors do not end the loop, except for a last line without CRLF, and a later one overwrites
    // an earlier one. Callers should therefore take any text in error as a failure and not expect
    // the first cause.
    QStringList lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            error = QStringLiteral("a line without CRLF at the end");
            break;
        }
        const std::string physical = text.substr(pos, end - pos);
        // The limit counts bytes without the CRLF, not characters: an "ë" takes two of the 75.
        if (physical.size() > 75)
            error = QStringLiteral("a line of %1 octets").arg(physical.size());
        // The search above splits only at the pair CRLF, so a single CR or LF that slipped into a
        // value is still inside the line here.
        if (physical.find('\n') != std::string::npos || physical.find('\r') != std::string::npos)
            error = QStringLiteral("a bare line break");
        const QString decoded = Q(physical);
        // Each physical line is decoded before it is joined to the next. If a fold cuts a
        // character in two, both halves decode to U+FFFD and no longer encode back to the same
        // bytes. The second comparison lets a U+FFFD pass that the text really contains, written
        // as the bytes EF BF BD.
        if (decoded.toUtf8() != QByteArray::fromStdString(physical) || decoded.contains(QChar(0xFFFD)) !=
                                                                             (physical.find("\xEF\xBF\xBD") != std::string::npos))
            error = QStringLiteral("a fold inside a UTF-8 sequence");
        // Only the one leading space belongs to the fold; further spaces are content. The lines
        // "SUMMARY:ab" and " cd" join to "SUMMARY:abcd", and with two spaces before "cd" one of
        // them stays.
        if (!physical.empty() && physical[0] == ' ') {
            if (lines.isEmpty())
                error = QStringLiteral("a continuation first");
            else
                lines.back() += decoded.mid(1);
        } else {
            lines << decoded;
        }
        pos = end + 2;
    }
    return lines;
}

// Goes from left to right and consumes an escape as a pair. That order matters for an escaped
// backslash followed by n: the first two characters give one backslash and the n stays a letter,
// where replacing the newline escape first would break the line. A lone backslash at the end is
// kept as it is.
QString IcsUnescape(const QString& v)
{
    QString out;
    for (int k = 0; k < v.size(); ++k) {
        if (v[k] == QLatin1Char('\\') && k + 1 < v.size()) {
            ++k;
            out += (v[k] == QLatin1Char('n') || v[k] == QLatin1Char('N')) ? QChar(u'\n') : v[k];
        } else {
            out += v[k];
        }
    }
    return out;
}

// Collects the properties in current and stores them when the event ends, so UID may come before
// or after the others.
ReadEvents ReadIcs(const std::string& text, QString& error)
{
    ReadEvents events;
    ReadEvent current;
    QString uid;
    for (const QString& line : IcsLines(text, error)) {
        // The first colon ends the name and its parameters; later ones, as in a URL, stay in the
        // value. Parameters go after a semicolon, so name is the part before the first one.
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString head = line.left(colon), value = line.mid(colon + 1);
        const QString name = head.section(QLatin1Char(';'), 0, 0);
        if (line == QLatin1String("BEGIN:VEVENT")) {
            // Starting afresh also drops what was read before the event: a time zone block has
            // DTSTART lines of its own, which the branch below would otherwise leave in current.
            current = ReadEvent();
            uid.clear();
        } else if (line == QLatin1String("END:VEVENT")) {
            events[uid] = current;
        } else if (name == QLatin1String("UID")) {
            uid = value;
        } else if (name == QLatin1String("SUMMARY")) {
            current.title = IcsUnescape(value);
        } else if (name == QLatin1String("LOCATION")) {
            current.room = IcsUnescape(value);
        } else if (name == QLatin1String("CATEGORIES")) {
            current.track = IcsUnescape(value);
        } else if (name == QLatin1String("DTSTART")) {
            // Keeps everything after the name, parameters and colon included, so a test can tell a
            // time with a zone (";TZID=Europe/Berlin:20111024T093000") from a floating one
            // (":20111024T093000").
            current.start = line.mid(QStringLiteral("DTSTART").size());
        } else if (name == QLatin1String("DESCRIPTION")) {
            current.text = IcsUnescape(value);
        } else if (name == QLatin1String("URL")) {
            // Not unescaped, because a URL is a URI value in iCalendar and the backslash escapes
            // apply to text values only.
            current.url = value;
        }
    }
    return events;
}

ReadEvents Read(ScheduleFormat format, const std::string& text, QString& error)
{
    // There is no default branch, so that a compiler can warn here when a format is added. The
    // return after the switch serves values outside the enumeration and gives no events.
    switch (format) {
    case ScheduleFormat::Xml: return ReadXml(text, error);
    case ScheduleFormat::Json: return ReadJson(text, error);
    case ScheduleFormat::ICalendar: return ReadIcs(text, error);
    }
    return {};
}

// The result points into prog and is valid only while prog lives unchanged. Passing a temporary
// programme works only if the event is used within the same full expression, as the guid lookups
// in eventUrls and guidsAreStable do. An unknown id gives a null pointer.
const ProgrammeEvent* FindEvent(const Programme& prog, unsigned long id)
{
    for (const ProgrammeDay& d : prog.days)
        for (const ProgrammeEvent& e : d.events)
            if (e.id == id)
                return &e;
    return nullptr;
}

} // namespace

// Slots whose names end in _data supply the rows for the slot of the same name, which Qt Test runs
// once per row. The tests build their own database in each run, so no state passes from one row to
// the next.
class TestScheduleExport : public QObject
{
    Q_OBJECT

private slots:
    // Talks become events at their own times, sessions without talks span the session; persons, abstracts, rooms
    // and tracks come from the entries named in the mapping.
    void mapsEntriesToEvents_data()
    {
        // The ids are fixed by the sample conference: 2 and 4 are talks, 7 and 9 are sessions. The
        // other tests look up the same events by these numbers.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("otherRooms");
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("abstract");
        QTest::addColumn<int>("start"); // minutes after the midnight of the conference's first date
        QTest::addColumn<int>("duration");

        QTest::newRow("paper talk: the paper's abstract, the talk's time, the other room noted")
            << 2 << Q(kSpecialTitleExported) << "Paper Talks" << "Main & <Track>" << "Hall A" << "Hall B; C"
            << "Ada Quill, Jo O'Neil & <Co>" << Q(kSpecialAbstractExported) << 570 << 30;
        // 1380 is 23:00 and 120 minutes lead to 1:00 on the next day. The event stays on the day
        // it starts on, and its duration is not cut at midnight.
        QTest::newRow("invited talk past midnight") << 4 << "Late Talk" << "Keynote" << "Main & <Track>" << "Hall B; C"
                                                    << "" << Q("Zoë Ünal") << "Until after midnight." << 1380 << 120;
        QTest::newRow("panel: panelists, then organizers, each once; no room")
            << 7 << "Panel & Friends" << "Panel" << "Main & <Track>" << "" << "" << Q("Zoë Ünal, Org Anizer")
            << "What the panel, says" << 840 << 60;
        // The later date is seven days after the first, so 10:00 there is 7 * 1440 + 600 = 10680
        // minutes.
        QTest::newRow("poster session on the later date") << 9 << "Posters" << "Poster Session" << "Posters" << "Hall A"
                                                          << "" << "" << "" << 7 * 1440 + 600 << 120;
    }
    void mapsEntriesToEvents()
    {
        QFETCH(int, id);
        ConferenceDB db;
        BuildExportConference(db);
        const Programme prog = BuildProgramme(db);
        const ProgrammeEvent* e = FindEvent(prog, static_cast<unsigned long>(id));
        // Has to come before the comparisons, which dereference e.
        QVERIFY(e);
        QTEST(Q(e->title), "title");
        QTEST(Q(e->type), "type");
        QTEST(Q(e->track), "track");
        QTEST(Q(e->room), "room");
        QStringList persons;
        for (const ProgrammePerson& p : e->persons)
            persons << Q(p.name);
        // Joined into one string, so the comparison covers the order of the persons as well as
        // their names.
        QTEST(persons.join(QStringLiteral(", ")), "persons");
        QStringList others;
        for (const std::string& r : e->otherRooms)
            others << Q(r);
        QTEST(others.join(QStringLiteral(", ")), "otherRooms");
        QTEST(Q(e->abstract), "abstract");
        // Event times are seconds of local time with no zone in them: BuildProgramme is given
        // none. For event 2 the difference to midnight is 34200 seconds, which is 570 minutes or
        // 9:30.
        QTEST(static_cast<int>((e->start - DaysFromCivil(2011, 10, 24) * 86400) / 60), "start");
        QTEST(e->duration, "duration");
    }

    // Days in date order with equal dates merged; what reaches no usable day is counted, not exported.
    void daysAndLeftOvers()
    {
        ConferenceDB db;
        BuildExportConference(db);
        const Programme prog = BuildProgramme(db);
        // The sample also has a day whose date does not exist. It is no third day here and turns
        // up in the warning instead.
        QCOMPARE(prog.days.size(), size_t(2));
        QCOMPARE(prog.days[0].day, 24u);
        QCOMPARE(prog.days[1].day, 31u);
        QCOMPARE(prog.days[0].events.size(), size_t(3));
        QCOMPARE(prog.days[1].events.size(), size_t(1));
        QCOMPARE(prog.acronym, std::string("orr11"));

        ScheduleExportOptions options;
        ScheduleExportResult result;
        std::string error;
        QVERIFY(ExportSchedule(db, ScheduleFormat::Xml, options, result, error));
        // The three events of the first day and the one of the second; what the warning lists is
        // not part of this number.
        QCOMPARE(result.events, size_t(4));
        // Compares the whole text, so it also pins the singular forms and that days are counted in
        // a sentence of their own.
        QCOMPARE(Q(UnscheduledWarning(result)),
                 QStringLiteral("Not exported, because they are on no day: 1 session, 1 talk. Not exported, because "
                                "the date does not exist: 1 day."));
    }

    // Every format read back by its own parser gives the texts of the database (cleaned of what no format may
    // hold), the room, the track and the start with the zone's offset on each side of the change of the clocks.
    void textAndTimesSurvive_data()
    {
        // An int rather than the enumeration, because a column's type must be known to Qt's
        // meta-type system; the test casts it back.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("firstStart");
        QTest::addColumn<QString>("laterStart");
        // The clocks in Berlin went back on 30 October 2011, between the two dates. One offset
        // applied to the whole export would get one of the two starts wrong.
        QTest::newRow("xml") << int(ScheduleFormat::Xml) << "2011-10-24T09:30:00+02:00" << "2011-10-31T10:00:00+01:00";
        QTest::newRow("json") << int(ScheduleFormat::Json) << "2011-10-24T09:30:00+02:00"
                              << "2011-10-31T10:00:00+01:00";
        // iCalendar names the zone and gives the local digits, leaving the offset to the zone's
        // block, so both starts look alike apart from date and time.
        QTest::newRow("ics") << int(ScheduleFormat::ICalendar) << ";TZID=Europe/Berlin:20111024T093000"
                             << ";TZID=Europe/Berlin:20111031T100000";
    }
    void textAndTimesSurvive()
    {
        QFETCH(int, format);
        ConferenceDB db;
        BuildExportConference(db);
        const Programme prog = BuildProgramme(db);
        QString error;
        const std::string text = Export(db, ScheduleFormat(format));
        const ReadEvents events = Read(ScheduleFormat(format), text, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The events are keyed by guid, so two events sharing one would collapse and give fewer
        // than four.
        QCOMPARE(events.size(), size_t(4));

        const ReadEvent& talk = events.at(Q(FindEvent(prog, 2)->guid));
        QCOMPARE(talk.title, Q(kSpecialTitleExported));
        QCOMPARE(talk.room, QStringLiteral("Hall A"));
        QCOMPARE(talk.track, QStringLiteral("Main & <Track>"));
        // Only the beginning is compared, because the iCalendar description continues after the
        // abstract, with the speakers for one.
        QVERIFY2(talk.text.startsWith(Q(kSpecialAbstractExported)), qPrintable(talk.text));
        if (format == int(ScheduleFormat::ICalendar)) {
            QVERIFY2(talk.text.contains(QStringLiteral("Speakers: Ada Quill, Jo O'Neil & <Co>")), qPrintable(talk.text));
            // The reader above would also take these unescaped; a strict one splits values at them.
            QVERIFY(text.find("\r\nLOCATION:Hall B\\; C\r\n") != std::string::npos);
            // Searched in the raw text, before unfolding. The string is 61 octets long and starts
            // its line, so it fits below the limit of 75 and need not be folded. It shows the
            // escapes for semicolon, comma, backslash and newline, while quotes and angle brackets
            // stay as they are.
            QVERIFY(text.find("DESCRIPTION:Gears & <wheels> \"quoted\" 'single'\\; a\\, b\\\\c\\nZo") !=
                    std::string::npos);
        } else
            QCOMPARE(talk.persons, QStringList({QStringLiteral("Ada Quill"), QStringLiteral("Jo O'Neil & <Co>")}));
        // QTEST compares with the column of the current row, so the same line serves the offset
        // notation and the TZID notation.
        QTEST(talk.start, "firstStart");
        QTEST(events.at(Q(FindEvent(prog, 9)->guid)).start, "laterStart");
        QCOMPARE(events.at(Q(FindEvent(prog, 4)->guid)).room, QStringLiteral("Hall B; C"));
    }

    // Every event's link, read back from each format: its own (a paper's page, else its session's), else the
    // conference's page with a fragment naming the event; the JSON, which requires one, names the event by its
    // guid when there is neither. Links that are no URI are passed over.
    void eventUrls_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("webPage");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("url"); // "urn" for the JSON's guid URN
        const std::pair<const char*, ScheduleFormat> formats[] = {
            {"xml", ScheduleFormat::Xml}, {"json", ScheduleFormat::Json}, {"ics", ScheduleFormat::ICalendar}};
        // Has a fragment of its own, which must give way to the event's fragment: a URI can hold
        // only one.
        const QString page = QStringLiteral("https://example.org/orr11/#programme");
        // Each pass adds six rows for one format, with the format's name in front so that the row
        // names stay distinct.
        for (const auto& [name, f] : formats) {
            const bool json = f == ScheduleFormat::Json;
            QTest::addRow("%s: a paper talk, its paper's page", name)
                << int(f) << page << 2 << "https://example.org/papers/one";
            QTest::addRow("%s: a talk without one, its session's link", name)
                << int(f) << page << 4 << "http://example.org/evening";
            // The fragment consists of the acronym, the event's id and its title in lower case,
            // with what stands between the words reduced to a hyphen: "Panel & Friends" becomes
            // "panel-friends".
            QTest::addRow("%s: a session without one, the conference page", name)
                << int(f) << page << 7 << "https://example.org/orr11/#orr11-7-panel-friends";
            QTest::addRow("%s: a link with a space, the conference page", name)
                << int(f) << page << 9 << "https://example.org/orr11/#orr11-9-posters";
            // With no page to point at, XML and iCalendar must carry no link, which reads back as
            // an empty string; only JSON falls back to the URN.
            QTest::addRow("%s: no conference page", name) << int(f) << "" << 7 << (json ? "urn" : "");
            QTest::addRow("%s: a conference page that is no URI", name)
                << int(f) << "www.example.org" << 9 << (json ? "urn" : "");
        }
    }
    void eventUrls()
    {
        QFETCH(int, format);
        QFETCH(QString, webPage);
        QFETCH(int, id);
        QFETCH(QString, url);
        ConferenceDB db;
        BuildExportConference(db);
        // Set before the programme is built and exported, since the links are made from it.
        db.m_WebpageURL = webPage.toStdString();
        // The guid comes from a programme built here, while Export works on the database anew. The
        // lookup below therefore also needs both to give the event the same guid. It is copied out
        // before the temporary programme goes away.
        const std::string guid = FindEvent(BuildProgramme(db), static_cast<unsigned long>(id))->guid;
        QString error;
        const ReadEvents events = Read(ScheduleFormat(format), Export(db, ScheduleFormat(format)), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The rows cannot know the guid, so "urn" stands for it there and is expanded only here.
        QCOMPARE(events.at(Q(guid)).url, url == QLatin1String("urn") ? QStringLiteral("urn:uuid:") + Q(guid) : url);
    }

    // What passes for a web address: an absolute http(s) URI that a strict reader (the schemas' "uri" format)
    // accepts; anything else would make the JSON invalid.
    void httpUris_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("uri");
        // A valid percent escape such as %2F passes, in contrast to "%zz" below, which is not
        // followed by two hexadecimal digits.
        QTest::newRow("path, query, fragment") << "https://example.org/a/b?c=d&e=%2F#f" << true;
        QTest::newRow("user, port") << "http://user@example.org:8080/" << true;
        QTest::newRow("host only") << "https://example.org" << true;
        QTest::newRow("no scheme") << "www.example.org" << false;
        QTest::newRow("other scheme") << "ftp://example.org/" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // Three slashes leave the host between the second and the third empty, so a correct scheme
        // alone is not enough.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("space") << "https://example.org/a b" << false;
        QTest::newRow("quote") << "https://example.org/\"x\"" << false;
        QTest::newRow("braces") << "https://example.org/{id}" << false;
        // A URI consists of ASCII characters only; the same address with the last letter written
        // as %C3%A9 would have the required form.
        QTest::newRow("raw non-ASCII") << Q("https://example.org/caf\xC3\xA9") << false;
        QTest::newRow("bad escape") << "https://example.org/%zz" << false;
        QTest::newRow("port not a number") << "https://example.org:80a/" << false;
        QTest::newRow("two fragments") << "https://example.org/#a#b" << false;
    }
    void httpUris()
    {
        QFETCH(QString, text);
        QTEST(IsHttpUri(text.toStdString()), "uri");
    }

    // Rooms of one name are told apart by their building, then their floor, in every format; unique names stay as
    // they are.
    void roomsOfOneName()
    {
        ConferenceDB db;
        db.m_ShortName = "Rooms";
        // Two floors in one building and a floor of the same name in the other, so that the
        // floor's name alone would not tell all rooms apart.
        Building main("Main", {0, 0}, {Floorplan{"Ground", "g.png", 0.1f}, Floorplan{"First", "f.png", 0.1f}});
        db.m_Buildings.AddEntry(main);
        Building annex("Annex", {0, 0}, {Floorplan{"Ground", "g.png", 0.1f}});
        db.m_Buildings.AddEntry(annex);
        // Each entry is a name, then the building and the number of the floor in it, counted from
        // 0.
        const std::pair<const char*, std::pair<const Building*, unsigned long>> rooms[] = {
            {"Aula", {&main, 0}}, {"Lab", {&main, 0}}, {"Lab", {&annex, 0}}, {"Studio", {&main, 0}},
            {"Studio", {&main, 1}}};
        std::vector<index_t> sessions;
        for (const auto& [name, where] : rooms) {
            Room room(name, where.second, *where.first, 0.5f, 0.5f);
            // Sessions start an hour apart and last 30 minutes: 600 to 630, 660 to 690 and so on.
            // Their order by time is thus the order of the list above.
            Session s(std::string("In ") + name, 600 + int(sessions.size()) * 60, 630 + int(sessions.size()) * 60,
                      "Session");
            s.m_Rooms = {db.m_Rooms.AddEntry(room)};
            sessions.push_back(db.m_Sessions.AddEntry(s));
        }
        Track track("Main", sessions);
        WorkDay day(1, 6, 2021, {db.m_Tracks.AddEntry(track)});
        db.m_Days.AddEntry(day);

        // "Aula" is unique and stays bare. The two "Lab" rooms differ by building, so that is
        // enough. Both "Studio" rooms are in Main, so the floor is needed too.
        const std::vector<std::string> expected{"Aula", "Lab, Main", "Lab, Annex", "Studio, Main, Ground",
                                                "Studio, Main, First"};
        const Programme prog = BuildProgramme(db);
        QCOMPARE(prog.rooms, expected);
        for (ScheduleFormat f : {ScheduleFormat::Xml, ScheduleFormat::Json, ScheduleFormat::ICalendar}) {
            QString error;
            const ReadEvents events = Read(f, Export(db, f), error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QSet<QString> read;
            for (const auto& [guid, e] : events)
                read.insert(e.room);
            // Five different names were read and each of the five expected ones is among them, so
            // no other name can occur.
            QCOMPARE(read.size(), 5);
            for (const std::string& name : expected)
                QVERIFY2(read.contains(Q(name)), name.c_str());
        }
    }

    void offsetsOfZones_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("local"); // yyyy-MM-dd HH:mm
        QTest::addColumn<QString>("offset");
        QTest::newRow("summer time") << "Europe/Berlin" << "2011-07-01 12:00" << "+02:00";
        QTest::newRow("winter time") << "Europe/Berlin" << "2011-12-01 12:00" << "+01:00";
        // On that night the clocks went from 2:00 straight to 3:00, so 2:30 never occurred; the
        // offset still in force before the change is taken.
        QTest::newRow("skipped hour takes the offset before") << "Europe/Berlin" << "2011-03-27 02:30" << "+01:00";
        // The clocks went back from 3:00 to 2:00, so 2:30 came twice, first with +02:00 and an
        // hour later with +01:00.
        QTest::newRow("repeated hour takes its first occurrence") << "Europe/Berlin" << "2011-10-30 02:30" << "+02:00";
        QTest::newRow("west of Greenwich") << "America/New_York" << "2011-10-24 09:30" << "-04:00";
        QTest::newRow("half hours") << "Asia/Kolkata" << "2011-10-24 09:30" << "+05:30";
        QTest::newRow("UTC") << "UTC" << "2011-10-24 09:30" << "+00:00";
    }
    void offsetsOfZones()
    {
        QFETCH(QString, zone);
        QFETCH(QString, local);
        // OffsetOfLocal is static and gets no zone passed in, so it depends on the one installed
        // here. The scope has to stay alive until the last such call.
        ZoneScope scope;
        std::string error;
        QVERIFY2(scope.Install(zone.toStdString(), error), error.c_str());
        const QDateTime t = QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
        // Turns date and time into seconds as they are read off the clock, with 86400 to every day
        // and no offset applied. The zone's functions expect this form, the same as in
        // ProgrammeEvent::start.
        const int64_t seconds = DaysFromCivil(t.date().year(), unsigned(t.date().month()), unsigned(t.date().day())) *
                                    86400 +
                                t.time().msecsSinceStartOfDay() / 1000;
        const int offset = ZoneScope::OffsetOfLocal(seconds);
        // The sign is written apart from the digits, which are taken from the absolute value:
        // -14400 gives "-04:00", 19800 gives "+05:30", and 0 counts as positive.
        QTEST(QStringLiteral("%1%2:%3")
                  .arg(offset < 0 ? '-' : '+')
                  .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                  .arg(std::abs(offset) / 60 % 60, 2, 10, QLatin1Char('0')),
              "offset");
    }

    // Names that are not zones never reach the file system as a path nor the C library as a rule text; the
    // export refuses them and the process's zone stays as it was.
    void refusesWhatIsNotAZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::newRow("parent directory") << "../../../etc/passwd";
        QTest::newRow("absolute path") << "/etc/localtime";
        QTest::newRow("hidden component") << "Europe/.Berlin";
        // A rule in the POSIX notation, which the C library would accept as a value of TZ. It has
        // to be refused all the same, because it is no zone's name.
        QTest::newRow("rule text") << "CET-1CEST,M3.5.0,M10.5.0/3";
        QTest::newRow("no such zone") << "Europe/Atlantis";
        // The zone database has a directory of this name, so it is not enough that the path
        // exists.
        QTest::newRow("a directory") << "Europe";
        QTest::newRow("trailing slash") << "Europe/Berlin/";
    }
    void refusesWhatIsNotAZone()
    {
        QFETCH(QString, zone);
        const QByteArray before = qgetenv("TZ");
        // qgetenv returns an empty array for a variable that is unset as well as for one that is
        // empty, so being set is recorded separately.
        const bool hadTz = qEnvironmentVariableIsSet("TZ");
        ConferenceDB db;
        BuildExportConference(db);
        ScheduleExportOptions options;
        options.timeZone = zone.toStdString();
        ScheduleExportResult result;
        std::string error;
        QVERIFY(!ExportSchedule(db, ScheduleFormat::Xml, options, result, error));
        QVERIFY(!error.empty());
        // A refusal must leave no partial text that a caller could write to a file.
        QVERIFY(result.text.empty());
        QCOMPARE(qEnvironmentVariableIsSet("TZ"), hadTz);
        QCOMPARE(qgetenv("TZ"), before);
    }

    // Local times of the database as instants, by one rule: a skipped time moves forward by the gap, a repeated one
    // is its first occurrence (and is known to be repeated, so that iCalendar can write it in UTC).
    void localTimesAsInstants_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("local"); // yyyy-MM-dd HH:mm
        QTest::addColumn<QString>("instant");
        QTest::addColumn<bool>("repeated");
        // The offset before the gap is +01:00, so 2:30 is taken as 1:30 UTC, which the clock shows
        // as 3:30 with +02:00.
        QTest::newRow("skipped hour") << "Europe/Berlin" << "2021-03-28 02:30" << "2021-03-28T03:30:00+02:00" << false;
        QTest::newRow("first skipped minute") << "Europe/Berlin" << "2021-03-28 02:00" << "2021-03-28T03:00:00+02:00"
                                              << false;
        QTest::newRow("repeated hour") << "Europe/Berlin" << "2021-10-31 02:30" << "2021-10-31T02:30:00+02:00" << true;
        QTest::newRow("first repeated minute") << "Europe/Berlin" << "2021-10-31 02:00" << "2021-10-31T02:00:00+02:00"
                                               << true;
        // The repeated stretch runs from 2:00 up to but not including 3:00, so this is the first
        // minute that is unambiguous again.
        QTest::newRow("after the repeated hour") << "Europe/Berlin" << "2021-10-31 03:00"
                                                 << "2021-10-31T03:00:00+01:00" << false;
        // Here the clocks move by only 30 minutes, from 2:00 to 2:30, so 2:15 becomes 2:45. Code
        // that assumes a gap of a full hour fails on this row.
        QTest::newRow("half an hour skipped") << "Australia/Lord_Howe" << "2021-10-03 02:15"
                                              << "2021-10-03T02:45:00+11:00" << false;
        // The clocks go back from 2:00 to 1:30, so only the second half of that hour is repeated.
        QTest::newRow("half an hour repeated") << "Australia/Lord_Howe" << "2021-04-04 01:45"
                                               << "2021-04-04T01:45:00+11:00" << true;
        // The gap runs from 0:00 to 1:00, so the day has no midnight; this catches code that finds
        // a day's start by converting 0:00.
        QTest::newRow("midnight skipped") << "America/Santiago" << "2021-09-05 00:30" << "2021-09-05T01:30:00-03:00"
                                          << false;
        QTest::newRow("ordinary time") << "Europe/Berlin" << "2021-07-01 12:00" << "2021-07-01T12:00:00+02:00" << false;
    }
    void localTimesAsInstants()
    {
        QFETCH(QString, zone);
        QFETCH(QString, local);
        ZoneScope scope;
        std::string error;
        QVERIFY2(scope.Install(zone.toStdString(), error), error.c_str());
        const QDateTime t = QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
        const int64_t seconds = DaysFromCivil(t.date().year(), unsigned(t.date().month()), unsigned(t.date().day())) *
                                    86400 +
                                t.time().msecsSinceStartOfDay() / 1000;
        // DateTimeAt writes the instant with an offset, so this one comparison checks both the
        // moment and the offset in force after the shift.
        QTEST(Q(exporttext::DateTimeAt(ZoneScope::InstantOfLocal(seconds))), "instant");
        QTEST(ZoneScope::IsRepeatedLocal(seconds), "repeated");
    }

    // iCalendar has a time zone block for the zone used, also with no event to place; without a zone, floating
    // local times and no block.
    void iCalendarZones_data()
    {
        QTest::addColumn<bool>("empty"); // a database without days
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        // The line breaks on both sides pin the whole line: no parameter before the colon and no Z
        // after the digits. "TZID" must not occur anywhere, so there is no block either.
        QTest::newRow("no zone: floating times") << false << "" << "\r\nDTSTART:20111024T093000\r\n" << "TZID";
        // The date is part of the forbidden text because the zone's block has DTSTART lines
        // without TZID itself; only an event's start on that day would match.
        QTest::newRow("zone: its block and its times")
            << false << "Europe/Berlin" << "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n" << "\r\nDTSTART:20111024";
        QTest::newRow("zone, no day: its block") << true << "Europe/Berlin" << "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                                                 << "BEGIN:VEVENT";
    }
    void iCalendarZones()
    {
        QFETCH(bool, empty);
        QFETCH(QString, zone);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        ConferenceDB db;
        // An empty database has no events, which leaves only the calendar's frame and the zone's
        // block to look at.
        if (!empty)
            BuildExportConference(db);
        const QString ics = Q(Export(db, ScheduleFormat::ICalendar, zone.toStdString()));
        QVERIFY2(ics.contains(present), qPrintable(ics));
        QVERIFY2(!ics.contains(absent), qPrintable(ics));
    }

    // Ids and guids are unique, guids are UUIDs, and both stay the same when the database grows or is exported
    // again; another conference gets other guids.
    void guidsAreStable()
    {
        ConferenceDB db;
        BuildExportConference(db);
        const Programme first = BuildProgramme(db);
        std::set<std::string> guids;
        std::set<unsigned long> ids;
        // The 3 that opens the third group is the UUID version for identifiers derived from a name
        // by hashing, and the fourth group begins with the variant. Random identifiers have
        // version 4 and would differ between exports.
        const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-3[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        for (const ProgrammeDay& d : first.days)
            for (const ProgrammeEvent& e : d.events) {
                QVERIFY2(uuid.match(Q(e.guid)).hasMatch(), e.guid.c_str());
                guids.insert(e.guid);
                ids.insert(e.id);
            }
        // Sets drop duplicates, so four entries mean that the four events share no id and no guid.
        QCOMPARE(guids.size(), size_t(4));
        QCOMPARE(ids.size(), size_t(4));

        // A talk added to the first session: the events that were there keep their ids and guids.
        InvitedTalk extra("Extra", 620, 640, "");
        // Adding the talk gives it its index, which GetIndex reads when the talk is put into the
        // session.
        db.m_Talks.AddEntry(extra);
        // Goes to the front of the list and not to its end, so that the positions of the talks
        // behind it change. Ids or guids derived from a position would then no longer match.
        static_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(1))->m_Talks.insert(
            static_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(1))->m_Talks.begin(), extra.GetIndex());
        const Programme second = BuildProgramme(db);
        for (unsigned long id : ids) {
            // Must come first: the comparison dereferences the result, which is null if the id is
            // gone.
            QVERIFY(FindEvent(second, id));
            QCOMPARE(FindEvent(second, id)->guid, FindEvent(first, id)->guid);
        }

        ConferenceDB other;
        BuildExportConference(other, "Other '12");
        // The same event of the same sample under another conference name, so the guid has to
        // depend on more than the event's id.
        QVERIFY(FindEvent(BuildProgramme(other), 2)->guid != FindEvent(first, 2)->guid);
    }

    void acronyms_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("acronym");
        QTest::newRow("quote and space dropped") << "Orr '11" << "orr11";
        QTest::newRow("hyphen dropped") << "CHI-2011" << "chi2011";
        // Two letters are too few, so "conf" is appended to what is left of the name.
        QTest::newRow("too short") << "UK" << "ukconf";
        // No character of the name can be used, so the whole word stands in and the acronym is
        // never empty.
        QTest::newRow("nothing usable") << Q("日本") << "conference";
    }
    void acronyms()
    {
        QFETCH(QString, shortName);
        QTEST(Q(MakeAcronym(shortName.toStdString())), "acronym");
    }
};

// Creates a QCoreApplication and no GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestScheduleExport)
#include "tst_scheduleexport.moc"
