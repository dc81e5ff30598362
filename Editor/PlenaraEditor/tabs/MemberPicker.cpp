/*
 * Collects candidates in table order, offers the sorted texts of some of them in a dialog, and
 * turns the chosen text back into an index by walking the unsorted candidates again.
 */
#include "tabs/MemberPicker.h"

#include "Prompts.h"
#include "Utf8.h"

#include <QStringList>

void MemberCandidates::Add(index_t index, const std::string& utf8Text, bool offered)
{
    m_Items.push_back({index, FromUtf8(utf8Text), offered});
}

index_t PickMember(QWidget* parent, const MemberPick& pick, const MemberCandidates& candidates)
{
    QStringList texts;
    for (const MemberCandidate& c : candidates.Items())
        if (c.offered)
            texts << c.text;
    if (texts.isEmpty()) {
        if (!pick.noneMessage.isEmpty())
            Prompts::Get().Warning(nullptr, pick.noneMessage);
        return 0;
    }
    // Only this copy of the texts is sorted. The candidates keep their table order, on which the
    // first-match search below depends.
    texts.sort(Qt::CaseSensitive);

    const std::optional<QString> chosen = Prompts::Get().GetItem(parent, pick.title, pick.label, texts, 0, false);
    if (!chosen || chosen->isEmpty())
        return 0;

    // Two entries may read the same: the first in table order wins, as the user cannot tell them apart.
    for (const MemberCandidate& c : candidates.Items())
        if ((c.offered || pick.match == MemberPick::Match::All) && c.text == *chosen)
            return c.index;
    return 0;
}
