// Schedule JSON: {"schedule": {"version", "conference": {..., "rooms", "tracks", "days": [...]}}}, each day's
// events grouped by room name.

#include "exports/ExportText.h"
#include "exports/ExportZone.h"
#include "exports/ScheduleExport.h"

#include <algorithm>
#include <cstdio>

using namespace exporttext;

namespace {

// A JSON string literal; the text is already valid UTF-8 (CleanText), so only quotes, backslashes and
// control characters need escaping.
std::string Str(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // pass the `< 0x20` test below; as unsigned values they are 0x80 or more and are copied
        // unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The schema's pattern for zone names; other valid names are left out rather than failing validation.
bool SchemaZoneName(const std::string& z)
{
    if (z == "UTC")
        return true;
    // Reads one capital followed by at least one small letter, starting at `i`. It moves `i` past
    // the word only on success, so the caller can go on from there.
    auto word = [&](size_t& i) {
        if (i >= z.size() || z[i] < 'A' || z[i] > 'Z')
            return false;
        size_t j = i + 1;
        while (j < z.size() && z[j] >= 'a' && z[j] <= 'z')
            ++j;
        if (j == i + 1)
            return false;
        i = j;
        return true;
    };
    size_t i = 0;
    // The order of the operands matters: the first word leaves `i` at the slash, the size test
    // guards the access, and `i++` steps over the slash for the second word. With "Europe/Berlin",
    // `i` goes from 0 to 6, to 7, to 13. "Etc/GMT" fails because no small letter follows the G,
    // and an empty name fails in the first word.
    return word(i) && i < z.size() && z[i++] == '/' && word(i);
}

// Builds one event object on a single line; Days adds the line breaks and indentation between
// events. Each text value goes through Str, while the ids are written as bare numbers.
std::string Event(const Programme& prog, const ProgrammeEvent& e)
{
    const std::string notes = Notes(e);
    std::string o = "{";
    o += "\"guid\": " + Str(e.guid);
    o += ", \"id\": " + std::to_string(e.id);
    const int64_t start = StartInstant(e);
    o += ", \"date\": " + Str(DateTimeAt(start));
    // The clock time is converted back from the same instant that `date` is written from, rather
    // than taken from e.start, so the two fields describe one moment.
    o += ", \"start\": " + Str(HourMinute(ZoneScope::LocalAtUtc(start)));
    o += ", \"end\": " + Str(DateTimeAt(EndInstant(e)));
    o += ", \"duration\": " + Str(Duration(EventMinutes(e)));
    o += ", \"room\": " + Str(e.room);
    o += ", \"slug\": " + Str(Slug(prog.acronym, e));
    // The schema requires a URI here; an event with no page of its own nor the conference's is named by its guid.
    const std::string url = EventUrl(prog, e);
    o += ", \"url\": " + Str(url.empty() ? "urn:uuid:" + e.guid : url);
    o += ", \"title\": " + Str(e.title);
    o += ", \"subtitle\": null";
    o += ", \"track\": " + Str(e.track);
    o += ", \"type\": " + Str(e.type);
    o += ", \"language\": null";
    o += ", \"abstract\": " + Str(e.abstract);
    // Without notes the key stays and its value is a JSON null, not an empty string.
    o += ", \"description\": " + (notes.empty() ? std::string("null") : Str(notes));
    o += ", \"persons\": [";
    for (size_t k = 0; k < e.persons.size(); ++k) {
        const ProgrammePerson& p = e.persons[k];
        // The std::string around the literal is needed: the separator before it is a plain
        // character pointer, and two of those cannot be added.
        o += (k ? ", " : "") + std::string("{\"id\": ") + std::to_string(p.index) + ", \"guid\": " + Str(p.guid) +
             ", \"name\": " + Str(p.name) + "}";
    }
    o += "], \"links\": []}";
    return o;
}

// Returns the array of days. The text is placed in the document as it stands and is also the input
// of the version digest, so a change to its layout changes the digest as well.
std::string Days(const Programme& prog, const ScheduleExportOptions& options)
{
    std::string out = "[";
    for (size_t d = 0; d < prog.days.size(); ++d) {
        const ProgrammeDay& day = prog.days[d];
        int64_t first, last;
        DaySpan(day, options.dayChange, first, last);
        // A list of pairs rather than a map keeps the rooms in the order in which the day's events
        // first name them. The pointers refer to events inside `prog`, which is not modified while
        // they are in use.
        std::vector<std::pair<std::string, std::vector<const ProgrammeEvent*>>> rooms;
        for (size_t k = 0; k < day.events.size(); ++k) {
            const ProgrammeEvent& e = day.events[k];
            // Looking the name up among all rooms so far gives each name one key in the day's
            // object, even if its events were not adjacent. An event without a room is filed under
            // the empty name.
            auto it = std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.first == e.room; });
            if (it == rooms.end())
                it = rooms.insert(rooms.end(), {e.room, {}});
            // `it` was reassigned from insert above, since inserting may reallocate the vector and
            // invalidate the old iterator.
            it->second.push_back(&e);
        }
        out += d ? ",\n      " : "\n      ";
        out += "{\"index\": " + std::to_string(d + 1) + ", \"date\": " + Str(Date(day.midnight)) +
               ", \"day_start\": " + Str(DateTimeAt(first)) + ", \"day_end\": " + Str(DateTimeAt(last)) +
               ", \"rooms\": {";
        for (size_t r = 0; r < rooms.size(); ++r) {
            out += (r ? ",\n        " : "\n        ") + Str(rooms[r].first) + ": [";
            for (size_t k = 0; k < rooms[r].second.size(); ++k)
                out += (k ? ",\n          " : "\n          ") + Event(prog, *rooms[r].second[k]);
            out += "]";
        }
        out += "}}";
    }
    return out + "]";
}

} // namespace

// The schema allows no further field in the conference, so the day change is not written: JSON readers place
// events by their dated `date`.
std::string ScheduleJsonText(const Programme& prog, const ScheduleExportOptions& options)
{
    // Rendered before the header because the version, written near the top, may be computed from
    // this text.
    const std::string days = Days(prog, options);
    const std::string& zoneName = options.timeZone;
    std::string out = "{\n  \"$schema\": \"https://c3voc.de/schedule/schema.json\",\n";
    out += "  \"generator\": {\"name\": \"agendarium\"},\n";
    out += "  \"schedule\": {\n    \"version\": " + Str(options.version.empty() ? ContentVersion(days) : options.version) + ",\n    \"conference\": {\n";
    out += "      \"acronym\": " + Str(prog.acronym) + ",\n";
    out += "      \"title\": " + Str(prog.title) + ",\n";
    // front() and back() need at least one day. With none, both keys are still written, as empty
    // strings, and the document goes on with a count of 0.
    if (!prog.days.empty()) {
        out += "      \"start\": " + Str(Date(prog.days.front().midnight)) + ",\n";
        out += "      \"end\": " + Str(Date(prog.days.back().midnight)) + ",\n";
    } else {
        out += "      \"start\": \"\",\n      \"end\": \"\",\n";
    }
    out += "      \"daysCount\": " + std::to_string(prog.days.size()) + ",\n";
    out += "      \"timeslot_duration\": \"00:05\",\n";
    // A name that does not pass is left out together with its key; that includes the empty name,
    // which stands for no chosen zone.
    if (SchemaZoneName(zoneName))
        out += "      \"time_zone_name\": " + Str(zoneName) + ",\n";
    out += "      \"rooms\": [";
    // The guid is derived from the acronym and the room's name, so repeated exports give a room
    // the same guid, and renaming the room gives it a new one.
    for (size_t r = 0; r < prog.rooms.size(); ++r)
        out += (r ? ", " : "") + std::string("{\"name\": ") + Str(prog.rooms[r]) +
               ", \"guid\": " + Str(NameBasedUuid(prog.acronym + "/room/" + prog.rooms[r])) + "}";
    out += "],\n      \"tracks\": [";
    for (size_t t = 0; t < prog.tracks.size(); ++t)
        out += (t ? ", " : "") + std::string("{\"name\": ") + Str(prog.tracks[t]) + "}";
    out += "],\n      \"days\": " + days + "\n    }\n  }\n}\n";
    return out;
}
