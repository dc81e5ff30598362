/*
 * Keeps a named, ordered list of session indexes and derives the rest on demand: times come from
 * looking the sessions up, and the days holding the track from scanning the day table for its
 * index. Results therefore follow the database as it stands at the call.
 */
#include "Track.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"

#include <algorithm>

Track::Track(const std::string& name) : m_Name(name) {}

Track::Track(const std::string& name, const std::vector<index_t>& sessions) : m_Name(name), m_Sessions(sessions) {}

Track::Track(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void Track::SerializeValues(std::string& s) const
{
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Name);
    AddSerialization(s, m_Sessions);
}

bool Track::DeserializeValues(std::istream& is)
{
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_Name) && DeserializeVector(is, m_Sessions);
}

bool Track::Validate(const ConferenceDB* db) const
{
    return AllResolve(m_Sessions, db->m_Sessions);
}

unsigned int Track::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = 0;
    for (const WorkDay* d : db->m_Days.Entries())
        if (ListHolds(d->m_Tracks, m_Index))
            ++count;
    return count;
}

std::string Track::GetClassNameViaObject() const
{
    return "Track";
}

WorkDay* Track::FindContainingDay(const ConferenceDB* db) const
{
    for (WorkDay* d : db->m_Days.Entries())
        if (ListHolds(d->m_Tracks, m_Index))
            return d;
    return nullptr;
}

int Track::GetStartTime(const ConferenceDB* db) const
{
    // Minutes in a day, so a start within the day lowers it: sessions at 600 and 540 give 540.
    int start = 1440;
    for (index_t i : m_Sessions)
        if (const Session* s = db->m_Sessions.GetEntryByIndex(i))
            start = std::min(start, s->m_Start);
    return start;
}

int Track::GetEndTime(const ConferenceDB* db) const
{
    // With no resolvable session this stays 0 while GetStartTime stays 1440, so the start lies
    // after the end.
    int end = 0;
    for (index_t i : m_Sessions)
        if (const Session* s = db->m_Sessions.GetEntryByIndex(i))
            end = std::max(end, s->m_End);
    return end;
}

void Track::DelSession(index_t s)
{
    RemoveAll(m_Sessions, s);
}

// The days are what changes here; this track and its session list stay as they are.
unsigned int Track::Replace(const Track& other, ConferenceDB* db) const
{
    unsigned int changed = 0;
    for (WorkDay* d : db->m_Days.Entries())
        changed += d->ReplaceTrack(*this, other);
    return changed;
}

bool Track::IsUniqueEqual(const Track& o) const
{
    return m_Name == o.m_Name && m_Sessions == o.m_Sessions;
}

void TrackFac::Serialize(std::string& s, const Track* e)
{
    WriteTagged(s, e);
}

Track* TrackFac::Deserialize(std::istream& is)
{
    std::string tag;
    // The tag is compared only once it was read; a failure in either step gives null before a
    // Track is built.
    if (!Serializable::DeserializeValue(is, tag) || tag != "Track")
        return nullptr;
    return ReadChecked<Track>(is);
}
