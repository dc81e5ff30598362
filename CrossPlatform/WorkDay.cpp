/*
 * Models a date with an ordered list of track indexes, saved and read back field by field in one
 * fixed order. The list holds indexes, not tracks, so validation and statistics need the database
 * to look them up, while replacing, removing and comparing work on the list alone.
 */
#include "WorkDay.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"

WorkDay::WorkDay(unsigned int day, unsigned int month, int year) : m_Day(day), m_Month(month), m_Year(year) {}

WorkDay::WorkDay(unsigned int day, unsigned int month, int year, const std::vector<index_t>& tracks)
    : m_Day(day), m_Month(month), m_Year(year), m_Tracks(tracks)
{
}

WorkDay::WorkDay(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void WorkDay::SerializeValues(std::string& s) const
{
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Day);
    AddSerialization(s, m_Month);
    AddSerialization(s, m_Year);
    AddSerialization(s, m_Tracks);
}

bool WorkDay::DeserializeValues(std::istream& is)
{
    // Day, month, year and tracks must be read in the order SerializeValues writes them; the first
    // failure ends the chain.
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_Day) && DeserializeValue(is, m_Month) &&
           DeserializeValue(is, m_Year) && DeserializeVector(is, m_Tracks);
}

bool WorkDay::Validate(const ConferenceDB* db) const
{
    return AllResolve(m_Tracks, db->m_Tracks);
}

unsigned int WorkDay::GetReferenceCount(const ConferenceDB*) const
{
    return 1;
}

std::string WorkDay::GetClassNameViaObject() const
{
    return "WorkDay";
}

void WorkDay::GetStatistics(unsigned int& tracks, unsigned int& sessions, const ConferenceDB* db) const
{
    // Every element counts as a track; only tracks that resolve can contribute sessions.
    tracks = static_cast<unsigned int>(m_Tracks.size());
    sessions = 0;
    // A track listed twice is counted twice: for {4, 4, 9}, with 3 sessions in track 4 and no
    // track 9, the results are 3 tracks and 6 sessions.
    for (index_t i : m_Tracks)
        if (const Track* t = db->m_Tracks.GetEntryByIndex(i))
            sessions += static_cast<unsigned int>(t->m_Sessions.size());
}

unsigned int WorkDay::ReplaceTrack(const Track& from, const Track& to)
{
    return ReplaceAll(m_Tracks, from.GetIndex(), to.GetIndex());
}

void WorkDay::DelTrack(index_t t)
{
    RemoveAll(m_Tracks, t);
}

// The same tracks in another order make a different day.
bool WorkDay::IsUniqueEqual(const WorkDay& o) const
{
    return m_Day == o.m_Day && m_Month == o.m_Month && m_Year == o.m_Year && m_Tracks == o.m_Tracks;
}

void WorkDayFac::Serialize(std::string& s, const WorkDay* e)
{
    WriteTagged(s, e);
}

WorkDay* WorkDayFac::Deserialize(std::istream& is)
{
    std::string tag;
    if (!Serializable::DeserializeValue(is, tag) || tag != "WorkDay")
        return nullptr;
    return ReadChecked<WorkDay>(is);
}
