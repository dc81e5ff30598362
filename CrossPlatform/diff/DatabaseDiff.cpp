/*
 * Compares two conference databases entry by entry and renders the differences as text lines or as
 * JSON. Entries are paired by their index within a table, so a renamed entry counts as changed,
 * while one that got a new index counts as removed and added. DiffDatabases collects the result,
 * including a talk's session and a session's day, which are derived from the lists that hold them.
 * References in the result remain plain indices, so the renderers need the same two databases
 * again: old values are named from the old one, new values from the new one. DiffText is built on
 * DiffLines, while DiffJson walks the result itself.
 */
#include "diff/DatabaseDiff.h"

#include "ConferenceDB.h"
#include "imports/TextTools.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace {

// A missing key gives 0, the same value that stands for "no reference", so callers need no
// separate test for an unplaced talk or session.
index_t Find(const std::unordered_map<index_t, index_t>& m, index_t k)
{
    auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
}

} // namespace

index_t ProgrammePlaces::SessionOf(index_t talk) const
{
    return Find(sessionOfTalk, talk);
}
index_t ProgrammePlaces::DayOf(index_t session) const
{
    return Find(dayOfSession, session);
}

// Inverts the lists that hold talks, sessions and tracks. emplace keeps the first value stored for
// a key, so a talk listed by sessions 3 and 8 belongs to whichever comes first in the table, and
// later listings are ignored.
ProgrammePlaces GetProgrammePlaces(const ConferenceDB& db)
{
    ProgrammePlaces p;
    for (const Session* s : db.m_Sessions.Entries())
        if (const std::vector<index_t>* talks = s->GetTalkList())
            for (index_t t : *talks)
                p.sessionOfTalk.emplace(t, s->GetIndex());
    // Must be filled before the tracks are walked below, which look up each track's day here. A
    // track listed on several days keeps the first.
    std::unordered_map<index_t, index_t> dayOfTrack;
    for (const WorkDay* d : db.m_Days.Entries())
        for (index_t t : d->m_Tracks)
            dayOfTrack.emplace(t, d->GetIndex());
    // A session's day is that of its first track, as the editor shows it, even when that track is on no day.
    std::unordered_set<index_t> placed;
    // With session 5 in track 1, which is on no day, and then in track 2 on day 3, the session
    // gets day 0; the second track does not replace it.
    for (const Track* t : db.m_Tracks.Entries())
        for (index_t s : t->m_Sessions)
            if (placed.insert(s).second)
                p.dayOfSession.emplace(s, Find(dayOfTrack, t->GetIndex()));
    return p;
}

namespace {

// Positions by index of one table, built once per table.
std::unordered_map<index_t, size_t> Positions(const TableEntries& t)
{
    std::unordered_map<index_t, size_t> m;
    m.reserve(t.entries.size());
    for (size_t p = 0; p < t.entries.size(); ++p)
        m.emplace(t.entries[p]->GetIndex(), p);
    return m;
}

// Keeps the field's kind so that the missing side is rendered in the same form as the present one,
// for example as [] in JSON for a reference list.
DiffValue Empty(FieldKind k)
{
    DiffValue v;
    v.kind = k;
    return v;
}

// Wraps a derived place as a reference. An index of 0 is kept as it is, and FieldText reads it as
// "in no session".
DiffValue Ref(index_t i)
{
    DiffValue v;
    v.kind = FieldKind::Reference;
    v.number = i;
    return v;
}

// The fields of two versions of one entry; a field that only one class has is compared with an empty value.
void CompareFields(const Indexable& a, const EntryClass& ca, const Indexable& b, const EntryClass& cb,
                   std::vector<FieldDiff>& out)
{
    // A changed class is reported as a pseudo field placed before the real ones. FieldText
    // recognizes it by the name "kind" and prints the two tags directly.
    if (ca.tag != cb.tag) {
        FieldDiff kind;
        kind.field = "kind";
        kind.before.text = ca.tag;
        kind.after.text = cb.tag;
        out.push_back(std::move(kind));
    }
    // Walks the new entry's fields. When both entries share one class object, f.equal can dismiss
    // an unchanged field without building its values. Otherwise the old value must come through
    // the old class's own field of the same name, because f belongs to the new class.
    for (const FieldSpec& f : cb.fields) {
        const FieldSpec* fa = &ca == &cb ? &f : ca.Find(f.name);
        if (fa && &ca == &cb && f.equal(a, b))
            continue;
        FieldDiff c{f.name, f.kind, f.target, fa ? fa->get(a) : Empty(f.kind), f.get(b), false};
        // For entries of different classes this is the test that drops unchanged fields, since
        // f.equal was not asked.
        if (!(c.before == c.after))
            out.push_back(std::move(c));
    }
    // Adds what the loop above cannot see: fields that exist just in the old class, shown as going
    // from their old value to an empty one.
    for (const FieldSpec& f : ca.fields)
        if (&ca != &cb && !cb.Find(f.name))
            out.push_back(FieldDiff{f.name, f.kind, f.target, f.get(a), Empty(f.kind), false});
}

// Matches by field name, so the names passed by DiffDatabases must stay in step with those of the
// field tables; a renamed field would silently stop counting as a move.
bool Touches(const std::vector<FieldDiff>& fields, std::initializer_list<const char*> names)
{
    for (const FieldDiff& c : fields)
        for (const char* n : names)
            if (c.field == n)
                return true;
    return false;
}

} // namespace

DatabaseDiff DiffDatabases(const ConferenceDB& oldDb, const ConferenceDB& newDb)
{
    DatabaseDiff diff;
    for (const GeneralField& g : GeneralFields()) {
        FieldDiff c{g.name, g.kind, TableId::Days, g.get(oldDb), g.get(newDb), false};
        if (!(c.before == c.after))
            diff.general.push_back(std::move(c));
    }
    // Computed once for both databases, because neither a talk nor a session stores its own place;
    // comparing their fields alone would miss a move.
    const ProgrammePlaces oldPlaces = GetProgrammePlaces(oldDb), newPlaces = GetProgrammePlaces(newDb);
    // The programme first: what attendees see.
    const TableId order[] = {TableId::Sessions,     TableId::Talks,        TableId::Tracks,
                             TableId::Days,         TableId::Publications, TableId::People,
                             TableId::Affiliations, TableId::Rooms,        TableId::Buildings};
    // This order is also the order of the entries in the result, and so of the output. Within a
    // table, added and changed entries come first in the new table's order, then removed ones in
    // the old table's order.
    for (TableId t : order) {
        const TableEntries a = GetTableEntries(oldDb, t), b = GetTableEntries(newDb, t);
        // Maps an index to its position in the old table; the position is valid for both a.entries
        // and a.classes, which run in parallel.
        const auto posA = Positions(a);
        std::unordered_set<index_t> seen;
        seen.reserve(b.entries.size());
        for (size_t p = 0; p < b.entries.size(); ++p) {
            const Indexable& e = *b.entries[p];
            const index_t i = e.GetIndex();
            seen.insert(i);
            auto it = posA.find(i);
            EntryDiff c;
            c.table = t;
            c.index = i;
            c.tagAfter = b.classes[p]->tag;
            // An added entry carries no field differences and no derived place; its name is
            // enough.
            if (it == posA.end()) {
                c.kind = EntryChangeKind::Added;
                c.name = EntryDisplayName(newDb, t, e);
                diff.entries.push_back(std::move(c));
                continue;
            }
            // c.kind is not assigned on this path, so its initial value has to be Changed for the
            // counting loop below and for the renderers.
            const Indexable& old = *a.entries[it->second];
            c.tagBefore = a.classes[it->second]->tag;
            CompareFields(old, *a.classes[it->second], e, *b.classes[p], c.fields);
            // The last argument marks the field as derived. If talk 7 is listed by session 3
            // before and by session 4 after, it is reported here even though the talk itself is
            // identical.
            if (t == TableId::Talks && oldPlaces.SessionOf(i) != newPlaces.SessionOf(i))
                c.fields.push_back(FieldDiff{"session", FieldKind::Reference, TableId::Sessions,
                                               Ref(oldPlaces.SessionOf(i)), Ref(newPlaces.SessionOf(i)), true});
            if (t == TableId::Sessions && oldPlaces.DayOf(i) != newPlaces.DayOf(i))
                c.fields.push_back(FieldDiff{"day", FieldKind::Reference, TableId::Days, Ref(oldPlaces.DayOf(i)),
                                               Ref(newPlaces.DayOf(i)), true});
            // Has to follow the derived fields, otherwise an entry that merely changed its place
            // would be dropped as unchanged.
            if (c.fields.empty())
                continue;
            c.name = EntryDisplayName(newDb, t, e);
            // Counts an entry once however many of these fields changed: a new start and a new end
            // together are one move, a new title alone is none. Talks of a session that changes
            // its day are not counted as moved for that reason.
            if (t == TableId::Sessions && Touches(c.fields, {"start", "end", "room", "day"}))
                ++diff.summary.sessionsMoved;
            if (t == TableId::Talks && Touches(c.fields, {"start", "end", "session"}))
                ++diff.summary.talksMoved;
            diff.entries.push_back(std::move(c));
        }
        // Whatever the new table did not contain was removed. Its name has to come from the old
        // database, the one that still holds the entry.
        for (size_t p = 0; p < a.entries.size(); ++p) {
            const Indexable& e = *a.entries[p];
            if (seen.count(e.GetIndex()))
                continue;
            EntryDiff c;
            c.table = t;
            c.index = e.GetIndex();
            c.kind = EntryChangeKind::Removed;
            c.tagBefore = a.classes[p]->tag;
            c.name = EntryDisplayName(oldDb, t, e);
            diff.entries.push_back(std::move(c));
        }
        // The list already holds the entries of earlier tables, so the table test keeps sessions
        // from being counted again as talks. Changed entries were dealt with above as moves.
        for (const EntryDiff& c : diff.entries) {
            if (c.table != t || c.kind == EntryChangeKind::Changed)
                continue;
            const bool added = c.kind == EntryChangeKind::Added;
            if (t == TableId::Sessions)
                ++(added ? diff.summary.sessionsAdded : diff.summary.sessionsCancelled);
            if (t == TableId::Talks)
                ++(added ? diff.summary.talksAdded : diff.summary.talksCancelled);
        }
    }
    return diff;
}

namespace {

// Measured in bytes, not characters; a text of exactly 80 is still shown in full.
constexpr size_t kLongText = 80;
constexpr size_t kLongList = 10; // members in both lists together, beyond which only what came and went is named

// Packs the indices into a list value so that ValueText formats them like any other reference
// list.
std::string Names(const ConferenceDB& db, TableId t, const std::vector<index_t>& refs)
{
    DiffValue v;
    v.kind = FieldKind::ReferenceList;
    v.refs = refs;
    return ValueText(db, v, t);
}

// "speakers 'A', 'B' → 'B', 'A'" for a short list; what came and went for a long one or one whose members changed.
std::string ListChange(const FieldDiff& c, const ConferenceDB& oldDb, const ConferenceDB& newDb)
{
    const auto& a = c.before.refs;
    const auto& b = c.after.refs;
    // Sorted copies compare the members regardless of order but keep duplicates, so dropping one
    // of two equal elements is a change of members and not a reordering. The originals stay
    // unsorted for display.
    std::vector<index_t> sa(a), sb(b);
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    // Both lists have the same length here, hence the doubling: up to five members each are
    // written out, while from six on just the word "reordered" appears.
    if (sa == sb)
        return c.field + " reordered" +
               (2 * a.size() <= kLongList ? ": " + Names(oldDb, c.target, a) + " → " + Names(newDb, c.target, b) : "");
    // Both calls need the sorted copies. Duplicates are matched one by one: going from 4, 4 to 4
    // gives a single removed 4.
    std::vector<index_t> added, removed;
    std::set_difference(sb.begin(), sb.end(), sa.begin(), sa.end(), std::back_inserter(added));
    std::set_difference(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(removed));
    // Four members before and six after make 10, and both lists are shown whole; five and six make
    // 11, and the changes alone are named. If either list is empty, "added" or "removed" says it
    // better than an arrow.
    if (a.size() + b.size() <= kLongList && !a.empty() && !b.empty())
        return c.field + " " + Names(oldDb, c.target, a) + " → " + Names(newDb, c.target, b);
    // The member lists differ at this point, so at least one of the two parts follows the field
    // name. With both, the result reads like "speakers added 'A'; removed 'B'".
    std::string s = c.field;
    if (!added.empty())
        s += " added " + Names(newDb, c.target, added);
    if (!removed.empty())
        s += std::string(added.empty() ? "" : ";") + " removed " + Names(oldDb, c.target, removed);
    return s;
}

std::string FieldText(const FieldDiff& c, const ConferenceDB& oldDb, const ConferenceDB& newDb)
{
    // The special cases come before the general form at the end, which would otherwise print them
    // as plain values.
    if (c.field == "kind")
        return "kind " + c.before.text + " → " + c.after.text;
    // The derived flag is tested as well as the name. Both numbers cannot be 0, since a place is
    // recorded only when it differs. A derived day has no wording of its own and takes the general
    // arrow form.
    if (c.derived && c.field == "session") {
        if (c.before.number == 0)
            return "placed in session " + ValueText(newDb, c.after, c.target);
        if (c.after.number == 0)
            return "taken out of session " + ValueText(oldDb, c.before, c.target);
        return "moved from session " + ValueText(oldDb, c.before, c.target) + " to session " +
               ValueText(newDb, c.after, c.target);
    }
    if (c.kind == FieldKind::ReferenceList)
        return ListChange(c, oldDb, newDb);
    // One long side is enough to suppress both texts; the JSON output still carries them in full.
    if (c.kind == FieldKind::Text && (c.before.text.size() > kLongText || c.after.text.size() > kLongText))
        return c.field + " changed";
    return c.field + " " + ValueText(oldDb, c.before, c.target) + " → " + ValueText(newDb, c.after, c.target);
}

// JSON text is UTF-8: a byte that begins no well-formed sequence (a database may hold any) becomes U+FFFD.
std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        const auto u = static_cast<unsigned char>(ch);
        unsigned int cp = 0;
        if (u >= 0x80) {
            // Yields the length of the sequence starting at i, or 0 if it is malformed. In the
            // malformed case one byte is replaced and scanning resumes at the next, so two stray
            // bytes give two replacement characters.
            const size_t n = DecodeUtf8(s, i, cp);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
            } else {
                out.append(s, i, n);
                // The loop adds the remaining step: after a two-byte sequence i grows by 1 here
                // and by 1 there.
                i += n - 1;
            }
        } else if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string JsonValue(const DiffValue& v)
{
    switch (v.kind) {
    case FieldKind::Text:
        return JsonString(v.text);
    case FieldKind::Flag:
        return v.number ? "true" : "false";
    case FieldKind::Number:
    case FieldKind::Time:
    case FieldKind::Reference:
        return std::to_string(v.number);
    case FieldKind::Real: {
        char buf[64];
        // Seventeen significant digits let a reader recover the exact double.
        std::snprintf(buf, sizeof buf, "%.17g", v.real);
        return buf;
    }
    case FieldKind::ReferenceList: {
        std::string s = "[";
        for (size_t i = 0; i < v.refs.size(); ++i)
            s += (i ? "," : "") + std::to_string(v.refs[i]);
        return s + "]";
    }
    case FieldKind::Floorplans: {
        std::string s = "[";
        for (size_t i = 0; i < v.floorplans.size(); ++i) {
            char pin[64];
            // Nine significant digits are enough to recover any float.
            std::snprintf(pin, sizeof pin, "%.9g", static_cast<double>(v.floorplans[i].m_PinSize));
            s += std::string(i ? "," : "") + "{\"floor\":" + JsonString(v.floorplans[i].m_FloorName) +
                 ",\"image\":" + JsonString(v.floorplans[i].m_ImageFile) + ",\"pinSize\":" + pin + "}";
        }
        return s + "]";
    }
    }
    // The switch has no default, so a kind added to FieldKind without a case of its own ends up
    // here as null.
    return "null";
}

std::string JsonField(const FieldDiff& c, const ConferenceDB& oldDb, const ConferenceDB& newDb)
{
    // Gives each side twice: the raw value, where references are indices, and the readable text
    // with names looked up in that side's own database. The "derived" key is written only when it
    // is true.
    return "{\"field\":" + JsonString(c.field) + ",\"old\":" + JsonValue(c.before) + ",\"new\":" + JsonValue(c.after) +
           ",\"oldText\":" + JsonString(ValueText(oldDb, c.before, c.target)) +
           ",\"newText\":" + JsonString(ValueText(newDb, c.after, c.target)) + (c.derived ? ",\"derived\":true" : "") +
           "}";
}

std::string SummaryText(const ProgrammeSummary& s)
{
    return "Programme: sessions " + std::to_string(s.sessionsAdded) + " added, " + std::to_string(s.sessionsCancelled) +
           " cancelled, " + std::to_string(s.sessionsMoved) + " moved; talks " + std::to_string(s.talksAdded) +
           " added, " + std::to_string(s.talksCancelled) + " cancelled, " + std::to_string(s.talksMoved) + " moved";
}

} // namespace

std::vector<std::string> DiffLines(const DatabaseDiff& diff, const ConferenceDB& oldDb, const ConferenceDB& newDb)
{
    std::vector<std::string> lines;
    // Equal databases give no lines at all, not even the summary, so an empty result means no
    // difference.
    if (diff.Empty())
        return lines;
    // Comes first whenever anything differs, even with all counts at zero, as when just a building
    // was renamed.
    lines.push_back(SummaryText(diff.summary));
    for (const FieldDiff& c : diff.general)
        lines.push_back("Conference: " + FieldText(c, oldDb, newDb));
    for (const EntryDiff& c : diff.entries) {
        // The index tells apart entries that share a name.
        const std::string who =
            std::string(EntryWord(c.table)) + " '" + c.name + "' (#" + std::to_string(c.index) + ")";
        if (c.kind == EntryChangeKind::Added) {
            lines.push_back(who + " added");
        } else if (c.kind == EntryChangeKind::Removed) {
            lines.push_back(who +
                            (c.table == TableId::Sessions || c.table == TableId::Talks ? " cancelled" : " removed"));
        } else {
            std::string line = who + ":";
            for (size_t i = 0; i < c.fields.size(); ++i)
                line += (i ? ", " : " ") + FieldText(c.fields[i], oldDb, newDb);
            lines.push_back(std::move(line));
        }
    }
    // Names and texts may hold line breaks and control characters; each change stays on its line, in a change
    // list of the window as on a terminal.
    for (std::string& l : lines)
        l = OneLineText(l);
    return lines;
}

// Ends each line, including the last, with a line feed; equal databases give an empty string.
std::string DiffText(const DatabaseDiff& diff, const ConferenceDB& oldDb, const ConferenceDB& newDb)
{
    std::string out;
    for (const std::string& l : DiffLines(diff, oldDb, newDb))
        out += l + "\n";
    return out;
}

// Unlike the text form, equal databases still produce a complete object, with "equal" true, zero
// counts and empty arrays. Each change starts on a line of its own.
std::string DiffJson(const DatabaseDiff& diff, const ConferenceDB& oldDb, const ConferenceDB& newDb)
{
    const ProgrammeSummary& s = diff.summary;
    std::string out = "{\"equal\":" + std::string(diff.Empty() ? "true" : "false") + ",\n\"programme\":{" +
                      "\"sessionsAdded\":" + std::to_string(s.sessionsAdded) +
                      ",\"sessionsCancelled\":" + std::to_string(s.sessionsCancelled) +
                      ",\"sessionsMoved\":" + std::to_string(s.sessionsMoved) +
                      ",\"talksAdded\":" + std::to_string(s.talksAdded) +
                      ",\"talksCancelled\":" + std::to_string(s.talksCancelled) +
                      ",\"talksMoved\":" + std::to_string(s.talksMoved) + "},\n\"general\":[";
    for (size_t i = 0; i < diff.general.size(); ++i)
        out.append(i ? ",\n" : "\n").append(JsonField(diff.general[i], oldDb, newDb));
    out += "],\n\"changes\":[";
    // Indexed by the numeric value of EntryChangeKind, so the order here must match the order of
    // its enumerators.
    static const char* const kinds[] = {"added", "removed", "changed"};
    for (size_t i = 0; i < diff.entries.size(); ++i) {
        const EntryDiff& c = diff.entries[i];
        // The class is the new tag where there is one; a removed entry has just its old tag. A
        // changed class is visible in the "kind" field instead.
        out += std::string(i ? ",\n" : "\n") + "{\"table\":" + JsonString(TableName(c.table)) +
               ",\"index\":" + std::to_string(c.index) + ",\"change\":\"" + kinds[static_cast<int>(c.kind)] +
               "\",\"name\":" + JsonString(c.name) +
               ",\"class\":" + JsonString(c.tagAfter.empty() ? c.tagBefore : c.tagAfter) + ",\"fields\":[";
        // Stays empty for added and removed entries, which carry no field differences.
        for (size_t f = 0; f < c.fields.size(); ++f)
            out.append(f ? "," : "").append(JsonField(c.fields[f], oldDb, newDb));
        out += "]}";
    }
    return out + "]}\n";
}
