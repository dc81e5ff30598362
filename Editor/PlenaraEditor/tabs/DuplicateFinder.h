#pragma once

// "Find duplicates ..." of the Affiliations and People tabs: the groups of entries that are probably one (the
// model's FindDuplicateAffiliations / FindDuplicatePeople, then FindPeopleSharingEmail) in a dialog where the user
// picks a group, the entry to keep and ticks the entries to merge into it. They are merged as Replace merges one
// (every reference moved, then the entry removed), the kept entry taking the fields it lacks from them
// (MergeDuplicatePeople), all in one command, so one undo takes the merge back. The tabs' refreshes follow as after
// Replace. People who only share an e-mail address are shown unticked: they may be colleagues of one office.
//
// A tab adds the button with one call in its constructor:
//     AddDuplicateFinder(m_Ctx, m_ui->m_gridLayoutAffList, DuplicateKind::Affiliations);

#include "Indexable.h"

#include <QDialog>

#include <vector>

class EditorContext;
class QGridLayout;
class QListWidget;
class QPushButton;

enum class DuplicateKind { Affiliations, People };

// A button "Find duplicates ..." below everything in `layout` (spanning all its columns) that runs the finder.
QPushButton* AddDuplicateFinder(EditorContext& ctx, QGridLayout* layout, DuplicateKind kind);

// Finds the groups, asks, merges and refreshes. Without groups it says "No duplicates found." and stops.
void RunDuplicateFinder(EditorContext& ctx, DuplicateKind kind);

// The dialog: "listWidget_groups" (one row per group), "listWidget_entries" (the entries of the current group with
// a tick each, the most referenced one current), "pushButton_merge" ("Merge into the selected entry") and
// "pushButton_close".
class DuplicateFinderDialog : public QDialog
{
    Q_OBJECT

public:
    struct Entry
    {
        index_t index;
        QString text;
        unsigned int references;
        bool ticked = true; // to be merged, once another entry is kept
    };
    using Group = std::vector<Entry>;

    DuplicateFinderDialog(const QString& title, bool people, std::vector<Group> groups, QWidget* parent);

    // After "Merge": the group chosen, the entry to keep and the ticked entries merged into it.
    int ChosenGroup() const { return m_Group; }
    index_t ChosenEntry() const { return m_Keep; }
    const std::vector<index_t>& ChosenMerged() const { return m_Merged; }

private slots:
    void groupChanged(int row);
    void mergePressed();

private:
    std::vector<Group> m_Groups;
    QListWidget* m_pGroups;
    QListWidget* m_pEntries;
    int m_Group = -1;
    index_t m_Keep = 0;
    std::vector<index_t> m_Merged;
};
