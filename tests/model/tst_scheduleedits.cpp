// The model changes behind the day grid's gestures, at the edges the mouse rarely reaches: moves stopped at the
// day's edges (also by the talks a session holds), stored times outside the day, room replacement, and talks that
// would run past midnight.

#include "ConferenceDB.h"
#include "schedule/ScheduleEdits.h"

#include <QTest>

namespace {
struct Small
{
    ConferenceDB db;
    index_t session = 0, talk = 0;
};

// A paper session with one talk; rooms 1, 2 and 3 exist.
void Build(Small& s, int start, int end, int talkStart, int talkEnd, const std::vector<index_t>& rooms)
{
    // Rooms go in first and in this order, because the test rows name them by the literal indices
    // 1 to 3.
    for (const char* name : {"A", "B", "C"}) {
        Room r;
        r.m_Name = name;
        s.db.m_Rooms.AddEntry(r);
    }
    PaperTalk t;
    t.m_Start = talkStart;
    t.m_End = talkEnd;
    // The session lists its talks by index, so the talk has to be stored before the session is
    // built.
    s.talk = s.db.m_Talks.AddEntry(t);
    PaperSession ps("S", start, end);
    ps.m_Rooms = rooms;
    ps.m_Talks = {s.talk};
    s.session = s.db.m_Sessions.AddEntry(ps);
}
} // namespace

class TestScheduleEdits : public QObject
{
    Q_OBJECT

private slots:
    void moveSession_data();
    void moveSession();
    void fillPastMidnightIsRefused();
};

void TestScheduleEdits::moveSession_data()
{
    // Times count in minutes from 0:00, so 1440 is 24:00. newStart is the start asked for,
    // startAfter and talkAfter are what must be stored afterwards. The talk's end has no column:
    // moveSession puts it 20 minutes after talkStart.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("talkStart");
    QTest::addColumn<QList<index_t>>("rooms");
    QTest::addColumn<index_t>("fromRoom");
    QTest::addColumn<index_t>("toRoom");
    QTest::addColumn<int>("newStart");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("talkAfter");
    QTest::addColumn<QList<index_t>>("roomsAfter");

    using L = QList<index_t>;
    // The session lasts 50 minutes, so it can start at 1440 - 50 = 1390 at the latest; its talk
    // shifts by the same 10 minutes.
    QTest::newRow("stops at midnight") << 1380 << 1430 << 1380 << L{1} << index_t(1) << index_t(1) << 1440 << true
                                       << 1390 << 1390 << L{1};
    // The talk runs from 1420 to 1440. The session alone could still move to 1340, but its talk
    // already touches midnight, so the shift shrinks to 0 and nothing counts as changed.
    QTest::newRow("a talk past the session's end holds it back")
        << 1300 << 1400 << 1420 << L{1} << index_t(1) << index_t(1) << 1400 << false << 1300 << 1420 << L{1};
    QTest::newRow("never before 0:00") << 30 << 90 << 30 << L{1} << index_t(1) << index_t(1) << -60 << true << 0 << 0
                                       << L{1};
    // The end of 1500 lies past 1440, so no shift is made, not even the earlier one asked for; the
    // room change alone makes the result true.
    QTest::newRow("a stored time outside the day keeps its times, the room still changes")
        << 1400 << 1500 << 1400 << L{1} << index_t(1) << index_t(2) << 1300 << true << 1400 << 1400 << L{2};
    QTest::newRow("into a room it already uses, once")
        << 600 << 660 << 600 << L{1, 2} << index_t(1) << index_t(2) << 600 << true << 600 << 600 << L{2};
    QTest::newRow("the other rooms keep their places")
        << 600 << 660 << 600 << L{1, 2} << index_t(2) << index_t(3) << 600 << true << 600 << 600 << L{1, 3};
    // Index 0 stands for no room: there is nothing to replace, so room 3 joins the empty list.
    QTest::newRow("from \"No room\" into a room")
        << 600 << 660 << 600 << L{} << index_t(0) << index_t(3) << 600 << true << 600 << 600 << L{3};
    QTest::newRow("nothing moved") << 600 << 660 << 600 << L{1} << index_t(1) << index_t(1) << 600 << false << 600
                                   << 600 << L{1};
}

void TestScheduleEdits::moveSession()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, talkStart);
    QFETCH(QList<index_t>, rooms);
    QFETCH(index_t, fromRoom);
    QFETCH(index_t, toRoom);
    QFETCH(int, newStart);
    QFETCH(bool, changed);
    QFETCH(int, startAfter);
    QFETCH(int, talkAfter);
    QFETCH(QList<index_t>, roomsAfter);
    Small s;
    Build(s, start, end, talkStart, talkStart + 20, std::vector<index_t>(rooms.begin(), rooms.end()));
    QCOMPARE(ScheduleEdits::MoveSession(s.db, s.session, fromRoom, toRoom, newStart), changed);
    const Session* session = s.db.m_Sessions.GetEntryByIndex(s.session);
    QCOMPARE(session->m_Start, startAfter);
    // The length must survive in every row, which also catches a move that clamps start and end
    // separately.
    QCOMPARE(session->m_End - session->m_Start, end - start);
    QCOMPARE(s.db.m_Talks.GetEntryByIndex(s.talk)->m_Start, talkAfter);
    QCOMPARE(QList<index_t>(session->m_Rooms.begin(), session->m_Rooms.end()), roomsAfter);
}

void TestScheduleEdits::fillPastMidnightIsRefused()
{
    Small s;
    Build(s, 1380, 1420, 1380, 1400, {1});
    PaperTalk extra;
    const index_t t = s.db.m_Talks.AddEntry(extra);
    PaperTalk more;
    const index_t u = s.db.m_Talks.AddEntry(more);

    // From 23:20 two slots of 20 minutes would end at 24:00 exactly, which the day still holds.
    ScheduleEdits::FillResult r = ScheduleEdits::FillSession(s.db, s.session, {t, u}, {}, 20);
    QVERIFY(r.refusal.empty());
    // The held talk ends at 1400, so t gets 1400 to 1420 and u 1420 to 1440; the session's end
    // moves from 1420 to 1440.
    QCOMPARE(r.lengthenedBy, 20);
    QCOMPARE(s.db.m_Talks.GetEntryByIndex(u)->m_End, 1440);

    // A talk some session holds already is left where it is.
    const int before = s.db.m_Talks.GetEntryByIndex(s.talk)->m_Start;
    r = ScheduleEdits::FillSession(s.db, s.session, {s.talk}, {}, 20);
    QVERIFY(!r.changed);
    QCOMPARE(s.db.m_Talks.GetEntryByIndex(s.talk)->m_Start, before);
    // Only PaperSession has m_Talks, hence the cast. The three are the first talk, t and u: the
    // talk offered again is not listed twice.
    QCOMPARE(dynamic_cast<const PaperSession*>(s.db.m_Sessions.GetEntryByIndex(s.session))->m_Talks.size(), size_t(3));

    // One minute more would not.
    Small late;
    // The held talk now ends at 1401, so the slots would be 1401 to 1421 and 1421 to 1441.
    Build(late, 1380, 1420, 1380, 1401, {1});
    const index_t v = late.db.m_Talks.AddEntry(extra);
    const index_t w = late.db.m_Talks.AddEntry(more);
    r = ScheduleEdits::FillSession(late.db, late.session, {v, w}, {}, 20);
    QCOMPARE(r.refusal, std::string("The talks do not fit into the day: the last one would end after 24:00."));
    QVERIFY(!r.changed);
    // The refusal covers the whole request: v alone would end at 1421 and fit, yet neither talk is
    // added and the end stays.
    QCOMPARE(late.db.m_Sessions.GetEntryByIndex(late.session)->m_End, 1420);
    QCOMPARE(dynamic_cast<const PaperSession*>(late.db.m_Sessions.GetEntryByIndex(late.session))->m_Talks.size(),
             size_t(1));
}

QTEST_APPLESS_MAIN(TestScheduleEdits)
#include "tst_scheduleedits.moc"
