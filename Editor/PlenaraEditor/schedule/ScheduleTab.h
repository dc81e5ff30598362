#pragma once

// The Schedule tab: the programme as a grid of rooms and time, one day at a time, edited directly, with the
// unscheduled talks and posters beside it to be dropped onto sessions in bulk.
//
// Each gesture of the view (ScheduleView) becomes one change of the model here, followed by the refreshes of
// the tabs that show what changed and one conferenceDataChanged(), so that it is one undo step; nothing changes
// while a drag is under way. The questions on the way (the kind of a new session, which track takes it, whether
// to delete) are those of the Sessions, Tracks and element-list code, reused.
//
// The grid is built from the day's sessions only, when the day changes, after an edit, or when the page is
// shown after edits elsewhere. Problem frames come from the Problems view each time it recomputes.

#include "Indexable.h"

#include <QTimer>
#include <QWidget>

#include <QPointer>

#include <memory>
#include <set>
#include <string>
#include <vector>

class ConferenceDB;
class EditorContext;
class ProblemsView;
class QProgressDialog;
class QThread;
class QTabWidget;
struct ScheduleProblem;

namespace Ui {
class ScheduleTab;
}

class ScheduleTab : public QWidget
{
    Q_OBJECT

public:
    // Builds the page "m_tabSchedule" from its form, adds it to `tabs` and registers UpdateScheduleUI.
    ScheduleTab(EditorContext& ctx, QTabWidget* tabs);
    ~ScheduleTab() override;

    // Takes the problems from `view` after each of its recomputations.
    void ConnectProblems(ProblemsView* view);
    // Rebuilds the day bar, the grid of the current day and the unscheduled list (deferred while hidden).
    void UpdateScheduleUI();
    // The day shown (an index of the days table), 0 when there is none.
    index_t CurrentDay() const;
    void ShowDay(index_t day);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void scheduleDayChanged(int tab);
    void scheduleBlockMoved(index_t session, index_t fromRoom, index_t toRoom, int newStart);
    void scheduleBlockResized(index_t session, int newEnd);
    void scheduleBlockDroppedOnDay(index_t session, int dayTab);
    void scheduleBlockNudged(index_t session, int minutes);
    void scheduleBlockDayStep(index_t session, int step);
    void scheduleBlockDelete(index_t session);
    void scheduleBlockActivated(index_t session);
    void scheduleAreaDragged(index_t room, int start, int end);
    void scheduleEntriesDropped(index_t session, const std::vector<index_t>& talks,
                                const std::vector<index_t>& posters);
    void scheduleFillSelected();
    // "Build programme ...": asks, builds on a copy off the GUI thread with a progress bar, applies the result
    // as one undo step and marks the sessions it filled.
    void scheduleBuildProgramme();

private:
    void Rebuild();
    void RefillDayBar();
    // Lays out the current day again, keeping the selection and the scroll position.
    void RebuildDay(index_t selectSession = 0, index_t selectRoom = 0);
    void RefillUnscheduled();
    // Runs "Transfer all papers" from the Schedule tab, after an import has left papers without talks.
    void TransferPapers();
    // " It now overlaps:" and the room clashes of `session`, one a line; empty without any.
    QString OverlapsOf(index_t session) const;
    void UpdateCount();
    void SetProblems(const std::vector<ScheduleProblem>& problems);
    // The refreshes after a change made here, and the one announcement of it.
    struct Touched
    {
        bool talks = false;     // which talks sessions hold
        bool talkTimes = false; // only the times of talks
        bool posters = false;
        bool rooms = false;
        bool days = false;
    };
    void Changed(index_t session, const Touched& touched);
    // Moves the session from its track of the current day to a track of `day`; true when it moved.
    bool MoveToDay(index_t session, index_t day);
    // The track of the current day that takes a new session: the only one, the one chosen, or a new one named
    // after the day. 0 when the choice was cancelled.
    index_t TrackForNewSession(bool& created);
    void Fill(index_t session, const std::vector<index_t>& talks, const std::vector<index_t>& posters);
    struct BuildJob;
    void FinishBuild(const std::shared_ptr<BuildJob>& job);

    EditorContext& m_Ctx;
    std::unique_ptr<Ui::ScheduleTab> m_ui;
    std::vector<ScheduleProblem> m_Problems;
    bool m_bDirty = true;
    QTimer m_RefitTimer; // refits the columns to the view's width
    bool m_bOwnChange = false;
    bool m_bFillingBar = false;
    std::set<index_t> m_Built; // sessions the last build filled, marked until the next change
    std::shared_ptr<BuildJob> m_pBuildJob;
    QPointer<QThread> m_pBuildThread;
    QPointer<QProgressDialog> m_pBuildProgress;
};
