/*
 * Builds a linked conference from one seeded random generator. The size functions give the table
 * counts, and GenerateSyntheticConference fills the tables in the order buildings, rooms,
 * affiliations, people, publications, talks, sessions, tracks, days, because later entries point
 * back at earlier ones by index or by table position. Gen supplies the random choices from a
 * single stream, so adding, dropping or moving a draw changes what comes after it. The code counts
 * on an empty database: it picks references as plain numbers from 1 up and finds papers by
 * position from 0.
 */
#include "SyntheticConference.h"

#include <algorithm>
#include <random>

SyntheticSize SyntheticSizeS()
{
    // The values follow the field order of SyntheticSize: after the sessions come 30 tracks, 4
    // days, 10 buildings, 100 rooms and 200 affiliations.
    return {"S", 2000, 1500, 1200, 300, 30, 4, 10, 100, 200};
}

SyntheticSize SyntheticSizeL()
{
    return {"L", 20000, 15000, 12000, 3000, 300, 20, 100, 1000, 2000};
}

SyntheticSize SyntheticSizeLScaled(double f)
{
    SyntheticSize s = SyntheticSizeL();
    s.name = "L scaled";
    // The pointers let the loop change the counts of the copy in place. The cast cuts off the
    // fraction: 0.64 turns 20 days into 12, and 0.01 would leave 0 days without the lower bound.
    for (unsigned int* n : {&s.people, &s.publications, &s.talks, &s.sessions, &s.tracks, &s.days, &s.buildings,
                            &s.rooms, &s.affiliations})
        *n = std::max(1u, static_cast<unsigned int>(*n * f));
    return s;
}

namespace {

class Gen
{
public:
    explicit Gen(unsigned int seed) : m_Rng(seed) {}

    unsigned int Below(unsigned int n)
    {
        // For n = 0 the upper limit n - 1 would wrap round to the largest unsigned value, so 0 is
        // returned without a draw.
        return n == 0 ? 0 : std::uniform_int_distribution<unsigned int>(0, n - 1)(m_Rng);
    }
    // Both ends are included: Between(1, 3) adds 0, 1 or 2 to 1. It needs lo <= hi, as the
    // difference is unsigned.
    unsigned int Between(unsigned int lo, unsigned int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_Rng) < p; }

    // Words of varied length, with now and then a UTF-8 word or one with a quote or backslash.
    std::string Words(unsigned int count)
    {
        static const char* const words[] = {
            "adaptive", "analysis",    "of",          "rendering", "for",         "large",     "scale",    "visual",
            "data",     "interactive", "exploration", "with",      "uncertainty", "über",      "naïve",    "approach",
            "towards",  "robust",      "learning",    "graph",     "layout",      "in",        "\"real\"", "time",
            "C:\\path", "evaluation",  "study",       "design",    "space",       "fast",      "volume",   "flow",
            "fields",   "and",         "the",         "user",      "mesh",        "streaming", "東京",     "café"};
        std::string s;
        for (unsigned int i = 0; i < count; ++i) {
            if (i)
                s += ' ';
            // Words are drawn independently, so one can occur twice in a text. The bound follows
            // the length of the table, but a longer table also changes the texts a given seed
            // produces.
            s += words[Below(sizeof words / sizeof *words)];
        }
        return s;
    }

    std::string Name()
    {
        static const char* const names[] = {"Anna", "Jörg", "Li",  "Maria", "Omar", "Sven",  "Zoë",   "Chen",
                                            "Ravi", "Ewa",  "Kai", "Nora",  "Paul", "Sofia", "Tariq", "Yuki"};
        return names[Below(sizeof names / sizeof *names)];
    }

    // `count` distinct picks from 1..n (indices), in random order.
    std::vector<index_t> Distinct(unsigned int n, unsigned int count)
    {
        std::vector<index_t> v;
        // Without this limit the loop would never end when more picks are wanted than there are
        // numbers, such as two rooms out of one.
        count = std::min(count, n);
        while (v.size() < count) {
            // Shifts Below's 0 to n - 1 up to indices that start at 1. A number already taken is
            // drawn again; the linear search stays cheap because the callers ask for at most five
            // picks.
            index_t i = 1 + Below(n);
            if (std::find(v.begin(), v.end(), i) == v.end())
                v.push_back(i);
        }
        return v;
    }

private:
    std::mt19937 m_Rng;
};

} // namespace

void GenerateSyntheticConference(ConferenceDB& db, const SyntheticSize& size, unsigned int seed)
{
    Gen g(seed);
    db.m_Name = "Synthetic Conference " + std::string(size.name);
    db.m_ShortName = "SYN";
    db.m_ContactEmail = "contact@example.org";
    db.m_WebpageURL = "https://example.org/";

    // Buildings with one to four floors, rooms spread over them.
    for (unsigned int b = 0; b < size.buildings; ++b) {
        Building building("Building " + std::to_string(b + 1),
                          {49.0 + g.Below(1000) / 1000.0, 7.0 + g.Below(1000) / 1000.0});
        // At least one floor, because a room picks its floor number below the building's floor
        // count, and Below(0) would answer floor 0 for a building without any.
        unsigned int floors = g.Between(1, 4);
        for (unsigned int f = 0; f < floors; ++f)
            building.m_Floorplans.emplace_back("Level " + std::to_string(f),
                                               "b" + std::to_string(b + 1) + "_f" + std::to_string(f) + ".png",
                                               0.111888f);
        db.m_Buildings.AddEntry(building);
    }
    for (unsigned int r = 0; r < size.rooms; ++r) {
        // Rooms go round the buildings in turn: with 100 buildings, Room 1 and Room 101 are both
        // in Building 1. The modulo needs at least one building.
        const Building& b = *db.m_Buildings.GetEntryByPos(r % size.buildings);
        Room room("Room " + std::to_string(r + 1), g.Below(static_cast<unsigned int>(b.m_Floorplans.size())), b,
                  g.Below(1000) / 1000.0f, g.Below(1000) / 1000.0f);
        db.m_Rooms.AddEntry(room);
    }

    for (unsigned int a = 0; a < size.affiliations; ++a) {
        // Names need not be unique: 40 words make 1,600 ordered pairs, fewer than the 2,000
        // affiliations of L.
        Affiliation aff("University of " + g.Words(2),
                        std::to_string(g.Between(1, 200)) + " " + g.Words(2) + " Street, " + g.Words(1));
        db.m_Affiliations.AddEntry(aff);
    }
    // The last tenth of the affiliations belongs to nobody.
    const unsigned int usedAffiliations = std::max(1u, size.affiliations - size.affiliations / 10);
    for (unsigned int p = 0; p < size.people; ++p) {
        // 16 first names and 16 last names make 256 pairs, so in S and L several people share a
        // name and an e-mail address.
        std::string first = g.Name(), last = g.Name() + "son";
        SciPerson person(first, g.Chance(0.2) ? "M." : "", last, first + "." + last + "@example.org",
                         g.Chance(0.3) ? "@" + first : "",
                         g.Chance(0.3) ? "https://example.org/p/" + std::to_string(p) + ".jpg" : "",
                         "https://example.org/~" + first, g.Distinct(usedAffiliations, g.Between(1, 3)));
        db.m_People.AddEntry(person);
    }
    // About 2 % of the people are referred to by nothing (the cleanup pass removes them).
    const unsigned int activePeople = std::max(1u, size.people - size.people / 50);

    // Publications: papers first, then posters.
    const unsigned int papers = size.publications * 7 / 10;
    // The order matters below: in L the positions 0 to 10,499 are papers and 10,500 to 14,999
    // posters, and both the talks and the poster sessions find their publications by that
    // boundary.
    for (unsigned int w = 0; w < size.publications; ++w) {
        std::vector<index_t> authors = g.Distinct(activePeople, g.Between(1, 5));
        std::string title = g.Words(g.Between(4, 12));
        std::string abstract = g.Words(g.Between(60, 160));
        std::string url = "https://doi.example.org/10.1000/" + std::to_string(w + 1);
        if (w < papers) {
            Paper p(title, abstract, url, "", "https://example.org/pdf/" + std::to_string(w + 1) + ".pdf", authors);
            db.m_Publications.AddEntry(p);
        } else {
            Poster p(title, abstract, url, "https://example.org/prev/" + std::to_string(w + 1) + ".png", "", authors);
            db.m_Publications.AddEntry(p);
        }
    }

    // Talks: paper talks presenting the papers in order, invited talks, and a few plain talks.
    const unsigned int paperTalks = std::min(papers, size.talks * 85 / 100);
    const unsigned int plainTalks = size.talks / 100;
    // Invited talks take the remainder, which cannot drop below zero because the other two kinds
    // use at most 86 percent. L gets 10,200 paper talks, 120 plain and 1,680 invited ones; 300 of
    // its 10,500 papers have no talk.
    const unsigned int invitedTalks = size.talks - paperTalks - plainTalks;
    std::vector<index_t> paperTalkIdx, invitedIdx;
    for (unsigned int t = 0; t < size.talks; ++t) {
        // Minutes since midnight, 480 to 1020. Talk times are drawn on their own and not fitted to
        // the session that later takes the talk.
        int start = static_cast<int>(g.Between(8 * 60, 17 * 60));
        int end = start + static_cast<int>(g.Between(15, 45));
        std::vector<index_t> speakers = g.Distinct(activePeople, g.Between(1, 2));
        if (t < paperTalks) {
            // Talk t presents the publication at position t. As paperTalks is at most the number
            // of papers, the entry is a Paper and the static_cast below holds.
            const SciWork& paper = *db.m_Publications.GetEntryByPos(t);
            PaperTalk talk(paper.m_Title, paper.m_Authors.empty() ? speakers : std::vector<index_t>{paper.m_Authors[0]},
                           start, end, static_cast<const Paper&>(paper));
            paperTalkIdx.push_back(db.m_Talks.AddEntry(talk));
        } else if (t < paperTalks + invitedTalks) {
            InvitedTalk talk(g.Words(g.Between(3, 8)), speakers, start, end, g.Words(g.Between(40, 100)));
            invitedIdx.push_back(db.m_Talks.AddEntry(talk));
        } else {
            // The index of a plain talk is not kept, so no session takes it up.
            Talk talk(g.Words(4), speakers, start, end);
            db.m_Talks.AddEntry(talk);
        }
    }

    // Sessions of every kind; paper talks and posters are dealt out to their sessions, invited talks to
    // keynotes and tutorials.
    const unsigned int n = size.sessions;
    const unsigned int small = std::max(1u, n / 50);
    const unsigned int posterSessions = std::max(1u, n / 20);
    // The small count applies to five kinds (keynote, tutorial, panel, workshop, break), hence the
    // factor. For L: 3000 - 150 - 5 * 60 = 2550 paper sessions.
    const unsigned int paperSessions = n - posterSessions - 5 * small;
    std::vector<index_t> posters;
    for (unsigned int w = papers; w < size.publications; ++w)
        posters.push_back(db.m_Publications.GetEntryByPos(w)->GetIndex());
    // Positions 0 to activePeople - 1 are the same people as the indices 1 to activePeople that
    // Distinct picks, so the unreferenced last people do not become chairs either.
    auto chair = [&]() -> const SciPerson& { return *db.m_People.GetEntryByPos(g.Below(activePeople)); };
    auto rooms = [&]() { return g.Distinct(size.rooms, g.Chance(0.1) ? 2 : 1); };
    // Cuts the list into consecutive parts that differ by at most one element. A part ends where
    // the next begins, so nothing is lost or dealt twice: 7 elements in 3 parts give the ranges
    // 0-2, 2-4 and 4-7, end excluded. With fewer elements than parts, some parts are empty.
    auto slice = [](const std::vector<index_t>& all, unsigned int part, unsigned int parts) {
        size_t from = all.size() * part / parts, to = all.size() * (part + 1) / parts;
        return std::vector<index_t>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                    all.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // Starts on a full hour from 8:00 to 16:00 and lasts 90 minutes. The two variables are shared
    // by the loops below, so this has to run before each session is built.
    auto times = [&](int& start, int& end) {
        start = static_cast<int>(g.Between(8, 16)) * 60;
        end = start + 90;
    };
    int start = 0, end = 0;
    for (unsigned int s = 0; s < paperSessions; ++s) {
        times(start, end);
        PaperSession ps("Papers: " + g.Words(3), start, end, chair(), g.Chance(0.5), rooms(),
                        slice(paperTalkIdx, s, paperSessions));
        ps.m_URL = "https://example.org/s/" + std::to_string(s);
        db.m_Sessions.AddEntry(ps);
    }
    for (unsigned int s = 0; s < posterSessions; ++s) {
        times(start, end);
        PosterSession ps("Posters " + std::to_string(s + 1), start, end, chair(), false, rooms(),
                         slice(posters, s, posterSessions));
        db.m_Sessions.AddEntry(ps);
    }
    for (unsigned int s = 0; s < small; ++s) {
        times(start, end);
        // Keynotes take the first half of the 2 * small parts and tutorials the second, so an
        // invited talk lands in exactly one session. In L that is 120 parts of 14 talks. The flag
        // s + 1 == small is set for the last keynote alone.
        Keynote k("Keynote: " + g.Words(4), start, end, chair(), true, s + 1 == small, rooms(),
                  slice(invitedIdx, s, 2 * small));
        db.m_Sessions.AddEntry(k);
        times(start, end);
        Tutorial t("Tutorial: " + g.Words(4), start, end, chair(), false, g.Words(60), rooms(),
                   g.Distinct(activePeople, 2), slice(invitedIdx, small + s, 2 * small));
        db.m_Sessions.AddEntry(t);
        times(start, end);
        // The two groups of people are drawn separately, so one person can be in both.
        Panel p("Panel: " + g.Words(4), start, end, chair(), true, g.Words(60), rooms(), g.Distinct(activePeople, 2),
                g.Distinct(activePeople, 4));
        db.m_Sessions.AddEntry(p);
        times(start, end);
        OrganizedSession o("Workshop: " + g.Words(4), start, end, chair(), false, "Workshop", g.Words(80), rooms(),
                           g.Distinct(activePeople, 3));
        db.m_Sessions.AddEntry(o);
        times(start, end);
        // Breaks last 30 minutes, so only the start drawn by times is used. They get no chair and
        // no talks.
        Session plain("Coffee break", start, start + 30, "Break");
        plain.m_Rooms = rooms();
        db.m_Sessions.AddEntry(plain);
    }

    // Sessions dealt out to tracks in table order, tracks to days. The first paper session belongs to no
    // track, so that cleanup cascades: the session goes in the first pass, its talks and their papers in
    // the second.
    std::vector<index_t> sessions;
    for (const Session* s : db.m_Sessions.Entries())
        sessions.push_back(s->GetIndex());
    // Paper sessions were added first, so the front entry is one of them. L keeps 2,999 sessions
    // for 300 tracks: the first track gets 9, the others 10.
    sessions.erase(sessions.begin());
    std::vector<index_t> tracks;
    for (unsigned int t = 0; t < size.tracks; ++t) {
        Track track("Track " + std::to_string(t + 1) + ": " + g.Words(2), slice(sessions, t, size.tracks));
        tracks.push_back(db.m_Tracks.AddEntry(track));
    }
    for (unsigned int d = 0; d < size.days; ++d) {
        // The day stays within 1 to 28, so month lengths do not matter: d = 27 is 28 October and d
        // = 28 is 1 November.
        WorkDay day(1 + d % 28, 10 + d / 28, 2011, slice(tracks, d, size.days));
        db.m_Days.AddEntry(day);
    }
}
