#pragma once

#include "Indexable.h"

#include <string>
#include <vector>

class Track;

// A conference day with the tracks held on it. The date is stored as given and not checked.
class WorkDay : public Indexable
{
public:
    unsigned int m_Day = 1;   // 1 to 31
    unsigned int m_Month = 1; // 1 to 12
    int m_Year = 0;
    std::vector<index_t> m_Tracks; // in display order

    WorkDay() = default;
    WorkDay(unsigned int day, unsigned int month, int year);
    WorkDay(unsigned int day, unsigned int month, int year, const std::vector<index_t>& tracks);
    explicit WorkDay(std::istream& is);
    WorkDay(const WorkDay&) = default;
    WorkDay& operator=(const WorkDay&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // Every track element is non-zero and names an existing track.
    bool Validate(const ConferenceDB* db) const override;
    // Always 1: days are the roots of the programme and are never cleaned up.
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    virtual std::string GetClassNameViaObject() const;

    // The number of elements of the track list and the sum of their session list lengths; a track element that
    // does not resolve adds no sessions.
    void GetStatistics(unsigned int& tracks, unsigned int& sessions, const ConferenceDB* db) const;
    unsigned int ReplaceTrack(const Track& from, const Track& to);
    void DelTrack(index_t t);

    // Equality for adding days without duplicates: the date and the track list.
    bool IsUniqueEqual(const WorkDay& o) const;
};

class WorkDayFac
{
public:
    static void Serialize(std::string& s, const WorkDay* e);
    static WorkDay* Deserialize(std::istream& is);
};
