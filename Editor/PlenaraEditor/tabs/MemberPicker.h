#pragma once

// Choosing an entry from a table: the one sequence behind every member list's "Add New Entry" and every
// "Replace". The caller walks its table in table order and hands every entry of the candidate class, marking
// those its rule offers; PickMember does the rest up to the chosen entry:
//
//   1. the offered candidates' texts; none: the "none available" warning (no parent, no title, OK), stop;
//   2. sorted case-sensitively by character code;
//   3. the item dialog (parent, title, label, first text preselected, not editable); cancelled or empty: stop;
//   4. the first entry in table order whose text equals the chosen one — among the offered entries only, or
//      among all entries of the class (the session member lists), as the list's rule says.
//
// The caller then changes the model and runs its refreshes. Nothing is changed when PickMember returns 0.

#include "Indexable.h"

#include <QString>

#include <string>
#include <vector>

class QWidget;

struct MemberCandidate
{
    index_t index = 0;
    QString text;
    bool offered = true; // passes the list's exclusion rule
};

struct MemberPick
{
    enum class Match {
        Offered, // the exclusion applies again when matching (Replace: never the entry being replaced)
        All,     // every entry of the class may match (the session member lists)
    };

    QString title;
    QString label;
    QString noneMessage; // shown when nothing is offered; empty: stop silently
    Match match = Match::Offered;
};

// The candidates in table order: add every entry of the candidate class with its text (UTF-8) and whether the
// list's rule offers it.
class MemberCandidates
{
public:
    void Add(index_t index, const std::string& utf8Text, bool offered = true);
    const std::vector<MemberCandidate>& Items() const { return m_Items; }

private:
    std::vector<MemberCandidate> m_Items;
};

// Runs the sequence above; returns the chosen entry's index, or 0 when nothing is to change.
index_t PickMember(QWidget* parent, const MemberPick& pick, const MemberCandidates& candidates);
