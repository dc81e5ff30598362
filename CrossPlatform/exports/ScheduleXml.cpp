// Schedule XML: <schedule> with the conference, then one <day> per date, its <room>s and their <event>s.

#include "exports/ExportText.h"
#include "exports/ExportZone.h"
#include "exports/ScheduleExport.h"

using namespace exporttext;

namespace {

// Works through the input once, character by character, so the ampersands it writes are not
// escaped again: "Q&A" becomes "Q&amp;A". Quotes are replaced too because the result is also used
// inside attribute values. Bytes of multi-byte characters fall to the default case and are copied.
std::string Escape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Only the value is escaped; the indent and the name are written as given, so they must be
// literals that are valid as they stand. An empty value still produces the element.
void Element(std::string& out, const char* indent, const char* name, const std::string& value)
{
    out += std::string(indent) + "<" + name + ">" + Escape(value) + "</" + name + ">\n";
}

// Writes the days with their rooms and events nested. Rooms are not collected first: the loop
// compares neighbouring events, so it relies on each day's events being ordered by room. If they
// were not, one room would be opened several times in a day.
std::string Days(const Programme& prog, const ScheduleExportOptions& options)
{
    std::string out;
    for (size_t d = 0; d < prog.days.size(); ++d) {
        const ProgrammeDay& day = prog.days[d];
        int64_t first, last;
        DaySpan(day, options.dayChange, first, last);
        out += "  <day index=\"" + std::to_string(d + 1) + "\" date=\"" + Date(day.midnight) + "\" start=\"" +
               DateTimeAt(first) + "\" end=\"" + DateTimeAt(last) + "\">\n";
        for (size_t k = 0; k < day.events.size(); ++k) {
            const ProgrammeEvent& e = day.events[k];
            // Opens a room at the first event and wherever the name differs from the event before.
            // For rooms A, A, B it opens at k = 0 and 2, and the matching test below closes at k =
            // 1 and 2. The test for k == 0 must come first, as it guards the access to k - 1.
            if (k == 0 || day.events[k - 1].room != e.room)
                out += "    <room name=\"" + Escape(e.room) + "\">\n";
            out += "      <event id=\"" + std::to_string(e.id) + "\" guid=\"" + e.guid + "\">\n";
            const char* in = "        ";
            const int64_t start = StartInstant(e);
            Element(out, in, "date", DateTimeAt(start));
            Element(out, in, "start", HourMinute(ZoneScope::LocalAtUtc(start)));
            Element(out, in, "duration", Duration(EventMinutes(e)));
            Element(out, in, "room", e.room);
            Element(out, in, "title", e.title);
            Element(out, in, "track", e.track);
            Element(out, in, "type", e.type);
            Element(out, in, "abstract", e.abstract);
            const std::string notes = Notes(e);
            // Description and link are left out when empty, whereas room, track and abstract are
            // written even without content.
            if (!notes.empty())
                Element(out, in, "description", notes);
            const std::string url = EventUrl(prog, e);
            if (!url.empty())
                Element(out, in, "url", url);
            out += std::string(in) + "<persons>\n";
            for (const ProgrammePerson& p : e.persons)
                out += std::string(in) + "  <person id=\"" + std::to_string(p.index) + "\" guid=\"" + p.guid + "\">" +
                       Escape(p.name) + "</person>\n";
            out += std::string(in) + "</persons>\n";
            out += "      </event>\n";
            // The last event closes its room in any case; testing that first also keeps k + 1
            // inside the vector.
            if (k + 1 == day.events.size() || day.events[k + 1].room != e.room)
                out += "    </room>\n";
        }
        out += "  </day>\n";
    }
    return out;
}

} // namespace

std::string ScheduleXmlText(const Programme& prog, const ScheduleExportOptions& options)
{
    // Rendered ahead of the header because the version element, which precedes the days, may be a
    // digest of this text.
    const std::string days = Days(prog, options);
    const std::string& zoneName = options.timeZone;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<schedule>\n";
    out += "  <generator name=\"agendarium\"/>\n";
    // The version comes from the caller's options and not from the prepared programme, so it is
    // cleaned here; XML 1.0 does not allow most control characters even when escaped.
    Element(out, "  ", "version", options.version.empty() ? ContentVersion(days) : CleanText(options.version));
    out += "  <conference>\n";
    Element(out, "    ", "title", prog.title);
    Element(out, "    ", "acronym", prog.acronym);
    // Guards front() and back(), which must not be called on an empty vector; without days the two
    // elements are absent and the count below is 0.
    if (!prog.days.empty()) {
        Element(out, "    ", "start", Date(prog.days.front().midnight));
        Element(out, "    ", "end", Date(prog.days.back().midnight));
    }
    Element(out, "    ", "days", std::to_string(prog.days.size()));
    // Not in the published schema, but written by the systems whose files the viewer apps read every day; without
    // it they begin each day at 04:00 and show earlier events under the day before.
    Element(out, "    ", "day_change", DayChangeText(options.dayChange));
    Element(out, "    ", "timeslot_duration", "00:05");
    // Any name that is set is written here, without the pattern test that the JSON writer applies.
    if (!zoneName.empty())
        Element(out, "    ", "time_zone_name", zoneName);
    for (const std::string& t : prog.tracks)
        out += "    <track name=\"" + Escape(t) + "\"/>\n";
    out += "  </conference>\n";
    out += days;
    out += "</schedule>\n";
    return out;
}
