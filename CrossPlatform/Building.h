#pragma once

#include "Indexable.h"

#include <string>
#include <utility>
#include <vector>

// One floor of a building: a plan image (a plain file name next to the database file) and the size of the
// room pin drawn on it. A floor is identified by its position in the building's list.
class Floorplan
{
public:
    std::string m_FloorName;
    std::string m_ImageFile;
    float m_PinSize = 0;

    Floorplan() = default;
    Floorplan(const std::string& floorName, const std::string& imageFile, float pinSize)
        : m_FloorName(floorName), m_ImageFile(imageFile), m_PinSize(pinSize)
    {
    }

    bool operator==(const Floorplan& o) const
    {
        return m_FloorName == o.m_FloorName && m_ImageFile == o.m_ImageFile && m_PinSize == o.m_PinSize;
    }
};

class Building : public Indexable
{
public:
    std::string m_Name;
    double m_Latitude = 0;
    double m_Longitude = 0;
    std::vector<Floorplan> m_Floorplans;

    Building() = default;
    Building(const std::string& name, const std::pair<double, double>& latLong);
    Building(const std::string& name, const std::pair<double, double>& latLong,
             const std::vector<Floorplan>& floorplans);
    explicit Building(std::istream& is);
    Building(const Building&) = default;
    Building& operator=(const Building&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    bool Validate(const ConferenceDB* db) const override;
    // The number of rooms in this building.
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    virtual std::string GetClassNameViaObject() const;

    // The number of rooms of this building on floor `floor`.
    unsigned int GetFPReferenceCount(const ConferenceDB* db, unsigned long floor) const;
    // Removes floorplan `floor` and moves the rooms of the floors above it down by one, so that they stay on
    // their floor. Rooms on the removed floor are left as they are.
    void DelFloorplan(unsigned long floor, ConferenceDB* db);

    // Name, exact coordinates and floorplans; the index is not compared.
    bool operator==(const Building& o) const;
};

class BuildingFac
{
public:
    static void Serialize(std::string& s, const Building* e);
    static Building* Deserialize(std::istream& is);
};
