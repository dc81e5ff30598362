#pragma once

// What changed between two versions of a database, entry by entry: entries are matched by table and index
// (indices are never reused), and each matched pair is compared field by field. Linear in the size of the two
// databases.
//
// The change descriptions are plain values (set a field, add or remove an entry, a new order of a list), so that
// they can be turned into the editor's typed changes.

#include "diff/EntryFields.h"

#include <string>
#include <unordered_map>
#include <vector>

class ConferenceDB;

struct FieldDiff
{
    std::string field; // "start"; "kind" when the entry's class changed
    FieldKind kind = FieldKind::Text;
    TableId target = TableId::Days; // for references
    DiffValue before, after;       // before in the old database's terms, after in the new one's
    // Not a field of the entry but where the programme puts it: a talk's session, a session's day.
    bool derived = false;
};

enum class EntryChangeKind { Added, Removed, Changed };

struct EntryDiff
{
    TableId table = TableId::Days;
    index_t index = 0;
    EntryChangeKind kind = EntryChangeKind::Changed;
    std::string name;      // display name in the new database (the old one for a removed entry)
    std::string tagBefore; // class tags; empty for an added (before) or removed (after) entry
    std::string tagAfter;
    std::vector<FieldDiff> fields; // for Changed
};

struct ProgrammeSummary
{
    unsigned int sessionsAdded = 0, sessionsCancelled = 0, sessionsMoved = 0;
    unsigned int talksAdded = 0, talksCancelled = 0, talksMoved = 0;
};

struct DatabaseDiff
{
    std::vector<FieldDiff> general;
    std::vector<EntryDiff> entries; // grouped by table (programme tables first), in table order within one
    ProgrammeSummary summary;

    bool Empty() const { return general.empty() && entries.empty(); }
};

DatabaseDiff DiffDatabases(const ConferenceDB& oldDb, const ConferenceDB& newDb);

// One line per change, in an organizer's words, the programme summary first; empty when nothing changed.
std::vector<std::string> DiffLines(const DatabaseDiff& diff, const ConferenceDB& oldDb, const ConferenceDB& newDb);
// The lines joined, each ending in a line feed.
std::string DiffText(const DatabaseDiff& diff, const ConferenceDB& oldDb, const ConferenceDB& newDb);
// The same as a JSON document: typed old and new values beside their words.
std::string DiffJson(const DatabaseDiff& diff, const ConferenceDB& oldDb, const ConferenceDB& newDb);

// The talk → session and session → day maps that tell where the programme puts an entry.
struct ProgrammePlaces
{
    // The first session (in table order) holding the talk; the day of the first track holding the session.
    std::unordered_map<index_t, index_t> sessionOfTalk, dayOfSession;
    index_t SessionOf(index_t talk) const;
    index_t DayOf(index_t session) const; // 0: on no day
};
ProgrammePlaces GetProgrammePlaces(const ConferenceDB& db);
