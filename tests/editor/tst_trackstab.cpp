// The Tracks tab as a user works with it: the row texts with their time spans, the sessions of a track in order
// of their start, adding sessions that no track holds yet and removing them, deleting tracks, the refreshes of
// the Sessions and Days tabs each action causes, and the CSV import of track names.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "UserInput.h"
#include "tabs/DaysTab.h"
#include "tabs/SessionsTab.h"
#include "tabs/TracksTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

namespace {
// PLENARA_FIXTURES has to be a macro for a string literal, as it is joined with "/csv/" at compile
// time.
QString Fixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

// A session as (title, start, end), times in minutes after midnight.
struct SessionSpec
{
    QString title;
    int start = 0;
    int end = 0;
};
using SessionSpecs = QList<SessionSpec>;

// Returns the index the table gave the session. Tests keep it because titles may repeat: two
// sessions called "Twin" can only be told apart by their index.
index_t AddSession(ConferenceDB& db, const std::string& title, int start, int end)
{
    PaperSession s(title, start, end);
    return db.m_Sessions.AddEntry(s);
}

// The order of the indices passed in is the track's stored order, which several tests compare with
// the order shown. Without sessions the track is an empty one.
index_t AddTrack(ConferenceDB& db, const std::string& name, const std::vector<index_t>& sessions = {})
{
    Track t(name, sessions);
    return db.m_Tracks.AddEntry(t);
}

// The date is the same on each call, so it suits tests that need a day merely to hold a reference
// to a track. A test that picks days by date builds its own.
index_t AddDay(ConferenceDB& db, const std::vector<index_t>& tracks)
{
    WorkDay d(24, 10, 2011, tracks);
    return db.m_Days.AddEntry(d);
}

// Tracks (name, sessions) in table order, as the model holds them.
using TrackList = QList<QPair<QString, QList<index_t>>>;

// Copies names and session indices into plain Qt values, so that QCOMPARE can check the whole
// table at once. The order is that of the table, not the sorted one of the list widget.
TrackList TracksOf(const ConferenceDB& db)
{
    TrackList tracks;
    for (const Track* t : db.m_Tracks.Entries())
        tracks.append({QString::fromStdString(t->m_Name), QList<index_t>(t->m_Sessions.begin(), t->m_Sessions.end())});
    return tracks;
}

// The Tracks tab on a stand-in window. The Days and Sessions tabs show tracks: they learn of their changes from the
// notifier, whose signals are kept here.
struct TabFixture
{
    TabTestHost host;
    TracksTab* tab;
    std::vector<ChangeScope> changes;

    // Takes over the database, so a test fills it first and afterwards reaches it through DB();
    // its own pointer is empty by then. The tab is built before SetDB and is therefore in place
    // when the data arrives.
    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>())
    {
        tab = new TracksTab(host.Ctx(), host.Tabs());
        // The lambda holds this, so a TabFixture must stay where it was built; the tests keep it
        // as a local variable. With the window as context object, the connection ends when the
        // window is destroyed.
        QObject::connect(&host.Ctx(), &EditorContext::changed, host.Window(),
                         [this](const ChangeScope& scope) { changes.push_back(scope); });
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        // Drops the signals that loading and showing caused, so that a test counts just those of
        // its own actions.
        changes.clear();
    }
    // What the last signal said of the tracks; empty when there was none or it said nothing of them.
    ChangeScope::TableScope LastTracks() const
    {
        // The table is looked up before at() because at() throws for a missing key. Earlier
        // signals are not looked at, which is why tests also check the size of changes.
        if (changes.empty() || !changes.back().tables.count(EntryTable::Tracks))
            return {};
        return changes.back().tables.at(EntryTable::Tracks);
    }

    ConferenceDB& DB() { return *host.GetDB(); }
    // Each call makes a new driver that finds the list by its object name, so renaming the widget
    // in the tab breaks the tests here.
    ElemListDriver Tracks() { return ElemListDriver(tab, "m_TrackList"); }
    ElemListDriver Sessions() { return ElemListDriver(tab, "m_TrackSessionList"); }
    QLineEdit* NameEdit() { return tab->findChild<QLineEdit*>("m_TrackNameEdit"); }
    QPushButton* ImportButton() { return tab->findChild<QPushButton*>("m_TrackImportButton"); }
    // The click lands in the middle of the button and goes through normal event handling, so a
    // disabled button does not react to it.
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};
} // namespace

// Lets Qt Test keep the list in a data column and QFETCH read it back. It must stand outside the
// unnamed namespace, because the macro specializes a Qt template at global scope.
Q_DECLARE_METATYPE(SessionSpecs)

class TestTracksTab : public QObject
{
    Q_OBJECT

private slots:
    void pageAndStartState();
    // Qt Test pairs a test with its table by name: trackText runs once for each row that
    // trackText_data adds. Rename both together, or QFETCH finds no data.
    void trackText_data();
    void trackText();
    void rowsSortedWithReferences();
    void addAndType();
    void deleteTrack();
    void deleteReferencedTrackIsRefused();
    void addSession();
    void sessionHeldByATrackIsNotOffered();
    void addSessionNothingToOffer();
    void addSessionCancelled();
    void removeSession();
    void daysAndSessionsFollow();
    void import_data();
    void import();
    void importCancelledAtEachStep_data();
    void importCancelledAtEachStep();
};

// Starts from an empty database, so it also covers the state in which no track is current.
void TestTracksTab::pageAndStartState()
{
    TabFixture f;
    QTabWidget* tabs = f.host.Tabs();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("m_tabTracks"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Tracks"));
    QCOMPARE(f.ImportButton()->text(), QStringLiteral("Import Tracks from CSV-File"));
    QCOMPARE(f.tab->findChild<QLabel*>("m_TrackNameLabel")->text(), QStringLiteral("Description"));
    QCOMPARE(f.tab->findChild<QLabel*>("m_TrackSessionLabel")->text(), QStringLiteral("Sessions"));
    QVERIFY(f.tab->findChild<QFrame*>("m_TrackListFrame"));
    QVERIFY(f.tab->findChild<QFrame*>("m_TrackEditFrame"));
    // The track list counts references and has no Up and Down; the session list neither.
    QVERIFY(f.Tracks().ButtonOf(ElemListDriver::DeleteUnreferenced));
    QVERIFY(!f.Tracks().ButtonOf(ElemListDriver::Up));
    QVERIFY(!f.Sessions().ButtonOf(ElemListDriver::DeleteUnreferenced));
    QVERIFY(!f.Sessions().ButtonOf(ElemListDriver::Up));

    QCOMPARE(f.Tracks().Texts(), QStringList());
    QVERIFY(!f.NameEdit()->isEnabled());
    QVERIFY(!f.Sessions().List()->isEnabled());
    // Building the tab and filling its fields must not count as an edit by the user.
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestTracksTab::trackText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<SessionSpecs>("sessions"); // in the track's stored order
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("sessionRows");

    // An unnamed track shows the bare text; a named one puts its name and a colon in front, as the
    // next row shows.
    QTest::newRow("no name, no sessions") << "" << SessionSpecs{} << "no sessions in this track" << QStringList{};
    QTest::newRow("name, no sessions") << "Late" << SessionSpecs{} << "Late: no sessions in this track"
                                       << QStringList{};
    // The span runs from the earliest start to the latest end; the list shows the 9:00 session first although it
    // was added second.
    QTest::newRow("span of two") << "" << SessionSpecs{{"Afternoon", 840, 930}, {"Opening", 540, 600}}
                                 << "09:00 am - 03:30 pm"
                                 << QStringList{"PaperSession: Opening 9:00-10:00",
                                                "PaperSession: Afternoon 14:00-15:30"};
    // 540 is 9 * 60 and reads 9:00, 750 is 12:30. The track row uses a padded 12-hour clock with
    // am and pm, the session rows an unpadded 24-hour clock.
    QTest::newRow("named span") << "Morning" << SessionSpecs{{"A", 540, 630}, {"B", 660, 750}}
                                << "Morning: 09:00 am - 12:30 pm"
                                << QStringList{"PaperSession: A 9:00-10:30", "PaperSession: B 11:00-12:30"};
    // The longest session need not be the last one to start.
    QTest::newRow("inner end") << "" << SessionSpecs{{"Long", 600, 1380}, {"Late", 1200, 1260}} << "10:00 am - 11:00 pm"
                               << QStringList{"PaperSession: Long 10:00-23:00", "PaperSession: Late 20:00-21:00"};
    // Covers both edges of the 12-hour clock: minute 0 reads 12:00 am rather than 00:00, and 725
    // reads 12:05 pm rather than am.
    QTest::newRow("midnight and noon") << "" << SessionSpecs{{"Night", 0, 5}, {"Noon", 720, 725}}
                                       << "12:00 am - 12:05 pm"
                                       << QStringList{"PaperSession: Night 0:00-0:05",
                                                      "PaperSession: Noon 12:00-12:05"};
    // Equal starts keep the order in which the sessions were added, also among many.
    SessionSpecs equal;
    QStringList equalRows;
    // Even numbers start at 540 and odd ones at 600, so 20 sessions share each start. A sort that
    // is not stable can keep a handful of equal items in order by chance; with this many it is
    // likely to show.
    for (int i = 0; i < 40; ++i) {
        const int start = i % 2 ? 600 : 540;
        equal.append({QStringLiteral("S%1").arg(i), start, start + 30});
    }
    // The expected rows are S0, S2 up to S38, followed by S1, S3 up to S39.
    for (int i = 0; i < 40; i += 2)
        equalRows << QStringLiteral("PaperSession: S%1 9:00-9:30").arg(i);
    for (int i = 1; i < 40; i += 2)
        equalRows << QStringLiteral("PaperSession: S%1 10:00-10:30").arg(i);
    // The span ends at 10:30 because the later group runs from 600 to 630.
    QTest::newRow("equal starts") << "" << equal << "09:00 am - 10:30 am" << equalRows;
}

void TestTracksTab::trackText()
{
    QFETCH(QString, name);
    QFETCH(SessionSpecs, sessions);
    QFETCH(QString, row);
    QFETCH(QStringList, sessionRows);

    auto db = std::make_unique<ConferenceDB>();
    std::vector<index_t> indices;
    for (const SessionSpec& s : sessions)
        indices.push_back(AddSession(*db, s.title.toStdString(), s.start, s.end));
    AddTrack(*db, name.toStdString(), indices);
    TabFixture f(std::move(db));

    // No row is selected by hand: the only track is current once the database is loaded, which is
    // why its name and sessions can be checked right away.
    QCOMPARE(f.Tracks().Texts(), QStringList{row});
    QCOMPARE(f.NameEdit()->text(), name);
    QVERIFY(f.NameEdit()->isEnabled());
    QVERIFY(f.Sessions().List()->isEnabled());
    QCOMPARE(f.Sessions().Texts(), sessionRows);
    // The display order leaves the stored order alone.
    QCOMPARE(f.DB().m_Tracks.GetEntryByPos(0)->m_Sessions, indices);
}

void TestTracksTab::rowsSortedWithReferences()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t s = AddSession(*db, "S", 540, 600);
    const index_t beta = AddTrack(*db, "beta");
    const index_t alpha = AddTrack(*db, "Alpha", {s});
    AddTrack(*db, "");
    // With the next day this gives beta two references and Alpha one, while the unnamed track has
    // none and is missing from Referenced().
    AddDay(*db, {beta});
    AddDay(*db, {beta, alpha});
    TabFixture f(std::move(db));

    // Sorted by bytes: capitals before lower case; tracks on days are shown referenced.
    QCOMPARE(f.Tracks().Texts(), (QStringList{"Alpha: 09:00 am - 10:00 am", "beta: no sessions in this track",
                                              "no sessions in this track"}));
    QCOMPARE(f.Tracks().Referenced(), (QStringList{"Alpha: 09:00 am - 10:00 am", "beta: no sessions in this track"}));
    QCOMPARE(f.Tracks().List()->Rows().at(1).m_ReferenceCount, 2u);
    QCOMPARE(f.Tracks().CountLabel(), QStringLiteral("1/3"));
    // Alpha was added after beta, so this shows that the first row of the sorted list becomes
    // current, not the first entry of the table.
    QCOMPARE(f.Tracks().ActiveIndex(), alpha);

    // Another view asks to show a track: the tab comes to front with it current.
    auto* other = new QWidget;
    f.host.Tabs()->insertTab(0, other, QStringLiteral("Other"));
    f.host.Tabs()->setCurrentWidget(other);
    // Another page is in front and Alpha is current, so the call has to change both the page and
    // the row. The pages are compared by widget, since the inserted one shifted the index of the
    // Tracks tab.
    QVERIFY(f.host.Ctx().ShowEntry(QStringLiteral("tracks"), beta));
    QCOMPARE(f.host.Tabs()->currentWidget(), f.tab);
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("beta"));
}

void TestTracksTab::addAndType()
{
    auto db = std::make_unique<ConferenceDB>();
    AddTrack(*db, "Main", {AddSession(*db, "S", 540, 600)});
    TabFixture f(std::move(db));

    f.Tracks().Click(ElemListDriver::Add);
    const index_t added = f.Tracks().ActiveIndex();
    // Main took index 1, so the new track gets 2.
    QCOMPARE(added, index_t(2));
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastTracks().added, std::set<index_t>{added});
    QCOMPARE(f.Tracks().Texts(), (QStringList{"Main: 09:00 am - 10:00 am", "New: no sessions in this track"}));
    QCOMPARE(f.Tracks().Current(), QStringLiteral("New: no sessions in this track"));
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("New"));
    QVERIFY(f.NameEdit()->isEnabled());
    QCOMPARE(f.Sessions().Texts(), QStringList());
    QVERIFY(f.host.Ctx().IsModified());

    // Each keystroke renames the track, re-sorts its row, keeps it current and refreshes the day's track rows.
    f.host.Ctx().SetModifyState(false);
    f.changes.clear();
    // With the whole text selected, the first character typed replaces "New" instead of being
    // appended to it.
    f.NameEdit()->selectAll();
    TypeText(f.NameEdit(), QString::fromUtf8("Ä"));
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastTracks().changed, std::set<index_t>{added});
    // The signal names the name field alone. A change of the track's sessions is announced as
    // TrackSessions instead, so listeners can tell the two apart.
    QCOMPARE(f.LastTracks().fields, std::set<EntryField>{EntryField::TrackName});
    QTest::keyClicks(f.NameEdit(), "b");
    // The name is stored as UTF-8, where the umlaut takes the two bytes C3 84. The literal is
    // split because b is a hex digit: written in one piece, \x84b would be read as a single
    // escape.
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(added)->m_Name, std::string("\xc3\x84"
                                                                         "b"));
    // The renamed row stays below Main because its first byte, 0xC3, is greater than 0x4D for M.
    QCOMPARE(f.Tracks().Texts(),
             (QStringList{"Main: 09:00 am - 10:00 am", QString::fromUtf8("Äb: no sessions in this track")}));
    QCOMPARE(f.Tracks().ActiveIndex(), added);
    QCOMPARE(f.NameEdit()->text(), QString::fromUtf8("Äb"));
    QVERIFY(f.host.Ctx().IsModified());

    // An emptied name leaves the bare text, which sorts first.
    QTest::keyClick(f.NameEdit(), Qt::Key_Backspace);
    QTest::keyClick(f.NameEdit(), Qt::Key_Backspace);
    // Main keeps the first place here: its M is byte 0x4D, while the n that starts the bare text
    // is 0x6E.
    QCOMPARE(f.Tracks().Texts(), (QStringList{"Main: 09:00 am - 10:00 am", "no sessions in this track"}));
    QCOMPARE(f.Tracks().ActiveIndex(), added);
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(added)->m_Name, std::string());
}

void TestTracksTab::deleteTrack()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t s1 = AddSession(*db, "One", 540, 600);
    const index_t s2 = AddSession(*db, "Two", 600, 660);
    const index_t keep = AddTrack(*db, "Keep");
    const index_t gone = AddTrack(*db, "Gone", {s1, s2});
    TabFixture f(std::move(db));
    // The count is 1 before the deletion, so the zeros checked afterwards are the effect of
    // deleting the track.
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(s1)->GetReferenceCount(&f.DB()), 1u);

    // Gone already sorts before Keep, but selecting it by index keeps the test independent of the
    // sort order.
    f.Tracks().SelectIndex(gone);
    QCOMPARE(f.Sessions().Texts().size(), 2);
    // No prompt is scripted, as no day holds this track and the deletion goes through without a
    // question.
    f.Tracks().Click(ElemListDriver::Delete);

    QCOMPARE(f.LastTracks().removed, std::set<index_t>{gone});
    QVERIFY(f.host.Ctx().IsModified());
    QVERIFY(!f.DB().m_Tracks.GetEntryByIndex(gone));
    QCOMPARE(f.Tracks().Texts(), QStringList{"Keep: no sessions in this track"});
    QCOMPARE(f.Tracks().ActiveIndex(), keep);
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("Keep"));
    QCOMPARE(f.Sessions().Texts(), QStringList());
    // Its sessions are held by no track now.
    QCOMPARE(f.DB().GetSessionReferenceCounts(), (std::vector<unsigned int>{0, 0}));
    QVERIFY(f.host.Ctx().IsModified());

    // The last one gone: the edit frame is emptied and disabled.
    f.Tracks().Click(ElemListDriver::Delete);
    QCOMPARE(f.Tracks().Texts(), QStringList());
    QCOMPARE(f.NameEdit()->text(), QString());
    QVERIFY(!f.NameEdit()->isEnabled());
    QVERIFY(!f.Sessions().List()->isEnabled());
}

void TestTracksTab::deleteReferencedTrackIsRefused()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t t = AddTrack(*db, "Held");
    AddDay(*db, {t});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    // The answer is queued before the click, because the message box is modal and the click
    // returns only when it has been closed.
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Tracks().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Entry cannot be deleted, it is referenced once."});
    QVERIFY(f.DB().m_Tracks.GetEntryByIndex(t));
    // A refused deletion leaves no trace: no call to the host, no signal and no modified state.
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(f.changes.empty());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestTracksTab::addSession()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t late = AddSession(*db, "Late", 900, 960);
    const index_t twinA = AddSession(*db, "Twin", 540, 600);
    const index_t twinB = AddSession(*db, "Twin", 540, 600);
    // A plain Session with a type of its own shows that the prefix in the rows comes from the
    // session and is not always PaperSession.
    Session plain("Chat", 600, 615, "Unknown");
    const index_t chat = db->m_Sessions.AddEntry(plain);
    const index_t t = AddTrack(*db, "T", {late});
    TabFixture f(std::move(db));

    // Two sessions that read alike are told apart by their IDs; the second one is picked.
    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("PaperSession: Twin 9:00-10:00 [ID=%1]").arg(twinB));
    f.Sessions().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());

    const PromptRecord& choice = prompts.Asked().at(0);
    QCOMPARE(choice.kind, PromptKind::Item);
    QCOMPARE(choice.title, QStringLiteral("Select an additional Session"));
    QCOMPARE(choice.text, QStringLiteral("Sessions:"));
    // Late is missing because the track already holds it. The twins read the same up to the ID, so
    // the ID in the text is what makes the choice unambiguous.
    QCOMPARE(choice.items, (QStringList{QStringLiteral("PaperSession: Twin 9:00-10:00 [ID=%1]").arg(twinA),
                                        QStringLiteral("PaperSession: Twin 9:00-10:00 [ID=%1]").arg(twinB),
                                        QStringLiteral("Unknown: Chat 10:00-10:15 [ID=%1]").arg(chat)}));
    QCOMPARE(choice.current, 0);
    QVERIFY(!choice.editable);
    QCOMPARE(choice.parent, f.host.Window());

    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastTracks().fields, std::set<EntryField>{EntryField::TrackSessions});
    // Appended to the stored list, shown by start time.
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(t)->m_Sessions, (std::vector<index_t>{late, twinB}));
    QCOMPARE(f.Sessions().Texts(), (QStringList{"PaperSession: Twin 9:00-10:00", "PaperSession: Late 15:00-16:00"}));
    // Both twins have the same row text, so the index is what proves that the second one was
    // taken.
    QCOMPARE(f.Sessions().List()->Rows().at(0).m_Index, twinB);
    // The span now runs from Twin's start at 540 to Late's end at 960, which is 4:00 pm.
    QCOMPARE(f.Tracks().Texts(), QStringList{"T: 09:00 am - 04:00 pm"});
    QVERIFY(f.host.Ctx().IsModified());

    // What is in the track is offered no more.
    prompts.AnswerItem(QStringLiteral("Unknown: Chat 10:00-10:15 [ID=%1]").arg(chat));
    f.Sessions().Click(ElemListDriver::Add);
    QCOMPARE(prompts.Asked().at(1).items,
             (QStringList{QStringLiteral("PaperSession: Twin 9:00-10:00 [ID=%1]").arg(twinA),
                          QStringLiteral("Unknown: Chat 10:00-10:15 [ID=%1]").arg(chat)}));
    // Chat starts at 10:00, between the other two, yet goes to the end: the stored order is the
    // order of adding.
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(t)->m_Sessions, (std::vector<index_t>{late, twinB, chat}));
}

void TestTracksTab::sessionHeldByATrackIsNotOffered()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t held = AddSession(*db, "Held", 540, 600);
    const index_t free = AddSession(*db, "Free", 600, 660);
    const index_t first = AddTrack(*db, "First", {held});
    const index_t second = AddTrack(*db, "Second");
    TabFixture f(std::move(db));
    const QString heldText = QStringLiteral("PaperSession: Held 9:00-10:00 [ID=%1]").arg(held);
    const QString freeText = QStringLiteral("PaperSession: Free 10:00-11:00 [ID=%1]").arg(free);

    ScriptedPrompts prompts;
    prompts.CancelItem();
    f.Tracks().SelectIndex(second);
    f.Sessions().Click(ElemListDriver::Add);
    // Second is empty itself, so Held is left out because First holds it, not because the current
    // track does.
    QCOMPARE(prompts.Asked().at(0).items, QStringList{freeText});

    // Removed from its track, the session is offered again and can be deleted on the Sessions tab.
    f.Tracks().SelectIndex(first);
    // Held is the only session of First and so the current row; no selection is needed before
    // removing it.
    f.Sessions().Click(ElemListDriver::Delete);
    QCOMPARE(f.DB().m_Sessions.GetEntryByIndex(held)->GetReferenceCount(&f.DB()), 0u);
    prompts.AnswerItem(heldText);
    f.Tracks().SelectIndex(second);
    f.Sessions().Click(ElemListDriver::Add);
    // Free comes first although Held has the lower index and starts earlier, so the choices follow
    // neither table order nor start time. Alphabetical order of the texts fits both this list and
    // the one in addSession.
    QCOMPARE(prompts.Asked().at(1).items, (QStringList{freeText, heldText}));
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(second)->m_Sessions, std::vector<index_t>{held});
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(first)->m_Sessions, std::vector<index_t>{});
}

void TestTracksTab::addSessionNothingToOffer()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t s = AddSession(*db, "Only", 540, 600);
    AddTrack(*db, "Other", {s});
    const index_t t = AddTrack(*db, "Empty");
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Tracks().SelectIndex(t);
    // Selecting a track may itself reach the host. Clearing here leaves only calls made by the
    // click on Add.
    f.host.calls.clear();
    f.Sessions().Click(ElemListDriver::Add);
    QCOMPARE(prompts.MessageTexts(), QStringList{"No additional sessions available."});
    QCOMPARE(prompts.Asked().at(0).icon, QMessageBox::Warning);
    QCOMPARE(prompts.Asked().at(0).title, QString());
    // This message has no parent, unlike the choice of a session, which belongs to the window.
    QCOMPARE(prompts.Asked().at(0).parent, nullptr);
    QVERIFY(f.DB().m_Tracks.GetEntryByIndex(t)->m_Sessions.empty());
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(f.changes.empty());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestTracksTab::addSessionCancelled()
{
    auto db = std::make_unique<ConferenceDB>();
    AddSession(*db, "S", 540, 600);
    const index_t t = AddTrack(*db, "T");
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.CancelItem();
    f.Sessions().Click(ElemListDriver::Add);
    // Shows that the choice did open and was cancelled. Without it the test would also pass if the
    // button did nothing.
    QVERIFY(prompts.AllAnswered());
    QVERIFY(f.DB().m_Tracks.GetEntryByIndex(t)->m_Sessions.empty());
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(f.changes.empty());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestTracksTab::removeSession()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddSession(*db, "A", 700, 720);
    const index_t b = AddSession(*db, "B", 540, 600);
    const index_t c = AddSession(*db, "C", 600, 660);
    const index_t t = AddTrack(*db, "T", {a, b, c});
    TabFixture f(std::move(db));
    QCOMPARE(f.Sessions().Texts(),
             (QStringList{"PaperSession: B 9:00-10:00", "PaperSession: C 10:00-11:00", "PaperSession: A 11:40-12:00"}));

    // B is the first row shown but the second one stored. Removing by row number instead of by
    // session would take A out of the track.
    f.Sessions().Select("PaperSession: B 9:00-10:00");
    f.Sessions().Click(ElemListDriver::Delete);
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastTracks().changed, std::set<index_t>{t});
    // The others keep their stored order; the span shrinks.
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(t)->m_Sessions, (std::vector<index_t>{a, c}));
    QCOMPARE(f.Sessions().Texts(), (QStringList{"PaperSession: C 10:00-11:00", "PaperSession: A 11:40-12:00"}));
    // What is left runs from C's start at 600 to A's end at 720, so the start of the span moves
    // from 9:00 to 10:00.
    QCOMPARE(f.Tracks().Texts(), QStringList{"T: 10:00 am - 12:00 pm"});
    // Removing a session from a track takes away the reference only; the session stays in the
    // database.
    QVERIFY(f.DB().m_Sessions.GetEntryByIndex(b));
    QVERIFY(f.host.Ctx().IsModified());
}

// Builds its own window because TabFixture has just the Tracks tab. All three tabs exist before
// SetDB and share one context, through which a change in one reaches the others.
void TestTracksTab::daysAndSessionsFollow()
{
    TabTestHost host;
    auto* tracksTab = new TracksTab(host.Ctx(), host.Tabs());
    auto* daysTab = new DaysTab(host.Ctx(), host.Tabs());
    auto* sessionsTab = new SessionsTab(host.Ctx(), host.Tabs());
    auto db = std::make_unique<ConferenceDB>();
    const index_t s = AddSession(*db, "S", 540, 600);
    const index_t t = AddTrack(*db, "Main");
    WorkDay one(1, 1, 2011);
    WorkDay two(2, 1, 2011, {t});
    const index_t first = db->m_Days.AddEntry(one);
    const index_t second = db->m_Days.AddEntry(two);
    host.SetDB(std::move(db));
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    ElemListDriver tracks(tracksTab, "m_TrackList");
    ElemListDriver days(daysTab, "m_DayList");
    ElemListDriver dayTracks(daysTab, "m_DayTrackList");
    ElemListDriver sessions(sessionsTab, "m_SessionList");
    // The first day has no tracks, so the second has to be current for the list of its tracks to
    // show anything.
    days.SelectIndex(second);
    QCOMPARE(dayTracks.Texts(), QStringList{"Main: no sessions in this track"});

    // A rename reads anew in the day's tracks, which keep their day.
    auto* name = tracksTab->findChild<QLineEdit*>("m_TrackNameEdit");
    // Puts the cursor at the end without selecting, so that the character typed is appended to
    // "Main".
    name->end(false);
    QTest::keyClicks(name, "!");
    QCOMPARE(dayTracks.Texts(), QStringList{"Main!: no sessions in this track"});
    QCOMPARE(days.ActiveIndex(), second);

    // A session the track takes: the session counts it, and the days' rows are rebuilt with the first day current.
    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("PaperSession: S 9:00-10:00 [ID=%1]").arg(s));
    ElemListDriver(tracksTab, "m_TrackSessionList").Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());
    // Unlike the rename above, this change does not keep the current day, so the second one is
    // selected again before its tracks are read.
    QCOMPARE(days.ActiveIndex(), first);
    days.SelectIndex(second);
    QCOMPARE(dayTracks.Texts(), QStringList{"Main!: 09:00 am - 10:00 am"});
    host.Tabs()->setCurrentWidget(sessionsTab);
    QCOMPARE(sessions.List()->Rows().at(0).m_ReferenceCount, 1u);

    // A track removed leaves its sessions held by none.
    host.Tabs()->setCurrentWidget(tracksTab);
    ElemListDriver(tracksTab, "m_TrackSessionList").Click(ElemListDriver::Delete);
    days.Select("Sun January 2 2011");
    dayTracks.Select("Main!: no sessions in this track");
    // The day has to give up the track first, because a track that a day holds cannot be deleted.
    dayTracks.Click(ElemListDriver::Delete);
    tracks.Click(ElemListDriver::Delete);
    QVERIFY(host.GetDB()->m_Tracks.Entries().empty());
    host.Tabs()->setCurrentWidget(sessionsTab);
    QCOMPARE(sessions.List()->Rows().at(0).m_ReferenceCount, 0u);
}

void TestTracksTab::import_data()
{
    QTest::addColumn<int>("column"); // 1-based, 0 = not mapped
    QTest::addColumn<int>("skip");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QStringList>("added"); // after the existing "A" (with a session) and "B" (without)

    // The file has A, A, B, " C ": one A is added, since the existing A has sessions; B exists without sessions.
    QTest::newRow("names") << 1 << 1 << true << QStringList{"A", "C"};
    // Untrimmed, the field keeps its trailing blank (the parser drops blanks that start a line).
    QTest::newRow("untrimmed") << 1 << 1 << false << QStringList{"A", "C "};
    // With nothing skipped, the header cell of the second column becomes a track too: one header
    // and four rows give five tracks.
    QTest::newRow("header not skipped") << 2 << 0 << true << QStringList{"Room", "R1", "R2", "R3", "R4"};
    // Without a mapped column each of the four rows has an empty name. The first adds an unnamed
    // track without sessions and the others match it, so one is added.
    QTest::newRow("name not mapped") << 0 << 1 << true << QStringList{""};
}

void TestTracksTab::import()
{
    QFETCH(int, column);
    QFETCH(int, skip);
    QFETCH(bool, trim);
    QFETCH(QStringList, added);

    auto db = std::make_unique<ConferenceDB>();
    const index_t s = AddSession(*db, "S", 540, 600);
    AddTrack(*db, "A", {s});
    AddTrack(*db, "B");
    TabFixture f(std::move(db));
    // The existing tracks come first and the new ones follow in file order, since the table is
    // compared unsorted.
    TrackList expected{{"A", {s}}, {"B", {}}};
    for (const QString& name : added)
        expected.append({name, {}});

    // The second import of the same file adds nothing.
    for (int run = 0; run < 2; ++run) {
        ScriptedPrompts prompts;
        prompts.AnswerOpenFile(Fixture("tracks.csv"));
        prompts.AnswerDialog(MapAndAccept({column}, skip, trim));
        f.host.calls.clear();
        f.Click(f.ImportButton());
        QVERIFY(prompts.AllAnswered());
        // The change is announced before the update of the window, each once per import, even in
        // the run that adds nothing.
        QCOMPARE(f.host.calls, QStringList({"conferenceDataChanged()", "UpdateUI()"}));
        QCOMPARE(TracksOf(f.DB()), expected);
        QCOMPARE(f.Tracks().Texts().size(), expected.size());
    }
    // The save question is asked once per run, hence two equal entries.
    QCOMPARE(f.host.saveChecks, QStringList(2, QStringLiteral("importing tracks from CSV file")));
    QVERIFY(f.host.Ctx().IsModified());
}

void TestTracksTab::importCancelledAtEachStep_data()
{
    QTest::addColumn<int>("step"); // 0 save question, 1 file dialog, 2 mapping dialog
    QTest::newRow("save question") << 0;
    QTest::newRow("file dialog") << 1;
    QTest::newRow("mapping dialog") << 2;
}

void TestTracksTab::importCancelledAtEachStep()
{
    QFETCH(int, step);

    auto db = std::make_unique<ConferenceDB>();
    AddTrack(*db, "B");
    TabFixture f(std::move(db));
    // A refused save question must end the import before the file dialog, so step 0 scripts no
    // prompt at all.
    f.host.saveCheckAnswer = step != 0;

    ScriptedPrompts prompts;
    // An empty path is what Qt's file dialog returns when the user cancels it. From step 2 on a
    // real file is needed to reach the mapping dialog.
    if (step >= 1)
        prompts.AnswerOpenFile(step == 1 ? QString() : Fixture("tracks.csv"));
    if (step == 2) {
        prompts.AnswerDialog([](QDialog& d) {
            ImportDialogDriver driver(d);
            // A column is mapped before cancelling, so the test shows that even a finished mapping
            // is dropped.
            driver.Map(0, 1);
            return driver.PressCancel();
        });
    }
    f.Click(f.ImportButton());
    QVERIFY(prompts.AllAnswered());
    // The question comes first in each of the three cases, so it is counted once whichever step is
    // cancelled.
    QCOMPARE(f.host.saveChecks.size(), 1);
    QCOMPARE(TracksOf(f.DB()), (TrackList{{"B", {}}}));
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(f.changes.empty());
    QVERIFY(!f.host.Ctx().IsModified());
}

// Provides main() with an application object, which widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestTracksTab)
#include "tst_trackstab.moc"
