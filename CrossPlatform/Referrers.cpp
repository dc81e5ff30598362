/*
 * Finds the entries that point at a given entry and puts them into a short text. FindReferrers
 * picks a branch by table name, scans the tables that can hold such a reference and passes each
 * hit to a Collector, which fills the result. UsedByText builds its sentence from the names and
 * the total. Nothing is cached, so each call scans the tables again.
 */
#include "Referrers.h"

#include "ConferenceDB.h"
#include "ListOps.h"

#include <cstdio>

namespace {

class Collector
{
public:
    Collector(Referrers& out, size_t limit) : m_Out(out), m_Limit(limit) {}

    void Add(const char* kind, const std::string& name)
    {
        // The total goes on rising after the names are full, which lets UsedByText work out how
        // many were left out.
        if (m_Out.names.size() < m_Limit)
            m_Out.names.push_back(std::string(kind) + " \"" + name + "\"");
        ++m_Out.total;
    }

private:
    Referrers& m_Out;
    size_t m_Limit;
};

std::string DateOf(const WorkDay& d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.m_Year, d.m_Month, d.m_Day);
    return text;
}

// Gives one answer for the whole session, so a person who both chairs it and sits on its panel
// counts once here, while ConferenceDB::GetPersonReferenceCounts tallies two.
bool PersonIn(const Session& s, index_t person)
{
    if (s.m_Chair == person)
        return true;
    if (auto* panel = dynamic_cast<const Panel*>(&s); panel && ListHolds(panel->m_Panelists, person))
        return true;
    auto* org = dynamic_cast<const OrganizedSession*>(&s);
    return org && ListHolds(org->m_Organizers, person);
}

} // namespace

Referrers FindReferrers(const ConferenceDB& db, const std::string& table, index_t index, size_t limit)
{
    Referrers r;
    Collector add(r, limit);
    if (table == "affiliations") {
        for (const SciPerson* p : db.m_People.Entries())
            if (ListHolds(p->m_Affiliations, index))
                add.Add("person", p->GetDisplayName());
    } else if (table == "people") {
        // The programme first: the sessions a person leads, the talks given, then the publications written.
        for (const Session* s : db.m_Sessions.Entries())
            if (PersonIn(*s, index))
                add.Add("session", s->m_Title);
        for (const Talk* t : db.m_Talks.Entries())
            if (ListHolds(t->m_Speakers, index))
                add.Add("talk", t->m_Title);
        for (const SciWork* w : db.m_Publications.Entries())
            if (ListHolds(w->m_Authors, index))
                add.Add(dynamic_cast<const Poster*>(w) ? "poster" : "paper", w->m_Title);
    } else if (table == "publications") {
        // Both places are searched without asking first whether the publication is a paper or a
        // poster.
        for (const Talk* t : db.m_Talks.Entries())
            if (auto* pt = dynamic_cast<const PaperTalk*>(t); pt && pt->m_Paper == index)
                add.Add("talk", t->m_Title);
        for (const Session* s : db.m_Sessions.Entries())
            if (auto* ps = dynamic_cast<const PosterSession*>(s); ps && ListHolds(ps->m_Posters, index))
                add.Add("session", s->m_Title);
    } else if (table == "talks") {
        // Session::Contains takes the talk itself, so the index is resolved first; a null talk
        // leaves the result empty.
        const Talk* talk = db.m_Talks.GetEntryByIndex(index);
        if (talk)
            for (const Session* s : db.m_Sessions.Entries())
                if (s->Contains(talk))
                    add.Add("session", s->m_Title);
    } else if (table == "sessions") {
        for (const Track* t : db.m_Tracks.Entries())
            if (ListHolds(t->m_Sessions, index))
                add.Add("track", t->m_Name);
    } else if (table == "tracks") {
        for (const WorkDay* d : db.m_Days.Entries())
            if (ListHolds(d->m_Tracks, index))
                add.Add("day", DateOf(*d));
    } else if (table == "rooms") {
        for (const Session* s : db.m_Sessions.Entries())
            if (ListHolds(s->m_Rooms, index))
                add.Add("session", s->m_Title);
    } else if (table == "buildings") {
        for (const Room* room : db.m_Rooms.Entries())
            if (room->m_Building == index)
                add.Add("room", room->m_Name);
    }
    // A table name that matches no branch, such as that of the days, gets here with no names and a
    // total of 0.
    return r;
}

std::string UsedByText(const ConferenceDB& db, const std::string& table, index_t index)
{
    const Referrers r = FindReferrers(db, table, index, 5);
    if (r.total == 0)
        return std::string();
    std::string text = "Used by: ";
    for (size_t i = 0; i < r.names.size(); ++i)
        text += (i ? ", " : "") + r.names[i];
    // A total of 8 with five names kept gives 8 - 5 = 3 more.
    if (r.total > r.names.size())
        text += " and " + std::to_string(r.total - r.names.size()) + " more";
    return text;
}
