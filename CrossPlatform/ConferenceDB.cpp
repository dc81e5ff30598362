/*
 * Writes and reads a conference database in one fixed order, checks its indices and references,
 * and clears out entries nothing refers to. Loading ends in Validate, so a file that parses but
 * holds a bad index or reference still fails. Cleanup comes in a plain form and a recording form,
 * which take the tables in the same order and must be kept in step.
 */
#include "ConferenceDB.h"

#include <unordered_set>

namespace {

template <typename Table> bool EntriesValid(const Table& table, const ConferenceDB* db)
{
    for (const auto* e : table.Entries())
        if (!e->Validate(db))
            return false;
    return true;
}

// Ascending indices cannot repeat, so a table in index order passes without building a set. With
// counter 5, indices 2, 3, 5 pass at once; 2, 5, 3 goes through the set and passes; 2, 5, 5 goes
// through the set and fails.
template <typename Table> bool IndicesUsable(const Table& table)
{
    const unsigned int counter = table.GetGenerator().GetLast();
    index_t previous = 0;
    bool ascending = true;
    for (const auto* e : table.Entries()) {
        index_t i = e->GetIndex();
        if (i == 0 || i > counter)
            return false;
        // Equality counts as not ascending, so that neighbouring duplicates reach the set below.
        // Starting `previous` at 0 is sound because index 0 has already been refused.
        if (i <= previous)
            ascending = false;
        previous = i;
    }
    if (ascending)
        return true;
    std::unordered_set<index_t> seen;
    for (const auto* e : table.Entries())
        if (!seen.insert(e->GetIndex()).second)
            return false;
    return true;
}

} // namespace

// The empty initialisers override the defaults in the class, so a failed load does not show the
// placeholder names.
ConferenceDB::ConferenceDB(const std::string& path)
    : m_Path(path), m_Name(), m_ShortName(), m_ContactEmail(), m_WebpageURL(), m_NewsURL(), m_TwitterTag()
{
    m_bOK = DeserializeFile(path);
}

// The order here is the file format: DeserializeValues must read the same sequence, so a field
// added or moved in one has to change in the other.
void ConferenceDB::SerializeValues(std::string& s) const
{
    AddSerialization(s, m_Version);
    AddSerialization(s, m_Name);
    AddSerialization(s, m_ShortName);
    AddSerialization(s, m_ContactEmail);
    AddSerialization(s, m_WebpageURL);
    AddSerialization(s, m_NewsURL);
    AddSerialization(s, m_TwitterTag);
    AddSerialization(s, m_bSessionMails);
    m_Days.Serialize(s);
    m_Tracks.Serialize(s);
    m_Talks.Serialize(s);
    m_Publications.Serialize(s);
    m_People.Serialize(s);
    m_Affiliations.Serialize(s);
    m_Sessions.Serialize(s);
    m_Rooms.Serialize(s);
    m_Buildings.Serialize(s);
}

// The && chain reads strictly left to right and stops at the first failure, leaving the later
// members unread. Validate comes last because entries may refer to tables read after their own, as
// a day does to its tracks.
bool ConferenceDB::DeserializeValues(std::istream& is)
{
    return DeserializeValue(is, m_Version) && DeserializeValue(is, m_Name) && DeserializeValue(is, m_ShortName) &&
           DeserializeValue(is, m_ContactEmail) && DeserializeValue(is, m_WebpageURL) &&
           DeserializeValue(is, m_NewsURL) && DeserializeValue(is, m_TwitterTag) &&
           DeserializeValue(is, m_bSessionMails) && m_Days.DeserializeValues(is) && m_Tracks.DeserializeValues(is) &&
           m_Talks.DeserializeValues(is) && m_Publications.DeserializeValues(is) && m_People.DeserializeValues(is) &&
           m_Affiliations.DeserializeValues(is) && m_Sessions.DeserializeValues(is) && m_Rooms.DeserializeValues(is) &&
           m_Buildings.DeserializeValues(is) && Validate();
}

bool ConferenceDB::Validate() const
{
    return IndicesUsable(m_Days) && EntriesValid(m_Days, this) && IndicesUsable(m_Tracks) &&
           EntriesValid(m_Tracks, this) && IndicesUsable(m_Talks) && EntriesValid(m_Talks, this) &&
           IndicesUsable(m_Publications) && EntriesValid(m_Publications, this) && IndicesUsable(m_People) &&
           EntriesValid(m_People, this) && IndicesUsable(m_Affiliations) && EntriesValid(m_Affiliations, this) &&
           IndicesUsable(m_Sessions) && EntriesValid(m_Sessions, this) && IndicesUsable(m_Rooms) &&
           EntriesValid(m_Rooms, this) && IndicesUsable(m_Buildings) && EntriesValid(m_Buildings, this);
}

// Each count is taken just before its own table is swept, so the order matters. A session left
// unlisted by a removed track goes in the same pass, but a talk freed by a removed session waits
// for the next call, since talks were swept earlier.
unsigned int ConferenceDB::RemoveUnusedEntries()
{
    unsigned int removed = 0;
    removed += m_Days.RemoveWhereZero(GetDayReferenceCounts());
    removed += m_Tracks.RemoveWhereZero(GetTrackReferenceCounts());
    removed += m_Talks.RemoveWhereZero(GetTalkReferenceCounts());
    removed += m_Publications.RemoveWhereZero(GetPublicationReferenceCounts());
    removed += m_People.RemoveWhereZero(GetPersonReferenceCounts());
    removed += m_Affiliations.RemoveWhereZero(GetAffiliationReferenceCounts());
    removed += m_Sessions.RemoveWhereZero(GetSessionReferenceCounts());
    removed += m_Rooms.RemoveWhereZero(GetRoomReferenceCounts());
    removed += m_Buildings.RemoveWhereZero(GetBuildingReferenceCounts());
    return removed;
}

namespace {

// One pass over the table, recorded as removals from the last position to the first (the order in which each
// position is still right when the batch is applied again).
template <typename Table>
unsigned int RemoveWhereZero(ChangeRecorder& rec, EntryTable t, Table& table, const std::vector<unsigned int>& counts)
{
    // The records must be taken before the sweep, while the entries still exist and their
    // positions match `counts`. For counts 0, 2, 0 the removals are position 2, then 0; the other
    // way round, the last entry would already have moved to position 1.
    std::vector<EntryChange> removals;
    // Testing before decrementing lets the unsigned `p` run down to 0 without wrapping, and skips
    // an empty table.
    for (size_t p = counts.size(); p-- > 0;)
        if (counts[p] == 0)
            removals.push_back(EntryChange{t, false, table.GetEntryByPos(p)->GetIndex(), p,
                                           TaggedRecord(t, *table.GetEntryByPos(p))});
    const unsigned int removed = table.RemoveWhereZero(counts);
    // The table has already changed, so the removals are adopted rather than applied a second
    // time.
    for (EntryChange& c : removals)
        rec.Adopt(std::move(c));
    return removed;
}

} // namespace

unsigned int ConferenceDB::RemoveUnusedEntries(ChangeRecorder& rec)
{
    unsigned int removed = 0;
    removed += RemoveWhereZero(rec, EntryTable::Days, m_Days, GetDayReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::Tracks, m_Tracks, GetTrackReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::Talks, m_Talks, GetTalkReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::Publications, m_Publications, GetPublicationReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::People, m_People, GetPersonReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::Affiliations, m_Affiliations, GetAffiliationReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::Sessions, m_Sessions, GetSessionReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::Rooms, m_Rooms, GetRoomReferenceCounts());
    removed += RemoveWhereZero(rec, EntryTable::Buildings, m_Buildings, GetBuildingReferenceCounts());
    return removed;
}

std::vector<std::string> ConferenceDB::GetSupportFileList() const
{
    std::vector<std::string> files;
    std::unordered_set<std::string> seen;
    // The set only tells whether a name is new; the vector keeps the order of first appearance, so
    // b, a, b gives b, a.
    for (const Building* b : m_Buildings.Entries())
        for (const Floorplan& f : b->m_Floorplans)
            if (seen.insert(f.m_ImageFile).second)
                files.push_back(f.m_ImageFile);
    return files;
}
