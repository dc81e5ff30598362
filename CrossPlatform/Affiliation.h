#pragma once

#include "Indexable.h"

#include <string>

// An institution that people belong to.
class Affiliation : public Indexable
{
public:
    std::string m_Name;
    std::string m_Address;

    Affiliation() = default;
    Affiliation(const std::string& name, const std::string& address);
    explicit Affiliation(std::istream& is);
    Affiliation(const Affiliation&) = default;
    Affiliation& operator=(const Affiliation&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    bool Validate(const ConferenceDB* db) const override;
    // The number of people whose affiliation list holds this affiliation (each person once).
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    virtual std::string GetClassNameViaObject() const;

    // Redirects every person's reference to this affiliation to `other`; returns the number of changed elements.
    unsigned int Replace(const Affiliation& other, ConferenceDB* db) const;
};

class AffiliationFac
{
public:
    static void Serialize(std::string& s, const Affiliation* e);
    static Affiliation* Deserialize(std::istream& is);
};
