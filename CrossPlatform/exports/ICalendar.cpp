// iCalendar (RFC 5545): one VEVENT per event. With a zone, times carry its TZID and a VTIMEZONE describes the
// offsets in force during the conference; without one they are floating local times. A zero-length event has
// DURATION:PT0S and no DTEND, since a DTEND must lie after its DTSTART.

#include "exports/ExportText.h"
#include "exports/ExportZone.h"
#include "exports/ScheduleExport.h"

#include <algorithm>
#include <cstdio>
#include <set>

using namespace exporttext;

namespace {

// TEXT value escaping: backslash, semicolon, comma, and line feeds as "\n".
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == ';' || c == ',')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Appends a content line folded at 75 octets (CRLF and a space before each continuation), never inside a UTF-8
// sequence.
void Line(std::string& out, const std::string& line)
{
    size_t pos = 0, limit = 75;
    while (line.size() - pos > limit) {
        size_t cut = pos + limit;
        while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line, pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        limit = 74; // the leading space counts
    }
    out.append(line, pos, std::string::npos);
    out += "\r\n";
}

// "20111024T093000" of a local civil time.
std::string Basic(int64_t local)
{
    const std::string d = Date(local), t = HourMinute(local);
    return d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2) + "T" + t.substr(0, 2) + t.substr(3, 2) + "00";
}

std::string OffsetBasic(int seconds)
{
    const std::string o = Offset(seconds);
    return o.substr(0, 3) + o.substr(4, 2);
}

// The observances of the zone over [from, to) (UTC instants): the offset at the start, and every change of the
// clocks inside, found by searching between hourly samples. Enough for a calendar to place the events; the zone's
// history outside the conference is not needed.
void TimeZoneBlock(std::string& out, const std::string& zone, int64_t from, int64_t endUtc)
{
    Line(out, "BEGIN:VTIMEZONE");
    Line(out, "TZID:" + zone);
    int64_t utc = from;
    int offset = ZoneScope::OffsetAtUtc(utc);
    auto observance = [&](int64_t startLocal, int fromOffset, int toOffset) {
        const bool daylight = toOffset > fromOffset;
        Line(out, daylight ? "BEGIN:DAYLIGHT" : "BEGIN:STANDARD");
        Line(out, "DTSTART:" + Basic(startLocal));
        Line(out, "TZOFFSETFROM:" + OffsetBasic(fromOffset));
        Line(out, "TZOFFSETTO:" + OffsetBasic(toOffset));
        Line(out, daylight ? "END:DAYLIGHT" : "END:STANDARD");
    };
    observance(0, offset, offset); // 1970-01-01T00:00:00: in force from before the conference
    for (; utc < endUtc; utc += 3600) {
        const int next = ZoneScope::OffsetAtUtc(utc + 3600);
        if (next == offset)
            continue;
        int64_t lo = utc, hi = utc + 3600; // offset at lo, next at hi
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            (ZoneScope::OffsetAtUtc(mid) == offset ? lo : hi) = mid;
        }
        observance(hi + offset, offset, next);
        offset = next;
    }
    Line(out, "END:VTIMEZONE");
}

// ";TZID=Europe/Berlin:20211031T013000" for the instant `utc`; in UTC ("Z") when the zone's clocks show that time
// twice, since readers differ on which of the two they take.
std::string ZonedTime(const std::string& zone, int64_t utc)
{
    const int64_t local = ZoneScope::LocalAtUtc(utc);
    if (ZoneScope::IsRepeatedLocal(local))
        return ":" + Basic(utc) + "Z";
    return ";TZID=" + zone + ":" + Basic(local);
}

} // namespace

std::string ICalendarText(const Programme& prog, const std::string& zoneName, std::time_t now)
{
    std::string out;
    Line(out, "BEGIN:VCALENDAR");
    Line(out, "VERSION:2.0");
    Line(out, "PRODID:-//Agendarium//Agendarium DB Editor//EN");
    Line(out, "CALSCALE:GREGORIAN");
    Line(out, "X-WR-CALNAME:" + Escape(prog.title));
    if (!zoneName.empty()) {
        // The block covers every instant written, a day to spare on each side.
        int64_t from = static_cast<int64_t>(now), to = from;
        bool any = false;
        for (const ProgrammeDay& day : prog.days) {
            int64_t first, last;
            DaySpan(day, 0, first, last);
            from = any ? std::min(from, first) : first;
            to = any ? std::max(to, last) : last;
            any = true;
        }
        TimeZoneBlock(out, zoneName, from - 86400, to + 86400);
    }

    const std::string dtstamp = Basic(static_cast<int64_t>(now)) + "Z";
    for (const ProgrammeDay& day : prog.days)
        for (const ProgrammeEvent& e : day.events) {
            Line(out, "BEGIN:VEVENT");
            Line(out, "UID:" + e.guid);
            Line(out, "DTSTAMP:" + dtstamp);
            // Floating times are the wall times entered; zoned ones the instants every format gives.
            bool point = e.duration == 0;
            if (zoneName.empty()) {
                Line(out, "DTSTART:" + Basic(e.start));
                if (!point)
                    Line(out, "DTEND:" + Basic(e.start + int64_t(e.duration) * 60));
            } else {
                const int64_t start = StartInstant(e), end = EndInstant(e);
                point = end <= start;
                Line(out, "DTSTART" + ZonedTime(zoneName, start));
                if (!point)
                    Line(out, "DTEND" + ZonedTime(zoneName, end));
            }
            if (point)
                Line(out, "DURATION:PT0S");
            Line(out, "SUMMARY:" + Escape(e.title));
            if (!e.room.empty())
                Line(out, "LOCATION:" + Escape(e.room));
            std::string description = e.abstract;
            const std::string persons = PersonList(e);
            if (!persons.empty())
                description += (description.empty() ? "" : "\n\n") +
                               std::string(e.source == ProgrammeEvent::Source::Talk ? "Speakers: " : "With: ") + persons;
            const std::string notes = Notes(e);
            if (!notes.empty())
                description += (description.empty() ? "" : "\n\n") + notes;
            if (!description.empty())
                Line(out, "DESCRIPTION:" + Escape(description));
            if (!e.track.empty())
                Line(out, "CATEGORIES:" + Escape(e.track));
            const std::string url = EventUrl(prog, e);
            if (!url.empty())
                Line(out, "URL:" + url);
            Line(out, "END:VEVENT");
        }
    Line(out, "END:VCALENDAR");
    return out;
}
