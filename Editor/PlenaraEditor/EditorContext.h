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
//   Buildings, Rooms, Sessions, Tracks, Days.
// - The database: call GetDB() in every slot and look entries up anew by index; never keep the pointer across
//   commands (New, Open and Generate Demo replace the database).
// - Modified state: connect the edit widgets' change signals and the list's newElement()/delElement(index_t) to
//   the context's conferenceDataChanged() slot, or call it after a change made in code.
// - Refilling widgets from the model: bool prev = ctx.StartEditBlocker(); ...; ctx.EndEditBlocker(prev); a change
//   handler reachable from such a refill returns at once while IsEditBlocked().
// - Questions to the user: Prompts::Get() (Prompts.h), never the QMessageBox/QInputDialog/QFileDialog statics.
// - Commands that replace, write, deploy or import first call SaveCheck("<what>") and stop when it returns false.
// - Refreshing another tab: call the context's operation of that name (ctx.UpdatePeopleUI(0),
//   ctx.UpdateTalksUIEdits(), ...). Each does nothing until the tab that provides it exists, so a tab can be
//   written before the tabs it refreshes.
// - Providing operations: in the constructor, fill in the tab's own entries of Operations(), e.g.
//       ctx.Operations().UpdateAffUI = [this](index_t active) { UpdateAffUI(active); };
//   MainWindow::UpdateUI() calls the ten whole-tab refreshes through the context, in tab order, so a new tab needs
//   no change there. An operation that is missing below is added here as one member plus one forwarding call.

#include "Indexable.h"

#include <QObject>
#include <QString>

#include <functional>

class ConferenceDB;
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

protected:
    ~EditorHost() = default;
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
        std::function<void()> UpdatePublicationUIEdits;
        std::function<void(index_t)> UpdateTalksUI;
        std::function<void()> UpdateTalksUIEdits;
        std::function<void(index_t)> UpdateBuildingsUI;
        std::function<void()> UpdateBuildingsFloorplans; // of the selected building
        std::function<void()> UpdateRoomsUI;             // keeps the current room
        std::function<void()> RoomsFillCBoxes;
        std::function<void(index_t)> UpdateSessionsUI;
        std::function<void()> SessionsFillChairCB; // of the selected session
        std::function<void()> UpdateSessionLists;  // of the selected session
        std::function<void()> UpdateStartEnd;      // of the selected session
        std::function<void(index_t)> UpdateTracksUI;
        std::function<void(index_t)> UpdateDaysUI;
        std::function<void()> UpdateDayTrackList; // of the selected day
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
    void SetModifyState(bool modified);

    bool SaveCheck(const QString& what) { return m_Host.SaveCheck(what); }
    bool saveDB() { return m_Host.saveDB(); }
    void UpdateUI() { m_Host.UpdateUI(); }

    TabOperations& Operations() { return m_Ops; }
    // Forgets every registered operation (the window does this before its tabs are destroyed).
    void ClearOperations() { m_Ops = TabOperations(); }

    void UpdateGeneralUI() { Call(m_Ops.UpdateGeneralUI); }
    void UpdateAffUI(index_t active) { Call(m_Ops.UpdateAffUI, active); }
    void UpdatePeopleUI(index_t active) { Call(m_Ops.UpdatePeopleUI, active); }
    void UpdatePublicationUI() { Call(m_Ops.UpdatePublicationUI); }
    void UpdatePublicationUIEdits() { Call(m_Ops.UpdatePublicationUIEdits); }
    void UpdateTalksUI(index_t active) { Call(m_Ops.UpdateTalksUI, active); }
    void UpdateTalksUIEdits() { Call(m_Ops.UpdateTalksUIEdits); }
    void UpdateBuildingsUI(index_t active) { Call(m_Ops.UpdateBuildingsUI, active); }
    void UpdateBuildingsFloorplans() { Call(m_Ops.UpdateBuildingsFloorplans); }
    void UpdateRoomsUI() { Call(m_Ops.UpdateRoomsUI); }
    void RoomsFillCBoxes() { Call(m_Ops.RoomsFillCBoxes); }
    void UpdateSessionsUI(index_t active) { Call(m_Ops.UpdateSessionsUI, active); }
    void SessionsFillChairCB() { Call(m_Ops.SessionsFillChairCB); }
    void UpdateSessionLists() { Call(m_Ops.UpdateSessionLists); }
    void UpdateStartEnd() { Call(m_Ops.UpdateStartEnd); }
    void UpdateTracksUI(index_t active) { Call(m_Ops.UpdateTracksUI, active); }
    void UpdateDaysUI(index_t active) { Call(m_Ops.UpdateDaysUI, active); }
    void UpdateDayTrackList() { Call(m_Ops.UpdateDayTrackList); }

public slots:
    // Marks the database modified and announces conferenceChanged, unless the edit blocker is set.
    void conferenceDataChanged();

signals:
    // An edit changed the database. Views that summarise the whole database (the Problems view) recompute.
    void conferenceChanged();

private:
    template <typename F, typename... A> static void Call(const F& f, A... args)
    {
        if (f)
            f(args...);
    }

    EditorHost& m_Host;
    QWidget* m_pWindow;
    bool m_bEditBlocker = false;
    TabOperations m_Ops;
};
