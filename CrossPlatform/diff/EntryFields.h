#pragma once

// The fields of every kind of entry, as typed values with an organizer's name: what the diff compares and the
// merge combines one by one. Each concrete entry class (by its class tag) lists its fields; a field can be read
// as a value, compared, and written into a copy of the entry.

#include "Building.h"
#include "Indexable.h"

#include <string>
#include <vector>

class ConferenceDB;

// The nine tables in file order.
enum class TableId { Days, Tracks, Talks, Publications, People, Affiliations, Sessions, Rooms, Buildings };
constexpr int kTableCount = 9;
constexpr TableId kAllTables[kTableCount] = {TableId::Days,         TableId::Tracks, TableId::Talks,
                                             TableId::Publications, TableId::People, TableId::Affiliations,
                                             TableId::Sessions,     TableId::Rooms,  TableId::Buildings};

const char* TableName(TableId t); // "sessions", as the tool's check prints it
const char* EntryWord(TableId t); // "Session"

enum class FieldKind { Text, Number, Time, Flag, Real, Reference, ReferenceList, Floorplans };

// One field's value; which members count is given by the kind.
struct DiffValue
{
    FieldKind kind = FieldKind::Text;
    std::string text;
    long long number = 0; // Number, Time (minutes after midnight), Flag (0/1), Reference (an index, 0: none)
    double real = 0;
    std::vector<index_t> refs;
    std::vector<Floorplan> floorplans;

    bool operator==(const DiffValue& o) const;
};

struct FieldSpec
{
    const char* name; // "start", "speakers"
    FieldKind kind;
    TableId target; // the table a Reference or ReferenceList points into
    DiffValue (*get)(const Indexable&);
    bool (*equal)(const Indexable&, const Indexable&);
    void (*set)(Indexable&, const DiffValue&);
};

// One concrete class of entry: its tag, its fields, and what the generic code needs to copy and write it.
struct EntryClass
{
    std::string tag;
    TableId table;
    std::vector<FieldSpec> fields;
    Indexable* (*clone)(const Indexable&);
    void (*serialize)(std::string&, const Indexable&); // tag and record, as the table's factory writes them

    const FieldSpec* Find(const std::string& field) const;
};

// One table of a database seen generically: its entries in table order with their classes, and its counter.
struct TableEntries
{
    TableId table;
    unsigned int counter = 0;
    std::vector<const Indexable*> entries;
    std::vector<const EntryClass*> classes; // per position
};
TableEntries GetTableEntries(const ConferenceDB& db, TableId t);

// The general fields of the database, in the same terms (an entry without index).
struct GeneralField
{
    const char* name;
    FieldKind kind;
    DiffValue (*get)(const ConferenceDB&);
    void (*set)(ConferenceDB&, const DiffValue&);
};
const std::vector<GeneralField>& GeneralFields();

// How an organizer knows the entry: a title, a name, a date, a room with its building.
std::string EntryDisplayName(const ConferenceDB& db, TableId t, const Indexable& e);
std::string EntryDisplayName(const ConferenceDB& db, TableId t, index_t i); // "#12" when it does not resolve
// A value in words: 'text', 09:30, yes, 'Jane Doe', 'A', 'B'; references by their display names in `db`.
std::string ValueText(const ConferenceDB& db, const DiffValue& v, TableId target);
// "09:30".
std::string TimeText(long long minutes);
// Whether 0 is allowed in a single reference of this field (a chair, a talk's paper) or the reference is required.
bool ReferenceMayBeNone(const std::string& tag, const FieldSpec& f);
