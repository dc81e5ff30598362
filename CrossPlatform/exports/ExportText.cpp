/*
 * Turns the programme's times, notes and titles into the strings and instants that exports are
 * built from. Local civil times and UTC instants are both plain int64_t seconds, so the caller
 * must keep them apart; ZoneScope converts between them. EventMinutes and DaySpan both rest on
 * StartInstant and EndInstant and so agree on when an event ends.
 */
#include "exports/ExportText.h"

#include "MD5.h"
#include "exports/ExportZone.h"

#include <algorithm>
#include <cstdio>

namespace exporttext {

namespace {

int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division truncates toward zero, so one is taken off when a remainder is left and the
    // signs differ. For -1800 and 86400 this gives -1 instead of 0, and HourMinute then reads
    // 23:30 of the previous day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

std::string Date(int64_t local)
{
    int64_t y;
    unsigned m, d;
    CivilFromDays(FloorDiv(local, 86400), y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buf;
}

std::string HourMinute(int64_t local)
{
    const int64_t secs = local - FloorDiv(local, 86400) * 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60));
    return buf;
}

std::string Offset(int seconds)
{
    const char sign = seconds < 0 ? '-' : '+';
    const int a = seconds < 0 ? -seconds : seconds;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, a / 3600, a / 60 % 60);
    return buf;
}

std::string DateTimeAt(int64_t utc)
{
    const int offset = ZoneScope::OffsetAtUtc(utc);
    return Date(utc + offset) + "T" + HourMinute(utc + offset) + ":00" + Offset(offset);
}

int64_t StartInstant(const ProgrammeEvent& e)
{
    return ZoneScope::InstantOfLocal(e.start);
}

int64_t EndInstant(const ProgrammeEvent& e)
{
    const int64_t start = StartInstant(e), minutes = int64_t(e.duration) * 60;
    // The end is converted from its own wall-clock time, so a clock change during the event
    // counts: 01:00 plus 180 minutes across a one-hour jump forward lasts 120 real minutes. A
    // start inside the skipped hour has no such reading, so there the duration is simply added.
    const int64_t end =
        ZoneScope::IsSkippedLocal(e.start) ? start + minutes : ZoneScope::InstantOfLocal(e.start + minutes);
    // The XML and JSON durations have at most two digits of hours.
    return std::clamp<int64_t>(end, start, start + (99 * 60 + 59) * 60);
}

int EventMinutes(const ProgrammeEvent& e)
{
    return static_cast<int>((EndInstant(e) - StartInstant(e)) / 60);
}

void DaySpan(const ProgrammeDay& day, int dayChange, int64_t& first, int64_t& last)
{
    // This value stands only for a day without events; the first event replaces both ends, so the
    // day change never widens the span.
    first = last = ZoneScope::InstantOfLocal(day.midnight + int64_t(dayChange) * 60);
    for (size_t k = 0; k < day.events.size(); ++k) {
        const int64_t start = StartInstant(day.events[k]), end = EndInstant(day.events[k]);
        if (k == 0 || start < first)
            first = start;
        if (k == 0 || end > last)
            last = end;
    }
}

std::string Duration(int minutes)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

std::string Notes(const ProgrammeEvent& e)
{
    std::string n;
    if (!e.otherRooms.empty()) {
        n += "Also in: ";
        for (size_t k = 0; k < e.otherRooms.size(); ++k)
            n += (k ? ", " : "") + e.otherRooms[k];
        n += ".";
    }
    if (!e.posters.empty()) {
        if (!n.empty())
            n += "\n\n";
        n += "Posters:";
        for (const std::string& p : e.posters)
            n += "\n- " + p;
    }
    return n;
}

std::string PersonList(const ProgrammeEvent& e)
{
    std::string s;
    for (size_t k = 0; k < e.persons.size(); ++k)
        s += (k ? ", " : "") + e.persons[k].name;
    return s;
}

std::string ContentVersion(const std::string& text)
{
    MD5 md5;
    md5.Update(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()));
    // Equal text gives an equal version; only the first 12 hex digits of the hash are kept.
    return MD5::ToHexString(md5.Final()).substr(0, 12);
}

std::string Slug(const std::string& acronym, const ProgrammeEvent& e)
{
    // The id tells events with equal titles apart and remains when a title has no ASCII letters or
    // digits. With acronym "abc" and id 7, "C++ & Rust!" becomes "abc-7-c-rust".
    std::string s = acronym + "-" + std::to_string(e.id);
    std::string words;
    for (char c : e.title) {
        if (c >= 'A' && c <= 'Z')
            words += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            words += c;
        else if (!words.empty() && words.back() != '-')
            words += '-';
    }
    while (!words.empty() && words.back() == '-')
        words.pop_back();
    // The limit covers the title words alone, and the cut can leave a hyphen at the end again.
    if (words.size() > 60) {
        words.resize(60);
        while (!words.empty() && words.back() == '-')
            words.pop_back();
    }
    return words.empty() ? s : s + "-" + words;
}

std::string EventUrl(const Programme& prog, const ProgrammeEvent& e)
{
    // An event's own address wins; otherwise the link is built from Slug, so changing Slug changes
    // these links.
    if (!e.url.empty())
        return e.url;
    if (!prog.webPage.empty())
        return prog.webPage + "#" + Slug(prog.acronym, e);
    return std::string();
}

} // namespace exporttext
