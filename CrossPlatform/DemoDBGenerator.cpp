/*
 * Builds a complete sample conference in memory from two constant text tables and literal values,
 * and hands it over only if it validates. Entries refer to each other through indices that the
 * tables issue, so the build runs from the bottom up: affiliations, people, publications, talks,
 * buildings, rooms, sessions, tracks, days. Add stores an entry and gives back a copy carrying its
 * index; Ids turns such copies into the index lists that later entries take. Lists that belong to
 * a row of a text table are matched to it by position.
 */
#include "DemoDBGenerator.h"

#include <array>
#include <vector>

namespace {
// Adds `e` and returns it with the index its table issued, so later entries can refer to it.
template <typename Table, typename T> T Add(Table& table, T e)
{
    // AddEntry has to write the new index into `e`, since later references are read from the
    // returned copy. That copy is separate from what the table holds, so changing it afterwards
    // does not change the database.
    table.AddEntry(e);
    return e;
}

// Keeps the given order and any repeats: Ids({&p[2], &p[0]}) yields the index of P3, then that of
// P1. The entries must have gone through Add before, and the pointers must not be null.
std::vector<index_t> Ids(std::initializer_list<const Indexable*> entries)
{
    std::vector<index_t> ids;
    for (const Indexable* e : entries)
        ids.push_back(e->GetIndex());
    return ids;
}

struct PersonText
{
    const char* first;
    const char* middle;
    const char* last;
    // Plain ASCII even where the name has accents (last row), because the mail address, the handle
    // and the URLs are built from it.
    const char* user;
};

// Row i becomes p[i] and takes personAffiliations[i], so P1 is p[0]. Inserting or moving a row
// shifts the meaning of the p[...] used further down. With fewer than nine rows the rest would
// hold null pointers, from which no std::string can be made.
constexpr std::array<PersonText, 9> kPeople{{
    {"Ada", "", "Quill", "ada.quill"},
    {"Bruno", "T.", "Halley", "bruno.halley"},
    {"Chiara", "", "Nodal", "chiara.nodal"},
    {"Dmitri", "", "Apsis", "dmitri.apsis"},
    {"Elif", "", "Perigee", "elif.perigee"},
    {"Femi", "", "Ecliptic", "femi.ecliptic"},
    {"Greta", "", "Syzygy", "greta.syzygy"},
    {"Hiroshi", "", "Azimuth", "hiroshi.azimuth"},
    {"Inès", "", "Équinoxe", "ines.equinoxe"},
}};

struct WorkText
{
    const char* title;
    const char* slug;
};

// The order matters twice: the first five rows become papers and the other two posters, and
// authors[i] belongs to row i. A new paper therefore goes before the posters, and the limit of 5
// in the loop has to grow with it.
constexpr std::array<WorkText, 7> kWorks{{
    {"Clockwork Models of the Outer Planets", "clockwork-models"},
    {"Gear Ratios for Elliptic Orbits", "gear-ratios"},
    {"Rendering Ring Shadows in Real Time", "ring-shadows"},
    {"A Survey of Hand-Cranked Planetaria", "planetaria-survey"},
    {"Lunar Phase Prediction on Small Devices", "lunar-phases"},
    {"Poster: Brass Orreries Through the Ages", "brass-orreries"},
    {"Poster: Teaching Retrograde Motion", "retrograde-motion"},
}};

// Ends in a slash because "people/" and "papers/" are appended directly.
const std::string kUrlBase = "https://example.org/orrery/";
} // namespace

std::unique_ptr<ConferenceDB> DemoDBGenerator::GenDemoDB(const std::string& name, const std::string& shortName)
{
    auto db = std::make_unique<ConferenceDB>();
    db->m_Name = name;
    db->m_ShortName = shortName;
    db->m_ContactEmail = "programme@example.org";

    // Affiliations A1-A7.
    const Affiliation a1 = Add(db->m_Affiliations, Affiliation("Institute of Celestial Mechanics", "Sample Town"));
    const Affiliation a2 = Add(db->m_Affiliations, Affiliation("Lunar Computing Lab", "12 Crater Road, Tranquility"));
    const Affiliation a3 = Add(db->m_Affiliations, Affiliation("Department of Planetary Graphics", "Saturnville"));
    const Affiliation a4 = Add(db->m_Affiliations, Affiliation("Orbit Research Centre", "Perihelion Avenue 3, Apsis"));
    const Affiliation a5 = Add(db->m_Affiliations, Affiliation("Université d'Exemple", "1 place des Étoiles"));
    const Affiliation a6 = Add(db->m_Affiliations, Affiliation("Comet Data Institute", "Tail Lane 5, Coma"));
    // The second text is empty, so the sample also covers an affiliation with that field blank; P6
    // refers to it.
    const Affiliation a7 = Add(db->m_Affiliations, Affiliation("Meridian Polytechnic", ""));

    // People P1-P9 with their affiliations in order.
    const std::array<std::vector<index_t>, 9> personAffiliations{{
        Ids({&a1, &a2, &a3, &a4}),
        Ids({&a1, &a3, &a4}),
        Ids({&a1, &a4}),
        Ids({&a6, &a5}),
        Ids({&a4}),
        Ids({&a7}),
        Ids({&a2}),
        Ids({&a5}),
        Ids({&a5}),
    }};
    std::vector<SciPerson> p;
    for (size_t i = 0; i < kPeople.size(); ++i) {
        const PersonText& t = kPeople[i];
        const std::string user = t.user;
        // One user name feeds four fields: "ada.quill" gives the mail name, the handle
        // "@ada.quill", the picture people/ada.quill.png and the page people/ada.quill.
        p.push_back(Add(db->m_People, SciPerson(t.first, t.middle, t.last, user + "@example.org", "@" + user,
                                                kUrlBase + "people/" + user + ".png", kUrlBase + "people/" + user,
                                                personAffiliations[i])));
    }

    // Publications W1-W5 (papers) and W6-W7 (posters).
    const std::array<std::vector<index_t>, 7> authors{{
        Ids({&p[2], &p[4], &p[5], &p[0]}),
        Ids({&p[6], &p[0]}),
        Ids({&p[0]}),
        Ids({&p[6], &p[0]}),
        Ids({&p[7], &p[0], &p[8]}),
        Ids({&p[7], &p[0]}),
        Ids({&p[6], &p[8]}),
    }};
    // Papers and posters are kept apart by type, because a PaperTalk takes a Paper and a poster
    // session lists posters. w[0] to w[4] are rows 0 to 4 of kWorks, while posters[0] is row 5.
    std::vector<Paper> w;
    std::vector<Poster> posters;
    for (size_t i = 0; i < kWorks.size(); ++i) {
        const WorkText& t = kWorks[i];
        const std::string slug = t.slug;
        // The first literal is wrapped in std::string because two plain character pointers cannot
        // be joined with +.
        const std::string abstract =
            std::string("A short abstract of \"") + t.title + "\", written for the demonstration conference only.";
        const std::string url = kUrlBase + "papers/" + slug;
        if (i < 5)
            w.push_back(
                Add(db->m_Publications, Paper(t.title, abstract, url, url + "/preview.png", url + ".pdf", authors[i])));
        else
            posters.push_back(Add(db->m_Publications,
                                  Poster(t.title, abstract, url, url + "/preview.png", url + ".pdf", authors[i])));
    }

    // Talks T1-T8.
    const std::string invitedAbstract = "An invited talk of the demonstration conference; the abstract is a "
                                        "placeholder.";
    const InvitedTalk t1 =
        Add(db->m_Talks, InvitedTalk("Why Orreries Still Matter", Ids({&p[0]}), 600, 735, invitedAbstract));
    const PaperTalk t2 = Add(db->m_Talks, PaperTalk(w[0].m_Title, Ids({&p[0], &p[1]}), 660, 705, w[0]));
    const PaperTalk t3 = Add(db->m_Talks, PaperTalk(w[1].m_Title, Ids({&p[0]}), 705, 750, w[1]));
    const PaperTalk t4 = Add(db->m_Talks, PaperTalk(w[2].m_Title, Ids({&p[0]}), 735, 780, w[2]));
    // A talk's title is passed separately from its paper, so it may differ from the paper's, as it
    // does here for w[3].
    const PaperTalk t5 = Add(db->m_Talks, PaperTalk("Planetaria, Revisited", Ids({&p[0]}), 630, 660, w[3]));
    const PaperTalk t6 = Add(db->m_Talks, PaperTalk(w[4].m_Title, Ids({&p[6]}), 630, 660, w[4]));
    const InvitedTalk t7 =
        Add(db->m_Talks, InvitedTalk("Building an Orrery in an Afternoon", Ids({&p[0]}), 660, 690, invitedAbstract));
    const InvitedTalk t8 =
        Add(db->m_Talks, InvitedTalk("Calibrating the Gears", Ids({&p[7]}), 690, 750, invitedAbstract));

    // Buildings B1-B3 with their floorplans; the image files themselves are not created.
    const Building b1 = Add(db->m_Buildings,
                            Building("Main Building", {9.9, 8.8}, {Floorplan("Ground level", "MainGround.jpg", 0.5f)}));
    const Building b2 = Add(db->m_Buildings, Building("Pavillion A", {9.9, 8.81},
                                                      {Floorplan("Ground level", "Pav1Ground.jpg", 1.0f),
                                                       Floorplan("Second Floor", "Pav1Second.jpg", 1.0f)}));
    const Building b3 =
        Add(db->m_Buildings, Building("Pavillion B", {9.9, 8.82}, {Floorplan("Ground level", "Pav2Ground.jpg", 1.0f)}));

    // Rooms R1-R4.
    const Room r1 = Add(db->m_Rooms, Room("Aula", 0, b1, 0.5f, 0.5f));
    const Room r2 = Add(db->m_Rooms, Room("Testroom A", 0, b2, 0.25f, 0.5f));
    const Room r3 = Add(db->m_Rooms, Room("Testroom B", 1, b2, 0.5f, 0.25f));
    // Shares its name with r2 but lies in another building. Sessions refer to rooms by index, so
    // the two are not confused.
    const Room r4 = Add(db->m_Rooms, Room("Testroom A", 0, b3, 0.25f, 0.25f));

    // Sessions S1-S12 (S13 follows the first days and tracks).
    const std::string sessionAbstract = "What this session is about; a placeholder of the demonstration conference.";
    const PaperSession s1 =
        Add(db->m_Sessions, PaperSession("nonsense session 1", 660, 750, p[3], true, Ids({&r1}), Ids({&t2, &t3})));
    // The returned copy is dropped because no track lists this session; it still takes the place
    // of S2 in the table.
    Add(db->m_Sessions, Keynote("unused capstone", 660, 750, p[0], true, true));
    const Keynote s3 =
        Add(db->m_Sessions, Keynote("nonsense invited talk", 600, 735, p[6], true, false, Ids({&r2, &r3}), Ids({&t1})));
    const PaperSession s4 =
        Add(db->m_Sessions, PaperSession("nonsense session 2", 735, 780, p[7], true, Ids({&r4}), Ids({&t4})));
    const PaperSession s5 =
        Add(db->m_Sessions, PaperSession("nonsense session 4", 630, 660, p[1], true, Ids({&r1}), Ids({&t5})));
    const Tutorial s6 =
        Add(db->m_Sessions, Tutorial("Test", 660, 720, p[6], true, sessionAbstract, Ids({&r1}), {}, Ids({&t7, &t8})));
    // The counterpart of s6: that tutorial leaves the first of its last two lists empty and fills
    // the second with talks, this one names people in the first and has no talks.
    const Tutorial s7 = Add(db->m_Sessions, Tutorial("Another Test", 660, 720, p[7], true, sessionAbstract, Ids({&r1}),
                                                     Ids({&p[7], &p[1]}), {}));
    Session lunch("Lunch", 720, 780, "Break");
    // Rooms must be set before Add, which stores the entry as it is at that moment. The same holds
    // for the poster session and the banquet below.
    lunch.m_Rooms = Ids({&r4});
    const Session s8 = Add(db->m_Sessions, lunch);
    PosterSession posterSession("Only the best", 780, 840);
    posterSession.m_Rooms = Ids({&r4});
    posterSession.m_Posters = Ids({&posters[0], &posters[1]});
    const PosterSession s9 = Add(db->m_Sessions, posterSession);
    const Panel s10 = Add(db->m_Sessions, Panel("GPGPU", 780, 840, p[0], true, sessionAbstract, Ids({&r4}),
                                                Ids({&p[7], &p[1]}), Ids({&p[2], &p[0]})));
    const OrganizedSession s11 =
        Add(db->m_Sessions,
            OrganizedSession("GPGPU", 840, 900, p[0], false, "BoF", sessionAbstract, Ids({&r4}), Ids({&p[7], &p[1]})));
    Session banquet("Banquet", 1020, 1140, "Social Event");
    banquet.m_Rooms = Ids({&r1, &r4});
    const Session s12 = Add(db->m_Sessions, banquet);

    // Tracks Tr1-Tr4 and days D1-D2.
    const Track tr1 = Add(db->m_Tracks, Track("first track", Ids({&s1})));
    const Track tr2 = Add(db->m_Tracks, Track("second track", Ids({&s3, &s4})));
    // The sessions are not listed by time: S8 (720 to 780) stands before S5 (630 to 660). Code
    // that shows a track cannot take its list order for the order of the day.
    const Track tr3 = Add(db->m_Tracks, Track("first track second day", Ids({&s8, &s5, &s6, &s10, &s11, &s12})));
    const Track tr4 = Add(db->m_Tracks, Track("second track second day", Ids({&s9, &s7})));
    // Nothing refers to a day, so the copies Add returns are not kept.
    Add(db->m_Days, WorkDay(28, 7, 2011, Ids({&tr1, &tr2})));
    Add(db->m_Days, WorkDay(2, 8, 2011, Ids({&tr3, &tr4})));

    // A third day with one unnamed track and one session.
    const PaperSession s13 =
        Add(db->m_Sessions, PaperSession("Really Cool session", 630, 660, p[6], true, Ids({&r1}), Ids({&t6})));
    const Track tr5 = Add(db->m_Tracks, Track("", Ids({&s13})));
    Add(db->m_Days, WorkDay(3, 8, 2011, Ids({&tr5})));

    // Validation comes last because only now are all links in place. On failure the unique_ptr
    // frees the whole database, so callers get either a complete sample or null.
    if (!db->Validate())
        return nullptr;
    return db;
}
