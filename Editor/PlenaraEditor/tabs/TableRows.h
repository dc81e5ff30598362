#pragma once

// The rows of a table's element list: every entry in table order with its text and its reference count, the
// counts taken from one pass over the referring tables (ConferenceDB::Get...ReferenceCounts, by position).

#include "Indexable.h"
#include "QElemList.h"

#include <string>
#include <vector>

class ConferenceDB;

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

// The rows of a member list of people (authors, speakers, organizers, panelists): each person's display name, in
// the stored order; an index that names nobody gets no row.
std::vector<ElemListEntry> PersonRows(const ConferenceDB* db, const std::vector<index_t>& people);
