/*
 * Explains in one line of text why a database does not load. A first pass walks the raw text value
 * by value against a table of expected fields and reports the first one that does not fit, usually
 * with its byte offset. Only when that pass succeeds is a ConferenceDB filled from the same text;
 * if this fails, its tables are searched for the first bad index or unresolved reference. An empty
 * string means that nothing was found, and callers test for it at each level. The field table has
 * to follow the stored order of the values, or the first pass would misread good files.
 */
#include "DatabaseDiagnosis.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The length of a UTF-8 sequence that starts with `c` and is not a C1 control, or 0.
size_t Utf8Length(std::string_view t, size_t i)
{
    // Bytes are compared as unsigned, because a plain char may be signed and 0xC2 would then be
    // negative.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char c = b(i);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text counts as invalid, which also keeps the reads
    // below within bounds.
    if (n == 0 || i + n > t.size())
        return 0;
    // Each following byte must have the form 10xxxxxx.
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
    // For example C2 9B, which is U+009B, is refused here, while C2 A0 passes.
    if (n == 2 && c == 0xC2 && b(i + 1) < 0xA0)
        return 0; // U+0080..U+009F: a terminal may take these for the start of an escape sequence
    if ((n == 3 && c == 0xE0 && b(i + 1) < 0xA0) || (n == 3 && c == 0xED && b(i + 1) >= 0xA0) ||
        (n == 4 && c == 0xF0 && b(i + 1) < 0x90) || (n == 4 && c == 0xF4 && b(i + 1) >= 0x90))
        return 0; // overlong, surrogate or beyond U+10FFFF
    return n;
}

} // namespace

// Turns arbitrary bytes into printable text for a message. The limit counts characters as shown to
// the reader: a whole UTF-8 sequence or one escaped byte counts as one.
std::string QuoteForDiagnosis(std::string_view text, size_t maxChars)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t chars = 0, i = 0;
    while (i < text.size()) {
        // Tested only while input remains, so a text of exactly maxChars characters is returned
        // whole. The size in the suffix is that of the full text, not of the omitted rest.
        if (chars == maxChars)
            return out + "... (" + std::to_string(text.size()) + " bytes)";
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Doubling the backslash keeps a literal \x0A in the text distinct from an escaped line
        // feed.
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if (size_t n = c >= 0x80 ? Utf8Length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // The high half of the byte comes first, so a line feed becomes \x0A. Only one byte is
            // consumed, so decoding resumes right behind a bad lead byte.
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
            ++i;
        }
        ++chars;
    }
    return out;
}

namespace {

// ---- structure: the file read again value by value, knowing what each value is

enum class Kind { Int, UInt, ULong, Float, Double, Bool, String, RefList, Floorplans };

// The name appears only in messages; the kind decides how many quoted values are read and how each
// is parsed.
struct Field {
    const char* name;
    Kind kind;
};

// The tag is compared with the stored text byte for byte, so it has to be spelled as in the file.
struct ClassLayout {
    const char* tag;
    std::vector<Field> fields; // after the index
};

struct TableLayout {
    const char* name;
    std::vector<ClassLayout> classes;
};

// The fields shared by the session classes. Layouts copies them into its own static table, so this
// vector has to be initialized before the first call.
const std::vector<Field> kSessionBase = {{"title", Kind::String},       {"URL", Kind::String},
                                         {"start", Kind::Int},          {"end", Kind::Int},
                                         {"chair", Kind::UInt},         {"chair accepts mail", Kind::Bool},
                                         {"type", Kind::String},        {"rooms", Kind::RefList}};

// The first list is taken by value, so a shared base list can be extended for several classes
// without being changed itself.
std::vector<Field> Concat(std::vector<Field> a, const std::vector<Field>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built on the first call and then reused. Tables stand in file order and fields in stored order,
// with the shared fields ahead of those a class adds.
const std::vector<TableLayout>& Layouts()
{
    static const std::vector<Field> talk = {{"title", Kind::String}, {"speakers", Kind::RefList},
                                            {"start", Kind::Int}, {"end", Kind::Int}};
    static const std::vector<Field> work = {{"title", Kind::String},           {"abstract", Kind::String},
                                            {"authors", Kind::RefList},        {"publication URL", Kind::String},
                                            {"preview URL", Kind::String},     {"PDF URL", Kind::String}};
    static const std::vector<Field> organized = {{"abstract", Kind::String}, {"organizers", Kind::RefList}};
    static const std::vector<TableLayout> layouts = {
        {"days", {{"WorkDay", {{"day", Kind::UInt}, {"month", Kind::UInt}, {"year", Kind::Int}, {"tracks", Kind::RefList}}}}},
        {"tracks", {{"Track", {{"name", Kind::String}, {"sessions", Kind::RefList}}}}},
        {"talks",
         {{"PaperTalk", Concat(talk, {{"paper", Kind::UInt}})},
          {"InvitedTalk", Concat(talk, {{"abstract", Kind::String}})},
          {"Talk", talk}}},
        {"publications", {{"Paper", work}, {"Poster", work}}},
        {"people",
         {{"SciPerson",
           {{"first name", Kind::String},
            {"middle name", Kind::String},
            {"last name", Kind::String},
            {"e-mail", Kind::String},
            {"Twitter ID", Kind::String},
            {"picture URL", Kind::String},
            {"web page URL", Kind::String},
            {"affiliations", Kind::RefList}}}}},
        {"affiliations", {{"Affiliation", {{"name", Kind::String}, {"address", Kind::String}}}}},
        {"sessions",
         {{"PaperSession", Concat(kSessionBase, {{"talks", Kind::RefList}})},
          {"PosterSession", Concat(kSessionBase, {{"posters", Kind::RefList}})},
          {"Keynote/Capstone", Concat(kSessionBase, {{"talks", Kind::RefList}, {"capstone", Kind::Bool}})},
          {"OrganizedSession", Concat(kSessionBase, organized)},
          {"Tutorial", Concat(Concat(kSessionBase, organized), {{"talks", Kind::RefList}})},
          {"Panel", Concat(Concat(kSessionBase, organized), {{"panelists", Kind::RefList}})},
          {"Session", kSessionBase}}},
        {"rooms",
         {{"Room",
           {{"name", Kind::String},
            {"floor", Kind::ULong},
            {"building", Kind::UInt},
            {"map x", Kind::Float},
            {"map y", Kind::Float}}}}},
        {"buildings",
         {{"Building",
           {{"name", Kind::String},
            {"latitude", Kind::Double},
            {"longitude", Kind::Double},
            {"floorplans", Kind::Floorplans}}}}},
    };
    return layouts;
}

// Names the expected form in an error. Lists and floorplans do not get this far, because ReadField
// splits them into single values first, and a text has no parse that could fail.
const char* KindName(Kind k)
{
    switch (k) {
    case Kind::Int: return "an integer";
    case Kind::UInt: return "an unsigned integer";
    case Kind::ULong: return "a count";
    case Kind::Float:
    case Kind::Double: return "a number";
    case Kind::Bool: return "0 or 1";
    case Kind::String: return "a text";
    default: return "a value";
    }
}

// Reads quoted values like the record reader does, remembering where each began.
class Reader
{
public:
    // Only a view is kept, so the text has to outlive the reader.
    explicit Reader(std::string_view d) : m_Data(d) {}

    // Why the last read failed, with its offset; empty when it succeeded.
    std::string m_Error;

    // Reads the next quoted value and removes its escapes. Whatever stands before the opening
    // quote is skipped, so separators play no part.
    bool Raw(std::string& out)
    {
        size_t p = m_Pos;
        while (p < m_Data.size() && m_Data[p] != '"')
            ++p;
        if (p >= m_Data.size()) {
            m_Error = "at byte " + std::to_string(m_Data.size()) + " the file ends";
            m_Pos = p;
            return false;
        }
        // Remembers the offset of the opening quote, counted from 0, so that Value can name it
        // after the text was read.
        m_Start = p;
        out.clear();
        ++p;
        while (p < m_Data.size()) {
            char c = m_Data[p++];
            if (c == '"') {
                m_Pos = p;
                return true;
            }
            // A backslash makes the next byte literal, so a\"b inside quotes yields a"b and the
            // inner quote does not end the value.
            if (c == '\\') {
                // A backslash as the last byte leaves the loop and is reported like any other
                // value without a closing quote.
                if (p >= m_Data.size())
                    break;
                c = m_Data[p++];
            }
            out.push_back(c);
        }
        m_Pos = m_Data.size();
        m_Error = "at byte " + std::to_string(m_Data.size()) + " the file ends inside the value that starts at byte " +
                  std::to_string(m_Start);
        return false;
    }

    // Parses with the ParseValue functions of Serializable and drops the result, since only
    // success matters here; a count is the exception, as the caller needs it to go on.
    bool Value(Kind k, unsigned long* count = nullptr)
    {
        std::string text;
        if (!Raw(text))
            return false;
        bool ok = true;
        switch (k) {
        case Kind::Int: {
            int v;
            ok = Serializable::ParseValue(text, v);
            break;
        }
        case Kind::UInt: {
            unsigned int v;
            ok = Serializable::ParseValue(text, v);
            break;
        }
        case Kind::ULong: {
            unsigned long v = 0;
            ok = Serializable::ParseValue(text, v);
            // The count is handed over even when parsing failed, so callers have to test the
            // return value before using it.
            if (count)
                *count = v;
            break;
        }
        case Kind::Float: {
            float v;
            ok = Serializable::ParseValue(text, v);
            break;
        }
        case Kind::Double: {
            double v;
            ok = Serializable::ParseValue(text, v);
            break;
        }
        case Kind::Bool: {
            bool v;
            ok = Serializable::ParseValue(text, v);
            break;
        }
        // A text needs no parsing; once its quotes are complete, it is accepted.
        default:
            break;
        }
        // For abc read as an unsigned integer at offset 12 this gives: at byte 12 the value "abc"
        // is not an unsigned integer.
        if (!ok)
            m_Error = "at byte " + std::to_string(m_Start) + " the value \"" + QuoteForDiagnosis(text) + "\" is not " +
                      KindName(k);
        return ok;
    }

    bool Text(std::string& out) { return Raw(out); }

private:

    std::string_view m_Data;
    size_t m_Pos = 0;
    size_t m_Start = 0;
};

// Reads one field; on failure `where` describes it.
bool ReadField(Reader& r, const Field& f, std::string& where)
{
    unsigned long n = 0;
    switch (f.kind) {
    case Kind::RefList:
        if (!r.Value(Kind::ULong, &n)) {
            where = std::string(f.name) + " count";
            return false;
        }
        // Nothing is allocated from the count, and the loop ends at the first value that fails. A
        // count far too large therefore runs into the end of the file and is reported there.
        for (unsigned long i = 0; i < n; ++i)
            if (!r.Value(Kind::UInt)) {
                where = std::string(f.name) + " element " + std::to_string(i + 1) + " of " + std::to_string(n);
                return false;
            }
        return true;
    case Kind::Floorplans:
        if (!r.Value(Kind::ULong, &n)) {
            where = "floorplan count";
            return false;
        }
        // Each floorplan consists of three values in a row, so the message names both the
        // floorplan and the part that failed.
        for (unsigned long i = 0; i < n; ++i) {
            const Field parts[] = {{"floor name", Kind::String}, {"image file", Kind::String}, {"pin size", Kind::Float}};
            for (const Field& p : parts)
                if (!r.Value(p.kind)) {
                    where = "floorplan " + std::to_string(i + 1) + " of " + std::to_string(n) + " " + p.name;
                    return false;
                }
        }
        return true;
    default:
        if (!r.Value(f.kind)) {
            where = f.name;
            return false;
        }
        return true;
    }
}

// Empty when the structure reads completely, otherwise the diagnosis.
std::string DiagnoseStructure(std::string_view data)
{
    // A single reader runs through the whole text. There is no way to resynchronize after a value
    // that does not fit, so the first failure ends the pass.
    Reader r(data);
    const Field general[] = {{"version", Kind::Int},       {"name", Kind::String},       {"short name", Kind::String},
                             {"contact e-mail", Kind::String}, {"web page URL", Kind::String},
                             {"news URL", Kind::String},    {"Twitter name or tag", Kind::String},
                             {"session mails", Kind::Bool}};
    std::string where;
    for (const Field& f : general)
        if (!ReadField(r, f, where))
            return r.m_Error + " while reading the general field " + where;

    // Each table starts with its index counter and entry count; each entry then holds its class
    // tag, its index and the fields of that class.
    for (const TableLayout& t : Layouts()) {
        const std::string table = t.name;
        if (!r.Value(Kind::UInt))
            return r.m_Error + " while reading the " + table + " table's index counter";
        unsigned long count = 0;
        if (!r.Value(Kind::ULong, &count))
            return r.m_Error + " while reading the " + table + " table's entry count";
        for (unsigned long e = 0; e < count; ++e) {
            const std::string entry = table + " entry " + std::to_string(e + 1) + " of " + std::to_string(count);
            std::string tag;
            if (!r.Text(tag))
                return r.m_Error + " while reading the class tag of " + entry;
            const ClassLayout* layout = nullptr;
            for (const ClassLayout& c : t.classes)
                if (tag == c.tag)
                    layout = &c;
            // Without a layout the number of values that follow is unknown, so reading cannot
            // continue past an unknown tag.
            if (!layout)
                return "unknown class tag \"" + QuoteForDiagnosis(tag) + "\" in the " + table + " table (" + entry + ")";
            if (!r.Value(Kind::UInt))
                return r.m_Error + " while reading the index of " + entry + " (" + tag + ")";
            for (const Field& f : layout->fields)
                if (!ReadField(r, f, where))
                    return r.m_Error + " while reading field " + where + " of " + entry + " (" + tag + ")";
        }
    }
    // Reached once the last table is complete; the reader does not look at what follows it.
    return {};
}

// ---- references: the first entry, in validation order, whose reference does not resolve

std::string Missing(const char* what, index_t i)
{
    return i == 0 ? std::string(what) + " 0 names no entry" : std::string(what) + " " + std::to_string(i) + " does not exist";
}

template <typename Table>
bool Has(const Table& t, index_t i)
{
    // Index 0 is refused before the lookup, so it counts as unresolved whatever the table would
    // answer.
    return i != 0 && t.GetEntryByIndex(i) != nullptr;
}

// Reports the first index in list order that does not resolve, so later ones show up only once
// that one is corrected.
template <typename Table>
std::string CheckList(const Table& t, const std::vector<index_t>& list, const char* what)
{
    for (index_t i : list)
        if (!Has(t, i))
            return Missing(what, i);
    return {};
}

// Also requires the entry to be of class Derived. If talk 7 exists but is no PaperTalk, a paper
// session listing it gives "talk 7 is not a paper talk".
template <typename Derived, typename Table>
std::string CheckKindList(const Table& t, const std::vector<index_t>& list, const char* what, const char* kindText)
{
    for (index_t i : list) {
        auto* e = t.GetEntryByIndex(i);
        if (!e)
            return Missing(what, i);
        if (!dynamic_cast<const Derived*>(e))
            return std::string(what) + " " + std::to_string(i) + " is not " + kindText;
    }
    return {};
}

// One Reason overload exists per entry type, and FirstInvalid picks it by the element type of its
// table. An empty result means that no cause was found here.
std::string Reason(const ConferenceDB& db, const WorkDay& d) { return CheckList(db.m_Tracks, d.m_Tracks, "track"); }
std::string Reason(const ConferenceDB& db, const Track& t) { return CheckList(db.m_Sessions, t.m_Sessions, "session"); }

std::string Reason(const ConferenceDB& db, const Talk& t)
{
    std::string r = CheckList(db.m_People, t.m_Speakers, "speaker");
    // Speakers come first, and the paper is looked at only when they resolve. Paper 0 is accepted
    // and stands for a talk without a paper.
    if (r.empty())
        if (auto* pt = dynamic_cast<const PaperTalk*>(&t); pt && pt->m_Paper != 0 && !Has(db.m_Publications, pt->m_Paper))
            r = Missing("paper", pt->m_Paper);
    return r;
}

std::string Reason(const ConferenceDB& db, const SciWork& w) { return CheckList(db.m_People, w.m_Authors, "author"); }
std::string Reason(const ConferenceDB& db, const SciPerson& p)
{
    return CheckList(db.m_Affiliations, p.m_Affiliations, "affiliation");
}
std::string Reason(const ConferenceDB&, const Affiliation&) { return {}; }

std::string Reason(const ConferenceDB& db, const Session& s)
{
    // Chair 0 is accepted as having no chair, whereas a 0 in the room list below is an error.
    if (s.m_Chair != 0 && !Has(db.m_People, s.m_Chair))
        return Missing("chair", s.m_Chair);
    std::string r = CheckList(db.m_Rooms, s.m_Rooms, "room");
    if (!r.empty())
        return r;
    // From here on the class of the session decides which further lists are checked and what kind
    // of entry they may hold.
    if (auto* ps = dynamic_cast<const PaperSession*>(&s))
        return CheckKindList<PaperTalk>(db.m_Talks, ps->m_Talks, "talk", "a paper talk");
    if (auto* po = dynamic_cast<const PosterSession*>(&s))
        return CheckKindList<Poster>(db.m_Publications, po->m_Posters, "poster", "a poster");
    if (auto* k = dynamic_cast<const Keynote*>(&s))
        return CheckKindList<InvitedTalk>(db.m_Talks, k->m_Talks, "talk", "an invited talk");
    if (auto* tu = dynamic_cast<const Tutorial*>(&s))
        return CheckKindList<InvitedTalk>(db.m_Talks, tu->m_Talks, "talk", "an invited talk");
    if (auto* pa = dynamic_cast<const Panel*>(&s)) {
        // Organizers are reported before panelists, so a panel with faults in both lists names the
        // organizer.
        r = CheckList(db.m_People, pa->m_Organizers, "organizer");
        return r.empty() ? CheckList(db.m_People, pa->m_Panelists, "panelist") : r;
    }
    // Stands last because this cast also succeeds for classes derived from OrganizedSession, which
    // would otherwise miss their own branches above.
    if (auto* o = dynamic_cast<const OrganizedSession*>(&s))
        return CheckList(db.m_People, o->m_Organizers, "organizer");
    return {};
}

std::string Reason(const ConferenceDB& db, const Room& r)
{
    // Unlike a chair or a paper, the building is mandatory, so 0 gets its own message instead of
    // being accepted.
    if (r.m_Building == 0)
        return "the room lies in no building (building 0)";
    const Building* b = db.m_Buildings.GetEntryByIndex(r.m_Building);
    if (!b)
        return Missing("building", r.m_Building);
    // Floors count from 0: with two floorplans, floors 0 and 1 exist and floor 2 is refused. A
    // building without floorplans has no valid floor.
    if (r.m_Floor >= b->m_Floorplans.size())
        return "floor " + std::to_string(r.m_Floor) + " does not exist in building " + std::to_string(r.m_Building) +
               " (it has " + std::to_string(b->m_Floorplans.size()) + " floorplans)";
    return {};
}

std::string Reason(const ConferenceDB&, const Building&) { return {}; }

// Indices must be non-zero, unique within the table and not above the table's counter.
template <typename Table>
bool FirstBadIndex(const Table& t, const char* name, std::string& out)
{
    const unsigned int counter = t.GetGenerator().GetLast();
    // Maps each index to the position where it first appeared, so that a duplicate can name the
    // earlier entry.
    std::unordered_map<index_t, size_t> seen;
    for (size_t p = 0; p < t.GetEntryCount(); ++p) {
        // Position p is used, not a lookup by index, because the indices are what is being tested.
        // With counter 5 and indices 3, 5, 3, the third entry is reported as using index 3 of
        // entry 1.
        const index_t i = t.GetEntryByPos(p)->GetIndex();
        std::string why;
        if (i == 0)
            why = "index 0 names no entry";
        else if (i > counter)
            why = "index " + std::to_string(i) + " is above the table's index counter " + std::to_string(counter);
        else if (auto [it, fresh] = seen.emplace(i, p); !fresh)
            why = "index " + std::to_string(i) + " is already used by entry " + std::to_string(it->second + 1);
        // Positions are shown starting from 1, matching the numbering in the structure messages.
        if (!why.empty()) {
            out = std::string(name) + " entry " + std::to_string(p + 1) + ": " + why;
            return true;
        }
    }
    return false;
}

// Checks the indices of the whole table before any reference in it. Returns true once `out` holds
// a diagnosis, which is what ends the chain in DiagnoseReferences.
template <typename Table>
bool FirstInvalid(const ConferenceDB& db, const Table& t, const char* name, std::string& out)
{
    if (FirstBadIndex(t, name, out))
        return true;
    for (size_t p = 0; p < t.GetEntryCount(); ++p) {
        const auto* e = t.GetEntryByPos(p);
        // The entry's own Validate decides whether it is bad; Reason is asked only afterwards to
        // put the cause into words.
        if (e->Validate(&db))
            continue;
        std::string why = Reason(db, *e);
        // Covers an entry that Validate refuses although Reason finds nothing, so the message does
        // not end without a cause.
        if (why.empty())
            why = "a reference does not resolve";
        out = std::string(name) + " entry " + std::to_string(p + 1) + " (index " + std::to_string(e->GetIndex()) +
              "): " + why;
        return true;
    }
    return false;
}

std::string DiagnoseReferences(const ConferenceDB& db)
{
    std::string out;
    // The || chain stops at the first table with a fault, so `out` is written at most once. Its
    // own value is not needed.
    FirstInvalid(db, db.m_Days, "days", out) || FirstInvalid(db, db.m_Tracks, "tracks", out) ||
        FirstInvalid(db, db.m_Talks, "talks", out) || FirstInvalid(db, db.m_Publications, "publications", out) ||
        FirstInvalid(db, db.m_People, "people", out) || FirstInvalid(db, db.m_Affiliations, "affiliations", out) ||
        FirstInvalid(db, db.m_Sessions, "sessions", out) || FirstInvalid(db, db.m_Rooms, "rooms", out) ||
        FirstInvalid(db, db.m_Buildings, "buildings", out);
    return out;
}

} // namespace

std::string DiagnoseDatabaseText(std::string_view data)
{
    // The structure comes first because only this pass can give byte offsets.
    std::string structure = DiagnoseStructure(data);
    if (!structure.empty())
        return structure;
    ConferenceDB db;
    MemoryInStream is(data);
    // Reading also validates, so success here means that both the values and the references are in
    // order.
    if (db.DeserializeValues(is))
        return {};
    // Examines the database in the state the failed read left it.
    std::string refs = DiagnoseReferences(db);
    // The fallback text matters: callers, among them the search for a backup, take an empty result
    // to mean that the text loads.
    return refs.empty() ? "the database does not read as a whole (no single cause found)" : refs;
}

std::string DiagnoseDatabaseFile(const std::string& path)
{
    std::string data, why;
    // If the file cannot be read, the reason for that is itself the diagnosis.
    if (!ReadWholeFile(path, data, why))
        return why;
    return DiagnoseDatabaseText(data);
}
