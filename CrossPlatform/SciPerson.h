#pragma once

#include "Indexable.h"

#include <string>
#include <vector>

class Affiliation;

// A person: author, speaker, chair, organizer or panelist.
class SciPerson : public Indexable
{
public:
    std::string m_FirstName;
    std::string m_MiddleName;
    std::string m_LastName;
    std::string m_Email;
    std::string m_TwitterID;
    std::string m_PictureURL;
    std::string m_WebpageURL;
    std::vector<index_t> m_Affiliations; // in the person's own order

    SciPerson() = default;
    SciPerson(const std::string& firstName, const std::string& middleName, const std::string& lastName,
              const std::string& email, const std::string& twitterID, const std::string& pictureURL,
              const std::string& webpageURL);
    SciPerson(const std::string& firstName, const std::string& middleName, const std::string& lastName,
              const std::string& email, const std::string& twitterID, const std::string& pictureURL,
              const std::string& webpageURL, const std::vector<index_t>& affiliations);
    explicit SciPerson(std::istream& is);
    SciPerson(const SciPerson&) = default;
    SciPerson& operator=(const SciPerson&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // Every affiliation element is non-zero and names an existing affiliation.
    bool Validate(const ConferenceDB* db) const override;
    // Authorships, chairs, panelist and organizer occurrences, and speaker occurrences.
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    virtual std::string GetClassNameViaObject() const;

    // Indices of the publications listing this person as author, in table order, once per occurrence.
    std::vector<unsigned int> GetWorksAtThisConference(const ConferenceDB* db) const;
    // "First Middle Last", empty parts left out except the first name.
    std::string GetDisplayName() const;
    // "Last, First Middle - affiliations": how the editor lists and sorts people.
    std::string GetSortableDisplayName(const ConferenceDB* db) const;
    // "A", "A, and B", "A, B, and C"; unresolved elements skipped.
    std::string GetDisplayAffiliations(const ConferenceDB* db) const;

    unsigned int ReplaceAffiliation(const Affiliation& from, const Affiliation& to);
    void DelAffiliation(index_t a);
    // Redirects every reference to this person (authors, chairs, panelists, organizers, speakers) to `other`.
    unsigned int Replace(const SciPerson& other, ConferenceDB* db) const;

    // All seven strings and the affiliation list; the index is not compared.
    bool operator==(const SciPerson& o) const;
};

class SciPersonFac
{
public:
    static void Serialize(std::string& s, const SciPerson* e);
    static SciPerson* Deserialize(std::istream& is);
};
