// The list control, driven as a user would: clicks on rows and tool buttons, questions answered through the
// scripted seam (and a few through the real boxes).

#include "DialogClicker.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"

#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <random>

namespace {
// A stand-in for a tab: owns rows, removes an entry on delElement and refreshes the list, like a real tab does.
struct FakeTab
{
    // The list is held by reference and must outlive the tab. The rows stay out of the widget
    // until Refresh is called, so a test can still change them first.
    FakeTab(QElemList& l, std::vector<ElemListEntry> r) : list(l), rows(std::move(r)) {}
    QElemList& list;
    std::vector<ElemListEntry> rows;
    // Keeps the requested indices in the order they arrive, also when the entry stays in place, so
    // a test sees both the order and any repeated request.
    std::vector<index_t> deleted;
    // Set to false, the tab refuses the deletion but still refreshes the list, so the same
    // unreferenced rows come back after the request.
    bool removeOnDelete = true;

    void Refresh(index_t active) { list.ElemUpdate(rows, active); }
    // Passes the index just deleted on to Refresh. That index no longer has a row, so the list
    // itself has to choose which entry becomes current.
    void Delete(index_t i)
    {
        deleted.push_back(i);
        if (removeOnDelete)
            std::erase_if(rows, [i](const ElemListEntry& e) { return e.m_Index == i; });
        Refresh(i);
    }
};

// Indices count from 1 in the order given, which leaves 0 free to mean "no entry". Rows({"b",
// "a"}, {1}) yields b with index 1 and one reference, and a with index 2 and none.
std::vector<ElemListEntry> Rows(const QStringList& texts, const std::vector<unsigned int>& counts = {})
{
    std::vector<ElemListEntry> rows;
    for (int i = 0; i < texts.size(); ++i) {
        // A counts vector shorter than the texts is allowed: the entries beyond its end get 0
        // references, so the plain calls need no counts at all.
        unsigned int refs = static_cast<size_t>(i) < counts.size() ? counts[static_cast<size_t>(i)] : 0;
        rows.push_back({texts[i].toStdString(), static_cast<index_t>(i + 1), refs});
    }
    return rows;
}

// Reads the texts from the widget's items and not from QElemList::Rows(), so a list whose data is
// right but whose display is stale still fails.
QStringList Shown(QElemList& list)
{
    auto* w = list.findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
    QStringList texts;
    for (int i = 0; i < w->count(); ++i)
        texts << w->item(i)->text();
    return texts;
}

// Yields null when there is no child of that name. The tests for absent buttons rely on this; the
// other callers dereference the result and need the matching constructor flag.
QToolButton* Button(QElemList& list, const char* name)
{
    return list.findChild<QToolButton*>(QString::fromLatin1(name));
}

// visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to the
// list widget. The callers show the list and wait for its exposure first, so that the rows have
// real positions.
void ClickRow(QElemList& list, int row)
{
    auto* w = list.findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
    QRect r = w->visualItemRect(w->item(row));
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, r.center());
}

QString Count(QElemList& list)
{
    return list.findChild<QLabel*>(QStringLiteral("m_CountLabel"))->text();
}
} // namespace

class TestQElemList : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row that the data slot adds. Renaming one of the two breaks the pair.
    void propertiesAsInAForm_data();
    void propertiesAsInAForm();
    void sorting_data();
    void sorting();
    void activeRowAndAnnouncements();
    void emptyingAnnouncesZeroAndDisablesButtons();
    void countLabelAndHighlighting();
    void upDownFollowTheCurrentRow();
    void deleteProtection_data();
    void deleteProtection();
    void deleteUnreferenced();
    void deleteUnreferencedStopsOnStubbornReceiver();
    void realReplaceQuestion_data();
    void realReplaceQuestion();
    void updateKeepsUnchangedRows();
    void sortedOrderAfterSmallChanges();
    void textOfOneRowAsAWholeUpdate_data();
    void textOfOneRowAsAWholeUpdate();
};

void TestQElemList::initialState()
{
    QElemList full(nullptr, true, true, true);
    QCOMPARE(Count(full), QStringLiteral("0/0"));
    QVERIFY(Button(full, "m_AddToolButton")->isEnabled());
    // The button name doubles as the failure message, since the line number alone would not tell
    // which of the four buttons was wrong.
    for (const char* name : {"m_DeleteToolButton", "m_DelUnrefToolButton", "m_UpToolButton", "m_DownToolButton"})
        QVERIFY2(!Button(full, name)->isEnabled(), name);
    QCOMPARE(Button(full, "m_AddToolButton")->text(), QStringLiteral("Add New Entry"));
    QCOMPARE(Button(full, "m_DelUnrefToolButton")->text(), QStringLiteral("Delete Unreferenced"));
    QCOMPARE(full.GetActiveIndex(), index_t(0));

    // Without the flags the optional buttons do not exist at all.
    QElemList plain(nullptr, false, false, false);
    QVERIFY(!Button(plain, "m_DelUnrefToolButton"));
    QVERIFY(!Button(plain, "m_UpToolButton"));
    QVERIFY(!Button(plain, "m_DownToolButton"));
    plain.ElemUpdate(Rows({"x", "y"}), 0);
    // Without the references flag the label holds the plain number of rows instead of the pair
    // "unreferenced/all".
    QCOMPARE(Count(plain), QStringLiteral("2"));
}

namespace {
// The names of the button row's widgets, left to right.
QStringList ButtonRow(QElemList& list)
{
    auto* frame = list.findChild<QFrame*>(QStringLiteral("m_ButtonFrame"));
    QStringList names;
    // Walks the layout because the order of the frame's children is that of their creation, not of
    // their position. Layout items without a widget, such as spacers, yield null and are skipped.
    for (int i = 0; i < frame->layout()->count(); ++i)
        if (QWidget* w = frame->layout()->itemAt(i)->widget())
            names << w->objectName();
    return names;
}
} // namespace

// The columns follow the constructor's flag order: sorted, references, up and down. Each expected
// row has the optional buttons between Delete and the count label, with "Delete Unreferenced"
// ahead of Up and Down.
void TestQElemList::propertiesAsInAForm_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("references");
    QTest::addColumn<bool>("upDown");
    QTest::addColumn<QStringList>("buttons");
    const QString add = "m_AddToolButton", del = "m_DeleteToolButton", unref = "m_DelUnrefToolButton",
                  up = "m_UpToolButton", down = "m_DownToolButton", count = "m_CountLabel";
    QTest::newRow("none") << false << false << false << QStringList{add, del, count};
    QTest::newRow("references") << true << true << false << QStringList{add, del, unref, count};
    QTest::newRow("up and down") << false << false << true << QStringList{add, del, up, down, count};
    QTest::newRow("all") << true << true << true << QStringList{add, del, unref, up, down, count};
}

void TestQElemList::propertiesAsInAForm()
{
    QFETCH(bool, sorted);
    QFETCH(bool, references);
    QFETCH(bool, upDown);
    QFETCH(QStringList, buttons);

    // A Designer form constructs the promoted widget with its parent only and then sets the properties, in the
    // order of the form; up/down first is the order that could misplace the buttons.
    QElemList promoted(nullptr);
    // setProperty returns true only for a property declared in the class; an unknown name would
    // become a dynamic property and return false. The check therefore catches a property that was
    // renamed or removed.
    QVERIFY(promoted.setProperty("upDown", upDown));
    QVERIFY(promoted.setProperty("references", references));
    QVERIFY(promoted.setProperty("sorted", sorted));
    // Built with the flags directly, as the yardstick: both ways of construction must end in the
    // same button row.
    QElemList flagged(nullptr, sorted, references, upDown);
    QCOMPARE(ButtonRow(promoted), buttons);
    QCOMPARE(ButtonRow(flagged), buttons);
    // Until the first update the label reads "0/0" even when references are off; the plain form
    // shows up with the first ElemUpdate below.
    QCOMPARE(Count(promoted), QStringLiteral("0/0"));

    // Entry b has one reference and a has none, so one row of two is unreferenced and the label
    // reads "1/2" with references on, and "2" otherwise.
    promoted.ElemUpdate(Rows({"b", "a"}, {1, 0}), 0);
    QCOMPARE(Shown(promoted), sorted ? QStringList({"a", "b"}) : QStringList({"b", "a"}));
    QCOMPARE(Count(promoted), references ? QStringLiteral("1/2") : QStringLiteral("2"));
}

// The index column shows that entries travel with their texts. In the UTF-8 row both "Ärger" and
// "éa" begin with byte C3, so the second byte decides: 84 comes before A9, and "Ärger" goes first.
void TestQElemList::sorting_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<index_t>>("indices");

    // B is byte 42, a is 61 and b is 62 in hex, so entry 2 comes first, then 3, then 1. A
    // comparison that follows the language or ignores case would give another order.
    QTest::newRow("capitals first") << true << QStringList{"b", "B", "a"} << QStringList{"B", "a", "b"}
                                    << QList<index_t>{2, 3, 1};
    QTest::newRow("prefix first") << true << QStringList{"ab", "a", "abc"} << QStringList{"a", "ab", "abc"}
                                  << QList<index_t>{2, 1, 3};
    // The three equal texts have the indices 2, 3 and 5 and must stay in that sequence; a sort
    // that is not stable could swap them without any visible change in the texts.
    QTest::newRow("equal texts keep their order")
        << true << QStringList{"x", "same", "same", "a", "same"} << QStringList{"a", "same", "same", "same", "x"}
        << QList<index_t>{4, 2, 3, 5, 1};
    // Byte order of UTF-8: every non-ASCII letter sorts after every ASCII one.
    QTest::newRow("utf-8 bytes") << true << QStringList{"Ärger", "Zoo", "zoo", "éa"}
                                 << QStringList{"Zoo", "zoo", "Ärger", "éa"} << QList<index_t>{2, 3, 1, 4};
    QTest::newRow("unsorted keeps the tab's order")
        << false << QStringList{"b", "B", "a"} << QStringList{"b", "B", "a"} << QList<index_t>{1, 2, 3};
}

void TestQElemList::sorting()
{
    QFETCH(bool, sorted);
    QFETCH(QStringList, given);
    QFETCH(QStringList, shown);
    QFETCH(QList<index_t>, indices);

    QElemList list(nullptr, sorted, false, false);
    list.ElemUpdate(Rows(given), 0);
    QCOMPARE(Shown(list), shown);
    // Given a row, GetActiveIndex returns the index of the entry shown there, which links the
    // sorted display back to the tab's own entries.
    QList<index_t> got;
    for (int r = 0; r < shown.size(); ++r)
        got << list.GetActiveIndex(r);
    QCOMPARE(got, indices);
    // One row past the end and row -1 both map to 0. The latter is what QListWidget::currentRow
    // reports when no row is current.
    QCOMPARE(list.GetActiveIndex(shown.size()), index_t(0));
    QCOMPARE(list.GetActiveIndex(-1), index_t(0));
}

void TestQElemList::activeRowAndAnnouncements()
{
    QElemList list(nullptr, true, true, false);
    // The spy is attached before the first update, so that the announcement made by filling the
    // list is counted too.
    QSignalSpy active(&list, &QElemList::activeElement);

    // The given index is current wherever sorting puts it.
    list.ElemUpdate(Rows({"c", "a", "b"}), 1);
    QCOMPARE(list.GetActiveIndex(), index_t(1));
    QCOMPARE(active.size(), 1);
    // takeFirst also removes the record, so the size checks further down count new announcements
    // only.
    QCOMPARE(active.takeFirst().at(0).value<index_t>(), index_t(1));

    // Same entry current again: no second announcement, although the rows were rebuilt.
    list.ElemUpdate(Rows({"c", "a", "b"}), 1);
    QCOMPARE(active.size(), 0);

    // An index that is not among the rows: the first row (by sorted text) becomes current and is announced.
    list.ElemUpdate(Rows({"c", "a", "b"}), 99);
    // Sorted, the rows read a, b, c with the indices 2, 3, 1, so the first row stands for entry 2
    // although c was given first.
    QCOMPARE(list.GetActiveIndex(), index_t(2));
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.takeFirst().at(0).value<index_t>(), index_t(2));

    // A user's click announces the row's entry and enables the delete buttons.
    list.show();
    // A click needs a laid-out window; before that, the row rectangles used by ClickRow may not be
    // final.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    ClickRow(list, 2); // "c", index 1
    QCOMPARE(list.GetActiveIndex(), index_t(1));
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.takeFirst().at(0).value<index_t>(), index_t(1));
    QVERIFY(Button(list, "m_DeleteToolButton")->isEnabled());
    QVERIFY(Button(list, "m_DelUnrefToolButton")->isEnabled());

    // SetActiveIndex moves the current row without touching the rows.
    list.SetActiveIndex(3);
    QCOMPARE(list.GetActiveIndex(), index_t(3));
    // The parentheses around the list are needed because QCOMPARE is a macro: commas inside bare
    // braces would split the list into extra macro arguments.
    QCOMPARE(Shown(list), (QStringList{"a", "b", "c"}));
    // Moving the current row from code is announced just like a click.
    QCOMPARE(active.size(), 1);
}

void TestQElemList::emptyingAnnouncesZeroAndDisablesButtons()
{
    QElemList list(nullptr, false, true, true);
    QSignalSpy active(&list, &QElemList::activeElement);
    // Entry 2 stands in the second row, so Up is enabled here and its disabled state after Clear
    // is a real change.
    list.ElemUpdate(Rows({"a", "b"}), 2);
    QVERIFY(Button(list, "m_UpToolButton")->isEnabled());
    // Drops the announcement that filling the list has caused, so that the count below belongs to
    // Clear alone.
    active.clear();

    list.Clear();
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.takeFirst().at(0).value<index_t>(), index_t(0));
    QCOMPARE(list.GetActiveIndex(), index_t(0));
    for (const char* name : {"m_DeleteToolButton", "m_DelUnrefToolButton", "m_UpToolButton", "m_DownToolButton"})
        QVERIFY2(!Button(list, name)->isEnabled(), name);
    QCOMPARE(Count(list), QStringLiteral("0/0"));

    // 0 was the last announced index: emptying again says nothing.
    list.Clear();
    QCOMPARE(active.size(), 0);

    // Refilling a list whose rows are replaced wholesale never passes through "no entry".
    list.ElemUpdate(Rows({"a", "b"}), 1);
    active.clear();
    // Index 0 matches no row, so the first row becomes current. Rows() numbers from 1 again, so
    // that row has index 1, the number announced last.
    list.ElemUpdate(Rows({"c", "d"}), 0);
    QCOMPARE(active.size(), 0); // index 1 stands in the first row again
    // Index 5 does not exist, so the only row, again number 1, is current. Whether to announce
    // depends on the index alone; that the text went from "c" to "d" does not count.
    list.ElemUpdate(Rows({"d"}, {}), 5);
    QCOMPARE(active.size(), 0);
}

void TestQElemList::countLabelAndHighlighting()
{
    QElemList list(nullptr, false, true, false);
    // The first letter of a text tells whether its count is above 0, which lets the loop below
    // derive the expected look from the text. Two of the five counts are 0, hence "2/5".
    list.ElemUpdate(Rows({"r1", "u1", "r2", "u2", "r3"}, {1, 0, 7, 0, 2}), 0);
    QCOMPARE(Count(list), QStringLiteral("2/5"));

    auto* w = list.findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
    for (int i = 0; i < w->count(); ++i) {
        QListWidgetItem* item = w->item(i);
        const bool referenced = item->text().startsWith(QLatin1Char('r'));
        QCOMPARE(item->font().bold(), referenced);
        // Compares two truth values, so an unreferenced row drawn in blue fails just as a
        // referenced one without it does.
        QCOMPARE(item->foreground().color() == QColor(Qt::blue), referenced);
    }

    // A member list (no references flag) never highlights and counts all rows.
    QElemList members(nullptr, false, false, false);
    // All three entries have references here, so a bold row or a label with a slash would show
    // that the missing flag was ignored.
    members.ElemUpdate(Rows({"a", "b", "c"}, {4, 4, 4}), 0);
    QCOMPARE(Count(members), QStringLiteral("3"));
    auto* mw = members.findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
    QVERIFY(!mw->item(0)->font().bold());
}

void TestQElemList::upDownFollowTheCurrentRow()
{
    QElemList list(nullptr, false, false, true);
    QSignalSpy up(&list, &QElemList::upElement);
    QSignalSpy down(&list, &QElemList::downElement);
    // Entry 1 is the first row, where Up has nowhere to go and Down has. The clicks that follow
    // check the last row and then the middle one.
    list.ElemUpdate(Rows({"a", "b", "c"}), 1);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QToolButton* upButton = Button(list, "m_UpToolButton");
    QToolButton* downButton = Button(list, "m_DownToolButton");

    QVERIFY(!upButton->isEnabled());
    QVERIFY(downButton->isEnabled());
    ClickRow(list, 2);
    QVERIFY(upButton->isEnabled());
    QVERIFY(!downButton->isEnabled());
    ClickRow(list, 1);
    QVERIFY(upButton->isEnabled());
    QVERIFY(downButton->isEnabled());

    QTest::mouseClick(upButton, Qt::LeftButton);
    // The click on Up has moved neither the rows nor the current row, so Down reports the same
    // entry 2 again.
    QTest::mouseClick(downButton, Qt::LeftButton);
    QCOMPARE(up.size(), 1);
    QCOMPARE(up.at(0).at(0).value<index_t>(), index_t(2));
    QCOMPARE(down.at(0).at(0).value<index_t>(), index_t(2));
    // The list reorders nothing itself; the tab does.
    QCOMPARE(Shown(list), (QStringList{"a", "b", "c"}));
}

// A referenced entry is refused in all these cases. The question with "Replace" needs both a
// receiver that offers it and a second row to replace by; otherwise a plain warning with OK
// appears.
void TestQElemList::deleteProtection_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<unsigned int>("refs");
    QTest::addColumn<bool>("replaceReceiver");
    QTest::addColumn<QString>("answer"); // empty: OK of a warning
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("replaced");

    const QString once = QStringLiteral("Entry cannot be deleted, it is referenced once.");
    const QString offer = QStringLiteral(" Do you want to replace it by another reference?");
    const QStringList question{"Replace", "Abort"};
    // The receiver does offer a replacement here, but with a single row there is no other entry to
    // choose, so the text ends without the offer.
    QTest::newRow("referenced once, only row")
        << 1 << 1u << true << QString() << once << int(QMessageBox::Warning) << QStringList{"OK"} << false;
    QTest::newRow("referenced 3 times, nobody can replace")
        << 2 << 3u << false << QString() << QStringLiteral("Entry cannot be deleted, it is referenced 3 times.")
        << int(QMessageBox::Warning) << QStringList{"OK"} << false;
    QTest::newRow("replace chosen") << 2 << 1u << true << QStringLiteral("Replace") << once + offer
                                    << int(QMessageBox::Question) << question << true;
    QTest::newRow("abort chosen") << 3 << 2u << true << QStringLiteral("Abort")
                                  << QStringLiteral("Entry cannot be deleted, it is referenced 2 times.") + offer
                                  << int(QMessageBox::Question) << question << false;
}

void TestQElemList::deleteProtection()
{
    QFETCH(int, rows);
    QFETCH(unsigned int, refs);
    QFETCH(bool, replaceReceiver);
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(bool, replaced);

    // Unsorted, so the entry with index 1 is the first row and the current one when Delete is
    // clicked.
    QElemList list(nullptr, false, true, false);
    QStringList texts;
    std::vector<unsigned int> counts;
    for (int i = 0; i < rows; ++i) {
        texts << QStringLiteral("row %1").arg(i);
        // All rows get the same count, so the outcome does not hang on which of them is current.
        counts.push_back(refs);
    }
    list.ElemUpdate(Rows(texts, counts), 1);
    QSignalSpy del(&list, &QElemList::delElement);
    std::vector<index_t> replacements;
    if (replaceReceiver) {
        // The offer is made explicitly, apart from connecting the signal. In the case where it is
        // left out, the user gets the warning even with two rows.
        list.SetReplaceOffered(true);
        connect(&list, &QElemList::replaceElement, this, [&](index_t i) { replacements.push_back(i); });
    }

    ScriptedPrompts prompts;
    // The answer must be queued before the click, because the prompt is raised and answered while
    // the click is handled. "Replace" is chosen by its label, as QMessageBox has no standard
    // button of that name; OK and Abort are standard ones.
    if (answer.isEmpty())
        prompts.AnswerMessage(QMessageBox::Ok);
    else if (answer == QLatin1String("Abort"))
        prompts.AnswerMessage(QMessageBox::Abort);
    else
        prompts.AnswerMessage(answer);
    QTest::mouseClick(Button(list, "m_DeleteToolButton"), Qt::LeftButton);

    QCOMPARE(prompts.Asked().size(), size_t(1));
    const PromptRecord& r = prompts.Asked()[0];
    QCOMPARE(r.text, text);
    QCOMPARE(int(r.icon), icon);
    QCOMPARE(r.buttons, buttons);
    QCOMPARE(r.title, QString());
    // A referenced entry is not given up for deletion whatever the answer; even "Replace" only
    // asks for a replacement, through its own signal.
    QCOMPARE(del.size(), 0);
    QCOMPARE(replacements, replaced ? std::vector<index_t>{1} : std::vector<index_t>{});
}

void TestQElemList::deleteUnreferenced()
{
    QElemList list(nullptr, false, true, false);
    FakeTab tab{list, Rows({"a", "b", "c", "d"}, {0, 0, 3, 0})};
    // List and receiver live in the same thread, so the slot runs directly inside the emission.
    // The list is refilled while its own button handler is still at work, and the handler must
    // cope with that.
    connect(&list, &QElemList::delElement, this, [&tab](index_t i) { tab.Delete(i); });
    tab.Refresh(0);

    // "Delete Entry" on an unreferenced row asks nothing and emits at once; the first row becomes current.
    ScriptedPrompts prompts;
    // The fifth entry is unreferenced and last, which makes the later jump of the current row to
    // the first entry visible.
    tab.rows.push_back({"e", 5, 0});
    tab.Refresh(5);
    QTest::mouseClick(Button(list, "m_DeleteToolButton"), Qt::LeftButton);
    QCOMPARE(tab.deleted, std::vector<index_t>{5});
    QCOMPARE(list.GetActiveIndex(), index_t(1));

    QTest::mouseClick(Button(list, "m_DelUnrefToolButton"), Qt::LeftButton);
    // After the single deletion of 5, the scan removes 1 and 2, passes 3 because of its three
    // references, and still reaches 4, although the rows move up with each removal.
    QCOMPARE(tab.deleted, (std::vector<index_t>{5, 1, 2, 4}));
    QCOMPARE(Shown(list), QStringList{"c"});
    QCOMPARE(Count(list), QStringLiteral("0/1"));
    // No answer was queued and none was asked for: unreferenced entries are deleted without a
    // question, one by one or all together.
    QVERIFY(prompts.Asked().empty());
}

void TestQElemList::deleteUnreferencedStopsOnStubbornReceiver()
{
    // A receiver that leaves the entry in place must not make the scan ask for it forever.
    QElemList list(nullptr, false, true, false);
    FakeTab tab{list, Rows({"a", "b", "c"}, {0, 5, 0})};
    tab.removeOnDelete = false;
    connect(&list, &QElemList::delElement, this, [&tab](index_t i) { tab.Delete(i); });
    tab.Refresh(0);
    QTest::mouseClick(Button(list, "m_DelUnrefToolButton"), Qt::LeftButton);
    // Entry 2 is referenced and skipped. Entries 1 and 3 are requested once each, although both
    // are still there after every refresh, so the scan must move on past a row that stays.
    QCOMPARE(tab.deleted, (std::vector<index_t>{1, 3}));

    // Nor one that does not refresh the list at all.
    QElemList silent(nullptr, false, true, false);
    silent.ElemUpdate(Rows({"a", "b"}, {0, 0}), 0);
    QSignalSpy del(&silent, &QElemList::delElement);
    QTest::mouseClick(Button(silent, "m_DelUnrefToolButton"), Qt::LeftButton);
    // Here the rows never change during the scan; it still has to end after one request for each
    // of the two entries.
    QCOMPARE(del.size(), 2);
}

void TestQElemList::realReplaceQuestion_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Replace") << false << QStringLiteral("Replace") << true;
    QTest::newRow("Abort") << false << QStringLiteral("Abort") << false;
    QTest::newRow("Escape") << true << QString() << false;
}

void TestQElemList::realReplaceQuestion()
{
    QFETCH(bool, escape);
    QFETCH(QString, button);
    QFETCH(bool, replaced);

    // No scripted answers in this test: a real message box opens, with the text and buttons that a
    // user would get.
    QElemList list(nullptr, true, true, false);
    list.ElemUpdate(Rows({"a", "b"}, {2, 0}), 1);
    list.SetReplaceOffered(true);
    int replacements = 0;
    // A failing QCOMPARE inside a lambda leaves the lambda only. The counter then stays at 0, so
    // the comparison at the end of the test fails as well where a replacement is expected.
    connect(&list, &QElemList::replaceElement, this, [&](index_t i) {
        QCOMPARE(i, index_t(1));
        ++replacements;
    });
    // Must exist before the click: the box is modal and holds up the click until it is closed, so
    // nothing after that line could operate it.
    DialogClicker clicker({escape ? DialogClicker::PressEscape() : DialogClicker::Click(button)});
    QTest::mouseClick(Button(list, "m_DeleteToolButton"), Qt::LeftButton);
    // Confirms that the planned step was carried out, so a record of the dialog exists to be read
    // next.
    QVERIFY(clicker.Done());
    const SeenDialog& seen = clicker.Seen(0);
    QCOMPARE(seen.text, QStringLiteral("Entry cannot be deleted, it is referenced 2 times. Do you want to replace it "
                                       "by another reference?"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QVERIFY(seen.buttons.contains(QStringLiteral("Replace")));
    QVERIFY(seen.buttons.contains(QStringLiteral("Abort")));
    QCOMPARE(seen.buttons.size(), 2);
    QCOMPARE(replacements, replaced ? 1 : 0);
}

void TestQElemList::updateKeepsUnchangedRows()
{
    QElemList list(nullptr, true, true, false);
    auto* w = list.findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
    std::vector<ElemListEntry> rows = Rows({"a", "c", "e", "g", "i"}, {0, 1, 0, 0, 2});
    list.ElemUpdate(rows, 3);
    QSignalSpy active(&list, &QElemList::activeElement);
    // The item addresses are kept to tell a reused row from one rebuilt with the same text, which
    // a comparison of texts could not do.
    QListWidgetItem* firstItem = w->item(0);
    QListWidgetItem* lastItem = w->item(4);

    // Typing into entry 3 ("e" -> "ex"): one row changes, the others stay the very same items.
    rows[2].m_Text = "ex";
    list.ElemUpdate(rows, 3);
    QCOMPARE(Shown(list), QStringList({"a", "c", "ex", "g", "i"}));
    QCOMPARE(w->item(0), firstItem);
    QCOMPARE(w->item(4), lastItem);
    QCOMPARE(list.GetActiveIndex(), index_t(3));
    QCOMPARE(active.size(), 0);

    // Renamed past its neighbours: it moves, stays current, and nothing is announced for the rows it passed.
    rows[2].m_Text = "h";
    // "h" sorts after "g", so the entry goes from the third row to the fourth, and currentRow must
    // follow it from 2 to 3.
    list.ElemUpdate(rows, 3);
    QCOMPARE(Shown(list), QStringList({"a", "c", "g", "h", "i"}));
    QCOMPARE(w->currentRow(), 3);
    QCOMPARE(active.size(), 0);

    // The references change the look of a row; the count label follows.
    rows[0].m_ReferenceCount = 4;
    list.ElemUpdate(rows, 3);
    QVERIFY(w->item(0)->font().bold());
    QCOMPARE(w->item(0)->foreground().color(), QColor(Qt::blue));
    rows[0].m_ReferenceCount = 0;
    list.ElemUpdate(rows, 3);
    QVERIFY(!w->item(0)->font().bold());
    // The counts are now 0, 1, 0, 0 and 2, so three of the five entries are unreferenced.
    QCOMPARE(Count(list), QStringLiteral("3/5"));

    // The current entry deleted: the row that now stands in its place is another entry, and is announced.
    list.ElemUpdate(rows, 1);
    QCOMPARE(w->currentRow(), 0);
    active.clear();
    // Removes entry 1, the current one. The update below still asks for index 1, as a tab does
    // after a deletion.
    rows.erase(rows.begin());
    list.ElemUpdate(rows, 1);
    // The row number is 0 before and after, yet the entry behind it has changed from 1 to 2. An
    // announcement triggered by a change of the row number alone would be lost here.
    QCOMPARE(w->currentRow(), 0);
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.at(0).at(0).value<index_t>(), index_t(2));

    // Rows inserted and removed in the middle, and the whole list replaced.
    rows.insert(rows.begin() + 1, ElemListEntry{"d", 9, 0});
    list.ElemUpdate(rows, 9);
    QCOMPARE(Shown(list), QStringList({"c", "d", "g", "h", "i"}));
    QCOMPARE(list.GetActiveIndex(), index_t(9));
    // Both the texts and the set of indices change completely, so no earlier row can serve as an
    // anchor; index 2 must still find its row, "y".
    list.ElemUpdate(Rows({"x", "y"}), 2);
    QCOMPARE(Shown(list), QStringList({"x", "y"}));
    QCOMPARE(list.GetActiveIndex(), index_t(2));
}

void TestQElemList::sortedOrderAfterSmallChanges()
{
    // Updates that change a few rows reuse the previous order; whatever they change, the rows must read exactly as
    // a stable sort of the rows by their bytes, and the widget must show them.
    QElemList list(nullptr, true, true, false);
    // A fixed seed yields the same sequence in each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    // Few words for many rows make equal texts frequent, which is where the stable order matters.
    // "b" stands in twice to raise the odds, and the empty text is a case of its own.
    const std::vector<std::string> words{"a", "b", "B", "ab", "Zed", "zed", "b", ""};
    std::vector<ElemListEntry> rows;
    for (index_t i = 1; i <= 60; ++i)
        rows.push_back({words[rng() % words.size()], i, static_cast<unsigned int>(rng() % 3)});
    for (int round = 0; round < 300; ++round) {
        // Most rounds touch 0 to 3 rows and so include an update without a change; each tenth
        // round makes 40 changes, enough to leave the case of small edits.
        const int changes = round % 10 == 9 ? 40 : static_cast<int>(rng() % 4);
        for (int k = 0; k < changes; ++k) {
            ElemListEntry& e = rows[rng() % rows.size()];
            e.m_Text = words[rng() % words.size()] + (rng() % 2 ? "" : "x");
            e.m_ReferenceCount = static_cast<unsigned int>(rng() % 2);
        }
        // The edits change texts and counts but not indices, so rows[0] stays entry 1 and has to
        // remain current wherever sorting takes it.
        list.ElemUpdate(rows, rows[0].m_Index);
        std::vector<ElemListEntry> expected = rows;
        // std::string compares its characters as unsigned bytes, which is the order the list
        // promises. The stable sort starts from the tab's order, not from that of the previous
        // round.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const ElemListEntry& a, const ElemListEntry& b) { return a.m_Text < b.m_Text; });
        const std::vector<ElemListEntry>& got = list.Rows();
        QCOMPARE(got.size(), expected.size());
        QStringList texts;
        for (size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].m_Index, expected[i].m_Index);
            QCOMPARE(got[i].m_ReferenceCount, expected[i].m_ReferenceCount);
            texts << QString::fromStdString(expected[i].m_Text);
        }
        QCOMPARE(Shown(list), texts);
        QCOMPARE(list.GetActiveIndex(), rows[0].m_Index);
    }
}

void TestQElemList::textOfOneRowAsAWholeUpdate_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QString>("filter");
    // An empty filter text stands for a filter that is switched off; the test derives the
    // setFilter call from it.
    QTest::newRow("sorted") << true << QString();
    QTest::newRow("in given order") << false << QString();
    QTest::newRow("sorted, filtered") << true << QStringLiteral("b");
    QTest::newRow("in given order, filtered") << false << QStringLiteral("z");
}

void TestQElemList::textOfOneRowAsAWholeUpdate()
{
    // Rewriting one row's text must leave the list exactly as a whole update with that text changed would: rows,
    // order (equal texts in the order given), widget texts, bold rows, current row and announcements.
    QFETCH(bool, sorted);
    QFETCH(QString, filter);
    QElemList fast(nullptr, sorted, true, false), whole(nullptr, sorted, true, false);
    // Both lists get the same filter before they are filled, so any later difference comes from
    // the way they are updated.
    for (QElemList* list : {&fast, &whole}) {
        list->setFilter(!filter.isEmpty());
        list->SetFilterText(filter);
    }
    QSignalSpy fastSpy(&fast, &QElemList::activeElement), wholeSpy(&whole, &QElemList::activeElement);
    std::mt19937 rng(11);
    const std::vector<std::string> words{"a", "b", "B", "ab", "Zed", "zed", "b", ""};
    std::vector<ElemListEntry> rows;
    for (index_t i = 1; i <= 40; ++i)
        rows.push_back({words[rng() % words.size()], i, static_cast<unsigned int>(rng() % 2)});
    fast.ElemUpdate(rows, 1);
    whole.ElemUpdate(rows, 1);
    // Covers the part of a row's look that Shown leaves out: a rewritten row must keep the bold
    // font that its references call for.
    auto bold = [](QElemList& list) {
        auto* w = list.findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
        QList<bool> b;
        for (int i = 0; i < w->count(); ++i)
            b << w->item(i)->font().bold();
        return b;
    };
    for (int round = 0; round < 200; ++round) {
        // The entry is changed in the shared rows first. One list then gets only its index and new
        // text, the other the complete rows, and both must agree.
        ElemListEntry& e = rows[rng() % rows.size()];
        e.m_Text = words[rng() % words.size()] + (rng() % 2 ? "" : "x");
        // Mostly the edited entry is the current one, as when typing; sometimes another one is.
        const index_t active = rng() % 4 ? e.m_Index : rows[rng() % rows.size()].m_Index;
        // All indices from 1 to 40 have an entry, so the call must report success in every round,
        // whatever the filter is.
        QVERIFY(fast.ElemUpdateText(e.m_Index, e.m_Text, active));
        whole.ElemUpdate(rows, active);
        QCOMPARE(Shown(fast), Shown(whole));
        QCOMPARE(bold(fast), bold(whole));
        const std::vector<ElemListEntry>& a = fast.Rows();
        const std::vector<ElemListEntry>& b = whole.Rows();
        QCOMPARE(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].m_Index, b[i].m_Index);
            QCOMPARE(a[i].m_ReferenceCount, b[i].m_ReferenceCount);
        }
        QCOMPARE(fast.GetActiveIndex(), whole.GetActiveIndex());
        QCOMPARE(fastSpy.count(), wholeSpy.count());
        // The next whole update after a fast one still sees the order it left.
        if (round % 50 == 49) {
            // Done in four of the 200 rounds only, since a whole update in each round would hide
            // an order that had slowly gone wrong in the fast list.
            fast.ElemUpdate(rows, active);
            QCOMPARE(Shown(fast), Shown(whole));
        }
    }
    // A spy is a list of the recorded arguments, so this compares the announced indices and their
    // order, beyond the mere number checked in each round.
    QCOMPARE(fastSpy, wholeSpy);
    // An entry without a row changes nothing.
    const QStringList before = Shown(fast);
    QVERIFY(!fast.ElemUpdateText(999, "new", 1));
    QCOMPARE(Shown(fast), before);
}

// Creates a QApplication, which widgets need, and runs the slots. The moc include after it is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestQElemList)
#include "tst_qelemlist.moc"
