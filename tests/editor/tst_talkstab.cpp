// The Talks tab as a user works with it: rows of both kinds, adding with the type question, the paper box and the
// title that follows the paper, times, speakers, "Transfer all papers", deleting and the CSV import, with the
// refreshes of the other tabs in their order.

#include "tabs/TalksTab.h"
#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <memory>

namespace {
// PLENARA_FIXTURES has to be defined by the build as a string literal, since it is joined to
// "/csv/" at compile time. Fixture("talks.csv") then gives that folder plus "/csv/talks.csv".
QString Fixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

// Returns the index the table gives the person. Talks and papers refer to people by this index, so
// tests keep it for speaker and author lists.
index_t AddPerson(ConferenceDB& db, const std::string& first, const std::string& last,
                  const std::vector<index_t>& affiliations = {})
{
    SciPerson p(first, "", last, "", "", "", "", affiliations);
    return db.m_People.AddEntry(p);
}

index_t AddPaper(ConferenceDB& db, const std::string& title, const std::vector<index_t>& authors = {})
{
    Paper p(title, "", "", "", "", authors);
    return db.m_Publications.AddEntry(p);
}

// Paper 0 means that the talk presents nothing yet. Start and end are minutes since midnight, so
// 570 is 09:30. Speakers keep the order they are given in.
index_t AddPaperTalk(ConferenceDB& db, const std::string& title, index_t paper = 0,
                     const std::vector<index_t>& speakers = {}, int start = 0, int end = 0)
{
    PaperTalk t(title, start, end);
    t.m_Paper = paper;
    t.m_Speakers = speakers;
    return db.m_Talks.AddEntry(t);
}

// The abstract comes before the times here but last in the InvitedTalk constructor, so take care
// when moving arguments from one to the other.
index_t AddInvitedTalk(ConferenceDB& db, const std::string& title, const std::string& abstract, int start = 0,
                       int end = 0)
{
    InvitedTalk t(title, start, end, abstract);
    return db.m_Talks.AddEntry(t);
}

// A session is what makes a talk count as referenced: such talks appear in the list's Referenced()
// rows, and deleting them is refused.
index_t AddSessionWith(ConferenceDB& db, const std::vector<index_t>& talks)
{
    PaperSession s("Session", 0, 0);
    s.m_Talks = talks;
    return db.m_Sessions.AddEntry(s);
}

// The Talks tab on a stand-in window; the other tabs exist only as the calls it records.
struct TabFixture
{
    TabTestHost host;
    // Not deleted here. The tab becomes a page of the host's QTabWidget, and Qt's parent and child
    // ownership deletes it with that widget.
    TalksTab* tab;

    // The tab is built before the database is set, so it gets its content through the host as it
    // would for any later database. The window is shown last because Shown() relies on
    // isVisible(), which is false for every widget in a window that was not shown.
    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>())
    {
        tab = new TalksTab(host.Ctx(), host.Tabs());
        host.SetDB(std::move(db));
        host.Window()->show();
        // Showing a window is asynchronous. Waiting here keeps the first key press or focus change
        // of a test from reaching a window that is not on screen yet.
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    }

    // Asks the host on each call, so after another SetDB it gives the new database. Don't keep
    // entry pointers from before such a change.
    ConferenceDB& DB() { return *host.GetDB(); }
    // Finds a widget by type and object name, which ties the tests to the names set in the tab. A
    // missing one ends the whole test program through qFatal: the QVERIFY macros expand to a plain
    // return and can't be used in a function that returns a value.
    template <typename T> T* W(const char* name)
    {
        T* w = tab->findChild<T*>(name);
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    QLineEdit* Title() { return W<QLineEdit>("m_TalkTitleEdit"); }
    QTimeEdit* Start() { return W<QTimeEdit>("m_TalkStartTimeEdit"); }
    QTimeEdit* End() { return W<QTimeEdit>("m_TalkEndTimeEdit"); }
    QPlainTextEdit* Abstract() { return W<QPlainTextEdit>("m_InvitedTalkAbstractEdit"); }
    QComboBox* Papers() { return W<QComboBox>("m_TalkPaperComboBox"); }
    QPushButton* ImportButton() { return W<QPushButton>("m_TalkImportButton"); }
    QPushButton* TransferButton() { return W<QPushButton>("m_TalkTransferButton"); }

    ElemListDriver List() { return ElemListDriver(tab, "m_TalkList"); }
    ElemListDriver Speakers() { return ElemListDriver(tab, "m_TalkSpeakersList"); }
    // Goes from the active index of the list to the entry in the database, so checks made through
    // it see what was stored and not what the edits display.
    Talk* Current() { return DB().m_Talks.GetEntryByIndex(List().ActiveIndex()); }
    // Null when the active talk is an invited or a plain one, so select a paper talk before using
    // the result.
    PaperTalk* CurrentPaperTalk() { return dynamic_cast<PaperTalk*>(Current()); }

    // Keeps the order of the box, so comparing the result checks the order of the papers as well
    // as which ones are offered.
    QStringList PaperItems()
    {
        QStringList items;
        for (int i = 0; i < Papers()->count(); ++i)
            items << Papers()->itemText(i);
        return items;
    }
    // Picks the paper from the box as the user does, by its text.
    void ChoosePaper(const QString& text)
    {
        const int i = Papers()->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        // QComboBox signals a change only when the index differs. Choosing the paper that is
        // already current therefore does nothing, and tests pick another one.
        Papers()->setCurrentIndex(i);
    }
    // Which of the kind-specific widgets show: "paper", "abstract", both or none.
    QStringList Shown()
    {
        QStringList shown;
        // Label and field must both be visible; one without the other counts as not shown. A
        // widget on a page that is not current is never visible, so call this only while the Talks
        // page is in front.
        if (W<QLabel>("m_TalkPaperLabel")->isVisible() && Papers()->isVisible())
            shown << "paper";
        if (W<QLabel>("m_InvitedTalkAbstractLabel")->isVisible() && Abstract()->isVisible())
            shown << "abstract";
        return shown;
    }
    // Types a time as hh mm into the edit, from its first section.
    void TypeTime(QTimeEdit* edit, const QString& hhmm)
    {
        edit->setFocus();
        edit->setCurrentSectionIndex(0);
        // With the section selected, the two digits replace its old value. For "0930" the hour
        // section receives "09" and the minute section "30".
        edit->setSelectedSection(edit->sectionAt(0));
        QTest::keyClicks(edit, hhmm.left(2));
        edit->setCurrentSectionIndex(1);
        edit->setSelectedSection(edit->sectionAt(1));
        QTest::keyClicks(edit, hhmm.mid(2, 2));
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of the slot with the same name and the suffix _data. Each test builds its own database and
// TabFixture, so nothing carries over and the order can be changed freely.
class TestTalksTab : public QObject
{
    Q_OBJECT

private slots:
    void pageAndStartState();
    void rowsAndKinds();
    void newTalk_data();
    void newTalk();
    void paperBoxOffersUnpresentedPapers();
    void titleFollowsPaper_data();
    void titleFollowsPaper();
    void typingRefreshesInOrder();
    void times();
    void timeOutsideOneDay();
    void talkPresentingPosterKeepsIt();
    void speakers();
    void speakerNamesAlike();
    void deleteTalk();
    void transferPapers_data();
    void transferPapers();
    void import_data();
    void import();
    void importAborted();
    void anotherDatabase();
    void hiddenPageFillsEditsWhenShown();
};

// Runs on an empty database, so it checks what the page looks like when there is no talk to show:
// fixed texts, the buttons of both lists, and disabled edits.
void TestTalksTab::pageAndStartState()
{
    TabFixture f;
    QTabWidget* tabs = f.host.Tabs();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("m_tabTalks"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Talks"));
    QCOMPARE(f.ImportButton()->text(), QStringLiteral("Import Talks from CSV-File"));
    QCOMPARE(f.TransferButton()->text(), QStringLiteral("Transfer all papers"));
    const QList<QPair<const char*, const char*>> labels{{"m_TalkTitleLabel", "Title"},
                                                        {"m_TalkStartTimeLabel", "Start"},
                                                        {"m_TalkEndTimeLabel", "End"},
                                                        {"m_InvitedTalkAbstractLabel", "Abstract"},
                                                        {"m_TalkPaperLabel", "Paper"},
                                                        {"m_TalkSpeakersLabel", "Speakers"}};
    for (const auto& [name, text] : labels)
        QCOMPARE(f.W<QLabel>(name)->text(), QString::fromLatin1(text));
    // Talks: sorted with references, no up/down; speakers: in their order, with up/down.
    QVERIFY(f.List().ButtonOf(ElemListDriver::DeleteUnreferenced));
    QVERIFY(!f.List().ButtonOf(ElemListDriver::Up));
    QVERIFY(f.Speakers().ButtonOf(ElemListDriver::Up));
    QVERIFY(!f.Speakers().ButtonOf(ElemListDriver::DeleteUnreferenced));

    QCOMPARE(f.List().Texts(), QStringList());
    QCOMPARE(f.Shown(), QStringList());
    // The element type is spelled out because the pointers have different widget types, from which
    // no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{f.Title(), f.Start(), f.End(), f.Abstract(), f.Papers(),
                                                      f.Speakers().List()})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(f.Start()->time(), QTime(0, 0));
    // Building and filling the page must not count as an edit, or the user would be asked to save
    // a database that was never touched.
    QVERIFY(!f.host.Ctx().IsModified());
}

// A row shows the talk's title, or the title of its paper if its own is empty, followed by the
// kind in brackets. The database holds one talk for each case, and the test then selects three of
// them to see which widgets appear and what they contain.
void TestTalksTab::rowsAndKinds()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t ann = AddPerson(*db, "Ann", "Adams");
    const index_t bob = AddPerson(*db, "Bob", "Brown");
    const index_t paper = AddPaper(*db, "Graphs Everywhere");
    // Bob is put before Ann although Ann comes first both in the table and by name, so the later
    // check can tell the stored order from a sorted one.
    const index_t untitled = AddPaperTalk(*db, "", paper, {bob, ann}, 570, 590);
    const index_t invited = AddInvitedTalk(*db, "Why Examples Matter", "An overview.\nTwo lines.", 600, 645);
    AddPaperTalk(*db, "", 0); // no title, no paper
    // A Talk that is neither a paper talk nor an invited one gets no suffix in its row and shows
    // neither the paper box nor the abstract.
    Talk plain("Plain", 0, 0);
    db->m_Talks.AddEntry(plain);
    AddSessionWith(*db, {invited});
    AddSessionWith(*db, {invited, untitled});
    TabFixture f(std::move(db));

    // Rows are sorted by their text and not by entry order. The talk without title and paper is
    // left with only the suffix, whose leading space puts it first.
    QCOMPARE(f.List().Texts(),
             (QStringList{" (Paper)", "Graphs Everywhere (Paper)", "Plain", "Why Examples Matter (Invited)"}));
    QCOMPARE(f.List().Referenced(), (QStringList{"Graphs Everywhere (Paper)", "Why Examples Matter (Invited)"}));
    // Two of the four talks are referenced. The invited talk is in both sessions but counts once,
    // so this is 2 and not 3.
    QCOMPARE(f.List().CountLabel(), QStringLiteral("2/4"));

    f.List().Select("Graphs Everywhere (Paper)");
    // The paper's title in the row is only a substitute for display. The talk's own title stays
    // empty, and the edit must show that.
    QCOMPARE(f.Title()->text(), QString());
    // 570 minutes are 9 * 60 + 30, and 590 are 9 * 60 + 50.
    QCOMPARE(f.Start()->time(), QTime(9, 30));
    QCOMPARE(f.End()->time(), QTime(9, 50));
    QCOMPARE(f.Shown(), QStringList{"paper"});
    QCOMPARE(f.Papers()->currentText(), QStringLiteral("Graphs Everywhere"));
    QCOMPARE(f.Speakers().Texts(), (QStringList{"Bob Brown", "Ann Adams"})); // stored order
    QVERIFY(f.Title()->isEnabled() && f.Papers()->isEnabled() && f.Speakers().List()->isEnabled());

    f.List().Select("Why Examples Matter (Invited)");
    QCOMPARE(f.Shown(), QStringList{"abstract"});
    QCOMPARE(f.Abstract()->toPlainText(), QStringLiteral("An overview.\nTwo lines."));
    QCOMPARE(f.End()->time(), QTime(10, 45));
    QCOMPARE(f.Speakers().Texts(), QStringList());

    f.List().Select("Plain");
    QCOMPARE(f.Shown(), QStringList());
    QVERIFY(f.Title()->isEnabled());
    // Moving through the rows fills edits, and filling them must not be taken for typing by the
    // user.
    QVERIFY(!f.host.Ctx().IsModified());
}

// The rows are in sorted order, so the new talk lands between or after the existing ones according
// to its default title: "New" for a paper talk, "Invited Talk Title" for an invited one. After
// Abort the list is as before and the talk active until then still shows its abstract.
void TestTalksTab::newTalk_data()
{
    QTest::addColumn<QString>("answer"); // a button text; empty: Abort
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("talkType");

    QTest::newRow("paper talk") << "Paper Talk" << QStringList{"Existing (Invited)", "New (Paper)", "Owner (Paper)"}
                                << QStringList{"paper"} << "Paper Talk";
    QTest::newRow("invited talk") << "Invited Talk"
                                  << QStringList{"Existing (Invited)", "Invited Talk Title (Invited)", "Owner (Paper)"}
                                  << QStringList{"abstract"} << "Invited Talk";
    QTest::newRow("abort") << QString() << QStringList{"Existing (Invited)", "Owner (Paper)"} << QStringList{"abstract"}
                           << QString();
}

// Clicks the add button, answers the type question and follows the new talk from the database to
// the edits. The Abort row leaves early, since there is no new talk to examine.
void TestTalksTab::newTalk()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, shown);
    QFETCH(QString, talkType);

    auto db = std::make_unique<ConferenceDB>();
    // This talk sorts first and is active at the start. Its text and times differ from the blank
    // ones of a new talk, so anything left over in the edits would show up in the comparisons
    // below.
    const index_t existing = AddInvitedTalk(*db, "Existing", "Text", 60, 120);
    const index_t presented = AddPaper(*db, "Presented Paper");
    AddPaper(*db, "Free Paper");
    AddPaperTalk(*db, "Owner", presented);
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    if (answer.isEmpty())
        prompts.AnswerMessage(QMessageBox::Abort);
    else
        prompts.AnswerMessage(answer);
    f.List().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());

    const PromptRecord& asked = prompts.Asked().at(0);
    QCOMPARE(asked.parent, nullptr);
    QCOMPARE(asked.icon, QMessageBox::Question);
    QCOMPARE(asked.title, QStringLiteral("Talk type"));
    QCOMPARE(asked.text, QStringLiteral("What type of talk do you want to add?"));
    QCOMPARE(asked.buttons, (QStringList{"Paper Talk", "Invited Talk", "Abort"}));

    QCOMPARE(f.List().Texts(), rows);
    QCOMPARE(f.Shown(), shown);
    // Even Abort marks the database modified: the click on "Add New Entry" does.
    QVERIFY(f.host.Ctx().IsModified());
    if (talkType.isEmpty()) {
        // Only the general change notice goes out, without a talks refresh, and the talk that was
        // active stays active.
        QCOMPARE(f.DB().m_Talks.GetEntryCount(), size_t(2));
        QCOMPARE(f.host.calls, QStringList{"conferenceDataChanged()"});
        QCOMPARE(f.List().ActiveIndex(), existing);
        return;
    }
    const Talk* t = f.Current();
    // The new talk becomes the active one, so Current() must give an entry other than the one
    // shown before.
    QVERIFY(t && t->GetIndex() != existing);
    QCOMPARE(QString::fromStdString(t->GetTalkType()), talkType);
    QCOMPARE(t->m_Start, 0);
    QCOMPARE(t->m_End, 0);
    QVERIFY(t->m_Speakers.empty());
    QCOMPARE(f.host.calls,
             (QStringList{QStringLiteral("UpdateTalksUI(%1)").arg(t->GetIndex()), "conferenceDataChanged()"}));
    QCOMPARE(f.Title()->text(), QString::fromStdString(t->m_Title));
    QCOMPARE(f.Start()->time(), QTime(0, 0));
    QCOMPARE(f.End()->time(), QTime(0, 0));
    QCOMPARE(f.Speakers().Texts(), QStringList());
    if (auto* pt = dynamic_cast<const PaperTalk*>(t)) {
        QCOMPARE(pt->m_Paper, index_t(0));
        // "Presented Paper" is missing because the talk "Owner" presents it already.
        QCOMPARE(f.PaperItems(), (QStringList{"Select a paper", "Free Paper"}));
        QCOMPARE(f.Papers()->currentText(), QStringLiteral("Select a paper"));
        // The prompt entry carries 0 as its data, the same value that m_Paper has for a talk
        // without a paper.
        QCOMPARE(f.Papers()->currentData().toUInt(), 0u);
    } else {
        QCOMPARE(f.Abstract()->toPlainText(), QString());
        QVERIFY(dynamic_cast<const InvitedTalk*>(t)->m_Abstract.empty());
    }
}

void TestTalksTab::paperBoxOffersUnpresentedPapers()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t alpha = AddPaper(*db, "Alpha");
    const index_t beta = AddPaper(*db, "Beta");
    // Posters are kept in the same table as papers, here between Beta and Gamma, so the box has to
    // pick out papers by their type.
    Poster poster("A Poster", "", "", "", "");
    db->m_Publications.AddEntry(poster);
    const index_t gamma = AddPaper(*db, "Gamma");
    const index_t other = AddPaperTalk(*db, "Other", gamma);
    const index_t fresh = AddPaperTalk(*db, "New");
    TabFixture f(std::move(db));

    f.List().Select("New (Paper)");
    // Papers in table order, none that a talk presents, no posters; the prompt while the talk presents nothing.
    QCOMPARE(f.PaperItems(), (QStringList{"Select a paper", "Alpha", "Beta"}));

    // Drops the calls recorded while the fixture was set up and the row selected, so that the list
    // below holds those of one choice only. Other tests clear it for the same reason.
    f.host.calls.clear();
    f.ChoosePaper("Alpha");
    QCOMPARE(f.host.calls, (QStringList{"UpdatePublicationUI()", "UpdateStartEnd()", "UpdateSessionsUI(0)",
                                        QStringLiteral("UpdateTalksUI(%1)").arg(fresh), "conferenceDataChanged()"}));
    QCOMPARE(f.CurrentPaperTalk()->m_Paper, alpha);
    // The talk was called "New", the title given to fresh paper talks, so it takes over the title
    // of the chosen paper.
    QCOMPARE(f.CurrentPaperTalk()->m_Title, std::string("Alpha"));
    QCOMPARE(f.Title()->text(), QStringLiteral("Alpha"));
    QCOMPARE(f.List().Texts(), (QStringList{"Alpha (Paper)", "Other (Paper)"}));
    QCOMPARE(f.List().ActiveIndex(), fresh);

    // Alpha is taken now; the other talk keeps its own paper and cannot drop it.
    f.List().Select("Other (Paper)");
    // Gamma is offered because this very talk presents it. There is no prompt entry, so the user
    // can swap the paper but not remove it.
    QCOMPARE(f.PaperItems(), (QStringList{"Beta", "Gamma"}));
    QCOMPARE(f.Papers()->currentText(), QStringLiteral("Gamma"));
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(other)->m_Title, std::string("Other"));

    // Selected again, the talk is offered its paper and the free ones, no prompt.
    f.List().Select("Alpha (Paper)");
    QCOMPARE(f.PaperItems(), (QStringList{"Alpha", "Beta"}));
    QCOMPARE(f.Papers()->currentText(), QStringLiteral("Alpha"));
    // Its title still equals Alpha's, so it follows the paper to Beta.
    f.ChoosePaper("Beta");
    QCOMPARE(f.CurrentPaperTalk()->m_Paper, beta);
    QCOMPARE(f.Title()->text(), QStringLiteral("Beta"));
    QCOMPARE(f.List().Texts(), (QStringList{"Beta (Paper)", "Other (Paper)"}));
    QVERIFY(f.DB().Validate());
}

// The talk takes the title of the chosen paper if its own is empty, is "New", or equals the title
// of the paper it presented until then. Any other title counts as the user's words and is kept.
void TestTalksTab::titleFollowsPaper_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("presentsFirst"); // the talk presents "First" before "Second" is chosen
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed title kept") << "My Own Words" << true << "My Own Words";
    QTest::newRow("typed title kept, no paper before") << "My Own Words" << false << "My Own Words";
    QTest::newRow("previous paper's title follows") << "First" << true << "Second";
    QTest::newRow("empty title adopts") << "" << false << "Second";
    QTest::newRow("placeholder adopts") << "New" << false << "Second";
    QTest::newRow("placeholder adopts after a paper") << "New" << true << "Second";
    // The title of a paper the talk does not present is a typed title like any other.
    QTest::newRow("another paper's title is kept") << "First" << false << "First";
}

// Reads the outcome at three places, the stored talk, the title edit and the list row, since each
// of them is updated separately and could lag behind.
void TestTalksTab::titleFollowsPaper()
{
    QFETCH(QString, title);
    QFETCH(bool, presentsFirst);
    QFETCH(QString, expected);

    auto db = std::make_unique<ConferenceDB>();
    const index_t first = AddPaper(*db, "First");
    const index_t second = AddPaper(*db, "Second");
    // The only talk in the database is active from the start, so no row has to be selected.
    // "Second" is never the current entry beforehand: the box starts at "First" or at the prompt,
    // so choosing it is always a real change.
    AddPaperTalk(*db, title.toStdString(), presentsFirst ? first : 0);
    TabFixture f(std::move(db));

    f.ChoosePaper("Second");
    QCOMPARE(f.CurrentPaperTalk()->m_Paper, second);
    QCOMPARE(QString::fromStdString(f.CurrentPaperTalk()->m_Title), expected);
    QCOMPARE(f.Title()->text(), expected);
    QCOMPARE(f.List().Texts(), QStringList{expected + " (Paper)"});
    QVERIFY(f.host.Ctx().IsModified());
}

// Every key press is stored and announced at once. The test counts and orders the refreshes of a
// paper talk and then compares them with those of an invited talk.
void TestTalksTab::typingRefreshesInOrder()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t paper = AddPaper(*db, "Paper");
    const index_t pt = AddPaperTalk(*db, "Zeta", paper);
    const index_t it = AddInvitedTalk(*db, "Invited", "Old");
    TabFixture f(std::move(db));

    f.List().Select("Zeta (Paper)");
    f.host.calls.clear();
    // With the old title selected, the first key replaces it instead of being added to "Zeta".
    f.Title()->selectAll();
    TypeText(f.Title(), QString::fromUtf8("Ähm"));
    const QStringList perKey{"UpdatePublicationUI()", "UpdateStartEnd()", "UpdateSessionsUI(0)",
                             QStringLiteral("UpdateTalksUI(%1)").arg(pt), "conferenceDataChanged()"};
    // Three characters make three full rounds of five calls, fifteen in all and none merged.
    QCOMPARE(f.host.calls, perKey + perKey + perKey);
    // The model stores UTF-8, in which the first letter takes the two bytes C3 84.
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(pt)->m_Title, std::string("\xc3\x84hm"));
    QCOMPARE(f.CurrentPaperTalk()->m_Paper, paper); // the paper stays
    // The umlaut sorts behind "Invited", where a dictionary order would put it next to A.
    QCOMPARE(f.List().Texts(), (QStringList{"Invited (Invited)", QString::fromUtf8("Ähm (Paper)")}));
    QCOMPARE(f.List().ActiveIndex(), pt);
    // The field is not refilled under the user's hands: typing inside the title stays where the cursor is.
    f.Title()->setCursorPosition(1);
    QTest::keyClicks(f.Title(), "xy");
    // The cursor goes from 1 to 3 with the two keys. Had the edit been refilled after the "x",
    // setText would have moved the cursor to the end and the result would be "Äxhmy".
    QCOMPARE(f.Title()->text(), QString::fromUtf8("Äxyhm"));
    QCOMPARE(f.Title()->cursorPosition(), 3);

    // Invited talks touch no paper: no Publications refresh.
    f.List().Select("Invited (Invited)");
    f.host.calls.clear();
    // Without this the "!" would go in wherever the cursor happens to be, and after filling a text
    // edit that is normally the start.
    f.Abstract()->moveCursor(QTextCursor::End);
    QTest::keyClicks(f.Abstract(), "!");
    QCOMPARE(f.host.calls, (QStringList{"UpdateStartEnd()", "UpdateSessionsUI(0)",
                                        QStringLiteral("UpdateTalksUI(%1)").arg(it), "conferenceDataChanged()"}));
    QCOMPARE(dynamic_cast<InvitedTalk*>(f.Current())->m_Abstract, std::string("Old!"));
}

// Types both times through the edits and checks the minutes stored for them, then has the edits
// filled from the database again to prove that the conversion works in both directions.
void TestTalksTab::times()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t t = AddInvitedTalk(*db, "Talk", "", 600, 645);
    TabFixture f(std::move(db));
    QCOMPARE(f.Start()->time(), QTime(10, 0));

    f.TypeTime(f.Start(), "0930");
    QCOMPARE(f.Start()->time(), QTime(9, 30));
    // 9 * 60 + 30 = 570.
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_Start, 570);
    f.TypeTime(f.End(), "1405");
    // 14 * 60 + 5 = 845.
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_End, 845);
    // Only asks that the refresh happened at all. How often depends on how many of the typed
    // digits change the time, which this test leaves open.
    QVERIFY(f.host.calls.contains("UpdateStartEnd()"));
    QVERIFY(f.host.Ctx().IsModified());

    // Shown again from the model: 570 is 09:30.
    f.host.Ctx().UpdateTalksUIEdits();
    QCOMPARE(f.Start()->time(), QTime(9, 30));
    QCOMPARE(f.End()->time(), QTime(14, 5));
}

// A time edit can show only one day, while the model holds any number of minutes. Editing one
// field must therefore not write the other fields back from what they display.
void TestTalksTab::timeOutsideOneDay()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t t = AddInvitedTalk(*db, "Late", "", 1500, -30);
    TabFixture f(std::move(db));

    // Shown wrapped into the day, stored unchanged while other fields are edited.
    QCOMPARE(f.Start()->time(), QTime(1, 0));
    QCOMPARE(f.End()->time(), QTime(23, 30));
    QTest::keyClicks(f.Title(), "r");
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_Title, std::string("Later"));
    // Storing the displayed time would have turned 1500 into 60 on this key press in the title.
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_Start, 1500);
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_End, -30);

    // A time the user edits is stored as shown; the other one still keeps its value.
    f.TypeTime(f.Start(), "0815");
    // 8 * 60 + 15 = 495. The typed time replaces the old value entirely, and the day beyond
    // midnight is gone.
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_Start, 495);
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_End, -30);
}

void TestTalksTab::talkPresentingPosterKeepsIt()
{
    // A file may have a paper talk present a poster; no paper may silently take its place.
    auto db = std::make_unique<ConferenceDB>();
    AddPaper(*db, "Free Paper");
    Poster poster("The Poster", "", "", "", "");
    const index_t posterIndex = db->m_Publications.AddEntry(poster);
    AddPaperTalk(*db, "Talk", posterIndex);
    TabFixture f(std::move(db));
    QVERIFY(f.DB().Validate());

    // The poster is listed first although it was entered after "Free Paper". Because the talk
    // presents it, it has to be in the box; without it another entry would become current and
    // could be stored in its place.
    QCOMPARE(f.PaperItems(), (QStringList{"The Poster", "Free Paper"}));
    QCOMPARE(f.Papers()->currentText(), QStringLiteral("The Poster"));
    QTest::keyClicks(f.Title(), "s");
    QCOMPARE(f.CurrentPaperTalk()->m_Title, std::string("Talks"));
    QCOMPARE(f.CurrentPaperTalk()->m_Paper, posterIndex);

    // Choosing a paper still works.
    f.ChoosePaper("Free Paper");
    // "Free Paper" was entered first, so it is at position 0 of the publications.
    QCOMPARE(f.CurrentPaperTalk()->m_Paper, f.DB().m_Publications.GetEntryByPos(0)->GetIndex());
    // "Talks" was typed and is not the poster's title, so it is kept when the paper changes.
    QCOMPARE(f.CurrentPaperTalk()->m_Title, std::string("Talks"));
}

// Goes through adding, moving and removing speakers on one talk, then the two cases where Add
// changes nothing. The steps build on each other: each starts from the speakers the previous one
// left, so changing their order changes the expected lists.
void TestTalksTab::speakers()
{
    auto db = std::make_unique<ConferenceDB>();
    Affiliation uni("Uni", "");
    const index_t aff = db->m_Affiliations.AddEntry(uni);
    // Zoe is entered before Ann, so a choice in table order would differ from the sorted one. Ann
    // has an affiliation to check that it is appended to her name.
    const index_t zoe = AddPerson(*db, "Zoe", "Zed");
    const index_t ann = AddPerson(*db, "Ann", "Adams", {aff});
    const index_t bob = AddPerson(*db, "Bob", "Brown");
    const index_t t = AddPaperTalk(*db, "Talk", 0, {bob});
    TabFixture f(std::move(db));
    // Looks the talk up on each call and returns a copy of its speakers, so every check sees the
    // current state of the database.
    const auto speakersOf = [&] { return f.DB().m_Talks.GetEntryByIndex(t)->m_Speakers; };

    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("Adams, Ann - Uni"));
    f.host.calls.clear();
    f.Speakers().Click(ElemListDriver::Add);
    const PromptRecord& choice = prompts.Asked().at(0);
    QCOMPARE(choice.kind, PromptKind::Item);
    QCOMPARE(choice.parent, f.host.Window());
    QCOMPARE(choice.title, QStringLiteral("Select Additional Speaker"));
    QCOMPARE(choice.text, QStringLiteral("Available Speakers:"));
    QCOMPARE(choice.items, (QStringList{"Adams, Ann - Uni", "Zed, Zoe"})); // sorted, without Bob
    QCOMPARE(choice.current, 0);
    QVERIFY(!choice.editable);
    // A new speaker is put at the end, behind those already there.
    QCOMPARE(speakersOf(), (std::vector<index_t>{bob, ann}));
    QCOMPARE(f.Speakers().Texts(), (QStringList{"Bob Brown", "Ann Adams"}));
    QCOMPARE(f.host.calls, (QStringList{"UpdatePeopleUI(0)", "conferenceDataChanged()"}));

    // Up and down move the current speaker; the first row is current after each change.
    f.host.calls.clear();
    f.Speakers().Select("Ann Adams");
    f.Speakers().Click(ElemListDriver::Up);
    QCOMPARE(speakersOf(), (std::vector<index_t>{ann, bob}));
    QCOMPARE(f.Speakers().Texts(), (QStringList{"Ann Adams", "Bob Brown"}));
    QCOMPARE(f.Speakers().Current(), QStringLiteral("Ann Adams"));
    // No selection is needed, because Ann is in the first row after moving up and that row is
    // current. Down exchanges her with Bob again.
    f.Speakers().Click(ElemListDriver::Down);
    QCOMPARE(speakersOf(), (std::vector<index_t>{bob, ann}));
    // One call for each of the two moves. The order of speakers changes nobody's use, so unlike
    // adding and deleting a speaker it brings no refresh of the People tab.
    QCOMPARE(f.host.calls, (QStringList{"conferenceDataChanged()", "conferenceDataChanged()"}));

    f.host.calls.clear();
    f.Speakers().Select("Bob Brown");
    f.Speakers().Click(ElemListDriver::Delete);
    QCOMPARE(speakersOf(), std::vector<index_t>{ann});
    QCOMPARE(f.Speakers().Texts(), QStringList{"Ann Adams"});
    QCOMPARE(f.host.calls, (QStringList{"UpdatePeopleUI(0)", "conferenceDataChanged()"}));

    // Cancelled: nothing changes. Everyone speaking: the warning, nothing asked.
    prompts.CancelItem();
    f.Speakers().Click(ElemListDriver::Add);
    QCOMPARE(speakersOf(), std::vector<index_t>{ann});
    // Set directly in the database while the list still shows only Ann. The warning that follows
    // proves that Add works out the available people from the stored talk and not from the rows.
    f.DB().m_Talks.GetEntryByIndex(t)->m_Speakers = {ann, bob, zoe};
    f.host.calls.clear();
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Speakers().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Asked().back().text, QStringLiteral("No additional speakers available."));
    QCOMPARE(prompts.Asked().back().icon, QMessageBox::Warning);
    QCOMPARE(prompts.Asked().back().parent, nullptr);
    QCOMPARE(speakersOf(), (std::vector<index_t>{ann, bob, zoe}));
    QCOMPARE(f.host.calls, QStringList());
}

void TestTalksTab::speakerNamesAlike()
{
    // Two people read the same: the text names the first in table order, even when that one already speaks.
    auto db = std::make_unique<ConferenceDB>();
    const index_t first = AddPerson(*db, "Sam", "Smith");
    AddPerson(*db, "Sam", "Smith");
    const index_t t = AddPaperTalk(*db, "Talk", 0, {first});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("Smith, Sam"));
    f.Speakers().Click(ElemListDriver::Add);
    // There is one entry for two people of that name, since the first one already speaks and is
    // left out of the choice.
    QCOMPARE(prompts.Asked().at(0).items, QStringList{"Smith, Sam"});
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(t)->m_Speakers, (std::vector<index_t>{first, first}));
    QCOMPARE(f.Speakers().Texts(), (QStringList{"Sam Smith", "Sam Smith"}));
}

// Covers both outcomes of Delete: talk A is held by a session and stays, talk B is free and goes.
void TestTalksTab::deleteTalk()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddPaperTalk(*db, "A");
    const index_t b = AddPaperTalk(*db, "B");
    AddSessionWith(*db, {a});
    TabFixture f(std::move(db));

    // A talk in a session is refused, without the offer to replace it.
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.List().Select("A (Paper)");
    f.List().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Entry cannot be deleted, it is referenced once."});
    QVERIFY(f.DB().m_Talks.GetEntryByIndex(a));
    // A refused deletion leaves the database unmodified, unlike an aborted Add, which marks it.
    QVERIFY(!f.host.Ctx().IsModified());

    f.List().Select("B (Paper)");
    f.host.calls.clear();
    f.List().Click(ElemListDriver::Delete);
    QVERIFY(!f.DB().m_Talks.GetEntryByIndex(b));
    QCOMPARE(f.List().Texts(), QStringList{"A (Paper)"});
    // With B gone, the remaining talk becomes active and its values fill the edits.
    QCOMPARE(f.Title()->text(), QStringLiteral("A"));
    // The talks refresh gets 0 instead of an index, as there is no longer a talk B to keep active.
    // People are refreshed too, since a deleted talk may have had speakers.
    QCOMPARE(f.host.calls, (QStringList{"UpdateTalksUI(0)", "UpdatePeopleUI(0)", "conferenceDataChanged()"}));
    QVERIFY(f.host.Ctx().IsModified());
}

void TestTalksTab::transferPapers_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
    QTest::newRow("cancel") << QMessageBox::Cancel;
}

// The transfer makes one paper talk for each paper that no talk presents. The publications cover
// the cases: one presented already, one with authors, a poster and one without authors.
void TestTalksTab::transferPapers()
{
    QFETCH(QMessageBox::StandardButton, answer);

    auto db = std::make_unique<ConferenceDB>();
    const index_t ann = AddPerson(*db, "Ann", "Adams");
    const index_t bob = AddPerson(*db, "Bob", "Brown");
    const index_t presented = AddPaper(*db, "Presented", {ann});
    // Bob is the first author but the second person in the table, so taking the speaker from the
    // table order would give Ann and fail.
    const index_t withAuthors = AddPaper(*db, "With Authors", {bob, ann});
    Poster poster("Poster", "", "", "", "", {ann});
    db->m_Publications.AddEntry(poster);
    const index_t noAuthors = AddPaper(*db, "No Authors");
    const index_t existing = AddPaperTalk(*db, "Existing", presented);
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(answer);
    f.host.calls.clear();
    QTest::mouseClick(f.TransferButton(), Qt::LeftButton);
    const PromptRecord& asked = prompts.Asked().at(0);
    QCOMPARE(asked.parent, f.host.Window());
    QCOMPARE(asked.icon, QMessageBox::Question);
    QCOMPARE(asked.title, QStringLiteral("Speaker"));
    QCOMPARE(asked.text, QStringLiteral("Enter the first author as defaut speaker?"));
    QCOMPARE(asked.buttons, (QStringList{"Yes", "No", "Cancel"}));
    QCOMPARE(asked.defaultButton, QMessageBox::NoButton);

    if (answer == QMessageBox::Cancel) {
        QCOMPARE(f.DB().m_Talks.GetEntryCount(), size_t(1));
        QCOMPARE(f.host.calls, QStringList());
        QVERIFY(!f.host.Ctx().IsModified());
        return;
    }
    const auto& talks = f.DB().m_Talks.Entries();
    // One talk from before plus two new ones. The presented paper and the poster get none.
    QCOMPARE(talks.size(), size_t(3));
    // New talks are appended in the order of the publications, so position 0 is still "Existing"
    // and the new ones follow at 1 and 2.
    const auto* first = dynamic_cast<const PaperTalk*>(talks[1]);
    const auto* second = dynamic_cast<const PaperTalk*>(talks[2]);
    QVERIFY(first && second);
    QCOMPARE(first->m_Title, std::string("With Authors"));
    QCOMPARE(first->m_Paper, withAuthors);
    QCOMPARE(first->m_Speakers, answer == QMessageBox::Yes ? std::vector<index_t>{bob} : std::vector<index_t>{});
    QCOMPARE(second->m_Title, std::string("No Authors"));
    QCOMPARE(second->m_Paper, noAuthors);
    // Without authors there is nobody to enter, so the speakers stay empty even after Yes.
    QVERIFY(second->m_Speakers.empty());
    QCOMPARE(first->m_Start + first->m_End + second->m_Start + second->m_End, 0);
    QVERIFY(f.DB().Validate());
    QVERIFY(f.host.Ctx().IsModified());
    // Here the general change notice comes first, while after an edit it is last. The talks
    // refresh carries the index of the talk that was active, which keeps it active although two
    // rows are added.
    QCOMPARE(f.host.calls, (QStringList{"conferenceDataChanged()", "UpdatePublicationUI()",
                                        QStringLiteral("UpdateTalksUI(%1)").arg(existing)}));
    QCOMPARE(f.List().Texts(), (QStringList{"Existing (Paper)", "No Authors (Paper)", "With Authors (Paper)"}));
    QCOMPARE(f.List().ActiveIndex(), existing);

    // Every paper has its talk now: a second transfer adds nothing and changes nothing.
    f.host.Ctx().SetModifyState(false);
    f.host.calls.clear();
    prompts.AnswerMessage(answer);
    QTest::mouseClick(f.TransferButton(), Qt::LeftButton);
    QCOMPARE(f.DB().m_Talks.GetEntryCount(), size_t(3));
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

// A line that matches a talk already there in title and times is left out, provided that talk has
// no speakers. So "Existing" is missing from the first two rows, while "Spoken" is added a second
// time. The kind plays no part: "Existing" is a paper talk and is skipped by the invited import
// too.
void TestTalksTab::import_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("columns"); // Title, Start Minutes, End Minutes[, Abstract]; 0 = not mapped
    QTest::addColumn<QStringList>("added");  // "title start end[ abstract]"
    QTest::addColumn<QString>("note");       // shown after the import; empty: none

    // The existing talks: "Existing" 700-720 without speakers, "Spoken" 700-720 with one. The end "abc" of line 3
    // cannot be read.
    QTest::newRow("invited") << "Invited Talks" << QList<int>{1, 2, 3, 4}
                             << QStringList{"Opening Keynote|600|645|Why examples matter", "Late Talk|900|0|",
                                            "Spoken|700|720|", "Early|-30|1500|"}
                             << "1 time could not be read: line 3";
    QTest::newRow("paper") << "Paper Talks" << QList<int>{1, 2, 3}
                           << QStringList{"Opening Keynote|600|645", "Late Talk|900|0", "Spoken|700|720",
                                          "Early|-30|1500"}
                           << "1 time could not be read: line 3";
    // Without the time columns every talk gets 0 and 0. "Existing" then differs from the stored
    // 700 to 720 and is added, and no time is read that could fail, so there is no note.
    QTest::newRow("times not mapped") << "Paper Talks" << QList<int>{1, 0, 0}
                                      << QStringList{"Opening Keynote|0|0", "Late Talk|0|0", "Existing|0|0",
                                                     "Spoken|0|0", "Early|0|0"}
                                      << "";
}

// Scripts the whole chain of prompts before the single click that starts it: kind of talk, file,
// column mapping and, if a time is unreadable, the closing note. The answers are used in that
// order.
void TestTalksTab::import()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, added);
    QFETCH(QString, note);

    auto db = std::make_unique<ConferenceDB>();
    const index_t ann = AddPerson(*db, "Ann", "Adams");
    AddPaperTalk(*db, "Existing", 0, {}, 700, 720);
    AddInvitedTalk(*db, "Spoken", "", 700, 720);
    // Position 1 is "Spoken", the second talk entered. Its speaker is what keeps it from being
    // treated as the same talk as the line in the file.
    db->m_Talks.GetEntryByPos(1)->m_Speakers = {ann};
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(kind);
    prompts.AnswerOpenFile(Fixture("talks.csv"));
    QStringList properties;
    // The function runs while the click below is being handled, so the variables it captures by
    // reference still exist.
    prompts.AnswerDialog([&](QDialog& d) {
        // The check boxes are numbered from 0 without gaps, one for each property that can be
        // mapped. The loop ends at the first number for which findChild returns null.
        for (int i = 0; auto* check = d.findChild<QCheckBox*>(QStringLiteral("checkBox_setup_%1").arg(i)); ++i)
            properties << check->text();
        return MapAndAccept(std::vector<int>(columns.begin(), columns.end()), 1, false)(d);
    });
    // The note appears only if a time could not be read. Scripting its answer in the other case
    // would leave it unused and fail AllAnswered().
    if (!note.isEmpty())
        prompts.AnswerMessage(QMessageBox::Ok);
    QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    if (!note.isEmpty()) {
        QCOMPARE(prompts.Asked().back().text, note);
        QCOMPARE(prompts.Asked().back().icon, QMessageBox::Information);
    }

    // The host records the text of each request to save. One import makes exactly one.
    QCOMPARE(f.host.saveChecks, QStringList{"importing talks from CSV file"});
    const PromptRecord& asked = prompts.Asked().at(0);
    QCOMPARE(asked.parent, nullptr);
    QCOMPARE(asked.icon, QMessageBox::Question);
    QCOMPARE(asked.title, QStringLiteral("Talk type"));
    QCOMPARE(asked.text, QStringLiteral("What is the type of the talk that you want to import?"));
    QCOMPARE(asked.buttons, (QStringList{"Paper Talks", "Invited Talks", "Abort"}));
    const bool invited = kind == "Invited Talks";
    QStringList expectedProperties{"Title", "Start Minutes", "End Minutes"};
    if (invited)
        expectedProperties << "Abstract";
    // The dialog must offer the abstract for invited talks only, since paper talks have no such
    // field.
    QCOMPARE(properties, expectedProperties);

    QStringList got;
    const auto& talks = f.DB().m_Talks.Entries();
    // Positions 0 and 1 hold the two talks from before, and imported ones are appended after them.
    for (size_t p = 2; p < talks.size(); ++p) {
        const Talk* t = talks[p];
        QString row = QStringLiteral("%1|%2|%3").arg(QString::fromStdString(t->m_Title)).arg(t->m_Start).arg(t->m_End);
        if (auto* it = dynamic_cast<const InvitedTalk*>(t))
            row += "|" + QString::fromStdString(it->m_Abstract);
        else
            QCOMPARE(dynamic_cast<const PaperTalk*>(t)->m_Paper, index_t(0));
        QVERIFY(t->m_Speakers.empty());
        // Every imported talk must be of the kind chosen in the question, so the cast succeeds for
        // all of them or for none.
        QCOMPARE(dynamic_cast<const InvitedTalk*>(t) != nullptr, invited);
        got << row;
    }
    QCOMPARE(got, added);
    // An import ends in a refresh of the whole window and not in the single calls an edit makes.
    QCOMPARE(f.host.calls, (QStringList{"conferenceDataChanged()", "UpdateUI()"}));
    QVERIFY(f.host.Ctx().IsModified());

    if (invited) {
        f.List().Select("Opening Keynote (Invited)");
        QCOMPARE(f.Start()->time(), QTime(10, 0));
        QCOMPARE(f.End()->time(), QTime(10, 45));
    }
}

// Stops the import at two different points. In both cases the database, its modified flag and the
// other tabs must be left alone.
void TestTalksTab::importAborted()
{
    auto db = std::make_unique<ConferenceDB>();
    AddPaperTalk(*db, "Existing");
    TabFixture f(std::move(db));

    // Abort at the type question; then Cancel in the mapping dialog.
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Abort);
    QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
    prompts.AnswerMessage(QStringLiteral("Invited Talks"));
    prompts.AnswerOpenFile(Fixture("talks.csv"));
    prompts.AnswerDialog([](QDialog& d) { return ImportDialogDriver(d).PressCancel(); });
    QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());

    // Two, although the first attempt ended at the type question: the request to save comes before
    // that question.
    QCOMPARE(f.host.saveChecks.size(), 2);
    QCOMPARE(f.DB().m_Talks.GetEntryCount(), size_t(1));
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestTalksTab::anotherDatabase()
{
    // Open, New and Generate Demo install a database whose first talk may carry the same index as the one shown.
    auto db = std::make_unique<ConferenceDB>();
    const index_t paper = AddPaper(*db, "Old Paper");
    AddPaperTalk(*db, "Old", paper);
    TabFixture f(std::move(db));
    QCOMPARE(f.Title()->text(), QStringLiteral("Old"));

    auto next = std::make_unique<ConferenceDB>();
    const index_t fresh = AddInvitedTalk(*next, "Fresh", "Abstract");
    // Makes sure the case is the intended one. Both talks have the same index, so a tab that
    // refills its edits only when the index changes would go on showing "Old".
    QCOMPARE(fresh, f.List().ActiveIndex());
    f.host.SetDB(std::move(next));
    QCOMPARE(f.List().Texts(), QStringList{"Fresh (Invited)"});
    QCOMPARE(f.Title()->text(), QStringLiteral("Fresh"));
    // The kind changes from paper to invited along with the database, so the paper box has to give
    // way to the abstract.
    QCOMPARE(f.Shown(), QStringList{"abstract"});
    QCOMPARE(f.Abstract()->toPlainText(), QStringLiteral("Abstract"));
}

// While the page is hidden its edits may be left out of date, but requests made in that time must
// not be lost: the content has to be right once the page is shown.
void TestTalksTab::hiddenPageFillsEditsWhenShown()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t ann = AddPerson(*db, "Ann", "Adams");
    const index_t paper = AddPaper(*db, "Graphs");
    AddPaper(*db, "Trees");
    const index_t talk = AddPaperTalk(*db, "Graphs", paper, {ann});
    TabFixture f(std::move(db));
    QCOMPARE(f.PaperItems(), (QStringList{"Graphs", "Trees"}));
    // addTab makes the tab widget the owner, so the page is not deleted here.
    auto* other = new QWidget;
    f.host.Tabs()->addTab(other, QStringLiteral("Other"));
    f.host.Tabs()->setCurrentWidget(other);
    QVERIFY(!f.tab->isVisible());

    // Typed elsewhere while the page is hidden: a paper title and the speaker's name, each asking for the edits.
    f.DB().m_Publications.GetEntryByIndex(paper)->m_Title = "Graph Theory";
    f.host.Ctx().UpdateTalksUIEdits();
    f.DB().m_People.GetEntryByIndex(ann)->m_LastName = "Baker";
    f.host.Ctx().UpdateTalksUIEdits();

    f.host.Tabs()->setCurrentWidget(f.tab);
    QCOMPARE(f.List().ActiveIndex(), talk);
    // Both requests take effect together: the new paper title appears in the box and the new name
    // among the speakers.
    QCOMPARE(f.PaperItems(), (QStringList{"Graph Theory", "Trees"}));
    QCOMPARE(f.Papers()->currentText(), QStringLiteral("Graph Theory"));
    QCOMPARE(f.Speakers().Texts(), (QStringList{"Ann Baker"}));
    // The talk has its own copy of the title. It follows a paper only when one is chosen in the
    // box, not when the paper is renamed.
    QCOMPARE(f.Title()->text(), QStringLiteral("Graphs"));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a .cpp file, not in a header.
QTEST_MAIN(TestTalksTab)
#include "tst_talkstab.moc"
