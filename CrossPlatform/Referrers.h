#pragma once

// Who refers to an entry, named for people: the editor says so when it refuses to delete a referenced entry
// ("Used by: session "Keynote 1", talk "On Wheels"").

#include "Indexable.h"

#include <string>
#include <vector>

class ConferenceDB;

struct Referrers
{
    // `kind "name"` of the first referrers, table by table (for a person: sessions, talks, publications), each
    // table in its order.
    std::vector<std::string> names;
    // All referrers, each entry once however often it refers.
    size_t total = 0;
};

// The entries that refer to entry `index` of `table` (the table's name in the file: "affiliations", "people",
// "publications", "talks", "sessions", "tracks", "rooms", "buildings"); at most `limit` names. Days are referred to
// by nothing.
Referrers FindReferrers(const ConferenceDB& db, const std::string& table, index_t index, size_t limit);

// "Used by: session "Keynote 1", talk "On Wheels"" with up to five names, then " and 3 more"; empty when nothing
// refers to the entry.
std::string UsedByText(const ConferenceDB& db, const std::string& table, index_t index);
