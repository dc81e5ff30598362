/*
 * Turns the programme of a conference database into a folder of static HTML pages, with iCalendar
 * files, images and a JavaScript search index. ExportWebsite resets the result and runs one
 * SiteWriter, whose Write opens the folder, builds the programme, calls Collect and then runs the
 * page writers one after another. Collect must come before the page writers, as they look up
 * sessions, talks, people and rooms in the maps it fills, and those maps hold pointers into the
 * programme kept beside them. Page wraps a finished body in the common frame, and Emit hands the
 * text to the folder and counts it. The first failed write stops the run, and the folder is
 * committed after the last file has been written.
 */
#include "exports/Website.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "PlainFileName.h"
#include "exports/ExportText.h"
#include "exports/ExportZone.h"
#include "exports/Programme.h"
#include "exports/ScheduleExport.h"
#include "exports/WebsiteAssets.h"
#include "exports/WebsiteFolder.h"
#include "exports/WebsiteText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

// Name of the file that Write puts first into the folder; SiteFolder::Open is given the same name.
const char* const kWebsiteMarker = ".agendarium-site";

namespace {

using namespace webtext;

// Indexed by month minus one, so callers must hold a month from 1 to 12.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Images larger than this are not taken into the site.
constexpr size_t kMaxImage = 64u << 20;
// More people than this are listed on a page per initial.
constexpr size_t kPeoplePerPage = 1000;

// Links and the written file both take the name from here, so they cannot drift apart; a change of
// the pattern needs no other edit.
std::string DayFile(const ProgrammeDay& d)
{
    return "day-" + exporttext::Date(d.midnight) + ".html";
}

std::string LongDate(const ProgrammeDay& d)
{
    const int64_t days = d.midnight / 86400;
    // The remainder of a negative day count lies between -6 and 0, so 11 (4 for Thursday plus 7)
    // is added to keep the index from going below zero. Day 0 gives 11 % 7 = 4, Thursday; day -1
    // gives 10 % 7 = 3, Wednesday.
    const int weekday = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return std::string(kWeekdays[weekday]) + ", " + std::to_string(d.day) + " " + kMonths[d.month - 1] + " " +
           std::to_string(d.year);
}

// Takes minutes after midnight and widens them before the multiplication, because HourMinute is
// called with seconds.
std::string Clock(int minutes)
{
    return exporttext::HourMinute(int64_t(minutes) * 60);
}

// The bytes in the middle are an en dash in UTF-8, in line with the charset the pages declare.
std::string Span(int start, int end)
{
    return Clock(start) + "\xE2\x80\x93" + Clock(end);
}

// Takes plain text for both arguments and escapes them here. Text that went through Html before
// would be escaped twice, and the result is markup that must not be escaped again.
std::string Link(const std::string& href, const std::string& text)
{
    return "<a href=\"" + Attr(href) + "\">" + Html(text) + "</a>";
}

// The type typed in by the user counts just for the classes Session and OrganizedSession, and just
// when it is not blank. A Panel with a text in m_Type is still shown by what GetSessionType
// returns.
std::string SessionKind(const Session& s)
{
    const std::string kind = s.GetClassNameViaObject();
    const bool own = kind == "Session" || kind == "OrganizedSession";
    return CleanText(own && s.m_Type.find_first_not_of(" \t") != std::string::npos ? s.m_Type : s.GetSessionType());
}

// What the pages need of one scheduled session. The day is a position in m_Prog.days, and the
// events point into that same programme, so neither survives a rebuild of m_Prog.
struct SessionInfo
{
    const Session* session = nullptr;
    size_t day = 0;
    std::string title, track;
    std::vector<const ProgrammeEvent*> events;
};

// One talk that has an event in the programme. Both pointers are set together in Collect, and
// WriteTalk dereferences them unchecked.
struct TalkInfo
{
    const Talk* talk = nullptr;
    const ProgrammeEvent* event = nullptr;
    std::string title;
};

struct PersonInfo
{
    // The name and affiliations are plain text, escaped where they are written. The sort key
    // orders the people and its first byte chooses the page per initial.
    std::string name, sortKey, affiliations;
    std::vector<index_t> talks, papers, chairs, organizes, panels, posters; // talks, talks, sessions x4
};

class SiteWriter
{
public:
    // The three references are kept, not copied, so the database, the options and the result must
    // outlive the writer.
    SiteWriter(const ConferenceDB& db, const WebsiteOptions& options, WebsiteResult& result)
        : m_Db(db), m_Options(options), m_Result(result)
    {
    }
    bool Write(const std::string& site, std::string& error);

private:
    void Collect();
    // Returns null for a person without a database entry or with a blank name; such people get no
    // page and no link.
    PersonInfo* Person(index_t p);
    void AddRole(index_t p, std::vector<index_t> PersonInfo::*list, index_t what);

    // The title and crumbs are plain text that gets escaped; the body is inserted as it is and
    // must be finished HTML.
    std::string Page(const std::string& title, const std::vector<std::pair<std::string, std::string>>& crumbs,
                     const std::string& body, bool searchPage = false) const;
    bool Emit(const std::string& name, const std::string& text, bool page = true);
    std::string PersonLink(index_t p) const;
    std::string PeopleList(const std::vector<index_t>& people, bool withAffiliations) const;
    std::string RoomLinks(const Session& s) const;
    std::string CalendarFor(const std::vector<const ProgrammeEvent*>& events, const ProgrammeDay& day) const;

    bool WriteIndex();
    bool WriteDay(size_t k);
    bool WriteSession(index_t s, const SessionInfo& info);
    bool WriteTalk(index_t t, const TalkInfo& info);
    bool WritePerson(index_t p, const PersonInfo& info);
    bool WriteRoom(const Room& room, const std::vector<index_t>& sessions);
    bool WriteLists();
    bool WriteSearch();
    bool CopyFloorplan(const std::string& name, unsigned& width);

    const ConferenceDB& m_Db;
    const WebsiteOptions& m_Options;
    WebsiteResult& m_Result;
    // Owns the events that m_Sessions and m_Talks point to. It is assigned once, before Collect,
    // and must not change afterwards.
    Programme m_Prog;
    SiteFolder m_Folder;
    std::string m_DbDir; // empty: none
    std::string m_SiteName;
    // Read once per export, so that all calendar files of a site are made with the same time.
    std::time_t m_Now = 0;
    std::map<index_t, SessionInfo> m_Sessions;
    std::map<index_t, TalkInfo> m_Talks;
    std::map<index_t, PersonInfo> m_People;
    std::map<index_t, std::vector<index_t>> m_RoomSessions; // by room index, sessions in day and start order
    std::unordered_map<std::string, unsigned> m_Plans;      // copied floorplans and their widths (0: unusable)
    bool m_bPlansFolder = false;
};

PersonInfo* SiteWriter::Person(index_t p)
{
    // Map nodes do not move when others are added, so the returned pointer stays valid while
    // further people are entered.
    auto it = m_People.find(p);
    if (it != m_People.end())
        return &it->second;
    const SciPerson* person = m_Db.m_People.GetEntryByIndex(p);
    if (!person)
        return nullptr;
    std::string name = CleanText(person->GetDisplayName());
    // A name can begin with spaces, for instance when its first part is empty; they are cut off,
    // and a name of nothing but spaces counts as no person.
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return nullptr;
    PersonInfo info;
    info.name = name.substr(first);
    // The last name comes first, then first and middle name, all lowercased, since WriteLists
    // compares the keys byte by byte.
    info.sortKey = Lower(CleanText(person->m_LastName + "\x01" + person->m_FirstName + "\x01" + person->m_MiddleName));
    info.affiliations = CleanText(person->GetDisplayAffiliations(&m_Db));
    return &m_People.emplace(p, std::move(info)).first->second;
}

// The member pointer selects which role list is filled. An index already in that list is not added
// again, so a person named twice for one entry is listed once, while the same entry may stand in
// several lists.
void SiteWriter::AddRole(index_t p, std::vector<index_t> PersonInfo::*list, index_t what)
{
    if (PersonInfo* info = Person(p)) {
        std::vector<index_t>& v = info->*list;
        if (std::find(v.begin(), v.end(), what) == v.end())
            v.push_back(what);
    }
}

void SiteWriter::Collect()
{
    // The first pass links sessions and events. The roles and rooms follow in a second pass, when
    // the session map is complete. The event loop relies on the session of an event being among
    // the sessions of a day, or its session pointer would stay null and be dereferenced below.
    for (size_t k = 0; k < m_Prog.days.size(); ++k) {
        const ProgrammeDay& day = m_Prog.days[k];
        for (index_t s : day.sessions) {
            SessionInfo& info = m_Sessions[s];
            info.session = m_Db.m_Sessions.GetEntryByIndex(s);
            info.day = k;
            info.title = CleanText(info.session->m_Title);
        }
        for (const ProgrammeEvent& e : day.events) {
            SessionInfo& info = m_Sessions[e.session];
            // The address of the element in m_Prog is stored, which is why the loop runs over
            // references and not over copies.
            info.events.push_back(&e);
            // The first event with a track, in the order of the programme, gives the session its
            // track.
            if (info.track.empty())
                info.track = e.track;
            // For an event of this source the entry is a talk index. Events of other sources stand
            // for the session itself and create no talk page.
            if (e.source == ProgrammeEvent::Source::Talk) {
                TalkInfo& t = m_Talks[e.entry];
                t.talk = m_Db.m_Talks.GetEntryByIndex(e.entry);
                t.event = &e;
                t.title = e.title;
            }
        }
    }
    for (auto& [index, info] : m_Sessions) {
        // Events that start together keep the order they had in the programme.
        std::stable_sort(info.events.begin(), info.events.end(),
                         [](const ProgrammeEvent* a, const ProgrammeEvent* b) { return a->start < b->start; });
        const Session& s = *info.session;
        // Index 0 means that no chair is set.
        if (s.m_Chair)
            AddRole(s.m_Chair, &PersonInfo::chairs, index);
        // The type tests are separate and not an else chain, so a class that matched more than one
        // would have its people entered for each role.
        if (const auto* org = dynamic_cast<const OrganizedSession*>(&s))
            for (index_t p : org->m_Organizers)
                AddRole(p, &PersonInfo::organizes, index);
        if (const auto* panel = dynamic_cast<const Panel*>(&s))
            for (index_t p : panel->m_Panelists)
                AddRole(p, &PersonInfo::panels, index);
        // Posters have no page of their own, so their authors are filed under the session. An
        // author of two posters in one session gets one entry, because AddRole drops the
        // repetition.
        if (const auto* ps = dynamic_cast<const PosterSession*>(&s))
            for (index_t w : ps->m_Posters)
                if (const SciWork* poster = m_Db.m_Publications.GetEntryByIndex(w))
                    for (index_t p : poster->m_Authors)
                        AddRole(p, &PersonInfo::posters, index);
        // Room indices that lead to no entry are dropped here. WriteLists and Write dereference
        // the room of each key in m_RoomSessions without a check and depend on this.
        for (index_t r : s.m_Rooms)
            if (m_Db.m_Rooms.GetEntryByIndex(r)) {
                std::vector<index_t>& list = m_RoomSessions[r];
                if (std::find(list.begin(), list.end(), index) == list.end())
                    list.push_back(index);
            }
    }
    for (auto& [index, info] : m_Talks) {
        // A speaker who is also an author of the paper gets the talk in both lists, and so under
        // both headings of the person's page.
        for (index_t p : info.talk->m_Speakers)
            AddRole(p, &PersonInfo::talks, index);
        if (const auto* pt = dynamic_cast<const PaperTalk*>(info.talk))
            if (const SciWork* paper = m_Db.m_Publications.GetEntryByIndex(pt->m_Paper))
                for (index_t p : paper->m_Authors)
                    AddRole(p, &PersonInfo::papers, index);
    }
    // The lists were filled by ascending session index, and the stable sort keeps that order for
    // sessions with the same day and start.
    for (auto& [room, list] : m_RoomSessions)
        std::stable_sort(list.begin(), list.end(), [this](index_t a, index_t b) {
            const SessionInfo& x = m_Sessions[a];
            const SessionInfo& y = m_Sessions[b];
            return x.day != y.day ? x.day < y.day : x.session->m_Start < y.session->m_Start;
        });
}

std::string SiteWriter::Page(const std::string& title, const std::vector<std::pair<std::string, std::string>>& crumbs,
                             const std::string& body, bool searchPage) const
{
    std::string out;
    out.reserve(body.size() + 2048);
    // The addresses in the frame are relative and name no folder, so a page must lie at the top of
    // the site. The subfolder for floorplans holds images and no pages.
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    // The index page carries the site's name as its title and would otherwise show it twice. Other
    // pages read like "Rooms", a dash and the site name.
    out += Html(title == m_SiteName ? title : title + " \xE2\x80\x93 " + m_SiteName);
    out += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
           "<a class=\"skip\" href=\"#main\">Skip to content</a>\n<header>\n<p class=\"site\"><a href=\"index.html\">";
    out += Html(m_SiteName);
    out += "</a></p>\n";
    // The search page brings a larger form in its own body, so the one in the header is left out
    // there.
    if (!searchPage)
        out += "<form role=\"search\" action=\"search.html\" method=\"get\">\n"
               "<label for=\"site-search\">Search the programme</label>\n"
               "<input type=\"search\" id=\"site-search\" name=\"q\">\n<button type=\"submit\">Search</button>\n"
               "</form>\n";
    out += "</header>\n";
    // The link to the index is put in front here; callers pass the levels below it. Without crumbs
    // the whole navigation block is dropped, as on the index, the day pages and the lists.
    if (!crumbs.empty()) {
        out +=
            "<nav class=\"crumbs\" aria-label=\"Breadcrumb\">\n<ol>\n<li><a href=\"index.html\">Programme</a></li>\n";
        for (const auto& [href, text] : crumbs)
            out += "<li>" + Link(href, text) + "</li>\n";
        out += "</ol>\n</nav>\n";
    }
    out += "<main id=\"main\">\n<h1>" + Html(title) + "</h1>\n";
    out += body;
    out += "</main>\n<footer>\n<p>Programme of " + Html(m_SiteName) +
           ". <a href=\"programme.ics\">The whole programme for your calendar</a> \xC2\xB7 "
           "<a href=\"people.html\">People</a> \xC2\xB7 <a href=\"rooms.html\">Rooms</a></p>\n</footer>\n";
    // The order matters: plain scripts run one after another, and the first one sets the global
    // variable with the index before the second one starts.
    if (searchPage)
        out += "<script src=\"search-index.js\"></script>\n<script src=\"search.js\"></script>\n";
    out += "</body>\n</html>\n";
    return out;
}

// The page writers add files to the site through this method, so the totals cover them all. The
// counters move only after a successful write. On failure the reason stays in m_Folder, where
// Write fetches it.
bool SiteWriter::Emit(const std::string& name, const std::string& text, bool page)
{
    if (!m_Folder.Write(name, text))
        return false;
    ++m_Result.files;
    m_Result.bytes += text.size();
    if (page) {
        ++m_Result.pages;
        // Of several pages with the same size, the first one written keeps the title of largest.
        if (text.size() > m_Result.largestPage) {
            m_Result.largestPage = text.size();
            m_Result.largestPageName = name;
        }
    }
    return true;
}

// Gives an empty string for anybody without an entry in m_People. Callers test for that to leave
// out a label or a separator, so no link leads to a person page that is not written.
std::string SiteWriter::PersonLink(index_t p) const
{
    auto it = m_People.find(p);
    if (it == m_People.end())
        return std::string();
    return Link("person-" + std::to_string(p) + ".html", it->second.name);
}

// Returns an empty string, and not an empty list, when none of the people has an entry. Callers
// use this to drop the heading as well.
std::string SiteWriter::PeopleList(const std::vector<index_t>& people, bool withAffiliations) const
{
    std::string out;
    for (index_t p : people) {
        auto it = m_People.find(p);
        if (it == m_People.end())
            continue;
        out += "<li>" + PersonLink(p);
        if (withAffiliations && !it->second.affiliations.empty())
            out += " <span class=\"aff\">(" + Html(it->second.affiliations) + ")</span>";
        out += "</li>\n";
    }
    return out.empty() ? out : "<ul class=\"items\">\n" + out + "</ul>\n";
}

// Skips unknown rooms by the same test as Collect, so a linked room of a collected session has an
// entry in m_RoomSessions and thereby a page.
std::string SiteWriter::RoomLinks(const Session& s) const
{
    std::string out;
    for (index_t r : s.m_Rooms)
        if (const Room* room = m_Db.m_Rooms.GetEntryByIndex(r))
            out += (out.empty() ? "" : ", ") +
                   Link("room-" + std::to_string(r) + ".html", CleanText(room->GetDisplayName(&m_Db)));
    return out;
}

std::string SiteWriter::CalendarFor(const std::vector<const ProgrammeEvent*>& events, const ProgrammeDay& day) const
{
    // A programme with a single day is put together so that ICalendarText can serve single
    // sessions and talks as well as the whole programme. Only the title, the date fields and
    // copies of the chosen events are filled in.
    Programme one;
    one.title = m_Prog.title;
    ProgrammeDay d;
    d.year = day.year;
    d.month = day.month;
    d.day = day.day;
    d.midnight = day.midnight;
    for (const ProgrammeEvent* e : events)
        d.events.push_back(*e);
    one.days.push_back(std::move(d));
    return ICalendarText(one, m_Options.timeZone, m_Now);
}

bool SiteWriter::WriteIndex()
{
    std::string body;
    if (m_DbDir.size()) {
        std::string logo;
        // A logo that is missing, too large or not readable as an image is no failure: the index
        // page simply has none. The size goes into the tag so that the browser can keep the space
        // free while loading.
        if (ReadRegularFile(m_DbDir + "/logo.png", logo, kMaxImage) == FileReadResult::Read) {
            unsigned w = 0, h = 0;
            if (ImageSize(logo, w, h) && Emit("logo.png", logo, false))
                body += "<p><img class=\"logo\" src=\"logo.png\" alt=\"Logo of " + Attr(m_SiteName) + "\" width=\"" +
                        std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"></p>\n";
        }
    }
    // Takes the first and last element as the range of dates and so relies on the days being in
    // date order. With a single day just that date is shown.
    if (!m_Prog.days.empty()) {
        const ProgrammeDay& a = m_Prog.days.front();
        const ProgrammeDay& b = m_Prog.days.back();
        body += "<p class=\"dates\">" + Html(LongDate(a)) +
                (m_Prog.days.size() > 1 ? " \xE2\x80\x93 " + Html(LongDate(b)) : std::string()) + "</p>\n";
    }
    const std::string web = CleanText(m_Db.m_WebpageURL);
    // An address that IsWebAddress refuses is not turned into a link; the same test guards the
    // other addresses from the database.
    if (IsWebAddress(web))
        body += "<p><a href=\"" + Attr(web) + "\">The conference's web page</a></p>\n";
    body += "<h2>Days</h2>\n";
    if (m_Prog.days.empty())
        body += "<p>The programme has no days yet.</p>\n";
    else {
        body += "<ul class=\"items\">\n";
        for (const ProgrammeDay& d : m_Prog.days) {
            size_t sessions = d.sessions.size();
            body += "<li>" + Link(DayFile(d), LongDate(d)) + " <span class=\"muted\">(" + std::to_string(sessions) +
                    (sessions == 1 ? " session" : " sessions") + ")</span></li>\n";
        }
        body += "</ul>\n";
    }
    body += "<h2>More</h2>\n<ul class=\"items\">\n<li><a href=\"search.html\">Search the programme</a></li>\n"
            "<li><a href=\"people.html\">Everyone in the programme</a></li>\n"
            "<li><a href=\"rooms.html\">Rooms and floorplans</a></li>\n"
            "<li><a href=\"programme.ics\">The whole programme for your calendar (iCalendar)</a></li>\n</ul>\n";
    if (!m_Options.timeZone.empty())
        body += "<p class=\"muted\">Times are local times of " + Html(m_Options.timeZone) + ".</p>\n";
    return Emit("index.html", Page(m_SiteName, {}, body));
}

bool SiteWriter::WriteDay(size_t k)
{
    const ProgrammeDay& day = m_Prog.days[k];
    // Columns: the rooms of the day in table order, and one for sessions without a room.
    std::vector<index_t> rooms;
    bool roomless = false;
    // Starting values beyond both ends of the day, so that the first session replaces them. They
    // remain only on a day without sessions, where no grid is drawn.
    int first = 1440, last = 0;
    for (index_t s : day.sessions) {
        const Session& session = *m_Sessions[s].session;
        bool any = false;
        for (index_t r : session.m_Rooms)
            if (m_Db.m_Rooms.GetEntryByIndex(r)) {
                any = true;
                if (std::find(rooms.begin(), rooms.end(), r) == rooms.end())
                    rooms.push_back(r);
            }
        // One session without a known room is enough to call for the extra column.
        roomless |= !any;
        first = std::min(first, std::clamp(session.m_Start, 0, 1439));
        // An end before the start means that the session runs past midnight. 23:00 to 01:00 is
        // drawn up to 24:00, the end of this day's grid.
        last = std::max(last, session.m_End < session.m_Start ? 1440 : std::clamp(session.m_End, 0, 1440));
    }
    std::sort(rooms.begin(), rooms.end(),
              [this](index_t a, index_t b) { return m_Db.m_Rooms.GetPosOfIndex(a) < m_Db.m_Rooms.GetPosOfIndex(b); });
    // The grid begins and ends on a half hour. 9:10 is minute 550 and becomes 540; 17:35 is minute
    // 1055 and becomes 1080. The minimum length of 30 minutes keeps the clamps below valid, as
    // their lower bound must not exceed the upper one.
    first = first / 30 * 30;
    last = std::max(first + 30, (last + 29) / 30 * 30);
    const size_t columns = rooms.size() + (roomless ? 1 : 0);

    // The sessions of each column in start order, each in the first lane free at its start: sessions that overlap
    // in one room stand side by side instead of on top of each other.
    struct Placed
    {
        // The times here are clamped to the grid and serve the layout alone; the text of a box
        // shows the session's own times.
        index_t session;
        int start, end;
        size_t lane;
    };
    std::vector<std::vector<Placed>> placed(columns);
    for (index_t s : day.sessions) {
        const Session& session = *m_Sessions[s].session;
        // Starting at least five minutes before the end of the grid leaves room for one row.
        // Together with the lower bound for the end, this gives a session from 10:00 to 10:00 a
        // box of five minutes instead of none.
        const int start = std::clamp(session.m_Start, first, last - 5);
        const int end = session.m_End < session.m_Start ? last : std::clamp(session.m_End, start + 5, last);
        bool any = false;
        // A session held in several rooms gets a box in the column of each.
        for (size_t c = 0; c < rooms.size(); ++c)
            if (std::find(session.m_Rooms.begin(), session.m_Rooms.end(), rooms[c]) != session.m_Rooms.end()) {
                placed[c].push_back({s, start, end, 0});
                any = true;
            }
        // This happens only if the loop above set roomless, so the last column is the extra one
        // here and not that of a room.
        if (!any)
            placed[columns - 1].push_back({s, start, end, 0});
    }
    std::vector<size_t> firstLane(columns), lanes(columns);
    size_t allLanes = 0;
    for (size_t c = 0; c < columns; ++c) {
        // The lanes are given out from left to right in time and need the boxes in start order;
        // otherwise a lane could be taken as occupied by a later session.
        std::stable_sort(placed[c].begin(), placed[c].end(),
                         [](const Placed& a, const Placed& b) { return a.start < b.start; });
        std::vector<int> laneEnds;
        // Takes the first lane whose last box has ended, or opens a new one. With 9:00 to 10:00,
        // 9:30 to 10:30 and 10:00 to 11:00 the lanes are 0, 1 and 0: the third box starts just
        // when lane 0 becomes free, and the room needs two lanes.
        for (Placed& p : placed[c]) {
            p.lane =
                std::find_if(laneEnds.begin(), laneEnds.end(), [&](int e) { return e <= p.start; }) - laneEnds.begin();
            if (p.lane == laneEnds.size())
                laneEnds.push_back(p.end);
            else
                laneEnds[p.lane] = p.end;
        }
        // CSS counts grid columns from 1, and column 1 holds the hours, so the lanes begin at 2.
        // If the first room has two lanes and the second has one, they start at 2 and 4, and
        // allLanes ends at 3.
        firstLane[c] = allLanes + 2;
        lanes[c] = std::max<size_t>(1, laneEnds.size());
        allLanes += lanes[c];
    }

    std::string body = "<p class=\"muted\">" + std::to_string(day.sessions.size()) +
                       (day.sessions.size() == 1 ? " session" : " sessions") +
                       ". <a href=\"#in-time-order\">The day in time order</a></p>\n";
    body += "<h2>By room</h2>\n";
    if (columns > 0) {
        // One row stands for five minutes, below a first row with the room names. Both limits are
        // multiples of 30, so the division leaves no remainder.
        body += "<div class=\"grid\" style=\"grid-template-columns: 3.5rem repeat(" + std::to_string(allLanes) +
                ", minmax(9rem, 1fr)); grid-template-rows: auto repeat(" + std::to_string((last - first) / 5) +
                ", minmax(0.45rem, auto));\">\n";
        // Begins at the first full hour inside the grid. With a grid from 9:30, minute 570, the
        // first label is 10:00 in row (600 - 570) / 5 + 2 = 8, and it spans the twelve rows of its
        // hour.
        for (int h = (first + 59) / 60 * 60; h < last; h += 60)
            body += "<div class=\"hour\" aria-hidden=\"true\" style=\"grid-column: 1; grid-row: " +
                    std::to_string((h - first) / 5 + 2) + " / span 12;\">" + Clock(h) + "</div>\n";
        for (size_t c = 0; c < columns; ++c) {
            // Index 0 marks the column for sessions without a room, which has a heading but no
            // link.
            const index_t room = c < rooms.size() ? rooms[c] : 0;
            const Room* r = room ? m_Db.m_Rooms.GetEntryByIndex(room) : nullptr;
            // Rooms of one name in other buildings or on other floors are told apart by their full names.
            const bool twin = r && std::count_if(rooms.begin(), rooms.end(), [&](index_t o) {
                                       return m_Db.m_Rooms.GetEntryByIndex(o)->m_Name == r->m_Name;
                                   }) > 1;
            const std::string label = r ? CleanText(twin ? r->GetDisplayName(&m_Db) : r->m_Name) : std::string();
            body += "<h3 class=\"room\" style=\"grid-column: " + std::to_string(firstLane[c]) + " / span " +
                    std::to_string(lanes[c]) + "; grid-row: 1;\">" +
                    (r ? Link("room-" + std::to_string(room) + ".html", label) : "No room") + "</h3>\n";
            for (const Placed& p : placed[c]) {
                const Session& session = *m_Sessions[p.session].session;
                body += "<div class=\"slot\" style=\"grid-column: " + std::to_string(firstLane[c] + p.lane) +
                        "; grid-row: " + std::to_string((p.start - first) / 5 + 2) + " / " +
                        std::to_string((p.end - first + 4) / 5 + 2) + ";\">" +
                        Link("session-" + std::to_string(p.session) + ".html", m_Sessions[p.session].title) +
                        "<span class=\"when\">" + Span(session.m_Start, session.m_End) +
                        "</span><span class=\"kind\">" + Html(SessionKind(session)) + "</span></div>\n";
            }
        }
        body += "</div>\n";
    } else {
        body += "<p>Nothing is scheduled on this day.</p>\n";
    }

    body += "<h2 id=\"in-time-order\">In time order</h2>\n";
    std::vector<const ProgrammeEvent*> events;
    for (const ProgrammeEvent& e : day.events)
        events.push_back(&e);
    // Sorts pointers, so that the events in m_Prog stay in place for the pointers held elsewhere.
    // Events with the same start are ordered by their room.
    std::stable_sort(events.begin(), events.end(), [](const ProgrammeEvent* a, const ProgrammeEvent* b) {
        return a->start != b->start ? a->start < b->start : a->roomOrder < b->roomOrder;
    });
    if (!events.empty()) {
        body += "<ol class=\"timeline\">\n";
        for (const ProgrammeEvent* e : events) {
            // Event times are in seconds on the same scale as the midnight of the day, while the
            // duration is added in minutes.
            const int start = static_cast<int>((e->start - day.midnight) / 60);
            body += "<li><span class=\"when\">" + Span(start, start + e->duration) + "</span> ";
            if (e->source == ProgrammeEvent::Source::Talk) {
                body += Link("talk-" + std::to_string(e->entry) + ".html", e->title);
                body += " <span class=\"muted\">in " +
                        Link("session-" + std::to_string(e->session) + ".html", m_Sessions[e->session].title);
            } else {
                // For an event that is not a talk the entry is the index of the session.
                body += Link("session-" + std::to_string(e->entry) + ".html", e->title);
                body += " <span class=\"muted\">" + Html(e->type);
            }
            if (!e->room.empty())
                body += ", " + Html(e->room);
            const std::string persons = exporttext::PersonList(*e);
            if (!persons.empty())
                body += " \xE2\x80\x94 " + Html(persons);
            body += "</span></li>\n";
        }
        body += "</ol>\n";
    } else {
        body += "<p>Nothing is scheduled on this day.</p>\n";
    }
    return Emit(DayFile(day), Page(LongDate(day), {}, body));
}

bool SiteWriter::WriteSession(index_t index, const SessionInfo& info)
{
    const Session& s = *info.session;
    const ProgrammeDay& day = m_Prog.days[info.day];
    const std::string name = "session-" + std::to_string(index);
    std::string body = "<dl class=\"facts\">\n<dt>Kind</dt><dd>" + Html(SessionKind(s)) + "</dd>\n";
    body += "<dt>When</dt><dd>" + Link(DayFile(day), LongDate(day)) + ", <span class=\"when\">" +
            Span(s.m_Start, s.m_End) + "</span></dd>\n";
    const std::string rooms = RoomLinks(s);
    if (!rooms.empty())
        body += "<dt>Where</dt><dd>" + rooms + "</dd>\n";
    if (!info.track.empty())
        body += "<dt>Track</dt><dd>" + Html(info.track) + "</dd>\n";
    // A chair without an entry in m_People gives an empty link, and the whole line is left out.
    if (!PersonLink(s.m_Chair).empty())
        body += "<dt>Chair</dt><dd>" + PersonLink(s.m_Chair) + "</dd>\n";
    const std::string url = CleanText(s.m_URL);
    if (IsWebAddress(url))
        body += "<dt>Web page</dt><dd><a href=\"" + Attr(url) + "\">" + Html(url) + "</a></dd>\n";
    // A session whose talks are all held by an earlier session has no event of its own, and so no calendar file.
    if (!info.events.empty())
        body += "<dt>Calendar</dt><dd><a href=\"" + name + ".ics\">Add this session to your calendar</a></dd>\n";
    body += "</dl>\n";
    // The sections below depend on the class of the session, and each is dropped together with its
    // heading when it would be empty.
    if (const auto* org = dynamic_cast<const OrganizedSession*>(&s)) {
        const std::string abstract = CleanText(org->m_Abstract);
        if (abstract.find_first_not_of(" \t\n") != std::string::npos)
            body += "<h2>Abstract</h2>\n" + Paragraphs(abstract) + "\n";
        const std::string organizers = PeopleList(org->m_Organizers, true);
        if (!organizers.empty())
            body += "<h2>Organizers</h2>\n" + organizers;
    }
    if (const auto* panel = dynamic_cast<const Panel*>(&s)) {
        const std::string panelists = PeopleList(panel->m_Panelists, true);
        if (!panelists.empty())
            body += "<h2>Panelists</h2>\n" + panelists;
    }
    // A session without a list of talks yields null here. Indices of talks that are no longer in
    // the database are passed over.
    if (const std::vector<index_t>* talks = s.GetTalkList()) {
        std::string items;
        for (index_t t : *talks) {
            const Talk* talk = m_Db.m_Talks.GetEntryByIndex(t);
            if (!talk)
                continue;
            items += "<li><span class=\"when\">" + Span(talk->m_Start, talk->m_End) + "</span> " +
                     Link("talk-" + std::to_string(t) + ".html", CleanText(talk->m_Title));
            std::string speakers;
            for (index_t p : talk->m_Speakers)
                if (!PersonLink(p).empty())
                    speakers += (speakers.empty() ? "" : ", ") + PersonLink(p);
            if (!speakers.empty())
                items += " <span class=\"muted\">\xE2\x80\x94</span> " + speakers;
            if (const auto* pt = dynamic_cast<const PaperTalk*>(talk))
                if (const SciWork* paper = m_Db.m_Publications.GetEntryByIndex(pt->m_Paper)) {
                    std::string authors;
                    // The affiliation is needed beside the link, hence the lookup here instead of
                    // a plain test of PersonLink.
                    for (index_t p : paper->m_Authors) {
                        auto it = m_People.find(p);
                        if (it == m_People.end())
                            continue;
                        authors += (authors.empty() ? "" : ", ") + PersonLink(p);
                        if (!it->second.affiliations.empty())
                            authors += " <span class=\"aff\">(" + Html(it->second.affiliations) + ")</span>";
                    }
                    if (!authors.empty())
                        items += "<br>\n<span class=\"muted\">Authors:</span> " + authors;
                }
            items += "</li>\n";
        }
        if (!items.empty())
            body += "<h2>Talks</h2>\n<ol class=\"items\">\n" + items + "</ol>\n";
    }
    if (const auto* ps = dynamic_cast<const PosterSession*>(&s)) {
        std::string items;
        // The title stays plain text because posters have no page; the authors do link to theirs.
        for (index_t w : ps->m_Posters)
            if (const SciWork* poster = m_Db.m_Publications.GetEntryByIndex(w)) {
                items += "<li>" + Html(CleanText(poster->m_Title));
                std::string authors;
                for (index_t p : poster->m_Authors)
                    if (!PersonLink(p).empty())
                        authors += (authors.empty() ? "" : ", ") + PersonLink(p);
                if (!authors.empty())
                    items += " <span class=\"muted\">\xE2\x80\x94</span> " + authors;
                items += "</li>\n";
            }
        if (!items.empty())
            body += "<h2>Posters</h2>\n<ul class=\"items\">\n" + items + "</ul>\n";
    }
    if (!Emit(name + ".html", Page(info.title, {{DayFile(day), LongDate(day)}}, body)))
        return false;
    // Must follow the same condition as the calendar link in the page above, or the link would
    // lead nowhere. A session without events is complete with its page alone.
    return info.events.empty() || Emit(name + ".ics", CalendarFor(info.events, day), false);
}

bool SiteWriter::WriteTalk(index_t index, const TalkInfo& info)
{
    const Talk& t = *info.talk;
    const ProgrammeEvent& e = *info.event;
    // Collect entered this session together with the talk, so the lookup finds it and adds nothing
    // to the map.
    const SessionInfo& session = m_Sessions[e.session];
    const ProgrammeDay& day = m_Prog.days[session.day];
    const std::string name = "talk-" + std::to_string(index);
    const std::string sessionFile = "session-" + std::to_string(e.session) + ".html";
    std::string body = "<dl class=\"facts\">\n<dt>Kind</dt><dd>" + Html(t.GetTalkType()) + "</dd>\n";
    body += "<dt>Session</dt><dd>" + Link(sessionFile, session.title) + "</dd>\n";
    body += "<dt>When</dt><dd>" + Link(DayFile(day), LongDate(day)) + ", <span class=\"when\">" +
            Span(t.m_Start, t.m_End) + "</span></dd>\n";
    // The place of a talk is taken from the session that holds its event.
    const std::string rooms = RoomLinks(*session.session);
    if (!rooms.empty())
        body += "<dt>Where</dt><dd>" + rooms + "</dd>\n";
    body += "<dt>Calendar</dt><dd><a href=\"" + name + ".ics\">Add this talk to your calendar</a></dd>\n</dl>\n";
    const std::string speakers = PeopleList(t.m_Speakers, true);
    if (!speakers.empty())
        body += "<h2>" + std::string(t.m_Speakers.size() == 1 ? "Speaker" : "Speakers") + "</h2>\n" + speakers;
    if (const auto* pt = dynamic_cast<const PaperTalk*>(&t))
        if (const SciWork* paper = m_Db.m_Publications.GetEntryByIndex(pt->m_Paper)) {
            body += "<h2>Paper</h2>\n<p>" + Html(CleanText(paper->m_Title)) + "</p>\n";
            const std::string authors = PeopleList(paper->m_Authors, true);
            if (!authors.empty())
                body += "<h3>Authors</h3>\n" + authors;
            std::string links;
            // Pairs each address with its label so that the three share one test and one format.
            // Pointers are used to spare copies of the strings.
            const std::pair<const std::string*, const char*> urls[] = {{&paper->m_PublicationURL, "Publication"},
                                                                       {&paper->m_PreviewURL, "Preview"},
                                                                       {&paper->m_PdfURL, "PDF"}};
            for (const auto& [url, label] : urls) {
                const std::string u = CleanText(*url);
                if (IsWebAddress(u))
                    links += "<li><a href=\"" + Attr(u) + "\">" + label + "</a></li>\n";
            }
            if (!links.empty())
                body += "<h3>Links</h3>\n<ul class=\"items\">\n" + links + "</ul>\n";
        }
    // An abstract of nothing but spaces and line breaks counts as none.
    if (e.abstract.find_first_not_of(" \t\n") != std::string::npos)
        body += "<h2>Abstract</h2>\n" + Paragraphs(e.abstract) + "\n";
    if (!Emit(name + ".html", Page(info.title, {{DayFile(day), LongDate(day)}, {sessionFile, session.title}}, body)))
        return false;
    // The calendar file of a talk holds its one event, under the same base name as the page that
    // links to it.
    return Emit(name + ".ics", CalendarFor({&e}, day), false);
}

bool SiteWriter::WritePerson(index_t index, const PersonInfo& info)
{
    std::string body;
    if (!info.affiliations.empty())
        body += "<p class=\"aff\">" + Html(info.affiliations) + "</p>\n";
    // E-mail, web page, Twitter name and picture link are written to the site only if the option
    // asks for them.
    if (m_Options.withContacts) {
        // Not null, because Person creates an entry in m_People only for people found in the
        // database.
        const SciPerson* person = m_Db.m_People.GetEntryByIndex(index);
        std::string items;
        const std::string email = CleanText(person->m_Email);
        // Spaces, quotes and angle brackets do not belong in the address, and in a mailto link a
        // question mark or an ampersand would begin further header fields. An address with one of
        // these is left out entirely.
        if (email.find('@') != std::string::npos && email.find_first_of(" \t\n\"<>?&") == std::string::npos)
            items += "<li>E-mail: <a href=\"mailto:" + Attr(email) + "\">" + Html(email) + "</a></li>\n";
        const std::string web = CleanText(person->m_WebpageURL);
        if (IsWebAddress(web))
            items += "<li>Web page: <a href=\"" + Attr(web) + "\">" + Html(web) + "</a></li>\n";
        const std::string twitter = CleanText(person->m_TwitterID);
        if (twitter.find_first_not_of(" \t\n") != std::string::npos)
            items += "<li>Twitter: " + Html(twitter) + "</li>\n";
        // A link, not an image: the site fetches nothing from elsewhere.
        const std::string picture = CleanText(person->m_PictureURL);
        if (IsWebAddress(picture))
            items += "<li><a href=\"" + Attr(picture) + "\">Picture</a></li>\n";
        if (!items.empty())
            body += "<h2>Contact</h2>\n<ul class=\"items\">\n" + items + "</ul>\n";
    }
    // The role is inserted without escaping, so it must be a fixed text from this code and not
    // data.
    auto sessionItem = [this](index_t s, const char* role) {
        const SessionInfo& si = m_Sessions[s];
        const ProgrammeDay& d = m_Prog.days[si.day];
        return "<li>" + std::string(role) + Link("session-" + std::to_string(s) + ".html", si.title) +
               " <span class=\"muted\">" + Html(LongDate(d)) + ", " + Span(si.session->m_Start, si.session->m_End) +
               "</span></li>\n";
    };
    auto talkItem = [this](index_t t) {
        const TalkInfo& ti = m_Talks[t];
        const SessionInfo& si = m_Sessions[ti.event->session];
        return "<li>" + Link("talk-" + std::to_string(t) + ".html", ti.title) + " <span class=\"muted\">" +
               Html(LongDate(m_Prog.days[si.day])) + ", " + Span(ti.talk->m_Start, ti.talk->m_End) + ", " +
               Html(si.title) + "</span></li>\n";
    };
    if (!info.talks.empty()) {
        body += "<h2>Talks</h2>\n<ul class=\"items\">\n";
        for (index_t t : info.talks)
            body += talkItem(t);
        body += "</ul>\n";
    }
    if (!info.papers.empty() || !info.posters.empty()) {
        body += "<h2>Papers and posters</h2>\n<ul class=\"items\">\n";
        // The two lists hold different things: papers are indices of talks, posters are indices of
        // sessions. Passing one to the other's helper would look up the wrong map.
        for (index_t t : info.papers)
            body += talkItem(t);
        for (index_t s : info.posters)
            body += sessionItem(s, "Poster in ");
        body += "</ul>\n";
    }
    if (!info.chairs.empty() || !info.organizes.empty() || !info.panels.empty()) {
        body += "<h2>Sessions</h2>\n<ul class=\"items\">\n";
        for (index_t s : info.chairs)
            body += sessionItem(s, "Chair of ");
        for (index_t s : info.organizes)
            body += sessionItem(s, "Organizer of ");
        for (index_t s : info.panels)
            body += sessionItem(s, "Panelist in ");
        body += "</ul>\n";
    }
    return Emit("person-" + std::to_string(index) + ".html", Page(info.name, {{"people.html", "People"}}, body));
}

// Returns false only when writing to the site fails. An image that cannot be used is reported by a
// width of 0 with a return value of true, so that the export goes on.
bool SiteWriter::CopyFloorplan(const std::string& name, unsigned& width)
{
    auto it = m_Plans.find(name);
    // Rooms on one floor share a plan, which is thus read and written once. Unusable images are
    // remembered too and not tried again.
    if (it != m_Plans.end()) {
        width = it->second;
        return true;
    }
    width = 0;
    std::string data;
    unsigned w = 0, h = 0;
    // Only plain names are joined to the database folder, and only PNG and JPEG images are taken over.
    if (!m_DbDir.empty() && IsPlainFileName(name) &&
        ReadRegularFile(m_DbDir + "/" + name, data, kMaxImage) == FileReadResult::Read && ImageSize(data, w, h)) {
        // The folder is made for the first usable plan, so a site without floorplans does not
        // contain it. Later plans skip the call.
        if (!m_bPlansFolder && !m_Folder.MakeFolder("plans"))
            return false;
        m_bPlansFolder = true;
        if (!Emit("plans/" + name, data, false))
            return false;
        width = w;
    }
    m_Plans[name] = width;
    return true;
}

bool SiteWriter::WriteRoom(const Room& room, const std::vector<index_t>& sessions)
{
    const std::string roomName = CleanText(room.m_Name);
    const Building* b = m_Db.m_Buildings.GetEntryByIndex(room.m_Building);
    // A room without a known building, or with a floor beyond the building's list of plans, gets
    // no floorplan section and does not count as missing one.
    const Floorplan* plan = b && room.m_Floor < b->m_Floorplans.size() ? &b->m_Floorplans[room.m_Floor] : nullptr;
    std::string body;
    if (b) {
        body += "<dl class=\"facts\">\n<dt>Building</dt><dd>" + Html(CleanText(b->m_Name)) + "</dd>\n";
        if (plan)
            body += "<dt>Floor</dt><dd>" + Html(CleanText(plan->m_FloorName)) + "</dd>\n";
        body += "</dl>\n";
    }
    if (plan) {
        body += "<h2>Floorplan</h2>\n";
        unsigned width = 0;
        if (!CopyFloorplan(plan->m_ImageFile, width))
            return false;
        if (width > 0) {
            // The position is a fraction of the plan's width and height and becomes a percentage,
            // so the pin stays in place when the image is scaled. 0.25 gives 25.00%.
            const double x = std::clamp(static_cast<double>(room.m_MapX), 0.0, 1.0) * 100;
            const double y = std::clamp(static_cast<double>(room.m_MapY), 0.0, 1.0) * 100;
            // The pin is as wide on the plan as the editor draws it: pin size times the pin image's 286 pixels.
            double pin = static_cast<double>(plan->m_PinSize) * 286 / width * 100;
            // A pin size of 0.5 on a plan 1430 pixels wide gives 0.5 * 286 / 1430 * 100 = 10
            // percent. Zero, negative and non-finite results are replaced by 6 first, and the rest
            // is held between 1 and 50 so that the pin remains visible without hiding the plan.
            if (!std::isfinite(pin) || pin <= 0)
                pin = 6;
            pin = std::clamp(pin, 1.0, 50.0);
            // With the clamped values the text stays below 50 characters.
            char style[96];
            std::snprintf(style, sizeof style, "left: %.2f%%; top: %.2f%%; width: %.2f%%;", x, y, pin);
            const std::string floor = plan ? CleanText(plan->m_FloorName) : std::string();
            // The file was stored under its plain name; only the address in the page goes through
            // UrlSegment. A change of the name in CopyFloorplan must be matched here.
            body += "<figure class=\"plan\">\n<div class=\"frame\"><img class=\"map\" src=\"plans/" +
                    Attr(UrlSegment(plan->m_ImageFile)) + "\" alt=\"Floorplan of " +
                    Attr(floor + ", " + CleanText(b->m_Name)) + "; the pin marks " + Attr(roomName) +
                    "\"><img class=\"pin\" src=\"pin.svg\" alt=\"\" style=\"" + style + "\"></div>\n" +
                    "<figcaption>The pin marks " + Html(roomName) + " on " + Html(floor) +
                    ".</figcaption>\n</figure>\n";
        } else {
            // Counts room pages and not images: two rooms on the same missing plan add two, which
            // is what WebsiteWarning reports.
            ++m_Result.missingFloorplans;
            body += "<p>The floorplan image is not available.</p>\n";
        }
    }
    body += "<h2>Sessions</h2>\n<ul class=\"items\">\n";
    for (index_t s : sessions) {
        const SessionInfo& si = m_Sessions[s];
        body += "<li>" + Link("session-" + std::to_string(s) + ".html", si.title) + " <span class=\"muted\">" +
                Html(LongDate(m_Prog.days[si.day])) + ", " + Span(si.session->m_Start, si.session->m_End) +
                "</span></li>\n";
    }
    body += "</ul>\n";
    return Emit("room-" + std::to_string(room.GetIndex()) + ".html", Page(roomName, {{"rooms.html", "Rooms"}}, body));
}

bool SiteWriter::WriteLists()
{
    std::vector<index_t> people;
    for (const auto& [index, info] : m_People)
        people.push_back(index);
    // People with equal keys stay in the order of their index, so the list is the same from one
    // export to the next.
    std::stable_sort(people.begin(), people.end(),
                     [this](index_t a, index_t b) { return m_People[a].sortKey < m_People[b].sortKey; });
    std::string body;
    if (people.empty()) {
        body = "<p>Nobody is named in the programme yet.</p>\n";
    } else if (people.size() <= kPeoplePerPage) {
        body = PeopleList(people, true);
    } else {
        // A large conference gets a page per initial of the last name, so that no page grows past a phone's means.
        std::map<std::string, std::vector<index_t>> byInitial;
        for (index_t p : people) {
            // Keys are lowercased, so a to z covers the plain letters. Any other first byte, such
            // as a digit or a byte of a non-ASCII letter, goes to the common group, which also
            // keeps the file names plain.
            const char c = m_People[p].sortKey.empty() ? ' ' : m_People[p].sortKey[0];
            byInitial[c >= 'a' && c <= 'z' ? std::string(1, c) : std::string("other")].push_back(p);
        }
        body = "<p>" + std::to_string(people.size()) +
               " people, by the initial of their last name:</p>\n"
               "<ul class=\"items initials\">\n";
        for (const auto& [initial, group] : byInitial) {
            // Subtracting 32 turns a small ASCII letter into its capital: m is 109, and 77 is M.
            const std::string label = initial == "other" ? "Other initials" : std::string(1, char(initial[0] - 32));
            body += "<li>" + Link("people-" + initial + ".html", label) + " <span class=\"muted\">(" +
                    std::to_string(group.size()) + ")</span></li>\n";
            // The sub-pages are written while the overview is being built; people.html follows
            // below with the links to them, or with the whole list when it is short.
            if (!Emit("people-" + initial + ".html",
                      Page("People: " + label, {{"people.html", "People"}}, PeopleList(group, true))))
                return false;
        }
        body += "</ul>\n";
    }
    if (!Emit("people.html", Page("People", {}, body)))
        return false;
    body.clear();
    for (const auto& [r, sessions] : m_RoomSessions) {
        // Not null, as Collect admits only rooms that exist.
        const Room* room = m_Db.m_Rooms.GetEntryByIndex(r);
        body += "<li>" + Link("room-" + std::to_string(r) + ".html", CleanText(room->GetDisplayName(&m_Db))) +
                " <span class=\"muted\">(" + std::to_string(sessions.size()) +
                (sessions.size() == 1 ? " session" : " sessions") + ")</span></li>\n";
    }
    body = body.empty() ? "<p>No session has a room yet.</p>\n" : "<ul class=\"items\">\n" + body + "</ul>\n";
    return Emit("rooms.html", Page("Rooms", {}, body));
}

bool SiteWriter::WriteSearch()
{
    // One entry per talk, session and person: kind, entry index (which names the page), title, what is shown beside
    // it, and the words of affiliations and abstracts that the search also looks at. Those words are numbered in a
    // list of their own, the most frequent first, so that each entry holds only short numbers (base 36).
    struct Entry
    {
        // The letter is t, s or p for talk, session and person. With the index it identifies the
        // page, so the file name need not be stored.
        char kind;
        index_t index;
        std::string title, detail;
        std::vector<std::string> words;
    };
    // Splits the text into lowercase words, each listed once, without those already found in the
    // known text. "Fast graph search on GPUs" under the title "Graph search" leaves fast and gpus:
    // two words are in the title, and "on" is too short.
    auto wordsOf = [](const std::string& text, const std::string& known) {
        std::vector<std::string> list;
        // The known text is searched for parts of words as well, so "net" is dropped if the title
        // contains "networks".
        const std::string seen = " " + Lower(known) + " ";
        std::string w;
        // Runs one step past the end and treats that step as a space, so that a word at the very
        // end is stored too.
        for (size_t k = 0; k <= text.size(); ++k) {
            const unsigned char c = k < text.size() ? static_cast<unsigned char>(text[k]) : ' ';
            // Bytes from 0x80 up are parts of UTF-8 characters and count as letters, which keeps
            // words with accents whole. The comparison needs the unsigned type, as a plain char
            // may be negative.
            if (c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                w += static_cast<char>(c);
            } else if (!w.empty()) {
                // Words of three letters and more that the title and detail, searched anyway, do not hold.
                if (w.size() > 2 && seen.find(Lower(w)) == std::string::npos)
                    list.push_back(Lower(w));
                w.clear();
            }
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        return list;
    };
    auto affiliationsOf = [this](const std::vector<index_t>& people) {
        std::string s;
        // The space in front separates the first affiliation from the last word of the abstract,
        // which is joined to it without a gap.
        for (index_t p : people)
            if (auto it = m_People.find(p); it != m_People.end())
                s += " " + it->second.affiliations;
        return s;
    };
    std::vector<Entry> entries;
    for (const auto& [t, info] : m_Talks) {
        const std::string persons = exporttext::PersonList(*info.event);
        entries.push_back(
            {'t', t, info.title, persons,
             wordsOf(info.event->abstract + affiliationsOf(info.talk->m_Speakers), info.title + " " + persons)});
    }
    for (const auto& [s, info] : m_Sessions) {
        std::string text;
        if (const auto* org = dynamic_cast<const OrganizedSession*>(info.session))
            text = CleanText(org->m_Abstract);
        entries.push_back({'s', s, info.title, SessionKind(*info.session) + ", " + LongDate(m_Prog.days[info.day]),
                           wordsOf(text, info.title)});
    }
    // People need no extra words, since their affiliations are the detail and are searched there.
    for (const auto& [p, info] : m_People)
        entries.push_back({'p', p, info.name, info.affiliations, {}});

    // A word occurs at most once in the list of an entry, so this is the number of entries that
    // contain it.
    std::unordered_map<std::string, size_t> count;
    for (const Entry& e : entries)
        for (const std::string& w : e.words)
            ++count[w];
    std::vector<std::pair<std::string, size_t>> dictionary(count.begin(), count.end());
    // Words with the same count are ordered alphabetically. Without this the numbering would
    // follow the unspecified order of the hash map.
    std::sort(dictionary.begin(), dictionary.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::unordered_map<std::string, std::string> number;
    std::string index = "// The search index of the programme (generated).\nwindow.AGENDARIUM_SEARCH = {\nwords: [";
    for (size_t k = 0; k < dictionary.size(); ++k) {
        std::string n;
        // Writes the position in base 36, last digit first. 0 gives "0", 35 gives "z", and 36
        // gives "10". The test at the end of the loop makes sure that 0 gets a digit too.
        for (size_t v = k;; v /= 36) {
            n.insert(n.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]);
            if (v < 36)
                break;
        }
        number[dictionary[k].first] = n;
        index += (k ? "," : "") + JsString(dictionary[k].first);
    }
    index += "],\nentries: [\n";
    for (const Entry& e : entries) {
        std::string words;
        for (const std::string& w : e.words)
            words += (words.empty() ? "" : " ") + number[w];
        // The numbers consist of digits, small letters and spaces and need no escaping, unlike the
        // title and detail. The comma after the last entry is allowed in a JavaScript array.
        index += std::string("[\"") + e.kind + "\"," + std::to_string(e.index) + "," + JsString(e.title) + "," +
                 JsString(e.detail) + ",\"" + words + "\"],\n";
    }
    index += "]\n};\n";
    m_Result.searchIndexBytes = index.size();
    if (!Emit("search-index.js", index, false) || !Emit("search.js", WebsiteSearchScript(), false))
        return false;
    // Like the form in the header of the other pages, this one sends the field q to search.html,
    // so a search started anywhere arrives here in the same way.
    const std::string body =
        "<form role=\"search\" action=\"search.html\" method=\"get\">\n"
        "<label for=\"q\">Titles, people, affiliations and abstracts</label>\n"
        "<input type=\"search\" id=\"q\" name=\"q\" autocomplete=\"off\">\n<button type=\"submit\">Search</button>\n"
        "</form>\n<p id=\"search-status\" role=\"status\">Type a title, a name, an affiliation or a word of an "
        "abstract.</p>\n<noscript><p>The search needs JavaScript. The pages of the days, the people and the rooms "
        "list everything.</p></noscript>\n<ol id=\"search-results\" class=\"items\"></ol>\n";
    return Emit("search.html", Page("Search", {}, body, true));
}

bool SiteWriter::Write(const std::string& site, std::string& error)
{
    // A database file named in the options takes precedence over the path stored in the database.
    const std::string dbFile = m_Options.databaseFile.empty() ? m_Db.m_Path : m_Options.databaseFile;
    // Takes the folder from the path: "/a/b" gives "/a", "/b" gives "/" and "b" gives ".". With an
    // empty path m_DbDir stays empty, and neither logo nor floorplans are looked for.
    if (const size_t slash = dbFile.find_last_of('/'); !dbFile.empty())
        m_DbDir = slash == std::string::npos ? "." : slash == 0 ? "/" : dbFile.substr(0, slash);
    // A stylesheet from the options replaces the built-in one completely. It is read before the
    // folder is opened, so a wrong path ends the export before the site is touched.
    std::string css = WebsiteStylesheet();
    if (!m_Options.cssFile.empty()) {
        std::string why;
        if (ReadRegularFile(m_Options.cssFile, css, 16u << 20, why) != FileReadResult::Read) {
            error = "cannot read the stylesheet " + m_Options.cssFile + (why.empty() ? "" : ": " + why);
            return false;
        }
    }
    // The object must live until the end of the method, so that the zone covers building the
    // programme as well as writing the calendars.
    ZoneScope zone;
    if (!zone.Install(m_Options.timeZone, error))
        return false;
    if (!m_Folder.Open(site, dbFile, kWebsiteMarker, error))
        return false;
    // A value of 0 in the options stands for the current time.
    m_Now = m_Options.now ? m_Options.now : std::time(nullptr);
    m_Prog = BuildProgramme(m_Db);
    // The name appears in the title, header and footer of the pages, so a blank programme title is
    // replaced.
    m_SiteName = m_Prog.title.find_first_not_of(" \t\n") == std::string::npos ? "Programme" : m_Prog.title;
    for (const ProgrammeDay& d : m_Prog.days)
        m_Result.events += d.events.size();
    m_Result.unscheduledSessions = m_Prog.unscheduledSessions;
    m_Result.unscheduledTalks = m_Prog.unscheduledTalks;
    m_Result.invalidDays = m_Prog.invalidDays;
    // Has to follow the assignment of m_Prog, because it stores pointers to its events.
    Collect();

    // The chain stops at the first failure, and ok then keeps the loops below from running.
    bool ok = Emit(kWebsiteMarker,
                   "Written by agendarium. The next export of the website replaces this whole folder.\n", false) &&
              Emit("style.css", css, false) && Emit("pin.svg", WebsitePinImage(), false) &&
              Emit("programme.ics", ICalendarText(m_Prog, m_Options.timeZone, m_Now), false) && WriteIndex();
    for (size_t k = 0; ok && k < m_Prog.days.size(); ++k)
        ok = WriteDay(k);
    // The page writers use the index operator on these maps while they are being iterated. They
    // ask for keys that Collect has entered, so the maps do not grow.
    for (auto it = m_Sessions.begin(); ok && it != m_Sessions.end(); ++it)
        ok = WriteSession(it->first, it->second);
    for (auto it = m_Talks.begin(); ok && it != m_Talks.end(); ++it)
        ok = WriteTalk(it->first, it->second);
    for (auto it = m_People.begin(); ok && it != m_People.end(); ++it)
        ok = WritePerson(it->first, it->second);
    for (auto it = m_RoomSessions.begin(); ok && it != m_RoomSessions.end(); ++it)
        ok = WriteRoom(*m_Db.m_Rooms.GetEntryByIndex(it->first), it->second);
    // The commit is the last step and is reached only if all files were written.
    ok = ok && WriteLists() && WriteSearch() && m_Folder.Commit();
    if (!ok) {
        // From here on a failure comes from a call on m_Folder, whether made directly or through
        // Emit, so the folder holds the reason.
        error = m_Folder.Error();
        return false;
    }
    return true;
}

} // namespace

bool ExportWebsite(const ConferenceDB& db, const std::string& site, const WebsiteOptions& options,
                   WebsiteResult& result, std::string& error)
{
    // Clears counts from an earlier export, as the writer adds to them. After a failed export the
    // result holds what was counted up to that point.
    result = WebsiteResult();
    SiteWriter writer(db, options, result);
    return writer.Write(site, error);
}

// Copies the three counts into the result type of the schedule export, so that both exports word
// this warning alike, and then adds the floorplans. The space between the two parts is set only
// when the first one is not empty.
std::string WebsiteWarning(const WebsiteResult& result)
{
    ScheduleExportResult counts;
    counts.unscheduledSessions = result.unscheduledSessions;
    counts.unscheduledTalks = result.unscheduledTalks;
    counts.invalidDays = result.invalidDays;
    std::string text = UnscheduledWarning(counts);
    if (result.missingFloorplans)
        text += (text.empty() ? "" : " ") + std::to_string(result.missingFloorplans) +
                (result.missingFloorplans == 1 ? " room page shows" : " room pages show") +
                " no floorplan: the image is missing, unreadable or not a PNG or JPEG file in the database's folder.";
    return text;
}
