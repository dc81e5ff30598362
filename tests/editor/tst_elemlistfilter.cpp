// The filter field over the long lists: which rows it shows, the count label, what stays current, what Add,
// Delete and Delete Unreferenced do while it is set, Ctrl+F and Escape, and that an empty filter leaves the list
// exactly as it was.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "MainWindow.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <random>

namespace {
std::vector<ElemListEntry> Rows(const QStringList& texts, const std::vector<unsigned int>& counts = {})
{
    std::vector<ElemListEntry> rows;
    for (int i = 0; i < texts.size(); ++i) {
        const unsigned int refs = static_cast<size_t>(i) < counts.size() ? counts[static_cast<size_t>(i)] : 0;
        rows.push_back({texts[i].toStdString(), static_cast<index_t>(i + 1), refs});
    }
    return rows;
}

QLineEdit* FilterEdit(QElemList& list)
{
    return list.findChild<QLineEdit*>(QStringLiteral("m_FilterEdit"));
}

// Types into the filter field as a user does (the field first emptied).
void TypeFilter(QElemList& list, const QString& text)
{
    QLineEdit* edit = FilterEdit(list);
    edit->clear();
    TypeText(edit, text);
}

// A stand-in for a tab: owns rows, adds and removes entries on the list's signals and refreshes it.
struct FakeTab
{
    FakeTab(QElemList& l, std::vector<ElemListEntry> r) : list(l), rows(std::move(r)) {}
    QElemList& list;
    std::vector<ElemListEntry> rows;
    std::vector<index_t> deleted;

    void Refresh(index_t active) { list.ElemUpdate(rows, active); }
    void Add(const std::string& text)
    {
        const index_t index = rows.empty() ? 1
                                           : std::max_element(
                                                 rows.begin(), rows.end(),
                                                 [](auto& a, auto& b) {
                                                     return a.m_Index < b.m_Index;
                                                 })->m_Index +
                                                 1;
        rows.push_back({text, index, 0});
        Refresh(index);
    }
    void Delete(index_t i)
    {
        deleted.push_back(i);
        std::erase_if(rows, [i](const ElemListEntry& e) { return e.m_Index == i; });
        Refresh(i);
    }
    void Rename(index_t i, const std::string& text)
    {
        for (ElemListEntry& e : rows)
            if (e.m_Index == i)
                e.m_Text = text;
        Refresh(list.GetActiveIndex());
    }
};

const QStringList kNames{"Müller, Hans",  "Muller, Anna",      "École Polytechnique",
                         "ecole normale", "Smith, John - MIT", "Jones, Ann - Smithsonian",
                         "Øster, Lars",   "Straße 5",          "ÆSIR hall",
                         "Łódź office"};
} // namespace

class TestElemListFilter : public QObject
{
    Q_OBJECT

private slots:
    void fieldAndLayout();
    void matching_data();
    void matching();
    void countLabel_data();
    void countLabel();
    void currentEntryKeptOrLost();
    void editedRowStaysUntilTheFilterChanges();
    void entryShownOnRequest();
    void addClearsTheFilter();
    void deleteActsOnWhatIsShown();
    void filteredUpdatesFollowTheRows();
    void emptyFilterLeavesTheListAsItWas();
    void escapeAndCtrlF();
    void windowTabsAndCtrlF();
};

void TestElemListFilter::fieldAndLayout()
{
    // Off by default: a member list has no field, no shortcut, and reads as before.
    QElemList plain(nullptr, true, true, false);
    QVERIFY(!FilterEdit(plain));
    QVERIFY(!plain.HasFilter());

    // As a form sets it: the field stands above the rows.
    QElemList list(nullptr);
    QVERIFY(list.setProperty("references", true));
    QVERIFY(list.setProperty("filter", true));
    QLineEdit* edit = FilterEdit(list);
    QVERIFY(edit);
    QCOMPARE(edit->placeholderText(), QStringLiteral("Filter"));
    QCOMPARE(edit->toolTip(), QStringLiteral("Filter (Ctrl+F)"));
    auto* layout = list.findChild<QVBoxLayout*>(QStringLiteral("m_GlobalVerticalLayout"));
    QCOMPARE(layout->itemAt(0)->widget(), edit);
    QCOMPARE(layout->itemAt(1)->widget(), list.findChild<QListWidget*>(QStringLiteral("m_ElementListWidget")));

    // Switched off again, it leaves no filter behind.
    list.ElemUpdate(Rows({"a", "b"}), 0);
    list.SetFilterText(QStringLiteral("a"));
    QCOMPARE(ElemListDriver(&list).Texts(), QStringList{"a"});
    QVERIFY(list.setProperty("filter", false));
    QVERIFY(!FilterEdit(list));
    QCOMPARE(ElemListDriver(&list).Texts(), (QStringList{"a", "b"}));
    QCOMPARE(ElemListDriver(&list).CountLabel(), QStringLiteral("2/2"));
}

void TestElemListFilter::matching_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("empty shows all") << QString() << kNames;
    QTest::newRow("only spaces shows all") << QStringLiteral("   ") << kNames;
    QTest::newRow("plain letters find the accented")
        << QStringLiteral("muller") << QStringList{"Müller, Hans", "Muller, Anna"};
    QTest::newRow("capitals") << QStringLiteral("MULLER") << QStringList{"Müller, Hans", "Muller, Anna"};
    QTest::newRow("an accent typed finds the plain")
        << QStringLiteral("Müller") << QStringList{"Müller, Hans", "Muller, Anna"};
    QTest::newRow("accented capital") << QStringLiteral("ecole") << QStringList{"École Polytechnique", "ecole normale"};
    QTest::newRow("stroke") << QStringLiteral("oster") << QStringList{"Øster, Lars"};
    QTest::newRow("ligature") << QStringLiteral("aesir") << QStringList{"ÆSIR hall"};
    QTest::newRow("sharp s") << QStringLiteral("strasse") << QStringList{"Straße 5"};
    QTest::newRow("l with stroke and accents") << QStringLiteral("lodz") << QStringList{"Łódź office"};
    QTest::newRow("words in any order") << QStringLiteral("john smith") << QStringList{"Smith, John - MIT"};
    QTest::newRow("every word must match") << QStringLiteral("ann smith") << QStringList{"Jones, Ann - Smithsonian"};
    QTest::newRow("parts of words") << QStringLiteral("smith")
                                    << QStringList{"Smith, John - MIT", "Jones, Ann - Smithsonian"};
    QTest::newRow("extra spaces") << QStringLiteral("  hans   müller ") << QStringList{"Müller, Hans"};
    QTest::newRow("punctuation is text") << QStringLiteral("r, h") << QStringList{"Müller, Hans"};
    QTest::newRow("no match") << QStringLiteral("hans anna") << QStringList();
}

void TestElemListFilter::matching()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);

    QElemList list(nullptr, false, true, false);
    list.setFilter(true);
    list.ElemUpdate(Rows(kNames), 0);
    TypeFilter(list, filter);
    QCOMPARE(ElemListDriver(&list).Texts(), shown);
    // Each widget row stands for its own entry.
    for (int r = 0; r < shown.size(); ++r)
        QCOMPARE(list.GetActiveIndex(r), index_t(kNames.indexOf(shown[r]) + 1));
    QCOMPARE(list.GetActiveIndex(int(shown.size())), index_t(0));
}

void TestElemListFilter::countLabel_data()
{
    QTest::addColumn<bool>("references");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("label");
    // What the label's numbers mean, for a user who hovers over it.
    QTest::addColumn<QString>("toolTip");

    // Rows: a (referenced), ab, abc (referenced), b, c.
    QTest::newRow("references, no filter") << true << QString() << QStringLiteral("3/5")
                                           << QStringLiteral("3 of 5 entries are referenced by no other entry");
    QTest::newRow("references, filtered") << true << QStringLiteral("a") << QStringLiteral("1/3 of 5")
                                           << QStringLiteral("1 of 3 entries shown (of 5) are referenced by no other entry");
    QTest::newRow("references, nothing shown") << true << QStringLiteral("x") << QStringLiteral("0/0 of 5")
                                           << QStringLiteral("0 of 0 entries shown (of 5) are referenced by no other entry");
    QTest::newRow("references, only spaces") << true << QStringLiteral("  ") << QStringLiteral("3/5")
                                           << QStringLiteral("3 of 5 entries are referenced by no other entry");
    QTest::newRow("plain, no filter") << false << QString() << QStringLiteral("5")
                                           << QStringLiteral("5 entries");
    QTest::newRow("plain, filtered") << false << QStringLiteral("ab") << QStringLiteral("2 of 5")
                                           << QStringLiteral("2 of 5 entries shown");
}

void TestElemListFilter::countLabel()
{
    QFETCH(bool, references);
    QFETCH(QString, filter);
    QFETCH(QString, label);

    QElemList list(nullptr, true, references, false);
    list.setFilter(true);
    list.ElemUpdate(Rows({"c", "abc", "b", "ab", "a"}, {0, 2, 0, 0, 1}), 0);
    TypeFilter(list, filter);
    ElemListDriver driver(&list);
    QCOMPARE(driver.CountLabel(), label);
    QFETCH(QString, toolTip);
    QCOMPARE(list.findChild<QLabel*>("m_CountLabel")->toolTip(), toolTip);
    // Bold and blue stay with their rows.
    if (references) {
        QStringList referenced;
        for (const QString& t : driver.Texts())
            if (t == "a" || t == "abc")
                referenced << t;
        QCOMPARE(driver.Referenced(), referenced);
    }
    // Emptied again, the label reads as without a filter.
    TypeFilter(list, QString());
    QCOMPARE(driver.CountLabel(), references ? QStringLiteral("3/5") : QStringLiteral("5"));
}

void TestElemListFilter::currentEntryKeptOrLost()
{
    QElemList list(nullptr, true, true, false);
    list.setFilter(true);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    ElemListDriver driver(&list);
    list.ElemUpdate(Rows({"pear", "apple", "peach", "plum", "apricot"}), 3); // peach
    QSignalSpy active(&list, &QElemList::activeElement);

    // Still matching: the entry stays current, nothing is announced although its row moved.
    TypeFilter(list, QStringLiteral("pea"));
    QCOMPARE(driver.Texts(), (QStringList{"peach", "pear"}));
    QCOMPARE(driver.Current(), QStringLiteral("peach"));
    QCOMPARE(active.size(), 0);

    // No longer matching: the first row shown becomes current and is announced.
    TypeFilter(list, QStringLiteral("ap"));
    QCOMPARE(driver.Texts(), (QStringList{"apple", "apricot"}));
    QCOMPARE(driver.Current(), QStringLiteral("apple"));
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.takeFirst().at(0).value<index_t>(), index_t(2));

    // A click picks a shown row's own entry.
    driver.Select(QStringLiteral("apricot"));
    QCOMPARE(list.GetActiveIndex(), index_t(5));
    active.clear();

    // Nothing matches: no entry is current and the delete buttons go off.
    TypeFilter(list, QStringLiteral("zz"));
    QCOMPARE(driver.Texts(), QStringList());
    QCOMPARE(list.GetActiveIndex(), index_t(0));
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.takeFirst().at(0).value<index_t>(), index_t(0));
    QVERIFY(!driver.ButtonOf(ElemListDriver::Delete)->isEnabled());
    QVERIFY(!driver.ButtonOf(ElemListDriver::DeleteUnreferenced)->isEnabled());

    // Emptied: every row again, the first current.
    TypeFilter(list, QString());
    QCOMPARE(driver.Texts(), (QStringList{"apple", "apricot", "peach", "pear", "plum"}));
    QCOMPARE(driver.Current(), QStringLiteral("apple"));

    // An entry current while the filter is emptied stays current.
    driver.Select(QStringLiteral("plum"));
    TypeFilter(list, QStringLiteral("p"));
    active.clear();
    TypeFilter(list, QString());
    QCOMPARE(driver.Current(), QStringLiteral("plum"));
    QCOMPARE(active.size(), 0);
}

void TestElemListFilter::editedRowStaysUntilTheFilterChanges()
{
    QElemList list(nullptr, true, true, false);
    list.setFilter(true);
    FakeTab tab{list, Rows({"Berlin", "Bern", "Bonn", "Basel"})};
    tab.Refresh(2); // Bern
    TypeFilter(list, QStringLiteral("ber"));
    ElemListDriver driver(&list);
    QCOMPARE(driver.Texts(), (QStringList{"Berlin", "Bern"}));
    QCOMPARE(driver.Current(), QStringLiteral("Bern"));
    QSignalSpy active(&list, &QElemList::activeElement);

    // The user retypes the current entry's name so that it no longer matches: it stays shown and current, and
    // moves to its sorted place among the rows shown.
    tab.Rename(2, "Aarau");
    QCOMPARE(driver.Texts(), (QStringList{"Aarau", "Berlin"}));
    QCOMPARE(driver.Current(), QStringLiteral("Aarau"));
    QCOMPARE(driver.CountLabel(), QStringLiteral("2/2 of 4"));
    tab.Rename(2, "Aaraux");
    QCOMPARE(driver.Texts(), (QStringList{"Aaraux", "Berlin"}));
    QCOMPARE(active.size(), 0);

    // An entry that is not current and stops matching leaves the view at once.
    tab.Rename(1, "Zurich");
    QCOMPARE(driver.Texts(), QStringList{"Aaraux"});
    // One that starts matching appears.
    tab.Rename(3, "Bernkastel");
    QCOMPARE(driver.Texts(), (QStringList{"Aaraux", "Bernkastel"}));

    // The filter text changed: only what matches is shown, and the current entry, gone from view, is no longer
    // current.
    TypeFilter(list, QStringLiteral("bern"));
    QCOMPARE(driver.Texts(), QStringList{"Bernkastel"});
    QCOMPARE(driver.Current(), QStringLiteral("Bernkastel"));
    QCOMPARE(active.last().at(0).value<index_t>(), index_t(3));
}

void TestElemListFilter::entryShownOnRequest()
{
    // Showing an entry (as the problem list does) brings it into view although the filter hides it.
    QElemList list(nullptr, true, true, false);
    list.setFilter(true);
    list.ElemUpdate(Rows({"one", "two", "three"}), 0);
    TypeFilter(list, QStringLiteral("t"));
    ElemListDriver driver(&list);
    QCOMPARE(driver.Texts(), (QStringList{"three", "two"}));
    list.SetActiveIndex(1);
    QCOMPARE(driver.Texts(), (QStringList{"one", "three", "two"}));
    QCOMPARE(driver.Current(), QStringLiteral("one"));
    QCOMPARE(list.FilterText(), QStringLiteral("t"));
    // An index that is not among the rows changes nothing shown.
    list.SetActiveIndex(99);
    QCOMPARE(driver.Texts(), (QStringList{"one", "three", "two"}));
    QCOMPARE(driver.Current(), QStringLiteral("one"));
}

void TestElemListFilter::addClearsTheFilter()
{
    QElemList list(nullptr, true, true, false);
    list.setFilter(true);
    FakeTab tab{list, Rows({"alpha", "beta", "gamma"})};
    connect(&list, &QElemList::newElement, this, [&tab] { tab.Add("New entry"); });
    tab.Refresh(0);
    TypeFilter(list, QStringLiteral("beta"));
    ElemListDriver driver(&list);
    QCOMPARE(driver.Texts(), QStringList{"beta"});

    driver.Click(ElemListDriver::Add);
    QVERIFY(FilterEdit(list)->text().isEmpty());
    QCOMPARE(driver.Texts(), (QStringList{"New entry", "alpha", "beta", "gamma"}));
    QCOMPARE(driver.Current(), QStringLiteral("New entry"));
    QCOMPARE(list.GetActiveIndex(), index_t(4));
    QCOMPARE(driver.CountLabel(), QStringLiteral("4/4"));
}

void TestElemListFilter::deleteActsOnWhatIsShown()
{
    QElemList list(nullptr, true, true, false);
    list.setFilter(true);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // a1 .. a4 and b1 .. b4; a2 and b2 referenced.
    FakeTab tab{list, Rows({"b1", "a1", "b2", "a2", "b3", "a3", "b4", "a4"}, {0, 0, 1, 3, 0, 0, 0, 0})};
    connect(&list, &QElemList::delElement, this, [&tab](index_t i) { tab.Delete(i); });
    tab.Refresh(0);
    TypeFilter(list, QStringLiteral("b"));
    ElemListDriver driver(&list);
    QCOMPARE(driver.Texts(), (QStringList{"b1", "b2", "b3", "b4"}));

    // "Delete Entry" deletes the entry of the row the user clicked, not the one at that place among all rows.
    driver.Select(QStringLiteral("b3"));
    driver.Click(ElemListDriver::Delete);
    QCOMPARE(tab.deleted, std::vector<index_t>{5});
    QCOMPARE(driver.Texts(), (QStringList{"b1", "b2", "b4"}));
    QCOMPARE(list.FilterText(), QStringLiteral("b"));

    // A referenced row shown is still protected, with its own count.
    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    driver.Select(QStringLiteral("b2"));
    driver.Click(ElemListDriver::Delete);
    QCOMPARE(prompts.Asked().at(0).text, QStringLiteral("Entry cannot be deleted, it is referenced once."));

    // "Delete Unreferenced" removes the unreferenced rows shown; the hidden ones stay.
    tab.deleted.clear();
    driver.Click(ElemListDriver::DeleteUnreferenced);
    QCOMPARE(tab.deleted, (std::vector<index_t>{1, 7}));
    QCOMPARE(driver.Texts(), QStringList{"b2"});
    QCOMPARE(driver.CountLabel(), QStringLiteral("0/1 of 5"));
    TypeFilter(list, QString());
    QCOMPARE(driver.Texts(), (QStringList{"a1", "a2", "a3", "a4", "b2"}));
}

void TestElemListFilter::filteredUpdatesFollowTheRows()
{
    // Updates while filtering reuse unchanged widget rows and folded texts; whatever they change, the rows shown
    // must be exactly the sorted rows that contain the filter's words, plus the current entry.
    QElemList list(nullptr, true, true, false);
    list.setFilter(true);
    std::mt19937 rng(11);
    const std::vector<std::string> parts{"Ab", "ab", "B", "ba", "c", "Ca", "", "x"};
    auto randomText = [&] { return parts[rng() % parts.size()] + parts[rng() % parts.size()]; };
    const QStringList filters{"a", "b", "ab", "A B", "ca", "x", "", "zz"};
    // Enough rows that a filter hiding most of them takes the widget's refill path as well as the in-place one.
    std::vector<ElemListEntry> rows;
    for (index_t i = 1; i <= 200; ++i)
        rows.push_back({randomText(), i, static_cast<unsigned int>(rng() % 2)});
    list.ElemUpdate(rows, 0);
    for (int round = 0; round < 300; ++round) {
        if (round % 7 == 0)
            list.SetFilterText(filters[static_cast<qsizetype>(rng() % filters.size())]);
        const int changes = round % 10 == 9 ? 30 : static_cast<int>(rng() % 3);
        for (int k = 0; k < changes; ++k) {
            ElemListEntry& e = rows[rng() % rows.size()];
            e.m_Text = randomText();
            e.m_ReferenceCount = static_cast<unsigned int>(rng() % 2);
        }
        if (round % 13 == 5)
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(rng() % rows.size()));
        if (round % 13 == 8)
            rows.push_back({randomText(), static_cast<index_t>(100 + round), 0});
        const index_t active = rows[rng() % rows.size()].m_Index;
        list.ElemUpdate(rows, active);

        std::vector<ElemListEntry> sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ElemListEntry& a, const ElemListEntry& b) { return a.m_Text < b.m_Text; });
        const QStringList words = list.FilterText().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList expected;
        QStringList referenced;
        for (const ElemListEntry& e : sorted) {
            const QString text = QString::fromStdString(e.m_Text);
            if (e.m_Index == active ||
                std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.toLower().contains(w); })) {
                expected << text;
                if (e.m_ReferenceCount != 0)
                    referenced << text;
            }
        }
        ElemListDriver driver(&list);
        QCOMPARE(driver.Texts(), expected);
        QCOMPARE(driver.Referenced(), referenced);
        QCOMPARE(list.GetActiveIndex(), active);
        QCOMPARE(list.Rows().size(), rows.size());
    }
}

void TestElemListFilter::emptyFilterLeavesTheListAsItWas()
{
    // A list with the filter switched on but empty, filtered now and then and emptied again, reads exactly as one
    // without: rows, bold and blue, the count label, the current entry and what it announced.
    QElemList plain(nullptr, true, true, false);
    QElemList filtered(nullptr, true, true, false);
    filtered.setFilter(true);
    QSignalSpy plainActive(&plain, &QElemList::activeElement);
    QSignalSpy filteredActive(&filtered, &QElemList::activeElement);
    std::mt19937 rng(5);
    const std::vector<std::string> words{"a", "b", "B", "ab", "Zed", "é", ""};
    std::vector<ElemListEntry> rows;
    for (index_t i = 1; i <= 40; ++i)
        rows.push_back({words[rng() % words.size()], i, static_cast<unsigned int>(rng() % 3)});
    for (int round = 0; round < 100; ++round) {
        for (int k = static_cast<int>(rng() % 4); k > 0; --k)
            rows[rng() % rows.size()].m_Text = words[rng() % words.size()] + "x";
        const index_t active = round % 5 == 0 ? 0 : rows[rng() % rows.size()].m_Index;
        if (round % 3 == 0) {
            // Filtered between two updates, then emptied before the next comparison.
            filtered.SetFilterText(QStringLiteral("b"));
            filtered.ElemUpdate(rows, active);
            filtered.SetFilterText(QString());
        }
        plain.ElemUpdate(rows, active);
        filtered.ElemUpdate(rows, active);
        ElemListDriver p(&plain), f(&filtered);
        QCOMPARE(f.Texts(), p.Texts());
        QCOMPARE(f.Referenced(), p.Referenced());
        QCOMPARE(f.CountLabel(), p.CountLabel());
        QCOMPARE(f.CurrentRow(), p.CurrentRow());
        QCOMPARE(filtered.GetActiveIndex(), plain.GetActiveIndex());
        QCOMPARE(filteredActive.last(), plainActive.last());
    }
}

void TestElemListFilter::escapeAndCtrlF()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* list = new QElemList(&window, true, false, false);
    list->setFilter(true);
    auto* members = new QElemList(&window, false, false, false); // a member list beside it takes no part
    layout->addWidget(other);
    layout->addWidget(list);
    layout->addWidget(members);
    list->ElemUpdate(Rows({"a", "b"}), 0);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QVERIFY(other->hasFocus());

    // Ctrl+F from elsewhere in the window: the filter field takes the focus with its text selected.
    list->SetFilterText(QStringLiteral("b"));
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = FilterEdit(*list);
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QStringLiteral("b"));
    QVERIFY(other->text().isEmpty());

    // Escape empties the field; on an empty field it does nothing more.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(ElemListDriver(list).Texts(), (QStringList{"a", "b"}));
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(edit->text().isEmpty());

    // A list that is not shown takes no Ctrl+F.
    list->hide();
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(other->hasFocus());
}

void TestElemListFilter::windowTabsAndCtrlF()
{
    ScriptedPrompts prompts;
    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The list of every table has a field; the member lists have none.
    QStringList withField, without;
    for (QElemList* list : window.findChildren<QElemList*>())
        (FilterEdit(*list) ? withField : without) << list->objectName();
    withField.sort();
    without.sort();
    QCOMPARE(withField, (QStringList{"m_AffList", "m_BuildingList", "m_DayList", "m_PeopleList", "m_PublicationList",
                                     "m_RoomList", "m_SessionList", "m_TalkList", "m_TrackList"}));
    QCOMPARE(without, (QStringList{"m_BuildingFloorplansList", "m_DayTrackList", "m_InvitedSessionTalksList",
                                   "m_OrganizedSessionOrganizersList", "m_PanelSessionPanelistsList",
                                   "m_PaperSessionTalksList", "m_PeopleAffList", "m_PosterSessionPostersList",
                                   "m_PublicationAuthorsList", "m_SessionRoomsList", "m_TalkSpeakersList",
                                   "m_TrackSessionList", "m_TutorialSessionTalksList"}));

    // Ctrl+F focuses the field of the tab shown, wherever the focus is on the page or in the window.
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    for (const char* name : {"m_PeopleList", "m_TalkList", "m_DayList"}) {
        auto* list = window.findChild<QElemList*>(QString::fromLatin1(name));
        QWidget* page = tabs->widget(0);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(list))
                page = tabs->widget(i);
        tabs->setCurrentWidget(page);
        // From the rows of the list, and from the tab bar outside the page.
        for (QWidget* start :
             {static_cast<QWidget*>(ElemListDriver(list).Widget()), static_cast<QWidget*>(tabs->tabBar())}) {
            start->setFocus();
            QVERIFY2(start->hasFocus(), name);
            QTest::keyClick(start, Qt::Key_F, Qt::ControlModifier);
            QVERIFY2(FilterEdit(*list)->hasFocus(), name);
        }
    }

    // On a real tab: filtered, then "Add New Entry" shows the new affiliation with every other row.
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("m_GenDemoButton")), Qt::LeftButton);
    auto* affs = window.findChild<QElemList*>(QStringLiteral("m_AffList"));
    tabs->setCurrentWidget(tabs->widget(1));
    ElemListDriver driver(affs);
    const QStringList all = driver.Texts();
    QVERIFY(all.size() > 2);
    std::vector<index_t> before;
    for (const ElemListEntry& e : affs->Rows())
        before.push_back(e.m_Index);
    TypeFilter(*affs, all.last().toUpper());
    QVERIFY(driver.Texts().contains(all.last()));
    QVERIFY(driver.Texts().size() < all.size());
    driver.Click(ElemListDriver::Add);
    QVERIFY(affs->FilterText().isEmpty());
    QCOMPARE(driver.Texts().size(), all.size() + 1);
    QCOMPARE(driver.CountLabel(), QStringLiteral("1/%1").arg(all.size() + 1));
    // The new entry is the one current.
    QVERIFY(affs->GetActiveIndex() != 0);
    QVERIFY(std::find(before.begin(), before.end(), affs->GetActiveIndex()) == before.end());
    QCOMPARE(window.GetDB()->m_Affiliations.GetEntryCount(), size_t(all.size() + 1));
    window.SetModifyState(false);
}

QTEST_MAIN(TestElemListFilter)
#include "tst_elemlistfilter.moc"
