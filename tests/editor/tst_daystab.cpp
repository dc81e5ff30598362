// The Days tab as a user works with it: rows in calendar order, new days, changing a date, days with dates that
// do not exist, typing a date, adding tracks that no day holds yet and removing them, the Tracks tab's rows that
// follow, and the CSV import of dates.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "tabs/DaysTab.h"
#include "tabs/TracksTab.h"

#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {
// Drives the Days tab inside a test window and compares three things after a step: the rows shown,
// the database behind them, and the calls that the host recorded. The helpers fill a ConferenceDB
// first; TabFixture then moves it into the host, so a test keeps only the indices it got back and
// reads entries through DB(). Prompts are answered from a script, so the answers must be queued
// before the click that opens the prompt. The host's list of calls keeps growing, which is why
// tests clear it right before the step they examine.
QString Fixture(const char* name)
{
    // PLENARA_FIXTURES must expand to a string literal: it is joined with the text after it at
    // compile time.
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

// Stores day and month as given, without a check here, so a test can also create a date such as
// 0.13.2011. The track indices have to come from the same database. The returned index is what
// tests use later, because the position of the row depends on the date.
index_t AddDay(ConferenceDB& db, unsigned int day, unsigned int month, int year,
               const std::vector<index_t>& tracks = {})
{
    WorkDay d(day, month, year, tracks);
    return db.m_Days.AddEntry(d);
}

// With the default of no sessions, the row of the track reads "no sessions in this track" instead
// of a time span.
index_t AddTrack(ConferenceDB& db, const std::string& name, const std::vector<index_t>& sessions = {})
{
    Track t(name, sessions);
    return db.m_Tracks.AddEntry(t);
}

// Start and end are minutes since midnight: 480 to 540 is shown as 08:00 am - 09:00 am in the
// track rows.
index_t AddSession(ConferenceDB& db, int start, int end)
{
    PaperSession s("S", start, end);
    return db.m_Sessions.AddEntry(s);
}

// Days as "day.month.year" in table order.
QStringList DatesOf(const ConferenceDB& db)
{
    // Reads the table and not the rows, so the result keeps the order of adding even when the tab
    // sorts differently.
    QStringList dates;
    for (const WorkDay* d : db.m_Days.Entries())
        dates << QStringLiteral("%1.%2.%3").arg(d->m_Day).arg(d->m_Month).arg(d->m_Year);
    return dates;
}

// Row text of a newly added day. It is computed because the year is the current one, and the C
// locale keeps the month and weekday names English on every machine.
QString NewYearText()
{
    return QLocale::c().toString(QDate(QDate::currentDate().year(), 1, 1), QStringLiteral("ddd MMMM d yyyy"));
}

// The Days tab on a stand-in window. The Tracks tab counts the days that hold each track: it learns of their
// changes from the notifier, whose signals are kept here.
struct TabFixture
{
    TabTestHost host;
    DaysTab* tab;
    std::vector<ChangeScope> changes;

    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>())
    {
        tab = new DaysTab(host.Ctx(), host.Tabs());
        QObject::connect(&host.Ctx(), &EditorContext::changed, host.Window(),
                         [this](const ChangeScope& scope) { changes.push_back(scope); });
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        changes.clear();
    }
    // What the last signal said of the days; fails the test when there was none or it said nothing of them.
    ChangeScope::TableScope LastDays() const
    {
        if (changes.empty() || !changes.back().tables.count(EntryTable::Days))
            return {};
        return changes.back().tables.at(EntryTable::Days);
    }

    // After the move into the fixture the test's own pointer is null; from then on this is the way
    // to the database.
    ConferenceDB& DB() { return *host.GetDB(); }
    ElemListDriver Days() { return ElemListDriver(tab, "m_DayList"); }
    ElemListDriver Tracks() { return ElemListDriver(tab, "m_DayTrackList"); }
    QDateEdit* DateEdit() { return tab->findChild<QDateEdit*>("m_DayDateEdit"); }
    QPushButton* ImportButton() { return tab->findChild<QPushButton*>("m_DayImportButton"); }
    // Index of the rows in their order.
    QList<index_t> RowIndices()
    {
        // Indices tell rows apart whose texts are equal, such as two days with the same date.
        QList<index_t> indices;
        for (const ElemListEntry& e : Days().List()->Rows())
            indices << e.m_Index;
        return indices;
    }
};
} // namespace

class TestDaysTab : public QObject
{
    Q_OBJECT

private slots:
    void pageAndStartState();
    void rowsInDateOrder();
    void newDays();
    void dateChangeMovesRow();
    void typedDateIsKept();
    void deleteDay();
    void addTrack();
    void trackOfferedAgainAfterRemoval();
    void addTrackNothingToOffer();
    void trackRowsFollow();
    void import_data();
    void import();
    void importCancelled();
};

// Works on an empty database, so it shows what the tab looks like when there is no day to select.
void TestDaysTab::pageAndStartState()
{
    TabFixture f;
    QTabWidget* tabs = f.host.Tabs();
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("m_tabDays"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Days"));
    QCOMPARE(f.ImportButton()->text(), QStringLiteral("Import Days from CSV-File"));
    QCOMPARE(f.tab->findChild<QLabel*>("m_DayNameLabel")->text(), QStringLiteral("Date"));
    QCOMPARE(f.tab->findChild<QLabel*>("m_DayTrackLabel")->text(), QStringLiteral("Tracks"));
    QVERIFY(f.tab->findChild<QFrame*>("m_DayListFrame"));
    QVERIFY(f.tab->findChild<QFrame*>("m_DayEditFrame"));
    // Days are never referenced: no "Delete Unreferenced", and no Up and Down.
    QVERIFY(!f.Days().ButtonOf(ElemListDriver::DeleteUnreferenced));
    QVERIFY(!f.Days().ButtonOf(ElemListDriver::Up));
    QVERIFY(!f.Tracks().ButtonOf(ElemListDriver::Up));

    QCOMPARE(f.Days().Texts(), QStringList());
    // Without a day the edit shows January 1 of the current year and is disabled, so no date can
    // be entered that would belong to no entry.
    QCOMPARE(f.DateEdit()->date(), QDate(QDate::currentDate().year(), 1, 1));
    QVERIFY(!f.DateEdit()->isEnabled());
    QVERIFY(!f.Tracks().List()->isEnabled());
    // Filling the widgets must not count as a change by the user.
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestDaysTab::rowsInDateOrder()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t t = AddTrack(*db, "Main");
    // The days are added out of calendar order, and "first" and "second" have the same date, so
    // both the sorting and the order among equals show.
    const index_t late = AddDay(*db, 25, 10, 2011);
    const index_t first = AddDay(*db, 24, 10, 2011);
    const index_t bad = AddDay(*db, 0, 13, 2011, {t});
    const index_t early = AddDay(*db, 5, 1, 2010);
    const index_t second = AddDay(*db, 24, 10, 2011);
    // Validation accepts the day 0.13.2011, so the tab has to cope with such an entry.
    QVERIFY(db->Validate());
    TabFixture f(std::move(db));

    // A date that does not exist reads empty and comes first; equal dates keep their table order.
    QCOMPARE(f.Days().Texts(), (QStringList{"", "Tue January 5 2010", "Mon October 24 2011", "Mon October 24 2011",
                                            "Tue October 25 2011"}));
    // The texts alone cannot show which October 24 comes first; the indices do.
    QCOMPARE(f.RowIndices(), (QList<index_t>{bad, early, first, second, late}));

    // Selecting it shows its tracks; the date edit shows no other day's date, and nothing is modified.
    f.Days().SelectIndex(early);
    // Puts a known date into the edit first. The check after the next selection would otherwise
    // not notice a date left over from the previous day.
    QCOMPARE(f.DateEdit()->date(), QDate(2010, 1, 5));
    f.Days().SelectIndex(bad);
    QVERIFY(f.DateEdit()->date() != QDate(2010, 1, 5));
    QCOMPARE(f.Tracks().Texts(), QStringList{"Main: no sessions in this track"});
    // A QDateEdit holds real dates only, so it must show something else than 0.13.2011. That
    // substitute must not be written back: the stored numbers stay 0, 13 and 2011 and the database
    // stays unmodified.
    QVERIFY(!f.host.Ctx().IsModified());
    const WorkDay* d = f.DB().m_Days.GetEntryByIndex(bad);
    QCOMPARE(std::make_tuple(d->m_Day, d->m_Month, d->m_Year), std::make_tuple(0u, 13u, 2011));

    // Jumps to an entry by section name and index, here from the row without a date to the last
    // one.
    QVERIFY(f.host.Ctx().ShowEntry(QStringLiteral("days"), late));
    QCOMPARE(f.DateEdit()->date(), QDate(2011, 10, 25));
}

void TestDaysTab::newDays()
{
    TabFixture f;
    f.Days().Click(ElemListDriver::Add);
    const index_t one = f.Days().ActiveIndex();
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastDays().added, std::set<index_t>{one});
    QVERIFY(f.DateEdit()->isEnabled());
    QVERIFY(f.Tracks().List()->isEnabled());
    QCOMPARE(f.DateEdit()->date(), QDate(QDate::currentDate().year(), 1, 1));

    f.Days().Click(ElemListDriver::Add);
    const index_t two = f.Days().ActiveIndex();
    QVERIFY(two != one);
    QCOMPARE(f.Days().Texts(), (QStringList{NewYearText(), NewYearText()}));
    QCOMPARE(f.RowIndices(), (QList<index_t>{one, two}));
    QCOMPARE(f.Days().CurrentRow(), 1);
    const QString year = QString::number(QDate::currentDate().year());
    QCOMPARE(DatesOf(f.DB()), (QStringList{"1.1." + year, "1.1." + year}));
    QVERIFY(f.host.Ctx().IsModified());
}

void TestDaysTab::dateChangeMovesRow()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddDay(*db, 24, 10, 2011);
    const index_t b = AddDay(*db, 26, 10, 2011);
    const index_t c = AddDay(*db, 1, 11, 2011);
    TabFixture f(std::move(db));
    f.Days().SelectIndex(a);
    QVERIFY(!f.host.Ctx().IsModified());

    // The user steps the year up: the row moves behind the others and stays current.
    f.DateEdit()->setFocus();
    f.DateEdit()->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(f.DateEdit(), Qt::Key_Up);
    QCOMPARE(DatesOf(f.DB()), (QStringList{"24.10.2012", "26.10.2011", "1.11.2011"}));
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastDays().changed, std::set<index_t>{a});
    QCOMPARE(f.LastDays().fields, std::set<EntryField>{EntryField::DayYear});
    QCOMPARE(f.RowIndices(), (QList<index_t>{b, c, a}));
    QCOMPARE(f.Days().ActiveIndex(), a);
    QCOMPARE(f.Days().Current(), QStringLiteral("Wed October 24 2012"));
    QVERIFY(f.host.Ctx().IsModified());

    // And back down, between the two others.
    f.DateEdit()->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(f.DateEdit(), Qt::Key_Down);
    f.DateEdit()->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(f.DateEdit(), Qt::Key_Down);
    QCOMPARE(DatesOf(f.DB()).at(0), QStringLiteral("23.10.2011"));
    QCOMPARE(f.RowIndices(), (QList<index_t>{a, b, c}));
    QCOMPARE(f.Days().ActiveIndex(), a);
}

void TestDaysTab::typedDateIsKept()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddDay(*db, 24, 10, 2011);
    const index_t b = AddDay(*db, 5, 10, 2011);
    TabFixture f(std::move(db));
    f.Days().SelectIndex(a);

    // Each keystroke is applied at once, and the row moves before the other day and back while the user types.
    // A day of one digit is a date already ("1 Oct 2011"), so the first keystroke is applied before the second.
    f.DateEdit()->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    f.DateEdit()->setFocus();
    f.DateEdit()->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(f.DateEdit(), '1');
    QCOMPARE(DatesOf(f.DB()).at(0), QStringLiteral("1.10.2011"));
    QCOMPARE(f.RowIndices(), (QList<index_t>{a, b}));
    QTest::keyClick(f.DateEdit(), '3');
    QCOMPARE(f.DateEdit()->date(), QDate(2011, 10, 13));
    QCOMPARE(DatesOf(f.DB()), (QStringList{"13.10.2011", "5.10.2011"}));
    QCOMPARE(f.RowIndices(), (QList<index_t>{b, a}));
    QCOMPARE(f.Days().ActiveIndex(), a);
    QVERIFY(f.host.Ctx().IsModified());
}

void TestDaysTab::deleteDay()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t t = AddTrack(*db, "T");
    const index_t keep = AddDay(*db, 2, 2, 2012);
    const index_t gone = AddDay(*db, 1, 2, 2012, {t});
    TabFixture f(std::move(db));
    QCOMPARE(f.Days().ActiveIndex(), gone);

    f.Days().Click(ElemListDriver::Delete);
    QCOMPARE(f.LastDays().removed, std::set<index_t>{gone});
    QVERIFY(f.host.Ctx().IsModified());
    QVERIFY(!f.DB().m_Days.GetEntryByIndex(gone));
    QCOMPARE(f.DB().GetTrackReferenceCounts(), std::vector<unsigned int>{0});
    QCOMPARE(f.Days().ActiveIndex(), keep);
    QCOMPARE(f.DateEdit()->date(), QDate(2012, 2, 2));

    f.Days().Click(ElemListDriver::Delete);
    QCOMPARE(f.Days().Texts(), QStringList());
    QVERIFY(!f.DateEdit()->isEnabled());
    QVERIFY(!f.Tracks().List()->isEnabled());
}

void TestDaysTab::addTrack()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t early = AddTrack(*db, "Early", {AddSession(*db, 480, 540)});
    const index_t held = AddTrack(*db, "Held");
    const index_t late = AddTrack(*db, "Late", {AddSession(*db, 900, 960)});
    const index_t twin = AddTrack(*db, "Late");
    AddDay(*db, 1, 1, 2011, {held});
    const index_t d = AddDay(*db, 2, 1, 2011, {late});
    TabFixture f(std::move(db));
    f.Days().SelectIndex(d);

    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("Early (ID=%1)").arg(early));
    f.Tracks().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());

    const PromptRecord& choice = prompts.Asked().at(0);
    QCOMPARE(choice.title, QStringLiteral("Select an additional Track"));
    QCOMPARE(choice.text, QStringLiteral("Tracks:"));
    // Neither the day's own track nor the one another day holds; tracks of one name told apart by ID.
    QCOMPARE(choice.items,
             (QStringList{QStringLiteral("Early (ID=%1)").arg(early), QStringLiteral("Late (ID=%1)").arg(twin)}));
    QCOMPARE(choice.parent, f.host.Window());
    QVERIFY(!choice.editable);

    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastDays().fields, std::set<EntryField>{EntryField::DayTracks});
    QCOMPARE(f.DB().m_Days.GetEntryByIndex(d)->m_Tracks, (std::vector<index_t>{late, early}));
    // In the order they were added, not by time.
    QCOMPARE(f.Tracks().Texts(), (QStringList{"Late: 03:00 pm - 04:00 pm", "Early: 08:00 am - 09:00 am"}));
    QCOMPARE(f.Days().ActiveIndex(), d);
    QVERIFY(f.host.Ctx().IsModified());

    // A renamed track reads anew: the tab hears of it from the notifier.
    ChangeBatch rename;
    rename.Add(FieldChange{EntryField::TrackName, early, std::string("Early"), std::string("Dawn")});
    QVERIFY(f.host.Ctx().Apply(rename));
    QCOMPARE(f.Tracks().Texts().at(1), QStringLiteral("Dawn: 08:00 am - 09:00 am"));
}

void TestDaysTab::trackOfferedAgainAfterRemoval()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddTrack(*db, "A");
    const index_t b = AddTrack(*db, "B");
    const index_t c = AddTrack(*db, "C");
    const index_t one = AddDay(*db, 1, 1, 2011, {a, b, c});
    const index_t two = AddDay(*db, 2, 1, 2011);
    TabFixture f(std::move(db));

    f.Days().SelectIndex(one);
    f.Tracks().Select("B: no sessions in this track");
    f.Tracks().Click(ElemListDriver::Delete);
    QCOMPARE(f.LastDays().changed, std::set<index_t>{one});
    QCOMPARE(f.Tracks().Texts(), (QStringList{"A: no sessions in this track", "C: no sessions in this track"}));
    QVERIFY(f.host.Ctx().IsModified());
    QCOMPARE(f.DB().m_Days.GetEntryByIndex(one)->m_Tracks, (std::vector<index_t>{a, c}));
    // Free again: it could be deleted on the Tracks tab, and another day is offered it.
    QCOMPARE(f.DB().m_Tracks.GetEntryByIndex(b)->GetReferenceCount(&f.DB()), 0u);

    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("B (ID=%1)").arg(b));
    f.Days().SelectIndex(two);
    f.Tracks().Click(ElemListDriver::Add);
    QCOMPARE(prompts.Asked().at(0).items, QStringList{QStringLiteral("B (ID=%1)").arg(b)});
    QCOMPARE(f.DB().m_Days.GetEntryByIndex(two)->m_Tracks, std::vector<index_t>{b});
}

void TestDaysTab::addTrackNothingToOffer()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t t = AddTrack(*db, "Only");
    AddDay(*db, 1, 1, 2011, {t});
    const index_t d = AddDay(*db, 2, 1, 2011);
    TabFixture f(std::move(db));
    f.Days().SelectIndex(d);

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.host.calls.clear();
    f.Tracks().Click(ElemListDriver::Add);
    QCOMPARE(prompts.MessageTexts(), QStringList{"No additional tracks available."});
    QCOMPARE(prompts.Asked().at(0).icon, QMessageBox::Warning);
    QCOMPARE(prompts.Asked().at(0).title, QString());
    QVERIFY(f.DB().m_Days.GetEntryByIndex(d)->m_Tracks.empty());
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(f.changes.empty());
    QVERIFY(!f.host.Ctx().IsModified());

    // Cancelling the choice changes nothing either.
    f.Days().Select("Sat January 1 2011");
    f.Tracks().Select("Only: no sessions in this track");
    f.Tracks().Click(ElemListDriver::Delete);
    prompts.CancelItem();
    f.Days().SelectIndex(d);
    f.host.Ctx().SetModifyState(false);
    f.host.calls.clear();
    f.Tracks().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());
    QVERIFY(f.DB().m_Days.GetEntryByIndex(d)->m_Tracks.empty());
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

void TestDaysTab::trackRowsFollow()
{
    TabTestHost host;
    auto* daysTab = new DaysTab(host.Ctx(), host.Tabs());
    auto* tracksTab = new TracksTab(host.Ctx(), host.Tabs());
    auto db = std::make_unique<ConferenceDB>();
    const index_t a = AddTrack(*db, "A");
    const index_t b = AddTrack(*db, "B");
    const index_t d = AddDay(*db, 1, 1, 2011, {a});
    host.SetDB(std::move(db));
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    ElemListDriver tracks(tracksTab, "m_TrackList");
    ElemListDriver days(daysTab, "m_DayList");
    const auto counts = [&tracks] {
        std::vector<unsigned int> c;
        for (const ElemListEntry& e : tracks.List()->Rows())
            c.push_back(e.m_ReferenceCount);
        return c;
    };
    QCOMPARE(counts(), (std::vector<unsigned int>{1, 0}));
    tracks.SelectIndex(b);

    // Each change of the days' tracks rebuilds the Tracks tab's rows with the first row current.
    ScriptedPrompts prompts;
    prompts.AnswerItem(QStringLiteral("B (ID=%1)").arg(b));
    ElemListDriver(daysTab, "m_DayTrackList").Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(counts(), (std::vector<unsigned int>{1, 1}));
    QCOMPARE(tracks.ActiveIndex(), a);

    tracks.SelectIndex(b);
    days.SelectIndex(d);
    days.Click(ElemListDriver::Delete);
    QCOMPARE(counts(), (std::vector<unsigned int>{0, 0}));
    QCOMPARE(tracks.ActiveIndex(), a);

    // A new day holds nothing, and the rows come back the same.
    tracks.SelectIndex(b);
    days.Click(ElemListDriver::Add);
    QCOMPARE(counts(), (std::vector<unsigned int>{0, 0}));
    QCOMPARE(tracks.ActiveIndex(), a);
}

// An imported day counts as already there only if an equal day without tracks exists. So
// 24.10.2011 is added once more beside the day that holds a track, while its repetition in the
// file adds nothing; and 1.1.2011, which exists without tracks, is not added again.
void TestDaysTab::import_data()
{
    QTest::addColumn<QList<int>>("columns"); // Day, Month, Year; 1-based, 0 = not mapped
    QTest::addColumn<QStringList>("added");  // after 24.10.2011 (with a track) and 1.1.2011 (without)

    // The file: 24,10,2011 twice; 25,x,2011; "3rd",Oct,2012. Fields are read up to the first non-digit.
    QTest::newRow("all mapped") << QList<int>{1, 2, 3} << QStringList{"24.10.2011", "25.0.2011", "3.0.2012"};
    // January 1 of each year; 1.1.2011 exists without tracks.
    QTest::newRow("year only") << QList<int>{0, 0, 3} << QStringList{"1.1.2012"};
    // A field without a column becomes 1, so all lines of the file give 1.1.1 and a single day is
    // added.
    QTest::newRow("nothing mapped") << QList<int>{0, 0, 0} << QStringList{"1.1.1"};
}

void TestDaysTab::import()
{
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, added);

    auto db = std::make_unique<ConferenceDB>();
    AddDay(*db, 24, 10, 2011, {AddTrack(*db, "T")});
    AddDay(*db, 1, 1, 2011);
    TabFixture f(std::move(db));
    // Imported days go to the end of the table, so the days from before stay in front.
    const QStringList expected = QStringList{"24.10.2011", "1.1.2011"} + added;

    // The second import of the same file adds nothing.
    for (int run = 0; run < 2; ++run) {
        // Each run has a script of its own, so an answer left unused in one run cannot serve the
        // next.
        ScriptedPrompts prompts;
        prompts.AnswerOpenFile(Fixture("days.csv"));
        prompts.AnswerDialog(MapAndAccept(std::vector<int>(columns.begin(), columns.end()), 1, true));
        f.host.calls.clear();
        QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
        QVERIFY(prompts.AllAnswered());
        // The import asks for one refresh of everything instead of one per day, and does so even
        // in the second run, which adds nothing.
        QCOMPARE(f.host.calls, QStringList({"conferenceDataChanged()", "UpdateUI()"}));
        QCOMPARE(DatesOf(f.DB()), expected);
        QCOMPARE(f.Days().Texts().size(), expected.size());
    }
    // The question about saving comes once per click, so two runs leave two entries with the same
    // reason.
    QCOMPARE(f.host.saveChecks, QStringList(2, QStringLiteral("importing days from CSV file")));
}

// Covers two ways out of the import: the user declines at the save check, or cancels the mapping
// dialog after choosing a file.
void TestDaysTab::importCancelled()
{
    auto db = std::make_unique<ConferenceDB>();
    AddDay(*db, 1, 1, 2011);
    TabFixture f(std::move(db));

    f.host.saveCheckAnswer = false;
    // The import has to stop at the save check. No answer for a file dialog is queued yet, so it
    // must not get that far.
    QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
    f.host.saveCheckAnswer = true;
    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(Fixture("days.csv"));
    prompts.AnswerDialog([](QDialog& d) {
        ImportDialogDriver driver(d);
        // A column is mapped before cancelling, to show that a choice already made in the dialog
        // has no effect.
        driver.Map(2, 3);
        return driver.PressCancel();
    });
    QTest::mouseClick(f.ImportButton(), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(f.host.saveChecks.size(), 2);
    QCOMPARE(DatesOf(f.DB()), QStringList{"1.1.2011"});
    QCOMPARE(f.host.calls, QStringList());
    QVERIFY(!f.host.Ctx().IsModified());
}

// Supplies main() with the application object that the widgets need. The moc file has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestDaysTab)
#include "tst_daystab.moc"
