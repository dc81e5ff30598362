#pragma once

// Changes to many entries at once that the editor's tabs and the command-line tool share: merging entries into
// another one, finding entries that are the same institution or person spelt differently, and clearing the
// contact data of every person.

#include "Indexable.h"

#include <string>
#include <string_view>
#include <vector>

class ChangeRecorder;
class ConferenceDB;

// Each operation comes twice: on a ChangeRecorder, whose batch is then one undoable step, and on a database
// directly (the command-line tool).

// Moves every reference to the affiliations `from` onto `into`, in place (as Affiliation::Replace does: a person
// who listed both then lists `into` twice), then removes them. Indices that name no affiliation, and `into`
// itself, are passed over; nothing happens when `into` names none. Returns the number removed.
unsigned int MergeAffiliations(ConferenceDB& db, index_t into, const std::vector<index_t>& from);
unsigned int MergeAffiliations(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from);
// The same for people (authorships, chairs, panelists, organizers and speakers, as SciPerson::Replace does).
unsigned int MergePeople(ConferenceDB& db, index_t into, const std::vector<index_t>& from);
unsigned int MergePeople(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from);

// Empties the e-mail, Twitter ID, picture and web page URLs of every person; names and affiliations stay.
// Returns the number of people that had any of them.
unsigned int RemoveAllButNames(ConferenceDB& db);
unsigned int RemoveAllButNames(ChangeRecorder& rec);

// The key under which names count as the same: letters and digits only, lower case, accents dropped from the
// Latin letters ("Université de Montréal" and "universite-de montreal" give one key). Bytes that are not valid
// UTF-8, and letters of other scripts, stay as they are.
std::string NameKey(std::string_view utf8);

// Groups of two or more entries that are probably one: affiliations whose names have the same NameKey; people
// whose first, middle and last names have the same keys and whose e-mail addresses (compared without case) are
// the same where both have one. Each group lists its entries in table order; the groups are in the order of their
// first entries.
using DuplicateGroups = std::vector<std::vector<index_t>>;
DuplicateGroups FindDuplicateAffiliations(const ConferenceDB& db);
DuplicateGroups FindDuplicatePeople(const ConferenceDB& db);
// People who share an e-mail address (without case) but not a name: a question for the user, never merged
// unasked (colleagues may share an office address). One group per such address, listing everyone who has it.
DuplicateGroups FindPeopleSharingEmail(const ConferenceDB& db);

// Merges as MergeAffiliations and MergePeople do, but first gives `into` every field it lacks from the merged
// entries (the first non-empty one in the order of `from`): an affiliation's address; a person's names, e-mail,
// Twitter ID, picture and web page, and the affiliations `into` does not list yet, in their order.
unsigned int MergeDuplicateAffiliations(ConferenceDB& db, index_t into, const std::vector<index_t>& from);
unsigned int MergeDuplicateAffiliations(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from);
unsigned int MergeDuplicatePeople(ConferenceDB& db, index_t into, const std::vector<index_t>& from);
unsigned int MergeDuplicatePeople(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from);

struct DedupeCounts
{
    unsigned int affiliations = 0; // entries merged away
    unsigned int people = 0;
};

// Merges every group of FindDuplicatePeople and of FindDuplicateAffiliations into its most referenced entry (the
// first in table order among equals) with MergeDuplicatePeople / MergeDuplicateAffiliations, all chosen on the
// database as it was before the first merge.
DedupeCounts MergeAllDuplicates(ConferenceDB& db);
DedupeCounts MergeAllDuplicates(ChangeRecorder& rec);
// The entry of `group` that most references name; the first in table order among equals.
index_t MostReferencedAffiliation(const ConferenceDB& db, const std::vector<index_t>& group);
index_t MostReferencedPerson(const ConferenceDB& db, const std::vector<index_t>& group);
