/*
 * Carries edits, refreshes and jumps between the tabs and the window that owns the database. An
 * edit arrives as a batch through Apply or Applied, or untyped through conferenceDataChanged;
 * either way a hook hears of it before the signals go out, and the edit blocker holds the signals
 * back. Refreshes run as named calls to operations the tabs registered, nested under a
 * RecordScope. RegisterListShower fills the table maps that ShowEntry, TableOn and CurrentEntries
 * read.
 */
#include "EditorContext.h"

#include "ConferenceDB.h"
#include "PdfExporter.h"
#include "QElemList.h"
#include "Referrers.h"

#include <QTabWidget>
#include <QWidget>

#include <algorithm>

// MainWindow passes itself while its own members are still being initialised, so the host and
// window are only stored here, not called.
EditorContext::EditorContext(EditorHost& host, QWidget* window) : m_Host(host), m_pWindow(window)
{
    // The printed formats join the model's own before the window offers any export.
    RegisterPdfExporter();
}

bool EditorContext::StartEditBlocker()
{
    // Nested use: the outer start returns false, the inner one true; the inner end puts back true,
    // so the block holds until the outer end puts back false.
    bool previous = m_bEditBlocker;
    m_bEditBlocker = true;
    return previous;
}

void EditorContext::EndEditBlocker(bool previous)
{
    m_bEditBlocker = previous;
}

bool EditorContext::IsModified() const
{
    return m_pWindow->isWindowModified();
}

void EditorContext::SetModifyState(bool modified)
{
    // Set before the hook runs, so a hook that asks IsModified() sees the new state. The edit
    // blocker is not consulted here and no signal is emitted.
    m_pWindow->setWindowModified(modified);
    if (m_ChangeHook)
        m_ChangeHook(modified ? Change::Command : Change::Saved);
}

void EditorContext::conferenceDataChanged()
{
    // Opened before the blocker test, so a blocked call is recorded too.
    RecordScope scope(*this, "conferenceDataChanged", QString());
    if (m_bEditBlocker)
        return;
    m_pWindow->setWindowModified(true);
    if (m_ChangeHook)
        m_ChangeHook(Change::Edited);
    emit conferenceChanged();
}

bool EditorContext::Apply(const ChangeBatch& batch)
{
    ConferenceDB* db = GetDB();
    if (!db || !db->Apply(batch))
        return false;
    // Reached only once the model has accepted the batch; an empty one still yields true, but
    // Applied then does nothing.
    Applied(batch);
    return true;
}

void EditorContext::Applied(const ChangeBatch& batch)
{
    if (batch.Empty())
        return;
    // The history hears every batch, so that it keeps in step; a change made while widgets are refilled marks
    // nothing and tells no view (they are being refilled).
    if (m_BatchHook)
        m_BatchHook(batch);
    if (m_bEditBlocker)
        return;
    m_pWindow->setWindowModified(true);
    Notify(batch.Scope());
    emit conferenceChanged();
}

void EditorContext::Notify(const ChangeScope& scope)
{
    emit changed(scope);
}

void EditorContext::RegisterListShower(const QString& table, QWidget* page, QElemList* list)
{
    m_Lists[table] = list;
    // A refused deletion says what refers to the entry.
    list->SetReferrersText([this, table](index_t index) {
        // Fetched at each call, since New and Open replace the database while this list lives on.
        const ConferenceDB* db = GetDB();
        return db ? QString::fromStdString(UsedByText(*db, table.toStdString(), index)) : QString();
    });
    RegisterEntryShower(table, [page, list](index_t index) {
        // The page first: a tab that defers its refresh while hidden brings its rows up to date when shown.
        for (QWidget* w = page->parentWidget(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                tabs->setCurrentWidget(page);
                break;
            }
        }
        const std::vector<ElemListEntry>& rows = list->Rows();
        // The page is already in front when a missing row makes this return false.
        if (std::none_of(rows.begin(), rows.end(), [index](const ElemListEntry& e) { return e.m_Index == index; }))
            return false;
        list->SetActiveIndex(index);
        return true;
    });
}

bool EditorContext::ShowEntry(const QString& table, index_t index)
{
    auto it = m_Showers.find(table);
    return it != m_Showers.end() && it->second && it->second(index);
}

void EditorContext::UpdateUI()
{
    RecordScope scope(*this, "UpdateUI", QString());
    m_Host.UpdateUI();
}

void EditorContext::UpdateAllTabs()
{
    UpdateAllTabs({});
}

void EditorContext::UpdateAllTabs(const std::map<QString, index_t>& current)
{
    RecordScope scope(*this, "UpdateAllTabs", QString());
    auto at = [&current](const char* table) {
        auto it = current.find(QString::fromLatin1(table));
        return it == current.end() ? index_t(0) : it->second;
    };
    // Publications and rooms have a separate refresh that keeps the current entry, so a missing
    // key must not turn into index 0. With only {"rooms": 4}, this runs UpdateRoomsUI(4) but
    // UpdatePublicationUI() without an index.
    const bool publication = current.count(QStringLiteral("publications")) != 0;
    const bool room = current.count(QStringLiteral("rooms")) != 0;
    UpdateGeneralUI();
    UpdateAffUI(at("affiliations"));
    UpdatePeopleUI(at("people"));
    if (publication)
        UpdatePublicationUI(at("publications"));
    else
        UpdatePublicationUI();
    UpdateTalksUI(at("talks"));
    UpdateBuildingsUI(at("buildings"));
    if (room)
        UpdateRoomsUI(at("rooms"));
    else
        UpdateRoomsUI();
    UpdateSessionsUI(at("sessions"));
    UpdateTracksUI(at("tracks"));
    UpdateDaysUI(at("days"));
    UpdateScheduleUI();
}

void EditorContext::ForgetAnnouncedEntries()
{
    for (const auto& [table, list] : m_Lists)
        list->ForgetAnnounced();
}

QString EditorContext::TableOn(const QWidget* page) const
{
    // The map is sorted by table name, so a page holding several registered lists yields the
    // alphabetically first table.
    for (const auto& [table, list] : m_Lists)
        if (page && page->isAncestorOf(list))
            return table;
    return QString();
}

std::map<QString, index_t> EditorContext::CurrentEntries() const
{
    std::map<QString, index_t> current;
    for (const auto& [table, list] : m_Lists)
        current[table] = list->GetActiveIndex();
    return current;
}

EditorContext::RecordScope::RecordScope(EditorContext& ctx, const char* name, const QString& args) : m_Ctx(ctx)
{
    if (m_Ctx.m_Recorder && m_Ctx.m_RecordDepth == 0)
        m_Ctx.m_Recorder(QString::fromLatin1(name) + QLatin1Char('(') + args + QLatin1Char(')'));
    // Raised even without a recorder, because the destructor lowers it unconditionally. UpdateUI()
    // is recorded at depth 0; the UpdateAllTabs() inside it finds depth 1 and is not.
    ++m_Ctx.m_RecordDepth;
}
