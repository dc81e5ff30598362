/*
 * Describes each database class as a table of field accessors, so that diff and merge can read,
 * compare, set, copy and write entries without knowing their C++ types. Member pointers given as
 * template arguments become plain functions that move a value between an entry and a DiffValue;
 * MakeClasses lists them per class, and Classes keeps that list for the whole run. GetTableEntries
 * pairs each entry of a table with its class description, through which callers then reach the
 * fields. General conference settings get the same treatment without a class. The text functions
 * at the end turn entries and values into words, looking up referenced names in the database they
 * are given.
 */
#include "diff/EntryFields.h"

#include "ConferenceDB.h"

#include <cstdio>
#include <unordered_map>

// Compares every slot whatever the kind. That works because a getter fills the one slot its member
// type uses and leaves the others as constructed. Reals are compared exactly, without a tolerance,
// and lists with their order, so a reordered list counts as a change.
bool DiffValue::operator==(const DiffValue& o) const
{
    return kind == o.kind && text == o.text && number == o.number && real == o.real && refs == o.refs &&
           floorplans == o.floorplans;
}

const char* TableName(TableId t)
{
    // Indexed by the numeric value of TableId, so the order here must follow the enumerators; a
    // new table needs its name at the matching place, here and in EntryWord.
    static const char* const names[] = {"days",         "tracks",   "talks", "publications", "people",
                                        "affiliations", "sessions", "rooms", "buildings"};
    return names[static_cast<int>(t)];
}

const char* EntryWord(TableId t)
{
    static const char* const words[] = {"Day",         "Track",   "Talk", "Publication", "Person",
                                        "Affiliation", "Session", "Room", "Building"};
    return words[static_cast<int>(t)];
}

// Returns a pointer into this class's own field list, or null when the class has no such field.
// The merge looks up one name in the classes of all three versions and skips the field if any of
// them lacks it.
const FieldSpec* EntryClass::Find(const std::string& field) const
{
    for (const FieldSpec& f : fields)
        if (field == f.name)
            return &f;
    return nullptr;
}

namespace {

// Splits a pointer-to-member type into the class and the member's type, so that a field can be
// described by the member pointer alone. For an inherited member the class is the base that
// declares it.
template <class T> struct MemberOf;
template <class C, class M> struct MemberOf<M C::*>
{
    using Class = C;
    using Type = M;
};

// The Store overloads are chosen by the member's C++ type, not by its FieldKind: a time and a
// plain number both land in `number`. A member of a new type needs a Store and a matching Load
// that use the same slot.
void Store(DiffValue& v, const std::string& x)
{
    v.text = x;
}
void Store(DiffValue& v, int x)
{
    v.number = x;
}
void Store(DiffValue& v, bool x)
{
    v.number = x ? 1 : 0;
}
void Store(DiffValue& v, unsigned int x)
{
    v.number = x;
}
void Store(DiffValue& v, unsigned long x)
{
    v.number = static_cast<long long>(x);
}
// Widening a float to double is exact, so a value that goes through Store and Load comes back
// unchanged.
void Store(DiffValue& v, float x)
{
    v.real = x;
}
void Store(DiffValue& v, double x)
{
    v.real = x;
}
void Store(DiffValue& v, const std::vector<index_t>& x)
{
    v.refs = x;
}
void Store(DiffValue& v, const std::vector<Floorplan>& x)
{
    v.floorplans = x;
}

// The Load overloads undo Store and read only the slot for the target's type. They do not look at
// `kind`, so the value has to come from a field of the same sort; otherwise the member receives
// whatever that unused slot holds.
void Load(const DiffValue& v, std::string& x)
{
    x = v.text;
}
void Load(const DiffValue& v, int& x)
{
    x = static_cast<int>(v.number);
}
void Load(const DiffValue& v, bool& x)
{
    x = v.number != 0;
}
void Load(const DiffValue& v, unsigned int& x)
{
    x = static_cast<unsigned int>(v.number);
}
void Load(const DiffValue& v, unsigned long& x)
{
    x = static_cast<unsigned long>(v.number);
}
void Load(const DiffValue& v, float& x)
{
    x = static_cast<float>(v.real);
}
void Load(const DiffValue& v, double& x)
{
    x = v.real;
}
void Load(const DiffValue& v, std::vector<index_t>& x)
{
    x = v.refs;
}
void Load(const DiffValue& v, std::vector<Floorplan>& x)
{
    x = v.floorplans;
}

// The downcast is unchecked: the entry must be of the class that declares the member, or derived
// from it. Callers ensure this by using the fields of the entry's own class description. The
// result refers into the entry, so nothing is copied.
template <auto P> const auto& Member(const Indexable& e)
{
    return static_cast<const typename MemberOf<decltype(P)>::Class&>(e).*P;
}

template <auto P, FieldKind K> DiffValue GetField(const Indexable& e)
{
    DiffValue v;
    v.kind = K;
    Store(v, Member<P>(e));
    return v;
}

// Compares the members in place rather than through two DiffValues, which would copy strings and
// lists for each comparison.
template <auto P> bool EqualField(const Indexable& a, const Indexable& b)
{
    return Member<P>(a) == Member<P>(b);
}

template <auto P> void SetField(Indexable& e, const DiffValue& v)
{
    Load(v, static_cast<typename MemberOf<decltype(P)>::Class&>(e).*P);
}

// Each member pointer yields its own set of three functions, whose addresses go into the spec.
// `target` has a meaning only for references and reference lists; other kinds keep the default,
// which is not to be read as a link to the days table.
template <auto P, FieldKind K> FieldSpec Field(const char* name, TableId target = TableId::Days)
{
    return FieldSpec{name, K, target, &GetField<P, K>, &EqualField<P>, &SetField<P>};
}

// C must be the entry's exact class, since copying through a base would cut off the derived
// fields. The caller owns the new object; the merge puts it in a shared_ptr.
template <class C> Indexable* Clone(const Indexable& e)
{
    return new C(static_cast<const C&>(e));
}
template <class C, class Fac> void Write(std::string& s, const Indexable& e)
{
    Fac::Serialize(s, static_cast<const C*>(&e));
}

template <class C, class Fac> EntryClass Class(TableId t, std::vector<FieldSpec> fields)
{
    // A default-constructed object supplies the tag, so it is the same string that Collect later
    // gets from real entries. Each class listed must therefore be default-constructible.
    C probe;
    return EntryClass{probe.GetClassNameViaObject(), t, std::move(fields), &Clone<C>, &Write<C, Fac>};
}

using K = FieldKind;

// Takes the left list by value and extends that copy, so the shared lists in MakeClasses stay
// unchanged while several classes build on them.
std::vector<FieldSpec> operator+(std::vector<FieldSpec> a, const std::vector<FieldSpec>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Field names are also the keys by which the merge matches fields across classes. PaperSession,
// Keynote and Tutorial each declare their own m_Talks, but all call it "talks", so the list can
// still be merged when a session changes from one of these classes to another. Names must be
// unique within a class, as Find returns the first match.
std::vector<EntryClass> MakeClasses()
{
    const std::vector<FieldSpec> talk = {
        Field<&Talk::m_Title, K::Text>("title"),
        Field<&Talk::m_Speakers, K::ReferenceList>("speakers", TableId::People),
        Field<&Talk::m_Start, K::Time>("start"),
        Field<&Talk::m_End, K::Time>("end"),
    };
    const std::vector<FieldSpec> work = {
        Field<&SciWork::m_Title, K::Text>("title"),
        Field<&SciWork::m_Abstract, K::Text>("abstract"),
        Field<&SciWork::m_Authors, K::ReferenceList>("authors", TableId::People),
        Field<&SciWork::m_PublicationURL, K::Text>("publication URL"),
        Field<&SciWork::m_PreviewURL, K::Text>("preview URL"),
        Field<&SciWork::m_PdfURL, K::Text>("PDF URL"),
    };
    const std::vector<FieldSpec> session = {
        Field<&Session::m_Title, K::Text>("title"),
        Field<&Session::m_URL, K::Text>("URL"),
        Field<&Session::m_Start, K::Time>("start"),
        Field<&Session::m_End, K::Time>("end"),
        Field<&Session::m_Chair, K::Reference>("chair", TableId::People),
        Field<&Session::m_bChairAcceptsMail, K::Flag>("chair accepts mail"),
        Field<&Session::m_Type, K::Text>("type"),
        Field<&Session::m_Rooms, K::ReferenceList>("room", TableId::Rooms),
    };
    const std::vector<FieldSpec> organized = {
        Field<&OrganizedSession::m_Abstract, K::Text>("abstract"),
        Field<&OrganizedSession::m_Organizers, K::ReferenceList>("organizers", TableId::People),
    };
    return {
        Class<WorkDay, WorkDayFac>(
            TableId::Days, {Field<&WorkDay::m_Day, K::Number>("day of month"),
                            Field<&WorkDay::m_Month, K::Number>("month"), Field<&WorkDay::m_Year, K::Number>("year"),
                            Field<&WorkDay::m_Tracks, K::ReferenceList>("tracks", TableId::Tracks)}),
        Class<Track, TrackFac>(TableId::Tracks,
                               {Field<&Track::m_Name, K::Text>("name"),
                                Field<&Track::m_Sessions, K::ReferenceList>("sessions", TableId::Sessions)}),
        Class<Talk, TalkFac>(TableId::Talks, talk),
        Class<PaperTalk, TalkFac>(
            TableId::Talks,
            talk + std::vector<FieldSpec>{Field<&PaperTalk::m_Paper, K::Reference>("paper", TableId::Publications)}),
        Class<InvitedTalk, TalkFac>(
            TableId::Talks, talk + std::vector<FieldSpec>{Field<&InvitedTalk::m_Abstract, K::Text>("abstract")}),
        Class<Paper, SciWorkFac>(TableId::Publications, work),
        Class<Poster, SciWorkFac>(TableId::Publications, work),
        Class<SciPerson, SciPersonFac>(
            TableId::People,
            {Field<&SciPerson::m_FirstName, K::Text>("first name"),
             Field<&SciPerson::m_MiddleName, K::Text>("middle name"),
             Field<&SciPerson::m_LastName, K::Text>("last name"), Field<&SciPerson::m_Email, K::Text>("e-mail"),
             Field<&SciPerson::m_TwitterID, K::Text>("Twitter ID"),
             Field<&SciPerson::m_PictureURL, K::Text>("picture URL"),
             Field<&SciPerson::m_WebpageURL, K::Text>("web page"),
             Field<&SciPerson::m_Affiliations, K::ReferenceList>("affiliations", TableId::Affiliations)}),
        Class<Affiliation, AffiliationFac>(TableId::Affiliations, {Field<&Affiliation::m_Name, K::Text>("name"),
                                                                   Field<&Affiliation::m_Address, K::Text>("address")}),
        Class<Session, SessionFac>(TableId::Sessions, session),
        Class<PaperSession, SessionFac>(
            TableId::Sessions,
            session + std::vector<FieldSpec>{Field<&PaperSession::m_Talks, K::ReferenceList>("talks", TableId::Talks)}),
        Class<PosterSession, SessionFac>(
            TableId::Sessions, session + std::vector<FieldSpec>{Field<&PosterSession::m_Posters, K::ReferenceList>(
                                             "posters", TableId::Publications)}),
        Class<Keynote, SessionFac>(
            TableId::Sessions,
            session + std::vector<FieldSpec>{Field<&Keynote::m_Talks, K::ReferenceList>("talks", TableId::Talks),
                                             Field<&Keynote::m_bCapstone, K::Flag>("capstone")}),
        Class<OrganizedSession, SessionFac>(TableId::Sessions, session + organized),
        Class<Tutorial, SessionFac>(
            TableId::Sessions,
            session + organized +
                std::vector<FieldSpec>{Field<&Tutorial::m_Talks, K::ReferenceList>("talks", TableId::Talks)}),
        Class<Panel, SessionFac>(
            TableId::Sessions,
            session + organized +
                std::vector<FieldSpec>{Field<&Panel::m_Panelists, K::ReferenceList>("panelists", TableId::People)}),
        Class<Room, RoomFac>(TableId::Rooms,
                             {Field<&Room::m_Name, K::Text>("name"), Field<&Room::m_Floor, K::Number>("floor"),
                              Field<&Room::m_Building, K::Reference>("building", TableId::Buildings),
                              Field<&Room::m_MapX, K::Real>("map x"), Field<&Room::m_MapY, K::Real>("map y")}),
        Class<Building, BuildingFac>(TableId::Buildings, {Field<&Building::m_Name, K::Text>("name"),
                                                          Field<&Building::m_Latitude, K::Real>("latitude"),
                                                          Field<&Building::m_Longitude, K::Real>("longitude"),
                                                          Field<&Building::m_Floorplans, K::Floorplans>("floorplans")}),
    };
}

const std::vector<EntryClass>& Classes()
{
    // Built once, on first use, and never changed afterwards, so pointers to its elements stay
    // valid. The merge relies on this: it compares class pointers to tell whether two entries have
    // the same class.
    static const std::vector<EntryClass> classes = MakeClasses();
    return classes;
}

const EntryClass* FindClass(TableId t, const std::string& tag)
{
    for (const EntryClass& c : Classes())
        if (c.table == t && c.tag == tag)
            return &c;
    return nullptr;
}

// Fills two parallel lists, where classes[p] describes entries[p], in the table's own order. The
// entries are pointers into the database, which must outlive the result. The counter is the last
// index the table's generator gave out, above which the merge numbers new entries.
template <class Table> TableEntries Collect(const Table& table, TableId t)
{
    TableEntries out;
    out.table = t;
    out.counter = table.GetGenerator().GetLast();
    out.entries.reserve(table.GetEntryCount());
    out.classes.reserve(table.GetEntryCount());
    // Most tables hold one or two classes: remember the last tag instead of searching for every entry.
    std::string lastTag;
    const EntryClass* last = nullptr;
    for (const auto* e : table.Entries()) {
        std::string tag = e->GetClassNameViaObject();
        // For tags Talk, Talk, PaperTalk the search runs twice, for the first and third entry. A
        // tag without a description leaves `last` null, so the next entry searches again.
        if (!last || tag != lastTag) {
            last = FindClass(t, tag);
            lastTag = std::move(tag);
        }
        out.entries.push_back(e);
        out.classes.push_back(last);
    }
    return out;
}

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

} // namespace

namespace {

// Calls `f` with the table `t` of `db`, whatever its entry type.
template <class F> auto WithTable(const ConferenceDB& db, TableId t, F&& f)
{
    // The tables have different types, so `f` is a generic callable instantiated for each of them,
    // and it must return the same type for all. Buildings leaves the switch and is handled by the
    // final return, so every path returns a value.
    switch (t) {
    case TableId::Days:
        return f(db.m_Days);
    case TableId::Tracks:
        return f(db.m_Tracks);
    case TableId::Talks:
        return f(db.m_Talks);
    case TableId::Publications:
        return f(db.m_Publications);
    case TableId::People:
        return f(db.m_People);
    case TableId::Affiliations:
        return f(db.m_Affiliations);
    case TableId::Sessions:
        return f(db.m_Sessions);
    case TableId::Rooms:
        return f(db.m_Rooms);
    case TableId::Buildings:
        break;
    }
    return f(db.m_Buildings);
}

} // namespace

TableEntries GetTableEntries(const ConferenceDB& db, TableId t)
{
    return WithTable(db, t, [t](const auto& table) { return Collect(table, t); });
}

namespace {
template <auto P, FieldKind Kd> GeneralField General(const char* name)
{
    // The lambdas capture nothing: the member and the kind are template arguments, fixed at
    // compile time. They reuse Store and Load, so general fields follow the same slot rules as
    // entry fields.
    return GeneralField{name, Kd,
                        [](const ConferenceDB& db) {
                            DiffValue v;
                            v.kind = Kd;
                            Store(v, db.*P);
                            return v;
                        },
                        [](ConferenceDB& db, const DiffValue& v) { Load(v, db.*P); }};
}
} // namespace

const std::vector<GeneralField>& GeneralFields()
{
    static const std::vector<GeneralField> fields = {
        General<&ConferenceDB::m_Version, K::Number>("version"),
        General<&ConferenceDB::m_Name, K::Text>("name"),
        General<&ConferenceDB::m_ShortName, K::Text>("short name"),
        General<&ConferenceDB::m_ContactEmail, K::Text>("contact e-mail"),
        General<&ConferenceDB::m_WebpageURL, K::Text>("web page"),
        General<&ConferenceDB::m_NewsURL, K::Text>("news URL"),
        General<&ConferenceDB::m_TwitterTag, K::Text>("Twitter tag"),
        General<&ConferenceDB::m_bSessionMails, K::Flag>("session mails"),
    };
    return fields;
}

// Each cast relies on `t` being the table the entry came from. Only rooms use `db`.
std::string EntryDisplayName(const ConferenceDB& db, TableId t, const Indexable& e)
{
    switch (t) {
    case TableId::Days: {
        const auto& d = static_cast<const WorkDay&>(e);
        // Months count from 1 and the array from 0, so month 3 reads kMonths[2], "March". A month
        // outside 1 to 12 is printed as its number instead of reading past the array.
        const std::string month =
            d.m_Month >= 1 && d.m_Month <= 12 ? kMonths[d.m_Month - 1] : std::to_string(d.m_Month);
        return std::to_string(d.m_Day) + " " + month + " " + std::to_string(d.m_Year);
    }
    case TableId::Tracks:
        return static_cast<const Track&>(e).m_Name;
    case TableId::Talks:
        return static_cast<const Talk&>(e).m_Title;
    case TableId::Publications:
        return static_cast<const SciWork&>(e).m_Title;
    case TableId::People:
        return static_cast<const SciPerson&>(e).GetDisplayName();
    case TableId::Affiliations:
        return static_cast<const Affiliation&>(e).m_Name;
    case TableId::Sessions:
        return static_cast<const Session&>(e).m_Title;
    case TableId::Rooms:
        return static_cast<const Room&>(e).GetDisplayName(&db);
    case TableId::Buildings:
        return static_cast<const Building&>(e).m_Name;
    }
    return {};
}

std::string EntryDisplayName(const ConferenceDB& db, TableId t, index_t i)
{
    // The lambda states its return type because each table would otherwise return a pointer to its
    // own entry type, and WithTable needs one common type.
    const Indexable* e =
        WithTable(db, t, [i](const auto& table) -> const Indexable* { return table.GetEntryByIndex(i); });
    // An index that the table does not hold still gets a readable name: a missing 17 becomes
    // "#17".
    return e ? EntryDisplayName(db, t, *e) : std::string("#").append(std::to_string(i));
}

std::string TimeText(long long minutes)
{
    char buf[32];
    // Minutes are counted from midnight: 545 gives 545 / 60 = 9 and 545 % 60 = 5, hence "09:05".
    // Hours do not wrap at 24, so 1500 gives "25:00".
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes / 60, minutes % 60);
    return buf;
}

// References are bare indices, so `db` must be the database the value was read from; in another
// one the same index may name a different entry. `target` matters only for the two reference
// kinds.
std::string ValueText(const ConferenceDB& db, const DiffValue& v, TableId target)
{
    switch (v.kind) {
    case FieldKind::Text:
        return Quoted(v.text);
    case FieldKind::Number:
        return std::to_string(v.number);
    case FieldKind::Time:
        return TimeText(v.number);
    case FieldKind::Flag:
        return v.number ? "yes" : "no";
    case FieldKind::Real: {
        char buf[64];
        // %g keeps six significant digits, so 48.20849 and 48.20851 both print as 48.2085. The
        // text is for reading; whether a value changed is decided on the stored numbers.
        std::snprintf(buf, sizeof buf, "%g", v.real);
        return buf;
    }
    case FieldKind::Reference:
        // Index 0 means that nothing is referenced, so it is never looked up.
        return v.number == 0 ? std::string("none")
                             : Quoted(EntryDisplayName(db, target, static_cast<index_t>(v.number)));
    case FieldKind::ReferenceList: {
        if (v.refs.empty())
            return "none";
        std::string s;
        // Names keep the list's order, which lets a reader see a pure reordering. The separator
        // goes before each name except the first.
        for (index_t r : v.refs)
            s += (s.empty() ? "" : ", ") + Quoted(EntryDisplayName(db, target, r));
        return s;
    }
    case FieldKind::Floorplans: {
        if (v.floorplans.empty())
            return "none";
        std::string s;
        for (const Floorplan& f : v.floorplans)
            s += (s.empty() ? "" : ", ") + Quoted(f.m_FloorName) + " (" + f.m_ImageFile + ")";
        return s;
    }
    }
    return {};
}

// The merge asks this when a single reference names an entry that the preferred side removed. True
// lets it set the reference to 0; false makes it bring the removed entry back, so a room's
// building returns with it. Reference lists do not need the question, as a member can simply be
// left out.
bool ReferenceMayBeNone(const std::string& tag, const FieldSpec& f)
{
    // A room must be in a building; a chair and a talk's paper may be missing.
    return !(tag == "Room" && std::string(f.name) == "building");
}
