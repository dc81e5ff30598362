#pragma once

// The rows of a table's element list: every entry in table order with its text and its reference count, the
// counts taken from one pass over the referring tables (ConferenceDB::Get...ReferenceCounts, by position).

#include "QElemList.h"

#include <string>
#include <vector>

template <typename Entry, typename Text>
std::vector<ElemListEntry> TableRows(const std::vector<Entry*>& entries, const std::vector<unsigned int>& counts,
                                     Text text)
{
    std::vector<ElemListEntry> rows;
    rows.reserve(entries.size());
    for (size_t p = 0; p < entries.size(); ++p)
        rows.push_back({text(entries[p]), entries[p]->GetIndex(), p < counts.size() ? counts[p] : 0u});
    return rows;
}
