/*
 * Fills a database from one seeded generator, table by table, and afterwards removes some entries
 * again. References are drawn from the planned table sizes, not looked up, so people can be linked
 * before publications and talks exist. The generator is shared by the helpers, so adding, dropping
 * or reordering a draw changes what the same seed yields from there on.
 */
#pragma once

// Randomly linked conferences for comparing whole-table operations with their per-entry definitions. The
// references are drawn from the issued indices plus 0 and a few beyond, so they include "no entry",
// duplicates, dangling references and members of the wrong kind, as an unvalidated database may hold.

#include "ConferenceDB.h"

#include <random>

namespace random_conference {

// Both ranges include their ends. With last = 8, a draw of 0 means no entry, while 9 and 10 lie
// past the eight entries added. Elements are drawn independently, so an index can repeat.
inline std::vector<index_t> Refs(std::mt19937& rng, unsigned int last, int maxLen)
{
    std::uniform_int_distribution<int> len(0, maxLen);
    std::uniform_int_distribution<unsigned int> pick(0, last + 2);
    std::vector<index_t> v(static_cast<size_t>(len(rng)));
    for (index_t& e : v)
        e = pick(rng);
    return v;
}

// The position is drawn against the current count, which shrinks with each removal. The count is
// tested first, so the modulo never divides by zero. A table of three or fewer entries ends up
// empty.
template <typename Table> void RemoveSome(Table& t, std::mt19937& rng)
{
    for (int k = 0; k < 3 && t.GetEntryCount() > 0; ++k)
        t.RemoveEntry(t.GetEntryByPos(rng() % t.GetEntryCount())->GetIndex());
}

} // namespace random_conference

// Expects empty tables, because the counts below double as the highest index when references are
// drawn. A seed repeats a conference only with the same standard library, which is free in how it
// implements the uniform distributions.
inline void BuildRandomConference(ConferenceDB& db, unsigned int seed, int scale = 1)
{
    using namespace random_conference;
    std::mt19937 rng(seed);
    const unsigned int nAff = 8 * scale, nPeople = 30 * scale, nPubs = 20 * scale, nTalks = 25 * scale,
                       nSessions = 16 * scale, nTracks = 6 * scale, nDays = 3, nBuildings = 3, nRooms = 6 * scale;
    auto one = [&](unsigned int last) { return std::uniform_int_distribution<unsigned int>(0, last + 2)(rng); };

    for (unsigned int i = 0; i < nBuildings; ++i) {
        Building b("B" + std::to_string(i), {1.0 * i, 2.0 * i});
        // Building i gets i floorplans, so the first has none and the third two.
        for (unsigned int f = 0; f < i; ++f)
            b.m_Floorplans.emplace_back("F", "f" + std::to_string(f) + ".png", 0.5f);
        db.m_Buildings.AddEntry(b);
    }
    for (unsigned int i = 0; i < nRooms; ++i) {
        Room r;
        r.m_Name = "R" + std::to_string(i);
        r.m_Building = one(nBuildings);
        r.m_Floor = rng() % 3;
        db.m_Rooms.AddEntry(r);
    }
    for (unsigned int i = 0; i < nAff; ++i) {
        Affiliation a("A" + std::to_string(i), "");
        db.m_Affiliations.AddEntry(a);
    }
    for (unsigned int i = 0; i < nPeople; ++i) {
        SciPerson p("P" + std::to_string(i), "", "", "", "", "", "", Refs(rng, nAff, 3));
        db.m_People.AddEntry(p);
    }
    for (unsigned int i = 0; i < nPubs; ++i) {
        if (rng() % 2) {
            Paper p("W", "", "", "", "", Refs(rng, nPeople, 4));
            db.m_Publications.AddEntry(p);
        } else {
            Poster p("W", "", "", "", "", Refs(rng, nPeople, 4));
            db.m_Publications.AddEntry(p);
        }
    }
    for (unsigned int i = 0; i < nTalks; ++i) {
        switch (rng() % 3) {
        case 0: {
            PaperTalk t("T", 0, 1);
            t.m_Speakers = Refs(rng, nPeople, 3);
            // The range covers papers and posters alike, so this index can name a poster.
            t.m_Paper = one(nPubs);
            db.m_Talks.AddEntry(t);
            break;
        }
        case 1: {
            InvitedTalk t("T", Refs(rng, nPeople, 3), 0, 1, "");
            db.m_Talks.AddEntry(t);
            break;
        }
        default: {
            Talk t("T", Refs(rng, nPeople, 3), 0, 1);
            db.m_Talks.AddEntry(t);
        }
        }
    }
    for (unsigned int i = 0; i < nSessions; ++i) {
        // Sets the fields that the session kinds inherit. Each draw is a statement of its own,
        // which fixes their order; arguments of one call could be evaluated in another. Start and
        // end are independent, so a session may run from 1400 to 20.
        auto base = [&](Session& s) {
            s.m_Title = "S";
            s.m_Start = static_cast<int>(rng() % 1440);
            s.m_End = static_cast<int>(rng() % 1440);
            s.m_Chair = one(nPeople);
            s.m_Rooms = Refs(rng, nRooms, 3);
        };
        switch (rng() % 7) {
        case 0: {
            PaperSession s;
            base(s);
            s.m_Talks = Refs(rng, nTalks, 4);
            db.m_Sessions.AddEntry(s);
            break;
        }
        case 1: {
            PosterSession s;
            base(s);
            s.m_Posters = Refs(rng, nPubs, 4);
            db.m_Sessions.AddEntry(s);
            break;
        }
        case 2: {
            Keynote s;
            base(s);
            s.m_Talks = Refs(rng, nTalks, 2);
            s.m_bCapstone = rng() % 2;
            db.m_Sessions.AddEntry(s);
            break;
        }
        case 3: {
            OrganizedSession s;
            base(s);
            s.m_Organizers = Refs(rng, nPeople, 3);
            db.m_Sessions.AddEntry(s);
            break;
        }
        case 4: {
            Tutorial s;
            base(s);
            s.m_Organizers = Refs(rng, nPeople, 3);
            s.m_Talks = Refs(rng, nTalks, 3);
            db.m_Sessions.AddEntry(s);
            break;
        }
        case 5: {
            Panel s;
            base(s);
            s.m_Organizers = Refs(rng, nPeople, 3);
            s.m_Panelists = Refs(rng, nPeople, 4);
            db.m_Sessions.AddEntry(s);
            break;
        }
        default: {
            Session s;
            base(s);
            db.m_Sessions.AddEntry(s);
        }
        }
    }
    for (unsigned int i = 0; i < nTracks; ++i) {
        Track t("Tr", Refs(rng, nSessions, 5));
        db.m_Tracks.AddEntry(t);
    }
    for (unsigned int i = 0; i < nDays; ++i) {
        // The dates are October 1 to 3 at any scale; a day may have no track or list one twice.
        WorkDay d(1 + i, 10, 2011, Refs(rng, nTracks, 3));
        db.m_Days.AddEntry(d);
    }
    // Gaps in every table, so that some references now dangle.
    RemoveSome(db.m_Tracks, rng);
    RemoveSome(db.m_Talks, rng);
    RemoveSome(db.m_Publications, rng);
    RemoveSome(db.m_People, rng);
    RemoveSome(db.m_Affiliations, rng);
    RemoveSome(db.m_Sessions, rng);
    RemoveSome(db.m_Rooms, rng);
    RemoveSome(db.m_Buildings, rng);
}
