/*
 * Flattens the conference's days, tracks, sessions and talks into one Programme whose days run by
 * date and whose events are sorted by room, start and id. Build drives it: NameRooms comes first,
 * because Base looks up the exported room names by table position, and then AddSession turns each
 * session reached through a day and its tracks into events. The done flags keep a session or talk
 * from appearing twice and, at the end, count those no valid day reached. The text helpers at the
 * end make strings fit for the writers, and guids derive from the short name and table indices, so
 * they survive a new export.
 */
#include "exports/Programme.h"

#include "ConferenceDB.h"
#include "MD5.h"
#include "exports/ExportZone.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// The length of the valid UTF-8 sequence at the start of `s`, 0 when there is none.
size_t Utf8Length(const unsigned char* s, size_t n)
{
    // Reads the first byte without looking at `n`, so the caller must have at least one byte left.
    const unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    size_t len;
    uint32_t cp;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
    // character.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // The bit pattern alone is not enough. E0 80 80 decodes to 0, an overlong form; ED A0 80 gives
    // 0xD800, a surrogate; F4 90 80 80 gives 0x110000, past the end of Unicode.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

std::string PersonName(const ConferenceDB& db, index_t p)
{
    // An index that names no person gives an empty name, as does a name of blanks, and AddPersons
    // leaves such people out.
    const SciPerson* person = db.m_People.GetEntryByIndex(p);
    if (!person)
        return std::string();
    std::string name = person->GetDisplayName();
    // A person with only a last name displays with a leading space.
    const size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : CleanText(name.substr(first));
}

// Good for one Build: the room and track vectors are appended to and not cleared. The three flag
// vectors are indexed by table position, not by the index_t that entries refer to each other with.
class Builder
{
public:
    Builder(const ConferenceDB& db) : m_Db(db) {}

    Programme Build();

private:
    void AddSession(const Session& s, const Track& track, ProgrammeDay& day);
    ProgrammeEvent Base(const Session& s, const Track& track, const ProgrammeDay& day, int start, int end);
    void AddPersons(ProgrammeEvent& e, const std::vector<index_t>& people);

    void NameRooms();

    const ConferenceDB& m_Db;
    std::vector<bool> m_TalkDone, m_SessionDone, m_RoomUsed;
    // Per room, its name in the export, and the position of the first room with that name: rooms of one exported
    // name are one room of the export.
    std::vector<std::string> m_RoomNames;
    std::vector<size_t> m_RoomOrder;
    std::vector<std::string> m_Tracks;
};

// Fills what talk and session events have in common; the caller adds source, id, guid, title,
// abstract and persons. For a talk, `s` is the session that holds it, so room, track and link come
// from there while the times are the talk's own.
ProgrammeEvent Builder::Base(const Session& s, const Track& track, const ProgrammeDay& day, int start, int end)
{
    ProgrammeEvent e;
    e.session = s.GetIndex();
    // Plain and organized sessions carry the organizer's own kind ("Break", "BoF"); the other kinds their fixed one.
    const std::string kind = s.GetClassNameViaObject();
    const bool ownType = kind == "Session" || kind == "OrganizedSession";
    e.type =
        CleanText(ownType && s.m_Type.find_first_not_of(" \t") != std::string::npos ? s.m_Type : s.GetSessionType());
    e.track = CleanText(track.m_Name);
    // The room count stands for "no room yet", as real positions lie below it. An event that keeps
    // it sorts behind those with a room.
    e.roomOrder = m_Db.m_Rooms.GetEntryCount();
    for (index_t r : s.m_Rooms) {
        const size_t pos = m_Db.m_Rooms.GetPosOfIndex(r);
        if (pos == RoomTable::npos)
            continue;
        const std::string& name = m_RoomNames[pos];
        // The first room that exists in the table becomes the event's room, even when it is not
        // the first one listed. The rest are compared by exported name, so two table rows of one
        // name are mentioned once.
        if (e.roomOrder == m_Db.m_Rooms.GetEntryCount()) {
            e.roomOrder = m_RoomOrder[pos];
            e.room = name;
            m_RoomUsed[pos] = true;
        } else if (name != e.room && std::find(e.otherRooms.begin(), e.otherRooms.end(), name) == e.otherRooms.end()) {
            e.otherRooms.push_back(name);
        }
    }
    if (IsHttpUri(s.m_URL))
        e.url = s.m_URL;
    // Seconds as if the local time were UTC: a start of 570 (09:30) lies 34200 seconds after the
    // day's midnight.
    e.start = day.midnight + int64_t(start) * 60;
    // Minutes outside one day, or an end before the start, still give a span: the end is taken on the next day.
    int64_t minutes = int64_t(end) - start;
    // From 23:30 (1410) to 00:30 (30) is -1380, which becomes 60 minutes. Just one day is added; a
    // span still negative is clamped to 0, and the upper limit of 5999 minutes is 99:59, the
    // longest with two-digit hours.
    if (minutes < 0)
        minutes += 1440;
    e.duration = static_cast<int>(std::clamp<int64_t>(minutes, 0, 99 * 60 + 59));
    return e;
}

void Builder::AddPersons(ProgrammeEvent& e, const std::vector<index_t>& people)
{
    for (index_t p : people) {
        // People are told apart by index, not by name: namesakes both stay, and somebody added by
        // an earlier call for the same event keeps that first place.
        if (std::any_of(e.persons.begin(), e.persons.end(), [p](const ProgrammePerson& x) { return x.index == p; }))
            continue;
        std::string name = PersonName(m_Db, p);
        if (name.empty())
            continue;
        e.persons.push_back({p, std::move(name), NameBasedUuid(m_Db.m_ShortName + "/person/" + std::to_string(p))});
    }
}

// Adds one event per talk not yet exported, or a single event for the session itself when it has
// no talk list or none of the listed talks exists.
void Builder::AddSession(const Session& s, const Track& track, ProgrammeDay& day)
{
    const std::vector<index_t>* talks = s.GetTalkList();
    bool heldTalks = false;
    if (talks) {
        for (index_t t : *talks) {
            const size_t pos = m_Db.m_Talks.GetPosOfIndex(t);
            if (pos == TalkTable::npos)
                continue;
            // Set before the done test on purpose: a session whose talks were all exported under
            // an earlier one still counts as holding talks and gets no event of its own.
            heldTalks = true;
            // One event per talk, even when a second session lists it.
            if (m_TalkDone[pos])
                continue;
            m_TalkDone[pos] = true;
            const Talk* talk = m_Db.m_Talks.GetEntryByPos(pos);
            ProgrammeEvent e = Base(s, track, day, talk->m_Start, talk->m_End);
            e.source = ProgrammeEvent::Source::Talk;
            e.entry = t;
            // Talks take even ids and sessions odd ones, so the two tables cannot collide: talk 7
            // is 14, session 7 is 15.
            e.id = 2ul * t;
            e.guid = NameBasedUuid(m_Db.m_ShortName + "/talk/" + std::to_string(t));
            e.title = CleanText(talk->m_Title);
            if (const auto* pt = dynamic_cast<const PaperTalk*>(talk)) {
                // A talk whose paper is not in the table still gets its event, without an abstract
                // and with the session's link.
                if (const SciWork* paper = m_Db.m_Publications.GetEntryByIndex(pt->m_Paper)) {
                    e.abstract = CleanText(paper->m_Abstract);
                    // The paper's page before its PDF; without either the talk keeps its session's link.
                    for (const std::string* link : {&paper->m_PublicationURL, &paper->m_PdfURL})
                        if (IsHttpUri(*link)) {
                            e.url = *link;
                            break;
                        }
                }
            } else if (const auto* it = dynamic_cast<const InvitedTalk*>(talk)) {
                e.abstract = CleanText(it->m_Abstract);
            }
            AddPersons(e, talk->m_Speakers);
            day.events.push_back(std::move(e));
        }
    }
    if (heldTalks)
        return;
    ProgrammeEvent e = Base(s, track, day, s.m_Start, s.m_End);
    e.source = ProgrammeEvent::Source::Session;
    e.entry = s.GetIndex();
    e.id = 2ul * s.GetIndex() + 1;
    e.guid = NameBasedUuid(m_Db.m_ShortName + "/session/" + std::to_string(s.GetIndex()));
    e.title = CleanText(s.m_Title);
    if (const auto* org = dynamic_cast<const OrganizedSession*>(&s)) {
        e.abstract = CleanText(org->m_Abstract);
        // Panelists go in before the organizers, so a person who is both is listed among the
        // panelists.
        if (const auto* panel = dynamic_cast<const Panel*>(&s))
            AddPersons(e, panel->m_Panelists);
        AddPersons(e, org->m_Organizers);
    }
    if (const auto* ps = dynamic_cast<const PosterSession*>(&s)) {
        for (index_t p : ps->m_Posters)
            if (const SciWork* poster = m_Db.m_Publications.GetEntryByIndex(p)) {
                // Each poster becomes one line, "Title (authors)", or the bare title when there
                // are no authors. A poster without a table entry is passed over.
                std::string line = CleanText(poster->m_Title);
                const std::string authors = CleanText(poster->GetDisplayAuthors(&m_Db));
                if (!authors.empty())
                    line += " (" + authors + ")";
                e.posters.push_back(std::move(line));
            }
    }
    day.events.push_back(std::move(e));
}

void Builder::NameRooms()
{
    const size_t n = m_Db.m_Rooms.GetEntryCount();
    for (size_t r = 0; r < n; ++r)
        m_RoomNames.push_back(CleanText(m_Db.m_Rooms.GetEntryByPos(r)->m_Name));
    // The building tells rooms of one name apart, then the floor; rooms alike in all three stay one room.
    for (int step = 0; step < 2; ++step) {
        // Counted afresh in each step, before any name of that step changes, so all rooms sharing
        // a name are extended and not just the later ones. Two rooms "Aula" in buildings "Main"
        // and "Annex" become "Aula, Main" and "Aula, Annex" and are left alone in the second step;
        // two in "Main" go on to get their floor names.
        std::map<std::string, int> uses;
        for (const std::string& name : m_RoomNames)
            ++uses[name];
        for (size_t r = 0; r < n; ++r) {
            if (uses[m_RoomNames[r]] < 2)
                continue;
            const Room* room = m_Db.m_Rooms.GetEntryByPos(r);
            const Building* b = m_Db.m_Buildings.GetEntryByIndex(room->m_Building);
            if (!b)
                continue;
            std::string part = step == 0 ? b->m_Name : std::string();
            // The floor number is used as an index into the building's floorplans; one beyond the
            // list adds nothing.
            if (step == 1 && room->m_Floor < b->m_Floorplans.size())
                part = b->m_Floorplans[room->m_Floor].m_FloorName;
            part = CleanText(part);
            if (!part.empty())
                m_RoomNames[r] += (m_RoomNames[r].empty() ? "" : ", ") + part;
        }
    }
    std::map<std::string, size_t> firstOfName;
    // emplace keeps an existing entry and returns it, so names A, B, A give the positions 0, 1, 0,
    // and events in the two A rooms sort together.
    for (size_t r = 0; r < n; ++r)
        m_RoomOrder.push_back(firstOfName.emplace(m_RoomNames[r], r).first->second);
}

Programme Builder::Build()
{
    Programme prog;
    prog.title = CleanText(m_Db.m_Name);
    prog.acronym = MakeAcronym(m_Db.m_ShortName);
    m_TalkDone.assign(m_Db.m_Talks.GetEntryCount(), false);
    m_SessionDone.assign(m_Db.m_Sessions.GetEntryCount(), false);
    m_RoomUsed.assign(m_Db.m_Rooms.GetEntryCount(), false);
    // The fragment is cut off because EventUrl appends an event's slug as the fragment, and a URI
    // may hold just one '#'.
    prog.webPage = IsHttpUri(m_Db.m_WebpageURL) ? m_Db.m_WebpageURL.substr(0, m_Db.m_WebpageURL.find('#')) : "";
    NameRooms();

    // Days by date; table order among days of one date.
    std::vector<const WorkDay*> days;
    // A session placed only on an invalid day is not reached below and ends up in the unscheduled
    // count as well.
    for (const WorkDay* d : m_Db.m_Days.Entries()) {
        if (IsValidDate(d->m_Year, d->m_Month, d->m_Day))
            days.push_back(d);
        else
            ++prog.invalidDays;
    }
    std::stable_sort(days.begin(), days.end(), [](const WorkDay* a, const WorkDay* b) {
        return DaysFromCivil(a->m_Year, a->m_Month, a->m_Day) < DaysFromCivil(b->m_Year, b->m_Month, b->m_Day);
    });

    for (const WorkDay* d : days) {
        const int64_t date = DaysFromCivil(d->m_Year, d->m_Month, d->m_Day);
        // The days are sorted, so comparing with the last one is enough to merge several entries
        // of one date. 2011-10-24 is day 15271, midnight 1319414400.
        if (prog.days.empty() || prog.days.back().midnight != date * 86400) {
            ProgrammeDay day;
            day.year = d->m_Year;
            day.month = d->m_Month;
            day.day = d->m_Day;
            day.midnight = date * 86400;
            prog.days.push_back(std::move(day));
        }
        // Taken after the push_back above, which may move the days; nothing is added to prog.days
        // while the reference is in use.
        ProgrammeDay& day = prog.days.back();
        for (index_t t : d->m_Tracks) {
            const Track* track = m_Db.m_Tracks.GetEntryByIndex(t);
            if (!track)
                continue;
            const std::string trackName = CleanText(track->m_Name);
            if (std::find(m_Tracks.begin(), m_Tracks.end(), trackName) == m_Tracks.end())
                m_Tracks.push_back(trackName);
            for (index_t s : track->m_Sessions) {
                const size_t pos = m_Db.m_Sessions.GetPosOfIndex(s);
                // A session listed twice is held once, where it is first reached.
                if (pos == SessionTable::npos || m_SessionDone[pos])
                    continue;
                m_SessionDone[pos] = true;
                // Recorded for each session held here, including those that AddSession represents
                // by their talks or by no event at all.
                day.sessions.push_back(s);
                AddSession(*m_Db.m_Sessions.GetEntryByPos(pos), *track, day);
            }
        }
    }

    // Sorting by room first keeps the events of one room together for the writers. The id settles
    // events of equal room and start, so the order does not depend on how the tracks list them.
    for (ProgrammeDay& day : prog.days)
        std::stable_sort(day.events.begin(), day.events.end(), [](const ProgrammeEvent& a, const ProgrammeEvent& b) {
            if (a.roomOrder != b.roomOrder)
                return a.roomOrder < b.roomOrder;
            if (a.start != b.start)
                return a.start < b.start;
            return a.id < b.id;
        });
    // Rooms in table order, limited to those that are the main room of some event. Two positions
    // with one exported name can both be marked, hence the search before adding.
    for (size_t r = 0; r < m_RoomUsed.size(); ++r)
        if (m_RoomUsed[r] && std::find(prog.rooms.begin(), prog.rooms.end(), m_RoomNames[r]) == prog.rooms.end())
            prog.rooms.push_back(m_RoomNames[r]);
    prog.tracks = m_Tracks;
    // Flags still false belong to entries no valid day led to. The talks of an unscheduled session
    // are counted too, unless another session brought them in.
    prog.unscheduledSessions = static_cast<size_t>(std::count(m_SessionDone.begin(), m_SessionDone.end(), false));
    prog.unscheduledTalks = static_cast<size_t>(std::count(m_TalkDone.begin(), m_TalkDone.end(), false));
    return prog;
}

} // namespace

Programme BuildProgramme(const ConferenceDB& db)
{
    return Builder(db).Build();
}

std::string MakeAcronym(const std::string& shortName)
{
    // Both schedule formats accept lower-case letters, digits and '_' throughout.
    std::string a;
    for (char c : shortName) {
        if (c >= 'A' && c <= 'Z')
            a += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            a += c;
    }
    // "Demo 24" becomes "demo24", and "AI", being shorter than four characters, "aiconf". A name
    // of which nothing survives, such as one in a non-Latin script, gets the fixed word.
    if (a.empty())
        return "conference";
    if (a.size() < 4)
        a += "conf";
    return a;
}

// The same name gives the same UUID on every machine and run. The callers put the conference's
// short name in front, so changing that name gives all events and persons new guids.
std::string NameBasedUuid(const std::string& name)
{
    // Our own namespace, fixed forever: changing it would change every guid already handed out.
    static const unsigned char ns[16] = {0x6b, 0x1f, 0x3a, 0x52, 0x9c, 0x04, 0x4e, 0x8d,
                                         0xa1, 0x37, 0x5e, 0x20, 0xc4, 0x9b, 0x71, 0x0e};
    MD5 md5;
    // A version 3 UUID hashes the namespace before the name; swapping the two updates would change
    // the results.
    md5.Update(ns, sizeof ns);
    md5.Update(reinterpret_cast<const unsigned char*>(name.data()), static_cast<unsigned int>(name.size()));
    std::vector<unsigned char> h = md5.Final();
    h[6] = static_cast<unsigned char>((h[6] & 0x0F) | 0x30); // version 3
    h[8] = static_cast<unsigned char>((h[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Sixteen bytes as hex digits, with a dash before bytes 4, 6, 8 and 10: groups of 8, 4, 4, 4
    // and 12 digits.
    for (size_t k = 0; k < 16; ++k) {
        if (k == 4 || k == 6 || k == 8 || k == 10)
            out += '-';
        out += hex[h[k] >> 4];
        out += hex[h[k] & 15];
    }
    return out;
}

// Returns valid UTF-8 whatever the input holds, and cleaning a cleaned text changes nothing. Tab
// and line feed stay, while a carriage return is dropped as a control character, which turns CRLF
// into a plain line feed.
std::string CleanText(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t i = 0;
    while (i < s.size()) {
        const size_t n = Utf8Length(p + i, s.size() - i);
        // Steps on by a single byte, so text after a damaged sequence is not lost. A three-byte
        // character cut off after two bytes gives two replacement characters.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const unsigned char c = p[i];
        if (n == 1 && ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)) {
            ++i;
            continue;
        }
        // C1 controls (U+0080 to U+009F) are not allowed in the XML either.
        if (n == 2 && c == 0xC2 && p[i + 1] < 0xA0) {
            i += 2;
            continue;
        }
        // Nor the two noncharacters U+FFFE and U+FFFF.
        if (n == 3 && c == 0xEF && p[i + 1] == 0xBF && p[i + 2] >= 0xBE) {
            i += 3;
            continue;
        }
        out.append(s, i, n);
        i += n;
    }
    return out;
}

// Accepts absolute links with a lower-case scheme and characters a URI may hold; spaces, quotes
// and non-ASCII letters must be percent-encoded. Callers leave out a refused link or fall back to
// another one.
bool IsHttpUri(const std::string& s)
{
    // rfind with position 0 tests for a prefix; 8 and 7 are the lengths of the two schemes, and 0
    // means neither fits.
    const size_t schemeEnd = s.rfind("https://", 0) == 0 ? 8 : s.rfind("http://", 0) == 0 ? 7 : 0;
    if (schemeEnd == 0)
        return false;
    auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // The zero tests are needed because strchr also finds the terminating zero of its list, which
    // would let a NUL byte inside the string pass.
    auto allowed = [](char c, const char* extra) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        return alnum || (c != 0 && std::strchr("-._~!$&'()*+,;=", c)) || (c != 0 && std::strchr(extra, c));
    };
    // The authority runs to the first '/', '?' or '#', or to the end of the string. The search for
    // '@' starts just before that point, so one in the path is not taken for the end of a user
    // part.
    const size_t authorityEnd = std::min(s.find_first_of("/?#", schemeEnd), s.size());
    // The host (after any user part) must not be empty, and a port is digits only.
    const size_t at = s.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    const size_t host = at != std::string::npos && at >= schemeEnd ? at + 1 : schemeEnd;
    // Searched from the host on, so the colon between user and password is not mistaken for the
    // port's. "host:8080/a" passes, ":8080" has no host, and "host:80a" fails on the letter.
    const size_t colon = s.find(':', host);
    const size_t hostEnd = colon < authorityEnd ? colon : authorityEnd;
    if (hostEnd == host)
        return false;
    for (size_t k = colon < authorityEnd ? colon + 1 : authorityEnd; k < authorityEnd; ++k)
        if (s[k] < '0' || s[k] > '9')
            return false;
    // Which characters may stand where: authority, path, then query and fragment; one '#' at most.
    const char* extra = ":@";
    for (size_t k = schemeEnd; k < s.size(); ++k) {
        const char c = s[k];
        if (k >= authorityEnd && (c == '/' || c == '?' || c == '#')) {
            if (c == '#' && s.find('#', k + 1) != std::string::npos)
                return false;
            if (c == '?' || c == '#')
                extra = ":@/?";
            continue;
        }
        // A percent sign needs two hex digits after it, so "%4" at the end of the string is
        // refused; the index then skips both digits. In the branch after this, a second '@' inside
        // the authority is refused too.
        if (c == '%') {
            if (k + 2 >= s.size() || !isHex(s[k + 1]) || !isHex(s[k + 2]))
                return false;
            k += 2;
        } else if (!allowed(c, extra) || (k < authorityEnd && c == '@' && k != at)) {
            return false;
        }
    }
    return true;
}
