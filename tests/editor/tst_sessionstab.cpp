// The Sessions tab as a user works with it: creating each kind of session and seeing the frame take its shape,
// editing the fields (chair choices, capstone, type text), deleting, and the seven member lists with their
// candidates, their refusal when nothing is left, the widening of times and the refreshes they cause.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "UserInput.h"
#include "tabs/SessionsTab.h"

#include <QCheckBox>
#include <QListWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <memory>

namespace {

// Every widget that only some kinds of session show.
const QStringList kKindWidgets{
    "m_SessionTypeLabel",
    "m_SessionTypeEdit",
    "m_sessionKeynoteRadioButton",
    "m_sessionCapstoneRadioButton",
    "m_OrganizedSessionAbstractLabel",
    "m_OrganizedSessionAbstractEdit",
    "m_PaperSessionTalksLabel",
    "m_PaperSessionTalksList",
    "m_PosterSessionPostersLabel",
    "m_PosterSessionPostersList",
    "m_InvitedSessionTalksLabel",
    "m_InvitedSessionTalksList",
    "m_OrganizedSessionOrganizersLabel",
    "m_OrganizedSessionOrganizersList",
    "m_TutorialSessionTalksLabel",
    "m_TutorialSessionTalksList",
    "m_PanelSessionPanelistsLabel",
    "m_PanelSessionPanelistsList",
};

// Shown for every kind.
const QStringList kCommonWidgets{
    "m_SessionTitleEdit",     "m_SessionURLEdit",           "m_SessionStartTimeEdit", "m_SessionEndTimeEdit",
    "m_SessionChairComboBox", "m_SessionChairMailCheckBox", "m_SessionRoomsList",
};

// The returned index is how every other table refers to this person: in a session's chair, a
// talk's speakers, a poster's authors. Tests keep it, because a name may occur twice.
index_t AddPerson(ConferenceDB& db, const std::string& first, const std::string& last)
{
    // Only the names are filled in. The tab shows them in two forms: "Ann Adams" as a row of a
    // member list and "Adams, Ann" among the chair choices and person candidates.
    SciPerson p(first, "", last, "", "", "", "", {});
    return db.m_People.AddEntry(p);
}

// The room gets a name and no building, which is enough for the rooms list. rowsTellSessionsApart
// builds its room by hand because the tool tip there names the building too.
index_t AddRoom(ConferenceDB& db, const std::string& name)
{
    Room r;
    r.m_Name = name;
    return db.m_Rooms.AddEntry(r);
}

// Times are minutes since midnight, as in the sessions: 600 to 620 is shown as "10:00 - 10:20".
// The speakers appear in the candidate text of the add dialog, so a talk without speakers is
// offered as its title followed by " - ".
index_t AddPaperTalk(ConferenceDB& db, const std::string& title, int start, int end,
                     const std::vector<index_t>& speakers = {})
{
    PaperTalk t;
    t.m_Title = title;
    t.m_Start = start;
    t.m_End = end;
    t.m_Speakers = speakers;
    return db.m_Talks.AddEntry(t);
}

// Goes into the same table as the paper talks. The class of the entry is what separates the two,
// so the lists of paper sessions and those of keynotes and tutorials offer different talks from
// one table.
index_t AddInvitedTalk(ConferenceDB& db, const std::string& title, int start, int end,
                       const std::vector<index_t>& speakers = {})
{
    InvitedTalk t(title, speakers, start, end, "");
    return db.m_Talks.AddEntry(t);
}

// The authors matter for the candidate text only: with Bob Brown as author it reads "Elsewhere -
// Bob Brown", with an empty list just "Free - ". The row of a poster already in the session shows
// the title alone.
index_t AddPoster(ConferenceDB& db, const std::string& title, const std::vector<index_t>& authors)
{
    Poster p;
    p.m_Title = title;
    p.m_Authors = authors;
    return db.m_Publications.AddEntry(p);
}

// A template, so that the concrete class reaches AddEntry. With a plain Session parameter a
// Tutorial or Panel would be cut down to its base part, and the dynamic_casts in the tests would
// give null.
template <typename S> index_t AddSession(ConferenceDB& db, S s)
{
    return db.m_Sessions.AddEntry(s);
}

// The Sessions tab on a stand-in window that is shown, as a user sees it.
struct TabFixture
{
    // Declared before the tab pointer because the tab is built from the host's context and tab
    // widget. The fixture itself does not delete the tab.
    TabTestHost host;
    SessionsTab* tab;

    // The order matters: the tab must exist before the database is set and the window shown, and
    // the recorded calls are cleared last, so that a test starts with an empty call list. Without
    // an argument the tab works on an empty database.
    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>())
    {
        tab = new SessionsTab(host.Ctx(), host.Tabs());
        host.SetDB(std::move(db));
        // Visible() relies on isVisible(), which is true only when all parents of a widget are
        // shown as well. Without a shown window every widget would count as hidden.
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        // The page fills when first shown; the test looks at what comes after.
        host.calls.clear();
    }

    // The constructor takes the database away from the test, whose own pointer is empty
    // afterwards. From then on the data is reached through here.
    ConferenceDB& DB() { return *host.GetDB(); }
    // Looks a widget up by object name and class. A wrong name or a wrong class ends the program
    // with the name printed, since QVERIFY cannot be used in a function that returns a value and
    // the callers use the pointer without a check.
    template <typename W = QWidget> W* Get(const QString& name)
    {
        W* w = tab->findChild<W*>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }
    // A new driver is made on each call, so a test need not keep one across a refresh of the list.
    ElemListDriver Sessions() { return ElemListDriver(tab, "m_SessionList"); }
    ElemListDriver Members(const QString& name) { return ElemListDriver(Get<QElemList>(name)); }
    QLineEdit* Title() { return Get<QLineEdit>("m_SessionTitleEdit"); }
    QComboBox* Chair() { return Get<QComboBox>("m_SessionChairComboBox"); }
    // Keeps the order of the names passed in. Expected lists compared with the result must
    // therefore name their widgets in the order of kKindWidgets, or the comparison fails although
    // the same widgets are shown.
    QStringList Visible(const QStringList& names)
    {
        QStringList shown;
        for (const QString& n : names)
            if (Get(n)->isVisible())
                shown << n;
        return shown;
    }
    QStringList ChairTexts()
    {
        QStringList texts;
        for (int i = 0; i < Chair()->count(); ++i)
            texts << Chair()->itemText(i);
        return texts;
    }
    // Points at the stored session itself, not at a copy, so a test that compares before and after
    // an action has to copy the object first. It needs a current row, since an index that is not
    // in the table gives null.
    Session* Selected() { return DB().m_Sessions.GetEntryByIndex(Sessions().ActiveIndex()); }
};

// A database for the member lists: the session under test is selected by its row text.
struct MemberWorld
{
    // Tests move this into the fixture. The indices below stay usable after that, but changes made
    // through this pointer have to come before the move.
    std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>();
    // sam1 and sam2 have the same name and differ in their index alone, which makes them the case
    // for lookups by name.
    index_t ann, bob, sam1, sam2;
    index_t room1, room2;
    index_t freePaperTalk, heldPaperTalk;
    index_t keynoteTalk, tutorialTalk, freeInvitedTalk;
    index_t posterHere, posterElsewhere, posterFree;
    index_t paperSession, posterSession, keynote, tutorial, panel, organized;

    // People and rooms are added first, then talks and posters, then sessions, because each later
    // entry stores the indices of earlier ones.
    MemberWorld()
    {
        ConferenceDB& d = *db;
        ann = AddPerson(d, "Ann", "Adams");
        bob = AddPerson(d, "Bob", "Brown");
        sam1 = AddPerson(d, "Sam", "Same");
        sam2 = AddPerson(d, "Sam", "Same");
        room1 = AddRoom(d, "R1");
        room2 = AddRoom(d, "R2");
        // Lies within the 600 to 700 of the session "Papers" and belongs to no session, so it is
        // the one paper talk that can be offered there.
        freePaperTalk = AddPaperTalk(d, "Free paper", 600, 620, {ann});
        heldPaperTalk = AddPaperTalk(d, "Held paper", 620, 640, {bob});
        keynoteTalk = AddInvitedTalk(d, "In keynote", 540, 600, {ann, bob});
        tutorialTalk = AddInvitedTalk(d, "In tutorial", 700, 760);
        freeInvitedTalk = AddInvitedTalk(d, "Free invited", 800, 820, {bob});
        posterHere = AddPoster(d, "Here", {ann});
        posterElsewhere = AddPoster(d, "Elsewhere", {bob});
        // A poster without authors, to show the candidate text that ends after the dash.
        posterFree = AddPoster(d, "Free", {});

        PaperSession ps("Papers", 600, 700);
        ps.m_Rooms = {room1};
        paperSession = AddSession(d, ps);
        // This session exists to hold heldPaperTalk, which keeps that talk out of the candidates
        // of "Papers".
        PaperSession other("Other papers", 600, 700);
        other.m_Talks = {heldPaperTalk};
        AddSession(d, other);
        PosterSession pos("Posters", 0, 0);
        pos.m_Posters = {posterHere};
        posterSession = AddSession(d, pos);
        // Holds a poster in a second poster session. Unlike a paper talk, such a poster is still
        // offered to the first one.
        PosterSession pos2("More posters", 0, 0);
        pos2.m_Posters = {posterElsewhere};
        AddSession(d, pos2);
        Keynote k("Opening", 540, 600, false);
        k.m_Talks = {keynoteTalk};
        keynote = AddSession(d, k);
        Tutorial t("Learn", 700, 760, "");
        t.m_Talks = {tutorialTalk};
        // Bob is an organizer already, so the organizers offered for this tutorial are Ann and the
        // two Sams.
        t.m_Organizers = {bob};
        tutorial = AddSession(d, t);
        Panel p("Debate", 0, 0, "");
        p.m_Panelists = {ann};
        panel = AddSession(d, p);
        // An organized session that is neither a tutorial nor a panel. Its type text "Organized"
        // is what its row starts with: "Organized: BoF".
        organized = AddSession(d, OrganizedSession("BoF", 0, 0, "Organized", ""));
    }
};

// Builds the text the host records for a refresh with an index, so Call("UpdateSessionsUI", 3)
// gives "UpdateSessionsUI(3)". Needed where the index is known only while the test runs.
QString Call(const char* name, index_t arg)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(arg);
}

} // namespace

// Each test builds its own database and fixture, so none depends on what another left behind. A
// slot whose name ends in _data fills the table for the slot of the same name, which Qt Test then
// runs once per row.
class TestSessionsTab : public QObject
{
    Q_OBJECT

private slots:
    void pageAndEmptyState();
    void newSessionOfEachKind_data();
    void newSessionOfEachKind();
    void newSessionAborted();
    void typeAndTitleRenameTheRow();
    void rowsTellSessionsApart();
    void fieldsAreWrittenBack();
    void chairChoices();
    void capstoneStoredAndShownAgain();
    void deleteSessions();
    void memberRows();
    void addMember_data();
    void addMember();
    void removeMember_data();
    void removeMember();
    void noCandidateLeft_data();
    void noCandidateLeft();
    void addCancelled();
    void sameNameAddsTheFirstPerson();
    void talksWidenTimesOnly();
    void memberNamingNothingShowsNoRow();
    void refreshesBehindAnotherTab();
    void timeOutsideOneDay();
};

void TestSessionsTab::pageAndEmptyState()
{
    TabFixture f;
    QTabWidget* tabs = f.host.Tabs();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("m_tabSessions"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Sessions"));
    QVERIFY(f.tab->findChild<QFrame*>("m_SessionEditFrame"));
    QCOMPARE(f.Get<QLabel>("m_SessionEndTimeLabel")->text(), QStringLiteral("End"));
    QCOMPARE(f.Get<QCheckBox>("m_SessionChairMailCheckBox")->text(), QStringLiteral("Accepts Mail"));
    // The session list counts references and offers no Up/Down; the rooms list is sorted, without references.
    QVERIFY(f.Sessions().ButtonOf(ElemListDriver::DeleteUnreferenced));
    // The driver gives null for a button the list does not have, so this checks that it is absent
    // rather than disabled.
    QVERIFY(!f.Sessions().ButtonOf(ElemListDriver::Up));
    QVERIFY(f.Get<QElemList>("m_SessionRoomsList")->IsSorted());
    QVERIFY(!f.Get<QElemList>("m_SessionRoomsList")->HasReferences());
    QVERIFY(!f.Get<QElemList>("m_PaperSessionTalksList")->IsSorted());

    // Nothing selected: every edit disabled and empty, only the session list usable.
    QCOMPARE(f.Sessions().Texts(), QStringList());
    // With no session selected there is no kind to show, so all widgets that depend on the kind
    // are hidden. The common ones stay in place but are disabled.
    QCOMPARE(f.Visible(kKindWidgets), QStringList());
    for (const QString& name : kCommonWidgets)
        QVERIFY2(!f.Get(name)->isEnabled(), qPrintable(name));
    QVERIFY(f.Get<QElemList>("m_SessionList")->isEnabled());
    // The box is entirely empty here. "None" is a choice for a selected session and is not offered
    // without one.
    QCOMPARE(f.Chair()->count(), 0);
    QCOMPARE(f.Get<QTimeEdit>("m_SessionStartTimeEdit")->time(), QTime(0, 0));
    // Filling the page sets values in the edits. That must not count as a change by the user, or
    // merely opening a database would ask for saving.
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestSessionsTab::newSessionOfEachKind_data()
{
    QTest::addColumn<QString>("button");
    // The value of the database's mail setting, which a new session takes over for its chair. The
    // rows alternate between true and false, so a fixed default would fail in some of them.
    QTest::addColumn<bool>("mails");
    // The class tag and the start of the row are separate columns because they can differ: the
    // class "OrganizedSession" gives the row "Organized: New", and "Session" gives "Unknown: New".
    QTest::addColumn<QString>("classTag");
    QTest::addColumn<QString>("row");
    // Must follow the order of kKindWidgets, since Visible() returns the names in that order.
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("paper") << "Paper Session" << true << "PaperSession"
                           << "PaperSession: New" << QStringList{"m_PaperSessionTalksLabel", "m_PaperSessionTalksList"};
    QTest::newRow("poster") << "Poster Session" << false << "PosterSession"
                            << "PosterSession: New"
                            << QStringList{"m_PosterSessionPostersLabel", "m_PosterSessionPostersList"};
    QTest::newRow("keynote") << "Keynote/Capstone" << true << "Keynote/Capstone"
                             << "Keynote/Capstone: New"
                             << QStringList{"m_sessionKeynoteRadioButton", "m_sessionCapstoneRadioButton",
                                            "m_InvitedSessionTalksLabel", "m_InvitedSessionTalksList"};
    QTest::newRow("tutorial") << "Tutorial" << false << "Tutorial"
                              << "Tutorial: New"
                              << QStringList{"m_OrganizedSessionAbstractLabel",   "m_OrganizedSessionAbstractEdit",
                                             "m_OrganizedSessionOrganizersLabel", "m_OrganizedSessionOrganizersList",
                                             "m_TutorialSessionTalksLabel",       "m_TutorialSessionTalksList"};
    // A panel shares the abstract and the organizers with a tutorial but shows panelists where the
    // tutorial shows talks.
    QTest::newRow("panel") << "Panel" << true << "Panel"
                           << "Panel: New"
                           << QStringList{"m_OrganizedSessionAbstractLabel",   "m_OrganizedSessionAbstractEdit",
                                          "m_OrganizedSessionOrganizersLabel", "m_OrganizedSessionOrganizersList",
                                          "m_PanelSessionPanelistsLabel",      "m_PanelSessionPanelistsList"};
    QTest::newRow("organized") << "Organized" << false << "OrganizedSession"
                               << "Organized: New"
                               << QStringList{"m_SessionTypeLabel",
                                              "m_SessionTypeEdit",
                                              "m_OrganizedSessionAbstractLabel",
                                              "m_OrganizedSessionAbstractEdit",
                                              "m_OrganizedSessionOrganizersLabel",
                                              "m_OrganizedSessionOrganizersList"};
    // The plain session has a type the user can edit. It starts as "Unknown", which is why the row
    // does not begin with the class name.
    QTest::newRow("other") << "Other" << true << "Session"
                           << "Unknown: New" << QStringList{"m_SessionTypeLabel", "m_SessionTypeEdit"};
}

void TestSessionsTab::newSessionOfEachKind()
{
    QFETCH(QString, button);
    QFETCH(bool, mails);
    QFETCH(QString, classTag);
    QFETCH(QString, row);
    QFETCH(QStringList, shown);

    auto db = std::make_unique<ConferenceDB>();
    db->m_bSessionMails = mails;
    AddPerson(*db, "Zoe", "Zed");
    AddPerson(*db, "Al", "Ace");
    // Takes the first index, so the new session gets index 2, the number expected in the refresh
    // call below. It also provides a session of another shape to go back to at the end.
    AddSession(*db, Session("Lunch", 720, 780, "Break"));
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    // The answer has to be queued before the click, because the click opens the question and does
    // not return until it is answered.
    prompts.AnswerMessage(button);
    f.Sessions().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());

    const PromptRecord& question = prompts.Asked().at(0);
    QCOMPARE(question.parent, nullptr);
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.title, QStringLiteral("Session type"));
    // One introductory line, an empty one and seven lines for the kinds, the last of them at
    // position 8.
    QCOMPARE(question.text.split('\n').size(), 9);
    QCOMPARE(question.text.split('\n').at(1), QString());
    QCOMPARE(question.text.split('\n').at(8),
             QStringLiteral("Other (Session): A general session (e.g. Break, Social Event)"));
    QCOMPARE(question.buttons, (QStringList{"Paper Session", "Poster Session", "Keynote/Capstone", "Tutorial", "Panel",
                                            "Organized", "Other", "Abort"}));
    // The whole list is compared, so a refresh too many fails as well. A new session has no
    // members yet, and neither people nor talks nor rooms are refreshed for it.
    QCOMPARE(f.host.calls, (QStringList{"UpdateSessionsUI(2)", "conferenceDataChanged()"}));
    QVERIFY(f.host.Ctx().IsModified());

    const Session* s = f.DB().m_Sessions.GetEntryByIndex(2);
    QVERIFY(s);
    // Asks the object for its class, which shows that the right type was created and not just a
    // session with a matching title.
    QCOMPARE(QString::fromStdString(s->GetClassNameViaObject()), classTag);
    QCOMPARE(s->m_Title, std::string("New"));
    QCOMPARE(s->m_bChairAcceptsMail, mails);
    // The refresh was given the new index, which makes the new row the current one without a click
    // by the user.
    QCOMPARE(f.Sessions().Current(), row);
    QCOMPARE(f.Sessions().Texts().size(), 2);

    // The frame shows the new session in the shape of its kind.
    QCOMPARE(f.Visible(kKindWidgets), shown);
    QCOMPARE(f.Visible(kCommonWidgets), kCommonWidgets);
    // Being visible is not enough: the edits were disabled while nothing was selected, so it is
    // checked that each shown one can be used.
    for (const QString& name : kCommonWidgets + shown)
        QVERIFY2(f.Get(name)->isEnabled(), qPrintable(name));
    QCOMPARE(f.Title()->text(), QStringLiteral("New"));
    QCOMPARE(f.Get<QTimeEdit>("m_SessionStartTimeEdit")->time(), QTime(0, 0));
    QCOMPARE(f.Get<QTimeEdit>("m_SessionEndTimeEdit")->time(), QTime(0, 0));
    // Sorted by the text with the last name first, although Zoe was added before Al. "None"
    // follows after all people.
    QCOMPARE(f.ChairTexts(), (QStringList{"Ace, Al", "Zed, Zoe", "None"}));
    QCOMPARE(f.Chair()->currentText(), QStringLiteral("None"));
    QCOMPARE(f.Get<QCheckBox>("m_SessionChairMailCheckBox")->isChecked(), mails);
    // A new session of this kind starts as a keynote, and the user switches it to a capstone.
    if (shown.contains("m_sessionKeynoteRadioButton"))
        QVERIFY(f.Get<QRadioButton>("m_sessionKeynoteRadioButton")->isChecked());
    if (shown.contains("m_SessionTypeEdit"))
        QCOMPARE(f.Get<QLineEdit>("m_SessionTypeEdit")->text(), QString::fromStdString(s->m_Type));

    // Back to the plain session: its shape again.
    f.Sessions().Select("Break: Lunch");
    // Going from any kind to the plain session has to hide the widgets of the kind before, not
    // only show its own two.
    QCOMPARE(f.Visible(kKindWidgets), (QStringList{"m_SessionTypeLabel", "m_SessionTypeEdit"}));
    QCOMPARE(f.Get<QLineEdit>("m_SessionTypeEdit")->text(), QStringLiteral("Break"));
    // 720 minutes are 12:00. The new session showed 0:00, so this value must have come from the
    // selected session.
    QCOMPARE(f.Get<QTimeEdit>("m_SessionStartTimeEdit")->time(), QTime(12, 0));
}

// Abort must stop before anything is stored: no entry, no refresh and no modified mark. The frame
// stays disabled since there is still nothing to edit.
void TestSessionsTab::newSessionAborted()
{
    TabFixture f;
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Abort);
    f.Sessions().Click(ElemListDriver::Add);
    QCOMPARE(f.DB().m_Sessions.GetEntryCount(), size_t(0));
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
    QVERIFY(!f.Title()->isEnabled());
}

void TestSessionsTab::typeAndTitleRenameTheRow()
{
    auto db = std::make_unique<ConferenceDB>();
    // Given the type "Unknown" so that its row sorts after "PaperSession: Zeta". Typing "Break"
    // then moves the row to the front.
    const index_t other = AddSession(*db, Session("New", 0, 0, "Unknown"));
    AddSession(*db, PaperSession("Zeta", 0, 0));
    TabFixture f(std::move(db));
    f.Sessions().Select("Unknown: New");

    QLineEdit* type = f.Get<QLineEdit>("m_SessionTypeEdit");
    QCOMPARE(type->text(), QStringLiteral("Unknown"));
    // With all text selected, the first key replaces the old type instead of adding to it.
    type->selectAll();
    QTest::keyClicks(type, "Break");
    QCOMPARE(f.Sessions().Texts(), (QStringList{"Break: New", "PaperSession: Zeta"}));
    // The row was renamed and moved with the keys, so this checks that the selection follows the
    // session and not the position in the list.
    QCOMPARE(f.Sessions().ActiveIndex(), other);
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(other)->m_Type, std::string("Break"));
    QVERIFY(f.host.Ctx().IsModified());

    // Every keystroke writes the frame back and refreshes in this order.
    f.host.calls.clear();
    f.Title()->selectAll();
    TypeText(f.Title(), QString::fromUtf8("Café"));
    // The people and tracks are refreshed with 0 and the sessions with the edited session's own
    // index, which keeps it the current one while the user types.
    QStringList perKey{"UpdatePeopleUI(0)", "UpdateTracksUI(0)", Call("UpdateSessionsUI", other),
                       "conferenceDataChanged()"};
    // "Café" takes four keys, so the group of four calls appears four times.
    QCOMPARE(f.host.calls, perKey + perKey + perKey + perKey);
    // Titles are stored as UTF-8: the last letter is the two bytes C3 A9, so four typed letters
    // make five bytes.
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(other)->m_Title, std::string("Caf\xc3\xa9"));
    QCOMPARE(f.Sessions().Texts(), (QStringList{QString::fromUtf8("Break: Café"), "PaperSession: Zeta"}));
    QCOMPARE(f.Title()->text(), QString::fromUtf8("Café"));
}

// Sessions of one title ("New" many times over) are told apart by their rows' tool tips: day, time and rooms,
// which the filter matches too; a time typed into the frame shows in the tool tip at once.
void TestSessionsTab::rowsTellSessionsApart()
{
    auto db = std::make_unique<ConferenceDB>();
    Building hall("Hall", {0.0, 0.0}, {Floorplan("G", "g.png", 0.1f)});
    // The room below is built from the stored building, not the local one, so that it can refer to
    // the entry in the table. The tool tip needs that link to show "Room 4, Hall".
    const index_t b = db->m_Buildings.AddEntry(hall);
    Room r4("Room 4", 0, *db->m_Buildings.GetEntryByIndex(b), 0, 0), r5("Room 5", 0, hall, 0, 0);
    const index_t room4 = db->m_Rooms.AddEntry(r4);
    // Both have the same title and so the same row text. 840 to 920 is 14:00 to 15:20, and 540 to
    // 600 is 9:00 to 10:00.
    PaperSession one("New", 840, 920), two("New", 540, 600);
    one.m_Rooms = {room4};
    const index_t first = AddSession(*db, one);
    AddSession(*db, two);
    Track track("T", {first});
    // The date reaches a session through the day's tracks: this day holds the track, and the track
    // holds only the first session. The second session is in no track and is therefore on no day.
    WorkDay day(24, 10, 2011, {db->m_Tracks.AddEntry(track)});
    db->m_Days.AddEntry(day);
    TabFixture f(std::move(db));

    QListWidget* rows = f.Sessions().Widget();
    QCOMPARE(rows->count(), 2);
    // The times are joined by an en dash, not by a hyphen, and a comparison with "-" would fail.
    const QString dash(QChar(0x2013));
    // Rows with equal text keep the order in which the sessions were added: the one at 14:00
    // stands before the one at 9:00.
    QCOMPARE(rows->item(0)->toolTip(), "Mon October 24 2011\n14:00" + dash + "15:20\nRoom 4, Hall");
    QCOMPARE(rows->item(1)->toolTip(), "On no day\n09:00" + dash + "10:00\nNo room");

    // Both rows match this text. The index check that follows makes sure the first of them was
    // taken before its time is edited.
    f.Sessions().Select("PaperSession: New");
    QCOMPARE(f.Sessions().ActiveIndex(), first);
    // Setting the time in code raises the same change signal as an edit by the user, so the value
    // is stored and the tool tip rebuilt.
    f.Get<QTimeEdit>("m_SessionStartTimeEdit")->setTime(QTime(14, 30));
    QCOMPARE(rows->item(0)->toolTip(), "Mon October 24 2011\n14:30" + dash + "15:20\nRoom 4, Hall");

    auto* filter = f.Sessions().List()->findChild<QLineEdit*>(QStringLiteral("m_FilterEdit"));
    QVERIFY(filter);
    // Neither row text contains "room 4". The row that stays can only have matched by its tool
    // tip, and the lower case shows that the filter ignores case.
    QTest::keyClicks(filter, "room 4");
    QCOMPARE(f.Sessions().Texts(), QStringList{"PaperSession: New"});
    QCOMPARE(f.Sessions().ActiveIndex(), first);
}

void TestSessionsTab::fieldsAreWrittenBack()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t t = AddSession(*db, Tutorial("T", 0, 0, "old"));
    TabFixture f(std::move(db));
    // Points into the table. The edits below are written into this same object, so the pointer can
    // be read after them without fetching the session again.
    auto* tutorial = dynamic_cast<Tutorial*>(f.DB().m_Sessions.GetEntryByIndex(t));
    QCOMPARE(f.Get<QPlainTextEdit>("m_OrganizedSessionAbstractEdit")->toPlainText(), QStringLiteral("old"));

    // 9:15 is stored as 9 * 60 + 15 = 555 minutes, and the 8:05 of the next line as 485, an end
    // before the start.
    f.Get<QTimeEdit>("m_SessionStartTimeEdit")->setTime(QTime(9, 15));
    f.Get<QTimeEdit>("m_SessionEndTimeEdit")->setTime(QTime(8, 5)); // not checked against the start
    QTest::keyClicks(f.Get<QLineEdit>("m_SessionURLEdit"), "http://x");
    // One click turns the box on, so the check further down also tells that the flag was off at
    // first.
    QTest::mouseClick(f.Get<QCheckBox>("m_SessionChairMailCheckBox"), Qt::LeftButton);
    QPlainTextEdit* abstract = f.Get<QPlainTextEdit>("m_OrganizedSessionAbstractEdit");
    abstract->selectAll();
    QTest::keyClicks(abstract, "Line");
    // The Return key becomes a line feed in the stored abstract, giving "Line\ntwo".
    QTest::keyClick(abstract, Qt::Key_Return);
    QTest::keyClicks(abstract, "two");

    QCOMPARE(tutorial->m_Start, 555);
    QCOMPARE(tutorial->m_End, 485);
    QCOMPARE(tutorial->m_URL, std::string("http://x"));
    QVERIFY(tutorial->m_bChairAcceptsMail);
    QCOMPARE(tutorial->m_Abstract, std::string("Line\ntwo"));
    QCOMPARE(tutorial->m_Type, std::string("Tutorial")); // the fixed kinds keep their type text
    QVERIFY(f.host.Ctx().IsModified());
}

void TestSessionsTab::chairChoices()
{
    auto db = std::make_unique<ConferenceDB>();
    // The people are added in an order that differs from the sorted one, and one of them in lower
    // case, so that neither the order of the table nor a sort that ignores case would pass.
    const index_t zed = AddPerson(*db, "Zoe", "Zed");
    const index_t same1 = AddPerson(*db, "Sam", "Same");
    const index_t lower = AddPerson(*db, "ann", "adams");
    const index_t same2 = AddPerson(*db, "Sam", "Same");
    PaperSession chaired("Chaired", 0, 0);
    // The chair is the second of two people with one name. A lookup by text would find the first,
    // so the choice has to be matched by index.
    chaired.m_Chair = same2;
    const index_t a = AddSession(*db, chaired);
    const index_t b = AddSession(*db, PaperSession("Plain", 0, 0));
    TabFixture f(std::move(db));

    // Sorted by character code (capitals first), duplicates each with their own person, "None" last.
    f.Sessions().Select("PaperSession: Chaired");
    QCOMPARE(f.ChairTexts(), (QStringList{"Same, Sam", "Same, Sam", "Zed, Zoe", "adams, ann", "None"}));
    // Each item carries the index of its person, and "None" carries 0, the value that stands for
    // no chair in the session.
    const QList<uint> data{f.Chair()->itemData(0).toUInt(), f.Chair()->itemData(1).toUInt(),
                           f.Chair()->itemData(2).toUInt(), f.Chair()->itemData(3).toUInt(),
                           f.Chair()->itemData(4).toUInt()};
    QCOMPARE(data, (QList<uint>{same1, same2, zed, lower, 0}));
    QCOMPARE(f.Chair()->currentIndex(), 1); // the second "Same, Sam" is the chair

    // Choosing the first duplicate stores that person, and the people list is refreshed for its marking.
    f.host.calls.clear();
    // Position 0 is the other "Same, Sam". The text in the box stays the same, yet the stored
    // index must change from same2 to same1.
    f.Chair()->setCurrentIndex(0);
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(a)->m_Chair, same1);
    // Only the first call is compared here, as this step is about the refresh of the people.
    QCOMPARE(f.host.calls.mid(0, 1), QStringList{"UpdatePeopleUI(0)"});
    f.Chair()->setCurrentIndex(4);
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(a)->m_Chair, index_t(0));
    f.Chair()->setCurrentIndex(3);
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(a)->m_Chair, lower);

    // Each session shows its own chair.
    f.Sessions().Select("PaperSession: Plain");
    QCOMPARE(f.Chair()->currentText(), QStringLiteral("None"));
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(b)->m_Chair, index_t(0));
    f.Sessions().Select("PaperSession: Chaired");
    // The chair chosen last for this session was "adams, ann" at position 3. It must not have been
    // replaced while "Plain" was shown with "None".
    QCOMPARE(f.Chair()->currentIndex(), 3);

    // A person added elsewhere appears when the People tab asks for the choices again; the chair stays.
    AddPerson(f.DB(), "Bea", "Berg");
    // The chair choices above left the database marked as modified. Clearing the mark lets the
    // last check of this step show that refilling the box does not set it again.
    f.host.Ctx().SetModifyState(false);
    f.host.Ctx().SessionsFillChairCB();
    QCOMPARE(f.ChairTexts(), (QStringList{"Berg, Bea", "Same, Sam", "Same, Sam", "Zed, Zoe", "adams, ann", "None"}));
    // "Berg, Bea" now sorts first and moves every other item down by one. The chair is kept by
    // person, so the current position goes from 3 to 4 and the stored index does not change.
    QCOMPARE(f.Chair()->currentText(), QStringLiteral("adams, ann"));
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(a)->m_Chair, lower);
    QVERIFY(!f.host.Ctx().IsModified());

    // An item whose person is gone (removed before the choices were refilled) stores no chair.
    const index_t bea = f.Chair()->itemData(0).toUInt();
    // The person is removed from the table while the box still lists her, so the item's index
    // names nobody when it is chosen in the next step.
    f.DB().m_People.RemoveEntry(bea);
    f.Chair()->setCurrentIndex(0);
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(a)->m_Chair, index_t(0));
}

void TestSessionsTab::capstoneStoredAndShownAgain()
{
    auto db = std::make_unique<ConferenceDB>();
    // The last argument is the capstone flag. It starts as false, so the click below has something
    // to change.
    const index_t k = AddSession(*db, Keynote("Close", 0, 0, false));
    AddSession(*db, PaperSession("Other", 0, 0));
    TabFixture f(std::move(db));
    f.Sessions().Select("Keynote/Capstone: Close");
    auto* keynote = dynamic_cast<Keynote*>(f.DB().m_Sessions.GetEntryByIndex(k));

    QTest::mouseClick(f.Get<QRadioButton>("m_sessionCapstoneRadioButton"), Qt::LeftButton);
    QVERIFY(keynote->m_bCapstone);
    // The session's own type now says "Capstone", while the row text stays "Keynote/Capstone:
    // Close", and the selections below still find it by that text.
    QCOMPARE(keynote->GetSessionType(), std::string("Capstone"));
    QVERIFY(f.host.Ctx().IsModified());

    // Leaving the session and coming back makes the frame load from the stored object again, so
    // the buttons are tested against the data and not against their state after the click.
    f.Sessions().Select("PaperSession: Other");
    f.Sessions().Select("Keynote/Capstone: Close");
    QVERIFY(f.Get<QRadioButton>("m_sessionCapstoneRadioButton")->isChecked());
    QVERIFY(!f.Get<QRadioButton>("m_sessionKeynoteRadioButton")->isChecked());

    // Goes back the other way, since storing only the switch to capstone would pass everything
    // above.
    QTest::mouseClick(f.Get<QRadioButton>("m_sessionKeynoteRadioButton"), Qt::LeftButton);
    QVERIFY(!keynote->m_bCapstone);
}

void TestSessionsTab::deleteSessions()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t held = AddSession(*db, PaperSession("Held", 0, 0));
    const index_t loose = AddSession(*db, PaperSession("Loose", 0, 0));
    AddSession(*db, Session("Break", 0, 0, "Unknown"));
    // A track that names a session counts as a reference to it, and this is what protects "Held"
    // from being deleted. The other two sessions are in no track.
    Track track("T", {held});
    db->m_Tracks.AddEntry(track);
    TabFixture f(std::move(db));
    QCOMPARE(f.Sessions().Referenced(), QStringList{"PaperSession: Held"});

    // A session a track holds is refused by the list; nothing changes.
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Sessions().Select("PaperSession: Held");
    f.Sessions().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Entry cannot be deleted, it is referenced once."});
    QCOMPARE(prompts.Asked().at(0).buttons, QStringList{"OK"}); // no replace offered
    // All three sessions are still there, and the missing modified mark shows that the refusal
    // came before any change.
    QCOMPARE(f.DB().m_Sessions.GetEntryCount(), size_t(3));
    QVERIFY(!f.host.Ctx().IsModified());

    f.Sessions().Select("PaperSession: Loose");
    f.host.calls.clear();
    f.Sessions().Click(ElemListDriver::Delete);
    // The deleted session may have named people, talks, posters and rooms, so their lists are
    // refreshed after the session list, each without a particular entry to select. The tracks are
    // not in the list, as a session in a track cannot be deleted.
    QCOMPARE(f.host.calls, (QStringList{"UpdateSessionsUI(0)", "UpdatePeopleUI(0)", "UpdateTalksUI(0)",
                                        "UpdatePublicationUI()", "UpdateRoomsUI()", "conferenceDataChanged()"}));
    // An index whose entry was removed gives null. The other sessions keep their indices.
    QVERIFY(!f.DB().m_Sessions.GetEntryByIndex(loose));
    // After the delete the selection goes to a row that still exists, here the one above, so the
    // frame does not stay on the removed session.
    QCOMPARE(f.Sessions().Current(), QStringLiteral("PaperSession: Held"));
    QVERIFY(f.host.Ctx().IsModified());

    // Removes the sessions that no track names, which is now just the one titled "Break". "Held"
    // stays because of its reference.
    f.Sessions().Click(ElemListDriver::DeleteUnreferenced);
    QCOMPARE(f.Sessions().Texts(), QStringList{"PaperSession: Held"});
    QCOMPARE(f.DB().m_Sessions.GetEntryCount(), size_t(1));
}

void TestSessionsTab::memberRows()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t ann = AddPerson(*db, "Ann", "Adams");
    Paper paper;
    paper.m_Title = "From the paper";
    const index_t pub = db->m_Publications.AddEntry(paper);
    // The talk has no title of its own, so its row has to show that of its paper. 545 and 1439 are
    // 9:05 and 23:59, which covers a minute below ten and the last minute of a day.
    PaperTalk untitled("", 545, 1439, paper);
    const index_t fromPaper = db->m_Talks.AddEntry(untitled);
    const index_t own = AddPaperTalk(*db, "Own", 0, 65);
    // A check of the setup: the title in the row can be found only if the talk refers to the
    // stored paper.
    QCOMPARE(dynamic_cast<PaperTalk*>(db->m_Talks.GetEntryByIndex(fromPaper))->m_Paper, pub);
    PaperSession ps("P", 0, 0);
    // "Own" was added after the other talk but is named first here. The talks list must follow
    // this order and not that of the table.
    ps.m_Talks = {own, fromPaper};
    // Stored as Zulu, then Alpha, while the rooms list shows them sorted.
    ps.m_Rooms = {AddRoom(*db, "Zulu"), AddRoom(*db, "Alpha")};
    AddSession(*db, ps);
    Panel panel("Q", 0, 0, "");
    panel.m_Organizers = {ann};
    // The same person twice. The list shows a row for each stored index and does not merge equal
    // ones.
    panel.m_Panelists = {ann, ann};
    AddSession(*db, panel);
    TabFixture f(std::move(db));

    f.Sessions().Select("PaperSession: P");
    // Talks in stored order, "H:mm" times; rooms sorted.
    QCOMPARE(f.Members("m_PaperSessionTalksList").Texts(),
             (QStringList{"Own - 0:00 - 1:05", "From the paper - 9:05 - 23:59"}));
    QCOMPARE(f.Members("m_SessionRoomsList").Texts(), (QStringList{"Alpha", "Zulu"}));

    f.Sessions().Select("Panel: Q");
    QCOMPARE(f.Members("m_OrganizedSessionOrganizersList").Texts(), QStringList{"Ann Adams"});
    QCOMPARE(f.Members("m_PanelSessionPanelistsList").Texts(), (QStringList{"Ann Adams", "Ann Adams"}));
    // The panel has no rooms, so the two rows of the session shown before must be gone.
    QCOMPARE(f.Members("m_SessionRoomsList").Texts(), QStringList());
}

// Each list with its candidates: the session, the list, what the dialog shows, the choice and the refreshes.
void TestSessionsTab::addMember_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("choice");
    // Talks, posters and people are appended, so the new row comes last even where its text or
    // time would sort before the old one.
    QTest::addColumn<QStringList>("rows"); // the list's rows afterwards
    QTest::addColumn<QString>("otherRefresh");
    // True for the lists of talks, where UpdateStartEnd is called before the other refreshes. It
    // tells that the call is made, not that the times change: "Free paper" at 600 to 620 already
    // fits into a session from 600 to 700.
    QTest::addColumn<bool>("widens");

    // R1 is in the session already, which leaves R2 as the only candidate.
    QTest::newRow("rooms") << "PaperSession: Papers"
                           << "m_SessionRoomsList"
                           << "Select Room"
                           << "Available rooms:" << QStringList{"R2"} << "R2" << QStringList{"R1", "R2"}
                           << "UpdateRoomsUI()" << false;
    // A paper talk in another session is not offered.
    QTest::newRow("paper talks") << "PaperSession: Papers"
                                 << "m_PaperSessionTalksList"
                                 << "Select Talk"
                                 << "Available paper talks:" << QStringList{"Free paper - Ann Adams"}
                                 << "Free paper - Ann Adams" << QStringList{"Free paper - 10:00 - 10:20"}
                                 << "UpdateTalksUI(0)" << true;
    // A poster of another poster session is offered again.
    QTest::newRow("posters") << "PosterSession: Posters"
                             << "m_PosterSessionPostersList"
                             << "Select Poster"
                             << "Available posters:" << QStringList{"Elsewhere - Bob Brown", "Free - "}
                             << "Elsewhere - Bob Brown" << QStringList{"Here", "Elsewhere"} << "UpdatePublicationUI()"
                             << false;
    // Invited talks in a keynote or a tutorial are not offered to a keynote.
    QTest::newRow("invited talks") << "Keynote/Capstone: Opening"
                                   << "m_InvitedSessionTalksList"
                                   << "Select Talk"
                                   << "Available invited talks:" << QStringList{"Free invited - Bob Brown"}
                                   << "Free invited - Bob Brown"
                                   << QStringList{"In keynote - 9:00 - 10:00", "Free invited - 13:20 - 13:40"}
                                   << "UpdateTalksUI(0)" << true;
    // A tutorial is offered the talk of a keynote, but not its own.
    QTest::newRow("tutorial talks") << "Tutorial: Learn"
                                    << "m_TutorialSessionTalksList"
                                    << "Select Talk"
                                    << "Available invited talks:"
                                    << QStringList{"Free invited - Bob Brown", "In keynote - Ann Adams, and Bob Brown"}
                                    << "In keynote - Ann Adams, and Bob Brown"
                                    << QStringList{"In tutorial - 11:40 - 12:40", "In keynote - 9:00 - 10:00"}
                                    << "UpdateTalksUI(0)" << true;
    // Bob is missing from the candidates because he organizes this tutorial. Both people named
    // "Same, Sam" are offered, since each is an entry of its own.
    QTest::newRow("organizers") << "Tutorial: Learn"
                                << "m_OrganizedSessionOrganizersList"
                                << "Select Organizer"
                                << "Available Organizers:" << QStringList{"Adams, Ann", "Same, Sam", "Same, Sam"}
                                << "Adams, Ann" << QStringList{"Bob Brown", "Ann Adams"} << "UpdatePeopleUI(0)"
                                << false;
    // The same list in a session that has no organizers yet, so all four people are offered. This
    // also covers the class that is neither tutorial nor panel.
    QTest::newRow("organizers of a plain organized session")
        << "Organized: BoF"
        << "m_OrganizedSessionOrganizersList"
        << "Select Organizer"
        << "Available Organizers:" << QStringList{"Adams, Ann", "Brown, Bob", "Same, Sam", "Same, Sam"} << "Brown, Bob"
        << QStringList{"Bob Brown"} << "UpdatePeopleUI(0)" << false;
    // Ann is a panelist already and is left out. The dialog title has a small "p" here, unlike the
    // one for organizers, and is compared letter by letter.
    QTest::newRow("panelists") << "Panel: Debate"
                               << "m_PanelSessionPanelistsList"
                               << "Select panelist"
                               << "Available panelists:" << QStringList{"Brown, Bob", "Same, Sam", "Same, Sam"}
                               << "Brown, Bob" << QStringList{"Ann Adams", "Bob Brown"} << "UpdatePeopleUI(0)" << false;
}

void TestSessionsTab::addMember()
{
    QFETCH(QString, session);
    QFETCH(QString, list);
    QFETCH(QString, title);
    QFETCH(QString, label);
    QFETCH(QStringList, offered);
    QFETCH(QString, choice);
    QFETCH(QStringList, rows);
    QFETCH(QString, otherRefresh);
    QFETCH(bool, widens);

    // The database is handed to the fixture in the next line, so each data row works on a fresh
    // one and no row sees a member added by another.
    MemberWorld world;
    TabFixture f(std::move(world.db));
    f.Sessions().Select(session);
    const index_t s = f.Sessions().ActiveIndex();

    ScriptedPrompts prompts;
    prompts.AnswerItem(choice);
    // Selecting the session may have recorded calls of its own. Clearing them here leaves just
    // those caused by the add.
    f.host.calls.clear();
    f.Members(list).Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());

    const PromptRecord& dialog = prompts.Asked().at(0);
    QCOMPARE(dialog.title, title);
    QCOMPARE(dialog.text, label);
    // The list of candidates is compared as a whole, so its order counts, as well as what is left
    // out of it.
    QCOMPARE(dialog.items, offered);
    QCOMPARE(dialog.current, 0);
    QVERIFY(!dialog.editable);
    // The selection dialog belongs to the main window, while the message boxes checked in the
    // other tests have no parent.
    QCOMPARE(dialog.parent, f.host.Window());

    QStringList expected{Call("UpdateSessionsUI", s), otherRefresh, "conferenceDataChanged()"};
    // The times are widened first, so that the session refresh that follows already shows the new
    // values.
    if (widens)
        expected.prepend(Call("UpdateStartEnd", s));
    QCOMPARE(f.host.calls, expected);
    QCOMPARE(f.Members(list).Texts(), rows);
    // The session list was refilled during the add. The edited session has to be current still, or
    // the next add would go to another one.
    QCOMPARE(f.Sessions().ActiveIndex(), s);
    QVERIFY(f.host.Ctx().IsModified());
}

void TestSessionsTab::removeMember_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("row");
    // Which table is refreshed depends on the kind of member, because a member that is removed may
    // no longer be referenced there.
    QTest::addColumn<QString>("otherRefresh");

    QTest::newRow("rooms") << "PaperSession: Papers"
                           << "m_SessionRoomsList"
                           << "R1"
                           << "UpdateRoomsUI()";
    // Uses "Other papers", since the session "Papers" starts without talks and would have no row
    // to remove.
    QTest::newRow("paper talks") << "PaperSession: Other papers"
                                 << "m_PaperSessionTalksList"
                                 << "Held paper - 10:20 - 10:40"
                                 << "UpdateTalksUI(0)";
    QTest::newRow("posters") << "PosterSession: Posters"
                             << "m_PosterSessionPostersList"
                             << "Here"
                             << "UpdatePublicationUI()";
    QTest::newRow("invited talks") << "Keynote/Capstone: Opening"
                                   << "m_InvitedSessionTalksList"
                                   << "In keynote - 9:00 - 10:00"
                                   << "UpdateTalksUI(0)";
    QTest::newRow("tutorial talks") << "Tutorial: Learn"
                                    << "m_TutorialSessionTalksList"
                                    << "In tutorial - 11:40 - 12:40"
                                    << "UpdateTalksUI(0)";
    QTest::newRow("organizers") << "Tutorial: Learn"
                                << "m_OrganizedSessionOrganizersList"
                                << "Bob Brown"
                                << "UpdatePeopleUI(0)";
    QTest::newRow("panelists") << "Panel: Debate"
                               << "m_PanelSessionPanelistsList"
                               << "Ann Adams"
                               << "UpdatePeopleUI(0)";
}

void TestSessionsTab::removeMember()
{
    QFETCH(QString, session);
    QFETCH(QString, list);
    QFETCH(QString, row);
    QFETCH(QString, otherRefresh);

    MemberWorld world;
    TabFixture f(std::move(world.db));
    f.Sessions().Select(session);
    const index_t s = f.Sessions().ActiveIndex();
    // A copy of the common part, the times included. Selected() gives the live object, and
    // comparing that with itself later would prove nothing.
    const Session before = *f.Selected();

    // Delete works on the current row of the member list, so the row is selected first.
    f.Members(list).Select(row);
    f.host.calls.clear();
    f.Members(list).Click(ElemListDriver::Delete);
    // The same refreshes as for an add, but without UpdateStartEnd for the talks, because a
    // removal leaves the times alone.
    QCOMPARE(f.host.calls, (QStringList{Call("UpdateSessionsUI", s), otherRefresh, "conferenceDataChanged()"}));
    // Each data row names a list with exactly one member, so the list must be empty afterwards.
    QCOMPARE(f.Members(list).Texts(), QStringList());
    QVERIFY(f.host.Ctx().IsModified());
    // Removing a talk narrows nothing.
    QCOMPARE(f.Selected()->m_Start, before.m_Start);
    QCOMPARE(f.Selected()->m_End, before.m_End);
}

// One panel is enough for all three lists, as it shows rooms, organizers and panelists at the same
// time.
void TestSessionsTab::noCandidateLeft_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message");
    QTest::newRow("rooms") << "m_SessionRoomsList"
                           << "No additional rooms available.";
    QTest::newRow("organizers") << "m_OrganizedSessionOrganizersList"
                                << "No additional organizers available.";
    QTest::newRow("panelists") << "m_PanelSessionPanelistsList"
                               << "No additional panelists available.";
}

void TestSessionsTab::noCandidateLeft()
{
    QFETCH(QString, list);
    QFETCH(QString, message);

    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddPerson(*db, "A", "A");
    const index_t b = AddPerson(*db, "B", "B");
    Panel p("Full", 0, 0, "");
    p.m_Rooms = {AddRoom(*db, "R")};
    // All people are in both lists, but in a different order. An add that sorted or rebuilt a list
    // would show up in the comparison below.
    p.m_Organizers = {b, a};
    p.m_Panelists = {a, b};
    AddSession(*db, p);
    TabFixture f(std::move(db));
    // The only session is current from the start, so no row has to be selected. It is copied as a
    // Panel because organizers and panelists are not part of the base class.
    const Panel before = *dynamic_cast<Panel*>(f.Selected());

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Members(list).Click(ElemListDriver::Add);
    // The message takes the place of the selection dialog, so the queued answer is for a message
    // box and not for an item.
    QCOMPARE(prompts.MessageTexts(), QStringList{message});
    QCOMPARE(prompts.Asked().at(0).icon, QMessageBox::Warning);
    QCOMPARE(prompts.Asked().at(0).title, QString());
    QCOMPARE(prompts.Asked().at(0).parent, nullptr);
    auto* after = dynamic_cast<Panel*>(f.Selected());
    QCOMPARE(after->m_Rooms, before.m_Rooms);
    QCOMPARE(after->m_Organizers, before.m_Organizers);
    QCOMPARE(after->m_Panelists, before.m_Panelists);
    // A refused add must not refresh anything either, which an unchanged list alone would not
    // show.
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestSessionsTab::addCancelled()
{
    MemberWorld world;
    TabFixture f(std::move(world.db));
    f.Sessions().Select("Keynote/Capstone: Opening");
    ScriptedPrompts prompts;
    prompts.CancelItem();
    f.Members("m_InvitedSessionTalksList").Click(ElemListDriver::Add);
    // The index kept in the world is still good after its database was moved, as the entries keep
    // their numbers. Cancelling leaves the one talk of the keynote in place.
    QCOMPARE(dynamic_cast<Keynote*>(f.Selected())->m_Talks, std::vector<index_t>{world.keynoteTalk});
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestSessionsTab::sameNameAddsTheFirstPerson()
{
    // The first "Same, Sam" is a panelist already; the text offered for the second one still names the first.
    MemberWorld world;
    // The panelists are replaced here, while the world still owns the database.
    auto* panel = dynamic_cast<Panel*>(world.db->m_Sessions.GetEntryByIndex(world.panel));
    panel->m_Panelists = {world.sam1};
    TabFixture f(std::move(world.db));
    f.Sessions().Select("Panel: Debate");

    ScriptedPrompts prompts;
    prompts.AnswerItem("Same, Sam");
    f.Members("m_PanelSessionPanelistsList").Click(ElemListDriver::Add);
    // One "Same, Sam" is left out as a panelist already, and the other is offered. The dialog
    // returns a text and not an index, and the person is then looked up by that text.
    QCOMPARE(prompts.Asked().at(0).items, (QStringList{"Adams, Ann", "Brown, Bob", "Same, Sam"}));
    QCOMPARE(dynamic_cast<Panel*>(f.Selected())->m_Panelists, (std::vector<index_t>{world.sam1, world.sam1}));
    QCOMPARE(f.Members("m_PanelSessionPanelistsList").Texts(), (QStringList{"Sam Same", "Sam Same"}));
}

void TestSessionsTab::talksWidenTimesOnly()
{
    auto db = std::make_unique<ConferenceDB>();
    // 510 to 540 is 8:30 to 9:00, wholly before the session. The second talk, 9:20 to 9:40, lies
    // inside it.
    const index_t early = AddPaperTalk(*db, "Early", 510, 540);
    const index_t inside = AddPaperTalk(*db, "Inside", 560, 580);
    const index_t s = AddSession(*db, PaperSession("S", 540, 600));
    TabFixture f(std::move(db));
    auto* session = dynamic_cast<PaperSession*>(f.DB().m_Sessions.GetEntryByIndex(s));
    QTimeEdit* start = f.Get<QTimeEdit>("m_SessionStartTimeEdit");

    ScriptedPrompts prompts;
    // The talks have no speakers, so the candidate text ends after the dash.
    prompts.AnswerItem("Inside - ");
    f.Members("m_PaperSessionTalksList").Click(ElemListDriver::Add);
    // A talk from 560 to 580 inside 540 to 600 must not change the times. In particular the
    // session is not narrowed to its only talk.
    QCOMPARE(session->m_Start, 540);
    QCOMPARE(session->m_End, 600);

    // A talk from 8:30 moves the start of a session from 9:00 to 10:00 to 8:30, and the frame shows it.
    prompts.AnswerItem("Early - ");
    f.Members("m_PaperSessionTalksList").Click(ElemListDriver::Add);
    QCOMPARE(session->m_Talks, (std::vector<index_t>{inside, early}));
    QCOMPARE(session->m_Start, 510);
    // The start goes to the smaller of 540 and 510, while the end stays, as 600 is later than the
    // 540 at which the talk ends.
    QCOMPARE(session->m_End, 600);
    QCOMPARE(start->time(), QTime(8, 30));

    // Removing it again leaves the times as they are.
    f.Members("m_PaperSessionTalksList").Select("Early - 8:30 - 9:00");
    f.Members("m_PaperSessionTalksList").Click(ElemListDriver::Delete);
    QCOMPARE(session->m_Talks, std::vector<index_t>{inside});
    QCOMPARE(session->m_Start, 510);
    QCOMPARE(start->time(), QTime(8, 30));

    // A talk that changed elsewhere widens the current session when the Talks tab asks.
    f.DB().m_Talks.GetEntryByIndex(inside)->m_End = 630;
    // Called without an index, it works on the session that is current in the tab. The talk now
    // ends at 630, so the end moves from 600 to 630, shown as 10:30.
    f.host.Ctx().UpdateStartEnd();
    QCOMPARE(session->m_End, 630);
    QCOMPARE(f.Get<QTimeEdit>("m_SessionEndTimeEdit")->time(), QTime(10, 30));
}

void TestSessionsTab::memberNamingNothingShowsNoRow()
{
    // Loaded tutorials are not checked for their organizers, so one may name nobody.
    auto db = std::make_unique<ConferenceDB>();
    const index_t ann = AddPerson(*db, "Ann", "Adams");
    Tutorial t("T", 0, 0, "");
    // 99 is no index in the people table, which holds Ann alone. It stands first, so the list has
    // to skip it and still show the valid one after it.
    t.m_Organizers = {99, ann};
    AddSession(*db, t);
    AddSession(*db, PaperSession("P", 0, 0));
    // Makes sure the database counts as valid with this entry, so the tab really has to cope with
    // it.
    QVERIFY(db->Validate());
    TabFixture f(std::move(db));

    f.Sessions().Select("Tutorial: T");
    // One row for two stored indices: the position of a row in this list is not always the
    // position in the stored organizers.
    QCOMPARE(f.Members("m_OrganizedSessionOrganizersList").Texts(), QStringList{"Ann Adams"});
    // Adding still works and offers nobody twice.
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Members("m_OrganizedSessionOrganizersList").Click(ElemListDriver::Add);
    // Ann is the only person and is an organizer already. The index without a person is not
    // offered as a candidate.
    QCOMPARE(prompts.MessageTexts(), QStringList{"No additional organizers available."});
    // Going to another session and back fills the list a second time, which must leave out the
    // empty entry again.
    f.Sessions().Select("PaperSession: P");
    f.Sessions().Select("Tutorial: T");
    QCOMPARE(f.Members("m_OrganizedSessionOrganizersList").Texts(), QStringList{"Ann Adams"});
}

void TestSessionsTab::refreshesBehindAnotherTab()
{
    // While another tab is in front, refreshes may wait; what the page then shows, and what the Talks tab's
    // widening changes, must be what the refreshes run at once would have given.
    auto db = std::make_unique<ConferenceDB>();
    // 480 to 500 lies before the 540 to 600 of the session "B", so widening "B" by mistake would
    // move its start to 480. The check for 540 further down rests on that.
    const index_t talk = AddPaperTalk(*db, "T", 480, 500);
    PaperSession b("B", 540, 600);
    b.m_Talks = {talk};
    const index_t bIndex = AddSession(*db, b);
    const index_t cIndex = AddSession(*db, PaperSession("C", 540, 600));
    TabFixture f(std::move(db));
    f.Sessions().Select("PaperSession: B");
    auto* front = new QWidget;
    f.host.Tabs()->addTab(front, QStringLiteral("People"));
    f.host.Tabs()->setCurrentWidget(front);
    // With another page in front the tab is hidden, which is the state in which its refreshes may
    // wait.
    QVERIFY(!f.tab->isVisible());

    // A session sorting first arrives, a person is added, and the rows and chair choices are asked for.
    const index_t aIndex = AddSession(f.DB(), PaperSession("A", 0, 0));
    AddPerson(f.DB(), "Neo", "New");
    // The 0 names no particular session, so the first row becomes current. With "A" now sorting
    // first, that is "A" and no longer "B".
    f.host.Ctx().UpdateSessionsUI(0);
    f.host.Ctx().SessionsFillChairCB();
    // The Talks tab widens the current session: with the rows refreshed that is the first row, "A", which holds
    // no talk; the talk's session "B" is not touched.
    f.host.Ctx().UpdateStartEnd();
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(bIndex)->m_Start, 540);
    // Asked while the page is still hidden: the current session must already be the right one,
    // even if the rows have not been drawn.
    QCOMPARE(f.Sessions().ActiveIndex(), aIndex);

    // Showing the page has to bring rows, selection, title and chair choices up to date together.
    // The checks below would find any of them left behind.
    f.host.Tabs()->setCurrentWidget(f.tab);
    QVERIFY(f.tab->isVisible());
    QCOMPARE(f.Sessions().Texts(), (QStringList{"PaperSession: A", "PaperSession: B", "PaperSession: C"}));
    QCOMPARE(f.Sessions().ActiveIndex(), aIndex);
    QCOMPARE(f.Title()->text(), QStringLiteral("A"));
    QCOMPARE(f.ChairTexts(), (QStringList{"New, Neo", "None"}));

    // Behind the other tab again: the chair choices alone are asked for, the current session stays.
    f.Sessions().Select("PaperSession: C");
    f.host.Tabs()->setCurrentWidget(front);
    // The name is changed directly in the table, which tells the tab nothing. The new name can
    // reach the box only through the refill asked for next. There is just one person, so position
    // 0 is the one added above.
    f.DB().m_People.GetEntryByPos(0)->m_LastName = "Renamed";
    f.host.Ctx().SessionsFillChairCB();
    f.host.Tabs()->setCurrentWidget(f.tab);
    // Only the chair choices were asked for, so showing the page must not go back to the first row
    // as the full refresh did.
    QCOMPARE(f.Sessions().ActiveIndex(), cIndex);
    QCOMPARE(f.ChairTexts(), (QStringList{"Renamed, Neo", "None"}));
    // Nothing in this test was edited by the user, so waiting refreshes that run late must not
    // mark the database as modified either.
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestSessionsTab::timeOutsideOneDay()
{
    // A session stored at 25:00 to -0:30, shown after one at 10:00 to 11:00: the edits must not keep the previous
    // session's times, and editing another field must not store the wrapped ones.
    auto db = std::make_unique<ConferenceDB>();
    AddSession(*db, PaperSession("A Morning", 600, 660));
    // 1500 minutes are 25:00 and -30 is half an hour before midnight. Neither can be shown by a
    // time edit, which covers one day.
    const index_t late = AddSession(*db, PaperSession("B Late", 1500, -30));
    TabFixture f(std::move(db));
    f.Sessions().SelectIndex(late);
    // The display wraps around the 1440 minutes of a day: 1500 - 1440 = 60 gives 1:00, and -30 +
    // 1440 = 1410 gives 23:30.
    QCOMPARE(f.Get<QTimeEdit>("m_SessionStartTimeEdit")->time(), QTime(1, 0));
    QCOMPARE(f.Get<QTimeEdit>("m_SessionEndTimeEdit")->time(), QTime(23, 30));
    // Adds one letter at the end of "B Late". This writes the frame back while the edits show the
    // wrapped times, yet the stored 1500 and -30 have to stay.
    QTest::keyClicks(f.Title(), "r");
    const Session* s = f.DB().m_Sessions.GetEntryByIndex(late);
    QCOMPARE(s->m_Title, std::string("B Later"));
    QCOMPARE(s->m_Start, 1500);
    QCOMPARE(s->m_End, -30);

    // Changing the start itself does store it, as 8 * 60 + 15 = 495. The end was not touched and
    // keeps its -30, so each time is decided on its own.
    f.Get<QTimeEdit>("m_SessionStartTimeEdit")->setTime(QTime(8, 15));
    QCOMPARE(s->m_Start, 495);
    QCOMPARE(s->m_End, -30);
}

// Supplies main() with an application object for the widgets. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSessionsTab)
#include "tst_sessionstab.moc"
