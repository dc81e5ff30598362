#pragma once

#include "Indexable.h"

#include <string>
#include <vector>

class Paper;
class SciPerson;
class Session;

// One presentation: title, speakers in speaking order, start and end in minutes after midnight.
class Talk : public Indexable
{
public:
    std::string m_Title;
    std::vector<index_t> m_Speakers;
    int m_Start = 0;
    int m_End = 0;

    Talk() = default;
    Talk(const std::string& title, int start, int end);
    Talk(const std::string& title, const std::vector<index_t>& speakers, int start, int end);
    explicit Talk(std::istream& is);
    Talk(const Talk&) = default;
    Talk& operator=(const Talk&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // Every speaker element is non-zero and names an existing person.
    bool Validate(const ConferenceDB* db) const override;
    // The number of sessions that contain this talk (each session once).
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    virtual std::string GetTalkType() const;
    virtual std::string GetClassNameViaObject() const;

    // The first session, in table order, that contains this talk; null if none.
    Session* FindContainingSession(const ConferenceDB* db) const;
    // "A", "A, and B", "A, B, and C" by display names; unresolved elements skipped.
    std::string GetDisplaySpeakers(const ConferenceDB* db) const;
    void SpeakerUp(index_t p);
    void SpeakerDown(index_t p);
    void DelSpeaker(index_t p);
    unsigned int ReplaceSpeaker(const SciPerson& from, const SciPerson& to);

    // Equality for adding talks without duplicates: title, speakers and times; a paper talk's paper and an
    // invited talk's abstract are not compared, nor the kind of talk.
    bool IsUniqueEqual(const Talk& o) const;
};

class PaperTalk : public Talk
{
public:
    index_t m_Paper = 0; // the presented publication; 0: none yet

    PaperTalk() = default;
    PaperTalk(const std::string& title, int start, int end);
    PaperTalk(const std::string& title, int start, int end, const Paper& paper);
    PaperTalk(const std::string& title, const std::vector<index_t>& speakers, int start, int end, const Paper& paper);
    explicit PaperTalk(std::istream& is);
    PaperTalk(const PaperTalk&) = default;
    PaperTalk& operator=(const PaperTalk&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // As Talk, and the paper is 0 or names an existing publication.
    bool Validate(const ConferenceDB* db) const override;
    std::string GetTalkType() const override;
    std::string GetClassNameViaObject() const override;
};

class InvitedTalk : public Talk
{
public:
    std::string m_Abstract;

    InvitedTalk() = default;
    InvitedTalk(const std::string& title, int start, int end, const std::string& abstract);
    InvitedTalk(const std::string& title, const std::vector<index_t>& speakers, int start, int end,
                const std::string& abstract);
    explicit InvitedTalk(std::istream& is);
    InvitedTalk(const InvitedTalk&) = default;
    InvitedTalk& operator=(const InvitedTalk&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    std::string GetTalkType() const override;
    std::string GetClassNameViaObject() const override;
};

class TalkFac
{
public:
    static void Serialize(std::string& s, const Talk* e);
    static Talk* Deserialize(std::istream& is);
};
