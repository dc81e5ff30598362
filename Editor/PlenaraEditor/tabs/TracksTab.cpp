#include "tabs/TracksTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PlenaraAssert.h"
#include "QElemList.h"
#include "Utf8.h"
#include "exchange/CsvImport.h"
#include "tabs/MemberPicker.h"
#include "tabs/TableRows.h"
#include "ui_TracksTab.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
// Minutes after midnight in the user's locale; a value outside the day gives an empty text.
std::string FormatMinutes(const QLocale& locale, int minutes, const QString& format)
{
    return ToUtf8(locale.toString(QTime(minutes / 60, minutes % 60), format));
}

// A session on one line: type text, ": ", title, " ", start "H:mm", "-", end "H:mm"; with `withIndex` also
// " [ID=n]", which makes the text name exactly one session.
std::string elemToString(const Session* s, bool withIndex)
{
    const QLocale locale;
    const QString format = QStringLiteral("H:mm");
    std::string text = s->m_Type + ": " + s->m_Title + " " + FormatMinutes(locale, s->m_Start, format) + "-" +
                       FormatMinutes(locale, s->m_End, format);
    if (withIndex)
        text += " [ID=" + std::to_string(s->GetIndex()) + "]";
    return text;
}

// Order of (session index, start) pairs by start; used with a stable sort, so equal starts keep their order.
bool sortSecond(const std::pair<unsigned int, int>& a, const std::pair<unsigned int, int>& b)
{
    return a.second < b.second;
}
} // namespace

namespace {
// The times of track rows, each formatted once for all rows of a refresh: the locale's formatting is what makes
// building every row slow, and tracks share their times.
class TrackTimes
{
public:
    const std::string& Text(int minutes)
    {
        auto it = m_Texts.find(minutes);
        if (it == m_Texts.end())
            it = m_Texts.emplace(minutes, FormatMinutes(m_Locale, minutes, m_Format)).first;
        return it->second;
    }

private:
    const QLocale m_Locale;
    const QString m_Format = QStringLiteral("hh:mm ap");
    std::unordered_map<int, std::string> m_Texts;
};

std::string TrackRowText(const Track* t, const ConferenceDB* db, TrackTimes& times)
{
    std::string text;
    if (!t->m_Name.empty())
        text = t->m_Name + ": ";
    if (t->m_Sessions.empty())
        return text + "no sessions in this track";
    return text + times.Text(t->GetStartTime(db)) + " - " + times.Text(t->GetEndTime(db));
}
} // namespace

std::string TrackToString(const Track* t, const ConferenceDB* db)
{
    TrackTimes times;
    return TrackRowText(t, db, times);
}

TracksTab::TracksTab(EditorContext& ctx, QTabWidget* tabs)
    : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::TracksTab>())
{
    m_ui->setupUi(this);
    // Rows and sessions both carry long texts: the two panes share the width evenly.
    Place(tabs, m_ui->m_TrackSplitter, 1, 1);

    ConnectBatchEdit(m_ui->m_TrackNameEdit, &QLineEdit::textEdited, &TracksTab::tracksDataChanged);
    QElemList* list = m_ui->m_TrackList;
    ConnectList<TracksTab>(list,
                           {.add = &TracksTab::tracksNewElement,
                            .remove = &TracksTab::tracksDelElement,
                            .active = &TracksTab::tracksActiveElement},
                           ListMarks::None);
    ConnectList<TracksTab>(m_ui->m_TrackSessionList,
                           {.add = &TracksTab::tracksSessionNewElement, .remove = &TracksTab::tracksSessionDelElement},
                           ListMarks::None);
    connect(m_ui->m_TrackImportButton, &QPushButton::clicked, this, &TracksTab::tracksImportCSV);

    m_Ctx.Operations().UpdateTracksUI = [this](index_t active) { UpdateTracksUI(active); };
    connect(&m_Ctx, &EditorContext::changed, this, &TracksTab::tracksChanged);
    m_Ctx.RegisterListShower(QStringLiteral("tracks"), this, list);

    tracksActiveElement(0);
}

TracksTab::~TracksTab() = default;

void TracksTab::UpdateTracksUI(index_t active)
{
    std::vector<ElemListEntry> rows;
    if (const ConferenceDB* db = m_Ctx.GetDB()) {
        // One pass over the days for all rows.
        TrackTimes times;
        rows = TableRows(db->m_Tracks.Entries(), db->GetTrackReferenceCounts(),
                         [&](const Track* e) { return TrackRowText(e, db, times); });
    }
    EditBlock block(m_Ctx);
    m_ui->m_TrackList->ElemUpdate(rows, active);
    // Keeping the same track current announces nothing, yet its sessions may have changed.
    UpdateTrackSessionList(m_ui->m_TrackList->GetActiveIndex());
}

void TracksTab::tracksChanged(const ChangeScope& scope)
{
    // Open, New and undo refresh every tab whole.
    if (scope.everything)
        return;
    // The rows count the days that hold each track: a change of a day's tracks, or a day added or removed, rebuilds
    // them with the first row current.
    if (scope.Touches(EntryField::DayTracks))
        UpdateTracksUI(0);
    else if (scope.Touches(EntryTable::Tracks))
        UpdateTracksUI(m_ui->m_TrackList->GetActiveIndex());
}

void TracksTab::UpdateTrackSessionList(index_t track)
{
    std::vector<ElemListEntry> rows;
    const ConferenceDB* db = m_Ctx.GetDB();
    if (const Track* t = (db && track != 0) ? db->m_Tracks.GetEntryByIndex(track) : nullptr) {
        std::vector<std::pair<unsigned int, int>> byStart;
        byStart.reserve(t->m_Sessions.size());
        for (index_t i : t->m_Sessions)
            if (const Session* s = db->m_Sessions.GetEntryByIndex(i))
                byStart.emplace_back(i, s->m_Start);
        std::stable_sort(byStart.begin(), byStart.end(), sortSecond);
        rows.reserve(byStart.size());
        for (const auto& [index, start] : byStart)
            rows.push_back({elemToString(db->m_Sessions.GetEntryByIndex(index), false), index, 0});
    }
    EditBlock block(m_Ctx);
    m_ui->m_TrackSessionList->ElemUpdate(rows, 0);
}

void TracksTab::tracksActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Track* t = (db && index != 0) ? db->m_Tracks.GetEntryByIndex(index) : nullptr;
    EditBlock block(m_Ctx);
    m_ui->m_TrackNameEdit->setText(t ? FromUtf8(t->m_Name) : QString());
    if (t)
        UpdateTrackSessionList(index);
    else
        m_ui->m_TrackSessionList->Clear();
    m_ui->m_TrackNameEdit->setEnabled(t != nullptr);
    m_ui->m_TrackSessionList->setEnabled(t != nullptr);
}

void TracksTab::tracksDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    const Track* t = db ? db->m_Tracks.GetEntryByIndex(m_ui->m_TrackList->GetActiveIndex()) : nullptr;
    if (!t)
        return;
    ChangeRecorder rec(*db);
    rec.Set(EntryField::TrackName, t->GetIndex(), ToUtf8(m_ui->m_TrackNameEdit->text()));
    m_Ctx.Applied(rec.Finish());
}

void TracksTab::tracksNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    ChangeRecorder rec(*db);
    // The new row is current before the others hear of it, so that the step remembers it as its place.
    UpdateTracksUI(rec.Add(EntryTable::Tracks, Track("New")));
    m_Ctx.Applied(rec.Finish());
    // The next thing a user does is type the name.
    m_ui->m_TrackNameEdit->setFocus();
    m_ui->m_TrackNameEdit->selectAll();
}

void TracksTab::tracksDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Track* t = db->m_Tracks.GetEntryByIndex(index);
    // The list asks only for existing rows that no day holds.
    PLENARA_ASSERT(t);
    PLENARA_ASSERT(t->GetReferenceCount(db) == 0);
    // Its sessions are no longer held by any track then.
    ChangeRecorder rec(*db);
    rec.Remove(EntryTable::Tracks, index);
    m_Ctx.Applied(rec.Finish());
}

void TracksTab::tracksSessionNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Track* t = db ? db->m_Tracks.GetEntryByIndex(m_ui->m_TrackList->GetActiveIndex()) : nullptr;
    // The session list is disabled while no track is selected.
    PLENARA_ASSERT(t);

    // Only sessions no track holds yet; the ID in the text tells equal-looking sessions apart.
    const std::vector<unsigned int> counts = db->GetSessionReferenceCounts();
    const std::vector<Session*>& sessions = db->m_Sessions.Entries();
    MemberCandidates candidates;
    for (size_t p = 0; p < sessions.size(); ++p)
        candidates.Add(sessions[p]->GetIndex(), elemToString(sessions[p], true), counts[p] == 0);
    MemberPick pick;
    pick.title = QStringLiteral("Select an additional Session");
    pick.label = QStringLiteral("Sessions:");
    pick.noneMessage = QStringLiteral("No additional sessions available.");
    pick.match = MemberPick::Match::All;
    const index_t chosen = PickMember(m_Ctx.GetWindow(), pick, candidates);
    if (chosen == 0)
        return;

    IndexList held = t->m_Sessions;
    held.push_back(chosen);
    ChangeRecorder rec(*db);
    rec.SetList(EntryField::TrackSessions, t->GetIndex(), std::move(held));
    m_Ctx.Applied(rec.Finish());
}

void TracksTab::tracksSessionDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Track* t = db ? db->m_Tracks.GetEntryByIndex(m_ui->m_TrackList->GetActiveIndex()) : nullptr;
    if (!t)
        return;
    IndexList held = t->m_Sessions;
    std::erase(held, index);
    ChangeRecorder rec(*db);
    rec.SetList(EntryField::TrackSessions, t->GetIndex(), std::move(held));
    m_Ctx.Applied(rec.Finish());
}

void TracksTab::tracksImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // An imported track has no sessions, so it equals only a track of the same name without sessions, also one
    // imported earlier from the same file. A set keeps large files from comparing every record with every track.
    std::set<std::string> existing;
    for (const Track* t : db->m_Tracks.Entries())
        if (t->m_Sessions.empty())
            existing.insert(t->m_Name);

    CsvImportRequest request;
    request.what = QStringLiteral("importing tracks from CSV file");
    request.properties = {"Name"};
    request.addRecord = [&](const CsvRecord& record) {
        Track t(record.Text(0));
        if (existing.count(t.m_Name))
            return;
        if (db->m_Tracks.AddEntry(t) != 0)
            existing.insert(t.m_Name);
    };
    RunCsvImport(m_Ctx, request);
}
