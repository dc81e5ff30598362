// "Find duplicates ..." in the Affiliations and People tabs, on an import with the spelling variants a real one
// has (DeepMind / Deepmind, MILA / Mila): the groups shown, the entry offered to keep, the merge as Replace does
// it with its refreshes, and one undo step in the window.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "MainWindow.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "TestFiles.h"
#include "UndoHistory.h"
#include "imports/SpecialImport.h"
#include "tabs/AffiliationsTab.h"
#include "tabs/PeopleTab.h"

#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

namespace {

// A file that cannot be opened gives an empty string instead of failing here, so a missing fixture
// shows up only later, in the comparisons of the tests. PLENARA_FIXTURES has to be a string
// literal, since it is joined to the rest of the path at compile time.
std::string Fixture(const char* name)
{
    QFile f(QStringLiteral(PLENARA_FIXTURES "/dedupe/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    return f.readAll().toStdString();
}

std::unique_ptr<ConferenceDB> Imported()
{
    auto db = std::make_unique<ConferenceDB>();
    SpecialImport(*db, Fixture("authors.csv"), Fixture("papers.csv"), std::string());
    return db;
}

// The serialized text serves as the measure of equality: two databases count as the same when they
// would be saved as the same text.
std::string Saved(const ConferenceDB& db)
{
    std::ostringstream os;
    db.Serialize(os);
    return os.str();
}

QStringList Rows(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What the dialog showed, and the answer: pick the group at `group`, then the entry at `keep` (-1: leave the
// offered one), then merge (or close when `merge` is false).
struct FinderAnswer
{
    // Rows of the two lists, counted from zero. The defaults take the first group, keep the
    // offered entry and merge, so a test sets only what it does differently.
    int group = 0;
    int keep = -1;
    bool merge = true;
    QList<int> toggle; // entries whose tick the user clicks
    // From here on the fields are filled by the handler while the dialog is open, and are read by
    // the test once the dialog has closed.
    QString title;
    QStringList groups, entries, ticked;
    QString offered;

    // The lambda captures this, not a copy, so that the results land in the caller's object. The
    // FinderAnswer must therefore stay alive and in place until the dialog has been answered.
    std::function<int(QDialog&)> Handler()
    {
        return [this](QDialog& d) {
            // Shown before anything is clicked, because the clicks below are aimed at the
            // rectangles the items take up in the viewports.
            d.show();
            auto* groupList = d.findChild<QListWidget*>(QStringLiteral("listWidget_groups"));
            auto* entryList = d.findChild<QListWidget*>(QStringLiteral("listWidget_entries"));
            title = d.windowTitle();
            groups = Rows(groupList);
            // The group is clicked before the entries are read, as the entry list belongs to the
            // group that is current. A click is sent for row 0 as well.
            QTest::mouseClick(groupList->viewport(), Qt::LeftButton, {},
                              groupList->visualItemRect(groupList->item(group)).center());
            entries = Rows(entryList);
            // Records the ticks as the dialog offers them. This has to come before the toggle
            // loop, or ticked would mix the user's changes with the offer.
            for (int i = 0; i < entryList->count(); ++i)
                if (entryList->item(i)->checkState() == Qt::Checked)
                    ticked << entries[i];
            for (int i : toggle) {
                QListWidgetItem* item = entryList->item(i);
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
            // Read before the click on keep, which would replace the offered entry with the user's
            // choice. No current row gives an empty string.
            offered = entryList->currentItem() ? entryList->currentItem()->text() : QString();
            if (keep >= 0)
                QTest::mouseClick(entryList->viewport(), Qt::LeftButton, {},
                                  entryList->visualItemRect(entryList->item(keep)).center());
            QTest::mouseClick(d.findChild<QPushButton*>(merge ? QStringLiteral("pushButton_merge")
                                                              : QStringLiteral("pushButton_close")),
                              Qt::LeftButton);
            return d.result();
        };
    }
};

// Resolves the indices a person stores into names, in the person's own order. Each index must
// belong to an entry in the table, since the result of the lookup is dereferenced directly.
QStringList AffiliationNames(const ConferenceDB& db, const SciPerson& p)
{
    QStringList out;
    for (index_t a : p.m_Affiliations)
        out << QString::fromStdString(db.m_Affiliations.GetEntryByIndex(a)->m_Name);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once for each row of the
// slot with the same name plus "_data". Each test builds its own database, so none depends on what
// another merged.
class TestDuplicateFinder : public QObject
{
    Q_OBJECT

private slots:
    void affiliations_data();
    void affiliations();
    void people();
    void sharedAddressesUnticked_data();
    void sharedAddressesUnticked();
    void closedOrNothingFound();
    void oneUndoStep();
};

// The numbers are rows in the dialog. Group 2 is "DeepMind | Deepmind", where -1 leaves the
// offered DeepMind; group 0 is "MILA | Mila", where entry 1 picks Mila over the first spelling. A
// change to the fixture that reorders the groups needs new numbers here.
void TestDuplicateFinder::affiliations_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("keep"); // -1: the offered entry
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("gone");
    QTest::newRow("DeepMind, as offered") << 2 << -1 << "DeepMind"
                                          << "Deepmind";
    QTest::newRow("Mila, chosen by the user") << 0 << 1 << "Mila"
                                              << "MILA";
}

void TestDuplicateFinder::affiliations()
{
    QFETCH(int, group);
    QFETCH(int, keep);
    QFETCH(QString, kept);
    QFETCH(QString, gone);

    TabTestHost host;
    auto* tab = new AffiliationsTab(host.Ctx(), host.Tabs());
    host.SetDB(Imported());
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    // Taken before the merge, since the check afterwards expects exactly one entry fewer: a group
    // of two becomes one.
    const size_t before = host.GetDB()->m_Affiliations.GetEntryCount();
    auto* button = tab->findChild<QPushButton*>(QStringLiteral("m_AffFindDuplicatesButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Find duplicates ..."));

    ScriptedPrompts prompts;
    FinderAnswer answer;
    answer.group = group;
    answer.keep = keep;
    // Queued before the button is clicked, because the dialog opens and is answered within that
    // click; the checks follow straight after it.
    prompts.AnswerDialog(answer.Handler());
    std::vector<ChangeScope> scopes;
    // Connected after SetDB, so that scopes collects what the merge announces and not the loading
    // of the import.
    QObject::connect(&host.Ctx(), &EditorContext::changed, host.Window(),
                     [&scopes](const ChangeScope& scope) { scopes.push_back(scope); });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());

    QCOMPARE(answer.title, QStringLiteral("Duplicate Affiliations"));
    QCOMPARE(prompts.Asked().front().parent, host.Window());
    QCOMPARE(answer.groups,
             (QStringList{"MILA  |  Mila", "Université de Montréal  |  Universite de Montreal", "DeepMind  |  Deepmind",
                          "University of Oxford  |  University  of Oxford", "ETH Zürich  |  ETH Zurich",
                          "Carnegie Mellon University  |  Carnegie-Mellon University", "INRIA  |  Inria"}));
    // With 3 references against 1, DeepMind is the entry offered. The other data row skips this,
    // as it opens a different group.
    if (group == 2) {
        QCOMPARE(answer.entries, (QStringList{"DeepMind (3 references)", "Deepmind (1 reference)"}));
        QCOMPARE(answer.offered, QStringLiteral("DeepMind (3 references)"));
    }

    const ConferenceDB& db = *host.GetDB();
    QCOMPARE(db.m_Affiliations.GetEntryCount(), before - 1);
    // Zero stands for "not found": the loop has to come across the kept name to replace it, while
    // no entry at all may still carry the merged one.
    index_t keptIndex = 0;
    for (const Affiliation* a : db.m_Affiliations.Entries()) {
        QVERIFY(QString::fromStdString(a->m_Name) != gone);
        if (QString::fromStdString(a->m_Name) == kept)
            keptIndex = a->GetIndex();
    }
    QVERIFY(keptIndex != 0);
    // Every person who listed the merged entry lists the kept one in its place.
    QStringList listing;
    // The names come in table order. contains() compares whole names, so a longer name such as
    // "Mila - Quebec AI Institute" does not count as "Mila". For DeepMind the four people agree
    // with the 3 + 1 references the dialog showed.
    for (const SciPerson* p : db.m_People.Entries())
        if (AffiliationNames(db, *p).contains(kept))
            listing << QString::fromStdString(p->m_LastName);
    if (group == 2)
        QCOMPARE(listing, (QStringList{"Pascanu", "Vinyals", "Kavukcuoglu", "Teh"}));
    else
        QCOMPARE(listing, (QStringList{"Bengio", "Courville"}));
    QVERIFY(db.Validate());
    // One batch told the views: the merged entry gone, the people who listed it changed.
    QCOMPARE(scopes.size(), size_t(1));
    QCOMPARE(scopes.front().tables.at(EntryTable::Affiliations).removed.size(), size_t(1));
    QVERIFY(!scopes.front().tables.at(EntryTable::People).changed.empty());
    QVERIFY(host.Ctx().IsModified());
    // The list on the tab ends up with the kept entry current, also when the user chose it over
    // the offered one.
    QCOMPARE(ElemListDriver(tab, "m_AffList").Current(), kept);
}

void TestDuplicateFinder::people()
{
    TabTestHost host;
    auto* tab = new PeopleTab(host.Ctx(), host.Tabs());
    host.SetDB(Imported());
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

    ScriptedPrompts prompts;
    FinderAnswer answer;
    prompts.AnswerDialog(answer.Handler());
    // Drops the calls recorded while the database was set, so that the list compared at the end
    // holds those of the merge alone.
    host.calls.clear();
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("m_PeopleFindDuplicatesButton")), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());

    QCOMPARE(answer.title, QStringLiteral("Duplicate People"));
    QCOMPARE(answer.entries, (QStringList{"Bengio, Yoshua - MILA, and Université de Montréal (2 references)",
                                          "Bengio, Yoshua - Mila - Quebec AI Institute (1 reference)"}));
    QCOMPARE(answer.offered, answer.entries.front());
    const ConferenceDB& db = *host.GetDB();
    // Position 0 is the place in the table, which is not the same as the entry's index; the index
    // is what authors and refresh calls use.
    const SciPerson* kept = db.m_People.GetEntryByPos(0);
    QCOMPARE(kept->m_LastName, std::string("Bengio"));
    for (const SciPerson* p : db.m_People.Entries())
        QVERIFY(p == kept || p->m_LastName != "Bengio");
    // The paper of the merged Bengio names the kept one.
    QCOMPARE(db.m_Publications.GetEntryByPos(5)->m_Authors.back(), kept->GetIndex());
    // Compares the order of the refreshes as well as their number. The people list is asked to
    // show the kept person, while sessions and affiliations are refreshed with 0.
    QCOMPARE(host.calls, (QStringList{QStringLiteral("UpdatePeopleUI(%1)").arg(kept->GetIndex()),
                                      "UpdatePublicationUIEdits()", "UpdateSessionsUI(0)", "UpdateTalksUIEdits()",
                                      "SessionsFillChairCB()", "UpdateAffUI(0)", "conferenceDataChanged()"}));
}

// The kept spelling takes the e-mail address it lacked; people who only share an address are offered unticked, so
// "Merge" leaves them apart unless the user ticks one.
void TestDuplicateFinder::sharedAddressesUnticked_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("toggle");
    QTest::addColumn<QStringList>("people"); // afterwards, "Last <email> picture"
    // García and Garcia become one: Garcia is kept and takes both address and picture from the
    // other. Where a person has no picture, the expected text ends in a space, because the
    // separator is written regardless.
    QTest::newRow("name group: the address is kept")
        << 0 << QList<int>{}
        << QStringList{"Garcia <maria@uni.example> maria.jpg", "Ray <office@uni.example> ",
                       "Cole <office@uni.example> "};
    QTest::newRow("shared address, nothing ticked")
        << 1 << QList<int>{}
        << QStringList{"García <maria@uni.example> maria.jpg", "Garcia <> ", "Ray <office@uni.example> ",
                       "Cole <office@uni.example> "};
    // Ticking entry 1 brings Cole into the merge with the offered Ray, so three of the four people
    // remain.
    QTest::newRow("shared address, ticked by the user")
        << 1 << QList<int>{1}
        << QStringList{"García <maria@uni.example> maria.jpg", "Garcia <> ", "Ray <office@uni.example> "};
}

void TestDuplicateFinder::sharedAddressesUnticked()
{
    QFETCH(int, group);
    QFETCH(QList<int>, toggle);
    QFETCH(QStringList, people);
    auto db = std::make_unique<ConferenceDB>();
    SciPerson spelt("María", "", "García", "maria@uni.example", "", "maria.jpg", "");
    SciPerson kept("Maria", "", "Garcia", "", "", "", "");
    SciPerson bob("Bob", "", "Ray", "office@uni.example", "", "", "");
    SciPerson cy("Cy", "", "Cole", "office@uni.example", "", "", "");
    // The loop goes over pointers so that the objects themselves are passed to AddEntry. It has to
    // run before the paper is built, which reads the indices of two of them.
    for (SciPerson* p : {&spelt, &kept, &bob, &cy})
        db->m_People.AddEntry(*p);
    // The paper gives Garcia and Ray one reference each and the other two none; these are the two
    // that survive a merge with the offered entry.
    Paper paper("P", "", "", "", "", {kept.GetIndex(), bob.GetIndex()});
    db->m_Publications.AddEntry(paper);

    TabTestHost host;
    auto* tab = new PeopleTab(host.Ctx(), host.Tabs());
    host.SetDB(std::move(db));
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    ScriptedPrompts prompts;
    FinderAnswer answer;
    answer.group = group;
    answer.toggle = toggle;
    prompts.AnswerDialog(answer.Handler());
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("m_PeopleFindDuplicatesButton")), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());

    QCOMPARE(answer.groups,
             (QStringList{QString::fromUtf8("García, María <maria@uni.example>  |  Garcia, Maria"),
                          "Ray, Bob <office@uni.example>  |  Cole, Cy <office@uni.example>  (only the e-mail address "
                          "is the same)"}));
    // A group formed by name starts fully ticked, one formed by address alone with no ticks. The
    // third data row expects none either, as ticked was recorded before the user's toggle.
    QCOMPARE(answer.ticked, group == 0 ? answer.entries : QStringList{});
    QStringList got;
    for (const SciPerson* p : host.GetDB()->m_People.Entries())
        got << QString::fromStdString(p->m_LastName + " <" + p->m_Email + "> " + p->m_PictureURL);
    QCOMPARE(got, people);
    QVERIFY(host.GetDB()->Validate());
}

void TestDuplicateFinder::closedOrNothingFound()
{
    TabTestHost host;
    auto* tab = new AffiliationsTab(host.Ctx(), host.Tabs());
    host.SetDB(Imported());
    const std::string before = Saved(*host.GetDB());
    auto* button = tab->findChild<QPushButton*>(QStringLiteral("m_AffFindDuplicatesButton"));

    ScriptedPrompts prompts;
    FinderAnswer answer;
    answer.merge = false;
    prompts.AnswerDialog(answer.Handler());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(Saved(*host.GetDB()), before);
    QVERIFY(!host.Ctx().IsModified());

    // The same tab and button now work on an empty database, where a message takes the place of
    // the dialog. back() picks that message, since the earlier dialog is still first in the
    // record.
    host.SetDB(std::make_unique<ConferenceDB>());
    prompts.AnswerMessage(QMessageBox::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Asked().back().text, QStringLiteral("No duplicates found."));
    QCOMPARE(prompts.Asked().back().icon, QMessageBox::Information);
}

// In the window, one merge is one step: undo brings back the database byte for byte.
void TestDuplicateFinder::oneUndoStep()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("imported.db");
    WriteFile(path, Saved(*Imported()));
    // Declared before the window and so destroyed after it, which keeps the scripted prompts in
    // place while the window is torn down.
    ScriptedPrompts prompts;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    prompts.AnswerOpenFile(path);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("m_OpenButton")), Qt::LeftButton);
    // The baseline is the database as the window holds it after opening, not the import it was
    // written from, so only the merge and its undo can make a difference.
    const std::string before = Saved(*window.GetDB());

    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    QWidget* page = tabs->findChild<QWidget*>(QStringLiteral("m_tabAffiliations"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
    FinderAnswer answer;
    answer.group = 2;
    prompts.AnswerDialog(answer.Handler());
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("m_AffFindDuplicatesButton")), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    const std::string after = Saved(*window.GetDB());
    // Without this check, a merge that changed nothing would pass the undo comparison below.
    QVERIFY(after != before);

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("m_UndoButton")), Qt::LeftButton);
    QCOMPARE(Saved(*window.GetDB()), before);
    // Nothing is left to undo after a single click, so the merge made one step and opening the
    // file made none.
    QVERIFY(!window.History().CanUndo());
    // Clears the modified state before the window is destroyed, as no answer is scripted for a
    // further prompt.
    window.SetModifyState(false);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
QTEST_MAIN(TestDuplicateFinder)
#include "tst_duplicatefinder.moc"
