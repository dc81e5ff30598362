#pragma once

// The editor context: the one small object through which every tab reaches the rest of the editor.
//
// How a tab plugs in
// ------------------
// - A tab is its own class under tabs/ (AffiliationsTab, PeopleTab, ...), a QWidget that is itself the tab page
//   (object name "m_tabAffiliations" ...). Its constructor is the setup operation: it takes the EditorContext and
//   the QTabWidget, builds its widgets with their given object names, adds itself to the tab widget with its title,
//   makes its connections and registers its refresh operations in Operations() (see below). MainWindow creates the
//   tabs in setupDataTabs(), one line per tab, in the order General, Affiliations, People, Publications, Talks,
//   Buildings, Rooms, Sessions, Tracks, Days, Schedule (schedule/ScheduleTab.h). The entity tabs (all but General
//   and Schedule) derive from EntityTab (tabs/EntityTab.h), which places the page, wires the lists and edits and
//   defers refreshes while hidden.
// - The database: call GetDB() in every slot and look entries up anew by index; never keep the pointer across
//   commands (New, Open and Generate Demo replace the database).
// - Changing the database: make a ChangeBatch (Change.h), or make the changes with a ChangeRecorder on GetDB()
//   (model operations such as MergeAffiliations take one), and hand it to Apply / Applied. That is one undo step,
//   marks the database modified and emits changed(scope), the change notifier. A view connects to changed() and
//   refreshes what the scope touches, its own rows included; it calls no other view. (Tabs that still write the
//   database directly connect their edits to conferenceDataChanged() and refresh the others by name, below; the
//   undo history finds their changes by comparison.)
// - Modified state: connect the edit widgets' change signals and the list's newElement()/delElement(index_t) to
//   the context's conferenceDataChanged() slot, or call it after a change made in code.
// - Refilling widgets from the model: under an EditBlock (EditBlock block(ctx); below); a change handler reachable
//   from such a refill returns at once while IsEditBlocked().
// - Questions to the user: Prompts::Get() (Prompts.h), never the QMessageBox/QInputDialog/QFileDialog statics.
// - Commands that replace, write, deploy or import first call SaveCheck("<what>") and stop when it returns false.
// - Refreshing another tab: call the context's operation of that name (ctx.UpdatePeopleUI(0),
//   ctx.UpdateTalksUIEdits(), ...). Each does nothing until the tab that provides it exists, so a tab can be
//   written before the tabs it refreshes.
// - Providing operations: in the constructor, fill in the tab's own entries of Operations(), e.g.
//       ctx.Operations().UpdateAffUI = [this](index_t active) { UpdateAffUI(active); };
//   UpdateAllTabs() calls the whole-tab refreshes in tab order, so a new tab needs no change there. An
//   operation that is missing below is added here as one member plus one forwarding call.
// - Call every refresh through the context, the tab's own too (m_Ctx.UpdatePeopleUI(i), not UpdatePeopleUI(i)):
//   the test host records the calls, and tab tests assert the refresh order the user's action must produce.
// - Member lists and "Replace": tabs/MemberPicker.h runs the whole choosing sequence; the tab supplies its
//   candidates, its rule and its texts, then changes the model and refreshes.

#include "Change.h"
#include "Indexable.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class ConferenceDB;
class QElemList;
class QWidget;

// What the context needs from the window that owns the database (MainWindow implements it).
class EditorHost
{
public:
    virtual ConferenceDB* GetDB() const = 0;
    // Full path of the current database file; empty while the database has never been saved.
    virtual QString GetFileName() const = 0;
    virtual bool SaveCheck(const QString& what) = 0;
    virtual bool saveDB() = 0;
    virtual void UpdateUI() = 0;
    virtual ~EditorHost() = default;
};

class EditorContext : public QObject
{
    Q_OBJECT

public:
    // The refresh operations that tabs provide to one another; empty until the providing tab registers them.
    struct TabOperations
    {
        std::function<void()> UpdateGeneralUI;
        std::function<void(index_t)> UpdateAffUI;
        std::function<void(index_t)> UpdatePeopleUI;
        std::function<void()> UpdatePublicationUI; // keeps the current publication
        std::function<void(index_t)> UpdatePublicationUIAt;
        std::function<void()> UpdatePublicationUIEdits;
        std::function<void(index_t)> UpdateTalksUI;
        std::function<void()> UpdateTalksUIEdits;
        std::function<void(index_t)> UpdateBuildingsUI;
        std::function<void()> UpdateBuildingsFloorplans; // of the selected building
        std::function<void()> UpdateRoomsUI;             // keeps the current room
        std::function<void(index_t)> UpdateRoomsUIAt;
        std::function<void()> RoomsFillCBoxes;
        std::function<void(index_t)> UpdateSessionsUI;
        std::function<void()> SessionsFillChairCB; // of the selected session
        std::function<void()> UpdateSessionLists;  // of the selected session
        std::function<void(index_t)> UpdateSessionListsOf;
        std::function<void()> UpdateStartEnd; // of the selected session
        std::function<void(index_t)> UpdateStartEndOf;
        std::function<void(index_t)> UpdateTracksUI;
        std::function<void(index_t)> UpdateDaysUI;
        std::function<void()> UpdateDayTrackList; // of the selected day
        std::function<void()> UpdateScheduleUI;
    };

    // `window` is the top-level window: its window-modified flag is the modified state, and it parents dialogs.
    EditorContext(EditorHost& host, QWidget* window);

    ConferenceDB* GetDB() const { return m_Host.GetDB(); }
    QWidget* GetWindow() const { return m_pWindow; }
    QString GetFileName() const { return m_Host.GetFileName(); }

    // Returns the blocker's previous value and sets it; EndEditBlocker restores that value, so refills nest.
    bool StartEditBlocker();
    void EndEditBlocker(bool previous);
    bool IsEditBlocked() const { return m_bEditBlocker; }

    bool IsModified() const;
    // Sets the modified marker. true: a command changed the database; false: it was just saved.
    void SetModifyState(bool modified);

    // What the change hook hears: an edit through conferenceDataChanged, a command's change through
    // SetModifyState(true), or a save through SetModifyState(false). The undo history listens here, so every
    // change is recorded without the tabs knowing.
    enum class Change { Edited, Command, Saved };
    void SetChangeHook(std::function<void(Change)> hook) { m_ChangeHook = std::move(hook); }
    // Names the undo step of the change being made ("import of 200 affiliations"); without a name the step is
    // named after the control that made it.
    void NameStep(const QString& label)
    {
        if (m_StepNamer)
            m_StepNamer(label);
    }
    void SetStepNamer(std::function<void(const QString&)> namer) { m_StepNamer = std::move(namer); }

    // Changing the database through typed changes: one call is one user action, one undo step (several calls
    // within one event join one step), and one changed() signal. Apply applies `batch` and returns false,
    // changing nothing, when it does not fit the database. Applied takes a batch whose changes a ChangeRecorder
    // has already made on GetDB() (a model operation: a merge, an import, a programme build).
    bool Apply(const ChangeBatch& batch);
    void Applied(const ChangeBatch& batch);
    // The whole database may have changed (Open, New, Generate Demo): every view refreshes everything.
    void NotifyEverything() { Notify(ChangeScope::Everything()); }
    // Emits changed(scope) (the window does so after undo and redo).
    void Notify(const ChangeScope& scope);
    // The undo history hears each applied batch here.
    void SetBatchHook(std::function<void(const ChangeBatch&)> hook) { m_BatchHook = std::move(hook); }

    bool SaveCheck(const QString& what) { return m_Host.SaveCheck(what); }
    bool saveDB() { return m_Host.saveDB(); }
    void UpdateUI();
    // The whole-tab refreshes of UpdateUI, in tab order: General, Affiliations, People, Publications, Talks,
    // Buildings, Rooms, Sessions, Tracks, Days, Schedule. The window's UpdateUI sets the title and calls this.
    void UpdateAllTabs();
    // The same, making `current[table]` the current entry of each table's list where that entry still exists.
    void UpdateAllTabs(const std::map<QString, index_t>& current);
    // The current entry of every table's list registered by RegisterListShower, by table name.
    std::map<QString, index_t> CurrentEntries() const;
    // The table whose list (registered by RegisterListShower) lies on `page`; empty when none does.
    QString TableOn(const QWidget* page) const;
    // Makes every table's list announce its current entry on its next update, so that the tabs fill their fields
    // anew although the current index stays the same (see QElemList::ForgetAnnounced).
    void ForgetAnnouncedEntries();

    // Tests: `recorder` receives every refresh operation, UpdateUI() and conferenceDataChanged() called through
    // the context, as "UpdateSessionsUI(4)" or "UpdateRoomsUI()", except those called from within another
    // recorded call (UpdateUI's own refreshes are not listed under it).
    void SetRecorder(std::function<void(const QString&)> recorder) { m_Recorder = std::move(recorder); }

    TabOperations& Operations() { return m_Ops; }

    // Showing one entry: a tab registers, under its table's name in the file ("sessions", "people", ...), how it
    // brings itself to front and makes the entry current. ShowEntry returns false when no tab shows that table or
    // the entry is gone.
    void RegisterEntryShower(const QString& table, std::function<bool(index_t)> show)
    {
        m_Showers[table] = std::move(show);
    }
    // The usual shower: the tab page `page` comes to front and `list` makes the entry's row current.
    void RegisterListShower(const QString& table, QWidget* page, QElemList* list);
    bool ShowEntry(const QString& table, index_t index);
    // Forgets every registered operation (the window does this before its tabs are destroyed).
    void ClearOperations()
    {
        m_Ops = TabOperations();
        m_Showers.clear();
        m_Lists.clear();
    }

    void UpdateGeneralUI() { Call("UpdateGeneralUI", m_Ops.UpdateGeneralUI); }
    void UpdateAffUI(index_t active) { Call("UpdateAffUI", m_Ops.UpdateAffUI, active); }
    void UpdatePeopleUI(index_t active) { Call("UpdatePeopleUI", m_Ops.UpdatePeopleUI, active); }
    void UpdatePublicationUI() { Call("UpdatePublicationUI", m_Ops.UpdatePublicationUI); }
    void UpdatePublicationUI(index_t active) { Call("UpdatePublicationUI", m_Ops.UpdatePublicationUIAt, active); }
    void UpdatePublicationUIEdits() { Call("UpdatePublicationUIEdits", m_Ops.UpdatePublicationUIEdits); }
    void UpdateTalksUI(index_t active) { Call("UpdateTalksUI", m_Ops.UpdateTalksUI, active); }
    void UpdateTalksUIEdits() { Call("UpdateTalksUIEdits", m_Ops.UpdateTalksUIEdits); }
    void UpdateBuildingsUI(index_t active) { Call("UpdateBuildingsUI", m_Ops.UpdateBuildingsUI, active); }
    void UpdateBuildingsFloorplans() { Call("UpdateBuildingsFloorplans", m_Ops.UpdateBuildingsFloorplans); }
    void UpdateRoomsUI() { Call("UpdateRoomsUI", m_Ops.UpdateRoomsUI); }
    void UpdateRoomsUI(index_t active) { Call("UpdateRoomsUI", m_Ops.UpdateRoomsUIAt, active); }
    void RoomsFillCBoxes() { Call("RoomsFillCBoxes", m_Ops.RoomsFillCBoxes); }
    void UpdateSessionsUI(index_t active) { Call("UpdateSessionsUI", m_Ops.UpdateSessionsUI, active); }
    void SessionsFillChairCB() { Call("SessionsFillChairCB", m_Ops.SessionsFillChairCB); }
    void UpdateSessionLists() { Call("UpdateSessionLists", m_Ops.UpdateSessionLists); }
    void UpdateSessionLists(index_t session) { Call("UpdateSessionLists", m_Ops.UpdateSessionListsOf, session); }
    void UpdateStartEnd() { Call("UpdateStartEnd", m_Ops.UpdateStartEnd); }
    void UpdateStartEnd(index_t session) { Call("UpdateStartEnd", m_Ops.UpdateStartEndOf, session); }
    void UpdateTracksUI(index_t active) { Call("UpdateTracksUI", m_Ops.UpdateTracksUI, active); }
    void UpdateDaysUI(index_t active) { Call("UpdateDaysUI", m_Ops.UpdateDaysUI, active); }
    void UpdateDayTrackList() { Call("UpdateDayTrackList", m_Ops.UpdateDayTrackList); }
    void UpdateScheduleUI() { Call("UpdateScheduleUI", m_Ops.UpdateScheduleUI); }

public slots:
    // Marks the database modified and announces conferenceChanged, unless the edit blocker is set.
    void conferenceDataChanged();

signals:
    // An edit changed the database. Views that summarise the whole database (the Problems view) recompute.
    void conferenceChanged();
    // The change notifier: a batch was applied (or taken back or done again); `scope` says which tables, entries
    // and fields it touched, or everything. A view subscribes itself and refreshes what it shows of that.
    void changed(const ChangeScope& scope);

private:
    // Counts the depth of recorded calls, so that only the outermost is recorded.
    class RecordScope
    {
    public:
        RecordScope(EditorContext& ctx, const char* name, const QString& args);
        ~RecordScope() { --m_Ctx.m_RecordDepth; }

    private:
        EditorContext& m_Ctx;
    };

    template <typename F> void Call(const char* name, const F& f)
    {
        RecordScope scope(*this, name, QString());
        if (f)
            f();
    }
    template <typename F> void Call(const char* name, const F& f, index_t arg)
    {
        RecordScope scope(*this, name, QString::number(arg));
        if (f)
            f(arg);
    }

    EditorHost& m_Host;
    QWidget* m_pWindow;
    bool m_bEditBlocker = false;
    TabOperations m_Ops;
    std::map<QString, std::function<bool(index_t)>> m_Showers;
    std::map<QString, QElemList*> m_Lists;
    std::function<void(Change)> m_ChangeHook;
    std::function<void(const ChangeBatch&)> m_BatchHook;
    std::function<void(const QString&)> m_StepNamer;
    std::function<void(const QString&)> m_Recorder;
    int m_RecordDepth = 0;
};

// Sets the edit blocker for as long as it lives and then restores what it was, so refills nest:
//     { EditBlock block(ctx); list->ElemUpdate(rows, active); }
class EditBlock
{
public:
    explicit EditBlock(EditorContext& ctx) : m_Ctx(ctx), m_bPrevious(ctx.StartEditBlocker()) {}
    ~EditBlock() { m_Ctx.EndEditBlocker(m_bPrevious); }
    EditBlock(const EditBlock&) = delete;
    EditBlock& operator=(const EditBlock&) = delete;

private:
    EditorContext& m_Ctx;
    bool m_bPrevious;
};
