/*
 * Stores a room as serialized text, reads it back, and resolves it against the conference
 * database. The building is kept as an index and the floor as a position in that building's
 * floorplans, so either may fail to resolve, and Validate and GetDisplayName test both before use.
 * The factory writes a tagged record and reads one only when the tag is "Room".
 */
#include "Room.h"

#include "ConferenceDB.h"
#include "FactorySupport.h"
#include "ListOps.h"

Room::Room(const std::string& name, unsigned long floor, const Building& building, float x, float y)
    : m_Name(name), m_Floor(floor), m_Building(building.GetIndex()), m_MapX(x), m_MapY(y)
{
}

Room::Room(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void Room::SerializeValues(std::string& s) const
{
    // The base part goes first and the fields follow in the order DeserializeValues reads them;
    // change both together.
    Indexable::SerializeValues(s);
    AddSerialization(s, m_Name);
    AddSerialization(s, m_Floor);
    AddSerialization(s, m_Building);
    AddSerialization(s, m_MapX);
    AddSerialization(s, m_MapY);
}

bool Room::DeserializeValues(std::istream& is)
{
    return Indexable::DeserializeValues(is) && DeserializeValue(is, m_Name) && DeserializeValue(is, m_Floor) &&
           DeserializeValue(is, m_Building) && DeserializeValue(is, m_MapX) && DeserializeValue(is, m_MapY);
}

bool Room::Validate(const ConferenceDB* db) const
{
    const Building* b = db->m_Buildings.GetEntryByIndex(m_Building);
    // A building without floorplans fails for every floor, since even 0 < 0 is false.
    return b && m_Floor < b->m_Floorplans.size();
}

unsigned int Room::GetReferenceCount(const ConferenceDB* db) const
{
    unsigned int count = 0;
    for (const Session* s : db->m_Sessions.Entries())
        if (ListHolds(s->m_Rooms, m_Index))
            ++count;
    return count;
}

std::string Room::GetClassNameViaObject() const
{
    return "Room";
}

std::string Room::GetDisplayName(const ConferenceDB* db) const
{
    const Building* b = db->m_Buildings.GetEntryByIndex(m_Building);
    if (!b)
        return m_Name;
    if (m_Floor < b->m_Floorplans.size())
        return m_Name + ", " + b->m_Name + ", " + b->m_Floorplans[m_Floor].m_FloorName;
    return m_Name + ", " + b->m_Name;
}

void RoomFac::Serialize(std::string& s, const Room* e)
{
    WriteTagged(s, e);
}

Room* RoomFac::Deserialize(std::istream& is)
{
    std::string tag;
    if (!Serializable::DeserializeValue(is, tag) || tag != "Room")
        return nullptr;
    return ReadChecked<Room>(is);
}
