#pragma once

// Typed changes to a conference. Every change is a value that knows what it replaces, so that applying it to a
// database that no longer holds that state is refused, and so that its inverse is exact: applying a batch and
// then the batch ConferenceDB::Apply returned gives back the same saved bytes.
//
// Kinds:
// - FieldChange: one plain field of one entry (or of the general part of the conference), before and after.
// - ListChange: one ordered list of references of one entry (authors, speakers, members, a track's sessions, a
//   day's tracks), before and after.
// - EntryChange: an entry added at or removed from a position of its table, with its whole record.
// - CounterChange: a table's index counter (an added entry moves it; undoing the addition moves it back).
//
// A ChangeBatch is one user action: its changes in order, and a label naming what it does to which entry
// ("change of start of session 'Morning Papers'").

#include "Building.h"
#include "Indexable.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class ConferenceDB;

enum class EntryTable : unsigned char
{
    General, // the conference's own fields; its one "entry" has index 0
    Days,
    Tracks,
    Talks,
    Publications,
    People,
    Affiliations,
    Sessions,
    Rooms,
    Buildings,
};
constexpr int kEntryTableCount = 10;

// The table's name in the file ("days", "people", ...; "general" for the conference's own fields).
const char* TableName(EntryTable table);
// What one entry of the table is called in labels ("day", "person", ...; "conference").
const char* EntryKindName(EntryTable table);

// Every field a change can address. Lists of references are fields too, changed by ListChange.
enum class EntryField : unsigned char
{
    ConferenceVersion,
    ConferenceName,
    ConferenceShortName,
    ConferenceContactEmail,
    ConferenceWebpageURL,
    ConferenceNewsURL,
    ConferenceTwitterTag,
    ConferenceSessionMails,
    DayDay,
    DayMonth,
    DayYear,
    DayTracks,
    TrackName,
    TrackSessions,
    TalkTitle,
    TalkSpeakers,
    TalkStart,
    TalkEnd,
    TalkPaper,    // paper talks
    TalkAbstract, // invited talks
    PublicationTitle,
    PublicationAbstract,
    PublicationAuthors,
    PublicationURL,
    PublicationPreviewURL,
    PublicationPdfURL,
    PersonFirstName,
    PersonMiddleName,
    PersonLastName,
    PersonEmail,
    PersonTwitterID,
    PersonPictureURL,
    PersonWebpageURL,
    PersonAffiliations,
    AffiliationName,
    AffiliationAddress,
    SessionTitle,
    SessionURL,
    SessionStart,
    SessionEnd,
    SessionChair,
    SessionChairAcceptsMail,
    SessionType,
    SessionRooms,
    SessionTalks,      // paper sessions, keynotes, tutorials
    SessionPosters,    // poster sessions
    SessionCapstone,   // keynotes
    SessionAbstract,   // organized sessions, tutorials, panels
    SessionOrganizers, // the same
    SessionPanelists,  // panels
    RoomName,
    RoomFloor,
    RoomBuilding,
    RoomMapX,
    RoomMapY,
    BuildingName,
    BuildingLatitude,
    BuildingLongitude,
    BuildingFloorplans,
};

EntryTable TableOf(EntryField field);
// The field as labels name it ("start", "first name", ...).
const char* FieldName(EntryField field);
// Whether the field is an ordered list of references (changed by ListChange, not FieldChange).
bool IsListField(EntryField field);
// The fields of a table, in record order (all classes of the table; an entry has those of its class).
std::vector<EntryField> FieldsOf(EntryTable table);

using FieldValue =
    std::variant<std::string, int, unsigned int, unsigned long, bool, float, double, std::vector<Floorplan>>;
using IndexList = std::vector<index_t>;

struct FieldChange
{
    EntryField field;
    index_t index = 0; // 0 for the conference's own fields
    FieldValue before;
    FieldValue after;
};

struct ListChange
{
    EntryField field;
    index_t index = 0;
    IndexList before;
    IndexList after;
};

struct EntryChange
{
    EntryTable table;
    bool add = true;   // false: a removal
    index_t index = 0; // the entry's index, also held in its record
    size_t pos = 0;    // its position in the table: where it goes (add) or where it is (remove)
    std::string record; // as its table writes it: class tag and record
};

struct CounterChange
{
    EntryTable table;
    unsigned int before = 0;
    unsigned int after = 0;
};

using Change = std::variant<FieldChange, ListChange, EntryChange, CounterChange>;

// What a batch touched, for the views: per table, the entries whose fields changed (with the fields), the entries
// added and removed. `everything`: the whole database may differ (Open, New, a restored snapshot).
struct ChangeScope
{
    struct TableScope
    {
        std::set<index_t> changed;
        std::set<EntryField> fields;
        std::set<index_t> added;
        std::set<index_t> removed;
    };
    bool everything = false;
    std::map<EntryTable, TableScope> tables;

    static ChangeScope Everything()
    {
        ChangeScope s;
        s.everything = true;
        return s;
    }
    bool Touches(EntryTable table) const { return everything || tables.count(table) != 0; }
    bool Touches(EntryField field) const;
    // Whether entries were added to or removed from the table (its rows come or go).
    bool AddsOrRemoves(EntryTable table) const;
    void Merge(const ChangeScope& other);
};

class ChangeBatch
{
public:
    ChangeBatch() = default;
    explicit ChangeBatch(std::string label) : m_Label(std::move(label)) {}

    const std::string& Label() const { return m_Label; }
    void SetLabel(std::string label) { m_Label = std::move(label); }

    const std::vector<Change>& Changes() const { return m_Changes; }
    bool Empty() const { return m_Changes.empty(); }
    size_t Size() const { return m_Changes.size(); }
    void Add(Change c) { m_Changes.push_back(std::move(c)); }
    // Appends the changes of `other` after these.
    void Append(const ChangeBatch& other);
    // The same, except that a change of the field or list the last change changed joins it (typing into one
    // field is one change from the first text to the last), and vanishes when it comes back to where it began.
    void AppendMerged(const ChangeBatch& other);

    // Every table a change of the batch touches, its counter included.
    std::set<EntryTable> Tables() const;
    // The batch that takes these changes back: each inverted, in reverse order; the same label.
    ChangeBatch Inverse() const;
    ChangeScope Scope() const;
    // The memory the batch holds, counting its strings and lists.
    size_t Bytes() const;

private:
    std::string m_Label;
    std::vector<Change> m_Changes;
};

// The value of a field of an entry (index 0 for the conference's own fields); empty when the entry does not
// exist or its class has no such field. Lists come back through GetList.
std::optional<FieldValue> GetField(const ConferenceDB& db, EntryField field, index_t index);
std::optional<IndexList> GetList(const ConferenceDB& db, EntryField field, index_t index);

// The display name of an entry in labels: a session's title, a person's name, a day's date ...
std::string EntryName(const ConferenceDB& db, EntryTable table, index_t index);
// The same for an entry known only by its record (one removed).
std::string EntryName(EntryTable table, const EntryChange& change);
// "change of start of session 'Morning Papers'"; "change of name of the conference".
std::string FieldChangeLabel(const ConferenceDB& db, EntryField field, index_t index);

// The batch that turns `from` into `to`, entry by entry (fields, lists, added and removed entries, counters); the
// second form looks at the given tables only.
ChangeBatch Difference(const ConferenceDB& from, const ConferenceDB& to);
ChangeBatch Difference(const ConferenceDB& from, const ConferenceDB& to, const std::set<EntryTable>& tables);
// Appends the bytes the file holds for one table (for General: the conference's own fields) to `out`.
void AppendTableBytes(const ConferenceDB& db, EntryTable table, std::string& out);

// Makes a batch while changing the database: each call applies one change at once and records it, so that later
// calls see the state the earlier ones left (an operation adds an entry and then lists it). Finish() hands over
// the batch; a recorder dropped or Rollback()ed without Finish takes its changes back.
class ChangeRecorder
{
public:
    explicit ChangeRecorder(ConferenceDB& db, std::string label = {});
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    ConferenceDB& DB() { return m_DB; }
    // Each returns false (and changes nothing) when the entry or field does not exist or the value is of another
    // kind; a value equal to the current one records nothing.
    bool Set(EntryField field, index_t index, FieldValue value);
    bool SetList(EntryField field, index_t index, IndexList list);
    // Adds a copy of `entry` at the end of its table with the next index; returns that index (0: refused).
    template <typename E> index_t Add(EntryTable table, const E& entry);
    // Removes the entry; references to it are the caller's to remove first.
    bool Remove(EntryTable table, index_t index);

    // Records a change the caller has just made on DB() itself (a whole-table pass that removes many entries at
    // once); it must be exactly what applying `c` would have done.
    void Adopt(Change c) { m_Batch.Add(std::move(c)); }

    bool Empty() const { return m_Batch.Empty(); }
    const ChangeBatch& Batch() const { return m_Batch; }
    void SetLabel(std::string label) { m_Batch.SetLabel(std::move(label)); }
    ChangeBatch Finish();
    void Rollback();

private:
    index_t AddRecord(EntryTable table, const std::string& taggedRecord);
    bool Record(Change c);

    ConferenceDB& m_DB;
    ChangeBatch m_Batch;
    ChangeBatch m_Undo; // the inverses, in the order made
    bool m_bDone = false;
};

// Writes an entry as its table does (class tag and record).
std::string TaggedRecord(EntryTable table, const Indexable& entry);

template <typename E> index_t ChangeRecorder::Add(EntryTable table, const E& entry)
{
    return AddRecord(table, TaggedRecord(table, entry));
}
