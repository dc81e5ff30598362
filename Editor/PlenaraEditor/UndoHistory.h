#pragma once

// Undo and redo for the whole database. A step is the database as it was before one user action, held as the
// bytes its file would hold; undo reads those bytes into a fresh database that replaces the current one.
//
// How changes become steps
// ------------------------
// The history keeps the bytes of the state at the last step boundary (the base). The first change after a
// boundary pushes the base as an undo step; the step stays open while the same action goes on, and when it ends
// the base becomes the bytes of the state then. A keystroke therefore costs nothing here; only a boundary
// serialises the database.
// - Typing into one text field (a key press or wheel turn in a line or text field of the window) is one step
//   until the user clicks anywhere in the window or presses a key outside that field, focus moves, or a second
//   passes without a change to the database. Ctrl+Z and Ctrl+Shift+Z (Ctrl+Y) in a text field undo and redo the
//   database here, not the field's own text.
// - Changes made in one value control (a spin or date box by its arrows, wheel or keys, a combo box and its list,
//   a check box, a radio button) are one step in the same way, except that clicks on that same control go on
//   with the step: twenty clicks on a time's arrow are one step, and one snapshot, once the user pauses.
// - Changes made while the mouse is dragged over a view that is none of these (a session moved on a day's grid)
//   are one step per drag: the next press, a pause or a move of the focus ends it.
// - Any other change (a button, a list row, a command of the window) is a step of its own, ended once the event
//   that caused it has been handled: at the next user input in the window or when the event loop is idle again
//   (never inside a dialog the action opened, so an action that announces its change before making it is still
//   one whole step).
// - A step whose end state equals its start state is dropped again (the modified marker stays set).
// - Undo, redo and save end an open step first. A change that reached the database without announcing itself
//   while no step was open is found then (the bytes differ from the base) and becomes a step of its own.
//
// Each step is named after what made it ("typing in Title", "change of Start", "Add New Entry in People", "drag in
// Schedule", or a name the action gives itself through NameStep, "import of 200 affiliations"), and remembers
// where it was made: undo shows again the entry the step changed (a deleted entry comes back current), redo the
// entry current when the step ended.
//
// The stored steps (undo and redo, not the current state) stay within a byte budget; the oldest undo steps go
// first. The saved state is remembered: undoing back to it clears the modified marker, leaving it sets it again.

#include "Indexable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ConferenceDB;
class QWidget;

class UndoHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t kDefaultBudget = size_t(256) << 20;
    // How long typing may pause before its step ends.
    static constexpr int kTypingPauseMs = 1000;

    // Replaces the window's database by `db`, keeping the file name; the window refreshes every tab and sets the
    // modified marker to `modified`.
    using Install = std::function<void(std::unique_ptr<ConferenceDB> db, bool modified)>;

    // Where the user was: a tab and the current entry of the table that tab shows (empty table: a tab without
    // a list, such as General).
    struct Place
    {
        int tab = -1;
        QString table;
        index_t index = 0;
    };
    struct Places
    {
        std::function<Place()> current;
        // Whether the entry of `place` exists in the current database.
        std::function<bool(const Place& place)> exists;
        // Brings the tab of `place` to front and makes its entry current where it exists.
        std::function<void(const Place& place)> show;
    };

    // `window`: the editor window whose input marks actions and typing runs. `db` returns its current database.
    UndoHistory(QWidget* window, std::function<ConferenceDB*()> db, Install install);
    ~UndoHistory() override;

    // How steps learn and show again where they were made; without it undo keeps the current entries.
    void SetPlaces(Places places) { m_Places = std::move(places); }

    // Forgets every step; the current database becomes the base, and the saved state when `saved`.
    void Reset(bool saved);

    // A change was made to the database. `command`: by a command of the window, never typing.
    void NoteChange(bool command);
    // The database was just saved: the current state becomes the saved one.
    void NoteSaved();

    bool CanUndo() const { return !m_Undo.empty(); }
    bool CanRedo() const { return !m_Redo.empty(); }
    // Each returns false when there was nothing to undo or redo.
    bool Undo();
    bool Redo();

    // Ends an open step now (as a boundary would).
    void EndStep();

    // Names the open step, or else the next one that opens before the current event has been handled.
    void NameStep(const QString& label);
    // The names of what Undo and Redo would take back or do again; empty when there is none or it has none.
    QString UndoLabel() const;
    QString RedoLabel() const;

    void SetBudget(size_t bytes);
    size_t Budget() const { return m_Budget; }
    // Bytes held by the undo and redo steps.
    size_t StoredBytes() const;
    size_t UndoCount() const { return m_Undo.size(); }
    size_t RedoCount() const { return m_Redo.size() + m_RedoAside.size(); }
    // While true, changes are gathered in the open step.
    bool IsStepOpen() const { return m_bOpen; }
    // How many times the whole database has been serialised (benchmarks and tests).
    size_t SnapshotCount() const { return m_SnapshotCount; }

signals:
    // Whether undo or redo is possible may have changed.
    void availabilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The change between a state and the next: on an undo step the change that left it, on a redo step the
    // change that led to it.
    struct Change
    {
        QString label;
        Place atChange;         // when the change was announced
        Place atInput;          // at the input that started it
        Place atEnd;            // when the step ended
        bool inputGone = false; // the entry current at the input was gone when the step ended (a deletion)
    };
    struct Step
    {
        std::string bytes;
        uint64_t id = 0; // the same id is the same state
        Change change;
    };

    // Whether `w` takes typing (line and text fields).
    static bool IsTextField(const QWidget* w);
    // Whether changes in `w` are gathered like typing: a text field or a value control.
    static bool IsEntry(const QWidget* w);
    // The text field or value control at or above `o`; a popup counts as part of the control that opened it.
    QWidget* EntryOf(QObject* o) const;
    bool InWindow(const QObject* o) const;
    // "typing in Title", "change of Start", "Add New Entry in People".
    QString LabelOf(QWidget* source) const;
    Place CurrentPlace() const;
    std::string Snapshot(const ConferenceDB& db);
    // True when no dialog is up and no event loop runs inside the one where the step began.
    bool SafeToEnd() const;
    void EndStepWhenSafe();
    // Ends an open step, or records a change made without notice, with the database's bytes now.
    void Sync();
    void Restore(bool undo);
    void ApplyBudget();
    void SetModified();

    QWidget* m_pWindow;
    std::function<ConferenceDB*()> m_DB;
    Install m_Install;

    Step m_Base;
    std::vector<Step> m_Undo; // oldest first
    std::vector<Step> m_Redo; // the next redo last
    // While a step is open: the redo steps, given back should the step change nothing.
    std::vector<Step> m_RedoAside;
    uint64_t m_NextId = 1;
    uint64_t m_SavedId = 0; // 0: no state is the saved one
    size_t m_Budget = kDefaultBudget;
    size_t m_SnapshotSize = 0; // of the last snapshot, reserved for the next

    Places m_Places;
    size_t m_SnapshotCount = 0;

    bool m_bOpen = false;
    bool m_bOpenIsRun = false;      // typing or a run of changes in one value control
    QPointer<QWidget> m_OpenWidget; // the field or control of the run
    int m_OpenLoopLevel = 0;
    QPointer<QWidget> m_InputWidget; // the field or control the last user input in the window went to
    QPointer<QWidget> m_InputButton; // the button the last mouse press in the window went to
    Place m_InputPlace;
    QPointer<QWidget> m_LastPressed; // the first receiver of the last mouse press
    QPointer<QWidget> m_DragWidget;  // the same, when it is neither a field, a control nor a button
    bool m_bButtonDown = false;      // a mouse button pressed in the window is held
    quint64 m_LastPressTime = 0;
    QString m_PendingLabel; // from NameStep before the step opened
    bool m_bRestoring = false;

    QTimer m_PauseTimer; // ends a typing run
    QTimer m_EndTimer;   // ends an action once its event has been handled
};
