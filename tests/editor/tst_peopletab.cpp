// The People tab as a user works with it: rows and fields, adding and typing, deleting and the refusal to delete a
// referenced person, merging a person into another ("Replace") with every kind of reference, the affiliation
// member list, "Remove all but Names", the CSV import, and the refresh of a hidden page when it is shown. Every
// action is checked against the refreshes it must run, in order.

#include "tabs/PeopleTab.h"
#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "UserInput.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
index_t AddAffiliation(ConferenceDB& db, const std::string& name, const std::string& address)
{
    Affiliation a(name, address);
    return db.m_Affiliations.AddEntry(a);
}

index_t AddPerson(ConferenceDB& db, const std::string& first, const std::string& last,
                  const std::vector<index_t>& affiliations = {})
{
    SciPerson p(first, "", last, first + "@example.org", "@" + first, "pic", "web", affiliations);
    return db.m_People.AddEntry(p);
}

const SciPerson* Person(ConferenceDB& db, index_t i)
{
    // Null once the person has been deleted, which the delete and replace tests rely on.
    return db.m_People.GetEntryByIndex(i);
}

// The seven edits with the model field each writes, in form order.
struct Field
{
    // The edit is named by its object name and the model side by a pointer to member, so one loop
    // can read or write any field as person->*f.member.
    const char* edit;
    std::string SciPerson::*member;
};
// The position in this table is used as an index elsewhere: entry i sits in grid row i + 1,
// matches label i, and is text i of FieldTexts(). Reordering it means changing the tests that list
// seven values.
const Field kFields[] = {
    {"m_PeopleFirstnameEdit", &SciPerson::m_FirstName},   {"m_PeopleMiddlenameEdit", &SciPerson::m_MiddleName},
    {"m_PeopleLastnameEdit", &SciPerson::m_LastName},     {"m_PeopleEmailEdit", &SciPerson::m_Email},
    {"m_PeopleTwitterEdit", &SciPerson::m_TwitterID},     {"m_PeoplePictureURLEdit", &SciPerson::m_PictureURL},
    {"m_PeopleWebURLEdit", &SciPerson::m_WebpageURL},
};

// What every keystroke in a field refreshes, for the person with index `i`.
QStringList EditRefreshes(index_t i)
{
    // The tests compare the whole call log with this list, so a missing, extra or swapped refresh
    // fails. The person's own index goes to UpdatePeopleUI, which keeps the row current while its
    // text changes.
    return {QStringLiteral("UpdatePeopleUI(%1)").arg(i), "UpdatePublicationUIEdits()", "UpdateSessionsUI(0)",
            "UpdateTalksUIEdits()", "SessionsFillChairCB()", "conferenceDataChanged()"};
}

// A People tab in a visible window with a database behind it. A test fills its database first,
// keeps only the indices, and moves the database in; after that the local pointer is null and the
// model is reached through DB().
struct TabFixture
{
    TabTestHost host;
    PeopleTab* tab;

    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>())
    {
        tab = new PeopleTab(host.Ctx(), host.Tabs());
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        // The database comes last, when the page is already on screen, so the tests start from a
        // filled, visible page.
        host.SetDB(std::move(db));
    }

    ConferenceDB& DB() { return *host.GetDB(); }
    // Drivers are made anew on each call from the tab and a list name, so the fixture holds no row
    // state that a refresh could make stale.
    ElemListDriver People() { return ElemListDriver(tab, "m_PeopleList"); }
    ElemListDriver Affs() { return ElemListDriver(tab, "m_PeopleAffList"); }
    QLineEdit* Edit(const char* name) { return tab->findChild<QLineEdit*>(name); }
    QPushButton* Button(const char* name) { return tab->findChild<QPushButton*>(name); }
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QStringList FieldTexts()
    {
        QStringList texts;
        for (const Field& f : kFields)
            texts << Edit(f.edit)->text();
        return texts;
    }
    // How many of the seven edits are enabled.
    int EnabledFields()
    {
        // The tests expect either 0 (no person) or 7 (a current person); a value between them
        // would mean that the edits are not switched together.
        int n = 0;
        for (const Field& f : kFields)
            n += Edit(f.edit)->isEnabled() ? 1 : 0;
        return n;
    }
};
} // namespace

// Each test builds its own fixture and database, so the tests share no state and can run in any
// order. A slot ending in _data supplies the rows for the slot of the same name without the
// suffix.
class TestPeopleTab : public QObject
{
    Q_OBJECT

private slots:
    void pageAndStartState();
    void rowsAndFields();
    void addAndType();
    void everyFieldIsWritten_data();
    void everyFieldIsWritten();
    void deleteUnreferenced();
    void deleteReferencedIsRefused_data();
    void deleteReferencedIsRefused();
    void replaceMovesEveryReference();
    void replaceNeverPicksItself();
    void replaceCancelled();
    void addAffiliation();
    void addAffiliationSameText();
    void addAffiliationNoneLeft();
    void removeAffiliation();
    void removeAllButNames_data();
    void removeAllButNames();
    void import_data();
    void import();
    void hiddenPageShowsTheLastRefresh();
};

void TestPeopleTab::pageAndStartState()
{
    TabFixture f;
    QTabWidget* tabs = f.host.Tabs();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("m_tabPeople"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("People"));
    QCOMPARE(f.Button("m_PeopleImportButton")->text(), QStringLiteral("Import People from CSV-File"));
    QCOMPARE(f.Button("m_PeopleMailButton")->text(), QStringLiteral("Generate permission mails"));
    QCOMPARE(f.Button("m_ClearToolButton")->text(), QStringLiteral("Remove all but Names"));

    // Labels in column 0 and edits in column 1, rows 1 to 7 under the clear button.
    auto* grid = f.tab->findChild<QGridLayout*>("m_gridLayoutPeople");
    // The checks on grid, edit and label come before their first use: findChild and qobject_cast
    // give null on a mismatch, and the next line would dereference it.
    QVERIFY(grid);
    const QStringList labels{"First Name", "Middle Name", "Last Name", "Email", "Twitter ID", "Picture URL",
                             "Webpage URL"};
    for (int i = 0; i < 7; ++i) {
        QLineEdit* edit = f.Edit(kFields[i].edit);
        QVERIFY2(edit, kFields[i].edit);
        int row, column, rowSpan, columnSpan;
        // The position is looked up from the edit, and the label is then taken from column 0 of
        // the same row, so an edit paired with the wrong label is caught.
        grid->getItemPosition(grid->indexOf(edit), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, i + 1);
        QCOMPARE(column, 1);
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        QVERIFY(label);
        QCOMPARE(label->text(), labels.at(i));
        // Label names follow from the edit names: "m_PeopleEmailEdit" belongs to
        // "m_PeopleEmailLabel".
        QCOMPARE(label->objectName(), QString(kFields[i].edit).replace("Edit", "Label"));
    }
    QCOMPARE(f.tab->findChild<QLabel*>("m_PeopleAffLabel")->text(), QStringLiteral("Affiliations"));

    // The people list counts references and offers no Up/Down; the member list neither.
    QVERIFY(f.People().ButtonOf(ElemListDriver::DeleteUnreferenced));
    QVERIFY(!f.People().ButtonOf(ElemListDriver::Up));
    QVERIFY(!f.Affs().ButtonOf(ElemListDriver::DeleteUnreferenced));
    QVERIFY(!f.Affs().ButtonOf(ElemListDriver::Up));

    // No person: everything empty and disabled but the three command buttons.
    QCOMPARE(f.People().Texts(), QStringList());
    QCOMPARE(f.FieldTexts(), QStringList(7, QString()));
    QCOMPARE(f.EnabledFields(), 0);
    QVERIFY(!f.Affs().List()->isEnabled());
    QVERIFY(f.Button("m_ClearToolButton")->isEnabled());
    QVERIFY(f.Button("m_PeopleImportButton")->isEnabled());
    QVERIFY(f.Button("m_PeopleMailButton")->isEnabled());
    // Building the page and loading a database must not count as a change by the user.
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestPeopleTab::rowsAndFields()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddAffiliation(*db, "A", "");
    const index_t b = AddAffiliation(*db, "B", "X");
    // Two affiliations, one without an address, show how the two lists differ: the person's row
    // has names only ("A, and B"), the member list name and address.
    SciPerson jo("Jo", "Q", "Sample", "jo@example.org", "@jo", "http://pic", "http://web", {a, b});
    const index_t joIndex = db->m_People.AddEntry(jo);
    SciPerson umlaut("Zoë", "", "Müller", "", "", "", "");
    db->m_People.AddEntry(umlaut);
    const index_t author = AddPerson(*db, "Al", "Author");
    // The same author twice in one paper gives a reference count of 2, while the person still
    // appears once among the referenced rows.
    Paper paper("P", "", "", "", "", {author, author});
    db->m_Publications.AddEntry(paper);
    TabFixture f(std::move(db));

    // Sorted by bytes of the sortable name; authors are referenced (counted per authorship).
    QCOMPARE(f.People().Texts(),
             (QStringList{"Author, Al", QString::fromUtf8("Müller, Zoë"), "Sample, Jo Q - A, and B"}));
    QCOMPARE(f.People().Referenced(), QStringList{"Author, Al"});
    QCOMPARE(f.People().List()->Rows().at(0).m_ReferenceCount, 2u);
    QCOMPARE(f.People().CountLabel(), QStringLiteral("2/3"));

    f.People().Select("Sample, Jo Q - A, and B");
    QCOMPARE(f.FieldTexts(),
             (QStringList{"Jo", "Q", "Sample", "jo@example.org", "@jo", "http://pic", "http://web"}));
    QCOMPARE(f.EnabledFields(), 7);
    // The member list joins name and address always, in the person's order.
    QCOMPARE(f.Affs().Texts(), (QStringList{"A - ", "B - X"}));
    // A row carries the index of the affiliation in its table, not its position in the person's
    // list.
    QCOMPARE(f.Affs().List()->Rows().at(1).m_Index, b);
    QVERIFY(f.Affs().List()->isEnabled());
    QCOMPARE(f.People().ActiveIndex(), joIndex);

    // Going from a person with two affiliations to one with none must empty the member list, and
    // selecting must leave the document unmodified.
    f.People().Select(QString::fromUtf8("Müller, Zoë"));
    QCOMPARE(f.Edit("m_PeopleFirstnameEdit")->text(), QString::fromUtf8("Zoë"));
    QCOMPARE(f.Affs().Texts(), QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestPeopleTab::addAndType()
{
    auto db = std::make_unique<ConferenceDB>();
    AddPerson(*db, "Ann", "Mid");
    TabFixture f(std::move(db));

    f.People().Click(ElemListDriver::Add);
    const index_t added = f.People().ActiveIndex();
    // Ann took index 1, so the new person gets 2; indices start at 1, which leaves 0 free to mean
    // "none".
    QCOMPARE(added, index_t(2));
    // The log was not cleared before the click, so this also shows that loading the database
    // records no refresh. A new person is referenced nowhere, and the publication, session and
    // talk refreshes of an edit are absent here.
    QCOMPARE(f.host.calls, (QStringList{"UpdatePeopleUI(2)", "SessionsFillChairCB()", "conferenceDataChanged()"}));
    // With a last name alone the row has no comma. The comma appears with the first name, as in
    // "New, Jo" below.
    QCOMPARE(f.People().Texts(), (QStringList{"Mid, Ann", "New"}));
    QCOMPARE(f.People().Current(), QStringLiteral("New"));
    QCOMPARE(f.FieldTexts(), (QStringList{"", "", "New", "", "", "", ""}));
    QCOMPARE(f.EnabledFields(), 7);
    QCOMPARE(f.Affs().Texts(), QStringList());
    QVERIFY(f.host.Ctx().IsModified());
    // Names are typed first name first: the focus waits there, not on the last name "New".
    QCOMPARE(f.host.Window()->focusWidget(), f.Edit("m_PeopleFirstnameEdit"));

    // A first name: the row reads "New, Jo" at each keystroke and stays current.
    f.host.Ctx().SetModifyState(false);
    // The log and the modified flag still hold the result of Add; both are reset so that what
    // follows can only come from typing.
    f.host.calls.clear();
    f.Edit("m_PeopleFirstnameEdit")->setFocus();
    QTest::keyClicks(f.Edit("m_PeopleFirstnameEdit"), "Jo");
    QCOMPARE(f.People().Texts(), (QStringList{"Mid, Ann", "New, Jo"}));
    QCOMPARE(f.People().ActiveIndex(), added);
    // Two keystrokes, "J" and "o", run the full set of refreshes twice; they are not gathered into
    // one.
    QCOMPARE(f.host.calls, EditRefreshes(added) + EditRefreshes(added));
    QVERIFY(f.host.Ctx().IsModified());

    // A last name that sorts first moves the row up and keeps it current and its fields as typed.
    f.Edit("m_PeopleLastnameEdit")->selectAll();
    // The selected "New" is replaced by the typed text. Each key refreshes the list and the edits
    // while typing goes on, so a refresh that moved the cursor or rewrote the text would garble
    // the name.
    TypeText(f.Edit("m_PeopleLastnameEdit"), QString::fromUtf8("Ärzte"));
    // "Ä" starts with byte 0xC3 in UTF-8, above "M" (0x4D), so this name sorts below "Mid, Ann".
    // "Adams" then takes the same row to the top.
    QCOMPARE(f.People().Texts(), (QStringList{"Mid, Ann", QString::fromUtf8("Ärzte, Jo")}));
    f.Edit("m_PeopleLastnameEdit")->selectAll();
    QTest::keyClicks(f.Edit("m_PeopleLastnameEdit"), "Adams");
    QCOMPARE(f.People().Texts(), (QStringList{"Adams, Jo", "Mid, Ann"}));
    QCOMPARE(f.People().Current(), QStringLiteral("Adams, Jo"));
    QCOMPARE(f.FieldTexts(), (QStringList{"Jo", "", "Adams", "", "", "", ""}));
    QCOMPARE(Person(f.DB(), added)->m_LastName, std::string("Adams"));
    // Typing changes the entry in place; the whole sequence added just one person to the one there
    // at the start.
    QCOMPARE(f.DB().m_People.GetEntryCount(), size_t(2));
}

void TestPeopleTab::everyFieldIsWritten_data()
{
    // The row passes a position in kFields, from which the test finds both the edit and the model
    // field.
    QTest::addColumn<int>("field");
    for (int i = 0; i < 7; ++i)
        QTest::newRow(kFields[i].edit) << i;
}

void TestPeopleTab::everyFieldIsWritten()
{
    QFETCH(int, field);
    auto db = std::make_unique<ConferenceDB>();
    const index_t p = AddPerson(*db, "Jo", "Sample");
    TabFixture f(std::move(db));
    // Taken before the model is changed, so it holds the texts that the edits show and that must
    // be written back.
    QStringList expected = f.FieldTexts();

    // The model drifts from the edits behind the tab's back: a keystroke in any one edit writes all seven back.
    SciPerson* person = f.DB().m_People.GetEntryByIndex(p);
    // Written straight into the entry with no refresh afterwards, so the edits keep their old
    // texts and differ from the model in all seven fields.
    for (const Field& other : kFields)
        person->*other.member = "stale";
    QLineEdit* edit = f.Edit(kFields[field].edit);
    edit->setFocus();
    // The cursor goes to the end with nothing selected, so "Z" is appended: "Jo" becomes "JoZ",
    // and the empty middle name becomes "Z".
    edit->end(false);
    QTest::keyClicks(edit, "Z");
    expected[field] += "Z";

    // The other six fields must turn from "stale" back into the text of their edits. Were only the
    // edited field written, they would still read "stale".
    for (int i = 0; i < 7; ++i)
        QCOMPARE(QString::fromStdString(person->*kFields[i].member), expected.at(i));
    // The refresh after the keystroke must not load "stale" into the edits either, so writing back
    // has to come before reading the model again.
    QCOMPARE(f.FieldTexts(), expected);
}

void TestPeopleTab::deleteUnreferenced()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t aff = AddAffiliation(*db, "Uni", "");
    AddPerson(*db, "Ann", "A");
    // Bob has an affiliation, but nothing refers to him, so he can be deleted. His affiliation
    // loses a user, which is why UpdateAffUI is among the refreshes.
    const index_t b = AddPerson(*db, "Bob", "B", {aff});
    AddPerson(*db, "Cy", "C");
    TabFixture f(std::move(db));

    f.People().Select("B, Bob - Uni");
    f.host.calls.clear();
    f.People().Click(ElemListDriver::Delete);
    // The deleted person can't stay current, so UpdatePeopleUI gets 0 instead of an index.
    QCOMPARE(f.host.calls,
             (QStringList{"UpdatePeopleUI(0)", "UpdateAffUI(0)", "SessionsFillChairCB()", "conferenceDataChanged()"}));
    QVERIFY(!Person(f.DB(), b));
    QCOMPARE(f.People().Texts(), (QStringList{"A, Ann", "C, Cy"}));
    // The current row falls back to the first one, not to the neighbour "C, Cy" that moved into
    // the gap.
    QCOMPARE(f.People().Current(), QStringLiteral("A, Ann"));
    QCOMPARE(f.Edit("m_PeopleFirstnameEdit")->text(), QStringLiteral("Ann"));

    // Deleting all unreferenced people empties and disables the fields and the member list.
    f.People().Click(ElemListDriver::DeleteUnreferenced);
    QCOMPARE(f.People().Texts(), QStringList());
    QCOMPARE(f.FieldTexts(), QStringList(7, QString()));
    QCOMPARE(f.EnabledFields(), 0);
    QVERIFY(!f.Affs().List()->isEnabled());
}

void TestPeopleTab::deleteReferencedIsRefused_data()
{
    QTest::addColumn<bool>("another");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    // The count of 2 is one authorship plus one chair. Whether a second person exists decides the
    // form: with nobody to replace by, the box only informs; otherwise it offers "Replace".
    QTest::newRow("alone") << false << "Entry cannot be deleted, it is referenced 2 times." << QStringList{"OK"};
    QTest::newRow("with another")
        << true << "Entry cannot be deleted, it is referenced 2 times. Do you want to replace it by another reference?"
        << QStringList{"Replace", "Abort"};
}

void TestPeopleTab::deleteReferencedIsRefused()
{
    QFETCH(bool, another);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);

    auto db = std::make_unique<ConferenceDB>();
    const index_t p = AddPerson(*db, "Al", "Author");
    if (another)
        AddPerson(*db, "Bo", "Other");
    Paper paper("P", "", "", "", "", {p});
    db->m_Publications.AddEntry(paper);
    PaperSession session("S", 600, 660);
    // The chair is the second kind of reference next to the authorship, so the count has to be
    // summed over tables.
    session.m_Chair = p;
    db->m_Sessions.AddEntry(session);
    TabFixture f(std::move(db));
    const size_t before = f.DB().m_People.GetEntryCount();

    ScriptedPrompts prompts;
    // The answer must be queued before the click, because the box opens and is answered within it.
    // Both answers used here leave the person in place.
    prompts.AnswerMessage(another ? QMessageBox::Abort : QMessageBox::Ok);
    f.People().Select("Author, Al");
    f.People().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{text});
    QCOMPARE(prompts.Asked().at(0).buttons, buttons);
    // What refers to the person, under the specified text.
    QCOMPARE(prompts.Asked().at(0).informativeText, QStringLiteral("Used by: session \"S\", paper \"P\""));
    QCOMPARE(f.DB().m_People.GetEntryCount(), before);
    QVERIFY(Person(f.DB(), p));
    QVERIFY(!f.host.Ctx().IsModified());
    // Empty without an earlier clear: neither loading, nor selecting, nor a refused deletion may
    // record a refresh.
    QCOMPARE(f.host.calls, QStringList());
}

void TestPeopleTab::replaceMovesEveryReference()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t aff = AddAffiliation(*db, "Uni", "");
    const index_t other = AddPerson(*db, "Co", "Author");
    const index_t p = AddPerson(*db, "Pat", "Old", {aff});
    const index_t q = AddPerson(*db, "Quinn", "New");
    // Pat is placed second in the authors and panelists but first in the organizers and speakers.
    // A replacement that removed Pat and appended Quinn would pass for the first two and fail for
    // the others.
    Paper paper("P", "", "", "", "", {other, p});
    const index_t paperIndex = db->m_Publications.AddEntry(paper);
    Panel panel("Panel", 600, 660, "");
    panel.m_Chair = p;
    panel.m_Organizers = {p, other};
    panel.m_Panelists = {other, p};
    const index_t panelIndex = db->m_Sessions.AddEntry(panel);
    InvitedTalk talk("Talk", {p, other}, 600, 630, "");
    const index_t talkIndex = db->m_Talks.AddEntry(talk);
    TabFixture f(std::move(db));
    QCOMPARE(f.People().List()->Rows().at(2).m_Text, std::string("Old, Pat - Uni"));
    // One each as author, chair, organizer, panelist and speaker: 5.
    QCOMPARE(f.People().List()->Rows().at(2).m_ReferenceCount, 5u);

    ScriptedPrompts prompts;
    // Two prompts follow one another in a single click: first the refusal, answered with
    // "Replace", then the choice of the person. They are found as Asked() entries 0 and 1.
    prompts.AnswerMessage(QStringLiteral("Replace"));
    prompts.AnswerItem(QStringLiteral("New, Quinn"));
    f.People().Select("Old, Pat - Uni");
    f.host.calls.clear();
    f.People().Click(ElemListDriver::Delete);
    QVERIFY(prompts.AllAnswered());
    // UpdatePeopleUI gets the index of Pat, who no longer exists. No row has that index, so the
    // first row becomes current, as checked at the end.
    QCOMPARE(f.host.calls, (QStringList{QStringLiteral("UpdatePeopleUI(%1)").arg(p), "UpdatePublicationUIEdits()",
                                        "UpdateSessionsUI(0)", "UpdateTalksUIEdits()", "SessionsFillChairCB()",
                                        "UpdateAffUI(0)", "conferenceDataChanged()"}));

    const PromptRecord& choice = prompts.Asked().at(1);
    QCOMPARE(choice.title, QStringLiteral("Select replacement Person"));
    QCOMPARE(choice.text, QStringLiteral("Available Person:"));
    // Pat is missing from the choice, and nobody is marked as already referenced: Co stays on
    // offer although Co is in the same paper, panel and talk.
    QCOMPARE(choice.items, (QStringList{"Author, Co", "New, Quinn"}));
    QCOMPARE(choice.parent, f.host.Window());
    QVERIFY(!choice.editable);

    // Authorship, chair, organizer, panelist and speaker all name Quinn now, in the same places; Pat is gone.
    QVERIFY(!Person(f.DB(), p));
    QCOMPARE(f.DB().m_Publications.GetEntryByIndex(paperIndex)->m_Authors, (std::vector<index_t>{other, q}));
    // Sessions are read through their common type; organizers and panelists need the Panel, so the
    // cast comes first.
    const auto* s = dynamic_cast<const Panel*>(f.DB().m_Sessions.GetEntryByIndex(panelIndex));
    QCOMPARE(s->m_Chair, q);
    QCOMPARE(s->m_Organizers, (std::vector<index_t>{q, other}));
    QCOMPARE(s->m_Panelists, (std::vector<index_t>{other, q}));
    QCOMPARE(f.DB().m_Talks.GetEntryByIndex(talkIndex)->m_Speakers, (std::vector<index_t>{q, other}));
    QVERIFY(f.DB().Validate());
    QCOMPARE(f.People().Texts(), (QStringList{"Author, Co", "New, Quinn"}));
    // All five references have moved to Quinn, who had none before, so none was lost or counted
    // twice.
    QCOMPARE(f.People().List()->Rows().at(1).m_ReferenceCount, 5u);
    QCOMPARE(f.People().Current(), QStringLiteral("Author, Co"));
    QVERIFY(f.host.Ctx().IsModified());
}

void TestPeopleTab::replaceNeverPicksItself()
{
    // Two people that read the same: the replacement is always the other one, whichever is replaced.
    for (int replaced = 0; replaced < 2; ++replaced) {
        // The database is built anew in each pass, since the first pass deletes one of the twins.
        auto db = std::make_unique<ConferenceDB>();
        const index_t first = AddPerson(*db, "Jo", "Twin");
        const index_t second = AddPerson(*db, "Jo", "Twin");
        const index_t victim = replaced == 0 ? first : second;
        const index_t survivor = replaced == 0 ? second : first;
        Paper paper("P", "", "", "", "", {victim});
        const index_t paperIndex = db->m_Publications.AddEntry(paper);
        TabFixture f(std::move(db));
        // Selected by index, because the text "Twin, Jo" fits both rows.
        f.People().SelectIndex(victim);

        ScriptedPrompts prompts;
        prompts.AnswerMessage(QStringLiteral("Replace"));
        // The answer names both people. With the first twin as victim, a lookup over the whole
        // table would find the victim itself, because it comes first; the lookup must be limited
        // to the offered entries, as with MemberPick::Match::Offered.
        prompts.AnswerItem(QStringLiteral("Twin, Jo"));
        f.People().Click(ElemListDriver::Delete);
        QCOMPARE(prompts.Asked().at(1).items, QStringList{"Twin, Jo"});
        QVERIFY(!Person(f.DB(), victim));
        // The survivor's index in the paper tells the twins apart, which the texts can't do.
        QCOMPARE(f.DB().m_Publications.GetEntryByIndex(paperIndex)->m_Authors, std::vector<index_t>{survivor});
    }
}

void TestPeopleTab::replaceCancelled()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t p = AddPerson(*db, "Al", "Author");
    AddPerson(*db, "Bo", "Other");
    Paper paper("P", "", "", "", "", {p});
    db->m_Publications.AddEntry(paper);
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QStringLiteral("Replace"));
    // "Replace" is chosen, but no person. Nothing may have been changed between the two prompts,
    // so the person, the modified flag and the call log are all as before.
    prompts.CancelItem();
    f.People().Select("Author, Al");
    f.People().Click(ElemListDriver::Delete);
    QCOMPARE(f.People().Texts(), (QStringList{"Author, Al", "Other, Bo"}));
    QVERIFY(!f.host.Ctx().IsModified());
    QCOMPARE(f.host.calls, QStringList());
}

void TestPeopleTab::addAffiliation()
{
    auto db = std::make_unique<ConferenceDB>();
    // Zeta is added before Alpha, so the table order differs from the sorted order that the choice
    // must show.
    const index_t z = AddAffiliation(*db, "Zeta", "Z Street");
    AddAffiliation(*db, "Alpha", "");
    const index_t m = AddAffiliation(*db, "Mu", "M Road");
    const index_t p = AddPerson(*db, "Jo", "Sample", {m});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("Zeta - Z Street"));
    f.host.calls.clear();
    // No person is selected first: Jo is the only one and is already current after loading.
    f.Affs().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());
    const PromptRecord& choice = prompts.Asked().at(0);
    QCOMPARE(choice.title, QStringLiteral("Select Additional Affiliation"));
    QCOMPARE(choice.text, QStringLiteral("Affiliation:"));
    QCOMPARE(choice.items, (QStringList{"Alpha - ", "Zeta - Z Street"})); // not Mu, listed already
    QCOMPARE(choice.parent, f.host.Window());

    // The new affiliation goes to the end although its index is lower than that of Mu; the order
    // belongs to the person and is not sorted.
    QCOMPARE(Person(f.DB(), p)->m_Affiliations, (std::vector<index_t>{m, z}));
    QCOMPARE(f.Affs().Texts(), (QStringList{"Mu - M Road", "Zeta - Z Street"}));
    // The person's row changes as well, because it includes the affiliation names. That is why
    // papers, sessions and talks are refreshed with it.
    QCOMPARE(f.People().Texts(), QStringList{"Sample, Jo - Mu, and Zeta"});
    QCOMPARE(f.host.calls, (QStringList{QStringLiteral("UpdatePeopleUI(%1)").arg(p), "UpdatePublicationUIEdits()",
                                        "UpdateSessionsUI(0)", "UpdateTalksUIEdits()", "SessionsFillChairCB()",
                                        "UpdateAffUI(0)", "conferenceDataChanged()"}));
    QVERIFY(f.host.Ctx().IsModified());

    // Cancelled: nothing changes.
    f.host.Ctx().SetModifyState(false);
    // A further answer is queued on the same prompts object. Asked() keeps growing, so the second
    // choice is entry 1.
    prompts.CancelItem();
    f.Affs().Click(ElemListDriver::Add);
    // Zeta has now joined Mu among the affiliations left out, so the rule works on the person's
    // present list, not on the one at loading.
    QCOMPARE(prompts.Asked().at(1).items, QStringList{"Alpha - "});
    QCOMPARE(Person(f.DB(), p)->m_Affiliations, (std::vector<index_t>{m, z}));
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestPeopleTab::addAffiliationSameText()
{
    // Two affiliations read the same; the person lists the first. Choosing that text adds the first again.
    auto db = std::make_unique<ConferenceDB>();
    // The listed first entry is left out, so the single "Same - X" on offer comes from the second.
    // The chosen text is then looked up in the whole table, as with MemberPick::Match::All, and
    // the first entry matches. Replacing a person differs in this: it looks only among the offered
    // ones.
    const index_t first = AddAffiliation(*db, "Same", "X");
    AddAffiliation(*db, "Same", "X");
    const index_t p = AddPerson(*db, "Jo", "Sample", {first});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("Same - X"));
    f.Affs().Click(ElemListDriver::Add);
    QCOMPARE(prompts.Asked().at(0).items, QStringList{"Same - X"});
    QCOMPARE(Person(f.DB(), p)->m_Affiliations, (std::vector<index_t>{first, first}));
    QCOMPARE(f.Affs().Texts(), (QStringList{"Same - X", "Same - X"}));
}

void TestPeopleTab::addAffiliationNoneLeft()
{
    auto db = std::make_unique<ConferenceDB>();
    // The only affiliation is already listed, so nothing is left to offer, and a warning appears
    // in place of the choice dialog.
    const index_t a = AddAffiliation(*db, "A", "");
    const index_t p = AddPerson(*db, "Jo", "Sample", {a});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Affs().Click(ElemListDriver::Add);
    QCOMPARE(prompts.MessageTexts(), QStringList{"No additional affiliations available."});
    QCOMPARE(prompts.Asked().at(0).icon, QMessageBox::Warning);
    QCOMPARE(prompts.Asked().at(0).parent, nullptr);
    QCOMPARE(Person(f.DB(), p)->m_Affiliations, std::vector<index_t>{a});
    QVERIFY(!f.host.Ctx().IsModified());
    QCOMPARE(f.host.calls, QStringList());
}

void TestPeopleTab::removeAffiliation()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddAffiliation(*db, "A", "");
    const index_t b = AddAffiliation(*db, "B", "");
    const index_t c = AddAffiliation(*db, "C", "");
    // B is listed first and last, with other entries between, so removing only the selected row
    // would leave one B behind.
    const index_t p = AddPerson(*db, "Jo", "Sample", {b, a, c, b});
    TabFixture f(std::move(db));
    QCOMPARE(f.Affs().Texts(), (QStringList{"B - ", "A - ", "C - ", "B - "}));

    // Every occurrence goes, the others keep their order.
    f.Affs().Select("B - ");
    f.host.calls.clear();
    f.Affs().Click(ElemListDriver::Delete);
    QCOMPARE(Person(f.DB(), p)->m_Affiliations, (std::vector<index_t>{a, c}));
    QCOMPARE(f.Affs().Texts(), (QStringList{"A - ", "C - "}));
    QCOMPARE(f.People().Texts(), QStringList{"Sample, Jo - A, and C"});
    // The same calls as for adding an affiliation, but here UpdateAffUI runs before
    // SessionsFillChairCB, and there after it.
    QCOMPARE(f.host.calls, (QStringList{QStringLiteral("UpdatePeopleUI(%1)").arg(p), "UpdatePublicationUIEdits()",
                                        "UpdateSessionsUI(0)", "UpdateTalksUIEdits()", "UpdateAffUI(0)",
                                        "SessionsFillChairCB()", "conferenceDataChanged()"}));
    QVERIFY(f.host.Ctx().IsModified());
}

void TestPeopleTab::removeAllButNames_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("answer"); // QMessageBox::StandardButton
    QTest::newRow("yes") << false << int(QMessageBox::Yes);
    QTest::newRow("no") << false << int(QMessageBox::No);
    // NoButton only fills the column: without people no question is asked, and so no answer is
    // queued.
    QTest::newRow("no people") << true << int(QMessageBox::NoButton);
}

void TestPeopleTab::removeAllButNames()
{
    QFETCH(bool, empty);
    QFETCH(int, answer);

    auto db = std::make_unique<ConferenceDB>();
    std::vector<index_t> people;
    if (!empty) {
        const index_t a = AddAffiliation(*db, "Uni", "");
        SciPerson jo("Jo", "Q", "Sample", "jo@example.org", "@jo", "http://pic", "http://web", {a});
        people.push_back(db->m_People.AddEntry(jo));
        people.push_back(AddPerson(*db, "Ann", "Adams"));
    }
    TabFixture f(std::move(db));
    // "Adams, Ann" would be current by default. Jo is selected because all of Jo's fields are
    // filled, so the edits show what was removed and what was kept.
    if (!empty)
        f.People().Select("Sample, Jo Q - Uni");
    const QStringList rowsBefore = f.People().Texts();

    ScriptedPrompts prompts;
    if (!empty)
        prompts.AnswerMessage(QMessageBox::StandardButton(answer));
    f.Click(f.Button("m_ClearToolButton"));
    QVERIFY(prompts.AllAnswered());

    if (empty) {
        QVERIFY(prompts.Asked().empty());
        QVERIFY(!f.host.Ctx().IsModified());
        return;
    }
    const PromptRecord& box = prompts.Asked().at(0);
    QCOMPARE(box.title, QStringLiteral("Clean People Data"));
    QCOMPARE(box.text, QStringLiteral("This will remove all data except the names from the ENTIRE people database. "
                                      "Are you sure you want to proceed?"));
    QCOMPARE(box.buttons, (QStringList{"Yes", "No"}));
    // The question sets no default button of its own.
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.parent, f.host.Window());

    const bool yes = answer == QMessageBox::Yes;
    for (index_t i : people) {
        const SciPerson* p = Person(f.DB(), i);
        // Comparing empty() with yes covers both answers: after "Yes" the four fields must be
        // empty, after "No" they must still be filled. This works only because both people start
        // with all four set.
        QCOMPARE(p->m_Email.empty(), yes);
        QCOMPARE(p->m_TwitterID.empty(), yes);
        QCOMPARE(p->m_PictureURL.empty(), yes);
        QCOMPARE(p->m_WebpageURL.empty(), yes);
        QVERIFY(!p->m_FirstName.empty() && !p->m_LastName.empty());
    }
    // The middle name counts as a name and stays, and so does the affiliation, although the
    // question speaks of all data except the names.
    QCOMPARE(Person(f.DB(), people[0])->m_MiddleName, std::string("Q"));
    QCOMPARE(Person(f.DB(), people[0])->m_Affiliations.size(), size_t(1));
    QCOMPARE(f.FieldTexts(), yes ? QStringList({"Jo", "Q", "Sample", "", "", "", ""})
                                 : QStringList({"Jo", "Q", "Sample", "jo@example.org", "@jo", "http://pic",
                                                "http://web"}));
    // A row is made of names and affiliations, so it reads the same after either answer.
    QCOMPARE(f.People().Texts(), rowsBefore);
    QCOMPARE(f.host.Ctx().IsModified(), yes);
}

void TestPeopleTab::import_data()
{
    QTest::addColumn<QList<int>>("columns"); // the seven properties, 1-based columns, 0 = not mapped
    QTest::addColumn<QStringList>("added");  // display name and e-mail of each person added, in order
    // Ann Adams exists without affiliations: equal, skipped. Max Affiliated exists with an affiliation: added
    // again. Jo Sample repeats and comes in once; with another e-mail once more.
    QTest::newRow("all columns") << QList<int>{1, 2, 3, 4, 5, 6, 7}
                                 << QStringList{"Jo Sample <jo@example.org>", "Jo Sample <other@example.org>",
                                                "Max Affiliated <>", QString::fromUtf8("Zoë Müller <>")};
    // Names only: Ann Adams without her e-mail differs from the existing one.
    QTest::newRow("names only") << QList<int>{1, 2, 3, 0, 0, 0, 0}
                                << QStringList{"Jo Sample <>", "Ann B Adams <>", "Max Affiliated <>",
                                               QString::fromUtf8("Zoë Müller <>")};
}

void TestPeopleTab::import()
{
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, added);

    auto db = std::make_unique<ConferenceDB>();
    const index_t uni = AddAffiliation(*db, "Uni", "");
    // Ann must equal her row in the CSV file in every mapped column, or the first data row would
    // no longer see her skipped. A change to either side needs the same change in the other.
    SciPerson ann("Ann", "B", "Adams", "ann@example.org", "", "", "http://ann.example.org");
    db->m_People.AddEntry(ann);
    SciPerson max("Max", "", "Affiliated", "", "", "", "", {uni});
    db->m_People.AddEntry(max);
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    // The file choice comes first and the import dialog second, so the answers are queued in that
    // order and the dialog is Asked() entry 1.
    prompts.AnswerOpenFile(QStringLiteral(PLENARA_FIXTURES "/csv/people.csv"));
    prompts.AnswerDialog(MapAndAccept(std::vector<int>(columns.begin(), columns.end()), 1, true));
    f.Click(f.Button("m_PeopleImportButton"));
    QVERIFY(prompts.AllAnswered());
    // Exactly one save check, with this wording, belongs to an import.
    QCOMPARE(f.host.saveChecks, QStringList{"importing people from CSV file"});
    QCOMPARE(prompts.Asked().at(1).parent, f.host.Window());

    QStringList people;
    const auto& entries = f.DB().m_People.Entries();
    // Ann and Max hold positions 0 and 1; imported people are appended behind them, so the list
    // from 2 on is what was added, in order.
    for (size_t i = 2; i < entries.size(); ++i) {
        people << QString::fromStdString(entries[i]->GetDisplayName() + " <" + entries[i]->m_Email + ">");
        QVERIFY(entries[i]->m_Affiliations.empty());
    }
    QCOMPARE(people, added);
    // Position 5 is the picture URL, the sixth property. It is checked only when mapped; with 0 in
    // its place the column is not read.
    if (columns[5] != 0)
        QCOMPARE(entries.back()->m_PictureURL, std::string("pic.png"));
    QVERIFY(f.host.Ctx().IsModified());
    // One update for the whole import, not one for each of the four people added.
    QCOMPARE(f.host.updates, 1);
    // Two existing and four added people give six rows in either case.
    QCOMPARE(f.People().List()->Rows().size(), entries.size());
}

void TestPeopleTab::hiddenPageShowsTheLastRefresh()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddPerson(*db, "Ann", "Adams");
    const index_t b = AddPerson(*db, "Bob", "Brown");
    TabFixture f(std::move(db));
    // The QTabWidget takes ownership of the page in addTab, so the test does not delete it.
    auto* other = new QWidget;
    f.host.Tabs()->addTab(other, QStringLiteral("Other"));
    f.host.Tabs()->setCurrentWidget(other);
    QVERIFY(!f.tab->isVisible());

    // While another page is shown, the model changes and two refreshes are asked for.
    SciPerson* bob = f.DB().m_People.GetEntryByIndex(b);
    // The new last name moves Bob from the second row to the first, so a page that remembered a
    // row number instead of an index would end on the wrong person.
    bob->m_LastName = "Aaron";
    bob->m_Email = "bob@new.org";
    AddPerson(f.DB(), "Cy", "Cole");
    // Two requests for different people while hidden: the second must replace the first, so Bob
    // and not Ann is current afterwards.
    f.host.Ctx().UpdatePeopleUI(a);
    f.host.Ctx().UpdatePeopleUI(b);

    // Shown, the page is what the last refresh makes it: the new rows, Bob current, his fields.
    f.host.Tabs()->setCurrentWidget(f.tab);
    QVERIFY(f.tab->isVisible());
    QCOMPARE(f.People().Texts(), (QStringList{"Aaron, Bob", "Adams, Ann", "Cole, Cy"}));
    QCOMPARE(f.People().ActiveIndex(), b);
    QCOMPARE(f.Edit("m_PeopleEmailEdit")->text(), QStringLiteral("bob@new.org"));
    QCOMPARE(f.Edit("m_PeopleLastnameEdit")->text(), QStringLiteral("Aaron"));
}

QTEST_MAIN(TestPeopleTab)
#include "tst_peopletab.moc"
