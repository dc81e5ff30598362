/*
 * Keeps a viewer's chosen talks, sessions and marked papers in memory and mirrors every change
 * into a file. Loading decodes the file and then drops what the conference database no longer
 * knows. Each add or remove first clears the save-failure flag, then checks its argument, and
 * passes the actual edit to Commit, which saves it or puts the old lists back. The schedule
 * grouped by day is worked out from the database on each request, so only plain indices are
 * stored.
 */
#include "ConferenceUsedata.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"

#include <algorithm>

namespace {

// Orders days by date; month and day are not checked, so compute wide and signed (a month of 0 must not wrap).
long long DateKey(const WorkDay& d)
{
    // The factors leave room for real dates: the last day of a year gives 31 + 40 * 11 = 471,
    // still below 500. So 31 December 2023 gives 1011971 and 1 January 2024 gives 1012001, which
    // sorts later.
    return static_cast<long long>(d.m_Day) + 40 * (static_cast<long long>(d.m_Month) - 1) +
           500 * static_cast<long long>(d.m_Year);
}

// Talks and sessions live in separate tables, so the same number can name one of each; the flag
// decides which table is asked.
bool Names(const ConferenceDB& db, const PersEntry& e)
{
    if (e.m_Index == 0)
        return false;
    return e.m_bIsTalk ? db.m_Talks.GetEntryByIndex(e.m_Index) != nullptr
                       : db.m_Sessions.GetEntryByIndex(e.m_Index) != nullptr;
}

// The start time an entry sorts by; false when its talk or session is gone.
bool StartOf(const ConferenceDB& db, const PersEntry& e, int& start)
{
    if (e.m_bIsTalk) {
        const Talk* t = db.m_Talks.GetEntryByIndex(e.m_Index);
        if (!t)
            return false;
        start = t->m_Start;
        return true;
    }
    const Session* s = db.m_Sessions.GetEntryByIndex(e.m_Index);
    if (!s)
        return false;
    start = s->m_Start;
    return true;
}

} // namespace

ConferenceUsedata* ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(const ConferenceDB& db,
                                                                                   const std::string& path)
{
    auto* u = new ConferenceUsedata(path);
    std::string data, why;
    const FileReadResult read = ReadRegularFile(path, data, SIZE_MAX, why);
    if (read == FileReadResult::Read) {
        MemoryInStream is(data);
        if (u->DeserializeValues(is)) {
            // The cleaned lists are not written back here; the file keeps the dropped entries
            // until the next successful change.
            u->ValidateAndFix(&db);
            return u;
        }
    }
    u->m_Schedule.clear();
    u->m_Papers.clear();
    if (read == FileReadResult::Unreadable) {
        // Not damaged, only out of reach (no permission, not a regular file): the user's choices may well be in
        // it, so it is neither moved nor overwritten.
        u->m_bOK = false;
        u->m_LoadProblem = why;
    } else if (read == FileReadResult::Read) {
        // A file that does not read is kept under another name rather than replaced by an empty schedule.
        std::string aside;
        if (MoveFileAside(path, ".damaged", aside, why)) {
            u->m_LoadProblem = path + " did not read and was kept as " + aside;
        } else {
            // With m_bOK false, Save refuses to write, so the damaged file that could not be moved
            // stays as it is.
            u->m_bOK = false;
            u->m_LoadProblem = why;
        }
    }
    // A missing file, or one just moved aside, is created here as an empty store. When m_bOK was
    // cleared above, Save returns false without touching the path, so the failure flag is set in
    // that case too.
    u->m_bLastSaveFailed = !u->Save();
    return u;
}

void ConferenceUsedata::SerializeValues(std::string& s) const
{
    std::vector<unsigned int> encoded;
    encoded.reserve(m_Schedule.size());
    // Talk 5 is written as 5 and session 5 as 0x80000005, which lets one list of numbers carry
    // both kinds in the order they were added.
    for (const PersEntry& e : m_Schedule)
        encoded.push_back(e.m_bIsTalk ? e.m_Index : (e.m_Index | kSessionBit));
    AddSerialization(s, encoded);
    AddSerialization(s, m_Papers);
}

bool ConferenceUsedata::DeserializeValues(std::istream& is)
{
    std::vector<unsigned int> encoded;
    if (!DeserializeVector(is, encoded))
        return false;
    // Both lists are read into locals and swapped in only at the end, so a read that fails halfway
    // leaves the members unchanged.
    std::vector<PersEntry> schedule;
    schedule.reserve(encoded.size());
    // Reverses the encoding: 0x80000005 becomes index 5 with the talk flag false.
    for (unsigned int v : encoded)
        schedule.emplace_back(v & ~kSessionBit, (v & kSessionBit) == 0);
    std::vector<unsigned int> papers;
    if (!DeserializeVector(is, papers))
        return false;
    m_Schedule.swap(schedule);
    m_Papers.swap(papers);
    return true;
}

void ConferenceUsedata::ValidateAndFix(const ConferenceDB* db)
{
    if (!db)
        return;
    // Erasing keeps the order of the remaining entries, which GetPersonalSchedule relies on for
    // entries with equal start times.
    std::erase_if(m_Schedule, [&](const PersEntry& e) { return !Names(*db, e); });
    std::erase_if(m_Papers, [&](unsigned int p) { return p == 0 || !db->m_Publications.GetEntryByIndex(p); });
}

template <typename F> bool ConferenceUsedata::Commit(F change)
{
    // Both lists are copied before the change runs, because the change may touch either one and a
    // failed save has to restore the exact earlier state.
    std::vector<PersEntry> schedule = m_Schedule;
    std::vector<unsigned int> papers = m_Papers;
    change();
    if (Save()) {
        m_bLastSaveFailed = false;
        return true;
    }
    m_Schedule.swap(schedule);
    m_Papers.swap(papers);
    m_bLastSaveFailed = true;
    return false;
}

bool ConferenceUsedata::Save()
{
    // The m_bOK test comes first, so a store that must not overwrite its path does not reach the
    // write at all.
    return m_bOK && SerializeFile(m_Path);
}

bool ConferenceUsedata::AddScheduleEntry(PersEntry e, const ConferenceDB* db)
{
    // Cleared before the argument checks, so that false together with LastSaveFailed() means a
    // failed save of this call and not a refused argument or an older failure.
    m_bLastSaveFailed = false;
    if (e.m_Index & kSessionBit)
        return false; // would read back as another entry
    if (db && !Names(*db, e))
        return false;
    // A duplicate counts as success and skips the write, since the file already holds the entry.
    if (std::find(m_Schedule.begin(), m_Schedule.end(), e) != m_Schedule.end())
        return true;
    return Commit([&] { m_Schedule.push_back(e); });
}

bool ConferenceUsedata::RemoveScheduleEntry(PersEntry e)
{
    m_bLastSaveFailed = false;
    auto it = std::find(m_Schedule.begin(), m_Schedule.end(), e);
    if (it == m_Schedule.end())
        return true;
    // The position still fits when the lambda runs, because Commit only copies the lists before
    // calling it.
    const auto pos = it - m_Schedule.begin();
    return Commit([&] { m_Schedule.erase(m_Schedule.begin() + pos); });
}

const PaperTalk* ConferenceUsedata::AddScheduleEntryWithPaperID(index_t paper, const ConferenceDB* db)
{
    m_bLastSaveFailed = false;
    if (!db || paper == 0)
        return nullptr;
    // The cast gives null both for an index without a publication and for a publication that is
    // not a Paper.
    const auto* p = dynamic_cast<const Paper*>(db->m_Publications.GetEntryByIndex(paper));
    if (!p)
        return nullptr;
    const PaperTalk* talk = p->FindContainingTalk(db);
    if (!talk)
        return nullptr;
    // The null database skips the name check in AddScheduleEntry, as the talk was just obtained
    // through db. A talk that is already scheduled is returned as well.
    return AddScheduleEntry(PersEntry(talk->GetIndex(), true), nullptr) ? talk : nullptr;
}

bool ConferenceUsedata::RemoveScheduleEntryWithPaperID(index_t paper, const ConferenceDB* db)
{
    m_bLastSaveFailed = false;
    if (!db || paper == 0)
        return true;
    const auto* p = dynamic_cast<const Paper*>(db->m_Publications.GetEntryByIndex(paper));
    if (!p)
        return true;
    // Having nothing to remove counts as success, so a paper without a talk ends in true and the
    // file is not written.
    const PaperTalk* talk = p->FindContainingTalk(db);
    if (!talk)
        return true;
    return RemoveScheduleEntry(PersEntry(talk->GetIndex(), true));
}

const SciWork* ConferenceUsedata::AddPaperWithPaperID(index_t paper, const ConferenceDB* db)
{
    m_bLastSaveFailed = false;
    if (!db || paper == 0)
        return nullptr;
    // Only a publication that exists is marked: a dangling index would be dropped again at the next load.
    const SciWork* w = db->m_Publications.GetEntryByIndex(paper);
    if (!w)
        return nullptr;
    if (std::find(m_Papers.begin(), m_Papers.end(), paper) != m_Papers.end())
        return w;
    return Commit([&] { m_Papers.push_back(paper); }) ? w : nullptr;
}

bool ConferenceUsedata::RemovePaper(index_t paper)
{
    m_bLastSaveFailed = false;
    auto it = std::find(m_Papers.begin(), m_Papers.end(), paper);
    if (it == m_Papers.end())
        return true;
    const auto pos = it - m_Papers.begin();
    return Commit([&] { m_Papers.erase(m_Papers.begin() + pos); });
}

// Builds the result by insertion: each stored entry is followed up from talk to session, track and
// day, then placed in its day's list. A broken link at any step skips that entry only.
std::vector<ConferenceUsedata::DaySchedule> ConferenceUsedata::GetPersonalSchedule(const ConferenceDB* db) const
{
    std::vector<DaySchedule> result;
    if (!db)
        return result;
    for (const PersEntry& e : m_Schedule) {
        const Session* session = nullptr;
        int start = 0;
        if (e.m_bIsTalk) {
            const Talk* t = db->m_Talks.GetEntryByIndex(e.m_Index);
            if (!t)
                continue;
            session = t->FindContainingSession(db);
            start = t->m_Start;
        } else {
            session = db->m_Sessions.GetEntryByIndex(e.m_Index);
            if (session)
                start = session->m_Start;
        }
        if (!session)
            continue;
        const Track* track = session->FindContainingTrack(db);
        if (!track)
            continue;
        const WorkDay* day = track->FindContainingDay(db);
        if (!day)
            continue;

        // Days are matched by index, not by date, so two day entries with the same date keep
        // separate groups.
        auto pair = std::find_if(result.begin(), result.end(),
                                 [&](const DaySchedule& d) { return d.first == day->GetIndex(); });
        if (pair == result.end()) {
            const long long key = DateKey(*day);
            // The new day goes before the first one with a later date; if there is none, it goes
            // to the end.
            auto before = std::find_if(result.begin(), result.end(), [&](const DaySchedule& d) {
                const WorkDay* other = db->m_Days.GetEntryByIndex(d.first);
                return other && DateKey(*other) > key;
            });
            result.insert(before, DaySchedule(day->GetIndex(), {e}));
            continue;
        }
        std::vector<PersEntry>& list = pair->second;
        // The strict comparison puts an entry behind those with the same start. With starts 540
        // and 600 in the list, a new 540 lands between them.
        auto before = std::find_if(list.begin(), list.end(), [&](const PersEntry& o) {
            int otherStart = 0;
            return StartOf(*db, o, otherStart) && otherStart > start;
        });
        list.insert(before, e);
    }
    return result;
}
