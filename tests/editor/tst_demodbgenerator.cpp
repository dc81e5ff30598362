// The sample conference: every entry and reference as tabulated, valid, stable through save and load, and with
// exactly one entry that cleanup removes.

#include "ConferenceDB.h"
#include "DemoDBGenerator.h"

#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {
using Ids = std::vector<index_t>;


// Compares the generated sample conference with tables written out by hand, then saves, loads and
// cleans it up. Entries refer to each other by index, and indices start at 1 while the expected
// vectors start at 0, hence the i - 1 throughout. The tables depend on the order in which the
// generator adds its entries: one inserted in the middle shifts the later indices and every
// reference to them. Entry() finds an entry and casts it to the expected kind, giving null when
// the kind is a different one.
template <typename T, typename Table> const T* Entry(const Table& table, index_t i)
{
    return dynamic_cast<const T*>(table.GetEntryByIndex(i));
}
} // namespace

class TestDemoDBGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and before each data row, so the cleanup test
    // can remove entries without affecting the others.
    void init() { m_Db = DemoDBGenerator::GenDemoDB("Orrery Symposium 2011", "Orr '11"); }
    void generalFieldsAndCounts();
    void peopleAndPublications();
    void talksBuildingsAndRooms();
    void sessions_data();
    void sessions();
    void tracksAndDays();
    void savesAndLoadsBackUnchanged();
    void cleanupRemovesOnlyTheUnusedCapstone();

private:
    // Replaced by init(), which also frees the previous database; pointers to entries are good
    // only within one test.
    std::unique_ptr<ConferenceDB> m_Db;
};

void TestDemoDBGenerator::generalFieldsAndCounts()
{
    // Comes first because all further checks go through this pointer.
    QVERIFY(m_Db);
    QVERIFY(m_Db->Validate());
    QCOMPARE(m_Db->m_Name, std::string("Orrery Symposium 2011"));
    QCOMPARE(m_Db->m_ShortName, std::string("Orr '11"));
    QVERIFY(!m_Db->m_ContactEmail.empty());
    // The other general fields keep the defaults of a new database.
    ConferenceDB fresh;
    // Compared with a new database instead of fixed texts, so a changed default needs no change
    // here.
    QCOMPARE(m_Db->m_WebpageURL, fresh.m_WebpageURL);
    QCOMPARE(m_Db->m_NewsURL, fresh.m_NewsURL);
    QCOMPARE(m_Db->m_TwitterTag, fresh.m_TwitterTag);
    QCOMPARE(m_Db->m_bSessionMails, fresh.m_bSessionMails);
    QCOMPARE(m_Db->m_Version, fresh.m_Version);

    const std::vector<size_t> counts{
        m_Db->m_Affiliations.GetEntryCount(), m_Db->m_People.GetEntryCount(),    m_Db->m_Publications.GetEntryCount(),
        m_Db->m_Talks.GetEntryCount(),        m_Db->m_Buildings.GetEntryCount(), m_Db->m_Rooms.GetEntryCount(),
        m_Db->m_Sessions.GetEntryCount(),     m_Db->m_Tracks.GetEntryCount(),    m_Db->m_Days.GetEntryCount()};
    // In the order of the calls above: 7 affiliations, 9 people, 7 publications, 8 talks, 3
    // buildings, 4 rooms, 13 sessions, 5 tracks and 3 days.
    QCOMPARE(counts, (std::vector<size_t>{7, 9, 7, 8, 3, 4, 13, 5, 3}));
    // Every table numbers its entries from 1 in the order they were added.
    for (size_t pos = 0; pos < m_Db->m_Sessions.GetEntryCount(); ++pos)
        QCOMPARE(m_Db->m_Sessions.GetEntryByPos(pos)->GetIndex(), index_t(pos + 1));
}

void TestDemoDBGenerator::peopleAndPublications()
{
    // The order within a list counts too: person 4 has affiliation 6 before 5.
    const std::vector<Ids> affiliations{{1, 2, 3, 4}, {1, 3, 4}, {1, 4}, {6, 5}, {4}, {7}, {2}, {5}, {5}};
    for (index_t i = 1; i <= 9; ++i) {
        const SciPerson* p = m_Db->m_People.GetEntryByIndex(i);
        QVERIFY(p);
        QCOMPARE(p->m_Affiliations, affiliations[i - 1]);
        QVERIFY(!p->m_LastName.empty());
    }

    // Indices of people in the order of authorship, so person 3 is the first author of publication
    // 1.
    const std::vector<Ids> authors{{3, 5, 6, 1}, {7, 1}, {1}, {7, 1}, {8, 1, 9}, {8, 1}, {7, 9}};
    for (index_t i = 1; i <= 7; ++i) {
        const SciWork* w = m_Db->m_Publications.GetEntryByIndex(i);
        QVERIFY(w);
        QCOMPARE(w->m_Authors, authors[i - 1]);
        // Papers and posters share one table and one numbering: 1 to 5 are papers, 6 and 7 are the
        // posters that session S9 shows.
        QCOMPARE(w->GetClassNameViaObject(), std::string(i <= 5 ? "Paper" : "Poster"));
        QVERIFY(!w->m_Title.empty() && !w->m_Abstract.empty() && !w->m_PdfURL.empty());
    }
}

void TestDemoDBGenerator::talksBuildingsAndRooms()
{
    // Expected values of one talk. For an invited talk the paper is 0 and is not compared, since
    // that kind is checked for an abstract instead.
    struct TalkRow
    {
        bool invited;
        int start, end;
        index_t paper;
        Ids speakers;
    };
    // Times are minutes since midnight. T2 and T3 run from 660 to 705 and from 705 to 750, which
    // together fill session S1 from 660 to 750.
    const std::vector<TalkRow> talks{{true, 600, 735, 0, {1}},  {false, 660, 705, 1, {1, 2}}, {false, 705, 750, 2, {1}},
                                     {false, 735, 780, 3, {1}}, {false, 630, 660, 4, {1}},    {false, 630, 660, 5, {7}},
                                     {true, 660, 690, 0, {1}},  {true, 690, 750, 0, {8}}};
    for (index_t i = 1; i <= 8; ++i) {
        const TalkRow& want = talks[i - 1];
        const Talk* t = m_Db->m_Talks.GetEntryByIndex(i);
        QVERIFY(t);
        QCOMPARE(t->m_Start, want.start);
        QCOMPARE(t->m_End, want.end);
        QCOMPARE(t->m_Speakers, want.speakers);
        if (want.invited) {
            // The cast checks the kind of the talk: it gives null if the generator stored a paper
            // talk in this place.
            auto* it = dynamic_cast<const InvitedTalk*>(t);
            QVERIFY(it);
            QVERIFY(!it->m_Abstract.empty());
        } else {
            auto* pt = dynamic_cast<const PaperTalk*>(t);
            QVERIFY(pt);
            QCOMPARE(pt->m_Paper, want.paper);
        }
    }
    // Paper talks T2-T4 and T6 carry their paper's title; T5 has a title of its own.
    for (index_t i : {2u, 3u, 4u, 6u})
        QCOMPARE(m_Db->m_Talks.GetEntryByIndex(i)->m_Title,
                 m_Db->m_Publications.GetEntryByIndex(Entry<PaperTalk>(m_Db->m_Talks, i)->m_Paper)->m_Title);
    // T5 presents publication 4, so the two titles are compared to show that a talk may be named
    // differently from its paper.
    QVERIFY(m_Db->m_Talks.GetEntryByIndex(5)->m_Title != m_Db->m_Publications.GetEntryByIndex(4)->m_Title);

    const Building* b1 = m_Db->m_Buildings.GetEntryByIndex(1);
    const Building* b2 = m_Db->m_Buildings.GetEntryByIndex(2);
    const Building* b3 = m_Db->m_Buildings.GetEntryByIndex(3);
    QCOMPARE(b1->m_Name, std::string("Main Building"));
    QCOMPARE(b2->m_Name, std::string("Pavillion A"));
    QCOMPARE(b3->m_Name, std::string("Pavillion B"));
    // QCOMPARE allows a small relative difference between doubles, so the coordinates need not
    // match to the last bit.
    QCOMPARE(b1->m_Latitude, 9.9);
    QCOMPARE(b3->m_Longitude, 8.82);
    QVERIFY(b1->m_Floorplans == (std::vector<Floorplan>{Floorplan("Ground level", "MainGround.jpg", 0.5f)}));
    QVERIFY(b2->m_Floorplans == (std::vector<Floorplan>{Floorplan("Ground level", "Pav1Ground.jpg", 1.0f),
                                                        Floorplan("Second Floor", "Pav1Second.jpg", 1.0f)}));
    // Collects the image names of the floorplans across the buildings. The last name is in neither
    // of the two plan lists checked above.
    QCOMPARE(m_Db->GetSupportFileList(),
             (std::vector<std::string>{"MainGround.jpg", "Pav1Ground.jpg", "Pav1Second.jpg", "Pav2Ground.jpg"}));

    // The floor is a position in the list of floorplans of the building, counted from 0, and x and
    // y place the room on that plan.
    struct RoomRow
    {
        const char* name;
        unsigned long floor;
        index_t building;
        float x, y;
    };
    // "Testroom A" occurs in buildings 2 and 3, so a room is identified by its index and not by
    // its name.
    const std::vector<RoomRow> rooms{{"Aula", 0, 1, 0.5f, 0.5f},
                                     {"Testroom A", 0, 2, 0.25f, 0.5f},
                                     {"Testroom B", 1, 2, 0.5f, 0.25f},
                                     {"Testroom A", 0, 3, 0.25f, 0.25f}};
    for (index_t i = 1; i <= 4; ++i) {
        const Room* r = m_Db->m_Rooms.GetEntryByIndex(i);
        QCOMPARE(r->m_Name, std::string(rooms[i - 1].name));
        QCOMPARE(r->m_Floor, rooms[i - 1].floor);
        QCOMPARE(r->m_Building, rooms[i - 1].building);
        QCOMPARE(r->m_MapX, rooms[i - 1].x);
        QCOMPARE(r->m_MapY, rooms[i - 1].y);
    }
    // R3 lies on the second floorplan of B2.
    QCOMPARE(b2->m_Floorplans.at(m_Db->m_Rooms.GetEntryByIndex(3)->m_Floor).m_FloorName, std::string("Second Floor"));
}

// One row for each of the 13 sessions. The values must have exactly the type of their column, so
// indices are written as 1u and not as 1, which would be an int.
void TestDemoDBGenerator::sessions_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // 0 means that the session has no chair; the mail value of such a row is not compared.
    QTest::addColumn<uint>("chair");
    QTest::addColumn<bool>("mail");
    QTest::addColumn<Ids>("rooms");
    // The table these indices point into depends on the kind: talks for paper sessions, keynotes
    // and tutorials, publications for poster sessions, people for panels.
    QTest::addColumn<Ids>("members"); // talks, posters or panelists
    QTest::addColumn<Ids>("organizers");
    QTest::addColumn<QString>("type");

    QTest::newRow("S1") << 1u << "PaperSession"
                        << "nonsense session 1" << 660 << 750 << 4u << true << Ids{1} << Ids{2, 3} << Ids{}
                        << "PaperSession";
    // No room, no talk and, as the track table shows, no track: this is the entry that cleanup
    // removes.
    QTest::newRow("S2") << 2u << "Keynote/Capstone"
                        << "unused capstone" << 660 << 750 << 1u << true << Ids{} << Ids{} << Ids{} << "Capstone";
    // Has the same class name as S2 but the display type "Keynote", so the two can only be told
    // apart by the last column.
    QTest::newRow("S3") << 3u << "Keynote/Capstone"
                        << "nonsense invited talk" << 600 << 735 << 7u << true << Ids{2, 3} << Ids{1} << Ids{}
                        << "Keynote";
    QTest::newRow("S4") << 4u << "PaperSession"
                        << "nonsense session 2" << 735 << 780 << 8u << true << Ids{4} << Ids{4} << Ids{}
                        << "PaperSession";
    QTest::newRow("S5") << 5u << "PaperSession"
                        << "nonsense session 4" << 630 << 660 << 2u << true << Ids{1} << Ids{5} << Ids{}
                        << "PaperSession";
    QTest::newRow("S6") << 6u << "Tutorial"
                        << "Test" << 660 << 720 << 7u << true << Ids{1} << Ids{7, 8} << Ids{} << "Tutorial";
    // A tutorial with organizers and no talks, the reverse of S6, so both lists are seen empty and
    // filled.
    QTest::newRow("S7") << 7u << "Tutorial"
                        << "Another Test" << 660 << 720 << 8u << true << Ids{1} << Ids{} << Ids{8, 2} << "Tutorial";
    // A plain session has no lists of its own; what it is about is only in the type text, here
    // "Break".
    QTest::newRow("S8") << 8u << "Session"
                        << "Lunch" << 720 << 780 << 0u << false << Ids{4} << Ids{} << Ids{} << "Break";
    QTest::newRow("S9") << 9u << "PosterSession"
                        << "Only the best" << 780 << 840 << 0u << false << Ids{4} << Ids{6, 7} << Ids{}
                        << "PosterSession";
    // The members 3 and 1 are people on the panel. The organizers are people as well, but kept in
    // a separate list.
    QTest::newRow("S10") << 10u << "Panel"
                         << "GPGPU" << 780 << 840 << 1u << true << Ids{4} << Ids{3, 1} << Ids{8, 2} << "Panel";
    QTest::newRow("S11") << 11u << "OrganizedSession"
                         << "GPGPU" << 840 << 900 << 1u << false << Ids{4} << Ids{} << Ids{8, 2} << "BoF";
    // Takes place in two rooms at once, from 17:00 to 19:00.
    QTest::newRow("S12") << 12u << "Session"
                         << "Banquet" << 1020 << 1140 << 0u << false << Ids{1, 4} << Ids{} << Ids{} << "Social Event";
    QTest::newRow("S13") << 13u << "PaperSession"
                         << "Really Cool session" << 630 << 660 << 7u << true << Ids{1} << Ids{6} << Ids{}
                         << "PaperSession";
}

void TestDemoDBGenerator::sessions()
{
    QFETCH(uint, index);
    QFETCH(QString, tag);
    QFETCH(QString, title);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(uint, chair);
    QFETCH(bool, mail);
    QFETCH(Ids, rooms);
    QFETCH(Ids, members);
    QFETCH(Ids, organizers);
    QFETCH(QString, type);

    const Session* s = m_Db->m_Sessions.GetEntryByIndex(index);
    QVERIFY(s);
    QCOMPARE(QString::fromStdString(s->GetClassNameViaObject()), tag);
    QCOMPARE(QString::fromStdString(s->m_Title), title);
    QCOMPARE(s->m_Start, start);
    QCOMPARE(s->m_End, end);
    QCOMPARE(s->m_Chair, index_t(chair));
    if (chair)
        QCOMPARE(s->m_bChairAcceptsMail, mail);
    QCOMPARE(s->m_Rooms, rooms);

    // Both lists start empty and stay so for a kind that has none, which is what the rows with an
    // empty Ids{} expect.
    Ids gotMembers, gotOrganizers;
    if (auto* ps = dynamic_cast<const PaperSession*>(s))
        gotMembers = ps->m_Talks;
    if (auto* ps = dynamic_cast<const PosterSession*>(s))
        gotMembers = ps->m_Posters;
    if (auto* k = dynamic_cast<const Keynote*>(s))
        gotMembers = k->m_Talks;
    // The casts are tried independently and not as else-if, because one object can match two of
    // them: S10 gives its organizers here and its panelists in the cast to Panel below.
    if (auto* o = dynamic_cast<const OrganizedSession*>(s)) {
        gotOrganizers = o->m_Organizers;
        QVERIFY(!o->m_Abstract.empty());
    }
    if (auto* t = dynamic_cast<const Tutorial*>(s))
        gotMembers = t->m_Talks;
    if (auto* p = dynamic_cast<const Panel*>(s))
        gotMembers = p->m_Panelists;
    QCOMPARE(gotMembers, members);
    QCOMPARE(gotOrganizers, organizers);
    // The type string stored by the kinds whose display type is fixed elsewhere; the display type of the others.
    const bool stored =
        tag == "Session" || tag == "OrganizedSession" || tag == "PaperSession" || tag == "PosterSession";
    QCOMPARE(QString::fromStdString(stored ? s->m_Type : s->GetSessionType()), type);
}

void TestDemoDBGenerator::tracksAndDays()
{
    // Sessions are listed in stored order, not by time: the third track begins with S8 at 720,
    // before S5 at 630. S2 is in no track, and the last track has an empty name.
    const std::vector<std::pair<std::string, Ids>> tracks{{"first track", {1}},
                                                          {"second track", {3, 4}},
                                                          {"first track second day", {8, 5, 6, 10, 11, 12}},
                                                          {"second track second day", {9, 7}},
                                                          {"", {13}}};
    for (index_t i = 1; i <= 5; ++i) {
        const Track* t = m_Db->m_Tracks.GetEntryByIndex(i);
        QCOMPARE(t->m_Name, tracks[i - 1].first);
        QCOMPARE(t->m_Sessions, tracks[i - 1].second);
    }
    struct DayRow
    {
        unsigned day, month;
        int year;
        Ids tracks;
    };
    // Each of the five tracks belongs to exactly one day, and the third day holds only the track
    // without a name.
    const std::vector<DayRow> days{{28, 7, 2011, {1, 2}}, {2, 8, 2011, {3, 4}}, {3, 8, 2011, {5}}};
    for (index_t i = 1; i <= 3; ++i) {
        const WorkDay* d = m_Db->m_Days.GetEntryByIndex(i);
        QCOMPARE(d->m_Day, days[i - 1].day);
        QCOMPARE(d->m_Month, days[i - 1].month);
        QCOMPARE(d->m_Year, days[i - 1].year);
        QCOMPARE(d->m_Tracks, days[i - 1].tracks);
    }
}

void TestDemoDBGenerator::savesAndLoadsBackUnchanged()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("demo.db"));
    const QString second = dir.filePath(QStringLiteral("again.db"));
    QVERIFY(m_Db->SerializeFile(first.toStdString()));
    // This constructor reads the file, and m_bOK tells whether that worked.
    ConferenceDB loaded(first.toStdString());
    QVERIFY(loaded.m_bOK);
    // Saving the loaded database again and comparing the bytes covers every field that is written
    // to the file, including those that the other tests do not look at.
    QVERIFY(loaded.SerializeFile(second.toStdString()));
    const std::string bytes = ReadFile(first);
    // Two empty files would be equal as well, so the size is checked before the comparison.
    QVERIFY(bytes.size() > 1000);
    QCOMPARE(ReadFile(second), bytes);
    // The placeholder texts with accents travel as UTF-8.
    QVERIFY(bytes.find("\xC3\x89") != std::string::npos); // É
}

void TestDemoDBGenerator::cleanupRemovesOnlyTheUnusedCapstone()
{
    // Everybody is referenced somewhere, and S2 is the only session that no track lists.
    for (unsigned int c : m_Db->GetPersonReferenceCounts())
        QVERIFY(c > 0);
    // The counts are in table order, so position 1 stands for the session with index 2.
    const std::vector<unsigned int> sessionCounts = m_Db->GetSessionReferenceCounts();
    for (size_t pos = 0; pos < sessionCounts.size(); ++pos)
        QCOMPARE(sessionCounts[pos] == 0, pos == 1);

    // The result is the number of removed entries. S2 names person 1 as its chair, but that person
    // is also an author and a speaker and therefore stays.
    QCOMPARE(m_Db->RemoveUnusedEntries(), 1u);
    // The index of a removed entry finds nothing afterwards.
    QVERIFY(!m_Db->m_Sessions.GetEntryByIndex(2));
    QCOMPARE(m_Db->m_Sessions.GetEntryCount(), size_t(12));
    // A second run has nothing to do: removing S2 has left no other entry without a reference.
    QCOMPARE(m_Db->RemoveUnusedEntries(), 0u);
}

QTEST_MAIN(TestDemoDBGenerator)
#include "tst_demodbgenerator.moc"
