// Feeds arbitrary bytes to the conference database reader. Whatever was read (also when the load fails half
// way) must survive the counts and display strings; a database that loads must save, reload to the same
// bytes, give whole-table counts equal to the entries' own, and stay valid through cleanup.
#include "ConferenceDB.h"

#include <cstdint>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::string Save(const ConferenceDB& db)
{
    std::string s = "<";
    db.SerializeValues(s);
    Serializable::EndSerialization(s);
    return s;
}

template <typename Table>
void CheckCounts(const Table& t, const std::vector<unsigned int>& counts, const ConferenceDB& db)
{
    Check(counts.size() == t.GetEntryCount());
    for (size_t p = 0; p < counts.size(); ++p)
        Check(counts[p] == t.GetEntryByPos(p)->GetReferenceCount(&db));
}

void CheckAllCounts(const ConferenceDB& db)
{
    CheckCounts(db.m_Days, db.GetDayReferenceCounts(), db);
    CheckCounts(db.m_Tracks, db.GetTrackReferenceCounts(), db);
    CheckCounts(db.m_Talks, db.GetTalkReferenceCounts(), db);
    CheckCounts(db.m_Publications, db.GetPublicationReferenceCounts(), db);
    CheckCounts(db.m_People, db.GetPersonReferenceCounts(), db);
    CheckCounts(db.m_Affiliations, db.GetAffiliationReferenceCounts(), db);
    CheckCounts(db.m_Sessions, db.GetSessionReferenceCounts(), db);
    CheckCounts(db.m_Rooms, db.GetRoomReferenceCounts(), db);
    CheckCounts(db.m_Buildings, db.GetBuildingReferenceCounts(), db);
}

// The display strings and lookups resolve references that may dangle in what a failed load left behind.
void TouchDisplays(const ConferenceDB& db)
{
    size_t n = 0;
    for (const SciPerson* p : db.m_People.Entries())
        n += p->GetSortableDisplayName(&db).size();
    for (const SciWork* w : db.m_Publications.Entries())
        n += w->GetDisplayAuthors(&db).size();
    for (const Talk* t : db.m_Talks.Entries())
        n += t->GetDisplaySpeakers(&db).size() + (t->FindContainingSession(&db) != nullptr);
    for (const Session* s : db.m_Sessions.Entries())
        n += s->GetRoomsDisplayString(&db).size() + (s->FindContainingTrack(&db) != nullptr);
    for (const Track* t : db.m_Tracks.Entries())
        n += static_cast<size_t>(t->GetStartTime(&db) + t->GetEndTime(&db));
    for (const WorkDay* d : db.m_Days.Entries()) {
        unsigned int tracks = 0, sessions = 0;
        d->GetStatistics(tracks, sessions, &db);
        n += tracks + sessions;
    }
    n += db.GetSupportFileList().size();
    (void)n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ConferenceDB db;
    MemoryInStream is(bytes);
    const bool loaded = db.DeserializeValues(is);
    CheckAllCounts(db);
    TouchDisplays(db);
    if (!loaded)
        return 0;

    const std::string once = Save(db);
    ConferenceDB again;
    MemoryInStream is2(once);
    Check(again.DeserializeValues(is2));
    Check(Save(again) == once);

    // Cleanup removes only unreferenced entries, so the database stays valid pass after pass.
    for (int pass = 0; pass < 64 && db.RemoveUnusedEntries() != 0; ++pass) {
        Check(db.Validate());
        CheckAllCounts(db);
    }
    Check(db.Validate());
    return 0;
}
