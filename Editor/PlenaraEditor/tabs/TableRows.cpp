/*
 * Turns person indexes into list rows, giving every row a reference count of zero whatever the
 * person's real count is.
 */
#include "tabs/TableRows.h"

#include "ConferenceDB.h"

std::vector<ElemListEntry> PersonRows(const ConferenceDB* db, const std::vector<index_t>& people)
{
    std::vector<ElemListEntry> rows;
    rows.reserve(people.size());
    for (index_t i : people)
        if (const SciPerson* p = db->m_People.GetEntryByIndex(i))
            rows.push_back({p->GetDisplayName(), i, 0});
    return rows;
}
