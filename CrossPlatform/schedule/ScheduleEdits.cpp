/*
 * Changes sessions, their talks and the tracks of a ConferenceDB in place and reports whether
 * anything changed; the two track look-ups only read. Each function takes indices, resolves them
 * through the database tables and gives up before touching the model when a session, day or track
 * it needs does not resolve. MoveSession and FillSession both reach a session's talks through
 * TalkListOf, the one to shift them, the other to append to them. FillSession judges the whole
 * drop first and writes only after the last point that can refuse it.
 */
#include "schedule/ScheduleEdits.h"

#include "ConferenceDB.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace ScheduleEdits {

// The pointer leads to the session's own vector, so FillSession appends to the session through it.
// A null `s` fails each cast and gives null.
std::vector<index_t>* TalkListOf(Session* s)
{
    if (auto* p = dynamic_cast<PaperSession*>(s))
        return &p->m_Talks;
    if (auto* k = dynamic_cast<Keynote*>(s))
        return &k->m_Talks;
    if (auto* t = dynamic_cast<Tutorial*>(s))
        return &t->m_Talks;
    return nullptr;
}

bool MoveSession(ConferenceDB& db, index_t session, index_t fromRoom, index_t toRoom, int newStart)
{
    Session* s = db.m_Sessions.GetEntryByIndex(session);
    if (!s)
        return false;
    // Each talk is collected once: a talk listed twice would otherwise be shifted by twice the
    // delta. Indices that no longer resolve are skipped.
    std::vector<Talk*> talks;
    if (const std::vector<index_t>* list = TalkListOf(s))
        for (index_t i : *list)
            if (Talk* t = db.m_Talks.GetEntryByIndex(i); t && std::find(talks.begin(), talks.end(), t) == talks.end())
                talks.push_back(t);

    // Everything that moves stays inside the day; a stored time already outside it does not move at all.
    int lo = std::min(s->m_Start, s->m_End), hi = std::max(s->m_Start, s->m_End);
    for (const Talk* t : talks) {
        lo = std::min({lo, t->m_Start, t->m_End});
        hi = std::max({hi, t->m_Start, t->m_End});
    }
    int delta = 0;
    // The range test also guarantees -lo <= kDayMinutes - hi, which std::clamp requires, and the
    // 64-bit subtraction cannot overflow for an extreme `newStart`. Example: session 600 to 690
    // with a talk ending at 700, moved to 1400, wants +800 but gets 1440 - 700 = 740, so it starts
    // at 1340 and the talk ends at 1440.
    if (lo >= 0 && hi <= kDayMinutes)
        delta = static_cast<int>(std::clamp<int64_t>(int64_t{newStart} - s->m_Start, -lo, kDayMinutes - hi));

    bool changed = false;
    if (delta != 0) {
        s->m_Start += delta;
        s->m_End += delta;
        for (Talk* t : talks) {
            t->m_Start += delta;
            t->m_End += delta;
        }
        changed = true;
    }
    if (fromRoom != toRoom) {
        std::vector<index_t> rooms;
        if (fromRoom == 0) {
            rooms = {toRoom};
        } else {
            // The list is rebuilt in its old order with each room once. With rooms 3 and 5, moving
            // 3 to 5 leaves just 5; moving 3 to 0 drops it and also leaves 5.
            for (index_t r : s->m_Rooms) {
                const index_t now = r == fromRoom ? toRoom : r;
                if (now != 0 && std::find(rooms.begin(), rooms.end(), now) == rooms.end())
                    rooms.push_back(now);
            }
        }
        // Comparing the lists keeps the result false when the replacement comes out the same, for
        // example when `fromRoom` is not in the list.
        if (rooms != s->m_Rooms) {
            s->m_Rooms = std::move(rooms);
            changed = true;
        }
    }
    return changed;
}

bool ResizeSession(ConferenceDB& db, index_t session, int newEnd)
{
    Session* s = db.m_Sessions.GetEntryByIndex(session);
    // A start of at most 1435 keeps the lower bound of the clamp below at or under 1440. The talks
    // are not looked at or changed.
    if (!s || s->m_Start < 0 || s->m_Start > kDayMinutes - kStep)
        return false;
    // Start 600 with a requested end of 590 gives 605.
    const int end = std::clamp(newEnd, s->m_Start + kStep, kDayMinutes);
    if (end == s->m_End)
        return false;
    s->m_End = end;
    return true;
}

index_t TrackOfSessionOnDay(const ConferenceDB& db, index_t session, index_t day)
{
    const WorkDay* d = db.m_Days.GetEntryByIndex(day);
    if (!d)
        return 0;
    for (index_t ti : d->m_Tracks)
        if (const Track* t = db.m_Tracks.GetEntryByIndex(ti))
            if (std::find(t->m_Sessions.begin(), t->m_Sessions.end(), session) != t->m_Sessions.end())
                return ti;
    return 0;
}

index_t TrackNamedOnDay(const ConferenceDB& db, const std::string& name, index_t day)
{
    const WorkDay* d = db.m_Days.GetEntryByIndex(day);
    if (!d)
        return 0;
    for (index_t ti : d->m_Tracks)
        if (const Track* t = db.m_Tracks.GetEntryByIndex(ti); t && t->m_Name == name)
            return ti;
    return 0;
}

bool MoveSessionToTrack(ConferenceDB& db, index_t session, index_t fromTrack, index_t toTrack)
{
    Track* from = db.m_Tracks.GetEntryByIndex(fromTrack);
    Track* to = db.m_Tracks.GetEntryByIndex(toTrack);
    // The same track twice is refused, since deleting and appending would only push the session to
    // the end of its list.
    if (!from || !to || from == to || !db.m_Sessions.GetEntryByIndex(session))
        return false;
    from->DelSession(session);
    if (std::find(to->m_Sessions.begin(), to->m_Sessions.end(), session) == to->m_Sessions.end())
        to->m_Sessions.push_back(session);
    return true;
}

namespace {
// What a session of this kind holds, in the words of a refusal.
const char* WhatItIs(const Talk* t)
{
    if (dynamic_cast<const PaperTalk*>(t))
        return "paper talks";
    if (dynamic_cast<const InvitedTalk*>(t))
        return "invited talks";
    return "talks";
}

bool Holds(const Session* s, const Talk* t)
{
    if (dynamic_cast<const PaperTalk*>(t))
        return dynamic_cast<const PaperSession*>(s) != nullptr;
    if (dynamic_cast<const InvitedTalk*>(t))
        return dynamic_cast<const Keynote*>(s) != nullptr || dynamic_cast<const Tutorial*>(s) != nullptr;
    // A talk that is neither a paper talk nor an invited talk fits no session.
    return false;
}
} // namespace

FillResult FillSession(ConferenceDB& db, index_t session, const std::vector<index_t>& talks,
                       const std::vector<index_t>& posters, int slotMinutes)
{
    FillResult result;
    Session* s = db.m_Sessions.GetEntryByIndex(session);
    if (!s)
        return result;
    const auto refuse = [&](const char* what) {
        // The kind as the grid names it: a plain or organized session by its own type text.
        const std::string tag = s->GetClassNameViaObject();
        const std::string kind =
            (tag == "Session" || tag == "OrganizedSession") && !s->m_Type.empty() ? s->m_Type : s->GetSessionType();
        result.refusal = "A session of kind \"" + kind + "\" cannot hold " + what + ".";
        return result;
    };

    // Only what no session holds yet: a talk in two sessions, or a poster in two poster sessions, is a mistake.
    std::unordered_set<index_t> heldTalks, heldPosters;
    // The target session is among these, so talks and posters it already holds are left out as
    // well.
    for (Session* other : db.m_Sessions.Entries()) {
        if (const std::vector<index_t>* list = TalkListOf(other))
            heldTalks.insert(list->begin(), list->end());
        if (auto* ps = dynamic_cast<const PosterSession*>(other))
            heldPosters.insert(ps->m_Posters.begin(), ps->m_Posters.end());
    }
    std::vector<Talk*> added;
    for (index_t i : talks) {
        Talk* t = db.m_Talks.GetEntryByIndex(i);
        // Held talks are skipped before the kind is tested, so one of the wrong kind does not
        // refuse the drop.
        if (!t || heldTalks.count(i))
            continue;
        if (!Holds(s, t))
            return refuse(WhatItIs(t));
        if (std::find(added.begin(), added.end(), t) == added.end())
            added.push_back(t);
    }
    std::vector<index_t> addedPosters;
    for (index_t i : posters) {
        const SciWork* w = db.m_Publications.GetEntryByIndex(i);
        if (!w || !dynamic_cast<const Poster*>(w) || heldPosters.count(i))
            continue;
        if (!dynamic_cast<PosterSession*>(s))
            return refuse("posters");
        // Repeats in `posters` can still be in this list; the look-up before the final push_back
        // drops them.
        addedPosters.push_back(i);
    }

    if (!added.empty()) {
        // Not null here: Holds accepted at least one talk, and the kinds it accepts are those
        // TalkListOf knows.
        std::vector<index_t>* list = TalkListOf(s);
        // After the last talk the session holds, or at its start.
        int cursor = s->m_Start;
        for (index_t i : *list)
            if (const Talk* t = db.m_Talks.GetEntryByIndex(i))
                cursor = std::max(cursor, t->m_End);
        const int slot = std::max(1, slotMinutes);
        // Computed in 64 bits and tested before the first write, so a drop that does not fit
        // leaves talks, posters and the session's end as they were.
        const long long last = static_cast<long long>(cursor) + static_cast<long long>(slot) * added.size();
        if (cursor < 0 || last > kDayMinutes) {
            result.refusal = "The talks do not fit into the day: the last one would end after 24:00.";
            return result;
        }
        for (Talk* t : added) {
            t->m_Start = cursor;
            t->m_End = cursor + slot;
            cursor += slot;
            if (std::find(list->begin(), list->end(), t->GetIndex()) == list->end())
                list->push_back(t->GetIndex());
        }
        // The end only grows. In an empty session 540 to 600, three talks of 20 minutes end at 600
        // and leave it alone; a fourth ends at 620 and lengthens it by 20.
        if (cursor > s->m_End) {
            result.lengthenedBy = cursor - s->m_End;
            s->m_End = cursor;
        }
        result.changed = true;
    }
    if (auto* ps = dynamic_cast<PosterSession*>(s))
        for (index_t i : addedPosters)
            if (std::find(ps->m_Posters.begin(), ps->m_Posters.end(), i) == ps->m_Posters.end()) {
                ps->m_Posters.push_back(i);
                result.changed = true;
            }
    return result;
}

} // namespace ScheduleEdits
