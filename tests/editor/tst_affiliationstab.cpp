// The Affiliations tab as a user works with it: the rows, adding and typing, deleting, the refusal to delete a
// referenced affiliation and merging it into another ("Replace"), and the CSV import with duplicates and unmapped
// columns. Cancel at every question leaves the database as it was.

#include "tabs/AffiliationsTab.h"
#include "tabs/PeopleTab.h"
#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "UserInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {
// PLENARA_FIXTURES has to be a macro that expands to a string literal, because it is joined to
// "/csv/" at compile time.
QString Fixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

// Affiliations (name, address) in table order, as the model holds them.
using Pairs = QList<QPair<QString, QString>>;

// Copies the texts out in the order of the table, not the sorted order of the list. A test can
// take one copy before an action and compare it with a second one afterwards, which catches
// changed texts, lost or extra entries and a different order at once.
Pairs AffiliationsOf(const ConferenceDB& db)
{
    Pairs pairs;
    for (const Affiliation* a : db.m_Affiliations.Entries())
        pairs.append({QString::fromStdString(a->m_Name), QString::fromStdString(a->m_Address)});
    return pairs;
}

// Returns the index under which the table holds the entry. The tests keep this number, not a row
// number, because rows move when the list is sorted.
index_t AddAffiliation(ConferenceDB& db, const std::string& name, const std::string& address)
{
    Affiliation a(name, address);
    return db.m_Affiliations.AddEntry(a);
}

// The affiliation list is passed on as given, so a test can name one affiliation twice or put it
// in a certain place.
index_t AddPerson(ConferenceDB& db, const std::string& last, const std::vector<index_t>& affiliations)
{
    SciPerson p("First", "", last, "", "", "", "", affiliations);
    return db.m_People.AddEntry(p);
}

// The Affiliations tab on a stand-in window. The People tab names affiliations in its rows: it learns of their
// changes from the notifier, whose signals are kept here.
struct TabFixture
{
    // The host is declared first because the tab is built from its context and its tab widget.
    TabTestHost host;
    // A plain pointer without a delete: the tab is a page of the host's QTabWidget, which destroys
    // its pages along with itself.
    AffiliationsTab* tab;
    std::vector<ChangeScope> changes;

    // The tab and the listener exist before the database is set, so the tab fills itself from
    // SetDB. Setting up may send signals too; clearing the list at the end makes a test count just
    // what its own actions cause. The lambda holds this fixture's address, so a fixture must stay
    // where it was built.
    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>())
    {
        tab = new AffiliationsTab(host.Ctx(), host.Tabs());
        QObject::connect(&host.Ctx(), &EditorContext::changed, host.Window(),
                         [this](const ChangeScope& scope) { changes.push_back(scope); });
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        changes.clear();
    }
    // The signals that told the views of changed affiliations.
    int AffiliationChanges() const
    {
        // Counts signals, not entries: a signal that touches affiliations and people together adds
        // one, however many entries it names.
        return int(std::count_if(changes.begin(), changes.end(),
                                 [](const ChangeScope& s) { return s.Touches(EntryTable::Affiliations); }));
    }

    // The database moves into the host with the constructor, which leaves the test's own
    // unique_ptr empty. From then on a test reads the data through here, using the indices it
    // noted earlier.
    ConferenceDB& DB() { return *host.GetDB(); }
    QElemList* List() { return tab->findChild<QElemList*>("m_AffList"); }
    QListWidget* Rows() { return List()->findChild<QListWidget*>("m_ElementListWidget"); }
    QLineEdit* NameEdit() { return tab->findChild<QLineEdit*>("m_AffNameEdit"); }
    QLineEdit* AddressEdit() { return tab->findChild<QLineEdit*>("m_AffAddressEdit"); }
    // Searches below the list and gives null when there is no such button. The start state test
    // uses that null to show that the list has no Up button.
    QToolButton* Button(const char* name) { return List()->findChild<QToolButton*>(name); }
    QPushButton* ImportButton() { return tab->findChild<QPushButton*>("m_AffImportButton"); }

    ElemListDriver Driver() { return ElemListDriver(tab, "m_AffList"); }
    QStringList RowTexts() { return Driver().Texts(); }
    QString CurrentRow() { return Driver().Current(); }
    void Select(const QString& text) { Driver().Select(text); }
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};
} // namespace

// There is no init() or cleanup() here: each test builds its own host, tab and database, so no
// state passes from one test to the next. Qt Test runs a function once per row of the _data
// function that bears its name.
class TestAffiliationsTab : public QObject
{
    Q_OBJECT

private slots:
    void pageAndStartState();
    void rowsShowTextsAndReferences();
    void addAndType();
    void deleteUnreferenced();
    void deleteReferencedIsRefused_data();
    void deleteReferencedIsRefused();
    void replaceMovesEveryReference();
    void showEntry();
    void peopleRowsFollow();
    void replaceNeverPicksItself();
    void replaceCancelled();
    void import_data();
    void import();
    void importCancelledAtEachStep_data();
    void importCancelledAtEachStep();
};

// Runs on the default, empty database. The object names checked here are the ones by which the
// fixture finds its widgets, so renaming a widget breaks the other tests as well.
void TestAffiliationsTab::pageAndStartState()
{
    TabFixture f;
    QTabWidget* tabs = f.host.Tabs();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("m_tabAffiliations"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Affiliations"));
    QCOMPARE(f.ImportButton()->text(), QStringLiteral("Import Affiliations from CSV-File"));
    QCOMPARE(f.tab->findChild<QLabel*>("m_AffNameLabel")->text(), QStringLiteral("Name"));
    QCOMPARE(f.tab->findChild<QLabel*>("m_AffAddressLabel")->text(), QStringLiteral("Address"));
    QVERIFY(f.tab->findChild<QFrame*>("m_AffListFrame"));
    QVERIFY(f.tab->findChild<QFrame*>("m_AffEditFrame"));
    // The list is sorted and counts references, without Up and Down.
    QVERIFY(f.Button("m_DelUnrefToolButton"));
    QVERIFY(!f.Button("m_UpToolButton"));

    // Empty database: no row, both fields empty and disabled, nothing modified.
    QCOMPARE(f.RowTexts(), QStringList());
    QVERIFY(!f.NameEdit()->isEnabled());
    QVERIFY(!f.AddressEdit()->isEnabled());
    QCOMPARE(f.NameEdit()->text(), QString());
    QVERIFY(!f.host.Ctx().IsModified());
}

// The database is filled before the fixture takes it, so this checks how existing data is loaded
// and not how edits are followed.
void TestAffiliationsTab::rowsShowTextsAndReferences()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t beta = AddAffiliation(*db, "beta", "");
    AddAffiliation(*db, "Alpha", "Street 1");
    AddAffiliation(*db, "Zulu", "");
    AddPerson(*db, "A", {beta});
    AddPerson(*db, "B", {beta, beta}); // one person counts once
    TabFixture f(std::move(db));

    // Sorted by bytes: capitals first. An empty address shows the name alone.
    QCOMPARE(f.RowTexts(), (QStringList{"Alpha - Street 1", "Zulu", "beta"}));
    // Two people refer to beta, the second of them twice. That makes three mentions but a count of
    // 2, since people are counted and not mentions.
    QCOMPARE(f.List()->Rows().at(2).m_ReferenceCount, 2u);
    QCOMPARE(f.List()->findChild<QLabel*>("m_CountLabel")->text(), QStringLiteral("2/3"));
    // Bold marks a referenced row: beta has two references, while Alpha has none.
    QVERIFY(f.Rows()->item(2)->font().bold());
    QVERIFY(!f.Rows()->item(0)->font().bold());
    // The first row is current and shown.
    QCOMPARE(f.CurrentRow(), QStringLiteral("Alpha - Street 1"));
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("Alpha"));
    QCOMPARE(f.AddressEdit()->text(), QStringLiteral("Street 1"));
    QVERIFY(f.NameEdit()->isEnabled());
}

void TestAffiliationsTab::addAndType()
{
    auto db = std::make_unique<ConferenceDB>();
    AddAffiliation(*db, "Mid", "");
    TabFixture f(std::move(db));

    // A new entry starts with "New" in both fields and becomes the current one, so the user can
    // type over it straight away.
    f.Click(f.Button("m_AddToolButton"));
    // The extra parentheses are needed: braces do not keep the preprocessor from splitting a
    // macro's arguments at the comma inside the list.
    QCOMPARE(f.RowTexts(), (QStringList{"Mid", "New - New"}));
    QCOMPARE(f.CurrentRow(), QStringLiteral("New - New"));
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("New"));
    QCOMPARE(f.AddressEdit()->text(), QStringLiteral("New"));
    QVERIFY(f.NameEdit()->isEnabled() && f.AddressEdit()->isEnabled());
    QVERIFY(f.host.Ctx().IsModified());
    const index_t added = f.List()->GetActiveIndex();
    // This is the index in the table. The new row stands at position 1 of the list, so a mix-up of
    // row and index would show here.
    QCOMPARE(added, index_t(2));

    // Typing rewrites the row at once, re-sorts it, keeps it current and tells the People tab.
    QCOMPARE(f.AffiliationChanges(), 1);
    QCOMPARE(f.changes.back().tables.at(EntryTable::Affiliations).added, std::set<index_t>{added});
    // The added entry has already sent a signal and set the modified state. Both are reset so that
    // the checks below can be met by the typing alone.
    f.changes.clear();
    f.host.Ctx().SetModifyState(false);
    // With the whole text selected, the first key replaces "New" in one change. Without this the
    // letters would be added to the old name.
    f.NameEdit()->selectAll();
    TypeText(f.NameEdit(), QString::fromUtf8("Ärzte"));
    QCOMPARE(f.RowTexts(), (QStringList{"Mid", QString::fromUtf8("Ärzte - New")}));
    QCOMPARE(f.List()->GetActiveIndex(), added);
    QCOMPARE(f.NameEdit()->text(), QString::fromUtf8("Ärzte"));
    QVERIFY(f.host.Ctx().IsModified());
    // Five letters make five signals; replacing the selected text with the first letter does not
    // count twice.
    QCOMPARE(f.AffiliationChanges(), 5); // once per keystroke
    QCOMPARE(f.changes.back().tables.at(EntryTable::Affiliations).changed, std::set<index_t>{added});
    // The model holds UTF-8, where Ä is the two bytes C3 84. The escape ends before the r because
    // that is no hex digit; a letter from a to f in its place would be read as part of the number.
    QCOMPARE(f.DB().m_Affiliations.GetEntryByIndex(added)->m_Name, std::string("\xc3\x84rzte"));

    f.AddressEdit()->selectAll();
    QTest::keyClicks(f.AddressEdit(), "Aa");
    QCOMPARE(f.RowTexts(), (QStringList{"Mid", QString::fromUtf8("Ärzte - Aa")}));
    QTest::keyClick(f.AddressEdit(), Qt::Key_Backspace);
    // The second Backspace empties the address, "Aa" to "A" to nothing, and the row then loses the
    // " - " along with it.
    QTest::keyClick(f.AddressEdit(), Qt::Key_Backspace);
    QCOMPARE(f.RowTexts(), (QStringList{"Mid", QString::fromUtf8("Ärzte")}));
    QCOMPARE(f.DB().m_Affiliations.GetEntryByIndex(added)->m_Address, std::string());
    QCOMPARE(AffiliationsOf(f.DB()).size(), 2);
}

// Nobody refers to these entries, so Delete removes the current one without a question, and the
// first row becomes current.
void TestAffiliationsTab::deleteUnreferenced()
{
    auto db = std::make_unique<ConferenceDB>();
    AddAffiliation(*db, "A", "");
    const index_t b = AddAffiliation(*db, "B", "");
    AddAffiliation(*db, "C", "");
    TabFixture f(std::move(db));

    f.Select("B");
    f.Click(f.Button("m_DeleteToolButton"));
    QCOMPARE(f.RowTexts(), (QStringList{"A", "C"}));
    QVERIFY(!f.DB().m_Affiliations.GetEntryByIndex(b));
    QCOMPARE(f.CurrentRow(), QStringLiteral("A"));
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("A"));
    QVERIFY(f.host.Ctx().IsModified());

    // The last one gone: the fields are emptied and disabled.
    f.Click(f.Button("m_DelUnrefToolButton"));
    // Neither A nor C has a reference, so one click on this button has removed both.
    QCOMPARE(f.RowTexts(), QStringList());
    QVERIFY(!f.NameEdit()->isEnabled());
    QCOMPARE(f.NameEdit()->text(), QString());
}

// Two things shape the message: the number of references picks "once" or "2 times", and a second
// affiliation is needed before a replacement can be offered. When it stands alone, the message can
// just be confirmed.
void TestAffiliationsTab::deleteReferencedIsRefused_data()
{
    QTest::addColumn<bool>("another");
    QTest::addColumn<int>("people");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("alone, once") << false << 1 << "Entry cannot be deleted, it is referenced once."
                                 << QStringList{"OK"};
    QTest::newRow("alone, twice") << false << 2 << "Entry cannot be deleted, it is referenced 2 times."
                                  << QStringList{"OK"};
    QTest::newRow("with another")
        << true << 1
        << "Entry cannot be deleted, it is referenced once. Do you want to replace it by another reference?"
        << QStringList{"Replace", "Abort"};
}

void TestAffiliationsTab::deleteReferencedIsRefused()
{
    QFETCH(bool, another);
    QFETCH(int, people);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);

    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddAffiliation(*db, "A", "");
    if (another)
        AddAffiliation(*db, "B", "");
    // Each person names A once, so the number of people is the number of references the message
    // must state.
    for (int i = 0; i < people; ++i)
        AddPerson(*db, "P", {a});
    TabFixture f(std::move(db));
    const Pairs before = AffiliationsOf(f.DB());

    ScriptedPrompts prompts;
    // The answer has to be in place before the click, since the question comes up while the click
    // is still being handled.
    prompts.AnswerMessage(another ? QMessageBox::Abort : QMessageBox::Ok);
    f.Select("A");
    f.Click(f.Button("m_DeleteToolButton"));

    QCOMPARE(prompts.MessageTexts(), QStringList{text});
    QCOMPARE(prompts.Asked().at(0).buttons, buttons);
    QCOMPARE(prompts.Asked().at(0).icon, another ? QMessageBox::Question : QMessageBox::Warning);
    QCOMPARE(AffiliationsOf(f.DB()), before);
    QVERIFY(!f.host.Ctx().IsModified());
    // A refusal must not reach the other views either: without a change there is no signal.
    QVERIFY(f.changes.empty());
}

// Deleting a referenced entry with "Replace" asks twice, first whether to replace and then by
// what. The three people cover A as the sole affiliation, in the middle of a list and at its
// start.
void TestAffiliationsTab::replaceMovesEveryReference()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddAffiliation(*db, "A", "Old Street");
    const index_t b = AddAffiliation(*db, "B", "");
    const index_t c = AddAffiliation(*db, "C", "");
    const index_t p1 = AddPerson(*db, "One", {a});
    const index_t p2 = AddPerson(*db, "Two", {c, a, b});
    const index_t p3 = AddPerson(*db, "Three", {a, b});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QStringLiteral("Replace"));
    // The second question is answered by the text of the row. B has no address, so its text is the
    // name alone.
    prompts.AnswerItem(QStringLiteral("B"));
    f.Select("A - Old Street");
    f.Click(f.Button("m_DeleteToolButton"));
    QVERIFY(prompts.AllAnswered());
    // One signal: A removed, the three people's affiliation lists changed.
    QCOMPARE(f.changes.size(), size_t(1));
    const ChangeScope& scope = f.changes.front();
    QCOMPARE(scope.tables.at(EntryTable::Affiliations).removed, std::set<index_t>{a});
    QCOMPARE(scope.tables.at(EntryTable::People).changed, (std::set<index_t>{p1, p2, p3}));
    QCOMPARE(scope.tables.at(EntryTable::People).fields, std::set<EntryField>{EntryField::PersonAffiliations});

    const PromptRecord& choice = prompts.Asked().at(1);
    QCOMPARE(choice.kind, PromptKind::Item);
    QCOMPARE(choice.title, QStringLiteral("Select replacement Affiliation"));
    QCOMPARE(choice.text, QStringLiteral("Available Affiliations:"));
    QCOMPARE(choice.items, (QStringList{"B", "C"})); // never the one being replaced
    QCOMPARE(choice.current, 0);
    QVERIFY(!choice.editable);
    QCOMPARE(choice.parent, f.host.Window());

    // Every reference now names B, in the same places; A is gone.
    const auto affs = [&](index_t p) { return f.DB().m_People.GetEntryByIndex(p)->m_Affiliations; };
    QCOMPARE(affs(p1), (std::vector<index_t>{b}));
    // The exchange happens in place and does not join duplicates: {c, a, b} becomes {c, b, b}, so
    // the order of a person's affiliations is kept.
    QCOMPARE(affs(p2), (std::vector<index_t>{c, b, b}));
    QCOMPARE(affs(p3), (std::vector<index_t>{b, b}));
    QVERIFY(!f.DB().m_Affiliations.GetEntryByIndex(a));
    // Besides the three lists checked above, the database as a whole must still be consistent once
    // A is gone.
    QVERIFY(f.DB().Validate());
    QCOMPARE(f.RowTexts(), (QStringList{"B", "C"}));
    QCOMPARE(f.CurrentRow(), QStringLiteral("B"));
    // B is now mentioned five times, 1 + 2 + 2, by three people, and the count is 3.
    QCOMPARE(f.List()->Rows().at(0).m_ReferenceCount, 3u);
    QVERIFY(f.host.Ctx().IsModified());
}

// Both rounds are needed. Code that looked up the chosen text and took the first match would pass
// when the second entry is replaced, and would pick the entry itself when the first one is.
void TestAffiliationsTab::replaceNeverPicksItself()
{
    // Two affiliations that read the same: the one offered is always the other one.
    for (int replaced = 0; replaced < 2; ++replaced) {
        auto db = std::make_unique<ConferenceDB>();
        const index_t first = AddAffiliation(*db, "Same", "X");
        const index_t second = AddAffiliation(*db, "Same", "X");
        const index_t victim = replaced == 0 ? first : second;
        const index_t other = replaced == 0 ? second : first;
        const index_t p = AddPerson(*db, "P", {victim});
        AddPerson(*db, "Q", {other});
        TabFixture f(std::move(db));
        // Both rows read "Same - X", so selecting by text could not tell them apart; the index
        // can.
        f.List()->SetActiveIndex(victim);
        QCOMPARE(f.List()->GetActiveIndex(), victim);

        ScriptedPrompts prompts;
        prompts.AnswerMessage(QStringLiteral("Replace"));
        prompts.AnswerItem(QStringLiteral("Same - X"));
        f.Click(f.Button("m_DeleteToolButton"));
        QCOMPARE(prompts.Asked().at(1).items, QStringList{"Same - X"});
        QCOMPARE(f.DB().m_People.GetEntryByIndex(p)->m_Affiliations, std::vector<index_t>{other});
        QVERIFY(!f.DB().m_Affiliations.GetEntryByIndex(victim));
        QVERIFY(f.DB().m_Affiliations.GetEntryByIndex(other));
    }
}

// The first question is agreed to and the second cancelled. The merge may not touch anything
// before both answers are there, so the row, the person's reference, the modified state and the
// signals are all checked.
void TestAffiliationsTab::replaceCancelled()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddAffiliation(*db, "A", "");
    AddAffiliation(*db, "B", "");
    const index_t p = AddPerson(*db, "P", {a});
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QStringLiteral("Replace"));
    prompts.CancelItem();
    f.Select("A");
    f.Click(f.Button("m_DeleteToolButton"));
    QCOMPARE(f.RowTexts(), (QStringList{"A", "B"}));
    QCOMPARE(f.DB().m_People.GetEntryByIndex(p)->m_Affiliations, std::vector<index_t>{a});
    QVERIFY(!f.host.Ctx().IsModified());
    QVERIFY(f.changes.empty());
}

void TestAffiliationsTab::import_data()
{
    // The position in the list stands for the field and the number for the column: {3, 4} takes
    // the name from the third column and the address from the fourth.
    QTest::addColumn<QList<int>>("columns"); // Name, Address; 1-based, 0 = not mapped
    QTest::addColumn<int>("skip");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<Pairs>("added"); // after the existing ("Uni Beta", "Side Rd 2")

    const QString tum = QString::fromUtf8("Technische Universität München");
    const QString arcis = QString::fromUtf8("Arcisstraße 21");
    // Repeated rows come in once; "Uni Beta" exists already; a row that differs in the address is new.
    QTest::newRow("name and address") << QList<int>{1, 2} << 1 << true
                                      << Pairs{{"Uni Alpha", "Main St 1"},
                                               {tum, arcis},
                                               {"Uni Alpha", "Other St 9"},
                                               {"Uni Gamma", "Ring 3"}};
    // Spaces stay part of the text when trimming is off, so the name keeps its two trailing blanks
    // and the address a blank on both sides. The five skipped lines leave out the earlier records.
    QTest::newRow("untrimmed") << QList<int>{1, 2} << 5 << false
                               << Pairs{{"Uni Alpha", "Other St 9"}, {"Uni Gamma  ", " Ring 3 "}};
    // Without an address, "Uni Beta" differs from the existing one; the three "Uni Alpha" rows are one.
    QTest::newRow("address not mapped") << QList<int>{1, 0} << 1 << true
                                        << Pairs{{"Uni Alpha", ""}, {tum, ""}, {"Uni Beta", ""}, {"Uni Gamma", ""}};
    // A column number past the end of a record gives an empty text and not an error, so the result
    // equals that of the unmapped address above.
    QTest::newRow("address beyond the records")
        << QList<int>{1, 7} << 1 << true << Pairs{{"Uni Alpha", ""}, {tum, ""}, {"Uni Beta", ""}, {"Uni Gamma", ""}};
    // With nothing skipped the header line is imported like a record, which is why "City" and
    // "Country" come first.
    QTest::newRow("header not skipped") << QList<int>{3, 4} << 0 << true
                                        << Pairs{{"City", "Country"},
                                                 {"Alphaville", "AT"},
                                                 {QString::fromUtf8("München"), "DE"},
                                                 {"Betatown", "BE"},
                                                 {"Gammaburg", "GR"}};
}

void TestAffiliationsTab::import()
{
    QFETCH(QList<int>, columns);
    QFETCH(int, skip);
    QFETCH(bool, trim);
    // The alias Pairs is needed here, as the comma in the full type would split the macro's
    // arguments.
    QFETCH(Pairs, added);

    auto db = std::make_unique<ConferenceDB>();
    AddAffiliation(*db, "Uni Beta", "Side Rd 2");
    TabFixture f(std::move(db));
    f.Select("Uni Beta - Side Rd 2");

    ScriptedPrompts prompts;
    // The answers are queued in the order of the questions: the file dialog first, then the
    // mapping dialog. That is why the record at position 1 below is the mapping dialog.
    prompts.AnswerOpenFile(Fixture("affiliations.csv"));
    prompts.AnswerDialog(MapAndAccept(std::vector<int>(columns.begin(), columns.end()), skip, trim));
    f.Click(f.ImportButton());
    QVERIFY(prompts.AllAnswered());

    QCOMPARE(f.host.saveChecks, QStringList{"importing affiliations from CSV file"});
    QCOMPARE(prompts.Asked().at(1).parent, f.host.Window());
    // Imported entries are appended behind the existing one in the order of the file; sorting
    // concerns the rows of the list and not the table.
    Pairs expected{{"Uni Beta", "Side Rd 2"}};
    expected += added;
    QCOMPARE(AffiliationsOf(f.DB()), expected);
    QVERIFY(f.host.Ctx().IsModified());
    // One update for the whole import, not one for each added affiliation.
    QCOMPARE(f.host.updates, 1);
    QCOMPARE(f.Rows()->count(), expected.size());
    // The entry selected before the import does not stay current. Each data row brings in a name
    // that sorts before "Uni Beta", so row 0 is another entry now.
    QCOMPARE(f.Rows()->currentRow(), 0);
}

void TestAffiliationsTab::importCancelledAtEachStep_data()
{
    QTest::addColumn<int>("step"); // 0 save question, 1 file dialog, 2 mapping dialog
    QTest::newRow("save question") << 0;
    QTest::newRow("file dialog") << 1;
    QTest::newRow("mapping dialog") << 2;
}

void TestAffiliationsTab::importCancelledAtEachStep()
{
    QFETCH(int, step);

    auto db = std::make_unique<ConferenceDB>();
    AddAffiliation(*db, "Uni Beta", "Side Rd 2");
    TabFixture f(std::move(db));
    // A false answer stands for a user who cancels at the save question. No prompt is scripted for
    // that step, since neither dialog may open after it.
    f.host.saveCheckAnswer = step != 0;

    ScriptedPrompts prompts;
    // An empty path is what a cancelled file dialog returns.
    if (step == 1)
        prompts.AnswerOpenFile(QString());
    if (step == 2) {
        // Both fields are mapped before Cancel is pressed, so it is the cancelling that stops the
        // import and not an incomplete mapping.
        prompts.AnswerOpenFile(Fixture("affiliations.csv"));
        prompts.AnswerDialog([](QDialog& d) {
            ImportDialogDriver driver(d);
            driver.Map(0, 1);
            driver.Map(1, 2);
            return driver.PressCancel();
        });
    }
    f.Click(f.ImportButton());
    // Also proves that the import got as far as the step in question: a dialog that never opened
    // would leave its answer unused.
    QVERIFY(prompts.AllAnswered());

    // The save question comes first and is asked once, whichever step is cancelled.
    QCOMPARE(f.host.saveChecks.size(), 1);
    QCOMPARE(AffiliationsOf(f.DB()), (Pairs{{"Uni Beta", "Side Rd 2"}}));
    QVERIFY(!f.host.Ctx().IsModified());
    QCOMPARE(f.host.updates, 0);
}

void TestAffiliationsTab::showEntry()
{
    auto db = std::make_unique<ConferenceDB>();
    AddAffiliation(*db, "A", "");
    const index_t b = AddAffiliation(*db, "B", "");
    TabFixture f(std::move(db));
    // The tab widget takes ownership of this page. Making it current hides the Affiliations tab,
    // so the switch below can be seen.
    auto* other = new QWidget;
    f.host.Tabs()->insertTab(0, other, QStringLiteral("Other"));
    f.host.Tabs()->setCurrentWidget(other);

    // Another view (the problem list) asks to show an entry: this tab comes to front with the entry current.
    QVERIFY(f.host.Ctx().ShowEntry(QStringLiteral("affiliations"), b));
    QCOMPARE(f.host.Tabs()->currentWidget(), f.tab);
    QCOMPARE(f.CurrentRow(), QStringLiteral("B"));
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("B"));
    // An index without an entry and an unknown table name both give false, so the caller can tell
    // that nothing was shown.
    QVERIFY(!f.host.Ctx().ShowEntry(QStringLiteral("affiliations"), b + 10));
    QVERIFY(!f.host.Ctx().ShowEntry(QStringLiteral("nothing"), b));
}

// The People tab's rows name affiliations: a rename and a merge in this tab show there, also while it was hidden.
void TestAffiliationsTab::peopleRowsFollow()
{
    // Uses the host directly because two tabs have to share one context; the fixture above builds
    // just the Affiliations tab. Both tabs exist before the database is set.
    TabTestHost host;
    auto* affTab = new AffiliationsTab(host.Ctx(), host.Tabs());
    auto* peopleTab = new PeopleTab(host.Ctx(), host.Tabs());
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddAffiliation(*db, "Old", "");
    AddAffiliation(*db, "Other", "");
    AddPerson(*db, "Lee", {a});
    host.SetDB(std::move(db));
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    host.Tabs()->setCurrentWidget(peopleTab);
    ElemListDriver people(peopleTab, "m_PeopleList");
    // value(0) gives an empty string when there are no rows, so a missing person fails the next
    // check and does not read past the end of the list.
    const QString before = people.Texts().value(0);
    QVERIFY2(before.contains(QStringLiteral("Old")), qPrintable(before));

    host.Tabs()->setCurrentWidget(affTab);
    ElemListDriver affs(affTab, "m_AffList");
    affs.Select(QStringLiteral("Old"));
    auto* name = affTab->findChild<QLineEdit*>("m_AffNameEdit");
    // Puts the cursor at the end without selecting, so that the two keys turn "Old" into "Older".
    name->end(false);
    QTest::keyClicks(name, "er");
    host.Tabs()->setCurrentWidget(peopleTab);
    // The expected text is derived from the row as first seen, so the test does not depend on how
    // the People tab lays out its rows. The copy is needed because replace() changes the string it
    // is called on.
    QCOMPARE(people.Texts().value(0), QString(before).replace(QStringLiteral("Old"), QStringLiteral("Older")));

    host.Tabs()->setCurrentWidget(affTab);
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QStringLiteral("Replace"));
    prompts.AnswerItem(QStringLiteral("Other"));
    // The row has to be picked by its new text, since the rename above has already reached the
    // list.
    affs.Select(QStringLiteral("Older"));
    affs.Click(ElemListDriver::Delete);
    QVERIFY(prompts.AllAnswered());
    host.Tabs()->setCurrentWidget(peopleTab);
    QCOMPARE(people.Texts().value(0), QString(before).replace(QStringLiteral("Old"), QStringLiteral("Other")));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that line the program would not link.
QTEST_MAIN(TestAffiliationsTab)
#include "tst_affiliationstab.moc"
