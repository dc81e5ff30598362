// The Schedule tab in the main window, driven with the mouse and the keys on the grid's viewport: blocks where the
// model puts them, moving, resizing and creating sessions by dragging, scheduling talks in bulk by dropping them,
// conflict frames following the Problems view, undo of a move, and moving a session to another day.

#include "ConferenceDB.h"
#include "EditorSettings.h"
#include "MainWindow.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "UndoHistory.h"
#include "schedule/ScheduleEdits.h"
#include "schedule/ScheduleTab.h"
#include "schedule/ScheduleView.h"
#include "schedule/UnscheduledList.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <limits>
#include <memory>

namespace {

// BuildConference writes these indices as it adds the entries, and the tests read them back
// through FixtureWindow::f. A value of 0 stands for no entry: a block without a room has room 0,
// and a track lookup that finds nothing is compared with 0.
struct Fixture
{
    index_t roomA = 0, roomB = 0;
    index_t day1 = 0, day2 = 0, day3 = 0, day4 = 0;
    index_t trackA = 0, trackA2 = 0, trackX = 0, trackY = 0;
    index_t papers = 0, keynote = 0, lunch = 0, posters = 0;
    index_t t1 = 0, t2 = 0, t3 = 0, t4 = 0, invited = 0, poster = 0;
    // Read while the database is being built, so it must be set before the demo button is clicked.
    // The conference that init builds has it false.
    bool extremeTimes = false; // day 1's sessions and talks at times near the ends of int
};

// Times are minutes since midnight, so 540 is 9:00 and 560 is 9:20. The result is the index the
// table gave the talk, which sessions then store in m_Talks.
index_t AddPaperTalk(ConferenceDB& db, const std::string& title, int start, int end)
{
    PaperTalk t;
    t.m_Title = title;
    t.m_Start = start;
    t.m_End = end;
    return db.m_Talks.AddEntry(t);
}

// Day 1 (Mon October 24 2011) holds track "Track A": a paper session 9:00-10:30 in Room A with two talks, a keynote
// 11:00-12:00 in Room B and a lunch without a room, 12:00-13:00. Day 2 has its own "Track A", day 3 the tracks X
// and Y, day 4 none. Two paper talks, an invited talk and a poster are in no session; a poster session on day 2.
std::unique_ptr<ConferenceDB> BuildConference(Fixture& f)
{
    // Entries refer to one another by index, so the order goes from the bottom up: building,
    // rooms, talks, sessions, tracks, days. An entry has to be added before its index can be put
    // into the one that holds it.
    auto db = std::make_unique<ConferenceDB>();
    Building hall("Main Hall", {49.0, 7.0}, {Floorplan("Ground", "ground.png", 0.1f)});
    const index_t b = db->m_Buildings.AddEntry(hall);
    Room a("Room A", 0, *db->m_Buildings.GetEntryByIndex(b), 0.5f, 0.5f);
    // The rooms go in first A, then B, which gives them the indices 1 and 2. The rows of
    // dragMoves_data spell out these numbers, so adding a room before them or swapping the two
    // breaks that test.
    f.roomA = db->m_Rooms.AddEntry(a);
    Room bb("Room B", 0, *db->m_Buildings.GetEntryByIndex(b), 0.5f, 0.5f);
    f.roomB = db->m_Rooms.AddEntry(bb);

    // The two talks end at 580 (9:40) while their session runs to 630 (10:30), which leaves 50
    // free minutes. The drop tests count on this gap: two talks of 30 minutes end at 640 and need
    // 10 minutes more, two of 60 end at 700 and need 70.
    f.t1 = AddPaperTalk(*db, "First", 540, 560);
    f.t2 = AddPaperTalk(*db, "Second", 560, 580);
    f.t3 = AddPaperTalk(*db, "Third", 0, 0);
    f.t4 = AddPaperTalk(*db, "Fourth", 0, 0);
    InvitedTalk it("Invited One", 0, 0, "");
    f.invited = db->m_Talks.AddEntry(it);
    Poster p;
    p.m_Title = "A Poster";
    f.poster = db->m_Publications.AddEntry(p);

    PaperSession ps("Examples I", 540, 630);
    ps.m_Rooms = {f.roomA};
    ps.m_Talks = {f.t1, f.t2};
    f.papers = db->m_Sessions.AddEntry(ps);
    Keynote k("Opening", 660, 720, false);
    k.m_Rooms = {f.roomB};
    f.keynote = db->m_Sessions.AddEntry(k);
    // With m_Rooms left empty the block lands in the "No room" column. The last argument is the
    // kind shown in the tooltip ("Break: Lunch") and in the message that refuses a poster.
    Session lunch("Lunch", 720, 780, "Break");
    f.lunch = db->m_Sessions.AddEntry(lunch);
    PosterSession pos("Posters", 600, 660);
    pos.m_Rooms = {f.roomA};
    f.posters = db->m_Sessions.AddEntry(pos);

    // This track is the one entry that refers to the paper session, and keysAndDoubleClick expects
    // the refusal to delete it to say "referenced once". Listing the session in a second track
    // would change that message.
    Track ta("Track A", {f.papers, f.keynote, f.lunch});
    f.trackA = db->m_Tracks.AddEntry(ta);
    // A separate entry that shares its name with day 1's track. Moving a session from day 1 to day
    // 2 finds its new track by this name and so asks nothing, while day 3, with X and Y, has to
    // ask.
    Track ta2("Track A", {f.posters});
    f.trackA2 = db->m_Tracks.AddEntry(ta2);
    Track tx("X");
    f.trackX = db->m_Tracks.AddEntry(tx);
    Track ty("Y");
    f.trackY = db->m_Tracks.AddEntry(ty);
    // Table order differs from calendar order: the bar sorts by date.
    WorkDay d2(25, 10, 2011, {f.trackA2});
    f.day2 = db->m_Days.AddEntry(d2);
    WorkDay d1(24, 10, 2011, {f.trackA});
    f.day1 = db->m_Days.AddEntry(d1);
    WorkDay d3(26, 10, 2011, {f.trackX, f.trackY});
    f.day3 = db->m_Days.AddEntry(d3);
    WorkDay d4(27, 10, 2011);
    f.day4 = db->m_Days.AddEntry(d4);
    // The values are written straight into the stored entries. The paper session's length, kMax -
    // kMin, does not fit in an int, the keynote starts one minute below the maximum, and the lunch
    // and the first talk end before they start. Subtracting or adding in plain int on the way to
    // the screen would overflow.
    if (f.extremeTimes) {
        constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
        const std::pair<index_t, std::pair<int, int>> sessions[] = {
            {f.papers, {kMin, kMax}}, {f.keynote, {kMax - 1, kMax}}, {f.lunch, {kMax, kMin}}};
        for (const auto& [i, times] : sessions) {
            db->m_Sessions.GetEntryByIndex(i)->m_Start = times.first;
            db->m_Sessions.GetEntryByIndex(i)->m_End = times.second;
        }
        db->m_Talks.GetEntryByIndex(f.t1)->m_Start = kMax;
        db->m_Talks.GetEntryByIndex(f.t1)->m_End = kMin;
        db->m_Talks.GetEntryByIndex(f.t2)->m_Start = kMin;
        db->m_Talks.GetEntryByIndex(f.t2)->m_End = kMax;
    }
    return db;
}

// Replaces the demo conference of MainWindow with the fixture, so a click on the demo button loads
// known data by the window's own path. Each such click builds a new database and writes f again. A
// window whose button was not clicked still has f at its zeros.
class FixtureWindow final : public MainWindow
{
public:
    Fixture f;

protected:
    std::unique_ptr<ConferenceDB> CreateDemoDB() override { return BuildConference(f); }
};

// Returns a const pointer for checks; tests that change an entry go through DB() instead. Look the
// entry up by index again after an undo or a new demo database, since a pointer kept from before
// may belong to a database that is gone.
const Session* SessionOf(const ConferenceDB* db, index_t i)
{
    return db->m_Sessions.GetEntryByIndex(i);
}

const Talk* TalkOf(const ConferenceDB* db, index_t i)
{
    return db->m_Talks.GetEntryByIndex(i);
}

} // namespace

// Qt Test runs init before and cleanup after every test function, and for data-driven ones around
// every row, so each row gets its own window and conference. A slot ending in _data supplies the
// rows for the test of the same name. It runs before init, when there is no window, so rows cannot
// use the fixture's indices.
class TestScheduleGrid : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blocksWhereTheModelSays();
    void dragMoves_data();
    void dragMoves();
    void dragResizes_data();
    void dragResizes();
    void dragCreates_data();
    void dragCreates();
    void dropOntoARefusedKind_data();
    void dropOntoARefusedKind();
    void bulkDropGivesSlotTimes();
    void fillSelectedSession();
    void lengtheningSaysWhatItNowOverlaps();
    void columnsShareTheWidth();
    void papersWithoutTalksAreOffered();
    void conflictFramesFollowTheProblems();
    void undoOfAMove();
    void dayMoveBetweenTracks_data();
    void dayMoveBetweenTracks();
    void keysAndDoubleClick();
    void extremeTimesStillDraw();

private:
    ConferenceDB* DB() { return m_pWindow->GetDB(); }
    // Widgets are found by object name, as in the rest of the tests. Renaming one in the window
    // makes findChild return null here without any compile error; init checks the view for this.
    ScheduleView* View() { return m_pWindow->findChild<ScheduleView*>(QStringLiteral("m_ScheduleView")); }
    QTabBar* DayBar() { return m_pWindow->findChild<QTabBar*>(QStringLiteral("m_ScheduleDayBar")); }
    UnscheduledList* Unscheduled()
    {
        return m_pWindow->findChild<UnscheduledList*>(QStringLiteral("m_UnscheduledList"));
    }
    // A reference into the scene's present layout. Call it again after an edit, a zoom, a resize
    // or a change of day instead of keeping the reference; copy a single number if an old value is
    // needed for comparison.
    const DayGridLayout& Layout() { return View()->Scene()->Layout(); }
    // Room 0 serves two cases: the lunch, which has no room, and a session shown once, where the
    // tests do not name the column. For a session in several rooms pass the room, as each has its
    // own block. Fetch the item anew after an edit.
    ScheduleBlockItem* Block(index_t session, index_t room = 0) { return View()->Scene()->BlockOf(session, room); }
    void ShowDay(index_t day);
    // Viewport points: of a scene point, of a block's centre, of a minute in a column.
    QPoint At(const QPointF& scene) { return View()->ViewportPointOf(scene); }
    QPoint CentreOf(index_t session, index_t room = 0);
    QPoint PointAt(index_t room, double minute);
    // A press, moves in steps and a release with the left button on the viewport.
    void Drag(const QPoint& from, const QPoint& to);
    void DropEntries(index_t session, const QStringList& rows);
    void Select(const QStringList& rows);

    // The prompts are declared before the window, so they are destroyed after it. cleanup resets
    // the two in the same order, which keeps the prompts alive for as long as the window is.
    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<FixtureWindow> m_pWindow;
};

// Brings every test to the same start: default slot length, the fixture conference loaded, the
// Schedule tab in front, nothing modified and nothing to undo. If a check fails here, Qt Test does
// not run the test function itself.
void TestScheduleGrid::init()
{
    // The slot length is a stored setting that outlives a window, and bulkDropGivesSlotTimes
    // leaves 30 in it. It has to be removed before the window is built, because the spin box takes
    // its value from the setting at that point.
    EditorSettings::Store().remove(EditorSettings::Keys::SlotMinutes());
    m_pPrompts = std::make_unique<ScriptedPrompts>();
    m_pWindow = std::make_unique<FixtureWindow>();
    // The mouse helpers aim at points of the viewport, so the blocks must lie in its visible part.
    // A much smaller window would move them out of reach and would also fail the check for columns
    // wider than 150 pixels.
    m_pWindow->resize(1400, 1100);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    // This calls FixtureWindow::CreateDemoDB and so fills f. Before this click the indices in f
    // are zero and of no use to a test.
    QTest::mouseClick(m_pWindow->findChild<QPushButton*>(QStringLiteral("m_GenDemoButton")), Qt::LeftButton);
    auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    tabs->setCurrentWidget(m_pWindow->findChild<QWidget*>(QStringLiteral("m_tabSchedule")));
    QVERIFY(View());
    // The page's layout takes the day bar's tabs in, as the event loop would before the user acts.
    QCoreApplication::processEvents();
    // Loading the conference must not count as an edit. Several tests check that a refused or
    // cancelled action leaves the window unmodified, and undoOfAMove expects an empty history at
    // first and exactly one step after its drag.
    m_pWindow->SetModifyState(false);
    m_pWindow->History().Reset(true);
}

void TestScheduleGrid::cleanup()
{
    // The window is missing if init stopped before creating it.
    if (m_pWindow)
        m_pWindow->SetModifyState(false);
    m_pWindow.reset();
    m_pPrompts.reset();
}

// Clicks the tab whose data holds the day's index, since the position follows the date and not the
// table: day 2 was added first but stands second. If no tab matches, nothing is clicked and the
// comparison fails. That failure leaves just this helper; the caller's next statements still run.
void TestScheduleGrid::ShowDay(index_t day)
{
    for (int i = 0; i < DayBar()->count(); ++i)
        if (DayBar()->tabData(i).toUInt() == day)
            QTest::mouseClick(DayBar(), Qt::LeftButton, {}, DayBar()->tabRect(i).center());
    QCOMPARE(Layout().day, day);
}

// The middle of a block takes hold of its body, so a drag from here moves the session instead of
// resizing it. Without a block the result is the point (0, 0), so the calling test goes on and
// fails at its own checks, not on a null pointer.
QPoint TestScheduleGrid::CentreOf(index_t session, index_t room)
{
    ScheduleBlockItem* item = Block(session, room);
    return item ? At(item->sceneBoundingRect().center()) : QPoint();
}

// The point lies in the middle of the room's column, at the height of the minute. Rounding to
// whole pixels can shift it by a fraction of a minute, so the tests aim a little off the 5-minute
// marks and expect the snapped value, for example 661 giving 660.
QPoint TestScheduleGrid::PointAt(index_t room, double minute)
{
    const int c = Layout().ColumnOfRoom(room);
    return At(QPointF(Layout().XOfColumn(c) + Layout().metrics.columnWidth / 2, Layout().YOfMinute(minute)));
}

void TestScheduleGrid::Drag(const QPoint& from, const QPoint& to)
{
    QWidget* vp = View()->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // Several moves, because a drag has to pass through positions between press and release to be
    // seen as one. Multiplying before dividing makes the last step land exactly on the target: for
    // a distance of 10 the steps are 3, 5, 8 and 10.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(vp, from + (to - from) * i / 4);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
}

// Replaces the selection with the given rows, named by their full text, which is the title and the
// kind as in "Third (Paper)". A row that is missing or present twice fails with its text; as in
// ShowDay, the failure returns from this helper alone.
void TestScheduleGrid::Select(const QStringList& rows)
{
    UnscheduledList* list = Unscheduled();
    list->clearSelection();
    for (const QString& text : rows) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(text));
        found.first()->setSelected(true);
    }
}

// Plays a drag from the unscheduled list by sending the enter, move and drop events straight to
// the viewport, with the data the list itself produces. The entries land in the block under the
// centre of the session, so its day must be shown. Queue the answer to any message before calling,
// because the message comes up inside this function.
void TestScheduleGrid::DropEntries(index_t session, const QStringList& rows)
{
    Select(rows);
    const size_t asked = m_pPrompts->Asked().size();
    // Owned here, as the events only borrow the pointer. It must stay alive until all three have
    // been delivered.
    std::unique_ptr<QMimeData> mime(Unscheduled()->SelectionMimeData());
    const QPointF at = CentreOf(session);
    QWidget* vp = View()->viewport();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &enter);
    // The grid accepts the drag even for kinds the session cannot hold. The refusal comes later as
    // a message, which dropOntoARefusedKind relies on, so acceptance here says nothing about the
    // result.
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &drop);
    QVERIFY(drop.isAccepted());
    // The grid takes the entries once the drop has returned.
    QCOMPARE(m_pPrompts->Asked().size(), asked);
    // The postponed work runs here: talks get their times, the session may grow, and a warning may
    // be asked. The comparison before it proves that no question came up while the drop event was
    // still being handled.
    QCoreApplication::processEvents();
}

void TestScheduleGrid::blocksWhereTheModelSays()
{
    const Fixture& f = m_pWindow->f;
    // Days in calendar order, titled as the Days tab titles them.
    QStringList titles;
    for (int i = 0; i < DayBar()->count(); ++i)
        titles << DayBar()->tabText(i);
    QCOMPARE(titles,
             QStringList({"Mon October 24 2011", "Tue October 25 2011", "Wed October 26 2011", "Thu October 27 2011"}));
    // Day 1 is shown at the start although day 2 has the lower index, so the first tab by date
    // decides.
    QCOMPARE(Layout().day, f.day1);

    // Rooms by building, and "No room" for the lunch.
    QStringList headers;
    for (const DayGridColumn& c : Layout().columns)
        headers << c.header;
    QCOMPARE(headers, QStringList({"Room A, Main Hall", "Room B, Main Hall", "No room"}));
    // The sessions run from 9:00 to 13:00, yet the grid shows 8:00 to 18:00. The range does not
    // shrink to the sessions.
    QCOMPARE(Layout().firstMinute, 8 * 60);
    QCOMPARE(Layout().lastMinute, 18 * 60);

    const struct
    {
        index_t session, room;
        int start, end;
        const char* tip;
    } expected[] = {{f.papers, f.roomA, 540, 630, "Paper Talks: Examples I"},
                    {f.keynote, f.roomB, 660, 720, "Keynote: Opening"},
                    {f.lunch, 0, 720, 780, "Break: Lunch"}};
    QCOMPARE(View()->Scene()->Blocks().size(), size_t(3));
    for (const auto& e : expected) {
        ScheduleBlockItem* item = Block(e.session, e.room);
        QVERIFY(item);
        QCOMPARE(item->data(0).toUInt(), e.session);
        QCOMPARE(item->data(1).toUInt(), e.room);
        QVERIFY(item->toolTip().startsWith(QString::fromLatin1(e.tip)));
        const QRectF r = item->sceneBoundingRect();
        // The lunch passes room 0 and gets the "No room" column. The column after it is used for
        // the right edge, which also works for the last one: with three columns, column 3 is the
        // end of the grid.
        const int column = Layout().ColumnOfRoom(e.room);
        QCOMPARE(r.left(), Layout().XOfColumn(column));
        QCOMPARE(r.right(), Layout().XOfColumn(column + 1));
        QCOMPARE(r.top(), Layout().YOfMinute(e.start));
        QCOMPARE(r.bottom(), Layout().YOfMinute(e.end));
        // What the user sees at that place on the screen is this block.
        QCOMPARE(View()->itemAt(At(r.center())), item);
    }
    QCOMPARE(Block(f.papers)->Block().talks.size(), size_t(2));

    // Scrolled down, the room headers still stand at the top of the view, over the hours that went beneath.
    QTest::keyClick(View(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_Plus, Qt::ControlModifier);
    auto* scroll = View()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 100);
    scroll->setValue(scroll->maximum());
    const QImage shot = View()->viewport()->grab().toImage();
    // Both points lie 3 pixels from an edge, one at the top and one at the left. At full scroll
    // the top one would show the hours if the headers had moved with the scene.
    QCOMPARE(shot.pixelColor(shot.width() / 2, 3), QColor(0xe4, 0xe6, 0xec));
    QCOMPARE(shot.pixelColor(3, shot.height() / 2), QColor(0xee, 0xee, 0xf2)); // the ruler
    scroll->setValue(0);

    // A day with a session in two rooms shows it twice, and no "No room" column.
    DB()->m_Sessions.GetEntryByIndex(f.posters)->m_Rooms = {f.roomA, f.roomB};
    // The rooms were changed directly in the database, which the tabs do not notice by themselves.
    // This makes them read it again before the day is shown.
    m_pWindow->Context().UpdateAllTabs();
    ShowDay(f.day2);
    QCOMPARE(Layout().columns.size(), size_t(2));
    QVERIFY(Block(f.posters, f.roomA) && Block(f.posters, f.roomB) &&
            Block(f.posters, f.roomA) != Block(f.posters, f.roomB));
    ShowDay(f.day4);
    QVERIFY(View()->Scene()->Blocks().empty());
}

// The distance dragged, then the start and rooms expected. The session starts at 540, so -61 snaps
// to -60 and gives 480, while -600 would give -60 and stops at 0. The rooms are literal indices, 1
// for Room A and 2 for Room B, as the fixture does not exist yet when rows are made.
void TestScheduleGrid::dragMoves_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("toRoomB");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<index_t>>("rooms");

    // Snapped to 5 minutes: 32 minutes down moves by 30.
    QTest::newRow("later") << 32 << false << 570 << QList<index_t>{1};
    QTest::newRow("earlier, other room") << -61 << true << 480 << QList<index_t>{2};
    QTest::newRow("never before midnight") << -600 << false << 0 << QList<index_t>{1};
}

void TestScheduleGrid::dragMoves()
{
    QFETCH(int, minutes);
    QFETCH(bool, toRoomB);
    QFETCH(int, start);
    QFETCH(QList<index_t>, rooms);
    const Fixture& f = m_pWindow->f;
    const QPoint from = CentreOf(f.papers);
    // The drag is relative to the point taken hold of, so minutes become a distance in pixels. In
    // the midnight row the target is 585 - 600 = -15, which lies above the grid's first hour and
    // so outside the visible area.
    QPoint to = from + QPoint(0, qRound(minutes * Layout().metrics.pixelsPerMinute));
    if (toRoomB)
        to.setX(PointAt(f.roomB, 600).x());
    Drag(from, to);

    const Session* s = SessionOf(DB(), f.papers);
    QCOMPARE(s->m_Start, start);
    // The length of 90 minutes is kept in every row, also when the move is cut short at midnight:
    // the session then runs from 0 to 90.
    QCOMPARE(s->m_End, start + 90);
    QCOMPARE(QList<index_t>(s->m_Rooms.begin(), s->m_Rooms.end()), rooms);
    // The talks moved with it.
    QCOMPARE(TalkOf(DB(), f.t1)->m_Start, start);
    // The second talk ended at 580, that is 40 minutes after the session's start, and keeps that
    // distance.
    QCOMPARE(TalkOf(DB(), f.t2)->m_End, start + 40);
    // The block now stands there.
    ScheduleBlockItem* item = Block(f.papers);
    QCOMPARE(item->sceneBoundingRect().top(), Layout().YOfMinute(start));
    QCOMPARE(item->Block().column, Layout().ColumnOfRoom(rooms.first()));
    QVERIFY(item->isSelected());
    QVERIFY(m_pWindow->isWindowModified());
}

// The minute where the bottom edge is let go, and the end expected. Minute 500 lies before the
// session's start at 540, so the end stops at 545 and the session keeps 5 minutes.
void TestScheduleGrid::dragResizes_data()
{
    QTest::addColumn<int>("toMinute");
    QTest::addColumn<int>("end");
    QTest::newRow("longer") << 661 << 660;
    QTest::newRow("shorter") << 601 << 600;
    QTest::newRow("never before start + 5") << 500 << 545;
}

void TestScheduleGrid::dragResizes()
{
    QFETCH(int, toMinute);
    QFETCH(int, end);
    const Fixture& f = m_pWindow->f;
    const QRectF r = Block(f.papers)->sceneBoundingRect();
    // Two pixels inside the bottom edge takes hold of the edge and not of the body. The end then
    // follows the mouse while the start stays at 540.
    const QPoint edge = At(QPointF(r.center().x(), r.bottom() - 2));
    Drag(edge, QPoint(edge.x(), PointAt(f.roomA, toMinute).y()));
    const Session* s = SessionOf(DB(), f.papers);
    QCOMPARE(s->m_Start, 540);
    QCOMPARE(s->m_End, end);
    // Even in the row that ends the session at 545, before its first talk is over, the talks keep
    // their times. This is the difference from a move, which takes them along.
    QCOMPARE(TalkOf(DB(), f.t1)->m_Start, 540); // talks stay
    QCOMPARE(Block(f.papers)->sceneBoundingRect().bottom(), Layout().YOfMinute(end));
}

void TestScheduleGrid::dragCreates_data()
{
    QTest::addColumn<int>("day");             // 1, 3 or 4
    QTest::addColumn<QString>("kind");        // the button of the Sessions tab's question
    QTest::addColumn<QString>("trackAnswer"); // empty: not asked
    QTest::addColumn<QString>("track");       // the name of the track that holds it
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("title"); // from the place and the time

    QTest::newRow("the day's only track") << 1 << "Paper Session"
                                          << ""
                                          << "Track A"
                                          << "PaperSession"
                                          << "Room B, Mon 14:00";
    QTest::newRow("one of several tracks") << 3 << "Tutorial"
                                           << "Y"
                                           << "Y"
                                           << "Tutorial"
                                           << "Room B, Wed 14:00";
    QTest::newRow("a day without tracks") << 4 << "Other"
                                          << ""
                                          << "Thu October 27 2011"
                                          << "Session"
                                          << "Room B, Thu 14:00";
}

void TestScheduleGrid::dragCreates()
{
    QFETCH(int, day);
    QFETCH(QString, kind);
    QFETCH(QString, trackAnswer);
    QFETCH(QString, track);
    QFETCH(QString, tag);
    const Fixture& f = m_pWindow->f;
    // The rows name the days by the numbers 1, 3 and 4 because the real indices are known just
    // now, after init has built the conference.
    const index_t dayIndex = day == 1 ? f.day1 : day == 3 ? f.day3 : f.day4;
    ShowDay(dayIndex);
    const size_t sessions = DB()->m_Sessions.GetEntryCount();
    // The questions come up while the mouse button is released inside Drag, so the answers must be
    // queued first, and in the order they are asked: the kind, then the track if the day has
    // several.
    m_pPrompts->AnswerMessage(kind);
    if (!trackAnswer.isEmpty())
        m_pPrompts->AnswerItem(trackAnswer);
    // From 14:02 to 15:28 in Room B: the span snaps outward to 14:00-15:30.
    Drag(PointAt(f.roomB, 842), PointAt(f.roomB, 928));

    QCOMPARE(m_pPrompts->Asked().at(0).title, QStringLiteral("Session type"));
    QVERIFY(m_pPrompts->Asked().at(0).text.startsWith("What type of session do you want to add?\n\nPaper Session:"));
    QCOMPARE(m_pPrompts->Asked().at(0).buttons.first(), QStringLiteral("Paper Session"));
    if (!trackAnswer.isEmpty())
        QCOMPARE(m_pPrompts->Asked().at(1).items, QStringList({"X", "Y"}));
    QCOMPARE(DB()->m_Sessions.GetEntryCount(), sessions + 1);
    // New entries go to the end of the table, so the last one is the session just created.
    const Session* s = DB()->m_Sessions.Entries().back();
    QCOMPARE(s->GetClassNameViaObject(), tag.toStdString());
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(s->m_Title), title);
    QCOMPARE(s->m_Start, 840);
    QCOMPARE(s->m_End, 930);
    QCOMPARE(s->m_Rooms, std::vector<index_t>{f.roomB});
    // A session does not know its day; it belongs to one through a track. The lookup gives the
    // track of this day that lists the session, or 0. On a day without tracks a new one is made,
    // which takes the day's title as its name.
    const index_t holder = ScheduleEdits::TrackOfSessionOnDay(*DB(), s->GetIndex(), dayIndex);
    QVERIFY(holder != 0);
    QCOMPARE(QString::fromStdString(DB()->m_Tracks.GetEntryByIndex(holder)->m_Name), track);
    QVERIFY(Block(s->GetIndex(), f.roomB));
    QVERIFY(m_pPrompts->AllAnswered());
}

// The targets are numbers that the test turns into sessions, since indices are not known here. In
// the second row one talk is allowed and one is not, which checks that a drop with one refused
// entry is refused as a whole.
void TestScheduleGrid::dropOntoARefusedKind_data()
{
    QTest::addColumn<int>("target"); // 0 keynote, 1 paper session, 2 lunch
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");

    QTest::newRow("paper talk onto a keynote")
        << 0 << QStringList{"Third (Paper)"} << "A session of kind \"Keynote\" cannot hold paper talks.";
    QTest::newRow("invited talk among paper talks onto a paper session")
        << 1 << QStringList{"Third (Paper)", "Invited One (Invited)"}
        << "A session of kind \"Paper Talks\" cannot hold invited talks.";
    QTest::newRow("poster onto a break") << 2 << QStringList{"A Poster (Poster)"}
                                         << "A session of kind \"Break\" cannot hold posters.";
}

void TestScheduleGrid::dropOntoARefusedKind()
{
    QFETCH(int, target);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    const Fixture& f = m_pWindow->f;
    const index_t session = target == 0 ? f.keynote : target == 1 ? f.papers : f.lunch;
    // The database is compared as bytes before and after, so a change to any stored value would
    // show, such as a talk's times or a session's list, and not merely the fields a test thinks
    // of.
    const std::string before = [&] {
        std::string bytes;
        DB()->SerializeValues(bytes);
        return bytes;
    }();
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    DropEntries(session, rows);
    QCOMPARE(m_pPrompts->Asked().size(), size_t(1));
    QCOMPARE(m_pPrompts->Asked().at(0).icon, QMessageBox::Warning);
    QCOMPARE(m_pPrompts->Asked().at(0).text, message);
    std::string after;
    DB()->SerializeValues(after);
    QVERIFY(after == before);
    QVERIFY(!m_pWindow->isWindowModified());
    // All four entries are still there: two paper talks, the invited talk and the poster.
    QCOMPARE(Unscheduled()->count(), 4);
}

// The room columns fill the view, the vertical scroll bar counted, and follow the window's width.
void TestScheduleGrid::columnsShareTheWidth()
{
    ScheduleView* view = View();
    QScrollBar* sideways = view->horizontalScrollBar();
    // The width of the ruler and all columns together, read anew at each call so that it follows a
    // resize. It may fall short of the viewport by up to 4 pixels but must not exceed it, or the
    // horizontal scroll bar would appear.
    auto fitted = [&] {
        const DayGridLayout& layout = Layout();
        return layout.metrics.rulerWidth + layout.columns.size() * layout.metrics.columnWidth;
    };
    QCOMPARE(Layout().columns.size(), size_t(3)); // Room A, Room B, No room
    QVERIFY(Layout().metrics.columnWidth > 150);
    QVERIFY(fitted() <= view->viewport()->width());
    QVERIFY(fitted() >= view->viewport()->width() - 4);
    QVERIFY(!sideways->isVisible());

    const double before = Layout().metrics.columnWidth;
    m_pWindow->resize(1800, 1100);
    // The columns may be fitted after resize has returned, so this waits for them. The old width
    // was copied as a number and therefore does not change with the layout.
    QTRY_VERIFY(Layout().metrics.columnWidth > before);
    QVERIFY(fitted() <= view->viewport()->width());
    QVERIFY(!sideways->isVisible());
}

// A drop that makes a session run into the next one in its room says which.
void TestScheduleGrid::lengtheningSaysWhatItNowOverlaps()
{
    const Fixture& f = m_pWindow->f;
    // Puts the keynote, 11:00 to 12:00, into the room of the paper session. With 60 minutes each
    // the dropped talks run 580 to 640 and 640 to 700, so the session ends at 11:40 instead of
    // 10:30 and reaches 40 minutes into the keynote.
    DB()->m_Sessions.GetEntryByIndex(f.keynote)->m_Rooms = {f.roomA};
    m_pWindow->findChild<QSpinBox*>(QStringLiteral("m_SlotMinutesSpin"))->setValue(60);
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    DropEntries(f.papers, {"Third (Paper)", "Fourth (Paper)"});
    const QString dash(QChar(0x2013));
    QCOMPARE(m_pPrompts->Asked().at(0).text,
             "The session was lengthened by 70 minutes to hold its talks. It now overlaps:\n"
             "Room A, Main Hall is booked twice on Mon October 24 2011: \"Examples I\" 09:00" +
                 dash + "11:40 and \"Opening\" 11:00" + dash + "12:00");
}

// After an import the papers are no talks yet: the Schedule tab says how many and runs the Talks tab's transfer,
// with its question, from its own button.
void TestScheduleGrid::papersWithoutTalksAreOffered()
{
    auto* label = m_pWindow->findChild<QLabel*>(QStringLiteral("m_PapersWithoutTalkLabel"));
    auto* button = m_pWindow->findChild<QPushButton*>(QStringLiteral("m_TransferPapersButton"));
    QVERIFY(label && button);
    // The fixture holds a poster among its publications, but that is not counted as a paper, so
    // label and button start hidden.
    QVERIFY(!label->isVisible() && !button->isVisible());

    SciPerson ada("Ada", "", "Lovelace", "", "", "", "");
    const index_t author = DB()->m_People.AddEntry(ada);
    for (const char* title : {"On Engines", "On Notes"}) {
        Paper paper;
        paper.m_Title = title;
        paper.m_Authors = {author};
        DB()->m_Publications.AddEntry(paper);
    }
    // The papers were added directly to the database, so the window has to be told to read it
    // again before the label can count them.
    m_pWindow->UpdateUI();
    QCOMPARE(label->text(), QStringLiteral("2 papers have no talk yet"));
    QVERIFY(label->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Transfer all papers"));
    const int before = Unscheduled()->count();

    // Yes takes each paper's first author as the speaker, which the last check confirms by the
    // author's index.
    m_pPrompts->AnswerMessage(QMessageBox::Yes);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_pPrompts->Asked().at(0).text, QStringLiteral("Enter the first author as defaut speaker?"));
    QCOMPARE(Unscheduled()->count(), before + 2);
    QVERIFY(!Unscheduled()->findItems(QStringLiteral("On Engines (Paper)"), Qt::MatchExactly).isEmpty());
    QVERIFY(!label->isVisible() && !button->isVisible());
    QVERIFY(m_pWindow->isWindowModified());
    for (const Talk* t : DB()->m_Talks.Entries())
        if (t->m_Title == "On Notes")
            QCOMPARE(t->m_Speakers, std::vector<index_t>{author});
}

void TestScheduleGrid::bulkDropGivesSlotTimes()
{
    const Fixture& f = m_pWindow->f;
    auto* slot = m_pWindow->findChild<QSpinBox*>(QStringLiteral("m_SlotMinutesSpin"));
    QCOMPARE(slot->value(), 20); // the default
    auto* count = m_pWindow->findChild<QLabel*>(QStringLiteral("m_UnscheduledCount"));
    QCOMPARE(count->text(), QStringLiteral("4 unscheduled"));
    slot->setValue(30);

    // After the last talk (9:40), 30 minutes each; the session (to 10:30) grows by 10 minutes.
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    DropEntries(f.papers, {"Third (Paper)", "Fourth (Paper)"});
    QCOMPARE(m_pPrompts->Asked().at(0).text,
             QStringLiteral("The session was lengthened by 10 minutes to hold its talks."));
    const auto* ps = dynamic_cast<const PaperSession*>(SessionOf(DB(), f.papers));
    // The talks already there stay in front, and the dropped ones follow in the order of the list.
    // The third runs from 580 to 610 and the fourth from 610 to 640, each starting where the one
    // before ends.
    QCOMPARE(ps->m_Talks, std::vector<index_t>({f.t1, f.t2, f.t3, f.t4}));
    QCOMPARE(TalkOf(DB(), f.t3)->m_Start, 580);
    QCOMPARE(TalkOf(DB(), f.t3)->m_End, 610);
    QCOMPARE(TalkOf(DB(), f.t4)->m_Start, 610);
    QCOMPARE(TalkOf(DB(), f.t4)->m_End, 640);
    QCOMPARE(ps->m_End, 640);
    QCOMPARE(Block(f.papers)->Block().talks.size(), size_t(4));
    QCOMPARE(Block(f.papers)->sceneBoundingRect().bottom(), Layout().YOfMinute(640));
    QCOMPARE(count->text(), QStringLiteral("2 unscheduled"));
    QVERIFY(m_pWindow->isWindowModified());

    // The filter narrows the list; a poster goes into a poster session without times.
    auto* filter = m_pWindow->findChild<QLineEdit*>(QStringLiteral("m_UnscheduledFilter"));
    // Typed in capitals to show that case does not matter. Two entries are left, the invited talk
    // and the poster, and the filter keeps the poster, hence "1 of 2". After the drop the invited
    // talk remains but is filtered out, hence "0 of 1".
    QTest::keyClicks(filter, "POST");
    QCOMPARE(count->text(), QStringLiteral("1 of 2 unscheduled"));
    ShowDay(f.day2);
    DropEntries(f.posters, {"A Poster (Poster)"});
    QCOMPARE(dynamic_cast<const PosterSession*>(SessionOf(DB(), f.posters))->m_Posters, std::vector<index_t>{f.poster});
    QCOMPARE(count->text(), QStringLiteral("0 of 1 unscheduled"));
    // Escape empties the filter, as in the other lists.
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(count->text(), QStringLiteral("1 unscheduled"));

    // The slot length is remembered for the next window.
    FixtureWindow next;
    QCOMPARE(next.findChild<QSpinBox*>(QStringLiteral("m_SlotMinutesSpin"))->value(), 30);
}

void TestScheduleGrid::fillSelectedSession()
{
    const Fixture& f = m_pWindow->f;
    auto* fill = m_pWindow->findChild<QPushButton*>(QStringLiteral("m_FillSessionButton"));
    QCOMPARE(fill->text(), QStringLiteral("Fill selected session"));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, CentreOf(f.keynote));
    QVERIFY(Block(f.keynote)->isSelected());
    Select({"Invited One (Invited)"});
    QTest::mouseClick(fill, Qt::LeftButton);
    const auto* k = dynamic_cast<const Keynote*>(SessionOf(DB(), f.keynote));
    QCOMPARE(k->m_Talks, std::vector<index_t>{f.invited});
    // The keynote held no talk, so the first slot begins at the session's own start, 660, and ends
    // 20 minutes later by the default slot length.
    QCOMPARE(TalkOf(DB(), f.invited)->m_Start, 660);
    QCOMPARE(TalkOf(DB(), f.invited)->m_End, 680);
    QCOMPARE(k->m_End, 720); // it fits: no warning
    // The selection survives the redraw after the edit, so the button can fill the same session
    // again.
    QVERIFY(Block(f.keynote)->isSelected());
    QVERIFY(Unscheduled()->findItems("Invited One (Invited)", Qt::MatchExactly).isEmpty());
}

void TestScheduleGrid::conflictFramesFollowTheProblems()
{
    const Fixture& f = m_pWindow->f;
    // Reads the frame from the picture of the viewport, 2 pixels inside the block's left edge at
    // half its height. The colour is tested by limits and not by an exact value. The block must be
    // inside the visible area for the pixel to exist.
    const auto redAtLeftEdge = [this](index_t session) {
        const QRectF r = Block(session)->sceneBoundingRect();
        const QPoint p = At(QPointF(r.left() + 2, r.center().y()));
        const QColor c = View()->viewport()->grab().toImage().pixelColor(p);
        return c.red() > 180 && c.green() < 80 && c.blue() < 80;
    };
    for (const ScheduleBlockItem* item : View()->Scene()->Blocks())
        QVERIFY(item->Block().problems.isEmpty());
    QVERIFY(!redAtLeftEdge(f.papers));

    // The keynote dropped into Room A at 9:30 books the room twice.
    Drag(CentreOf(f.keynote), PointAt(f.roomA, 600));
    // The keynote was held at its middle, 690, and let go at 600, so it moved by -90 from 660 to
    // 570. It now runs until 630, fully inside the paper session's 540 to 630.
    QCOMPARE(SessionOf(DB(), f.keynote)->m_Start, 570);
    QCOMPARE(SessionOf(DB(), f.keynote)->m_Rooms, std::vector<index_t>{f.roomA});
    // The problems reach the blocks some time after the edit, so the first check waits. It looks
    // the block up again at every try. The checks after it need no wait, as the frames of both
    // sessions have come by then.
    QTRY_VERIFY(!Block(f.papers)->Block().problems.isEmpty());
    QVERIFY(!Block(f.keynote)->Block().problems.isEmpty());
    QVERIFY(Block(f.papers)->toolTip().startsWith("Paper Talks: Examples I\n"));
    QVERIFY(Block(f.papers)->toolTip().contains("Room A, Main Hall is booked twice"));
    QVERIFY(redAtLeftEdge(f.papers));
    QVERIFY(Block(f.lunch)->Block().problems.isEmpty());

    // Back to Room B at 11:00: the frames go.
    Drag(CentreOf(f.keynote), PointAt(f.roomB, 690));
    QCOMPARE(SessionOf(DB(), f.keynote)->m_Start, 660);
    QTRY_VERIFY(Block(f.papers)->Block().problems.isEmpty());
    QVERIFY(Block(f.keynote)->Block().problems.isEmpty());
    QCOMPARE(Block(f.papers)->toolTip(), QStringLiteral("Paper Talks: Examples I"));
    QVERIFY(!redAtLeftEdge(f.papers));
}

void TestScheduleGrid::undoOfAMove()
{
    const Fixture& f = m_pWindow->f;
    QVERIFY(!m_pWindow->History().CanUndo());
    const QPoint from = CentreOf(f.papers);
    Drag(from, from + QPoint(0, qRound(60 * Layout().metrics.pixelsPerMinute)));
    QCOMPARE(SessionOf(DB(), f.papers)->m_Start, 600);
    // Closes the step that the drag opened, so that the count below is settled. The drag consists
    // of four moves and a release but must leave a single step.
    m_pWindow->History().EndStep();
    // The whole drag is one step.
    QCOMPARE(m_pWindow->History().UndoCount(), size_t(1));

    QTest::mouseClick(m_pWindow->findChild<QPushButton*>(QStringLiteral("m_UndoButton")), Qt::LeftButton);
    QCOMPARE(SessionOf(DB(), f.papers)->m_Start, 540);
    QCOMPARE(TalkOf(DB(), f.t1)->m_Start, 540);
    // The one step led from the unmodified state set in init, so undoing it takes the window back
    // to unmodified as well.
    QVERIFY(!m_pWindow->isWindowModified());
    // The grid shows the restored database, on the same day.
    QCOMPARE(Layout().day, f.day1);
    QCOMPARE(Block(f.papers)->sceneBoundingRect().top(), Layout().YOfMinute(540));
    QCOMPARE(Block(f.papers)->Block().start, 540);
}

// The tab numbers follow the dates from 0: day 2 is tab 1, day 3 is tab 2 and day 4 is tab 3. In
// the key row the tab is used just to find the day for the checks. The new track on day 4 takes
// the name of the old one, unlike the track made for a new session.
void TestScheduleGrid::dayMoveBetweenTracks_data()
{
    QTest::addColumn<bool>("byKeys");    // Ctrl+Right, else a drop on the day's tab
    QTest::addColumn<int>("dayTab");     // the day bar's tab
    QTest::addColumn<QString>("answer"); // the track chosen; "-" cancels; empty: not asked
    QTest::addColumn<QString>("track");  // the track that holds it then; empty: it did not move

    QTest::newRow("Ctrl+Right: the next day's track of the same name") << true << 1 << ""
                                                                       << "Track A";
    QTest::newRow("dropped on the tab of the day after") << false << 1 << ""
                                                         << "Track A";
    QTest::newRow("a day without that track asks") << false << 2 << "Y"
                                                   << "Y";
    QTest::newRow("the question cancelled") << false << 2 << "-"
                                            << "";
    QTest::newRow("a day without tracks gets one") << false << 3 << ""
                                                   << "Track A";
}

void TestScheduleGrid::dayMoveBetweenTracks()
{
    QFETCH(bool, byKeys);
    QFETCH(int, dayTab);
    QFETCH(QString, answer);
    QFETCH(QString, track);
    const Fixture& f = m_pWindow->f;
    if (answer == "-")
        m_pPrompts->CancelItem();
    else if (!answer.isEmpty())
        m_pPrompts->AnswerItem(answer);

    if (byKeys) {
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, CentreOf(f.papers));
        QTest::keyClick(View(), Qt::Key_Right, Qt::ControlModifier);
    } else {
        // The tab lies outside the grid, so its centre is converted into the viewport's
        // coordinates, where it may be negative. All events still go to the viewport, as with a
        // real mouse whose button was pressed there.
        const QPoint tab = View()->viewport()->mapFromGlobal(DayBar()->mapToGlobal(DayBar()->tabRect(dayTab).center()));
        // While the block is over the tab, the tab shows that it would take it.
        QWidget* vp = View()->viewport();
        const QPoint from = CentreOf(f.papers);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        // A short move inside the grid starts the drag of the block before the mouse leaves for
        // the tab.
        QTest::mouseMove(vp, from + QPoint(0, 20));
        QTest::mouseMove(vp, tab);
        QCOMPARE(DayBar()->tabTextColor(dayTab), QColor(0x10, 0x80, 0x10));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, tab);
        // An invalid colour means the tab is back to its default, so the mark is gone after the
        // release.
        QVERIFY(!DayBar()->tabTextColor(dayTab).isValid());
    }
    const index_t day = DayBar()->tabData(dayTab).toUInt();
    const index_t holder = ScheduleEdits::TrackOfSessionOnDay(*DB(), f.papers, day);
    if (!answer.isEmpty()) {
        QCOMPARE(m_pPrompts->Asked().at(0).title, QStringLiteral("Select a Track"));
        QCOMPARE(m_pPrompts->Asked().at(0).items, QStringList({"X", "Y"}));
    }
    // A cancelled question must leave all as it was: no track on the target day, the old track on
    // day 1, the same day on screen and no modification.
    if (track.isEmpty()) {
        QCOMPARE(holder, index_t(0));
        QCOMPARE(ScheduleEdits::TrackOfSessionOnDay(*DB(), f.papers, f.day1), f.trackA);
        QCOMPARE(Layout().day, f.day1);
        QVERIFY(!m_pWindow->isWindowModified());
        return;
    }
    QVERIFY(holder != 0);
    QCOMPARE(QString::fromStdString(DB()->m_Tracks.GetEntryByIndex(holder)->m_Name), track);
    // The session has left its old track, so this was a move and not a second listing. The other
    // sessions of that track keep their order.
    QCOMPARE(ScheduleEdits::TrackOfSessionOnDay(*DB(), f.papers, f.day1), index_t(0));
    QCOMPARE(DB()->m_Tracks.GetEntryByIndex(f.trackA)->m_Sessions, std::vector<index_t>({f.keynote, f.lunch}));
    // Times and rooms stay; the grid follows the session to its day.
    QCOMPARE(SessionOf(DB(), f.papers)->m_Start, 540);
    QCOMPARE(Layout().day, day);
    QVERIFY(Block(f.papers) && Block(f.papers)->isSelected());
    QVERIFY(m_pWindow->isWindowModified());
}

void TestScheduleGrid::keysAndDoubleClick()
{
    const Fixture& f = m_pWindow->f;
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, CentreOf(f.papers));
    QTest::keyClick(View(), Qt::Key_Up);
    // An arrow key moves the session by 5 minutes together with its talks: 540 becomes 535, and
    // the second talk goes from 560 to 555. Two steps down then give 545, with the end at 635.
    QCOMPARE(SessionOf(DB(), f.papers)->m_Start, 535);
    QCOMPARE(TalkOf(DB(), f.t2)->m_Start, 555);
    QTest::keyClick(View(), Qt::Key_Down);
    QTest::keyClick(View(), Qt::Key_Down);
    QCOMPARE(SessionOf(DB(), f.papers)->m_Start, 545);
    QCOMPARE(SessionOf(DB(), f.papers)->m_End, 635);

    // Deleting a session its track holds is refused, as in the Sessions tab.
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    QTest::keyClick(View(), Qt::Key_Delete);
    QCOMPARE(m_pPrompts->Asked().at(0).text, QStringLiteral("Entry cannot be deleted, it is referenced once."));
    QVERIFY(SessionOf(DB(), f.papers));

    const double zoom = View()->Zoom();
    QTest::keyClick(View(), Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(View()->Zoom() > zoom);
    QTest::keyClick(View(), Qt::Key_Minus, Qt::ControlModifier);
    // Zooming in and out once must cancel out, which needs the two steps to be the inverse of each
    // other.
    QCOMPARE(View()->Zoom(), zoom);

    // A double-click shows the session in the Sessions tab.
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, CentreOf(f.keynote));
    auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("m_tabSessions"));
    QCOMPARE(m_pWindow->findChild<QElemList*>(QStringLiteral("m_SessionList"))->GetActiveIndex(), f.keynote);
}

// A database whose times lie near the ends of int loads; the Schedule tab draws its blocks at the day's edges
// (the sanitizer build aborts on any overflow on the way).
void TestScheduleGrid::extremeTimesStillDraw()
{
    // init has already loaded the ordinary conference, so the flag takes effect with the second
    // click below. That click builds a new database and writes the indices in f again.
    m_pWindow->f.extremeTimes = true;
    QTest::mouseClick(m_pWindow->findChild<QPushButton*>(QStringLiteral("m_GenDemoButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    const Fixture& f = m_pWindow->f;
    // Going to day 2 and back makes the tab lay out day 1 anew instead of showing what already
    // stood there.
    ShowDay(f.day2);
    ShowDay(f.day1);
    QCOMPARE(SessionOf(DB(), f.papers)->m_Start, std::numeric_limits<int>::min());
    const QRectF scene = View()->Scene()->sceneRect();
    for (index_t s : {f.papers, f.keynote, f.lunch}) {
        QVERIFY(Block(s));
        // The blocks are cut to the day's range, so even the session that spans the whole int
        // range stays inside the scene.
        QVERIFY(scene.contains(Block(s)->sceneBoundingRect()));
    }
    QVERIFY(!View()->viewport()->grab().toImage().isNull());

    // Dragging or nudging such a block moves nothing: a stored time outside the day does not move.
    const QPointF grip = Block(f.papers)->sceneBoundingRect().topLeft() + QPointF(30, 200);
    // Scrolls the block's grip into view, since Drag and the click below need it at a point of the
    // viewport.
    View()->centerOn(grip);
    Drag(At(grip), At(grip + QPointF(0, 96)));
    // The click selects the block, so the arrow keys that follow are aimed at it.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, At(grip));
    QTest::keyClick(View(), Qt::Key_Up);
    QTest::keyClick(View(), Qt::Key_Down);
    QCOMPARE(SessionOf(DB(), f.papers)->m_Start, std::numeric_limits<int>::min());
    QCOMPARE(SessionOf(DB(), f.papers)->m_End, std::numeric_limits<int>::max());
    QCOMPARE(TalkOf(DB(), f.t1)->m_Start, std::numeric_limits<int>::max());
}

// Supplies main with a QApplication and runs the private slots. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestScheduleGrid)
#include "tst_schedulegrid.moc"
