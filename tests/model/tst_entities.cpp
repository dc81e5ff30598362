// The entity classes: display strings, member-list order, reference counts and replacement, equality,
// floor bookkeeping, session kinds, track times and day statistics.
#include "ConferenceDB.h"

#include <QtTest>

#include <cmath>

using IndexList = std::vector<index_t>;
// Qt Test keeps column values by meta type, so the list type has to be declared here before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(IndexList)

namespace {

// Fills in the first and last name and leaves the middle name and the other four texts empty.
SciPerson Person(const std::string& first, const std::string& last = "")
{
    return SciPerson(first, "", last, "", "", "", "");
}

// A database with affiliations, people and rooms (without building) named A, B and C, at indices 1, 2, 3.
void AddNamedABC(ConferenceDB& db)
{
    // The same letter gets the same index in all three tables, so a list such as {1, 2} gives the
    // same text whether it is read as affiliations, people or rooms.
    for (const char* n : {"A", "B", "C"}) {
        Affiliation a(n, "");
        db.m_Affiliations.AddEntry(a);
        SciPerson p = Person(n);
        db.m_People.AddEntry(p);
        Room r;
        r.m_Name = n;
        db.m_Rooms.AddEntry(r);
    }
}

} // namespace

// The tests build small databases in memory and query the entity classes through them. Tables hand
// out indices from 1, and 0 means no reference. AddEntry() also writes the index into the object
// passed to it, which is why the tests add named objects first and then use them or their
// GetIndex() in other entries.
class TestEntities : public QObject
{
    Q_OBJECT

private slots:
    void personNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("last");
        QTest::addColumn<IndexList>("affiliations");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("sortable");
        QTest::newRow("first and last") << "Jo"
                                        << ""
                                        << "Sample" << IndexList{} << "Jo Sample"
                                        << "Sample, Jo";
        QTest::newRow("all three") << "Jo"
                                   << "B"
                                   << "Sample" << IndexList{} << "Jo B Sample"
                                   << "Sample, Jo B";
        // The display name keeps the space before the last name even without a first name, while
        // the sortable name has no stray separator.
        QTest::newRow("last only") << ""
                                   << ""
                                   << "Sample" << IndexList{} << " Sample"
                                   << "Sample";
        QTest::newRow("first only") << "Jo"
                                    << ""
                                    << "" << IndexList{} << "Jo"
                                    << "Jo";
        QTest::newRow("middle only") << ""
                                     << "B"
                                     << "" << IndexList{} << " B"
                                     << "B";
        // With no name at all the sortable form still puts " - " before the affiliations.
        QTest::newRow("no name, one affiliation") << ""
                                                  << ""
                                                  << "" << IndexList{1} << ""
                                                  << " - A";
        QTest::newRow("two affiliations") << "Jo"
                                          << ""
                                          << "Sample" << IndexList{1, 2} << "Jo Sample"
                                          << "Sample, Jo - A, and B";
        // Affiliation 9 does not exist, so the list comes out empty and the " - " is dropped along
        // with it.
        QTest::newRow("UTF-8") << "Zoë"
                               << ""
                               << "Ærø" << IndexList{9} << "Zoë Ærø"
                               << "Ærø, Zoë";
    }
    void personNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, middle);
        QFETCH(QString, last);
        QFETCH(IndexList, affiliations);
        QFETCH(QString, display);
        QFETCH(QString, sortable);
        ConferenceDB db;
        AddNamedABC(db);
        // The person is not added to the table. The database is needed just to turn affiliation
        // indices into names, which is why GetDisplayName() does without it.
        SciPerson p(first.toStdString(), middle.toStdString(), last.toStdString(), "", "", "", "", affiliations);
        QCOMPARE(QString::fromStdString(p.GetDisplayName()), display);
        QCOMPARE(QString::fromStdString(p.GetSortableDisplayName(&db)), sortable);
    }

    // Affiliations, authors, speakers and rooms are all shown by the same rule; unresolved elements (0, 9)
    // are skipped.
    void nameLists_data()
    {
        QTest::addColumn<IndexList>("list");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << IndexList{} << "";
        QTest::newRow("one") << IndexList{1} << "A";
        // Two names also get the comma before "and", the same as three.
        QTest::newRow("two") << IndexList{1, 2} << "A, and B";
        QTest::newRow("three") << IndexList{1, 2, 3} << "A, B, and C";
        QTest::newRow("last is 0") << IndexList{1, 0} << "A";
        // The "and" belongs to the last position of the list, not to the last name found. When
        // index 9 at the end is skipped, the result is "A, B" without it.
        QTest::newRow("last of three unresolved") << IndexList{1, 2, 9} << "A, B";
        QTest::newRow("first unresolved") << IndexList{0, 1} << "A";
        // Here the last element does resolve, so "and" appears although the element before it was
        // skipped.
        QTest::newRow("middle unresolved") << IndexList{1, 9, 2} << "A, and B";
        QTest::newRow("repeated") << IndexList{2, 2} << "B, and B";
    }
    void nameLists()
    {
        QFETCH(IndexList, list);
        QFETCH(QString, expected);
        ConferenceDB db;
        AddNamedABC(db);
        const std::string e = expected.toStdString();
        // The same list is read against the affiliation, people and room tables in turn, which
        // works because AddNamedABC() gives A, B and C the same indices in each.
        QCOMPARE(SciPerson("", "", "", "", "", "", "", list).GetDisplayAffiliations(&db), e);
        QCOMPARE(Paper("", "", "", "", "", list).GetDisplayAuthors(&db), e);
        QCOMPARE(Talk("", list, 0, 0).GetDisplaySpeakers(&db), e);
        Session s;
        s.m_Rooms = list;
        QCOMPARE(s.GetRoomsDisplayString(&db), e);
    }

    // Authors and speakers are reordered and removed by the same rules.
    void memberOrder_data()
    {
        QTest::addColumn<IndexList>("list");
        QTest::addColumn<QString>("op");
        QTest::addColumn<uint>("arg");
        QTest::addColumn<IndexList>("expected");
        QTest::newRow("up middle") << IndexList{3, 7, 9} << "up" << 7u << IndexList{7, 3, 9};
        QTest::newRow("up first") << IndexList{3, 7, 9} << "up" << 3u << IndexList{3, 7, 9};
        QTest::newRow("up absent") << IndexList{3, 7, 9} << "up" << 5u << IndexList{3, 7, 9};
        // The copy in first place can't move up, so the next copy is taken: it changes places with
        // 3, and {7, 3, 7} becomes {7, 7, 3}.
        QTest::newRow("up skips a first-place copy") << IndexList{7, 3, 7} << "up" << 7u << IndexList{7, 7, 3};
        QTest::newRow("down middle") << IndexList{3, 7, 9} << "down" << 7u << IndexList{3, 9, 7};
        QTest::newRow("down last") << IndexList{3, 7, 9} << "down" << 9u << IndexList{3, 7, 9};
        // The first copy changes places with 3 and then stops, so one call moves one copy by one
        // position.
        QTest::newRow("down first copy") << IndexList{7, 3, 7} << "down" << 7u << IndexList{3, 7, 7};
        QTest::newRow("delete every copy") << IndexList{7, 3, 7, 9} << "del" << 7u << IndexList{3, 9};
        QTest::newRow("delete absent") << IndexList{3, 9} << "del" << 7u << IndexList{3, 9};
    }
    void memberOrder()
    {
        QFETCH(IndexList, list);
        QFETCH(QString, op);
        QFETCH(uint, arg);
        QFETCH(IndexList, expected);
        // No database is involved: the lists are reordered purely by index value, so 3, 7 and 9
        // need not exist.
        Poster w("", "", "", "", "", list);
        Talk t("", list, 0, 0);
        if (op == "up") {
            w.UpAuthor(arg);
            t.SpeakerUp(arg);
        } else if (op == "down") {
            w.DownAuthor(arg);
            t.SpeakerDown(arg);
        } else {
            w.DelAuthor(arg);
            t.DelSpeaker(arg);
        }
        QCOMPARE(w.m_Authors, expected);
        QCOMPARE(t.m_Speakers, expected);
    }

    // Every way a person is referred to is counted, and Replace redirects exactly those references.
    void personReferencesAndReplace()
    {
        ConferenceDB db;
        SciPerson x = Person("X"), y = Person("Y");
        db.m_People.AddEntry(x);
        db.m_People.AddEntry(y);
        // The indices are read after AddEntry(), since an object has index 0 until then. The works
        // and sessions below refer to X and Y through them.
        const index_t X = x.GetIndex(), Y = y.GetIndex();
        Paper p1("1", "", "", "", "", {X, Y, X}); // listed twice: two authorships
        Poster p2("2", "", "", "", "", {X});
        db.m_Publications.AddEntry(p1);
        db.m_Publications.AddEntry(p2);
        InvitedTalk t("T", {Y, X}, 0, 0, "");
        db.m_Talks.AddEntry(t);
        Talk broken("B", {0, 42, X}, 0, 0); // elements that name nobody count for nobody
        db.m_Talks.AddEntry(broken);
        PaperSession chaired("S", 0, 0, x, true);
        db.m_Sessions.AddEntry(chaired);
        Panel panel("P", 0, 0, y, false, "", {}, {X}, {X, Y});
        db.m_Sessions.AddEntry(panel);
        Tutorial tut("U", 0, 0, y, false, "", {}, {X, X}, {});
        db.m_Sessions.AddEntry(tut);
        OrganizedSession org("O", 0, 0, "W", "");
        org.m_Organizers = {Y};
        db.m_Sessions.AddEntry(org);

        // authors 3, chair 1, panel organizer + panelist 2, tutorial organizers 2, speakers 2
        QCOMPARE(x.GetReferenceCount(&db), 10u);
        QCOMPARE(y.GetReferenceCount(&db), 6u); // author, speaker, two chairs, panelist, organizer
        // This counts works, not mentions: the paper that lists X twice gives 1, the poster 1 and
        // the two talks 2, against 5 mentions in the reference count.
        QCOMPARE(x.GetWorksAtThisConference(&db), (std::vector<unsigned int>{1, 1, 2}));
        // The bulk count has one element per person in table order and has to agree with the two
        // single counts above.
        QCOMPARE(db.GetPersonReferenceCounts(), (std::vector<unsigned int>{10, 6}));

        // Replace() returns the number of references it redirected. All 10 move from X to Y, whose
        // count goes from 6 to 6 + 10 = 16.
        QCOMPARE(x.Replace(y, &db), 10u);
        QCOMPARE(x.GetReferenceCount(&db), 0u);
        QCOMPARE(y.GetReferenceCount(&db), 16u);
        QCOMPARE(db.m_Sessions.GetEntryByIndex(1)->m_Chair, Y);
        // Elements 0 and 42 stay as they are, because just those equal to X's index are rewritten.
        QCOMPARE(db.m_Talks.GetEntryByIndex(2)->m_Speakers, (IndexList{0, 42, Y}));
        // {X, Y, X} becomes {Y, Y, Y}: replacing does not merge the duplicates it creates, so the
        // authorship total is kept.
        QCOMPARE(db.m_Publications.GetEntryByIndex(1)->m_Authors, (IndexList{Y, Y, Y}));
    }

    void affiliationReferences()
    {
        ConferenceDB db;
        Affiliation a("A", ""), b("B", ""), c("C", "");
        db.m_Affiliations.AddEntry(a);
        db.m_Affiliations.AddEntry(b);
        db.m_Affiliations.AddEntry(c);
        // Lists affiliation 1 twice, which makes the number of people and the number of list
        // elements differ below.
        SciPerson p1("1", "", "", "", "", "", "", {1, 3, 1});
        SciPerson p2("2", "", "", "", "", "", "", {2, 1});
        db.m_People.AddEntry(p1);
        db.m_People.AddEntry(p2);
        QCOMPARE(a.GetReferenceCount(&db), 2u); // a person listing it twice counts once
        QCOMPARE(db.GetAffiliationReferenceCounts(), (std::vector<unsigned int>{2, 1, 1}));

        // The return value counts list elements, two in the first person and one in the second. It
        // is therefore 3, although the reference count of the same affiliation was 2.
        QCOMPARE(a.Replace(b, &db), 3u);
        QCOMPARE(db.m_People.GetEntryByIndex(1)->m_Affiliations, (IndexList{2, 3, 2}));
        QCOMPARE(db.m_People.GetEntryByIndex(2)->m_Affiliations, (IndexList{2, 2})); // duplicates stay
        // Removes both copies of 2 from {2, 3, 2} in one call, so 3 is left.
        db.m_People.GetEntryByIndex(1)->DelAffiliation(2);
        QCOMPARE(db.m_People.GetEntryByIndex(1)->m_Affiliations, (IndexList{3}));
    }

    void equality()
    {
        SciPerson p("Jo", "", "Sample", "e", "", "", "", {1, 2}), q = p;
        QVERIFY(p == q);
        ConferenceDB db;
        // Gives q an index while p keeps 0, so the two differ in nothing else when they are
        // compared again.
        db.m_People.AddEntry(q); // the index is not compared
        QVERIFY(p == q);
        // The same affiliations in another order make a different person, so the list is compared
        // as a sequence and not as a set.
        q.m_Affiliations = {2, 1};
        QVERIFY(!(p == q));

        Paper paper("T", "A", "u", "v", "w", {3});
        Poster poster("T", "A", "u", "v", "w", {3});
        QVERIFY(paper == poster); // the kind of publication is not compared
        poster.m_PdfURL = "x";
        QVERIFY(!(paper == poster));

        Building b1("H", {1.5, 2.5}, {Floorplan("F", "f.png", 0.5f)}), b2 = b1;
        QVERIFY(b1 == b2);
        // Equality reaches into the floorplans: a changed pin size alone makes two buildings
        // differ.
        b2.m_Floorplans[0].m_PinSize = 0.25f;
        QVERIFY(!(b1 == b2));
        Building n1("N", {std::nan(""), 0}), n2 = n1;
        QVERIFY(!(n1 == n2)); // a NaN coordinate is never equal
    }

    void floorplans()
    {
        ConferenceDB db;
        Building hall("Hall", {0, 0},
                      {Floorplan("G", "g.png", 1), Floorplan("F1", "f1.png", 1), Floorplan("F2", "f2.png", 1)});
        // The second building has identical floorplans, so a count that matched rooms by floor
        // alone would also pick up rooms of the other building.
        Building other("Other", {0, 0}, hall.m_Floorplans);
        db.m_Buildings.AddEntry(hall);
        db.m_Buildings.AddEntry(other);
        for (unsigned long floor : {0ul, 1ul, 2ul}) {
            Room r("R", floor, hall, 0, 0);
            db.m_Rooms.AddEntry(r);
        }
        Room elsewhere("E", 2, other, 0, 0);
        db.m_Rooms.AddEntry(elsewhere);

        QCOMPARE(hall.GetFPReferenceCount(&db, 2), 1u); // the other building's floor 2 is not counted
        QCOMPARE(hall.GetReferenceCount(&db), 3u);
        // Deleting a floorplan has to renumber the rooms of that building, which is why it needs
        // the database. Floors 1 and 2 become 0 and 1, and floor 0 stays 0, so its room now lies
        // on the former floor 1. The room in the other building keeps floor 2, which turns {0, 1,
        // 2, 2} into {0, 0, 1, 2}.
        db.m_Buildings.GetEntryByIndex(1)->DelFloorplan(0, &db);
        std::vector<unsigned long> floors;
        for (const Room* r : db.m_Rooms.Entries())
            floors.push_back(r->m_Floor);
        QCOMPARE(floors, (std::vector<unsigned long>{0, 0, 1, 2}));
        QCOMPARE(db.m_Buildings.GetEntryByIndex(1)->m_Floorplans[0].m_FloorName, std::string("F1"));
    }

    void rooms_data()
    {
        QTest::addColumn<uint>("building");
        QTest::addColumn<qulonglong>("floor");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("display");
        // The floor is a position in the building's floorplans counted from 0, so floor 1 is the
        // second one, "First level".
        QTest::newRow("on a floor") << 1u << 1ull << true << "Room A, Main Hall, First level";
        // A room without a building is invalid, yet it can still be displayed by its name alone.
        QTest::newRow("no building") << 0u << 0ull << false << "Room A";
        QTest::newRow("missing building") << 7u << 0ull << false << "Room A";
        // Two floorplans allow floors 0 and 1. For floor 2 the display name drops the floor but
        // keeps the building, which still resolves.
        QTest::newRow("floor past the last") << 1u << 2ull << false << "Room A, Main Hall";
        QTest::newRow("building without floorplans") << 2u << 0ull << false << "Room A, Bare";
    }
    void rooms()
    {
        QFETCH(uint, building);
        QFETCH(qulonglong, floor);
        QFETCH(bool, valid);
        QFETCH(QString, display);
        ConferenceDB db;
        Building hall("Main Hall", {0, 0}, {Floorplan("Ground", "g.png", 1), Floorplan("First level", "f.png", 1)});
        Building bare("Bare", {0, 0});
        db.m_Buildings.AddEntry(hall);
        db.m_Buildings.AddEntry(bare);
        // The room itself stays out of the table: Validate() and GetDisplayName() use the database
        // to look up the building that the room names.
        Room r;
        r.m_Name = "Room A";
        r.m_Building = building;
        r.m_Floor = floor;
        QCOMPARE(r.Validate(&db), valid);
        QCOMPARE(QString::fromStdString(r.GetDisplayName(&db)), display);
    }

    // Three texts describe a session and need not agree: the tag it is stored under, the type
    // shown for it, and the m_Type field. A paper session, for example, shows "Paper Talks" but
    // has "PaperSession" in the other two.
    void sessionKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("typeField");
        QTest::addColumn<bool>("holdsTalks");
        QTest::newRow("plain") << "Session"
                               << "Session"
                               << "Session"
                               << "Break" << false;
        QTest::newRow("paper") << "PaperSession"
                               << "PaperSession"
                               << "Paper Talks"
                               << "PaperSession" << true;
        QTest::newRow("poster") << "PosterSession"
                                << "PosterSession"
                                << "Poster Session"
                                << "PosterSession" << false;
        QTest::newRow("keynote") << "Keynote"
                                 << "Keynote/Capstone"
                                 << "Keynote"
                                 << "Keynote/Capstone" << true;
        // Shares its tag and m_Type with the keynote row, so of the three texts just the session
        // type tells the two apart.
        QTest::newRow("capstone") << "Capstone"
                                  << "Keynote/Capstone"
                                  << "Capstone"
                                  << "Keynote/Capstone" << true;
        // Keeps the type text passed to its constructor, "Break", in m_Type and shows the general
        // type "Session".
        QTest::newRow("organized") << "OrganizedSession"
                                   << "OrganizedSession"
                                   << "Session"
                                   << "Break" << false;
        QTest::newRow("tutorial") << "Tutorial"
                                  << "Tutorial"
                                  << "Tutorial"
                                  << "Tutorial" << true;
        QTest::newRow("panel") << "Panel"
                               << "Panel"
                               << "Panel"
                               << "Panel" << false;
    }
    void sessionKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, tag);
        QFETCH(QString, sessionType);
        QFETCH(QString, typeField);
        QFETCH(bool, holdsTalks);
        ConferenceDB db;
        InvitedTalk t("T", 0, 0, "");
        db.m_Talks.AddEntry(t);
        const IndexList talks{t.GetIndex()};
        // The chair is not added to the people table and so has index 0. That is enough here,
        // because this test does not validate the session.
        SciPerson chair = Person("C");
        std::unique_ptr<Session> s;
        // The branches pass the same one-element list as the last constructor argument wherever
        // the kind takes one. Whether Contains() then finds the talk depends on what that kind
        // keeps in the list.
        if (kind == "Session")
            s = std::make_unique<Session>("S", 0, 0, "Break");
        else if (kind == "PaperSession")
            s = std::make_unique<PaperSession>("S", 0, 0, chair, false, IndexList{}, talks);
        else if (kind == "PosterSession")
            s = std::make_unique<PosterSession>("S", 0, 0, chair, false, IndexList{}, talks);
        else if (kind == "Keynote" || kind == "Capstone")
            s = std::make_unique<Keynote>("S", 0, 0, chair, false, kind == "Capstone", IndexList{}, talks);
        else if (kind == "OrganizedSession")
            s = std::make_unique<OrganizedSession>("S", 0, 0, chair, false, "Break", "", IndexList{}, talks);
        else if (kind == "Tutorial")
            s = std::make_unique<Tutorial>("S", 0, 0, chair, false, "", IndexList{}, IndexList{}, talks);
        else
            s = std::make_unique<Panel>("S", 0, 0, chair, false, "", IndexList{}, IndexList{}, talks);
        QCOMPARE(QString::fromStdString(s->GetClassNameViaObject()), tag);
        QCOMPARE(QString::fromStdString(s->GetSessionType()), sessionType);
        QCOMPARE(QString::fromStdString(s->m_Type), typeField);
        QCOMPARE(s->Contains(&t), holdsTalks); // the same index in a poster or panelist list is no talk

        // Written under its tag and read back as the same kind.
        std::string rec;
        SessionFac::Serialize(rec, s.get());
        MemoryInStream is(rec);
        // Deserialize() returns a plain pointer that the caller has to delete, so the unique_ptr
        // takes it over. The null check comes before the first use because typeid on a null
        // pointer to a polymorphic type throws.
        std::unique_ptr<Session> back(SessionFac::Deserialize(is));
        QVERIFY(back);
        // Dereferencing both pointers makes typeid compare the dynamic types. Comparing the
        // pointers themselves would see Session* twice and pass for any kind.
        QCOMPARE(typeid(*back), typeid(*s));
        std::string again;
        SessionFac::Serialize(again, back.get());
        // A second write that gives the same bytes shows that the written fields survived the
        // round trip. The type check above can't show that, for example between a keynote and a
        // capstone, which are the same class.
        QCOMPARE(again, rec);
    }

    void sessionValidation()
    {
        ConferenceDB db;
        SciPerson p = Person("P");
        db.m_People.AddEntry(p);
        // The first index exists and the second does not, so one bad element is enough to make a
        // checked list invalid.
        const IndexList dangling{p.GetIndex(), 5};
        Tutorial tut("T", 0, 0, "");
        tut.m_Organizers = dangling;
        QVERIFY(tut.Validate(&db)); // tutorials do not check their organizers
        Panel panel("P", 0, 0, "");
        panel.m_Organizers = dangling;
        QVERIFY(!panel.Validate(&db));
        OrganizedSession org("O", 0, 0, "W", "");
        org.m_Organizers = dangling;
        QVERIFY(!org.Validate(&db));
        Session bare;
        QVERIFY(bare.Validate(&db)); // no chair, no rooms
        // Chair 0 stands for no chair and passes, while 5 names a person who is not in the table
        // and fails.
        bare.m_Chair = 5;
        QVERIFY(!bare.Validate(&db));
    }

    // Talks, papers, posters and sessions count their referrers, and find the first in table order.
    void containment()
    {
        ConferenceDB db;
        Paper paper("P", "", "", "", "", {});
        Poster poster("Q", "", "", "", "", {});
        db.m_Publications.AddEntry(paper);
        db.m_Publications.AddEntry(poster);
        // The talks are built from the paper object, so the paper has to be in its table first to
        // have an index they can refer to. The third talk has no paper.
        PaperTalk t1("T1", 0, 0, paper), t2("T2", 0, 0, paper), t0("T0", 0, 0);
        db.m_Talks.AddEntry(t1);
        db.m_Talks.AddEntry(t2);
        db.m_Talks.AddEntry(t0);
        QCOMPARE(paper.GetReferenceCount(&db), 2u);
        QCOMPARE(paper.FindContainingTalk(&db)->GetIndex(), t1.GetIndex());
        QVERIFY(t0.Validate(&db)); // paper 0: valid, and counted by no paper

        QCOMPARE(t1.GetReferenceCount(&db), 0u);
        QVERIFY(!t1.FindContainingSession(&db));
        PaperSession s1("S1", 0, 0), s2("S2", 0, 0);
        // Talk 1 appears twice here and once in the second session, so counting sessions gives 2
        // where counting elements would give 3.
        s1.m_Talks = {t1.GetIndex(), t1.GetIndex()};
        s2.m_Talks = {t2.GetIndex(), t1.GetIndex()};
        PosterSession ps("PS", 0, 0);
        // The poster has publication index 2, the same number as the second talk. The talk counts
        // below give that talk 1, so a poster list is not taken for a list of talks.
        ps.m_Posters = {poster.GetIndex(), poster.GetIndex()};
        // The poster session goes in first, so the search for the first session that contains a
        // talk has to pass over it.
        db.m_Sessions.AddEntry(ps);
        db.m_Sessions.AddEntry(s1);
        db.m_Sessions.AddEntry(s2);
        QCOMPARE(t1.GetReferenceCount(&db), 2u); // each session once
        QCOMPARE(t1.FindContainingSession(&db)->GetIndex(), s1.GetIndex());
        QCOMPARE(poster.GetReferenceCount(&db), 2u); // each occurrence
        QCOMPARE(poster.FindContainingSession(&db)->GetIndex(), ps.GetIndex());
        // The two numbers come from different places: the paper is used by two talks, while the
        // poster is listed twice in one session.
        QCOMPARE(db.GetPublicationReferenceCounts(), (std::vector<unsigned int>{2, 2}));
        QCOMPARE(db.GetTalkReferenceCounts(), (std::vector<unsigned int>{2, 1, 0}));

        Paper other("O", "", "", "", "", {});
        db.m_Publications.AddEntry(other);
        // Both talks that named the paper now name the other one. The talk with paper 0 is not
        // touched and adds nothing to the result.
        QCOMPARE(paper.Replace(other, &db), 2u);
        QCOMPARE(paper.GetReferenceCount(&db), 0u);
        QCOMPARE(other.GetReferenceCount(&db), 2u);

        // The second track lists the session twice but counts once, so the session has 2
        // references and not 3. The first track was added first and is the one found.
        Track a("A", {s2.GetIndex()}), b("B", {s2.GetIndex(), s2.GetIndex()});
        db.m_Tracks.AddEntry(a);
        db.m_Tracks.AddEntry(b);
        QCOMPARE(s2.GetReferenceCount(&db), 2u);
        QCOMPARE(s2.FindContainingTrack(&db)->GetIndex(), a.GetIndex());
        QVERIFY(!s1.FindContainingTrack(&db));
    }

    void trackTimesAndDayStatistics()
    {
        ConferenceDB db;
        Session morning("M", 540, 630, ""), afternoon("A", 840, 900, "");
        db.m_Sessions.AddEntry(morning);
        db.m_Sessions.AddEntry(afternoon);
        Track empty("E");
        // A track without sessions starts after it ends, 1440 against 0, so callers must not take
        // the difference as a duration.
        QCOMPARE(empty.GetStartTime(&db), 1440);
        QCOMPARE(empty.GetEndTime(&db), 0);
        // The afternoon session comes first in the list, so the times have to be the earliest
        // start and the latest end, not those of the first and last element.
        Track full("F", {afternoon.GetIndex(), 99, morning.GetIndex()}); // 99 names no session: skipped
        QCOMPARE(full.GetStartTime(&db), 540);
        QCOMPARE(full.GetEndTime(&db), 900);

        db.m_Tracks.AddEntry(empty);
        db.m_Tracks.AddEntry(full);
        Track two("T", {1, 1});
        db.m_Tracks.AddEntry(two);
        // The session total counts list elements: three in the first track, including 99, which
        // names no session, and two in the second, which lists session 1 twice. Together with 0
        // for track 77 that makes 5.
        WorkDay day(24, 13, 2011, {full.GetIndex(), two.GetIndex(), 77});
        unsigned int tracks = 0, sessions = 0;
        day.GetStatistics(tracks, sessions, &db);
        QCOMPARE(tracks, 3u); // every element of the list, also track 77 that does not resolve
        QCOMPARE(sessions, 5u);   // which contributes no sessions
        QVERIFY(!day.Validate(&db));
        // Track 77 was the one thing that made the day invalid. The remaining track still lists
        // the unknown session 99, so a day checks that its tracks exist but not what they contain.
        day.DelTrack(77);
        QVERIFY(day.Validate(&db)); // month 13 is not checked
        // The day is in no table and nothing refers to it, yet its count is 1.
        QCOMPARE(day.GetReferenceCount(&db), 1u);

        // The first track appears twice in this day. It counts as one reference because days are
        // counted, while Replace() returns 2 because it rewrites both elements and leaves the
        // track between them alone.
        WorkDay twice(1, 1, 2011, {full.GetIndex(), two.GetIndex(), full.GetIndex()});
        db.m_Days.AddEntry(twice);
        QCOMPARE(full.GetReferenceCount(&db), 1u);
        QCOMPARE(full.FindContainingDay(&db)->GetIndex(), twice.GetIndex());
        QCOMPARE(full.Replace(empty, &db), 2u);
        QCOMPARE(db.m_Days.GetEntryByIndex(1)->m_Tracks,
                 (IndexList{empty.GetIndex(), two.GetIndex(), empty.GetIndex()}));
    }

    void addUniqueEntry()
    {
        ConferenceDB db;
        Track t("T", {1, 2});
        db.m_Tracks.AddEntry(t);
        Track same("T", {1, 2});
        // An equal entry is already there, so its index is returned and nothing is added. The
        // object passed in keeps index 0, so a caller has to go on with the returned index.
        QCOMPARE(db.m_Tracks.AddUniqueEntry(same), t.GetIndex());
        QCOMPARE(same.GetIndex(), index_t(0));
        // The order of the sessions is part of equality, so this is a new entry and gets index 2.
        Track reordered("T", {2, 1});
        QCOMPARE(db.m_Tracks.AddUniqueEntry(reordered), index_t(2));

        InvitedTalk invited("Talk", {4, 5}, 600, 645, "abstract");
        db.m_Talks.AddEntry(invited);
        PaperTalk paperTalk("Talk", {4, 5}, 600, 645, Paper());
        // Paper 8 does not exist and the invited talk has no paper, but the match rests on the
        // title, speakers and times alone.
        paperTalk.m_Paper = 8;
        QCOMPARE(db.m_Talks.AddUniqueEntry(paperTalk), invited.GetIndex()); // kinds, paper, abstract not compared
        // A difference of 1 in the end time is enough to make this a new talk.
        InvitedTalk later("Talk", {4, 5}, 600, 646, "abstract");
        QCOMPARE(db.m_Talks.AddUniqueEntry(later), index_t(2));

        WorkDay d(24, 10, 2011, {1});
        db.m_Days.AddEntry(d);
        WorkDay sameDay(24, 10, 2011, {1});
        QCOMPARE(db.m_Days.AddUniqueEntry(sameDay), d.GetIndex());
        WorkDay otherYear(24, 10, 2012, {1});
        QCOMPARE(db.m_Days.AddUniqueEntry(otherYear), index_t(2));
        // The equal day was not stored, so the table holds the first day and the one from 2012.
        QCOMPARE(db.m_Days.GetEntryCount(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TestEntities)
#include "tst_entities.moc"
