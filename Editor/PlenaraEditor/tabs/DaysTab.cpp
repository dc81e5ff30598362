#include "tabs/DaysTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PlenaraAssert.h"
#include "QElemList.h"
#include "Utf8.h"
#include "exchange/CsvImport.h"
#include "tabs/MemberPicker.h"
#include "tabs/TracksTab.h"
#include "ui_DaysTab.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
// The stored numbers as a calendar date; out-of-range numbers (month 13, day 0) give an invalid date.
QDate DateOf(const WorkDay* d)
{
    return QDate(d->m_Year, static_cast<int>(d->m_Month), static_cast<int>(d->m_Day));
}

QDate FirstOfThisYear()
{
    return QDate(QDate::currentDate().year(), 1, 1);
}

// Order of (date, day index) pairs: the earlier date first. An invalid date sorts before every valid one.
bool comp(const std::pair<QDate, unsigned int>& a, const std::pair<QDate, unsigned int>& b)
{
    return a.first < b.first;
}
} // namespace

DaysTab::DaysTab(EditorContext& ctx, QTabWidget* tabs) : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::DaysTab>())
{
    m_ui->setupUi(this);
    Place(tabs, m_ui->m_DaySplitter, 1, 1);

    ConnectBatchEdit(m_ui->m_DayDateEdit, &QDateEdit::dateChanged, &DaysTab::daysDataChanged);
    QElemList* list = m_ui->m_DayList;
    ConnectList<DaysTab>(
        list,
        {.add = &DaysTab::daysNewElement, .remove = &DaysTab::daysDelElement, .active = &DaysTab::daysActiveElement},
        ListMarks::None);
    ConnectList<DaysTab>(m_ui->m_DayTrackList,
                         {.add = &DaysTab::daysTracksNewElement, .remove = &DaysTab::daysTracksDelElement},
                         ListMarks::None);
    connect(&m_Ctx, &EditorContext::changed, this, &DaysTab::daysChanged);
    connect(m_ui->m_DayImportButton, &QPushButton::clicked, this, &DaysTab::daysImportCSV);

    m_Ctx.Operations().UpdateDaysUI = [this](index_t active) { UpdateDaysUI(active); };
    m_Ctx.Operations().UpdateDayTrackList = [this] { UpdateDayTrackList(); };
    m_Ctx.RegisterListShower(QStringLiteral("days"), this, list);

    daysActiveElement(0);
}

DaysTab::~DaysTab() = default;

void DaysTab::UpdateDaysUI(index_t active)
{
    std::vector<ElemListEntry> rows;
    if (const ConferenceDB* db = m_Ctx.GetDB()) {
        std::vector<std::pair<QDate, unsigned int>> byDate;
        byDate.reserve(db->m_Days.GetEntryCount());
        for (const WorkDay* d : db->m_Days.Entries())
            byDate.emplace_back(DateOf(d), d->GetIndex());
        // Days of the same date keep their table order.
        std::stable_sort(byDate.begin(), byDate.end(), comp);
        const QLocale locale;
        const QString format = QStringLiteral("ddd MMMM d yyyy");
        rows.reserve(byDate.size());
        for (const auto& [date, index] : byDate)
            rows.push_back({ToUtf8(locale.toString(date, format)), index, 0});
    }
    EditBlock block(m_Ctx);
    m_ui->m_DayList->ElemUpdate(rows, active);
    UpdateDayTrackList(m_ui->m_DayList->GetActiveIndex());
}

void DaysTab::daysChanged(const ChangeScope& scope)
{
    // Open, New and undo refresh every tab whole.
    if (scope.everything)
        return;
    // The rows show the dates; the current day's tracks read their names and the span of their sessions. A track
    // that took or gave up sessions rebuilds the rows with the first day current.
    const auto tracks = scope.tables.find(EntryTable::Tracks);
    if (scope.Touches(EntryTable::Days))
        UpdateDaysUI(m_ui->m_DayList->GetActiveIndex());
    else if (tracks != scope.tables.end() && tracks->second.fields.count(EntryField::TrackSessions))
        UpdateDaysUI(0);
    else if (tracks != scope.tables.end())
        UpdateDayTrackList();
}

void DaysTab::UpdateDayTrackList()
{
    UpdateDayTrackList(m_ui->m_DayList->GetActiveIndex());
}

void DaysTab::UpdateDayTrackList(index_t day)
{
    std::vector<ElemListEntry> rows;
    const ConferenceDB* db = m_Ctx.GetDB();
    if (const WorkDay* d = (db && day != 0) ? db->m_Days.GetEntryByIndex(day) : nullptr) {
        // In the day's own order, not by time.
        rows.reserve(d->m_Tracks.size());
        for (index_t i : d->m_Tracks)
            if (const Track* t = db->m_Tracks.GetEntryByIndex(i))
                rows.push_back({TrackToString(t, db), i, 0});
    }
    EditBlock block(m_Ctx);
    m_ui->m_DayTrackList->ElemUpdate(rows, 0);
}

void DaysTab::daysActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const WorkDay* d = (db && index != 0) ? db->m_Days.GetEntryByIndex(index) : nullptr;
    EditBlock block(m_Ctx);
    // The date edit cannot show an invalid date and would keep the previous day's; it shows the same date as
    // for no day instead.
    const QDate date = d ? DateOf(d) : QDate();
    const QDate shown = date.isValid() ? date : FirstOfThisYear();
    // Left alone when it shows that date already: the refresh after each keystroke must not rewrite what the user
    // is typing into it ("1" of "13").
    if (m_ui->m_DayDateEdit->date() != shown)
        m_ui->m_DayDateEdit->setDate(shown);
    if (d)
        UpdateDayTrackList(index);
    else
        m_ui->m_DayTrackList->Clear();
    m_ui->m_DayDateEdit->setEnabled(d != nullptr);
    m_ui->m_DayTrackList->setEnabled(d != nullptr);
}

void DaysTab::daysDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    const WorkDay* d = db ? db->m_Days.GetEntryByIndex(m_ui->m_DayList->GetActiveIndex()) : nullptr;
    if (!d)
        return;
    const QDate date = m_ui->m_DayDateEdit->date();
    // The row then moves to its place in date order and stays current.
    ChangeRecorder rec(*db);
    rec.Set(EntryField::DayDay, d->GetIndex(), static_cast<unsigned int>(date.day()));
    rec.Set(EntryField::DayMonth, d->GetIndex(), static_cast<unsigned int>(date.month()));
    rec.Set(EntryField::DayYear, d->GetIndex(), date.year());
    m_Ctx.Applied(rec.Finish());
}

void DaysTab::daysNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    ChangeRecorder rec(*db);
    // The new row is current before the others hear of it, so that the step remembers it as its place.
    UpdateDaysUI(rec.Add(EntryTable::Days, WorkDay(1, 1, QDate::currentDate().year())));
    m_Ctx.Applied(rec.Finish());
}

void DaysTab::daysDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    PLENARA_ASSERT(db->m_Days.GetEntryByIndex(index));
    // Its tracks are held by no day then.
    ChangeRecorder rec(*db);
    rec.Remove(EntryTable::Days, index);
    m_Ctx.Applied(rec.Finish());
}

void DaysTab::daysTracksNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    const WorkDay* t = db ? db->m_Days.GetEntryByIndex(m_ui->m_DayList->GetActiveIndex()) : nullptr;
    // The track list is disabled while no day is selected.
    PLENARA_ASSERT(t);

    // Only tracks no day holds yet; the ID tells tracks of the same name apart.
    const std::vector<unsigned int> counts = db->GetTrackReferenceCounts();
    const std::vector<Track*>& tracks = db->m_Tracks.Entries();
    MemberCandidates candidates;
    for (size_t p = 0; p < tracks.size(); ++p)
        candidates.Add(tracks[p]->GetIndex(), tracks[p]->m_Name + " (ID=" + std::to_string(tracks[p]->GetIndex()) + ")",
                       counts[p] == 0);
    MemberPick pick;
    pick.title = QStringLiteral("Select an additional Track");
    pick.label = QStringLiteral("Tracks:");
    pick.noneMessage = QStringLiteral("No additional tracks available.");
    pick.match = MemberPick::Match::All;
    const index_t chosen = PickMember(m_Ctx.GetWindow(), pick, candidates);
    if (chosen == 0)
        return;

    IndexList held = t->m_Tracks;
    held.push_back(chosen);
    ChangeRecorder rec(*db);
    rec.SetList(EntryField::DayTracks, t->GetIndex(), std::move(held));
    m_Ctx.Applied(rec.Finish());
}

void DaysTab::daysTracksDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const WorkDay* d = db ? db->m_Days.GetEntryByIndex(m_ui->m_DayList->GetActiveIndex()) : nullptr;
    if (!d)
        return;
    IndexList held = d->m_Tracks;
    std::erase(held, index);
    ChangeRecorder rec(*db);
    rec.SetList(EntryField::DayTracks, d->GetIndex(), std::move(held));
    m_Ctx.Applied(rec.Finish());
}

void DaysTab::daysImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // An imported day has no tracks, so it equals only a day of the same date without tracks, also one imported
    // earlier from the same file. A set keeps large files from comparing every record with every day.
    using Date = std::tuple<unsigned int, unsigned int, int>;
    std::set<Date> existing;
    for (const WorkDay* d : db->m_Days.Entries())
        if (d->m_Tracks.empty())
            existing.emplace(d->m_Day, d->m_Month, d->m_Year);

    CsvImportRequest request;
    request.what = QStringLiteral("importing days from CSV file");
    request.properties = {"Day", "Month", "Year"};
    request.addRecord = [&](const CsvRecord& record) {
        // A negative day or month wraps as the unsigned field stores it and gives an invalid date.
        WorkDay d(static_cast<unsigned int>(record.Int(0, 1)), static_cast<unsigned int>(record.Int(1, 1)),
                  record.Int(2, 1));
        const Date date(d.m_Day, d.m_Month, d.m_Year);
        if (existing.count(date))
            return;
        if (db->m_Days.AddEntry(d) != 0)
            existing.insert(date);
    };
    RunCsvImport(m_Ctx, request);
}
