#pragma once

#include "Indexable.h"

#include <string>
#include <vector>

class SciPerson;
class PaperTalk;
class PosterSession;

// A publication accepted at the conference; Paper and Poster share its record.
class SciWork : public Indexable
{
public:
    std::string m_Title;
    std::string m_Abstract;
    std::vector<index_t> m_Authors; // in author order
    std::string m_PublicationURL;
    std::string m_PreviewURL;
    std::string m_PdfURL;

    SciWork() = default;
    SciWork(const std::string& title, const std::string& abstract, const std::string& publicationURL,
            const std::string& previewURL, const std::string& pdfURL);
    SciWork(const std::string& title, const std::string& abstract, const std::string& publicationURL,
            const std::string& previewURL, const std::string& pdfURL, const std::vector<index_t>& authors);
    explicit SciWork(std::istream& is);
    SciWork(const SciWork&) = default;
    SciWork& operator=(const SciWork&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // Every author element is non-zero and names an existing person.
    bool Validate(const ConferenceDB* db) const override;
    unsigned int GetReferenceCount(const ConferenceDB* db) const override = 0;
    virtual std::string GetWorkType() const = 0;
    virtual std::string GetClassNameViaObject() const;

    // "A", "A, and B", "A, B, and C" by display names; unresolved elements skipped.
    std::string GetDisplayAuthors(const ConferenceDB* db) const;
    void UpAuthor(index_t p);
    void DownAuthor(index_t p);
    void DelAuthor(index_t p);
    unsigned int ReplaceAuthor(const SciPerson& from, const SciPerson& to);

    // The five strings and the author list; neither the index nor the concrete class is compared.
    bool operator==(const SciWork& o) const;
};

class Paper : public SciWork
{
public:
    using SciWork::SciWork;
    Paper() = default;
    explicit Paper(std::istream& is);
    Paper(const Paper&) = default;
    Paper& operator=(const Paper&) = default;

    // The number of paper talks presenting this paper.
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    std::string GetWorkType() const override;
    std::string GetClassNameViaObject() const override;

    // The first paper talk, in table order, presenting this paper; null if none.
    PaperTalk* FindContainingTalk(const ConferenceDB* db) const;
    // Makes every paper talk presenting this paper present `other`; returns the number of talks changed.
    unsigned int Replace(const Paper& other, ConferenceDB* db) const;
};

class Poster : public SciWork
{
public:
    using SciWork::SciWork;
    Poster() = default;
    explicit Poster(std::istream& is);
    Poster(const Poster&) = default;
    Poster& operator=(const Poster&) = default;

    // The number of occurrences of this poster in the lists of all poster sessions, plus the paper talks
    // presenting it.
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    std::string GetWorkType() const override;
    std::string GetClassNameViaObject() const override;

    // The first poster session, in table order, listing this poster; null if none.
    PosterSession* FindContainingSession(const ConferenceDB* db) const;
};

class SciWorkFac
{
public:
    static void Serialize(std::string& s, const SciWork* e);
    static SciWork* Deserialize(std::istream& is);
};
