/*
 * Plans sessions for the paper talks that have none, and writes such a plan into the database.
 * Collect turns the tables into a Programme, Build runs Search on it and translates the result
 * into a ProgrammePlan, leaving the database as it is. ApplyProgrammePlan checks a whole plan
 * before it changes anything. Positions (uint32_t) and table indices (index_t) are different
 * numbers; the vectors in Collected run parallel to the Programme and lead from one to the other.
 * The three measuring functions at the end use the same Collect and Search without running any
 * planning step.
 */
#include "schedule/ProgrammeBuilder.h"
#include "schedule/SessionTitles.h"

#include "ConferenceDB.h"
#include "schedule/ProgrammeSearch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <set>
#include <tuple>

namespace ProgrammeBuilder {

namespace {

// Marks "none" where a position is expected: a talk without a holder or origin, or a table row
// that is not a paper talk.
constexpr uint32_t kNone = static_cast<uint32_t>(-1);
constexpr int kDayMinutes = 1440;

// The calendar dates of the days, as ranks (two days with one date are one calendar day).
std::vector<uint32_t> DayDates(const ConferenceDB& db)
{
    std::vector<std::tuple<int, unsigned, unsigned>> dates;
    for (const WorkDay* d : db.m_Days.Entries())
        dates.emplace_back(d->m_Year, d->m_Month, d->m_Day);
    // The copy is sorted and the original order kept, so the result runs parallel to the day
    // table. Days dated the 3rd, 4th and 3rd of one month get the ranks 0, 1, 0.
    std::vector<std::tuple<int, unsigned, unsigned>> unique = dates;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    std::vector<uint32_t> out;
    for (const auto& d : dates)
        out.push_back(static_cast<uint32_t>(std::lower_bound(unique.begin(), unique.end(), d) - unique.begin()));
    return out;
}

// The dates of each session (by table position), through its tracks and their days.
std::vector<std::vector<uint32_t>> SessionDates(const ConferenceDB& db)
{
    const std::vector<uint32_t> dayDate = DayDates(db);
    std::vector<std::vector<uint32_t>> out(db.m_Sessions.GetEntryCount());
    const auto& days = db.m_Days.Entries();
    for (size_t d = 0; d < days.size(); ++d)
        for (index_t ti : days[d]->m_Tracks)
            if (const Track* t = db.m_Tracks.GetEntryByIndex(ti))
                for (index_t si : t->m_Sessions) {
                    // A position at or beyond the table size stands for an index that does not
                    // resolve. The search in out[p] keeps a date single when the session is
                    // reached through several tracks or through two days of one date.
                    const size_t p = db.m_Sessions.GetPosOfIndex(si);
                    if (p < out.size() && std::find(out[p].begin(), out[p].end(), dayDate[d]) == out[p].end())
                        out[p].push_back(dayDate[d]);
                }
    return out;
}

// The end may be midnight (1440), but an empty span is refused. A session still at 00:00 to 00:00,
// as AddNewSession creates it, therefore takes no part in the planning.
bool ValidSpan(int start, int end)
{
    return start >= 0 && end <= kDayMinutes && start < end;
}

// Appends the position of person `i`, if it resolves.
void AddPerson(const ConferenceDB& db, std::vector<uint32_t>& out, index_t i)
{
    const size_t p = db.m_People.GetPosOfIndex(i);
    if (p < db.m_People.GetEntryCount())
        out.push_back(static_cast<uint32_t>(p));
}

// The people of a talk: its speakers and the authors of its paper, by position in the people table, each once.
std::vector<uint32_t> TalkPeople(const ConferenceDB& db, const Talk& t)
{
    std::vector<uint32_t> out;
    for (index_t i : t.m_Speakers)
        AddPerson(db, out, i);
    if (const auto* pt = dynamic_cast<const PaperTalk*>(&t))
        if (const SciWork* w = db.m_Publications.GetEntryByIndex(pt->m_Paper))
            for (index_t i : w->m_Authors)
                AddPerson(db, out, i);
    // std::unique removes neighbouring duplicates only, so the sort has to come first. A speaker
    // who is also an author is then counted once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The people a session holds by itself: chair, organizers, panelists.
std::vector<uint32_t> SessionOwnPeople(const ConferenceDB& db, const Session& s)
{
    std::vector<uint32_t> out;
    AddPerson(db, out, s.m_Chair);
    if (const auto* o = dynamic_cast<const OrganizedSession*>(&s)) {
        for (index_t i : o->m_Organizers)
            AddPerson(db, out, i);
        if (const auto* p = dynamic_cast<const Panel*>(&s))
            for (index_t i : p->m_Panelists)
                AddPerson(db, out, i);
    }
    return out;
}

// Everything the search needs from the database, by position.
struct Collected
{
    Programme programme;
    std::vector<index_t> sessionIndex; // per programme session: its index, 0 for a created one
    std::vector<int> sessionCreated;   // per programme session: position in newSessions, -1 for an existing one
    std::vector<index_t> talkIndex;    // per programme talk
    std::vector<NewSession> newSessions;
};

// The paper's title goes before the talk's own, which serves when the paper has none or does not
// resolve. `abstract` is written on every path, so nothing is left over from an earlier call.
std::string TalkText(const ConferenceDB& db, const Talk& t, std::string* abstract)
{
    if (const auto* pt = dynamic_cast<const PaperTalk*>(&t))
        if (const SciWork* w = db.m_Publications.GetEntryByIndex(pt->m_Paper)) {
            *abstract = w->m_Abstract;
            return w->m_Title.empty() ? t.m_Title : w->m_Title;
        }
    abstract->clear();
    return t.m_Title;
}

// Builds the planning input in a fixed order: talks first, since sessions refer to them by
// programme number, then existing sessions, then those of the pattern, whose room test looks at
// all sessions added before.
Collected Collect(const ConferenceDB& db, const Options& options)
{
    Collected c;
    Programme& g = c.programme;
    // At least one minute, so that a zero or negative option cannot produce an empty slot.
    g.slotMinutes = std::max(1, options.minutesPerTalk);
    const auto sessionDates = SessionDates(db);
    const auto& sessions = db.m_Sessions.Entries();
    const auto& talks = db.m_Talks.Entries();

    // Which session holds each talk (the first in table order); paper talks of any session are documents.
    std::vector<uint32_t> holder(talks.size(), kNone);
    // The first session to list a talk becomes its holder. The loop over the sessions below
    // compares against this, so a talk listed twice is planned in one place only.
    for (uint32_t s = 0; s < sessions.size(); ++s)
        if (const std::vector<index_t>* list = sessions[s]->GetTalkList())
            for (index_t ti : *list) {
                const size_t p = db.m_Talks.GetPosOfIndex(ti);
                if (p < talks.size() && holder[p] == kNone)
                    holder[p] = s;
            }

    // Every paper talk is a document, so the similarity of a database does not depend on what is scheduled.
    std::vector<TopicModel::Text> texts;
    // Programme talk numbers leave out rows that are not paper talks: a table of paper talk, other
    // talk, paper talk gives 0, kNone, 1.
    std::vector<uint32_t> talkOfPos(talks.size(), kNone);
    for (uint32_t t = 0; t < talks.size(); ++t)
        if (dynamic_cast<const PaperTalk*>(talks[t])) {
            talkOfPos[t] = static_cast<uint32_t>(g.talks.size());
            Programme::TalkInfo info;
            info.people = TalkPeople(db, *talks[t]);
            info.start = talks[t]->m_Start;
            info.end = talks[t]->m_End;
            g.talks.push_back(std::move(info));
            c.talkIndex.push_back(talks[t]->GetIndex());
            TopicModel::Text text;
            text.title = TalkText(db, *talks[t], &text.abstract);
            // texts, g.talks and c.talkIndex grow together, so one number names the same talk in
            // all three and in the topic model.
            texts.push_back(std::move(text));
        }
    g.topics = std::make_unique<TopicModel>(texts);

    // Existing sessions on a day: paper sessions with a valid span are the frame; the rest hold their people.
    for (uint32_t s = 0; s < sessions.size(); ++s) {
        const Session& x = *sessions[s];
        // Sessions left out here still count in `holder`. Their paper talks therefore do not
        // become work, and a talk in a session without a day is not planned a second time.
        if (sessionDates[s].empty() || !ValidSpan(x.m_Start, x.m_End))
            continue;
        Programme::SessionInfo info;
        info.start = x.m_Start;
        info.end = x.m_End;
        info.dates = sessionDates[s];
        info.frame = dynamic_cast<const PaperSession*>(&x) != nullptr;
        info.untitled = IsUntitledSessionTitle(x.m_Title);
        info.people = SessionOwnPeople(db, x);
        const uint32_t id = static_cast<uint32_t>(g.sessions.size());
        if (const std::vector<index_t>* list = x.GetTalkList())
            for (index_t ti : *list) {
                const size_t p = db.m_Talks.GetPosOfIndex(ti);
                if (p >= talks.size() || holder[p] != s)
                    continue;
                // Paper talks stay separate items with the session as their origin. The people of
                // other talks are merged into the session's own people, so they count for its
                // whole span.
                if (talkOfPos[p] != kNone) {
                    info.held.push_back(talkOfPos[p]);
                    g.talks[talkOfPos[p]].origin = id;
                } else {
                    const auto more = TalkPeople(db, *talks[p]);
                    info.people.insert(info.people.end(), more.begin(), more.end());
                }
            }
        std::sort(info.people.begin(), info.people.end());
        info.people.erase(std::unique(info.people.begin(), info.people.end()), info.people.end());
        for (index_t r : x.m_Rooms)
            info.rooms.push_back(r);
        g.sessions.push_back(std::move(info));
        c.sessionIndex.push_back(x.GetIndex());
        c.sessionCreated.push_back(-1);
    }

    // Sessions from the pattern, except where the room is taken at that time on that day.
    const std::vector<uint32_t> dayDate = DayDates(db);
    const FramePattern& f = options.frame;
    for (size_t d = 0; d < f.days.size(); ++d) {
        const size_t dp = db.m_Days.GetPosOfIndex(f.days[d]);
        if (dp >= dayDate.size())
            continue;
        // Track 0 means "not chosen"; ApplyProgrammePlan then takes a track of the day or creates
        // one.
        const index_t track = d < f.tracks.size() ? f.tracks[d] : 0;
        for (const FramePattern::Slot& slot : f.spans) {
            if (!ValidSpan(slot.start, slot.end))
                continue;
            for (index_t room : f.rooms) {
                if (!db.m_Rooms.GetEntryByIndex(room))
                    continue;
                // Spans are half-open: 540 to 600 and 600 to 660 in one room do not clash, since
                // 600 < 600 is false. Sessions just added from the pattern are in g.sessions too,
                // so overlapping slots of the pattern yield only the first one in a room.
                const bool taken = std::any_of(g.sessions.begin(), g.sessions.end(), [&](const auto& s) {
                    return s.start < slot.end && slot.start < s.end &&
                           std::find(s.dates.begin(), s.dates.end(), dayDate[dp]) != s.dates.end() &&
                           std::find(s.rooms.begin(), s.rooms.end(), room) != s.rooms.end();
                });
                if (taken)
                    continue;
                Programme::SessionInfo info;
                info.start = slot.start;
                info.end = slot.end;
                info.dates = {dayDate[dp]};
                info.frame = true;
                info.untitled = true;
                info.rooms = {room};
                g.sessions.push_back(std::move(info));
                c.sessionIndex.push_back(0);
                // Taken before the push_back below, when the size is still the position the new
                // entry will get.
                c.sessionCreated.push_back(static_cast<int>(c.newSessions.size()));
                c.newSessions.push_back({slot.start, slot.end, room, f.days[d], track});
            }
        }
    }

    // The work: paper talks that no session holds.
    for (uint32_t t = 0; t < talks.size(); ++t)
        if (talkOfPos[t] != kNone && holder[t] == kNone)
            g.work.push_back(talkOfPos[t]);
    return c;
}

// The created position refers to Collected::newSessions, which still includes sessions that end up
// empty; Build renumbers it for the plan.
SessionRef RefOf(const Collected& c, uint32_t s)
{
    return {c.sessionIndex[s], c.sessionCreated[s]};
}

} // namespace

namespace {

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// "9:05" or "09:05" as minutes after midnight, 0 to 1440.
bool ReadTime(const std::string& s, int& minutes)
{
    const size_t colon = s.find(':');
    // One or two digits, the colon and exactly two more: "9:05" has size 4 and its colon at 1, and
    // 4 - 1 = 3. With so few digits std::stoi cannot overflow.
    if (colon == std::string::npos || colon == 0 || colon > 2 || s.size() - colon != 3)
        return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != colon && !std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    const int h = std::stoi(s.substr(0, colon)), m = std::stoi(s.substr(colon + 1));
    minutes = h * 60 + m;
    // "24:00" gives 1440 and is accepted as the end of a day, "24:01" is not. `minutes` has been
    // written even when the result is false.
    return m < 60 && minutes <= kDayMinutes;
}

} // namespace

// Reads a comma-separated list: "9:00-10:30, 11:00-12:00" gives 540 to 630 and 660 to 720. On
// failure `spans` keeps the parts read before the bad one, and `error` quotes that part; on
// success `error` is not touched.
bool ReadTimeSpans(const std::string& text, std::vector<FramePattern::Slot>& spans, std::string& error)
{
    spans.clear();
    size_t from = 0;
    // With <= an empty text, or the nothing after a last comma, is still read as a part and
    // reported as an error instead of being passed over.
    while (from <= text.size()) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string part = Trimmed(text.substr(from, comma - from));
        const size_t dash = part.find('-');
        FramePattern::Slot slot;
        if (dash == std::string::npos || !ReadTime(Trimmed(part.substr(0, dash)), slot.start) ||
            !ReadTime(Trimmed(part.substr(dash + 1)), slot.end) || slot.end <= slot.start) {
            error = "not a time span (HH:MM-HH:MM): \"" + part + "\"";
            return false;
        }
        spans.push_back(slot);
        from = comma + 1;
    }
    return true;
}

const char* ReasonText(LeftOverReason reason)
{
    switch (reason) {
    case LeftOverReason::NoRoom:
        return "no room left in any session";
    case LeftOverReason::PersonConflict:
        return "every session with room would put a person in two places";
    }
    return "";
}

ProgrammePlan Build(const ConferenceDB& db, const Options& options)
{
    // Taken before Collect, so plan.seconds includes the time for reading the tables; Search is
    // given the same starting point.
    const auto started = std::chrono::steady_clock::now();
    ProgrammePlan plan;
    Collected c = Collect(db, options);
    Search search(c.programme, options, started);
    // Both "before" figures have to be read ahead of Repair and Construct, which work on the same
    // search object.
    plan.conflictsBefore = search.Conflicts();
    plan.similarityBefore = search.MeanSimilarity();
    if (options.progress)
        options.progress(0.05);

    if (options.repair)
        search.Repair();
    search.Construct();
    search.Improve();
    search.PlaceLeftOvers();
    plan.cancelled = search.Cancelled();
    plan.timedOut = search.TimedOut();
    plan.conflictsAfter = search.Conflicts();
    plan.similarityAfter = search.MeanSimilarity();

    // Sessions created from the pattern are kept only when they hold talks.
    const std::vector<Search::Placed> placed = search.Result();
    // Maps positions in c.newSessions to those in plan.newSessions. If three sessions came from
    // the pattern and the second stays empty, it holds 0, -1, 1.
    std::vector<int> newPos(c.newSessions.size(), -1);
    std::vector<bool> filled(c.programme.sessions.size(), false), gotWork(c.programme.sessions.size(), false);
    for (const Search::Placed& p : placed) {
        filled[p.session] = true;
        // `filled` marks a session that gets any placed talk, `gotWork` one that gets a talk which
        // had no session before. Only the latter counts towards sessionsFilled.
        gotWork[p.session] = gotWork[p.session] || c.programme.talks[p.talk].origin == kNone;
    }
    for (uint32_t s = 0; s < c.programme.sessions.size(); ++s)
        if (filled[s] && c.sessionCreated[s] >= 0) {
            newPos[static_cast<size_t>(c.sessionCreated[s])] = static_cast<int>(plan.newSessions.size());
            plan.newSessions.push_back(c.newSessions[static_cast<size_t>(c.sessionCreated[s])]);
        }
    // Called for filled sessions only, so newPos has a real position for each created one and the
    // -1 entries are never used.
    const auto ref = [&](uint32_t s) {
        SessionRef r = RefOf(c, s);
        if (r.created >= 0)
            r.created = newPos[static_cast<size_t>(r.created)];
        return r;
    };
    for (const Search::Placed& p : placed) {
        const uint32_t origin = c.programme.talks[p.talk].origin;
        // A talk that comes from a session needs this removal beside its placement, because
        // ApplyProgrammePlan refuses to place a talk that is still held elsewhere.
        if (origin != kNone)
            plan.removals.push_back({c.talkIndex[p.talk], c.sessionIndex[origin]});
        plan.placements.push_back({c.talkIndex[p.talk], ref(p.session), p.start, p.end});
    }
    std::vector<std::pair<std::tuple<std::vector<uint32_t>, int, uint32_t>, std::string>> titled; // by date, start
    for (uint32_t s = 0; s < c.programme.sessions.size(); ++s)
        if (filled[s]) {
            plan.sessionsFilled += gotWork[s];
            const auto& info = c.programme.sessions[s];
            if (info.untitled) {
                std::string title = c.programme.topics->Title(search.Members(s));
                // The session number s is the last part of the key, so sessions that start
                // together have a fixed order and the numbering is repeatable.
                if (!title.empty())
                    titled.push_back({{info.dates, info.start, s}, std::move(title)});
            }
        }
    // Sessions of one topic are told apart in programme order: "Privacy I", "Privacy II".
    std::sort(titled.begin(), titled.end());
    // `uses` must be complete before any title is written, since the first session of a topic gets
    // its "I" only if another one follows. A title used once stays bare, and the eleventh use gets
    // "11" because the table ends at "X".
    std::map<std::string, int> uses, seen;
    for (const auto& [where, title] : titled)
        ++uses[title];
    static const char* numerals[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    for (const auto& [where, title] : titled) {
        const int n = seen[title]++;
        std::string text = title;
        if (uses[title] > 1)
            text += " " + (n < 10 ? std::string(numerals[n]) : std::to_string(n + 1));
        plan.titles.push_back({ref(std::get<2>(where)), text});
    }
    for (const auto& [talk, reason] : search.LeftOvers())
        plan.leftOvers.push_back({c.talkIndex[talk], reason});
    plan.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (options.progress)
        options.progress(1.0);
    return plan;
}

namespace {

std::string DayName(const WorkDay& d)
{
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    // A month outside 1 to 12 appears as its number, which keeps the lookup inside the table.
    const std::string month = d.m_Month >= 1 && d.m_Month <= 12 ? months[d.m_Month - 1] : std::to_string(d.m_Month);
    return std::to_string(d.m_Day) + " " + month + " " + std::to_string(d.m_Year);
}

// Puts the talk into the list before the first talk that starts later, so the list stays in time order.
void Insert(ConferenceDB& db, std::vector<index_t>& list, index_t talk, int start)
{
    // The comparison is strict, so a talk goes behind those with the same start: 600 put into 540,
    // 600, 660 lands before 660. Entries that do not resolve are passed over.
    auto at = std::find_if(list.begin(), list.end(), [&](index_t i) {
        const Talk* t = db.m_Talks.GetEntryByIndex(i);
        return t && t->m_Start > start;
    });
    list.insert(at, talk);
}

} // namespace

// Returns false with the database unchanged if any check fails, and `createdOut` is then not
// written. On success it lists the new sessions in the order of plan.newSessions.
bool ApplyProgrammePlan(ConferenceDB& db, const ProgrammePlan& plan, std::vector<index_t>* createdOut)
{
    // Everything the plan names must exist before anything changes.
    const auto paperSession = [&](const SessionRef& r) -> bool {
        // A reference is either a position in the plan's new sessions or the index of an existing
        // paper session. The static_casts further down rely on this check of the type.
        if (r.created >= 0)
            return static_cast<size_t>(r.created) < plan.newSessions.size();
        return dynamic_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(r.index)) != nullptr;
    };
    for (const NewSession& n : plan.newSessions) {
        const WorkDay* d = db.m_Days.GetEntryByIndex(n.day);
        // Track 0 is allowed, as the track is then chosen when the session is created.
        if (!d || !db.m_Rooms.GetEntryByIndex(n.room) || (n.track && !db.m_Tracks.GetEntryByIndex(n.track)))
            return false;
    }
    for (const Removal& r : plan.removals)
        if (!db.m_Talks.GetEntryByIndex(r.talk) ||
            !dynamic_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(r.session)))
            return false;
    // A talk the plan places is in no session, or in the one a removal takes it from: a plan built from another
    // state of the database would otherwise put a talk into two sessions.
    std::set<index_t> held, removed;
    for (const Session* s : db.m_Sessions.Entries())
        if (const std::vector<index_t>* list = s->GetTalkList())
            held.insert(list->begin(), list->end());
    for (const Removal& r : plan.removals)
        removed.insert(r.talk);
    for (const Placement& p : plan.placements)
        if (!dynamic_cast<PaperTalk*>(db.m_Talks.GetEntryByIndex(p.talk)) || !paperSession(p.session) ||
            (held.count(p.talk) && !removed.count(p.talk)))
            return false;
    for (const Titling& t : plan.titles)
        if (!paperSession(t.session))
            return false;

    // Runs parallel to plan.newSessions; sessionOf uses it to turn a plan position into a table
    // index, so all sessions must be created before removals, placements and titles are carried
    // out.
    std::vector<index_t> created;
    std::map<index_t, index_t> dayTrack; // a day without tracks gets one, shared by its new sessions
    for (const NewSession& n : plan.newSessions) {
        index_t track = n.track;
        WorkDay* d = db.m_Days.GetEntryByIndex(n.day);
        if (!track) {
            // The first track of the day that resolves is taken; a day whose track entries all
            // fail to resolve is treated like one without tracks.
            for (index_t ti : d->m_Tracks)
                if (db.m_Tracks.GetEntryByIndex(ti)) {
                    track = ti;
                    break;
                }
        }
        if (!track) {
            auto it = dayTrack.find(n.day);
            if (it == dayTrack.end()) {
                Track t(DayName(*d));
                const index_t ti = db.m_Tracks.AddEntry(t);
                d = db.m_Days.GetEntryByIndex(n.day);
                d->m_Tracks.push_back(ti);
                it = dayTrack.emplace(n.day, ti).first;
            }
            track = it->second;
        }
        // Created without a title, which remains so unless plan.titles names this session.
        PaperSession s("", n.start, n.end);
        s.m_Rooms = {n.room};
        const index_t si = db.m_Sessions.AddEntry(s);
        // A session belongs to a day only through a track, so without this entry SessionDates
        // would find no date for it.
        db.m_Tracks.GetEntryByIndex(track)->m_Sessions.push_back(si);
        created.push_back(si);
    }
    const auto sessionOf = [&](const SessionRef& r) {
        return static_cast<PaperSession*>(
            db.m_Sessions.GetEntryByIndex(r.created >= 0 ? created[static_cast<size_t>(r.created)] : r.index));
    };
    // Removals go before placements: a talk placed again in the session it came from would
    // otherwise be erased after its insertion, or keep its old place in the list in spite of its
    // new time.
    for (const Removal& r : plan.removals) {
        auto* s = static_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(r.session));
        s->m_Talks.erase(std::remove(s->m_Talks.begin(), s->m_Talks.end(), r.talk), s->m_Talks.end());
    }
    for (const Placement& p : plan.placements) {
        Talk* t = db.m_Talks.GetEntryByIndex(p.talk);
        t->m_Start = p.start;
        t->m_End = p.end;
        PaperSession* s = sessionOf(p.session);
        // Keeps a talk from being listed twice in one session. If it is there already, its times
        // change but its place in the list does not.
        if (std::find(s->m_Talks.begin(), s->m_Talks.end(), p.talk) == s->m_Talks.end())
            Insert(db, s->m_Talks, p.talk, p.start);
    }
    for (const Titling& t : plan.titles)
        sessionOf(t.session)->m_Title = t.title;
    if (createdOut)
        *createdOut = created;
    return true;
}

// Search is set up but none of its planning steps is called, so the count describes the programme
// as it stands. It covers what Collect takes in: sessions without a day or a valid span do not
// count.
unsigned int CountPersonConflicts(const ConferenceDB& db)
{
    Options options;
    Collected c = Collect(db, options);
    return Search(c.programme, options).Conflicts();
}

// Takes the same route as CountPersonConflicts, so Build's similarityBefore comes from the same
// calculation, there with the caller's options.
double SessionSimilarity(const ConferenceDB& db)
{
    Options options;
    Collected c = Collect(db, options);
    return Search(c.programme, options).MeanSimilarity();
}

// Builds the whole input anew, topic model included, as the other two measuring functions do;
// calling all three repeats that work three times.
double ParallelSimilarity(const ConferenceDB& db)
{
    Options options;
    Collected c = Collect(db, options);
    return Search(c.programme, options).MeanParallelSimilarity();
}

} // namespace ProgrammeBuilder
