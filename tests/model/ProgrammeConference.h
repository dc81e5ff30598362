#pragma once

// Small programmes for the programme builder's tests, written by label: days (each with one track), paper and
// other sessions, people, and paper talks whose paper has the given title and authors (the first author speaks).

#include "ConferenceDB.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct ProgrammeConference
{
    std::unique_ptr<ConferenceDB> owner = std::make_unique<ConferenceDB>(); // a window may take it over
    ConferenceDB& db = *owner;
    std::map<std::string, index_t> days, sessions, talks, people, rooms;

    index_t Day(const std::string& label, unsigned int day, bool withTrack = true)
    {
        std::vector<index_t> tracks;
        if (withTrack) {
            Track t("Track " + label);
            tracks.push_back(db.m_Tracks.AddEntry(t));
        }
        WorkDay d(day, 3, 2027, tracks);
        return days[label] = db.m_Days.AddEntry(d);
    }

    index_t Person(const std::string& name)
    {
        auto it = people.find(name);
        if (it != people.end())
            return it->second;
        SciPerson p(name, "", "Lastname", name + "@example.org", "", "", "");
        return people[name] = db.m_People.AddEntry(p);
    }

    index_t Room(const std::string& name)
    {
        if (db.m_Buildings.GetEntryCount() == 0) {
            Building b("Hall", {0, 0}, {Floorplan("G", "g.png", 0.1f)});
            db.m_Buildings.AddEntry(b);
        }
        ::Room r(name, 0, *db.m_Buildings.GetEntryByPos(0), 0, 0);
        return rooms[name] = db.m_Rooms.AddEntry(r);
    }

    // A session of `kind` ("paper", "keynote", "plain") on the day (or on none when `day` is empty).
    index_t Session(const std::string& label, const std::string& day, int start, int end, const std::string& chair = "",
                    const std::string& title = "", const std::string& kind = "paper")
    {
        index_t i = 0;
        if (kind == "paper") {
            PaperSession s(title, start, end);
            i = db.m_Sessions.AddEntry(s);
        } else if (kind == "keynote") {
            Keynote s(title, start, end, false);
            i = db.m_Sessions.AddEntry(s);
        } else {
            ::Session s(title, start, end, "Break");
            i = db.m_Sessions.AddEntry(s);
        }
        if (!chair.empty())
            db.m_Sessions.GetEntryByIndex(i)->m_Chair = Person(chair);
        if (!day.empty()) {
            const WorkDay* d = db.m_Days.GetEntryByIndex(days.at(day));
            db.m_Tracks.GetEntryByIndex(d->m_Tracks.front())->m_Sessions.push_back(i);
        }
        return sessions[label] = i;
    }

    // A paper talk in no session; `authors` separated by spaces, the first speaks.
    index_t Talk(const std::string& label, const std::string& title, const std::string& authors,
                 const std::string& abstract = "")
    {
        std::vector<index_t> who;
        std::istringstream in(authors);
        for (std::string name; in >> name;)
            who.push_back(Person(name));
        Paper paper(title, abstract, "", "", "", who);
        db.m_Publications.AddEntry(paper);
        PaperTalk t(title, std::vector<index_t>(who.begin(), who.begin() + (who.empty() ? 0 : 1)), 0, 0, paper);
        return talks[label] = db.m_Talks.AddEntry(t);
    }

    // Puts the talk into the session at the given times.
    void Hold(const std::string& session, const std::string& talk, int start, int end)
    {
        ::Talk* t = db.m_Talks.GetEntryByIndex(talks.at(talk));
        t->m_Start = start;
        t->m_End = end;
        static_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(sessions.at(session)))
            ->m_Talks.push_back(t->GetIndex());
    }

    std::string SessionLabel(index_t i) const
    {
        for (const auto& [label, index] : sessions)
            if (index == i)
                return label;
        return "?";
    }
};
