/*
 * Keeps a building with its floorplans, turns it into a sequence of values and back, and counts
 * the rooms that use it. Rooms refer to it by index and to a floor by its position in the
 * floorplan list, so removing a plan also has to renumber rooms in the database.
 */
#include "Building.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"

Building::Building(const std::string& name, const std::pair<double, double>& latLong)
    : m_Name(name), m_Latitude(latLong.first), m_Longitude(latLong.second)
{
}

Building::Building(const std::string& name, const std::pair<double, double>& latLong,
                   const std::vector<Floorplan>& floorplans)
    : Building(name, latLong)
{
    // Set in the body because a delegating constructor cannot have other member initialisers.
    m_Floorplans = floorplans;
}

Building::Building(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void Building::SerializeValues(std::string& s) const
{
    // The base part goes first; DeserializeValues reads in exactly this order, so a change here
    // must be made there too.
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Name);
    AddSerialization(s, m_Latitude);
    AddSerialization(s, m_Longitude);
    // Floorplans are written inline, three plain values each.
    AddSerialization(s, static_cast<unsigned long>(m_Floorplans.size()));
    for (const Floorplan& f : m_Floorplans) {
        AddSerialization(s, f.m_FloorName);
        AddSerialization(s, f.m_ImageFile);
        AddSerialization(s, f.m_PinSize);
    }
}

bool Building::DeserializeValues(std::istream& is)
{
    unsigned long count = 0;
    if (!(Indexable::DeserializeValues(is) && DeserializeValue(is, m_Name) && DeserializeValue(is, m_Latitude) &&
          DeserializeValue(is, m_Longitude) && DeserializeValue(is, count)))
        return false;
    // Reading into a used object replaces its list. A failure in the loop returns false and leaves
    // the plans read so far.
    m_Floorplans.clear();
    // No reserve from the count: a damaged file may claim any number.
    for (unsigned long i = 0; i < count; ++i) {
        Floorplan f;
        if (!(DeserializeValue(is, f.m_FloorName) && DeserializeValue(is, f.m_ImageFile) &&
              DeserializeValue(is, f.m_PinSize)))
            return false;
        m_Floorplans.push_back(std::move(f));
    }
    return true;
}

bool Building::Validate(const ConferenceDB*) const
{
    // A building holds no index into another table, so there is nothing to look up.
    return true;
}

unsigned int Building::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = 0;
    for (const Room* r : db->m_Rooms.Entries())
        if (r->m_Building == m_Index)
            ++count;
    return count;
}

std::string Building::GetClassNameViaObject() const
{
    return "Building";
}

unsigned int Building::GetFPReferenceCount(const ConferenceDB* db, unsigned long floor) const
{
    unsigned int count = 0;
    for (const Room* r : db->m_Rooms.Entries())
        if (r->m_Building == m_Index && r->m_Floor == floor)
            ++count;
    return count;
}

void Building::DelFloorplan(unsigned long floor, ConferenceDB* db)
{
    PLENARA_ASSERT(floor < m_Floorplans.size());
    m_Floorplans.erase(m_Floorplans.begin() + static_cast<std::ptrdiff_t>(floor));
    // Positions above the gap shift down: after floor 1 of 0 to 3 is erased, rooms on 2 and 3 move
    // to 1 and 2, while floor 0 keeps its number.
    for (Room* r : db->m_Rooms.Entries())
        if (r->m_Building == m_Index && r->m_Floor > floor)
            --r->m_Floor;
}

bool Building::operator==(const Building& o) const
{
    return m_Name == o.m_Name && m_Latitude == o.m_Latitude && m_Longitude == o.m_Longitude &&
           m_Floorplans == o.m_Floorplans;
}

void BuildingFac::Serialize(std::string& s, const Building* e)
{
    WriteTagged(s, e);
}

Building* BuildingFac::Deserialize(std::istream& is)
{
    std::string tag;
    // The tag is consumed here, so the values start right after it.
    if (!Serializable::DeserializeValue(is, tag) || tag != "Building")
        return nullptr;
    return ReadChecked<Building>(is);
}
