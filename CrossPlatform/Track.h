#pragma once

#include "Indexable.h"

#include <string>
#include <vector>

class WorkDay;

// An ordered sequence of sessions, held on one or more days.
class Track : public Indexable
{
public:
    std::string m_Name;
    std::vector<index_t> m_Sessions; // in programme order

    Track() = default;
    explicit Track(const std::string& name);
    Track(const std::string& name, const std::vector<index_t>& sessions);
    explicit Track(std::istream& is);
    Track(const Track&) = default;
    Track& operator=(const Track&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // Every session element is non-zero and names an existing session.
    bool Validate(const ConferenceDB* db) const override;
    // The number of days listing this track (each day once).
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    virtual std::string GetClassNameViaObject() const;

    // The first day, in table order, listing this track; null if none.
    WorkDay* FindContainingDay(const ConferenceDB* db) const;
    // Earliest session start, 1440 without sessions; latest session end, 0 without sessions. Session elements
    // that do not resolve are skipped.
    int GetStartTime(const ConferenceDB* db) const;
    int GetEndTime(const ConferenceDB* db) const;
    void DelSession(index_t s);
    // Redirects every day's reference to this track to `other`; returns the number of changed elements.
    unsigned int Replace(const Track& other, ConferenceDB* db) const;

    // Equality for adding tracks without duplicates: name and session list.
    bool IsUniqueEqual(const Track& o) const;
};

class TrackFac
{
public:
    static void Serialize(std::string& s, const Track* e);
    static Track* Deserialize(std::istream& is);
};
