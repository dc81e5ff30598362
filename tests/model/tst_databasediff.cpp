// The diff and the three-way merge of two versions of a database, on the small conference that uses every class.
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "diff/DatabaseDiff.h"
#include "diff/DatabaseMerge.h"
#include "imports/TextTools.h"
#include "model/RichConference.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

using Edit = std::function<void(ConferenceDB&)>;
// Makes the std::function type storable in a QVariant, which addColumn<Edit> and QFETCH(Edit)
// need. The macro specialises a Qt template, so it has to stay at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(Edit)

namespace {

// The copy goes through the snapshot bytes, not member by member, so it holds what a saved
// database would hold. Callers test the returned pointer, which also makes this a check that a
// database can be read back.
std::unique_ptr<ConferenceDB> Copy(const ConferenceDB& db)
{
    return LoadSnapshot(TakeSnapshot(db));
}

// Runs the edit on a copy and leaves `db` as it was, so one base can serve several versions.
std::unique_ptr<ConferenceDB> Edited(const ConferenceDB& db, const Edit& edit)
{
    auto out = Copy(db);
    // Calling an empty std::function throws, so this test is what lets a row write Edit() for "no
    // change" and get a plain copy.
    if (edit)
        edit(*out);
    return out;
}

// `a` is the old version and `b` the new one. The diff is handed over together with both
// databases, so both must still be alive here. QStringList lets QCOMPARE name the first line that
// differs.
QStringList Lines(const ConferenceDB& a, const ConferenceDB& b)
{
    QStringList out;
    for (const std::string& l : DiffLines(DiffDatabases(a, b), a, b))
        out << QString::fromStdString(l);
    return out;
}

// Conflict and renumbering messages are UTF-8 std::strings; decoded this way they compare equal to
// the QStringList literals of the tables.
QStringList ToList(const std::vector<std::string>& v)
{
    QStringList out;
    for (const std::string& s : v)
        out << QString::fromStdString(s);
    return out;
}

// The summary line that heads a diff with changes, even when no session or talk was touched. Two
// equal databases give no lines at all, not this one.
const QString kNoMoves = "Programme: sessions 0 added, 0 cancelled, 0 moved; talks 0 added, 0 cancelled, 0 moved";

// Rich conference indices: people Jo 1, Ann 2, Zoë 3; talks "On Examples" 1, "Why Examples Matter" 2,
// "Late night" 3, "Plain talk" 4; sessions "Examples I" 1 ... "Lunch" 8; rooms A 1, B 2; tracks A 1, B 2.
Session& S(ConferenceDB& db, index_t i)
{
    // Takes an index, not a position, and dereferences the result unchecked, so the session must
    // exist. Callers that cast the result to Keynote, Tutorial or PaperSession rely on the class
    // that index has in the rich conference.
    return *db.m_Sessions.GetEntryByIndex(i);
}

// A few edits that keep the database valid: titles, times, people added as speakers, a talk moved between the
// keynotes, authors reversed, a speaker or an unreferenced entry removed.
void RandomEdits(ConferenceDB& db, std::mt19937& rng, const std::string& who)
{
    // Four edits per call, with each choice drawn from the caller's generator. The same seed
    // therefore repeats the same edits, and adding a draw anywhere changes all that follow.
    for (int n = 0; n < 4; ++n) {
        // Gives a position from 0 to count - 1. A count of 0 would divide by zero, which is why
        // the speaker removal below tests for an empty list first.
        const auto pick = [&](size_t count) { return static_cast<size_t>(rng() % count); };
        switch (rng() % 8) {
        case 0:
            // Titles are the side's name and a digit from 0 to 2, such as "Ours1". The two sides
            // can never choose the same title, so both retitling one session is a real conflict.
            db.m_Sessions.GetEntryByPos(pick(db.m_Sessions.GetEntryCount()))->m_Title = who + std::to_string(rng() % 3);
            break;
        case 1:
            db.m_Sessions.GetEntryByPos(pick(db.m_Sessions.GetEntryCount()))->m_Start += 15;
            // A fixed step lets both sides arrive at the same value: 570 becomes 585 on each,
            // which is the same edit and not a conflict.
            break;
        case 2: {
            // The side's name and the round number make the first name unique within a call.
            // mergeRandomEdits looks added people up by that name.
            SciPerson p(who + " person " + std::to_string(n), "", "", "", "", "", "");
            // Both sides start from copies of one base, so their first added people get the same
            // index although they are different people. This is how the random test reaches
            // renumbering.
            const index_t i = db.m_People.AddEntry(p);
            db.m_Talks.GetEntryByPos(pick(db.m_Talks.GetEntryCount()))->m_Speakers.push_back(i);
            break;
        }
        case 3: {
            // Picks session 3 or 4 as the source and the other one as the target. The casts hold
            // because both are keynotes and no edit here removes a session or changes its class.
            auto& from = static_cast<Keynote&>(S(db, 3 + rng() % 2));
            auto& to = static_cast<Keynote&>(S(db, from.GetIndex() == 3 ? 4 : 3));
            // back() and pop_back() on an empty list are undefined. The talk is copied to the
            // target before it is popped, so it is neither lost nor listed twice.
            if (!from.m_Talks.empty()) {
                to.m_Talks.push_back(from.m_Talks.back());
                from.m_Talks.pop_back();
            }
            break;
        }
        case 4: {
            auto& authors = db.m_Publications.GetEntryByPos(pick(db.m_Publications.GetEntryCount()))->m_Authors;
            // A list of one author stays as it is, and a second reversal of the same list undoes
            // the first, so this edit may leave no change.
            std::reverse(authors.begin(), authors.end());
            break;
        }
        case 5: {
            auto& speakers = db.m_Talks.GetEntryByPos(pick(db.m_Talks.GetEntryCount()))->m_Speakers;
            if (!speakers.empty())
                speakers.erase(speakers.begin() + static_cast<std::ptrdiff_t>(pick(speakers.size())));
            break;
        }
        case 6: {
            // An existing person as a further speaker: the other side may have removed that person.
            auto& speakers = db.m_Talks.GetEntryByPos(pick(db.m_Talks.GetEntryCount()))->m_Speakers;
            // The position is turned into an index, since references store indices. The two differ
            // once an entry has been removed.
            const index_t p = db.m_People.GetEntryByPos(pick(db.m_People.GetEntryCount()))->GetIndex();
            // Someone who already speaks in this talk is not added a second time.
            if (std::find(speakers.begin(), speakers.end(), p) == speakers.end())
                speakers.push_back(p);
            break;
        }
        default: {
            // One unreferenced person or talk, if there is one.
            const auto people = db.GetPersonReferenceCounts();
            for (size_t p = 0; p < people.size(); ++p)
                if (people[p] == 0) {
                    // The counts are ordered by position while RemoveEntry takes an index, hence
                    // the detour through the entry.
                    db.m_People.RemoveEntry(db.m_People.GetEntryByPos(p)->GetIndex());
                    // Stops after one removal because the counts no longer line up with the
                    // positions. It leaves the for loop, not the switch case, so the search for a
                    // talk below still runs and one edit can remove both a person and a talk.
                    break;
                }
            // Only a talk that no session lists can go, so the removal leaves no session with a
            // dangling talk. "Plain talk" is such a talk from the start.
            const auto talks = db.GetTalkReferenceCounts();
            for (size_t p = 0; p < talks.size(); ++p)
                if (talks[p] == 0) {
                    db.m_Talks.RemoveEntry(db.m_Talks.GetEntryByPos(p)->GetIndex());
                    break;
                }
        }
        }
    }
}

} // namespace

// The tests share one saved database and change only copies of it, so they do not depend on each
// other's order. initTestCase must have run before any of them.
class TestDatabaseDiff : public QObject
{
    Q_OBJECT

private slots:
    // As saved and read back: what a file holds (coordinates keep six digits).
    void initTestCase()
    {
        ConferenceDB built;
        BuildRichConference(built);
        m_Saved = Copy(built);
        // A failure here makes Qt Test skip the test functions, so Base() is not dereferenced
        // while m_Saved is null.
        QVERIFY(m_Saved);
    }

    // Each row is one edit to the base and the complete expected output, in order. An unexpected
    // extra line fails the row just as a missing one does.
    void diffLines_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("equal") << Edit() << QStringList();
        QTest::newRow("general text") << Edit([](ConferenceDB& db) { db.m_ShortName = "KB"; })
                                      << QStringList{kNoMoves, "Conference: short name 'KüB' → 'KB'"};
        // The label in front of the colon uses the new version's name: 'Examples One', not
        // 'Examples I'. The same holds for the room and day rows below, whose names change with
        // the floor and the date.
        QTest::newRow("text") << Edit([](ConferenceDB& db) {
            S(db, 1).m_Title = "Examples One";
        }) << QStringList{kNoMoves, "Session 'Examples One' (#1): title 'Examples I' → 'Examples One'"};
        // A hundred characters are reported as "changed" without the text. A short abstract is
        // written out in full, as classChange shows.
        QTest::newRow("long text") << Edit([](ConferenceDB& db) {
            db.m_Publications.GetEntryByIndex(1)->m_Abstract = std::string(100, 'x');
        }) << QStringList{kNoMoves, "Publication 'On Examples' (#1): abstract changed"};
        QTest::newRow("time and room")
            << Edit([](ConferenceDB& db) {
                   // Times are minutes since midnight: 570 prints as 09:30 and 600 as 10:00.
                   // Changing both the time and the room of one session counts as one move, not
                   // two.
                   S(db, 1).m_Start = 600;
                   S(db, 1).m_Rooms = {2};
               })
            << QStringList{"Programme: sessions 0 added, 0 cancelled, 1 moved; talks 0 added, 0 cancelled, 0 moved",
                           "Session 'Examples I' (#1): start 09:30 → 10:00, room 'Room A, Main Hall, Erste Etage' → "
                           "'Raum B, Annex, Only'"};
        QTest::newRow("flag") << Edit([](ConferenceDB& db) { S(db, 1).m_bChairAcceptsMail = false; })
                              << QStringList{kNoMoves, "Session 'Examples I' (#1): chair accepts mail yes → no"};
        QTest::newRow("reference") << Edit([](ConferenceDB& db) { S(db, 1).m_Chair = 3; })
                                   << QStringList{kNoMoves, "Session 'Examples I' (#1): chair 'Jo Sample' → 'Zoë'"};
        // Index 0 means no reference and prints as none without quotes, so it cannot be mistaken
        // for a person's name.
        QTest::newRow("reference to none")
            << Edit([](ConferenceDB& db) { S(db, 1).m_Chair = 0; })
            << QStringList{kNoMoves, "Session 'Examples I' (#1): chair 'Jo Sample' → none"};
        QTest::newRow("number and real") << Edit([](ConferenceDB& db) {
            db.m_Rooms.GetEntryByIndex(1)->m_Floor = 0;
            // 0.25 and 0.5 are exact in binary floating point, so the expected text does not hang
            // on rounding.
            db.m_Rooms.GetEntryByIndex(1)->m_MapX = 0.5f;
        }) << QStringList{kNoMoves, "Room 'Room A, Main Hall, Ground level' (#1): floor 1 → 0, map x 0.25 → 0.5"};
        QTest::newRow("floorplans") << Edit([](ConferenceDB& db) {
            db.m_Buildings.GetEntryByIndex(2)->m_Floorplans[0].m_ImageFile = "a.png";
        }) << QStringList{kNoMoves, "Building 'Annex' (#2): floorplans 'Only' (floor0.png) → 'Only' (a.png)"};
        QTest::newRow("date") << Edit([](ConferenceDB& db) { db.m_Days.GetEntryByIndex(1)->m_Day = 23; })
                              << QStringList{kNoMoves, "Day '23 October 2011' (#1): day of month 24 → 23"};
        // The same members in another order are marked "reordered" and both lists are printed; the
        // next row, where the members differ, has no such mark.
        QTest::newRow("list reorder") << Edit([](ConferenceDB& db) {
            db.m_Publications.GetEntryByIndex(1)->m_Authors = {2, 1};
        })
                                      << QStringList{
                                             kNoMoves,
                                             "Publication 'On Examples' (#1): authors reordered: 'Jo Sample', "
                                             "'Ann B. O'Neil \"Annie\"' → 'Ann B. O'Neil \"Annie\"', 'Jo Sample'"};
        QTest::newRow("list member added") << Edit([](ConferenceDB& db) {
            db.m_Talks.GetEntryByIndex(1)->m_Speakers = {1, 3};
        }) << QStringList{kNoMoves, "Talk 'On Examples' (#1): speakers 'Jo Sample' → 'Jo Sample', 'Zoë'"};
        // No session entry is edited, yet five count as moved, because a session's day follows
        // from the tracks that list it. Session 1 loses its only track; 4, 6, 7 and 8 now belong
        // to Track A's day. With lists this long only the added and removed members are named.
        QTest::newRow("long list")
            << Edit([](ConferenceDB& db) { db.m_Tracks.GetEntryByIndex(1)->m_Sessions = {2, 3, 5, 6, 7, 8, 4}; })
            << QStringList{"Programme: sessions 0 added, 0 cancelled, 5 moved; talks 0 added, 0 cancelled, 0 moved",
                           "Session 'Examples I' (#1): day '24 October 2011' → none",
                           "Session 'Closing' (#4): day '25 October 2011' → '24 October 2011'",
                           "Session 'Tutorial' (#6): day '25 October 2011' → '24 October 2011'",
                           "Session 'Future of Examples' (#7): day '25 October 2011' → '24 October 2011'",
                           "Session 'Lunch' (#8): day '25 October 2011' → '24 October 2011'",
                           "Track 'Track A' (#1): sessions added 'Closing', 'Tutorial', 'Future of Examples', 'Lunch'; "
                           "removed 'Examples I'"};
        QTest::newRow("added") << Edit([](ConferenceDB& db) {
            SciPerson p("Una", "", "New", "", "", "", "");
            db.m_People.AddEntry(p);
        }) << QStringList{kNoMoves, "Person 'Una New' (#4) added"};
        QTest::newRow("session cancelled")
            << Edit([](ConferenceDB& db) {
                   // The track lets go of the session before the entry is removed, so no reference
                   // to index 8 is left behind.
                   db.m_Tracks.GetEntryByIndex(2)->DelSession(8);
                   db.m_Sessions.RemoveEntry(8);
               })
            << QStringList{"Programme: sessions 0 added, 1 cancelled, 0 moved; talks 0 added, 0 cancelled, 0 moved",
                           "Session 'Lunch' (#8) cancelled",
                           "Track 'Track B' (#2): sessions 'Tutorial', "
                           "'Future of Examples', 'Closing', 'Lunch' → 'Tutorial', 'Future of Examples', 'Closing'"};
        QTest::newRow("talk moved")
            << Edit([](ConferenceDB& db) {
                   // The talk entry itself is untouched. Its move is derived from the two
                   // keynotes' lists, so the diff reports both session lists and gives the talk a
                   // line of its own.
                   static_cast<Keynote&>(S(db, 4)).m_Talks.clear();
                   static_cast<Keynote&>(S(db, 3)).m_Talks = {2, 3};
               })
            << QStringList{"Programme: sessions 0 added, 0 cancelled, 0 moved; talks 0 added, 0 cancelled, 1 moved",
                           "Session 'Opening Keynote' (#3): talks 'Why Examples Matter' → 'Why Examples Matter', "
                           "'Late night'",
                           "Session 'Closing' (#4): talks removed 'Late night'",
                           "Talk 'Late night' (#3): moved from session 'Closing' to session 'Opening Keynote'"};
    }

    void diffLines()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, lines);
        auto changed = Edited(Base(), edit);
        QVERIFY(changed);
        QCOMPARE(Lines(Base(), *changed), lines);
    }

    // The JSON form carries typed values beside the words, and nothing is lost in its quoting.
    void diffJson()
    {
        auto changed = Edited(Base(), [](ConferenceDB& db) {
            S(db, 1).m_Start = 600;
            S(db, 1).m_Title = "Line\nbreak \"quoted\"";
        });
        const DatabaseDiff diff = DiffDatabases(Base(), *changed);
        QJsonParseError error;
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(DiffJson(diff, Base(), *changed)), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // The default is the wrong answer on purpose: a missing "equal" key would read as true and
        // fail the comparison.
        QCOMPARE(doc["equal"].toBool(true), false);
        QCOMPARE(doc["programme"]["sessionsMoved"].toInt(), 1);
        const QJsonObject entry = doc["changes"].toArray().at(0).toObject();
        QCOMPARE(entry["table"].toString(), "sessions");
        QCOMPARE(entry["index"].toInt(), 1);
        QCOMPARE(entry["name"].toString(), "Line\nbreak \"quoted\"");
        const QJsonArray fields = entry["fields"].toArray();
        // Fields come in a fixed order, title before start, although the edit above set the start
        // first.
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0]["field"].toString(), "title");
        // A title that is not UTF-8 still gives UTF-8 JSON: the stray byte is U+FFFD, the text around it kept.
        auto broken = Edited(Base(), [](ConferenceDB& db) { S(db, 1).m_Title = "A\xff\xc3(B\xe6\x9d\xb1"; });
        // 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte but is followed by '('.
        // That gives two replacement characters, while '(' , 'B' and the valid three-byte
        // character after them survive.
        const std::string json = DiffJson(DiffDatabases(Base(), *broken), Base(), *broken);
        // Checks the raw bytes before Qt decodes them, since decoding could hide a stray byte.
        QVERIFY(IsValidUtf8(json));
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(json))["changes"][0]["name"].toString(),
                 QString::fromUtf8("A\uFFFD\uFFFD(B\u6771"));
        QCOMPARE(fields[1]["field"].toString(), "start");
        QCOMPARE(fields[1]["old"].toInt(), 570);
        QCOMPARE(fields[1]["new"].toInt(), 600);
        QCOMPARE(fields[1]["newText"].toString(), "10:00");
    }

    // `ours` and `theirs` are each applied to their own copy of the base as edited by `base`. The
    // expected changes run from that edited base to the merged result, so the base edit itself
    // never shows up in them.
    void merge_data()
    {
        QTest::addColumn<Edit>("base");
        QTest::addColumn<Edit>("ours");
        QTest::addColumn<Edit>("theirs");
        QTest::addColumn<bool>("preferTheirs");
        QTest::addColumn<QStringList>("changes"); // base → merged
        QTest::addColumn<QStringList>("conflicts");

        // Adds a person at index 4, the first one free. As a base edit it gives both sides an
        // entry to change, remove or refer to; as the edit of both sides it tests equal additions.
        const Edit una = [](ConferenceDB& db) {
            SciPerson p("Una", "", "Known", "", "", "", "");
            db.m_People.AddEntry(p);
        };
        const QString movedSession =
            "Programme: sessions 0 added, 0 cancelled, 1 moved; talks 0 added, 0 cancelled, 0 moved";
        // Both sides change session 1, but different fields of it. Merging works field by field,
        // so the title of ours and the start of theirs end up in one entry without a conflict.
        QTest::newRow("disjoint edits")
            << Edit() << Edit([](ConferenceDB& db) { S(db, 1).m_Title = "Ours"; }) << Edit([](ConferenceDB& db) {
                   S(db, 1).m_Start = 600;
                   db.m_People.GetEntryByIndex(3)->m_Email = "zoe@example.org";
               })
            << false
            << QStringList{movedSession, "Session 'Ours' (#1): title 'Examples I' → 'Ours', start 09:30 → 10:00",
                           "Person 'Zoë' (#3): e-mail '' → 'zoe@example.org'"}
            << QStringList();
        QTest::newRow("same edit") << Edit() << Edit([](ConferenceDB& db) { S(db, 1).m_Title = "Both"; })
                                   << Edit([](ConferenceDB& db) { S(db, 1).m_Title = "Both"; }) << false
                                   << QStringList{kNoMoves, "Session 'Both' (#1): title 'Examples I' → 'Both'"}
                                   << QStringList();
        // From base {1}, ours makes {2, 1} and theirs {1, 3}. The result {2, 1, 3} holds both
        // additions, each on its own side of the common member.
        QTest::newRow("list members added on both sides")
            << Edit() << Edit([](ConferenceDB& db) {
                   db.m_Talks.GetEntryByIndex(1)->m_Speakers = {2, 1};
               })
            << Edit([](ConferenceDB& db) {
                   db.m_Talks.GetEntryByIndex(1)->m_Speakers = {1, 3};
               })
            << false
            << QStringList{kNoMoves, "Talk 'On Examples' (#1): speakers 'Jo Sample' → 'Ann B. O'Neil \"Annie\"', 'Jo "
                                     "Sample', 'Zoë'"}
            << QStringList();
        // Both new people get index 4. Ours keeps it, theirs becomes 5, and the speaker reference
        // that theirs stored as 4 must follow to 5, or the talk would name Olga.
        QTest::newRow("both added under one index, with references")
            << Edit() << Edit([](ConferenceDB& db) {
                   SciPerson p("Olga", "", "Ours", "", "", "", "");
                   S(db, 1).m_Chair = db.m_People.AddEntry(p);
               })
            << Edit([](ConferenceDB& db) {
                   SciPerson p("Theo", "", "Theirs", "", "", "", "");
                   db.m_Talks.GetEntryByIndex(4)->m_Speakers.push_back(db.m_People.AddEntry(p));
               })
            << false
            << QStringList{kNoMoves, "Session 'Examples I' (#1): chair 'Jo Sample' → 'Olga Ours'",
                           "Talk 'Plain talk' (#4): speakers 'Zoë' → 'Zoë', 'Theo Theirs'",
                           "Person 'Olga Ours' (#4) added", "Person 'Theo Theirs' (#5) added"}
            << QStringList();
        // Equal entries under the same index count as one addition, so nobody is doubled or
        // renumbered.
        QTest::newRow("both added the same entry")
            << Edit() << una << una << false << QStringList{kNoMoves, "Person 'Una Known' (#4) added"} << QStringList();
        // The preferred side is the one that changed the entry, here and in the next row with the
        // roles swapped. The entry survives, and the other side's removal is still reported.
        QTest::newRow("changed by ours, removed by theirs")
            << una << Edit([](ConferenceDB& db) { db.m_People.GetEntryByIndex(4)->m_Email = "una@example.org"; })
            << Edit([](ConferenceDB& db) { db.m_People.RemoveEntry(4); }) << false
            << QStringList{kNoMoves, "Person 'Una Known' (#4): e-mail '' → 'una@example.org'"}
            << QStringList{"Person 'Una Known' (#4): changed by ours, removed by theirs; kept"};
        QTest::newRow("removed by ours, changed by theirs, theirs kept")
            << una << Edit([](ConferenceDB& db) { db.m_People.RemoveEntry(4); })
            << Edit([](ConferenceDB& db) { db.m_People.GetEntryByIndex(4)->m_Email = "una@example.org"; }) << true
            << QStringList{kNoMoves, "Person 'Una Known' (#4): e-mail '' → 'una@example.org'"}
            << QStringList{"Person 'Una Known' (#4): removed by ours, changed by theirs; kept"};
        // With ours preferred the removal stands and the new reference is dropped, so the talk
        // ends up as in the base and has no change line. The next row prefers theirs: the person
        // stays and so does the reference.
        QTest::newRow("reference to an entry ours removed")
            << una << Edit([](ConferenceDB& db) { db.m_People.RemoveEntry(4); })
            << Edit([](ConferenceDB& db) { db.m_Talks.GetEntryByIndex(4)->m_Speakers.push_back(4); }) << false
            << QStringList{kNoMoves, "Person 'Una Known' (#4) removed"}
            << QStringList{"Talk 'Plain talk' (#4): speakers names Person #4, which ours removed; reference dropped"};
        QTest::newRow("reference to an entry ours removed, theirs kept")
            << una << Edit([](ConferenceDB& db) { db.m_People.RemoveEntry(4); })
            << Edit([](ConferenceDB& db) { db.m_Talks.GetEntryByIndex(4)->m_Speakers.push_back(4); }) << true
            << QStringList{kNoMoves, "Talk 'Plain talk' (#4): speakers 'Zoë' → 'Zoë', 'Una Known'"}
            << QStringList{"Talk 'Plain talk' (#4): speakers names Person #4, which ours removed; entry kept"};
        // The base already names organizer 28, who does not exist, and merge() requires both sides
        // to validate with it. What was inherited unchanged is neither a conflict nor a change.
        QTest::newRow("tutorial organizer that no version has")
            << Edit([](ConferenceDB& db) { static_cast<Tutorial&>(S(db, 6)).m_Organizers.push_back(28); })
            << Edit([](ConferenceDB& db) { S(db, 1).m_Title = "Ours"; }) << Edit() << false
            << QStringList{kNoMoves, "Session 'Ours' (#1): title 'Examples I' → 'Ours'"} << QStringList();
        // The new room refers to a building that theirs removed. The building is kept for it, and
        // since it was in the base already, only the room appears among the changes.
        QTest::newRow("reference to a required entry theirs removed")
            << Edit([](ConferenceDB& db) {
                   Building b("Shed", {0, 0}, {Floorplan("Floor", "shed.png", 1)});
                   db.m_Buildings.AddEntry(b);
               })
            << Edit([](ConferenceDB& db) {
                   Room r("Shed room", 0, *db.m_Buildings.GetEntryByIndex(3), 0.5f, 0.5f);
                   db.m_Rooms.AddEntry(r);
               })
            << Edit([](ConferenceDB& db) { db.m_Buildings.RemoveEntry(3); }) << false
            << QStringList{kNoMoves, "Room 'Shed room, Shed, Floor' (#3) added"}
            << QStringList{"Room 'Shed room, Shed, Floor' (#3): building names Building #3, which theirs removed; "
                           "entry kept"};
        // Theirs first takes Room A off floor 1, then deletes that floor; ours puts Raum B on it.
        // Each side is valid alone, but the merged room would stand on a missing floor, so it goes
        // to floor 0. The conflict names the old floor, the change line the new one.
        QTest::newRow("room on a floor theirs removed")
            << Edit() << Edit([](ConferenceDB& db) {
                   db.m_Rooms.GetEntryByIndex(2)->m_Building = 1;
                   db.m_Rooms.GetEntryByIndex(2)->m_Floor = 1;
               })
            << Edit([](ConferenceDB& db) {
                   db.m_Rooms.GetEntryByIndex(1)->m_Floor = 0;
                   db.m_Buildings.GetEntryByIndex(1)->DelFloorplan(1, &db);
               })
            << false
            << QStringList{kNoMoves, "Room 'Room A, Main Hall, Ground level' (#1): floor 1 → 0",
                           "Room 'Raum B, Main Hall, Ground level' (#2): building 'Annex' → 'Main Hall'",
                           "Building 'Main Hall' (#1): floorplans 'Ground level' (floor0.png), 'Erste Etage' "
                           "(floor1.png) → 'Ground level' (floor0.png)"}
            << QStringList{"Room 'Raum B, Main Hall, Erste Etage' (#2): floor 1 is gone from its building; moved to "
                           "floor 0"};
        // Base 570, ours 600, theirs 615: all three differ, so one value has to give way. The
        // message keeps both, so the dropped one can still be entered by hand.
        QTest::newRow("field conflict") << Edit() << Edit([](ConferenceDB& db) { S(db, 1).m_Start = 600; })
                                        << Edit([](ConferenceDB& db) { S(db, 1).m_Start = 615; }) << false
                                        << QStringList{movedSession, "Session 'Examples I' (#1): start 09:30 → 10:00"}
                                        << QStringList{
                                               "Session 'Examples I' (#1): start: ours 10:00, theirs 10:15; kept ours"};
        QTest::newRow("field conflict, theirs kept")
            << Edit() << Edit([](ConferenceDB& db) { S(db, 1).m_Start = 600; })
            << Edit([](ConferenceDB& db) { S(db, 1).m_Start = 615; }) << true
            << QStringList{movedSession, "Session 'Examples I' (#1): start 09:30 → 10:15"}
            << QStringList{"Session 'Examples I' (#1): start: ours 10:00, theirs 10:15; kept theirs"};
        QTest::newRow("general field conflict")
            << Edit() << Edit([](ConferenceDB& db) { db.m_Name = "Ours"; })
            << Edit([](ConferenceDB& db) { db.m_Name = "Theirs"; }) << false
            << QStringList{kNoMoves, "Conference: name 'Konferenz über \"Beispiele\" \\ 2011' → 'Ours'"}
            << QStringList{"Conference: name: ours 'Ours', theirs 'Theirs'; kept ours"};
    }

    void merge()
    {
        QFETCH(Edit, base);
        QFETCH(Edit, ours);
        QFETCH(Edit, theirs);
        QFETCH(bool, preferTheirs);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, conflicts);
        auto b = Edited(Base(), base);
        auto o = Edited(*b, ours);
        auto t = Edited(*b, theirs);
        QVERIFY(o && t);
        // An edit that breaks its own database fails here and is not blamed on the merge.
        QVERIFY(o->Validate() && t->Validate());
        const MergeResult r = MergeDatabases(*b, *o, *t, preferTheirs ? MergePrefer::Theirs : MergePrefer::Ours);
        // A merge that fails leaves `merged` null and gives its reason in `error`, so this must
        // come before the pointer is used.
        QVERIFY2(r.merged, r.error.c_str());
        QVERIFY(r.merged->Validate());
        QCOMPARE(ToList(r.conflicts), conflicts);
        QCOMPARE(Lines(*b, *r.merged), changes);
        // Reloading what would be saved gives the same database.
        QVERIFY(Copy(*r.merged));
    }

    // An entry whose class changed (a plain session made an organized one): the diff names the kind, the merge
    // takes the class from the side that changed it and the fields from both.
    void classChange()
    {
        // An object's class is fixed once it is created, so the change is made in the snapshot's
        // text, where the class is a quoted tag in front of the record.
        std::string bytes = TakeSnapshot(Base());
        const std::string lunch = "\"Session\" <\"8\" \"Lunch\"";
        const size_t at = bytes.find(lunch);
        QVERIFY(at != std::string::npos);
        const size_t end = bytes.find('>', at);
        // Adds the values an organized session reads beyond those of a plain one. Inserting at the
        // later position first keeps `at` valid for the tag replacement.
        bytes.insert(end, " \"Its abstract\" \"0\"");
        // Nine characters are the word Session with its two quotes.
        bytes.replace(at, 9, "\"OrganizedSession\"");
        auto ours = LoadSnapshot(bytes);
        QVERIFY(ours);
        QCOMPARE(Lines(Base(), *ours),
                 (QStringList{kNoMoves,
                              "Session 'Lunch' (#8): kind Session → OrganizedSession, abstract '' → 'Its abstract'"}));

        auto theirs = Edited(Base(), [](ConferenceDB& db) { S(db, 8).m_Title = "Long lunch"; });
        // The two sides touch different things, so the preference must make no difference to the
        // result.
        for (bool preferTheirs : {false, true}) {
            const MergeResult r =
                MergeDatabases(Base(), *ours, *theirs, preferTheirs ? MergePrefer::Theirs : MergePrefer::Ours);
            QVERIFY(r.merged);
            QVERIFY(r.conflicts.empty());
            // The cast checks the class and the lookup at once: it gives null for a plain session
            // as well as for a missing entry.
            const auto* merged = dynamic_cast<const OrganizedSession*>(r.merged->m_Sessions.GetEntryByIndex(8));
            QVERIFY(merged);
            QCOMPARE(merged->m_Title, "Long lunch");
            QCOMPARE(merged->m_Abstract, "Its abstract");
        }
    }

    // Random valid edits on both sides, conflicting or not: the merge always validates, and no person either side
    // added is lost.
    void mergeRandomEdits()
    {
        // Two people nothing refers to: one side may remove one while the other makes it a speaker.
        auto base = Edited(Base(), [](ConferenceDB& db) {
            for (const char* name : {"Spare", "Other"}) {
                SciPerson p(name, "", "", "", "", "", "");
                db.m_People.AddEntry(p);
            }
        });
        size_t conflicts = 0, dangling = 0;
        for (unsigned int seed = 1; seed <= 150; ++seed) {
            std::mt19937 rng(seed);
            auto o = Copy(*base), t = Copy(*base);
            // Both sides draw from one generator in turn, so theirs continues where ours stopped
            // and gets different edits. The seed alone reproduces a failing pair, which is why the
            // messages print it.
            RandomEdits(*o, rng, "Ours");
            RandomEdits(*t, rng, "Theirs");
            QVERIFY(o->Validate() && t->Validate());
            for (MergePrefer prefer : {MergePrefer::Ours, MergePrefer::Theirs}) {
                const MergeResult r = MergeDatabases(*base, *o, *t, prefer);
                QVERIFY2(r.merged, qPrintable(QString("seed %1: %2").arg(seed).arg(r.error.c_str())));
                conflicts += r.conflicts.size();
                // Matches "which ours removed; reference dropped" and "which theirs removed; entry
                // kept", but not "removed by theirs; kept", which concerns an entry and no
                // reference to it.
                for (const std::string& c : r.conflicts)
                    dangling += c.find(" removed; ") != std::string::npos;
                for (const ConferenceDB* side : {o.get(), t.get()})
                    for (const SciPerson* p : side->m_People.Entries()) {
                        // People of the base may have been removed rightly by the other side, so
                        // only added ones are looked for. Someone a side added and removed again
                        // is not among its entries and is not expected either.
                        if (base->m_People.GetEntryByIndex(p->GetIndex()))
                            continue;
                        bool found = false;
                        // Searches by name because the merge may have given the person another
                        // index.
                        for (const SciPerson* m : r.merged->m_People.Entries())
                            found = found || m->m_FirstName == p->m_FirstName;
                        QVERIFY2(found, qPrintable(QString("seed %1: %2 lost").arg(seed).arg(p->m_FirstName.c_str())));
                    }
            }
        }
        // The edits do reach the conflicts, dangling references among them.
        QVERIFY(conflicts > 0);
        // Without these two checks the loop could pass with edits that never collide.
        QVERIFY(dangling > 0);
    }

    // A renumbered entry keeps every reference to it, also from entries theirs added after it.
    void mergeRenumbersChains()
    {
        auto o = Copy(Base());
        SciPerson olga("Olga", "", "", "", "", "", "");
        // AddEntry stores the new index in the entry passed to it, so GetIndex() may be used only
        // after this call. Olga and Theo both get 4.
        o->m_People.AddEntry(olga);
        auto t = Copy(Base());
        SciPerson theo("Theo", "", "", "", "", "", "");
        t->m_People.AddEntry(theo);
        Paper p("Theo's paper", "", "", "", "", {theo.GetIndex()});
        t->m_Publications.AddEntry(p);
        PaperTalk pt("Theo's talk", {theo.GetIndex()}, 600, 620, p);
        t->m_Talks.AddEntry(pt);
        // The cast relies on session 1 being a paper session. It lists the new talk, closing the
        // chain from session to talk to paper to person.
        static_cast<PaperSession&>(S(*t, 1)).m_Talks.push_back(pt.GetIndex());
        const MergeResult r = MergeDatabases(Base(), *o, *t);
        QVERIFY(r.merged);
        // Only the person collides. Ours added no publication or talk, so the paper keeps index 3
        // and the talk index 5.
        QCOMPARE(ToList(r.renumbered), QStringList{"Person 'Theo' (#4) of theirs is now #5"});
        const ConferenceDB& m = *r.merged;
        QCOMPARE(m.m_People.GetEntryByIndex(4)->m_FirstName, "Olga");
        QCOMPARE(m.m_People.GetEntryByIndex(5)->m_FirstName, "Theo");
        // The author was stored as 4 in theirs. Left unchanged it would now name Olga.
        QCOMPARE(m.m_Publications.GetEntryByIndex(3)->m_Authors, std::vector<index_t>{5});
        QCOMPARE(m.m_Talks.GetEntryByIndex(5)->m_Speakers, std::vector<index_t>{5});
        // The counter has to cover the renumbered entry, so that the next person added gets 6 and
        // not an index in use.
        QCOMPARE(m.m_People.GetGenerator().GetLast(), 5u);
        QVERIFY(r.conflicts.empty());
    }

private:
    // Set once in initTestCase and owned here for the whole run.
    std::unique_ptr<ConferenceDB> m_Saved;
    // Returns a const reference so that a test has to make a copy before it edits anything.
    const ConferenceDB& Base() const { return *m_Saved; }
};

// Runs the tests without a GUI application, so no display is needed. The include below brings in
// the moc output that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseDiff)
#include "tst_databasediff.moc"
