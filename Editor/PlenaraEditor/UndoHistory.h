#pragma once

// Undo and redo for the whole database. A step holds the batch of typed changes (Change.h) that one user action
// made; undo applies its inverse to the database, redo the batch again, and the views follow the scope of what
// changed. No step holds the database itself.
//
// How changes become steps
// ------------------------
// Changes made through the editor context's Apply arrive here as batches (NoteBatch) and make up the step as they
// are. Changes a view still writes into the database directly are announced (NoteChange) and found at the end of
// the step as the difference between the database and a copy of it kept at the last step boundary (the base);
// the base follows every step by applying the step's batch, so it never needs a whole copy again until Reset.
// - Typing into one text field (a key press or wheel turn in a line or text field of the window) is one step
//   until the user clicks anywhere in the window or presses a key outside that field, focus moves, or a second
//   passes without a change to the database. Ctrl+Z and Ctrl+Shift+Z (Ctrl+Y) in a text field undo and redo the
//   database here, not the field's own text.
// - Changes made in one value control (a spin or date box by its arrows, wheel or keys, a combo box and its list,
//   a check box, a radio button) are one step in the same way, except that clicks on that same control go on
//   with the step: twenty clicks on a time's arrow are one step once the user pauses.
// - Changes made while the mouse is dragged over a view that is none of these (a session moved on a day's grid)
//   are one step per drag: the next press, a pause or a move of the focus ends it.
// - Any other change (a button, a list row, a command of the window) is a step of its own, ended once the event
//   that caused it has been handled: at the next user input in the window or when the event loop is idle again
//   (never inside a dialog the action opened, so an action that announces its change before making it is still
//   one whole step).
// - A step whose end state equals its start state is dropped again (the modified marker stays set).
// - Undo, redo and save end an open step first. A change that reached the database without announcing itself
//   while no step was open is found then (the database differs from the base) and becomes a step of its own.
//
// Each step is named after the entry it changed when it changed one ("change of start of session 'Morning
// Papers'", "deletion of affiliation 'B'"), else after a name the action gives itself through NameStep or the
// batch's label ("import of 200 affiliations"), else after what made it ("Add New Entry in People", "drag in
// Schedule"). It remembers where it was made: undo shows again the entry the step changed (a deleted entry comes
// back current), redo the entry current when the step ended.
//
// The stored steps (undo and redo) stay within a byte budget that counts what their batches hold; the oldest
// undo steps go first. The saved state is remembered: undoing back to it clears the modified marker, leaving it
// sets it again.

#include "Change.h"
#include "Indexable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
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

    // A step was taken back or done again in the window's database: the window tells the views what changed and
    // sets the modified marker to `modified`.
    using Restored = std::function<void(const ChangeScope& scope, bool modified)>;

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
    UndoHistory(QWidget* window, std::function<ConferenceDB*()> db, Restored restored);
    ~UndoHistory() override;

    // How steps learn and show again where they were made; without it undo keeps the current entries.
    void SetPlaces(Places places) { m_Places = std::move(places); }

    // Forgets every step; a copy of the current database becomes the base, and the saved state when `saved`.
    void Reset(bool saved);

    // A change was made to the database. `command`: by a command of the window, never typing.
    void NoteChange(bool command);
    // A batch was applied to the database (through the editor context); it joins the open step as it is.
    void NoteBatch(const ChangeBatch& forward);
    // The database was just saved: the current state becomes the saved one.
    void NoteSaved();

    bool CanUndo() const { return m_bOpen || !m_Undo.empty(); }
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
    // Bytes held by the undo and redo steps (their batches).
    size_t StoredBytes() const;
    size_t UndoCount() const { return m_Undo.size() + (m_bOpen ? 1 : 0); }
    size_t RedoCount() const { return m_Redo.size() + m_RedoAside.size(); }
    // While true, changes are gathered in the open step.
    bool IsStepOpen() const { return m_bOpen; }
    // How many times the whole database has been compared with the base (benchmarks and tests).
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
        ChangeBatch forward; // from the state before the step to the state after it
        uint64_t before = 0; // ids of those states; the same id is the same state
        uint64_t after = 0;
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
    // The batch from the base to the database now.
    ChangeBatch Compare(const ConferenceDB& db);
    // Applies a step's batch to the base; false when it does not fit.
    bool FollowBase(const ChangeBatch& batch);
    // The entry-naming label of a step's batch; empty when it changed no single entry. `after`: the database.
    QString EntryLabel(const ChangeBatch& forward, const ConferenceDB& after) const;
    // True when no dialog is up and no event loop runs inside the one where the step began.
    bool SafeToEnd() const;
    void EndStepWhenSafe();
    // Ends an open step, or records a change made without notice, with the database's bytes now.
    void Sync();
    void Restore(bool undo);
    void CloseStep();
    void ApplyBudget();
    void SetModified();

    QWidget* m_pWindow;
    std::function<ConferenceDB*()> m_DB;
    Restored m_Restored;

    std::unique_ptr<ConferenceDB> m_pBase; // the database at the last step boundary
    // The bytes of the base's tables (General first), each valid until a step changes that table.
    std::array<std::string, kEntryTableCount> m_BaseBytes;
    std::array<bool, kEntryTableCount> m_BaseBytesValid{};
    std::string m_Scratch;
    uint64_t m_CurrentId = 0;              // the id of the base's state
    std::vector<Step> m_Undo;              // oldest first
    std::vector<Step> m_Redo;              // the next redo last
    // While a step is open: the redo steps, given back should the step change nothing.
    std::vector<Step> m_RedoAside;
    Change m_OpenChange;      // where and by what the open step was made
    ChangeBatch m_OpenBatch;  // the batches that arrived during the open step
    bool m_bUnrecorded = false; // a change of the open step came without a batch
    bool m_bOpenNamed = false;  // the open step's label came from NameStep
    bool m_bRecorded = false;   // a batch arrived during the open step
    uint64_t m_NextId = 1;
    uint64_t m_SavedId = 0; // 0: no state is the saved one
    size_t m_Budget = kDefaultBudget;
    size_t m_StoredBytes = 0;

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
