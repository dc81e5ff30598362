#pragma once

#include "Indexable.h"

#include <string>

class Building;

// A room on one floor of one building, with the position of its pin on that floor's plan.
class Room : public Indexable
{
public:
    std::string m_Name;
    unsigned long m_Floor = 0; // position in the building's floorplan list
    index_t m_Building = 0;    // 0: none
    float m_MapX = 0;          // fractions of the plan image's width and height
    float m_MapY = 0;

    Room() = default;
    Room(const std::string& name, unsigned long floor, const Building& building, float x, float y);
    explicit Room(std::istream& is);
    Room(const Room&) = default;
    Room& operator=(const Room&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // The building exists and has a floorplan at the room's floor.
    bool Validate(const ConferenceDB* db) const override;
    // The number of sessions whose room list holds this room (each session once).
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    virtual std::string GetClassNameViaObject() const;

    // "Room, Building, Floor", or less when the building or floor does not resolve.
    std::string GetDisplayName(const ConferenceDB* db) const;
    void GetMapPosition(float& x, float& y) const
    {
        x = m_MapX;
        y = m_MapY;
    }
    void SetMapPosition(float x, float y)
    {
        m_MapX = x;
        m_MapY = y;
    }
};

class RoomFac
{
public:
    static void Serialize(std::string& s, const Room* e);
    static Room* Deserialize(std::istream& is);
};
