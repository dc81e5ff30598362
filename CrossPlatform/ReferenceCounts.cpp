// Reference counts of whole tables in one pass over the referring tables. The editor refreshes its lists with
// counts on every edit and cleanup needs them for every entry; asking each entry separately would scan the
// referring tables once per entry.
//
// Each result must equal GetReferenceCount of the entry at that position, also for tables no validated file
// holds (an index 0, an index used twice): references are tallied per index value and then handed to every
// entry carrying that index.

#include "ConferenceDB.h"

namespace {

template <typename Table> class RefTally
{
public:
    explicit RefTally(const Table& table)
        : m_Table(table), m_Counts(table.GetEntryCount() + 1, 0), m_Stamp(table.GetEntryCount() + 1, 0)
    {
    }

    // One more reference with value `v`.
    void Add(index_t v)
    {
        size_t s = Slot(v);
        if (s != Table::npos)
            ++m_Counts[s];
    }
    void Add(const std::vector<index_t>& list)
    {
        for (index_t v : list)
            Add(v);
    }

    // Referrers that count at most once per entry (a track listing a session twice counts once): call
    // NextReferrer before each one and AddOnce for its elements.
    void NextReferrer() { ++m_Referrer; }
    void AddOnce(const std::vector<index_t>& list)
    {
        for (index_t v : list) {
            size_t s = Slot(v);
            if (s != Table::npos && m_Stamp[s] != m_Referrer) {
                m_Stamp[s] = m_Referrer;
                ++m_Counts[s];
            }
        }
    }

    // The tally of the value at the entry's index, for each position.
    std::vector<unsigned int> Result() const
    {
        const size_t n = m_Table.GetEntryCount();
        std::vector<unsigned int> r(n);
        for (size_t p = 0; p < n; ++p)
            r[p] = At(p);
        return r;
    }

    unsigned int At(size_t pos) const
    {
        index_t i = m_Table.GetEntryByPos(pos)->GetIndex();
        size_t s = i == 0 ? m_Table.GetEntryCount() : m_Table.GetPosOfIndex(i);
        return m_Counts[s];
    }

private:
    // Tallies are kept at the position of the first entry with the value's index; the extra last slot
    // holds value 0, which matches only entries whose own index is 0.
    size_t Slot(index_t v) const { return v == 0 ? m_Table.GetEntryCount() : m_Table.GetPosOfIndex(v); }

    const Table& m_Table;
    std::vector<unsigned int> m_Counts;
    std::vector<size_t> m_Stamp;
    size_t m_Referrer = 0;
};

} // namespace

std::vector<unsigned int> ConferenceDB::GetDayReferenceCounts() const
{
    return std::vector<unsigned int>(m_Days.GetEntryCount(), 1u);
}

std::vector<unsigned int> ConferenceDB::GetTrackReferenceCounts() const
{
    RefTally tally(m_Tracks);
    for (const WorkDay* d : m_Days.Entries()) {
        tally.NextReferrer();
        tally.AddOnce(d->m_Tracks);
    }
    return tally.Result();
}

std::vector<unsigned int> ConferenceDB::GetTalkReferenceCounts() const
{
    RefTally tally(m_Talks);
    for (const Session* s : m_Sessions.Entries()) {
        if (const std::vector<index_t>* talks = s->GetTalkList()) {
            tally.NextReferrer();
            tally.AddOnce(*talks);
        }
    }
    return tally.Result();
}

std::vector<unsigned int> ConferenceDB::GetPublicationReferenceCounts() const
{
    // Papers are counted by the paper talks presenting them, posters by their poster-session occurrences and
    // the paper talks presenting them.
    RefTally byTalks(m_Publications);
    RefTally byPosterSessions(m_Publications);
    for (const Talk* t : m_Talks.Entries())
        if (auto* pt = dynamic_cast<const PaperTalk*>(t))
            byTalks.Add(pt->m_Paper);
    for (const Session* s : m_Sessions.Entries())
        if (auto* ps = dynamic_cast<const PosterSession*>(s))
            byPosterSessions.Add(ps->m_Posters);
    std::vector<unsigned int> r(m_Publications.GetEntryCount());
    for (size_t p = 0; p < r.size(); ++p) {
        const SciWork* w = m_Publications.GetEntryByPos(p);
        if (dynamic_cast<const Paper*>(w))
            r[p] = byTalks.At(p);
        else if (dynamic_cast<const Poster*>(w))
            r[p] = byPosterSessions.At(p) + byTalks.At(p);
        else
            r[p] = w->GetReferenceCount(this);
    }
    return r;
}

std::vector<unsigned int> ConferenceDB::GetPersonReferenceCounts() const
{
    RefTally tally(m_People);
    for (const SciWork* w : m_Publications.Entries())
        tally.Add(w->m_Authors);
    for (const Session* s : m_Sessions.Entries()) {
        tally.Add(s->m_Chair);
        if (auto* panel = dynamic_cast<const Panel*>(s))
            tally.Add(panel->m_Panelists);
        if (auto* org = dynamic_cast<const OrganizedSession*>(s))
            tally.Add(org->m_Organizers);
    }
    for (const Talk* t : m_Talks.Entries())
        tally.Add(t->m_Speakers);
    return tally.Result();
}

std::vector<unsigned int> ConferenceDB::GetAffiliationReferenceCounts() const
{
    RefTally tally(m_Affiliations);
    for (const SciPerson* p : m_People.Entries()) {
        tally.NextReferrer();
        tally.AddOnce(p->m_Affiliations);
    }
    return tally.Result();
}

std::vector<unsigned int> ConferenceDB::GetSessionReferenceCounts() const
{
    RefTally tally(m_Sessions);
    for (const Track* t : m_Tracks.Entries()) {
        tally.NextReferrer();
        tally.AddOnce(t->m_Sessions);
    }
    return tally.Result();
}

std::vector<unsigned int> ConferenceDB::GetRoomReferenceCounts() const
{
    RefTally tally(m_Rooms);
    for (const Session* s : m_Sessions.Entries()) {
        tally.NextReferrer();
        tally.AddOnce(s->m_Rooms);
    }
    return tally.Result();
}

std::vector<unsigned int> ConferenceDB::GetBuildingReferenceCounts() const
{
    RefTally tally(m_Buildings);
    for (const Room* r : m_Rooms.Entries())
        tally.Add(r->m_Building);
    return tally.Result();
}
