#pragma once

#include "Indexable.h"

#include <string>
#include <vector>

class Poster;
class SciPerson;
class Talk;
class Track;

// One block of the programme. Plain sessions hold nothing; the kinds below hold talks, posters, organizers
// or panelists.
class Session : public Indexable
{
public:
    std::string m_Title;
    std::string m_URL;
    int m_Start = 0; // minutes after midnight
    int m_End = 0;
    index_t m_Chair = 0; // 0: none
    bool m_bChairAcceptsMail = false;
    std::string m_Type; // free text naming the kind; set by the constructors of the fixed kinds
    std::vector<index_t> m_Rooms;

    Session() = default;
    Session(const std::string& title, int start, int end, const std::string& type);
    Session(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
            const std::string& type);
    Session(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
            const std::string& type, const std::vector<index_t>& rooms);
    explicit Session(std::istream& is);
    Session(const Session&) = default;
    Session& operator=(const Session&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // The chair is 0 or an existing person; every room element is non-zero and names an existing room.
    bool Validate(const ConferenceDB* db) const override;
    // The number of tracks listing this session (each track once).
    unsigned int GetReferenceCount(const ConferenceDB* db) const override;
    // "R1", "R1, and R2", ... by room display names; unresolved elements skipped.
    virtual std::string GetRoomsDisplayString(const ConferenceDB* db) const;
    virtual std::string GetSessionType() const;
    virtual std::string GetClassNameViaObject() const;
    // Whether the talk is in the session's talk list (see GetTalkList).
    virtual bool Contains(const Talk* t) const;
    // The list of talks this kind of session holds; null for kinds that hold no talks.
    virtual const std::vector<index_t>* GetTalkList() const { return nullptr; }

    // The first track, in table order, listing this session; null if none.
    Track* FindContainingTrack(const ConferenceDB* db) const;
    void DelRoom(index_t r);

protected:
    bool ValidateBase(const ConferenceDB* db) const;
};

// Holds paper talks.
class PaperSession : public Session
{
public:
    std::vector<index_t> m_Talks;

    PaperSession() = default;
    PaperSession(const std::string& title, int start, int end);
    PaperSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail);
    PaperSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                 const std::vector<index_t>& rooms, const std::vector<index_t>& talks);
    explicit PaperSession(std::istream& is);
    PaperSession(const PaperSession&) = default;
    PaperSession& operator=(const PaperSession&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    bool Validate(const ConferenceDB* db) const override;
    std::string GetSessionType() const override;
    std::string GetClassNameViaObject() const override;
    const std::vector<index_t>* GetTalkList() const override { return &m_Talks; }

    void DelPaperTalk(index_t t);
};

// Holds posters (publications); it contains no talks.
class PosterSession : public Session
{
public:
    std::vector<index_t> m_Posters;

    PosterSession() = default;
    PosterSession(const std::string& title, int start, int end);
    PosterSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail);
    PosterSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                  const std::vector<index_t>& rooms, const std::vector<index_t>& posters);
    explicit PosterSession(std::istream& is);
    PosterSession(const PosterSession&) = default;
    PosterSession& operator=(const PosterSession&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    bool Validate(const ConferenceDB* db) const override;
    std::string GetSessionType() const override;
    std::string GetClassNameViaObject() const override;
    using Session::Contains;
    // Whether the poster is in the poster list.
    virtual bool Contains(const Poster* p) const;

    void DelPoster(index_t p);
};

// Holds invited talks; a keynote, or a capstone when the flag is set.
class Keynote : public Session
{
public:
    std::vector<index_t> m_Talks;
    bool m_bCapstone = false;

    Keynote() = default;
    Keynote(const std::string& title, int start, int end, bool capstone);
    Keynote(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail, bool capstone);
    Keynote(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail, bool capstone,
            const std::vector<index_t>& rooms, const std::vector<index_t>& talks);
    explicit Keynote(std::istream& is);
    Keynote(const Keynote&) = default;
    Keynote& operator=(const Keynote&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    bool Validate(const ConferenceDB* db) const override;
    std::string GetSessionType() const override;
    std::string GetClassNameViaObject() const override;
    const std::vector<index_t>* GetTalkList() const override { return &m_Talks; }

    void DelInvitedTalk(index_t t);
};

// A session with an abstract and organizers.
class OrganizedSession : public Session
{
public:
    std::string m_Abstract;
    std::vector<index_t> m_Organizers;

    OrganizedSession() = default;
    OrganizedSession(const std::string& title, int start, int end, const std::string& type,
                     const std::string& abstract);
    OrganizedSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                     const std::string& type, const std::string& abstract);
    OrganizedSession(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
                     const std::string& type, const std::string& abstract, const std::vector<index_t>& rooms,
                     const std::vector<index_t>& organizers);
    explicit OrganizedSession(std::istream& is);
    OrganizedSession(const OrganizedSession&) = default;
    OrganizedSession& operator=(const OrganizedSession&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // As Session, and every organizer element is non-zero and names an existing person.
    bool Validate(const ConferenceDB* db) const override;
    std::string GetClassNameViaObject() const override;

    void DelOrganizer(index_t p);
    unsigned int ReplaceOrganizer(const SciPerson& from, const SciPerson& to);
};

// An organized session that also holds invited talks.
class Tutorial : public OrganizedSession
{
public:
    std::vector<index_t> m_Talks;

    Tutorial() = default;
    Tutorial(const std::string& title, int start, int end, const std::string& abstract);
    Tutorial(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
             const std::string& abstract);
    Tutorial(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
             const std::string& abstract, const std::vector<index_t>& rooms, const std::vector<index_t>& organizers,
             const std::vector<index_t>& talks);
    explicit Tutorial(std::istream& is);
    Tutorial(const Tutorial&) = default;
    Tutorial& operator=(const Tutorial&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // As Session (organizers are not checked), and every talk is an existing invited talk.
    bool Validate(const ConferenceDB* db) const override;
    std::string GetSessionType() const override;
    std::string GetClassNameViaObject() const override;
    const std::vector<index_t>* GetTalkList() const override { return &m_Talks; }

    void DelTutorialTalk(index_t t);
};

// An organized session that also has panelists; it contains no talks.
class Panel : public OrganizedSession
{
public:
    std::vector<index_t> m_Panelists;

    Panel() = default;
    Panel(const std::string& title, int start, int end, const std::string& abstract);
    Panel(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
          const std::string& abstract);
    Panel(const std::string& title, int start, int end, const SciPerson& chair, bool chairAcceptsMail,
          const std::string& abstract, const std::vector<index_t>& rooms, const std::vector<index_t>& organizers,
          const std::vector<index_t>& panelists);
    explicit Panel(std::istream& is);
    Panel(const Panel&) = default;
    Panel& operator=(const Panel&) = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;
    // As OrganizedSession, and every panelist element is non-zero and names an existing person.
    bool Validate(const ConferenceDB* db) const override;
    std::string GetSessionType() const override;
    std::string GetClassNameViaObject() const override;

    void DelPanelist(index_t p);
    unsigned int ReplacePanelist(const SciPerson& from, const SciPerson& to);
};

class SessionFac
{
public:
    static void Serialize(std::string& s, const Session* e);
    static Session* Deserialize(std::istream& is);
};
