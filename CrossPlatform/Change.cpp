/*
 * Describes edits to a conference as small reversible changes, and applies, undoes, compares and
 * records them. A change carries the old state next to the new one, so it can be refused when the
 * database has moved on, or turned round for an undo. The static table kFields maps fields to
 * class members, and reading, writing and comparing go through it. ApplyAll runs a batch change by
 * change, then judges its references, and takes everything back if a step fails. Difference builds
 * a batch from two databases; ChangeRecorder builds one while editing a database directly and
 * rolls back unless Finish is called.
 */
#include "Change.h"

#include "ConferenceDB.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

template <typename> struct MemberTraits;
// Splits a pointer to member into its class and value type. For an inherited member the language
// gives the class that declares it, so Class may be a base of the class named in kFields.
template <typename C, typename V> struct MemberTraits<V C::*>
{
    using Class = C;
    using Value = V;
};

template <typename> struct TableTraits;
// Gives the entry class and the factory of a table type, so that the templates below need only the
// table to read and write its records.
template <typename T, typename F> struct TableTraits<IndexTable<T, F>>
{
    using Entry = T;
    using Fac = F;
};

using Getter = bool (*)(const Serializable&, FieldValue&);
using Setter = bool (*)(Serializable&, const FieldValue&);
using Lister = IndexList* (*)(Serializable&);

// One row of kFields. A value field has `get` and `set` and a null `list`; a list field has `list`
// and the other two null. IsListField and the null checks in ApplyField, ApplyList, GetField and
// GetList rest on this.
struct FieldInfo
{
    EntryField field;
    EntryTable table;
    const char* name;
    Getter get;
    Setter set;
    Lister list;
    EntryTable refers; // the table its values name (General: none)
};

// Copies member M of the entry into `out`, or returns false when the entry's class lacks it. A
// table holds entries of several classes, so the cast decides at run time: a Talk that is not a
// PaperTalk has no m_Paper.
template <auto M> bool GetMember(const Serializable& e, FieldValue& out)
{
    using T = MemberTraits<decltype(M)>;
    const auto* c = dynamic_cast<const typename T::Class*>(&e);
    if (!c)
        return false;
    // The alternative is chosen by type and not by conversion, so the member's exact type must be
    // one of FieldValue's alternatives, or this does not compile.
    out.template emplace<typename T::Value>(c->*M);
    return true;
}

// Writes only if both the entry's class and the kind of value fit; on false the entry is
// unchanged.
template <auto M> bool SetMember(Serializable& e, const FieldValue& v)
{
    using T = MemberTraits<decltype(M)>;
    auto* c = dynamic_cast<typename T::Class*>(&e);
    const auto* value = std::get_if<typename T::Value>(&v);
    if (!c || !value)
        return false;
    c->*M = *value;
    return true;
}

// The first of the classes that has the list (a session's talks live in three classes).
template <auto... M> IndexList* ListMember(Serializable& e)
{
    // The fold tries the classes from left to right and keeps the first hit. If the first cast
    // fails and the second fits, `found` becomes the list of the second class and the third is not
    // tried. An entry of none of the classes gives null. The pointer leads into the entry and is
    // valid only as long as the entry is.
    IndexList* found = nullptr;
    ((found = found ? found
                    : [&]() -> IndexList* {
                          auto* c = dynamic_cast<typename MemberTraits<decltype(M)>::Class*>(&e);
                          return c ? &(c->*M) : nullptr;
                      }()),
     ...);
    return found;
}

// Row for a single value. `refers` names a table when the value is the index of another entry;
// left at General, the value is plain data and no reference is judged.
template <auto M> constexpr FieldInfo Value(EntryField f, EntryTable t, const char* name, EntryTable refers = EntryTable::General)
{
    return {f, t, name, &GetMember<M>, &SetMember<M>, nullptr, refers};
}
template <auto... M> constexpr FieldInfo List(EntryField f, EntryTable t, const char* name, EntryTable refers)
{
    return {f, t, name, nullptr, nullptr, &ListMember<M...>, refers};
}

using F = EntryField;
using E = EntryTable;
using DB = ConferenceDB;

// Indexed by EntryField through Info, so the place of a row matters as much as its content. A new
// field takes the same place here as in the enum. The order of the rows is also the order in which
// FieldsOf lists the fields.
constexpr FieldInfo kFields[] = {
    Value<&DB::m_Version>(F::ConferenceVersion, E::General, "version"),
    Value<&DB::m_Name>(F::ConferenceName, E::General, "name"),
    Value<&DB::m_ShortName>(F::ConferenceShortName, E::General, "short name"),
    Value<&DB::m_ContactEmail>(F::ConferenceContactEmail, E::General, "contact e-mail"),
    Value<&DB::m_WebpageURL>(F::ConferenceWebpageURL, E::General, "web page URL"),
    Value<&DB::m_NewsURL>(F::ConferenceNewsURL, E::General, "news URL"),
    Value<&DB::m_TwitterTag>(F::ConferenceTwitterTag, E::General, "Twitter tag"),
    Value<&DB::m_bSessionMails>(F::ConferenceSessionMails, E::General, "session mails"),
    Value<&WorkDay::m_Day>(F::DayDay, E::Days, "day"),
    Value<&WorkDay::m_Month>(F::DayMonth, E::Days, "month"),
    Value<&WorkDay::m_Year>(F::DayYear, E::Days, "year"),
    List<&WorkDay::m_Tracks>(F::DayTracks, E::Days, "tracks", E::Tracks),
    Value<&Track::m_Name>(F::TrackName, E::Tracks, "name"),
    List<&Track::m_Sessions>(F::TrackSessions, E::Tracks, "sessions", E::Sessions),
    Value<&Talk::m_Title>(F::TalkTitle, E::Talks, "title"),
    List<&Talk::m_Speakers>(F::TalkSpeakers, E::Talks, "speakers", E::People),
    Value<&Talk::m_Start>(F::TalkStart, E::Talks, "start"),
    Value<&Talk::m_End>(F::TalkEnd, E::Talks, "end"),
    Value<&PaperTalk::m_Paper>(F::TalkPaper, E::Talks, "paper", E::Publications),
    Value<&InvitedTalk::m_Abstract>(F::TalkAbstract, E::Talks, "abstract"),
    Value<&SciWork::m_Title>(F::PublicationTitle, E::Publications, "title"),
    Value<&SciWork::m_Abstract>(F::PublicationAbstract, E::Publications, "abstract"),
    List<&SciWork::m_Authors>(F::PublicationAuthors, E::Publications, "authors", E::People),
    Value<&SciWork::m_PublicationURL>(F::PublicationURL, E::Publications, "publication URL"),
    Value<&SciWork::m_PreviewURL>(F::PublicationPreviewURL, E::Publications, "preview URL"),
    Value<&SciWork::m_PdfURL>(F::PublicationPdfURL, E::Publications, "PDF URL"),
    Value<&SciPerson::m_FirstName>(F::PersonFirstName, E::People, "first name"),
    Value<&SciPerson::m_MiddleName>(F::PersonMiddleName, E::People, "middle name"),
    Value<&SciPerson::m_LastName>(F::PersonLastName, E::People, "last name"),
    Value<&SciPerson::m_Email>(F::PersonEmail, E::People, "e-mail"),
    Value<&SciPerson::m_TwitterID>(F::PersonTwitterID, E::People, "Twitter ID"),
    Value<&SciPerson::m_PictureURL>(F::PersonPictureURL, E::People, "picture URL"),
    Value<&SciPerson::m_WebpageURL>(F::PersonWebpageURL, E::People, "web page URL"),
    List<&SciPerson::m_Affiliations>(F::PersonAffiliations, E::People, "affiliations", E::Affiliations),
    Value<&Affiliation::m_Name>(F::AffiliationName, E::Affiliations, "name"),
    Value<&Affiliation::m_Address>(F::AffiliationAddress, E::Affiliations, "address"),
    Value<&Session::m_Title>(F::SessionTitle, E::Sessions, "title"),
    Value<&Session::m_URL>(F::SessionURL, E::Sessions, "URL"),
    Value<&Session::m_Start>(F::SessionStart, E::Sessions, "start"),
    Value<&Session::m_End>(F::SessionEnd, E::Sessions, "end"),
    Value<&Session::m_Chair>(F::SessionChair, E::Sessions, "chair", E::People),
    Value<&Session::m_bChairAcceptsMail>(F::SessionChairAcceptsMail, E::Sessions, "chair's mail consent"),
    Value<&Session::m_Type>(F::SessionType, E::Sessions, "type"),
    List<&Session::m_Rooms>(F::SessionRooms, E::Sessions, "rooms", E::Rooms),
    List<&PaperSession::m_Talks, &Keynote::m_Talks, &Tutorial::m_Talks>(F::SessionTalks, E::Sessions, "talks", E::Talks),
    List<&PosterSession::m_Posters>(F::SessionPosters, E::Sessions, "posters", E::Publications),
    Value<&Keynote::m_bCapstone>(F::SessionCapstone, E::Sessions, "capstone"),
    Value<&OrganizedSession::m_Abstract>(F::SessionAbstract, E::Sessions, "abstract"),
    List<&OrganizedSession::m_Organizers>(F::SessionOrganizers, E::Sessions, "organizers", E::People),
    List<&Panel::m_Panelists>(F::SessionPanelists, E::Sessions, "panelists", E::People),
    Value<&Room::m_Name>(F::RoomName, E::Rooms, "name"),
    Value<&Room::m_Floor>(F::RoomFloor, E::Rooms, "floor"),
    Value<&Room::m_Building>(F::RoomBuilding, E::Rooms, "building", E::Buildings),
    Value<&Room::m_MapX>(F::RoomMapX, E::Rooms, "map position"),
    Value<&Room::m_MapY>(F::RoomMapY, E::Rooms, "map position"),
    Value<&Building::m_Name>(F::BuildingName, E::Buildings, "name"),
    Value<&Building::m_Latitude>(F::BuildingLatitude, E::Buildings, "latitude"),
    Value<&Building::m_Longitude>(F::BuildingLongitude, E::Buildings, "longitude"),
    Value<&Building::m_Floorplans>(F::BuildingFloorplans, E::Buildings, "floorplans"),
};

constexpr bool InFieldOrder()
{
    // Row i must hold field number i. With two rows swapped, the first of them already fails here,
    // while compiling.
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (static_cast<size_t>(kFields[i].field) != i)
            return false;
    // Ties the number of rows to the last field, so a missing or extra row at the end fails too. A
    // field placed after BuildingFloorplans has to be named here in its stead.
    return static_cast<size_t>(EntryField::BuildingFloorplans) + 1 == std::size(kFields);
}
static_assert(InFieldOrder(), "kFields follows the order of EntryField");

const FieldInfo& Info(EntryField f)
{
    // The field serves as an array index without a check, so only real enumerators may be passed.
    return kFields[static_cast<size_t>(f)];
}

// Calls `f` with the table of `t` (never General).
template <typename DBT, typename Fn> decltype(auto) OnTable(DBT& db, EntryTable t, Fn&& f)
{
    // `f` is compiled for each table, whichever one runs, and with decltype(auto) its results must
    // all have one type. Lambdas that would return different pointer types therefore spell out
    // their return type.
    switch (t) {
    case EntryTable::Days:
        return f(db.m_Days);
    case EntryTable::Tracks:
        return f(db.m_Tracks);
    case EntryTable::Talks:
        return f(db.m_Talks);
    case EntryTable::Publications:
        return f(db.m_Publications);
    case EntryTable::People:
        return f(db.m_People);
    case EntryTable::Affiliations:
        return f(db.m_Affiliations);
    case EntryTable::Sessions:
        return f(db.m_Sessions);
    case EntryTable::Rooms:
        return f(db.m_Rooms);
    case EntryTable::General:
    case EntryTable::Buildings:
        break;
    }
    // The last table is handled after the switch so that each path ends in a return. The switch
    // has no default, which lets a compiler warn about a new table without a case.
    PLENARA_ASSERT(t == EntryTable::Buildings);
    return f(db.m_Buildings);
}

Serializable* FindEntry(ConferenceDB& db, EntryTable t, index_t index)
{
    // The conference counts as the one entry of General, with index 0, so its own fields take the
    // same path as those of a table entry.
    if (t == EntryTable::General)
        return index == 0 ? &db : nullptr;
    return OnTable(db, t, [index](auto& table) -> Serializable* { return table.GetEntryByIndex(index); });
}

// Fields of entries are read through the same accessors as they are written.
Serializable& Mutable(const Serializable& e)
{
    // FieldDifference needs this to reach the lists of const entries, as a Lister takes a
    // non-const one; it only reads them.
    return const_cast<Serializable&>(e);
}

bool Exists(ConferenceDB& db, EntryTable t, index_t index)
{
    return FindEntry(db, t, index) != nullptr;
}

// A changed reference names an existing entry (0 stays allowed where the field means "none"); references that
// were there before are not judged again.
bool NewReferencesResolve(ConferenceDB& db, const FieldInfo& info, const FieldValue& before, const FieldValue& after)
{
    if (info.refers == EntryTable::General || before == after)
        return true;
    // A single field with a `refers` table must hold an unsigned int, or std::get throws. A new
    // chair 14 has to be found among the people, while a new chair 0 passes.
    const index_t i = std::get<unsigned int>(after);
    return i == 0 || Exists(db, info.refers, i);
}

bool NewReferencesResolve(ConferenceDB& db, const FieldInfo& info, const IndexList& before, const IndexList& after)
{
    if (info.refers == EntryTable::General)
        return true;
    // Going from {3, 9} to {3, 9, 12} looks up only 12. A list says "none" by being empty, so a
    // new 0 in it is refused, unlike in a single field.
    for (index_t i : after)
        if (std::find(before.begin(), before.end(), i) == before.end() && (i == 0 || !Exists(db, info.refers, i)))
            return false;
    return true;
}

template <typename Table> typename TableTraits<Table>::Entry* ReadTagged(const Table&, const std::string& record)
{
    // The table argument only serves to deduce the type. The caller owns the result and has to
    // allow for null.
    MemoryInStream is(record);
    return TableTraits<Table>::Fac::Deserialize(is);
}

// Counterpart of ReadTagged. ApplyEntry, TableDifference and FieldDifference compare entries by
// this text, so two entries with the same text count as the same state.
template <typename Table> std::string WriteTagged(const Table&, const typename TableTraits<Table>::Entry* e)
{
    std::string s;
    TableTraits<Table>::Fac::Serialize(s, e);
    return s;
}

// Values are equal when the file would hold the same text for them (a float read back may differ in its last
// bits from the one written, yet gives the same bytes).
bool SameValue(const FieldValue& a, const FieldValue& b)
{
    // Besides telling kinds apart, this keeps the std::get calls below from throwing, since `b`
    // then holds the same alternative as `a`.
    if (a.index() != b.index())
        return false;
    if (const auto* fa = std::get_if<float>(&a))
        return Serializable::FormatValue(*fa) == Serializable::FormatValue(std::get<float>(b));
    if (const auto* da = std::get_if<double>(&a))
        return Serializable::FormatValue(*da) == Serializable::FormatValue(std::get<double>(b));
    // Floorplans are compared member by member because the pin size goes by its text too. A member
    // added to Floorplan needs a place in this condition, or a change to it goes unseen here.
    if (const auto* pa = std::get_if<std::vector<Floorplan>>(&a)) {
        const auto& pb = std::get<std::vector<Floorplan>>(b);
        if (pa->size() != pb.size())
            return false;
        for (size_t i = 0; i < pa->size(); ++i)
            if ((*pa)[i].m_FloorName != pb[i].m_FloorName || (*pa)[i].m_ImageFile != pb[i].m_ImageFile ||
                Serializable::FormatValue((*pa)[i].m_PinSize) != Serializable::FormatValue(pb[i].m_PinSize))
                return false;
        return true;
    }
    return a == b;
}

// Names an entry for messages: index 12 in Talks gives "talk 12".
std::string Where(EntryTable t, index_t index)
{
    return std::string(EntryKindName(t)) + " " + std::to_string(index);
}

bool ApplyField(ConferenceDB& db, const FieldChange& c, std::string& why)
{
    const FieldInfo& info = Info(c.field);
    Serializable* e = FindEntry(db, info.table, c.index);
    if (!e) {
        why = "there is no " + Where(info.table, c.index);
        return false;
    }
    FieldValue current;
    // A null `get` means that a list field came in as a FieldChange; a false result means that the
    // entry's class has no such member.
    if (!info.get || !info.get(*e, current)) {
        why = Where(info.table, c.index) + " has no " + info.name;
        return false;
    }
    // The change fits only the state it was made for. If it turns "A" into "B" and the title now
    // reads "C", it is refused and "C" is not overwritten.
    if (!SameValue(current, c.before)) {
        why = "the " + std::string(info.name) + " of " + Where(info.table, c.index) + " is no longer what it was";
        return false;
    }
    // The kinds of old and new value are compared before `set` runs, so nothing has been written
    // when this fails.
    if (c.after.index() != c.before.index() || !info.set(*e, c.after)) {
        why = "the new " + std::string(info.name) + " of " + Where(info.table, c.index) + " is of another kind";
        return false;
    }
    return true;
}

bool ApplyList(ConferenceDB& db, const ListChange& c, std::string& why)
{
    const FieldInfo& info = Info(c.field);
    Serializable* e = FindEntry(db, info.table, c.index);
    IndexList* list = (e && info.list) ? info.list(*e) : nullptr;
    if (!list) {
        why = e ? Where(info.table, c.index) + " has no " + info.name : "there is no " + Where(info.table, c.index);
        return false;
    }
    // Order counts: the same indices in another sequence are a different list, and the change is
    // refused.
    if (*list != c.before) {
        why = "the " + std::string(info.name) + " of " + Where(info.table, c.index) + " are no longer what they were";
        return false;
    }
    *list = c.after;
    return true;
}

// Adds or removes one entry at a given position. A removal needs index, position and the whole
// record to match, since its inverse builds the entry again from just these.
bool ApplyEntry(ConferenceDB& db, const EntryChange& c, std::string& why)
{
    if (c.table == EntryTable::General) {
        why = "the conference itself is neither added nor removed";
        return false;
    }
    return OnTable(db, c.table, [&](auto& table) {
        if (!c.add) {
            if (c.pos >= table.GetEntryCount() || table.GetEntryByPos(c.pos)->GetIndex() != c.index) {
                why = "there is no " + Where(c.table, c.index) + " at position " + std::to_string(c.pos);
                return false;
            }
            if (WriteTagged(table, table.GetEntryByPos(c.pos)) != c.record) {
                why = "the " + Where(c.table, c.index) + " is no longer what it was";
                return false;
            }
            table.RemoveAt(c.pos);
            return true;
        }
        // Index 0 means "none" in a single reference, so no added entry may carry it.
        if (c.index == 0 || table.GetEntryByIndex(c.index)) {
            why = "the " + Where(c.table, c.index) + " exists already";
            return false;
        }
        // A position equal to the count is allowed and appends: with 3 entries an addition takes 0
        // to 3, a removal 0 to 2.
        if (c.pos > table.GetEntryCount()) {
            why = "position " + std::to_string(c.pos) + " is beyond the " + TableName(c.table);
            return false;
        }
        auto* e = ReadTagged(table, c.record);
        // The index stands both in the change and in the record. If they differed, later changes
        // in the batch would miss the entry. A refused entry is deleted here, as no table holds it
        // yet; deleting null does nothing.
        if (!e || e->GetIndex() != c.index) {
            delete e;
            why = "the record of " + Where(c.table, c.index) + " does not fit";
            return false;
        }
        table.InsertAt(c.pos, e);
        return true;
    });
}

bool ApplyCounter(ConferenceDB& db, const CounterChange& c, std::string& why)
{
    if (c.table == EntryTable::General) {
        why = "the conference has no counter";
        return false;
    }
    return OnTable(db, c.table, [&](auto& table) {
        if (table.GetGenerator().GetLast() != c.before) {
            why = std::string("the counter of the ") + TableName(c.table) + " is no longer what it was";
            return false;
        }
        // With indices 3 and 8 in use, a change from 10 to 8 passes and one from 10 to 7 is
        // refused. A batch therefore has to remove entries before it lowers the counter beneath
        // them.
        for (const auto* e : table.Entries()) {
            if (e->GetIndex() > c.after) {
                why = std::string("the counter of the ") + TableName(c.table) + " would fall below an index in use";
                return false;
            }
        }
        table.SetCounter(c.after);
        return true;
    });
}

// Picks the handler by the kind of change. The handlers alter the database only once their checks
// have passed, and ApplyAll and Record depend on that: they undo only changes that returned true
// here.
bool ApplyOne(ConferenceDB& db, const Change& c, std::string& why)
{
    return std::visit(
        [&](const auto& change) {
            using T = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<T, FieldChange>)
                return ApplyField(db, change, why);
            else if constexpr (std::is_same_v<T, ListChange>)
                return ApplyList(db, change, why);
            else if constexpr (std::is_same_v<T, EntryChange>)
                return ApplyEntry(db, change, why);
            else
                return ApplyCounter(db, change, why);
        },
        c);
}

// The references a change brings in name existing entries, judged once the whole batch is in (a batch may add
// an entry after the change that lists it); references that were there before are not judged again.
bool ReferencesResolve(ConferenceDB& db, const Change& c, std::string& why)
{
    if (const auto* f = std::get_if<FieldChange>(&c)) {
        if (NewReferencesResolve(db, Info(f->field), f->before, f->after))
            return true;
        why = "the new " + std::string(FieldName(f->field)) + " of " + Where(TableOf(f->field), f->index) +
              " names no entry";
        return false;
    }
    if (const auto* l = std::get_if<ListChange>(&c)) {
        if (NewReferencesResolve(db, Info(l->field), l->before, l->after))
            return true;
        why = "the new " + std::string(FieldName(l->field)) + " of " + Where(TableOf(l->field), l->index) +
              " name no entry";
        return false;
    }
    if (const auto* e = std::get_if<EntryChange>(&c); e && e->add) {
        // An entry that the same batch removes again is gone by now, which leaves nothing to
        // judge.
        const auto* entry = dynamic_cast<const Indexable*>(FindEntry(db, e->table, e->index));
        if (!entry || entry->Validate(&db))
            return true;
        why = "the added " + Where(e->table, e->index) + " names no entry";
        return false;
    }
    // Removals and counters bring in no references. A removal does not look for entries that still
    // name the removed one.
    return true;
}

Change Invert(const Change& c)
{
    return std::visit(
        [](const auto& change) -> Change {
            using T = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<T, EntryChange>) {
                // Index, position and record describe the entry in both directions, so only the
                // flag flips: removing 7 at position 2 becomes adding 7 at position 2 from the
                // same record.
                EntryChange inverse = change;
                inverse.add = !change.add;
                return inverse;
            } else {
                // Field, list and counter changes share the names `before` and `after`, so one
                // branch serves them. A new kind of change without these would not compile here.
                T inverse = change;
                std::swap(inverse.before, inverse.after);
                return inverse;
            }
        },
        c);
}

size_t HeapBytes(const std::string& s)
{
    // An estimate. Widely used standard libraries keep strings of up to 15 characters inside the
    // object, where sizeof already counts them; a longer one takes its capacity plus the
    // terminating zero, so a capacity of 31 counts as 32 bytes.
    return s.capacity() > 15 ? s.capacity() + 1 : 0;
}

size_t HeapBytes(const FieldValue& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return HeapBytes(*s);
    if (const auto* plans = std::get_if<std::vector<Floorplan>>(&v)) {
        // The Floorplan objects are the vector's own heap block; the strings inside them may have
        // further blocks, which the loop adds.
        size_t bytes = plans->capacity() * sizeof(Floorplan);
        for (const Floorplan& f : *plans)
            bytes += HeapBytes(f.m_FloorName) + HeapBytes(f.m_ImageFile);
        return bytes;
    }
    return 0;
}

// Entries of two states of one table: the fields that differ, or nothing when fields cannot say it (the class
// differs, or a part of the record no field covers), so that the entry is replaced as a whole.
template <typename Table>
std::optional<std::vector<Change>> FieldDifference(const Table& table, EntryTable t,
                                                   const typename TableTraits<Table>::Entry& a,
                                                   const typename TableTraits<Table>::Entry& b,
                                                   const std::string& bRecord)
{
    if (a.GetClassNameViaObject() != b.GetClassNameViaObject())
        return std::nullopt;
    std::vector<Change> changes;
    // `check` starts as a copy of `a`, made by way of its record, and takes over each difference
    // found. If it ends with the same record as `b`, the field changes say everything; if not,
    // some part of the record has no field.
    auto* check = ReadTagged(table, WriteTagged(table, &a));
    PLENARA_ASSERT(check);
    for (EntryField f : FieldsOf(t)) {
        const FieldInfo& info = Info(f);
        if (info.list) {
            IndexList* la = info.list(Mutable(a));
            IndexList* lb = info.list(Mutable(b));
            if (la && lb && *la != *lb) {
                changes.push_back(ListChange{f, a.GetIndex(), *la, *lb});
                *info.list(*check) = *lb;
            }
        } else {
            FieldValue va, vb;
            if (info.get(a, va) && info.get(b, vb) && !SameValue(va, vb)) {
                // `set` has to come before the push, because the change moves `vb` away.
                info.set(*check, vb);
                changes.push_back(FieldChange{f, a.GetIndex(), std::move(va), std::move(vb)});
            }
        }
    }
    const bool complete = WriteTagged(table, check) == bRecord;
    delete check;
    if (!complete)
        return std::nullopt;
    return changes;
}

// Adds the counter, removals and additions of one table to `out`, and its field changes to `fields`: these go
// after every table's entries are in place (the references they bring in are judged at the end anyway).
template <typename Table>
void TableDifference(EntryTable t, const Table& a, const Table& b, ChangeBatch& out, std::vector<Change>& allFields)
{
    const unsigned int counterA = a.GetGenerator().GetLast(), counterB = b.GetGenerator().GetLast();
    // A raised counter first and a lowered one after the removals, so that it never lies below an index in use.
    if (counterB > counterA)
        out.Add(CounterChange{t, counterA, counterB});

    const auto& ea = a.Entries();
    const auto& eb = b.Entries();
    // Marks the entries that stay in place. Whatever is unmarked at the end is removed if it is in
    // `a` and added if it is in `b`, so an entry that is unmarked on both sides is replaced.
    std::vector<bool> keptA(ea.size(), false), keptB(eb.size(), false);
    std::vector<Change> fields;
    // Entries in both, in the order of `a`; their order in `b` must agree, or they are all replaced.
    size_t lastPosB = 0;
    bool ordered = true;
    std::string ra, rb;
    for (size_t p = 0; p < ea.size() && ordered; ++p) {
        // The index, not the position, decides which entries belong together.
        const size_t q = b.GetPosOfIndex(ea[p]->GetIndex());
        if (q == Table::npos)
            continue;
        // For a = [1, 2] and b = [2, 1], entry 1 is found at position 1 and entry 2 at 0, which
        // lies before it. No removals and additions around two kept entries can swap them, so the
        // whole table is replaced.
        if (q < lastPosB) {
            ordered = false;
            break;
        }
        lastPosB = q;
        ra.clear();
        rb.clear();
        TableTraits<Table>::Fac::Serialize(ra, ea[p]);
        TableTraits<Table>::Fac::Serialize(rb, eb[q]);
        // Equal records need no field changes, which spares unchanged entries the costlier
        // comparison field by field.
        if (ra != rb) {
            // Without an answer both marks stay false, so this one entry is removed and added
            // again while the others keep their field changes.
            auto diff = FieldDifference(a, t, *ea[p], *eb[q], rb);
            if (!diff)
                continue;
            for (Change& c : *diff)
                fields.push_back(std::move(c));
        }
        keptA[p] = keptB[q] = true;
    }
    // The field changes found so far must go as well. The entries are added again from the records
    // of `b`, which hold the new values, so a change expecting the old ones would be refused.
    if (!ordered) {
        keptA.assign(ea.size(), false);
        keptB.assign(eb.size(), false);
        fields.clear();
    }
    for (Change& c : fields)
        allFields.push_back(std::move(c));
    // From the back, so that a removal does not shift the positions still to come: to remove
    // positions 1 and 3, 3 goes first, and both keep the number they have in `a`.
    for (size_t p = ea.size(); p-- > 0;)
        if (!keptA[p])
            out.Add(EntryChange{t, false, ea[p]->GetIndex(), p, WriteTagged(a, ea[p])});
    // From the front, so that each addition lands at its final place. For a = [5, 7, 9] and b =
    // [5, 8, 9], removing 7 leaves [5, 9], and 8 goes in at position 1.
    for (size_t q = 0; q < eb.size(); ++q)
        if (!keptB[q])
            out.Add(EntryChange{t, true, eb[q]->GetIndex(), q, WriteTagged(b, eb[q])});
    if (counterB < counterA)
        out.Add(CounterChange{t, counterA, counterB});
}

} // namespace

const char* TableName(EntryTable table)
{
    // Plural names for messages about a whole table, in the order of EntryTable. A new table needs
    // its name at the same place; with too few names the rest of the array would be null.
    static constexpr std::array<const char*, kEntryTableCount> names = {
        "general", "days", "tracks", "talks", "publications", "people", "affiliations", "sessions", "rooms", "buildings"};
    return names[static_cast<size_t>(table)];
}

const char* EntryKindName(EntryTable table)
{
    // Singular names for messages about one entry, in the same order as in TableName.
    static constexpr std::array<const char*, kEntryTableCount> names = {
        "conference", "day", "track", "talk", "publication", "person", "affiliation", "session", "room", "building"};
    return names[static_cast<size_t>(table)];
}

EntryTable TableOf(EntryField field)
{
    return Info(field).table;
}

const char* FieldName(EntryField field)
{
    return Info(field).name;
}

bool IsListField(EntryField field)
{
    return Info(field).list != nullptr;
}

// Lists single values and lists alike, in the order of kFields.
std::vector<EntryField> FieldsOf(EntryTable table)
{
    std::vector<EntryField> fields;
    for (const FieldInfo& info : kFields)
        if (info.table == table)
            fields.push_back(info.field);
    return fields;
}

// An added or removed entry brings or takes its fields with it, so it touches each field of its
// table even when `fields` does not name one. With `everything` set, the tables are not consulted.
bool ChangeScope::Touches(EntryField field) const
{
    if (everything)
        return true;
    auto it = tables.find(TableOf(field));
    return it != tables.end() && (it->second.fields.count(field) || !it->second.added.empty() ||
                                  !it->second.removed.empty());
}

bool ChangeScope::AddsOrRemoves(EntryTable table) const
{
    if (everything)
        return true;
    auto it = tables.find(table);
    return it != tables.end() && (!it->second.added.empty() || !it->second.removed.empty());
}

// Joins by plain union. An index removed in one scope and added in the other then stands in both
// sets, whereas Scope on one joined batch would count it as changed.
void ChangeScope::Merge(const ChangeScope& other)
{
    everything = everything || other.everything;
    for (const auto& [table, scope] : other.tables) {
        TableScope& mine = tables[table];
        mine.changed.insert(scope.changed.begin(), scope.changed.end());
        mine.fields.insert(scope.fields.begin(), scope.fields.end());
        mine.added.insert(scope.added.begin(), scope.added.end());
        mine.removed.insert(scope.removed.begin(), scope.removed.end());
    }
}

void ChangeBatch::Append(const ChangeBatch& other)
{
    m_Changes.insert(m_Changes.end(), other.m_Changes.begin(), other.m_Changes.end());
}

// Folds a follow-up edit into the last change, so that a run of edits to one field stays one
// change. "A" to "B" and then "B" to "C" becomes "A" to "C"; a further "C" to "A" leaves nothing,
// and the change is dropped. Only the last change is a candidate, so the order among different
// fields is kept.
void ChangeBatch::AppendMerged(const ChangeBatch& other)
{
    for (const Change& c : other.m_Changes) {
        Change* last = m_Changes.empty() ? nullptr : &m_Changes.back();
        auto* lf = last ? std::get_if<FieldChange>(last) : nullptr;
        auto* ll = last ? std::get_if<ListChange>(last) : nullptr;
        const auto* cf = std::get_if<FieldChange>(&c);
        const auto* cl = std::get_if<ListChange>(&c);
        // The old end has to be the new start. Otherwise the two do not follow on from each other,
        // and both are kept.
        if (lf && cf && lf->field == cf->field && lf->index == cf->index && SameValue(lf->after, cf->before)) {
            lf->after = cf->after;
            if (SameValue(lf->before, lf->after))
                m_Changes.pop_back();
        } else if (ll && cl && ll->field == cl->field && ll->index == cl->index && ll->after == cl->before) {
            ll->after = cl->after;
            if (ll->before == ll->after)
                m_Changes.pop_back();
        } else {
            m_Changes.push_back(c);
        }
    }
}

std::set<EntryTable> ChangeBatch::Tables() const
{
    std::set<EntryTable> tables;
    for (const Change& c : m_Changes)
        std::visit(
            [&](const auto& change) {
                // Field and list changes take their table from the field; entry and counter
                // changes name it themselves. Unlike Scope, this also reports a table of which
                // only the counter moved.
                if constexpr (requires { change.field; })
                    tables.insert(TableOf(change.field));
                else
                    tables.insert(change.table);
            },
            c);
    return tables;
}

// Turns each change round and reverses the order, as later changes build on earlier ones. Counter
// 12 to 13 and "add 13" become "remove 13" and counter 13 to 12; in the other order ApplyCounter
// would refuse, with 13 still in use. The label is kept.
ChangeBatch ChangeBatch::Inverse() const
{
    ChangeBatch inverse(m_Label);
    inverse.m_Changes.reserve(m_Changes.size());
    for (auto it = m_Changes.rbegin(); it != m_Changes.rend(); ++it)
        inverse.m_Changes.push_back(Invert(*it));
    return inverse;
}

// Sums up the net effect of the batch per table. Counter changes leave no trace, so a batch of
// nothing else gives an empty scope.
ChangeScope ChangeBatch::Scope() const
{
    ChangeScope scope;
    for (const Change& c : m_Changes) {
        if (const auto* f = std::get_if<FieldChange>(&c)) {
            auto& t = scope.tables[TableOf(f->field)];
            t.changed.insert(f->index);
            t.fields.insert(f->field);
        } else if (const auto* l = std::get_if<ListChange>(&c)) {
            auto& t = scope.tables[TableOf(l->field)];
            t.changed.insert(l->index);
            t.fields.insert(l->field);
        } else if (const auto* e = std::get_if<EntryChange>(&c)) {
            auto& t = scope.tables[e->table];
            // An entry removed and added again in one batch is a changed entry.
            if (e->add) {
                if (t.removed.erase(e->index))
                    t.changed.insert(e->index);
                else
                    t.added.insert(e->index);
            } else if (!t.added.erase(e->index)) {
                // An entry added earlier in the batch and removed now cancels out and is listed
                // under neither.
                t.removed.insert(e->index);
            }
        }
    }
    return scope;
}

// Estimates the memory the batch takes. The slots of m_Changes cover the fixed part of each
// change, so the loop adds only the heap memory behind it; a counter change has none.
size_t ChangeBatch::Bytes() const
{
    size_t bytes = sizeof(*this) + HeapBytes(m_Label) + m_Changes.capacity() * sizeof(Change);
    for (const Change& c : m_Changes) {
        if (const auto* f = std::get_if<FieldChange>(&c))
            bytes += HeapBytes(f->before) + HeapBytes(f->after);
        else if (const auto* l = std::get_if<ListChange>(&c))
            bytes += (l->before.capacity() + l->after.capacity()) * sizeof(index_t);
        else if (const auto* e = std::get_if<EntryChange>(&c))
            bytes += HeapBytes(e->record);
    }
    return bytes;
}

namespace {

// Applies the batch as a whole or leaves the database as it was. References are judged against the
// state after the last change. `why` may be null and is written only on failure.
bool ApplyAll(ConferenceDB& db, const ChangeBatch& batch, bool checkReferences, std::string* why)
{
    const std::vector<Change>& changes = batch.Changes();
    std::string reason;
    size_t applied = 0;
    while (applied < changes.size() && ApplyOne(db, changes[applied], reason))
        ++applied;
    bool ok = applied == changes.size();
    for (size_t i = 0; ok && checkReferences && i < changes.size(); ++i)
        ok = ReferencesResolve(db, changes[i], reason);
    if (ok)
        return true;
    // Nothing of a refused batch stays: what was applied goes back, newest first.
    for (size_t j = applied; j-- > 0;) {
        // A failed change has altered nothing, so the undo starts with the one before it: if the
        // third of five fails, `applied` is 2, and changes 1 and 0 are turned back. After a failed
        // reference check it is the whole batch.
        std::string ignored;
        const bool undone = ApplyOne(db, Invert(changes[j]), ignored);
        PLENARA_ASSERT(undone);
    }
    if (why)
        *why = reason;
    return false;
}

} // namespace

// The returned batch leads back to the state before. Applying that one returns a batch that
// repeats the edit, so undo and redo are the same call.
std::optional<ChangeBatch> ConferenceDB::Apply(const ChangeBatch& batch, std::string* why)
{
    if (!ApplyAll(*this, batch, true, why))
        return std::nullopt;
    return batch.Inverse();
}

// Takes the same steps as Apply and undoes them the same way on failure, but does not judge
// references, so a batch also fits a database that lacks the entries it names.
bool ConferenceDB::Follow(const ChangeBatch& batch)
{
    return ApplyAll(*this, batch, false, nullptr);
}

std::optional<FieldValue> GetField(const ConferenceDB& db, EntryField field, index_t index)
{
    const FieldInfo& info = Info(field);
    // FindEntry takes a non-const database; the cast serves the lookup, and the entry is only
    // read.
    const Serializable* e = FindEntry(const_cast<ConferenceDB&>(db), info.table, index);
    FieldValue v;
    // Nothing comes back for an unknown index, for a list field, or for an entry whose class lacks
    // the field.
    if (!e || !info.get || !info.get(*e, v))
        return std::nullopt;
    return v;
}

std::optional<IndexList> GetList(const ConferenceDB& db, EntryField field, index_t index)
{
    const FieldInfo& info = Info(field);
    Serializable* e = FindEntry(const_cast<ConferenceDB&>(db), info.table, index);
    const IndexList* list = (e && info.list) ? info.list(*e) : nullptr;
    if (!list)
        return std::nullopt;
    // A copy, so the result stays valid when the entry changes or goes.
    return *list;
}

std::string EntryName(const ConferenceDB& db, EntryTable table, index_t index)
{
    const Serializable* e = FindEntry(const_cast<ConferenceDB&>(db), table, index);
    // An entry that is not there can still be named, by its number.
    if (!e)
        return std::to_string(index);
    switch (table) {
    case EntryTable::General:
        return db.m_Name;
    case EntryTable::Days: {
        // The static casts rest on FindEntry having looked in the table of the same case, so the
        // entry is of that class or derived from it.
        const auto* d = static_cast<const WorkDay*>(e);
        // Single digits are padded: year 2024, month 3 and day 7 give 2024-03-07.
        return std::to_string(d->m_Year) + "-" + (d->m_Month < 10 ? "0" : "") + std::to_string(d->m_Month) + "-" +
               (d->m_Day < 10 ? "0" : "") + std::to_string(d->m_Day);
    }
    case EntryTable::Tracks:
        return static_cast<const Track*>(e)->m_Name;
    case EntryTable::Talks:
        return static_cast<const Talk*>(e)->m_Title;
    case EntryTable::Publications:
        return static_cast<const SciWork*>(e)->m_Title;
    case EntryTable::People:
        return static_cast<const SciPerson*>(e)->GetDisplayName();
    case EntryTable::Affiliations:
        return static_cast<const Affiliation*>(e)->m_Name;
    case EntryTable::Sessions:
        return static_cast<const Session*>(e)->m_Title;
    case EntryTable::Rooms:
        return static_cast<const Room*>(e)->m_Name;
    case EntryTable::Buildings:
        return static_cast<const Building*>(e)->m_Name;
    }
    return std::to_string(index);
}

// Names an entry that need not be in a database any more, from its record alone: the record goes
// into a scratch database and is named there. The addition is built with position 0 whatever the
// change says, so a removal can be named too. Follow is used because the entries the record refers
// to are not in the scratch database, and Apply would judge them.
std::string EntryName(EntryTable table, const EntryChange& change)
{
    ConferenceDB scratch;
    ChangeBatch add;
    add.Add(EntryChange{table, true, change.index, 0, change.record});
    if (table == EntryTable::General || !scratch.Follow(add))
        return std::to_string(change.index);
    return EntryName(scratch, table, change.index);
}

// Gives a text such as: change of title of talk 'Opening'. The name is read from `db` at the call,
// so for a field that is itself the name it matters whether this runs before or after the change.
std::string FieldChangeLabel(const ConferenceDB& db, EntryField field, index_t index)
{
    const EntryTable t = TableOf(field);
    const std::string what = std::string("change of ") + FieldName(field) + " of ";
    if (t == EntryTable::General)
        return what + "the conference";
    return what + EntryKindName(t) + " '" + EntryName(db, t, index) + "'";
}

ChangeBatch Difference(const ConferenceDB& from, const ConferenceDB& to)
{
    std::set<EntryTable> all;
    for (int t = 0; t < kEntryTableCount; ++t)
        all.insert(static_cast<EntryTable>(t));
    return Difference(from, to, all);
}

// Gives a batch that leads from `from` to the content of `to` in the chosen tables. The
// conference's own fields come first, then the counters and entries table by table, and the field
// changes of those entries last.
ChangeBatch Difference(const ConferenceDB& from, const ConferenceDB& to, const std::set<EntryTable>& tables)
{
    ChangeBatch batch;
    std::vector<Change> fields;
    if (tables.count(EntryTable::General)) {
        for (const FieldInfo& info : kFields) {
            if (info.table != EntryTable::General)
                continue;
            FieldValue a, b;
            // The results of `get` are not checked: both objects are a ConferenceDB, and the
            // General rows are all single values. A list row in General would have a null `get`
            // here.
            info.get(from, a);
            info.get(to, b);
            if (!SameValue(a, b))
                batch.Add(FieldChange{info.field, 0, std::move(a), std::move(b)});
        }
    }
    for (EntryTable t : tables)
        if (t != EntryTable::General)
            OnTable(from, t, [&](const auto& table) {
                using Table = std::decay_t<decltype(table)>;
                // OnTable compiles the inner lambda for each table type, so the constexpr test
                // drops the assignments that do not fit. The same `t` picks the same member in
                // both databases, so `other` is set before it is used.
                const Table* other = nullptr;
                OnTable(to, t, [&](const auto& o) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(o)>, Table>)
                        other = &o;
                });
                TableDifference(t, table, *other, batch, fields);
            });
    for (Change& c : fields)
        batch.Add(std::move(c));
    return batch;
}

void AppendTableBytes(const ConferenceDB& db, EntryTable table, std::string& out)
{
    if (table != EntryTable::General) {
        OnTable(db, table, [&](const auto& t) { t.Serialize(out); });
        return;
    }
    // The conference has no table to serialize, so its fields are written one by one, the same
    // eight as in the General rows of kFields. Their order fixes the bytes, and a new General
    // field shows up in them only if it is written here as well.
    Serializable::AddSerialization(out, db.m_Version);
    for (const std::string* text :
         {&db.m_Name, &db.m_ShortName, &db.m_ContactEmail, &db.m_WebpageURL, &db.m_NewsURL, &db.m_TwitterTag})
        Serializable::AddSerialization(out, *text);
    Serializable::AddSerialization(out, db.m_bSessionMails);
}

// Does the work of WriteTagged for callers that know the table only at run time and hold the entry
// as an Indexable. The entry must belong to `table`, as a reference cast to the wrong class throws
// std::bad_cast.
std::string TaggedRecord(EntryTable table, const Indexable& entry)
{
    std::string s;
    switch (table) {
    case EntryTable::Days:
        WorkDayFac::Serialize(s, &dynamic_cast<const WorkDay&>(entry));
        break;
    case EntryTable::Tracks:
        TrackFac::Serialize(s, &dynamic_cast<const Track&>(entry));
        break;
    case EntryTable::Talks:
        TalkFac::Serialize(s, &dynamic_cast<const Talk&>(entry));
        break;
    case EntryTable::Publications:
        SciWorkFac::Serialize(s, &dynamic_cast<const SciWork&>(entry));
        break;
    case EntryTable::People:
        SciPersonFac::Serialize(s, &dynamic_cast<const SciPerson&>(entry));
        break;
    case EntryTable::Affiliations:
        AffiliationFac::Serialize(s, &dynamic_cast<const Affiliation&>(entry));
        break;
    case EntryTable::Sessions:
        SessionFac::Serialize(s, &dynamic_cast<const Session&>(entry));
        break;
    case EntryTable::Rooms:
        RoomFac::Serialize(s, &dynamic_cast<const Room&>(entry));
        break;
    case EntryTable::Buildings:
        BuildingFac::Serialize(s, &dynamic_cast<const Building&>(entry));
        break;
    case EntryTable::General:
        PLENARA_ASSERT(table != EntryTable::General);
    }
    return s;
}

// The database has to outlive the recorder, since the destructor may still roll it back.
ChangeRecorder::ChangeRecorder(ConferenceDB& db, std::string label) : m_DB(db), m_Batch(std::move(label)) {}

ChangeRecorder::~ChangeRecorder()
{
    // Leaving the scope without Finish, by an early return or an exception, takes back what was
    // recorded.
    if (!m_bDone)
        Rollback();
}

// The database changes at once and the batch follows, which keeps the two in step. References are
// judged after each change and not at the end as in Apply, so an entry has to be added before a
// change can name it.
bool ChangeRecorder::Record(Change c)
{
    std::string why;
    if (!ApplyOne(m_DB, c, why))
        return false;
    if (!ReferencesResolve(m_DB, c, why)) {
        // Only this change goes back; those recorded before it stay.
        const bool undone = ApplyOne(m_DB, Invert(c), why);
        PLENARA_ASSERT(undone);
        return false;
    }
    m_Batch.Add(std::move(c));
    return true;
}

bool ChangeRecorder::Set(EntryField field, index_t index, FieldValue value)
{
    std::optional<FieldValue> current = GetField(m_DB, field, index);
    // A value of another kind is refused here, before the database is touched.
    if (!current || current->index() != value.index())
        return false;
    // Setting the value the field already has succeeds and leaves no trace in the batch.
    if (*current == value)
        return true;
    return Record(FieldChange{field, index, std::move(*current), std::move(value)});
}

bool ChangeRecorder::SetList(EntryField field, index_t index, IndexList list)
{
    std::optional<IndexList> current = GetList(m_DB, field, index);
    if (!current)
        return false;
    if (*current == list)
        return true;
    return Record(ListChange{field, index, std::move(*current), std::move(list)});
}

// Adds an entry from its record and returns its index, or 0 on failure. It works on the table
// directly, because the index is known only after AddOwned, and notes the matching changes
// afterwards.
index_t ChangeRecorder::AddRecord(EntryTable table, const std::string& record)
{
    if (table == EntryTable::General)
        return 0;
    return OnTable(m_DB, table, [&](auto& t) -> index_t {
        const unsigned int before = t.GetGenerator().GetLast();
        auto* e = ReadTagged(t, record);
        if (!e)
            return 0;
        const index_t index = t.AddOwned(e);
        // With 0 the table has not taken the entry, so it must be deleted here; otherwise the
        // table owns it.
        if (index == 0) {
            delete e;
            return 0;
        }
        if (!e->Validate(&m_DB)) {
            // The new entry is the last one. The counter goes back as well, so that a refused
            // record does not use up an index.
            t.RemoveAt(t.GetEntryCount() - 1);
            t.SetCounter(before);
            return 0;
        }
        // Counter first and entry second, so that the inverse removes the entry before it lowers
        // the counter. The record is written from the entry as it now stands and not taken from
        // the caller, because a later removal compares it with exactly this text.
        m_Batch.Add(CounterChange{table, before, index});
        m_Batch.Add(EntryChange{table, true, index, t.GetEntryCount() - 1, WriteTagged(t, e)});
        return index;
    });
}

bool ChangeRecorder::Remove(EntryTable table, index_t index)
{
    if (table == EntryTable::General)
        return false;
    std::optional<EntryChange> c = OnTable(m_DB, table, [&](auto& t) -> std::optional<EntryChange> {
        const size_t pos = t.GetPosOfIndex(index);
        if (pos == std::decay_t<decltype(t)>::npos)
            return std::nullopt;
        // The record is taken while the entry is still there, so that an undo can bring it back at
        // the same position.
        return EntryChange{table, false, index, pos, WriteTagged(t, t.GetEntryByPos(pos))};
    });
    return c && Record(std::move(*c));
}

ChangeBatch ChangeRecorder::Finish()
{
    // From here on the destructor leaves the changes in the database, and the caller holds the
    // only record of them.
    m_bDone = true;
    return std::move(m_Batch);
}

void ChangeRecorder::Rollback()
{
    m_bDone = true;
    // Goes through Apply, so the way back passes the same checks as an undo. The batch is then
    // emptied but keeps its label.
    const bool undone = m_DB.Apply(m_Batch.Inverse()).has_value();
    PLENARA_ASSERT(undone);
    m_Batch = ChangeBatch(m_Batch.Label());
}
