#pragma once

// A three-way merge of two databases that were edited from one common version: entry by entry (matched by table
// and index) and field by field. A change made on one side is taken; the same change on both sides once; the
// members added to or removed from an ordered list on either side are both kept. Entries that both sides added
// under the same index are different entries: the one of theirs gets a new index and every reference to it is
// updated. What cannot be combined (the same field changed differently, an entry removed on one side and changed
// on the other, a reference to an entry the other side removed) is a conflict, listed and resolved by keeping one
// side, so that the result always loads and validates.

#include <memory>
#include <string>
#include <vector>

class ConferenceDB;

enum class MergePrefer { Ours, Theirs };

struct MergeResult
{
    std::unique_ptr<ConferenceDB> merged; // null only when the result would not validate (then `error` says why)
    std::vector<std::string> conflicts;   // one line each, with both values and the side kept
    std::vector<std::string> renumbered;  // entries of theirs that got a new index
    std::string error;
};

MergeResult MergeDatabases(const ConferenceDB& base, const ConferenceDB& ours, const ConferenceDB& theirs,
                           MergePrefer prefer = MergePrefer::Ours);
