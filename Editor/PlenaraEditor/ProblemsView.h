#pragma once

// The Problems view: the schedule problems of the open database (rooms and people booked twice, broken times,
// talks outside their sessions, entries on no day, missing contact data), on a tab after Days whose title counts
// them: "Problems (3)". A tab rather than a dock, because the window is a plain widget with a tab widget above
// its button row, and the count in the tab bar is visible from every other tab.
//
// It recomputes after every edit, debounced: edits announce themselves through EditorContext::conferenceChanged,
// and the list is rebuilt once the user has paused for kRefreshDelayMs, so typing is never held up. New, Open,
// Generate Demo and every whole-window refresh call Refresh() directly. The view keeps its own copy of the
// problems, never pointers into the database.
//
// The title turns red while there are errors; without problems the page says "No problems found." in its centre.
//
// A double-click on a problem asks to show its first entry: jumpToEntry(table, index), the table named as in the
// database file ("sessions", "talks", "people", "rooms", "tracks", "days", "publications"). The window connects
// it to the tab of that table and skips a tab that does not exist.

#include "Indexable.h"

#include <QWidget>

#include <vector>

class EditorContext;
class ProblemsModel;
class QLabel;
class QModelIndex;
class QTabWidget;
class QTimer;
class QTreeView;
class QVBoxLayout;
struct ScheduleProblem;

class ProblemsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRefreshDelayMs = 300;

    // Builds the page "m_tabProblems" and adds it to `tabs`, titled "Problems (0)" until the first refresh.
    ProblemsView(EditorContext& ctx, QTabWidget* tabs);

    // Recomputes the problems of the current database now.
    void Refresh();
    // Recomputes once no further edit has come for kRefreshDelayMs.
    void ScheduleRefresh();
    int ProblemCount() const;
    // The problems of the last recomputation, in the order listed.
    const std::vector<ScheduleProblem>& Problems() const;

signals:
    void jumpToEntry(const QString& table, index_t index);
    // After every recomputation.
    void refreshed();

private slots:
    void problemsDoubleClicked(const QModelIndex& index);

private:
    void UpdateTitle();

    EditorContext& m_Ctx;
    QTabWidget* m_pTabs;
    QVBoxLayout* m_pLayout = nullptr;
    QTreeView* m_ProblemsList = nullptr;
    QLabel* m_NoProblemsLabel = nullptr; // in place of the list while there are no problems
    ProblemsModel* m_pModel = nullptr;
    QTimer* m_pRefreshTimer = nullptr;
};
