// Schedule problems: each kind found once in a small conference and not in its near misses, the overlap rules
// of rooms and people table by table, and the sweeps checked against the pairwise definition on random
// databases that hold dangling references.
#include "ConferenceDB.h"
#include "schedule/ScheduleProblems.h"
#include "model/ProblemConference.h"
#include "model/RandomConference.h"

#include <QtTest>

#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

// Built from escaped bytes with fromUtf8, so the expected texts do not depend on the encoding the
// compiler assumes for this source. It stands between the start and end time in the messages.
const QString kDash = QString::fromUtf8("\xE2\x80\x93");

// Keeps the order of p.entries, so a test that compares this text also pins which entry comes
// first. A double booking, for instance, has to list the two clashing sessions or talks before the
// room or person.
QString Entries(const ScheduleProblem& p)
{
    QStringList parts;
    for (const ProblemEntry& e : p.entries)
        parts << QString("%1 %2").arg(TableName(e.table)).arg(e.index);
    return parts.join(", ");
}

// "severity kind: message [table index, ...]", one per problem, in the order found.
QStringList Lines(const std::vector<ScheduleProblem>& problems)
{
    // The four texts go into one arg call, which fills the markers in a single pass. With chained
    // calls, a percent sign and digit inside a message or a title could be taken for a marker.
    QStringList out;
    for (const ScheduleProblem& p : problems)
        out << QString("%1 %2: %3 [%4]")
                   .arg(SeverityName(p.severity), KindName(p.kind), QString::fromStdString(p.message), Entries(p));
    return out;
}

// Tests use this to look at one kind only. Their small databases also raise problems of other
// kinds, such as a session without a room, and those must not disturb the comparison. The order of
// the report is kept.
QStringList Messages(const std::vector<ScheduleProblem>& problems, ProblemKind kind)
{
    QStringList out;
    for (const ScheduleProblem& p : problems)
        if (p.kind == kind)
            out << QString::fromStdString(p.message);
    return out;
}

// One day with one track holding `sessions` (already added).
void Schedule(ConferenceDB& db, const std::vector<index_t>& sessions, unsigned int day = 24)
{
    // The track must be added before the day is built, because the day refers to it by the index
    // that AddEntry gives it. Each call makes a new track and a new WorkDay, so two calls with the
    // same day number yield two day entries with one calendar date. roomBookingDays relies on
    // that.
    Track track("T" + std::to_string(day), sessions);
    db.m_Tracks.AddEntry(track);
    WorkDay d(day, 10, 2011, {track.GetIndex()});
    db.m_Days.AddEntry(d);
}

// Returns the index of the new room. The first call on an empty database also creates the
// building, and later calls put their rooms into that same building, so messages name such a room
// as "R, Hall".
index_t AddRoom(ConferenceDB& db, const char* name)
{
    if (db.m_Buildings.GetEntryCount() == 0) {
        Building b("Hall", {0, 0}, {Floorplan("G", "g.png", 0.1f)});
        db.m_Buildings.AddEntry(b);
    }
    // Takes whichever building stands first in the table, so a test that adds its own buildings
    // beforehand gets the room in the first of those.
    Room r(name, 0, *db.m_Buildings.GetEntryByPos(0), 0, 0);
    return db.m_Rooms.AddEntry(r);
}

// A person in one role of a session of its own: chair, organizer, panelist, or speaker of a talk that fills the
// session.
index_t AddSessionWithRole(ConferenceDB& db, const QString& role, index_t person, const std::string& title, int start,
                           int end)
{
    // The role is matched by its text, and anything other than the four names tested here ends in
    // the speaker case at the bottom. The person must already be in the database, since the chair
    // case dereferences the looked-up entry.
    if (role == "chair") {
        PaperSession s(title, start, end, *db.m_People.GetEntryByIndex(person), false);
        return db.m_Sessions.AddEntry(s);
    }
    if (role == "organizer") {
        OrganizedSession s(title, start, end, "Workshop", "");
        s.m_Organizers = {person};
        return db.m_Sessions.AddEntry(s);
    }
    if (role == "panelist") {
        Panel s(title, start, end, "");
        s.m_Panelists = {person};
        return db.m_Sessions.AddEntry(s);
    }
    if (role == "author") {
        // A paper of another speaker with the person as second author.
        SciPerson speaker("Sam", "", title, "", "", "", "");
        // Sam takes the speaking and chairing parts, so that the person under test is tied to the
        // session by authorship alone. The session title serves as the last name, which keeps the
        // Sams of two sessions apart.
        const index_t sam = db.m_People.AddEntry(speaker);
        Paper paper(title + " paper", "", "", "", "", {sam, person});
        // The paper is added before the talk is built from it, so it has its index by then. The
        // checks reach the authors through the talk's m_Paper, looked up in m_Publications.
        db.m_Publications.AddEntry(paper);
        PaperTalk talk(title + " talk", {sam}, start, end, paper);
        // The chair is Sam and not the person. Passing the person here would turn the author's
        // warning into an error between two roles.
        PaperSession s(title, start, end, *db.m_People.GetEntryByIndex(sam), false);
        s.m_Talks = {db.m_Talks.AddEntry(talk)};
        return db.m_Sessions.AddEntry(s);
    }
    // The talk runs from the start to the end of its session. Two overlapping speaker sessions
    // therefore have overlapping talks as well, which the "speaker, speaker" row needs.
    InvitedTalk talk(title + " talk", {person}, start, end, "");
    Keynote s(title, start, end, false);
    s.m_Talks = {db.m_Talks.AddEntry(talk)};
    return db.m_Sessions.AddEntry(s);
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot with the suffix _data first to fill
// its rows. The helpers below stand under plain private so that they are not run as tests. Each
// test builds its own databases, so the tests share no state and can run alone or in any order.
class TestScheduleProblems : public QObject
{
    Q_OBJECT

private slots:
    // Every problem of the fixture, once, in order; none of its near misses.
    void fixture()
    {
        // The fixture compares complete lines, including severity, entries and order, where most
        // later tests filter by one kind. A change to a message text or to the order of the checks
        // shows up here first.
        ConferenceDB db;
        const ProblemConference c = BuildProblemConference(db);
        QVERIFY(db.Validate());
        auto n = [](index_t i) { return QString::number(i); };
        // Errors come first, then warnings, then infos. One entry can appear under several kinds:
        // "Early bird" runs 08:45 to 09:15, so it overlaps "Second" from 09:10 for five minutes
        // and also starts 15 minutes before its session "Morning" at 09:00.
        const QStringList expected = {
            "error person-double-booked: Eve Early speaks in two talks at once on Mon October 24 2011: "
            "\"Early bird\" 08:45" +
                kDash + "09:15 and \"Second\" 09:10" + kDash + "09:30 [talks " + n(c.early) + ", talks " + n(c.second) +
                ", people " + n(c.eve) + "]",
            "error room-double-booked: Room B, Main Hall is booked twice on Mon October 24 2011: \"Examples I\" 09:30" +
                kDash + "11:00 and \"Panel\" 10:00" + kDash + "11:00 [sessions " + n(c.examples1) + ", sessions " +
                n(c.panel) + ", rooms " + n(c.roomB) + "]",
            "error person-double-booked: Jo Sample is in two places on Mon October 24 2011: \"Examples I\" 09:30" +
                kDash + "11:00 and \"Keynote\" 10:00" + kDash + "11:00 [sessions " + n(c.examples1) + ", sessions " +
                n(c.keynote) + ", people " + n(c.jo) + "]",
            "error broken-time: Session \"Late\" ends at 01:00, not after its start 23:00 [sessions " + n(c.late) + "]",
            "warning talk-outside-session: Talk \"Early bird\" 08:45" + kDash +
                "09:15 lies outside its session \"Morning\" 09:00" + kDash + "10:00 [talks " + n(c.early) +
                ", sessions " + n(c.morning) + "]",
            "warning not-scheduled: Track \"Evening\" is on 2 days: Mon October 24 2011, Tue October 25 2011 "
            "[tracks " +
                n(c.evening) + ", days " + n(c.day1) + ", days " + n(c.day2) + "]",
            "warning not-scheduled: Track \"Loose\" is on no day [tracks " + n(c.loose) + "]",
            "warning talk-outside-session: Talk \"Shared\" is held by 2 sessions: \"Examples I\", \"Examples II\" "
            "[talks " +
                n(c.shared) + ", sessions " + n(c.examples1) + ", sessions " + n(c.examples2) + "]",
            "warning not-scheduled: Talk \"Orphan\" is in no session [talks " + n(c.orphan) + "]",
            "warning not-scheduled: Paper \"Unpresented\" is presented by no talk (\"Transfer all papers\" on the Talks "
            "tab makes its talk) [publications " + n(c.unpresented) +
                "]",
            "warning not-scheduled: Poster \"Poster Z\" is in no poster session [publications " + n(c.posterZ) + "]",
            "warning not-scheduled: Session \"Social\" is in 2 tracks: \"Track 1\", \"Track 2\" [sessions " +
                n(c.social) + ", tracks " + n(c.track1) + ", tracks " + n(c.track2) + "]",
            "warning not-scheduled: Session \"Floating\" is in no track [sessions " + n(c.floating) + "]",
            "info missing-data: Session \"Lunch\" has no room [sessions " + n(c.lunch) + "]",
            "info missing-data: Bo Nomail (chair) has no e-mail address, so no permission mail can reach them "
            "[people " +
                n(c.bo) + "]",
        };
        const QStringList found = Lines(FindScheduleProblems(db));
        // The lines are compared one by one before the sizes, because QCOMPARE leaves the test at
        // the first mismatch and then shows the differing texts instead of two bare counts. The
        // size check afterwards catches a surplus or missing line at the end.
        for (qsizetype i = 0; i < std::min(found.size(), expected.size()); ++i)
            QCOMPARE(found[i], expected[i]);
        QCOMPARE(found.size(), expected.size());
    }

    // A time of day is 0 to 1440 and a span must not be empty; one that starts and ends at the same time of the day
    // is a point in time, a warning.
    void brokenTimes_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("fault");   // empty: not broken
        QTest::addColumn<QString>("warning"); // of zero length; empty: none
        QTest::newRow("whole day") << 0 << 1440 << "" << "";
        QTest::newRow("last minute") << 1439 << 1440 << "" << "";
        // 1380 is 23 times 60, so 23:00, and 60 is 01:00. A span cannot run into the next day: an
        // end before the start is broken, although both values are valid times of day.
        QTest::newRow("over midnight") << 1380 << 60 << "ends at 01:00, not after its start 23:00" << "";
        QTest::newRow("zero length") << 600 << 600 << "" << "has no length: it starts and ends at 10:00";
        QTest::newRow("zero length at midnight") << 0 << 0 << "" << "has no length: it starts and ends at 00:00";
        // 1440 is within the range, yet a span that starts there is an error and not a zero-length
        // warning, unlike 600 to 600 or 0 to 0. No minute of the day is left at that start.
        QTest::newRow("starts at midnight after the day")
            << 1440 << 1440 << "ends at 24:00, not after its start 24:00" << "";
        QTest::newRow("negative start") << -5 << 60 << "starts at minute -5, outside 0 to 1440" << "";
        QTest::newRow("end after the day") << 600 << 1441 << "ends at minute 1441, outside 0 to 1440" << "";
        // Only the start is named when both ends are out of range, so each entry gets one message
        // for its time.
        QTest::newRow("both outside") << 1500 << -1 << "starts at minute 1500, outside 0 to 1440" << "";
    }
    void brokenTimes()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, fault);
        QFETCH(QString, warning);
        ConferenceDB db;
        // The talk and the session get the same times, so each row checks both tables at once and
        // the two messages differ only in their first words.
        InvitedTalk talk("T", start, end, "");
        Keynote session("S", start, end, false);
        session.m_Talks = {db.m_Talks.AddEntry(talk)};
        Schedule(db, {db.m_Sessions.AddEntry(session)});
        const auto problems = FindScheduleProblems(db);
        const QStringList broken = Messages(problems, ProblemKind::BrokenTime);
        // The comparison is with the whole list, so a row without a fault also proves that no
        // broken time was reported, and a row with one proves that it was reported once per entry.
        if (fault.isEmpty())
            QCOMPARE(broken, QStringList());
        else
            QCOMPARE(broken, (QStringList{"Talk \"T\" " + fault, "Session \"S\" " + fault})); // table order
        const QStringList zero = Messages(problems, ProblemKind::ZeroLength);
        if (warning.isEmpty())
            QCOMPARE(zero, QStringList());
        else
            QCOMPARE(zero, (QStringList{"Talk \"T\" " + warning, "Session \"S\" " + warning}));
        // Besides the texts, no other kind of error may come out of these times. A span that runs
        // backwards must not, for example, lead to a double booking as well.
        for (const ScheduleProblem& p : problems) {
            QVERIFY2(p.severity != ProblemSeverity::Error || p.kind == ProblemKind::BrokenTime, p.message.c_str());
            QVERIFY2(p.kind != ProblemKind::ZeroLength || p.severity == ProblemSeverity::Warning, p.message.c_str());
        }
    }

    // Sessions "name:start-end", a trailing p for a poster session, all in one room on one day; the expected
    // double bookings as "earlier+later".
    void roomBookings_data()
    {
        QTest::addColumn<QString>("sessions");
        QTest::addColumn<QStringList>("bookedTwice");
        // Spans are half-open: A ends at 600 and B starts at 600, so they do not overlap and the
        // room is free for B.
        QTest::newRow("back to back") << "A:540-600 B:600-660" << QStringList{};
        QTest::newRow("overlap") << "A:570-660 B:600-660" << QStringList{"A+B"};
        QTest::newRow("same times") << "A:540-600 B:540-600" << QStringList{"A+B"};
        QTest::newRow("posters share a hall") << "X:780-900p Y:840-960p" << QStringList{};
        QTest::newRow("poster then paper") << "X:780-900p A:840-900" << QStringList{"X+A"};
        QTest::newRow("paper then poster") << "A:780-900 X:840-960p" << QStringList{"A+X"};
        // A clashes with both posters and is reported once, with the one that ends last.
        QTest::newRow("posters and a paper") << "X:780-900p Y:790-960p A:800-820" << QStringList{"Y+A"};
        // B and C overlap too, from 560 to 600, but the pair is not expected. A later session is
        // reported once, against the running session that ends last, and that is A with 660 for
        // both B and C.
        QTest::newRow("three at once") << "A:540-660 B:550-600 C:560-620" << QStringList{"A+B", "A+C"};
        // Here the partner changes: at 590 A is still running until 600, but at 640 only B is,
        // until 650. A and C never meet, so A+C must not appear.
        QTest::newRow("chain") << "A:540-600 B:590-650 C:640-700" << QStringList{"A+B", "B+C"};
        // C starts at 600, after B has ended at 580 but while A runs until 720. Comparing each
        // session only with the one before it would miss A+C.
        QTest::newRow("nested") << "A:540-720 B:560-580 C:600-620" << QStringList{"A+B", "A+C"};
        QTest::newRow("whole day and last minute") << "A:0-1440 B:1439-1440" << QStringList{"A+B"};
        // B ends before it starts, so it is left to the broken-time check and takes no part in the
        // room's bookings.
        QTest::newRow("broken span books nothing") << "A:540-600 B:1380-60" << QStringList{};
    }
    void roomBookings()
    {
        QFETCH(QString, sessions);
        QFETCH(QStringList, bookedTwice);
        ConferenceDB db;
        const index_t room = AddRoom(db, "R");
        std::vector<index_t> ids;
        for (const QString& session : sessions.split(' ')) {
            // Splits "X:780-900p" into X, 780 and 900p, and the p is taken off the last part
            // before it is read as a number. A minus sign is a separator here, so negative times
            // cannot be written in these rows.
            const QStringList parts = session.split(QRegularExpression("[:-]"));
            const std::string title = parts[0].toStdString();
            const int start = parts[1].toInt();
            const int end = QString(parts[2]).remove('p').toInt();
            if (session.endsWith('p')) {
                PosterSession s(title, start, end);
                s.m_Rooms = {room};
                ids.push_back(db.m_Sessions.AddEntry(s));
            } else {
                PaperSession s(title, start, end);
                s.m_Rooms = {room};
                ids.push_back(db.m_Sessions.AddEntry(s));
            }
        }
        Schedule(db, ids);
        QStringList found;
        for (const ScheduleProblem& p : FindScheduleProblems(db)) {
            // The sessions have no tracks, talks or chairs worth checking beyond the one schedule,
            // so reports of other kinds are passed over.
            if (p.kind != ProblemKind::RoomDoubleBooked)
                continue;
            QCOMPARE(p.severity, ProblemSeverity::Error);
            // The order of the entries is part of the contract: the earlier session, the later
            // one, then the room. The titles below are looked up through these indices, so the
            // test checks the entries and not the wording of the message.
            QCOMPARE(p.entries.size(), size_t(3));
            QCOMPARE(p.entries[2], (ProblemEntry{ProblemTable::Rooms, room}));
            found << QString("%1+%2").arg(
                QString::fromStdString(db.m_Sessions.GetEntryByIndex(p.entries[0].index)->m_Title),
                QString::fromStdString(db.m_Sessions.GetEntryByIndex(p.entries[1].index)->m_Title));
        }
        QCOMPARE(found, bookedTwice);
    }

    // Two buildings each with a "Testroom A": the message says which one is booked twice; the other is not.
    void roomNamedWithItsBuilding()
    {
        ConferenceDB db;
        Building north("North", {0, 0}, {Floorplan("G", "g.png", 0.1f)});
        Building south("South", {0, 0}, {Floorplan("G", "g.png", 0.1f)});
        db.m_Buildings.AddEntry(north);
        db.m_Buildings.AddEntry(south);
        Room inNorth("Testroom A", 0, north, 0, 0), inSouth("Testroom A", 0, south, 0, 0);
        db.m_Rooms.AddEntry(inNorth);
        db.m_Rooms.AddEntry(inSouth);
        // B and C have the same times and both overlap A from 570 to 600, but C is in the other
        // building's room. Matching rooms by name instead of by index would report C as well.
        PaperSession a("A", 540, 600), b("B", 570, 630), c("C", 570, 630);
        a.m_Rooms = {inSouth.GetIndex()};
        b.m_Rooms = {inSouth.GetIndex()};
        c.m_Rooms = {inNorth.GetIndex()};
        Schedule(db, {db.m_Sessions.AddEntry(a), db.m_Sessions.AddEntry(b), db.m_Sessions.AddEntry(c)});
        QCOMPARE(Messages(FindScheduleProblems(db), ProblemKind::RoomDoubleBooked),
                 QStringList{"Testroom A, South is booked twice on Mon October 24 2011: \"A\" 09:00" + kDash +
                             "10:00 and \"B\" 09:30" + kDash + "10:30"});
    }

    // The day comes through the track's days, compared as calendar dates; a room listed twice is one booking.
    void roomBookingDays()
    {
        // Both sessions are put on separate WorkDay entries in either round. With the same date
        // they must clash, which fails if days are compared by index; with the 25th they must not.
        for (const bool sameDate : {true, false}) {
            ConferenceDB db;
            const index_t room = AddRoom(db, "Room R");
            PaperSession a("A", 540, 600), b("B", 570, 630);
            // The repeated room must not make A clash with itself or report the clash with B
            // twice.
            a.m_Rooms = {room, room};
            b.m_Rooms = {room};
            Schedule(db, {db.m_Sessions.AddEntry(a)}, 24);
            Schedule(db, {db.m_Sessions.AddEntry(b)}, sameDate ? 24 : 25);
            const QStringList found = Messages(FindScheduleProblems(db), ProblemKind::RoomDoubleBooked);
            if (sameDate)
                QCOMPARE(found, QStringList{"Room R, Hall is booked twice on Mon October 24 2011: \"A\" 09:00" + kDash +
                                            "10:00 and \"B\" 09:30" + kDash + "10:30"});
            else
                QCOMPARE(found, QStringList());
        }
    }

    // One person in a role of each of two sessions.
    void personBookings_data()
    {
        // Session A runs from 540 to 600 in each row and B lasts 60 minutes from startB. So 570
        // overlaps by half an hour, 590 by ten minutes and 600 only touches, which is no clash.
        QTest::addColumn<QString>("roleA");
        QTest::addColumn<QString>("roleB");
        QTest::addColumn<int>("startB");
        QTest::addColumn<unsigned int>("dayB");
        QTest::addColumn<bool>("twoPlaces");
        // The u suffix is needed because a value streamed into a row must have exactly the type of
        // its column, here unsigned int.
        QTest::newRow("chair, chair") << "chair"
                                      << "chair" << 570 << 24u << true;
        QTest::newRow("chair, chair back to back") << "chair"
                                                   << "chair" << 600 << 24u << false;
        QTest::newRow("chair, chair other day") << "chair"
                                                << "chair" << 540 << 25u << false;
        QTest::newRow("organizer, panelist") << "organizer"
                                             << "panelist" << 590 << 24u << true;
        QTest::newRow("speaker, chair") << "speaker"
                                        << "chair" << 570 << 24u << true;
        // The talks overlap too, but the person's clash is reported once, for the sessions.
        QTest::newRow("speaker, speaker") << "speaker"
                                          << "speaker" << 570 << 24u << true;
        QTest::newRow("panelist, speaker after") << "panelist"
                                                 << "speaker" << 600 << 24u << false;
        // An author need not be in the room: a warning, also when the other place is a role.
        QTest::newRow("author, author") << "author"
                                        << "author" << 570 << 24u << true;
        QTest::newRow("chair, author") << "chair"
                                       << "author" << 570 << 24u << true;
        QTest::newRow("author, author other day") << "author"
                                                  << "author" << 540 << 25u << false;
    }
    void personBookings()
    {
        QFETCH(QString, roleA);
        QFETCH(QString, roleB);
        QFETCH(int, startB);
        QFETCH(unsigned int, dayB);
        QFETCH(bool, twoPlaces);
        ConferenceDB db;
        SciPerson jo("Jo", "", "Sample", "jo@example.org", "", "", "");
        const index_t p = db.m_People.AddEntry(jo);
        // The person must be added before this call, and each call creates a separate session, so
        // a clash found here is between two sessions and not inside one.
        const index_t a = AddSessionWithRole(db, roleA, p, "A", 540, 600);
        const index_t b = AddSessionWithRole(db, roleB, p, "B", startB, startB + 60);
        Schedule(db, {a}, 24);
        Schedule(db, {b}, dayB);
        std::vector<ScheduleProblem> clashes;
        for (const ScheduleProblem& x : FindScheduleProblems(db))
            if (x.kind == ProblemKind::PersonDoubleBooked)
                clashes.push_back(x);
        // Exactly one report is expected for an overlap. This also covers the rows where both
        // talks and sessions overlap: a second report for the talks would make the count 2.
        QCOMPARE(clashes.size(), size_t(twoPlaces ? 1 : 0));
        // An authorship on either side is enough to lower the severity, so "chair, author" is a
        // warning just as "author, author" is.
        if (twoPlaces)
            QCOMPARE(clashes[0].severity,
                     roleA == "author" || roleB == "author" ? ProblemSeverity::Warning : ProblemSeverity::Error);
        if (twoPlaces)
            QCOMPARE(clashes[0].entries,
                     (std::vector<ProblemEntry>{
                         {ProblemTable::Sessions, a}, {ProblemTable::Sessions, b}, {ProblemTable::People, p}}));
    }

    // Within one session: two roles are no clash; two overlapping talks by one speaker are.
    void personInOneSession()
    {
        ConferenceDB db;
        SciPerson jo("Jo", "", "", "", "", "", "");
        const index_t p = db.m_People.AddEntry(jo);
        // One and Two share the minutes 560 to 570 and clash. Three starts at 590, exactly when
        // Two ends, and so adds no second message.
        InvitedTalk t1("One", {p}, 540, 570, ""), t2("Two", {p}, 560, 590, ""), t3("Three", {p}, 590, 600, "");
        Tutorial s("Tutorial", 540, 600, *db.m_People.GetEntryByIndex(p), true, "");
        // The person is chair, twice an organizer and the speaker of this one session. None of
        // these may count as a second place, as they all name the same session.
        s.m_Organizers = {p, p};
        s.m_Talks = {db.m_Talks.AddEntry(t1), db.m_Talks.AddEntry(t2), db.m_Talks.AddEntry(t3)};
        Schedule(db, {db.m_Sessions.AddEntry(s)});
        QCOMPARE(Messages(FindScheduleProblems(db), ProblemKind::PersonDoubleBooked),
                 QStringList{"Jo speaks in two talks at once on Mon October 24 2011: \"One\" 09:00" + kDash +
                             "09:30 and \"Two\" 09:20" + kDash + "09:50"});
    }

    // Dates as the Days tab writes them, with the weekday; dates that do not exist as numbers.
    void dates_data()
    {
        QTest::addColumn<unsigned int>("day");
        QTest::addColumn<unsigned int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("text");
        QTest::newRow("conference") << 24u << 10u << 2011 << "Mon October 24 2011";
        QTest::newRow("leap day") << 29u << 2u << 2012 << "Wed February 29 2012";
        // 1900 is divisible by 100 but not by 400 and so has no leap day. Counting one would move
        // March 1 to the wrong weekday.
        QTest::newRow("century") << 1u << 3u << 1900 << "Thu March 1 1900";
        QTest::newRow("millennium eve") << 31u << 12u << 1999 << "Fri December 31 1999";
        // For a date that does not exist no weekday can be given, so the text falls back to year,
        // month and day as padded numbers. The next two rows do the same for a month and a day out
        // of range.
        QTest::newRow("no leap day") << 29u << 2u << 2011 << "2011-02-29";
        QTest::newRow("month 13") << 1u << 13u << 2011 << "2011-13-01";
        QTest::newRow("day 0") << 0u << 1u << 2011 << "2011-01-00";
    }
    void dates()
    {
        QFETCH(unsigned int, day);
        QFETCH(unsigned int, month);
        QFETCH(int, year);
        QFETCH(QString, text);
        ConferenceDB db;
        Track t("T");
        db.m_Tracks.AddEntry(t);
        // A track on two days is the shortest way to a message that prints a date. The days appear
        // in the order of the table and not by date: 2011 stands before 2000.
        WorkDay d1(day, month, year, {t.GetIndex()}), d2(1, 1, 2000, {t.GetIndex()});
        db.m_Days.AddEntry(d1);
        db.m_Days.AddEntry(d2);
        QCOMPARE(Messages(FindScheduleProblems(db), ProblemKind::NotScheduled),
                 QStringList{"Track \"T\" is on 2 days: " + text + ", Sat January 1 2000"});
    }

    // Days added and never given their own date meet in one calendar day: a warning naming every one of them.
    void daysOfOneDate()
    {
        ConferenceDB db;
        // Each day gets a track of its own. A track shared by two days would raise another problem
        // of the same NotScheduled kind and spoil the count of one.
        Track t1("T1"), t2("T2"), t3("T3");
        db.m_Tracks.AddEntry(t1);
        db.m_Tracks.AddEntry(t2);
        db.m_Tracks.AddEntry(t3);
        WorkDay d1(1, 1, 2027, {t1.GetIndex()}), d2(2, 1, 2027, {t2.GetIndex()}), d3(1, 1, 2027, {t3.GetIndex()});
        const index_t a = db.m_Days.AddEntry(d1);
        db.m_Days.AddEntry(d2);
        const index_t c = db.m_Days.AddEntry(d3);
        std::vector<ScheduleProblem> found;
        for (const ScheduleProblem& p : FindScheduleProblems(db))
            if (p.kind == ProblemKind::NotScheduled)
                found.push_back(p);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].severity, ProblemSeverity::Warning);
        QCOMPARE(QString::fromStdString(found[0].message), QString("2 days have the same date Fri January 1 2027"));
        // The 2nd of January lies between the two in the table and must not be listed. Only the
        // first and the third day share a date.
        QCOMPARE(found[0].entries,
                 (std::vector<ProblemEntry>{{ProblemTable::Days, a}, {ProblemTable::Days, c}}));
    }

    // The editor can hold what a file cannot: a room in a building whose floorplans are gone.
    void missingData()
    {
        ConferenceDB db;
        // The building is given no floorplans, while the room below still refers to floorplan 0.
        Building bare("Annex", {0, 0});
        db.m_Buildings.AddEntry(bare);
        Room r("Attic", 0, bare, 0, 0);
        const index_t room = db.m_Rooms.AddEntry(r);
        SciPerson all("Al", "", "", "", "", "", ""), pan("Pan", "", "", "", "", "", ""),
            none("", "", "", "", "", "", "");
        // The indices are kept because a person without a name can be identified only by number,
        // as in "Person 3 (speaker)" if the index is 3.
        const index_t al = db.m_People.AddEntry(all), panelist = db.m_People.AddEntry(pan),
                      nameless = db.m_People.AddEntry(none);
        InvitedTalk talk("T", {al, nameless}, 540, 600, "");
        // Al is the chair here, an organizer below and a speaker of the talk, so the three roles
        // must be gathered into one message. The panelist has no address either but is not
        // expected in the list.
        Tutorial tut("Tut", 540, 600, *db.m_People.GetEntryByIndex(al), false, "");
        tut.m_Organizers = {al};
        tut.m_Talks = {db.m_Talks.AddEntry(talk)};
        // Both sessions get the room, since a session without one would add a message of the same
        // kind.
        tut.m_Rooms = {room};
        Panel panel("P", 600, 660, "");
        panel.m_Rooms = {room};
        panel.m_Panelists = {panelist};
        Schedule(db, {db.m_Sessions.AddEntry(tut), db.m_Sessions.AddEntry(panel)});
        QCOMPARE(Messages(FindScheduleProblems(db), ProblemKind::MissingData),
                 (QStringList{"Al (speaker, chair, organizer) has no e-mail address, so no permission mail can reach "
                              "them",
                              "Person " + QString::number(nameless) +
                                  " (speaker) has no e-mail address, so no permission mail can reach them",
                              "Room \"Attic\" is in building \"Annex\", which has no floorplans"}));
    }

    // Every reported double booking is a real one, and every session that clashes with another is named in a
    // report of that room or person; on busy random schedules and on databases full of dangling, zero and
    // repeated references.
    void sweepsAgreeWithPairs()
    {
        size_t roomClashes = 0, personClashes = 0;
        // The seeds are fixed, so a failure comes back on each run and can be traced by its seed.
        // Each seed makes one crowded schedule and one with loose references.
        for (unsigned int seed = 1; seed <= 30; ++seed) {
            ConferenceDB busy;
            BuildBusySchedule(busy, seed);
            CheckAgainstPairs(busy, roomClashes, personClashes);
            ConferenceDB loose;
            BuildRandomConference(loose, seed, 3);
            CheckAgainstPairs(loose, roomClashes, personClashes);
        }
        // Guards against a test that proves nothing: if the generators stopped producing overlaps,
        // the comparisons would hold without checking a single clash.
        QVERIFY(roomClashes > 100);
        QVERIFY(personClashes > 100);
    }

private:
    // Three rooms, six people, a few days (two of them on one date) and forty sessions of every kind between
    // 8:00 and 18:00, some with broken times, some rooms and people that do not exist.
    static void BuildBusySchedule(ConferenceDB& db, unsigned int seed)
    {
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, and n must not be 0. The plain remainder is used with mt19937, whose
        // sequence the standard fixes, whereas the standard distributions may give different
        // numbers from one library to another.
        auto below = [&](unsigned int n) { return static_cast<unsigned int>(rng() % n); };
        for (const char* name : {"R1", "R2", "R3"})
            AddRoom(db, name);
        for (int i = 0; i < 6; ++i) {
            SciPerson p("P" + std::to_string(i), "", "", "p@example.org", "", "", "");
            db.m_People.AddEntry(p);
        }
        auto people = [&](unsigned int most) {
            // Yields 0 to most people, possibly the same one twice. The indices drawn run from 1
            // to 7 while six people are added, so about one in seven refers to nobody.
            std::vector<index_t> v(below(most + 1));
            for (index_t& i : v)
                i = 1 + below(7); // 7 names no one
            return v;
        };
        std::vector<index_t> sessions;
        for (int i = 0; i < 40; ++i) {
            // Starts lie on a grid of quarter hours from 480 to 1065. The coarse grid makes equal
            // starts and spans that just touch frequent, which are the edge cases of the overlap
            // rule.
            const int start = 480 + 15 * static_cast<int>(below(40));
            // About nine in ten sessions last 15 to 120 minutes. The rest end half an hour before
            // they start, such as 600 to 570, and must not clash with anything.
            const int end = below(10) ? start + 15 + 15 * static_cast<int>(below(8)) : start - 30;
            const std::string title = "S" + std::to_string(i);
            std::vector<index_t> rooms(below(3));
            for (index_t& r : rooms)
                r = 1 + below(4); // 4 names no room
            // Generic because the session kinds are different types with these members in common.
            // It stores the session, so each case has to fill its own lists before calling it.
            // About half of the sessions keep chair 0, which means none.
            auto add = [&](auto& s) {
                s.m_Chair = below(2) ? 1 + below(7) : 0;
                s.m_Rooms = rooms;
                sessions.push_back(db.m_Sessions.AddEntry(s));
            };
            switch (below(4)) {
            case 0: {
                PosterSession s(title, start, end);
                add(s);
                break;
            }
            case 1: {
                Panel s(title, start, end, "");
                s.m_Organizers = people(1);
                s.m_Panelists = people(2);
                add(s);
                break;
            }
            case 2: {
                Keynote s(title, start, end, false);
                // The talks of one session all start with it and last ten minutes, so a speaker
                // drawn for two of them clashes inside the session. CheckAgainstPairs leaves those
                // reports out.
                for (unsigned int t = below(3); t > 0; --t) {
                    InvitedTalk talk("T", people(2), start, start + 10, "");
                    s.m_Talks.push_back(db.m_Talks.AddEntry(talk));
                }
                add(s);
                break;
            }
            default: {
                PaperSession s(title, start, end);
                add(s);
            }
            }
        }
        // Each session has a one in five chance for each of the six tracks. Some end up in several
        // tracks and some in none, and the latter have no date and cannot clash.
        for (int t = 0; t < 6; ++t) {
            std::vector<index_t> list;
            for (index_t s : sessions)
                if (below(5) == 0)
                    list.push_back(s);
            Track track("T" + std::to_string(t), list);
            db.m_Tracks.AddEntry(track);
        }
        // The first and last day share a date, so sessions of different day entries must still
        // meet. Both track draws of a day may hit the same track, which tests repeated references.
        for (unsigned int d : {24u, 25u, 24u}) {
            WorkDay day(d, 10, 2011, {1 + below(6), 1 + below(6)});
            db.m_Days.AddEntry(day);
        }
    }

    // The people of a session, as the pairwise definition names them.
    static std::set<index_t> PeopleOf(const ConferenceDB& db, const Session* s)
    {
        // A chair of 0 goes into the set like any other index and is taken out again at the end,
        // together with indices that name no person. The set also merges someone who has several
        // roles.
        std::set<index_t> out{s->m_Chair};
        // These are separate checks and not alternatives, because a Panel has organizers as well
        // as panelists and both must be counted.
        if (const auto* o = dynamic_cast<const OrganizedSession*>(s))
            out.insert(o->m_Organizers.begin(), o->m_Organizers.end());
        if (const auto* p = dynamic_cast<const Panel*>(s))
            out.insert(p->m_Panelists.begin(), p->m_Panelists.end());
        // The list is null for a session kind that holds no talks. Indices in it may dangle, so
        // each talk is looked up and tested before use.
        if (const auto* talks = s->GetTalkList())
            for (index_t t : *talks)
                if (const Talk* talk = db.m_Talks.GetEntryByIndex(t))
                    out.insert(talk->m_Speakers.begin(), talk->m_Speakers.end());
        std::erase_if(out, [&](index_t p) { return !db.m_People.GetEntryByIndex(p); });
        return out;
    }

    // The authors of the papers a session presents.
    static std::set<index_t> AuthorsOf(const ConferenceDB& db, const Session* s)
    {
        // Indices of missing people are not removed here, unlike in PeopleOf. That does no harm,
        // as the result is only asked whether it contains a person who was reported. A talk that
        // is missing or not a PaperTalk adds nothing.
        std::set<index_t> out;
        if (const auto* talks = s->GetTalkList())
            for (index_t t : *talks)
                if (const auto* talk = dynamic_cast<const PaperTalk*>(db.m_Talks.GetEntryByIndex(t)))
                    if (const auto* work = db.m_Publications.GetEntryByIndex(talk->m_Paper))
                        out.insert(work->m_Authors.begin(), work->m_Authors.end());
        return out;
    }

    // Works out clashes by comparing sessions directly and checks the report in two directions:
    // each reported clash must be real, and each real one must be named. The counters are added
    // to, not reset, so the caller can sum them over many databases.
    static void CheckAgainstPairs(const ConferenceDB& db, size_t& roomClashes, size_t& personClashes)
    {
        // Maps a session to the dates it takes place on, reached from day to track to session.
        // Storing year, month and day merges two day entries of one date, and repeated or dangling
        // references have no effect.
        std::map<index_t, std::set<std::tuple<int, unsigned, unsigned>>> dates;
        for (const WorkDay* d : db.m_Days.Entries())
            for (index_t t : d->m_Tracks)
                if (const Track* track = db.m_Tracks.GetEntryByIndex(t))
                    for (index_t s : track->m_Sessions)
                        if (db.m_Sessions.GetEntryByIndex(s))
                            dates[s].insert({d->m_Year, d->m_Month, d->m_Day});
        // True if two different sessions with valid spans overlap on a common date. For 540 to 600
        // and 600 to 660 the second start is not below the first end, so they do not meet.
        auto meet = [&](const Session* a, const Session* b) {
            auto valid = [](const Session* s) { return s->m_Start >= 0 && s->m_End <= 1440 && s->m_Start < s->m_End; };
            if (a == b || !valid(a) || !valid(b) || a->m_Start >= b->m_End || b->m_Start >= a->m_End)
                return false;
            // Looking up a session without a date inserts an empty set, so it meets nothing. Such
            // an insertion during the loop is harmless, because a std::map keeps its existing
            // elements in place.
            for (const auto& d : dates[a->GetIndex()])
                if (dates[b->GetIndex()].count(d))
                    return true;
            return false;
        };
        auto poster = [](const Session* s) { return dynamic_cast<const PosterSession*>(s) != nullptr; };
        auto inRoom = [&](const Session* s, index_t r) {
            return std::count(s->m_Rooms.begin(), s->m_Rooms.end(), r) > 0;
        };
        // Two poster sessions may share a room, so a clash needs at least one session of another
        // kind.
        auto roomClash = [&](const Session* a, const Session* b, index_t r) {
            return meet(a, b) && !(poster(a) && poster(b)) && inRoom(a, r) && inRoom(b, r);
        };
        auto personClash = [&](const Session* a, const Session* b, index_t p) {
            return meet(a, b) && PeopleOf(db, a).count(p) && PeopleOf(db, b).count(p);
        };

        std::set<std::pair<index_t, index_t>> rooms, people; // (room or person, session) reported
        for (const ScheduleProblem& p : FindScheduleProblems(db)) {
            // Clashes between two talks of one session are passed over, since the definition above
            // knows only pairs of sessions.
            if (p.kind != ProblemKind::RoomDoubleBooked &&
                !(p.kind == ProblemKind::PersonDoubleBooked && p.entries[0].table == ProblemTable::Sessions))
                continue;
            const Session* a = db.m_Sessions.GetEntryByIndex(p.entries[0].index);
            const Session* b = db.m_Sessions.GetEntryByIndex(p.entries[1].index);
            QVERIFY(a && b);
            const index_t who = p.entries[2].index;
            if (p.severity == ProblemSeverity::Warning) {
                // An author's clash: the person is in both, and in at least one only as an author.
                const bool roleA = PeopleOf(db, a).count(who), roleB = PeopleOf(db, b).count(who);
                // A person with a role in both sessions would have to be reported as an error, so
                // that case is excluded here. Warnings are checked for being real but are not
                // entered into the sets, which hold errors only.
                QVERIFY2(meet(a, b) && (roleA || AuthorsOf(db, a).count(who)) &&
                             (roleB || AuthorsOf(db, b).count(who)) && !(roleA && roleB),
                         p.message.c_str());
                continue;
            }
            const bool room = p.kind == ProblemKind::RoomDoubleBooked;
            QVERIFY2(room ? roomClash(a, b, who) : personClash(a, b, who), p.message.c_str());
            (room ? rooms : people).insert({who, a->GetIndex()});
            (room ? rooms : people).insert({who, b->GetIndex()});
        }
        for (const Session* a : db.m_Sessions.Entries())
            for (const Session* b : db.m_Sessions.Entries()) {
                // Takes each pair once and skips a session paired with itself.
                if (a->GetIndex() >= b->GetIndex())
                    continue;
                for (const Room* r : db.m_Rooms.Entries())
                    if (roomClash(a, b, r->GetIndex())) {
                        ++roomClashes;
                        // A poster session may go unnamed when the session it clashes with is named
                        // next to a poster session that shares its hall and ends later.
                        const bool named[] = {rooms.count({r->GetIndex(), a->GetIndex()}) > 0,
                                              rooms.count({r->GetIndex(), b->GetIndex()}) > 0};
                        // In the posters-and-a-paper row above, X runs to 900, Y to 960 and A from
                        // 800 to 820. Only Y+A is reported, so X goes unnamed although it clashes
                        // with A, while A itself has to be named.
                        QVERIFY(named[0] || poster(a));
                        QVERIFY(named[1] || poster(b));
                        QVERIFY(named[0] || named[1]);
                    }
                for (const SciPerson* p : db.m_People.Entries())
                    if (personClash(a, b, p->GetIndex())) {
                        ++personClashes;
                        // Both sessions must be named for this person, but not necessarily in the
                        // same report. If three sessions overlap, the second and third may each be
                        // reported against the first.
                        QVERIFY(people.count({p->GetIndex(), a->GetIndex()}));
                        QVERIFY(people.count({p->GetIndex(), b->GetIndex()}));
                    }
            }
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included below it because a class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestScheduleProblems)
#include "tst_scheduleproblems.moc"
