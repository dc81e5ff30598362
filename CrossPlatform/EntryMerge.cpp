/*
 * Finds entries that probably denote the same institution or person and folds such entries into
 * one. Detection builds a normalised key for each entry, groups equal keys in table order and, for
 * people, splits the groups again by e-mail address. Merging runs through a ChangeRecorder:
 * missing values of the kept entry are filled first, then references are redirected, and the
 * merged entries are removed last, since their texts and lists are still read before that. The
 * overloads taking a ConferenceDB wrap the recorder versions in a recorder of their own, so each
 * operation has one implementation.
 */
#include "EntryMerge.h"

#include "ConferenceDB.h"
#include "imports/TextTools.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

using Redirect = std::unordered_map<index_t, index_t>;

// Replaces elements in place and keeps the length and order of the list. With 5 mapped to 3, the
// list 5, 3, 5 becomes 3, 3, 3 and the result is 2. One lookup per element is enough, because a
// map from Sources never has its target as a key.
unsigned int RedirectList(std::vector<index_t>& list, const Redirect& to)
{
    unsigned int changed = 0;
    for (index_t& e : list) {
        auto it = to.find(e);
        if (it != to.end()) {
            e = it->second;
            ++changed;
        }
    }
    return changed;
}

// The entries of `from` that exist and are not `into`, each once, mapped onto `into`.
template <typename Table> Redirect Sources(const Table& table, index_t into, const std::vector<index_t>& from)
{
    // For `into` 3 and `from` 3, 5, 5, 99, where 99 names no entry, the map holds only 5 to 3. A
    // missing target yields an empty map, which the callers take as nothing to do.
    Redirect to;
    if (!table.GetEntryByIndex(into))
        return to;
    for (index_t i : from)
        if (i != into && table.GetEntryByIndex(i))
            to.emplace(i, into);
    return to;
}

// Changes one list through the recorder when any of its elements is redirected.
void RedirectList(ChangeRecorder& rec, EntryField field, index_t index, const std::vector<index_t>& list,
                  const Redirect& to)
{
    // The entry's own list is const here, so the change is made on a copy and handed to the
    // recorder; a list without a redirected element records nothing.
    std::vector<index_t> redirected = list;
    if (RedirectList(redirected, to))
        rec.SetList(field, index, std::move(redirected));
}

// Removes the redirected entries, in table order.
template <typename Table> unsigned int RemoveSources(ChangeRecorder& rec, EntryTable t, const Table& table,
                                                     const Redirect& to)
{
    // The indices are collected first because removing an entry alters the very vector that
    // Entries() returns, which must not happen while it is being iterated.
    std::vector<index_t> gone;
    for (const auto* e : table.Entries())
        if (to.count(e->GetIndex()))
            gone.push_back(e->GetIndex());
    // Counts only the removals the recorder reports as done.
    unsigned int removed = 0;
    for (index_t i : gone)
        removed += rec.Remove(t, i) ? 1 : 0;
    return removed;
}

// Lower-case ASCII for the Latin letters with diacritics of U+00C0 to U+017F; empty for a sign (×, ÷).
const char* const kLatin1[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",  // C0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss", // D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",  // E0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",  // F0
};
// U+0100 to U+017F, mostly pairs of a capital and a small letter; the ligatures IJ and OE are spelt out apart.
const char kExtendedA[] = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkklllllll"
                          "lllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// One letter for each of the 128 code points plus the terminating zero, so the index cp - 0x100
// stays within the table for everything below U+0180.
static_assert(sizeof kExtendedA == 0x80 + 1);

// NameKey asks this only after ASCII and the two letter tables, so the first test really covers
// U+0080 to U+00BF. Dropping combining accents makes "e" followed by U+0301 give the same key as
// the single character é.
bool IsSeparatorOrMark(unsigned int cp)
{
    return cp < 0xC0                         // Latin-1 signs, no-break space
           || (cp >= 0x0300 && cp <= 0x036F) // combining accents
           || (cp >= 0x2000 && cp <= 0x206F) // general punctuation: dashes, quotes, spaces
           || cp == 0x3000 || cp == 0xFEFF;
}

// Changes A to Z only, independent of the locale; bytes of multi-byte characters pass through
// untouched. Works on its own copy of the argument.
std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The people of one name key, split by e-mail so that two of a group never have two different addresses: one
// group per address, and those without an address with the only address there is, or on their own.
void SplitByEmail(const ConferenceDB& db, const std::vector<index_t>& sameName, DuplicateGroups& out)
{
    // A vector searched linearly rather than a map, so that the groups come out in order of first
    // occurrence.
    std::vector<std::pair<std::string, std::vector<index_t>>> byEmail; // in order of first occurrence
    std::vector<index_t> without;
    for (index_t i : sameName) {
        const std::string email = LowerAscii(db.m_People.GetEntryByIndex(i)->m_Email);
        if (email.empty()) {
            without.push_back(i);
            continue;
        }
        auto it = std::find_if(byEmail.begin(), byEmail.end(), [&](const auto& g) { return g.first == email; });
        if (it == byEmail.end())
            byEmail.push_back({email, {i}});
        else
            it->second.push_back(i);
    }
    // With exactly one address, those without one can only belong to it: a@x, a@x and none give
    // one group of three. With a@x, b@x, none, none it is unclear whose they are, so the two
    // without form their own group and the single holders of an address drop out below.
    if (byEmail.size() == 1) {
        std::vector<index_t> all = byEmail.front().second;
        all.insert(all.end(), without.begin(), without.end());
        // Emptied so that these people are not reported a second time as a group of their own.
        without.clear();
        byEmail.front().second = std::move(all);
    }
    for (auto& [email, group] : byEmail)
        if (group.size() > 1)
            out.push_back(std::move(group));
    if (without.size() > 1)
        out.push_back(std::move(without));
}

// Both separators are present even when a part is empty, so a name moved from the middle to the
// last field gives a different key. NameKey drops ASCII control characters, which is why the
// separator cannot occur inside a part.
std::string PersonNameKey(const SciPerson& p)
{
    // A separator no key contains, so that "Ann Lee" and "Anne E" stay apart.
    return NameKey(p.m_FirstName) + '\x01' + NameKey(p.m_MiddleName) + '\x01' + NameKey(p.m_LastName);
}

// Called for one entry after another, this lets the first non-empty value win, as later calls find
// `kept` filled.
void FillEmpty(std::string& kept, const std::string& other)
{
    if (kept.empty())
        kept = other;
}

// Groups are in order of their first entry and each lists its indices in table order; groups of
// one are included, so callers filter by size. Entries 1, 2, 3 with keys a, b, a give the groups
// 1, 3 and 2.
template <typename Table, typename Key> std::vector<std::vector<index_t>> GroupByKey(const Table& table, Key key)
{
    std::unordered_map<std::string, size_t> slot;
    std::vector<std::vector<index_t>> groups;
    for (const auto* e : table.Entries()) {
        // The current number of groups is the slot a new key would get; for a known key emplace
        // leaves the stored slot alone and `fresh` is false.
        auto [it, fresh] = slot.emplace(key(*e), groups.size());
        if (fresh)
            groups.emplace_back();
        groups[it->second].push_back(e->GetIndex());
    }
    return groups;
}

// `counts` holds one number per table position, not per index, so it must have been taken while
// the table had its present entries. Returns 0 when no index of the group exists.
template <typename Table>
index_t MostReferenced(const Table& table, const std::vector<unsigned int>& counts, const std::vector<index_t>& group)
{
    // 0 names no entry and so can stand for "none chosen yet".
    index_t best = 0;
    unsigned int bestCount = 0;
    // Table order decides among equals, whatever order the group lists its entries in.
    std::map<size_t, index_t> byPos;
    for (index_t i : group) {
        const size_t p = table.GetPosOfIndex(i);
        if (p != Table::npos)
            byPos.emplace(p, i);
    }
    // The first entry is taken even with a count of 0; after that only a strictly greater count
    // replaces it, so counts 2, 5, 5 choose the second entry.
    for (const auto& [p, i] : byPos)
        if (best == 0 || counts[p] > bestCount) {
            best = i;
            bestCount = counts[p];
        }
    return best;
}

} // namespace

unsigned int MergeAffiliations(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from)
{
    const ConferenceDB& db = rec.DB();
    const Redirect to = Sources(db.m_Affiliations, into, from);
    if (to.empty())
        return 0;
    // References move before the entries go, so that no person is left naming a removed
    // affiliation.
    for (const SciPerson* p : db.m_People.Entries())
        RedirectList(rec, EntryField::PersonAffiliations, p->GetIndex(), p->m_Affiliations, to);
    return RemoveSources(rec, EntryTable::Affiliations, db.m_Affiliations, to);
}

unsigned int MergePeople(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from)
{
    const ConferenceDB& db = rec.DB();
    const Redirect to = Sources(db.m_People, into, from);
    if (to.empty())
        return 0;
    for (const SciWork* w : db.m_Publications.Entries())
        RedirectList(rec, EntryField::PublicationAuthors, w->GetIndex(), w->m_Authors, to);
    for (const Session* s : db.m_Sessions.Entries()) {
        // A chair of 0 is never found, since Sources admits only indices of existing entries.
        auto it = to.find(s->m_Chair);
        if (it != to.end())
            rec.Set(EntryField::SessionChair, s->GetIndex(), it->second);
        // Panelists and organizers exist only in certain kinds of session, so the concrete type is
        // tested for each list separately.
        if (const auto* panel = dynamic_cast<const Panel*>(s))
            RedirectList(rec, EntryField::SessionPanelists, s->GetIndex(), panel->m_Panelists, to);
        if (const auto* org = dynamic_cast<const OrganizedSession*>(s))
            RedirectList(rec, EntryField::SessionOrganizers, s->GetIndex(), org->m_Organizers, to);
    }
    for (const Talk* t : db.m_Talks.Entries())
        RedirectList(rec, EntryField::TalkSpeakers, t->GetIndex(), t->m_Speakers, to);
    return RemoveSources(rec, EntryTable::People, db.m_People, to);
}

unsigned int RemoveAllButNames(ChangeRecorder& rec)
{
    unsigned int changed = 0;
    for (const SciPerson* p : rec.DB().m_People.Entries()) {
        if (p->m_Email.empty() && p->m_PictureURL.empty() && p->m_WebpageURL.empty() && p->m_TwitterID.empty())
            continue;
        // Counts people, not fields: someone with both an e-mail and a web page adds 1.
        ++changed;
        for (EntryField f : {EntryField::PersonEmail, EntryField::PersonPictureURL, EntryField::PersonWebpageURL, EntryField::PersonTwitterID})
            rec.Set(f, p->GetIndex(), std::string());
    }
    return changed;
}

namespace {

// Runs a recording operation on the database directly, keeping its changes.
template <typename Op> auto Directly(ConferenceDB& db, Op op)
{
    // The lambdas pass this recorder on, which selects the ChangeRecorder overload of the same
    // name and not the database one again.
    ChangeRecorder rec(db);
    auto result = op(rec);
    rec.Finish();
    return result;
}

} // namespace

unsigned int MergeAffiliations(ConferenceDB& db, index_t into, const std::vector<index_t>& from)
{
    return Directly(db, [&](ChangeRecorder& rec) { return MergeAffiliations(rec, into, from); });
}

unsigned int MergePeople(ConferenceDB& db, index_t into, const std::vector<index_t>& from)
{
    return Directly(db, [&](ChangeRecorder& rec) { return MergePeople(rec, into, from); });
}

unsigned int RemoveAllButNames(ConferenceDB& db)
{
    return Directly(db, [](ChangeRecorder& rec) { return RemoveAllButNames(rec); });
}

std::string NameKey(std::string_view s)
{
    std::string key;
    key.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                key.push_back(static_cast<char>(c - 'A' + 'a'));
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                key.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Example: É is U+00C9, entry 9 of the first table, and gives "e"; × is U+00D7, entry 23,
        // and adds nothing.
        unsigned int cp = 0;
        const size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) {
            // Advancing by a single byte lets decoding resume at the next valid character after a
            // damaged one.
            key.push_back(static_cast<char>(c)); // not UTF-8: kept as it is
            ++i;
            continue;
        }
        // The ligatures are tested before the general range that contains them, because that table
        // can give only one letter per code point.
        if (cp >= 0xC0 && cp < 0x100)
            key += kLatin1[cp - 0xC0];
        else if (cp == 0x132 || cp == 0x133)
            key += "ij";
        else if (cp == 0x152 || cp == 0x153)
            key += "oe";
        else if (cp >= 0x100 && cp < 0x180)
            key.push_back(kExtendedA[cp - 0x100]);
        else if (!IsSeparatorOrMark(cp))
            key.append(s.substr(i, len));
        // Steps over the whole character, including one that added nothing to the key.
        i += len;
    }
    return key;
}

DuplicateGroups FindDuplicateAffiliations(const ConferenceDB& db)
{
    DuplicateGroups out;
    for (auto& g : GroupByKey(db.m_Affiliations, [](const Affiliation& a) { return NameKey(a.m_Name); }))
        if (g.size() > 1)
            out.push_back(std::move(g));
    return out;
}

DuplicateGroups FindDuplicatePeople(const ConferenceDB& db)
{
    DuplicateGroups out;
    for (const auto& g : GroupByKey(db.m_People, PersonNameKey))
        if (g.size() > 1)
            SplitByEmail(db, g, out);
    // Entries in table order, and the groups in the order of their first entries.
    auto before = [&](index_t a, index_t b) { return db.m_People.GetPosOfIndex(a) < db.m_People.GetPosOfIndex(b); };
    // SplitByEmail appends people without an address after those with one, so a group may be out
    // of table order here. This sort must precede the next one, which compares groups by their
    // front entry.
    for (auto& g : out)
        std::sort(g.begin(), g.end(), before);
    std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return before(a.front(), b.front()); });
    return out;
}

DuplicateGroups FindPeopleSharingEmail(const ConferenceDB& db)
{
    DuplicateGroups out;
    for (auto& g : GroupByKey(db.m_People, [](const SciPerson& p) { return LowerAscii(p.m_Email); })) {
        // Everyone without an address shares the empty key; that group says nothing about a shared
        // address and is passed over.
        if (g.size() < 2 || db.m_People.GetEntryByIndex(g[0])->m_Email.empty())
            continue;
        const std::string name = PersonNameKey(*db.m_People.GetEntryByIndex(g[0]));
        // Comparing with the first person suffices: if nobody differs from the first, all names
        // are equal.
        for (index_t i : g)
            if (PersonNameKey(*db.m_People.GetEntryByIndex(i)) != name) {
                // The group is moved away while its loop is still running, so the loop must be
                // left at once.
                out.push_back(std::move(g));
                break;
            }
    }
    return out;
}

unsigned int MergeDuplicateAffiliations(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from)
{
    const ConferenceDB& db = rec.DB();
    if (const Affiliation* kept = db.m_Affiliations.GetEntryByIndex(into)) {
        // Collected in a copy and recorded once at most, and only when it differs, so an address
        // already present causes no change.
        std::string address = kept->m_Address;
        for (index_t i : from)
            if (const Affiliation* other = db.m_Affiliations.GetEntryByIndex(i); other && other != kept)
                FillEmpty(address, other->m_Address);
        if (address != kept->m_Address)
            rec.Set(EntryField::AffiliationAddress, into, address);
    }
    // Comes last, because it removes the entries the address was taken from.
    return MergeAffiliations(rec, into, from);
}

unsigned int MergeDuplicatePeople(ChangeRecorder& rec, index_t into, const std::vector<index_t>& from)
{
    const ConferenceDB& db = rec.DB();
    if (const SciPerson* kept = db.m_People.GetEntryByIndex(into)) {
        // Every text the kept entry lacks, from the first merged entry that has it.
        const std::pair<EntryField, std::string SciPerson::*> texts[] = {
            {EntryField::PersonFirstName, &SciPerson::m_FirstName},
            {EntryField::PersonMiddleName, &SciPerson::m_MiddleName},
            {EntryField::PersonLastName, &SciPerson::m_LastName},
            {EntryField::PersonEmail, &SciPerson::m_Email},
            {EntryField::PersonTwitterID, &SciPerson::m_TwitterID},
            {EntryField::PersonPictureURL, &SciPerson::m_PictureURL},
            {EntryField::PersonWebpageURL, &SciPerson::m_WebpageURL}};
        // Starts from the kept person's list, whose order stays; unseen affiliations are appended.
        // A kept list 2, 5 and a merged list 5, 3 give 2, 5, 3.
        std::vector<index_t> affiliations = kept->m_Affiliations;
        for (const auto& [field, member] : texts) {
            std::string value = kept->*member;
            for (index_t i : from)
                if (const SciPerson* other = db.m_People.GetEntryByIndex(i); other && other != kept)
                    FillEmpty(value, other->*member);
            if (value != kept->*member)
                rec.Set(field, into, value);
        }
        for (index_t i : from)
            if (const SciPerson* other = db.m_People.GetEntryByIndex(i); other && other != kept)
                for (index_t a : other->m_Affiliations)
                    if (std::find(affiliations.begin(), affiliations.end(), a) == affiliations.end())
                        affiliations.push_back(a);
        if (affiliations != kept->m_Affiliations)
            rec.SetList(EntryField::PersonAffiliations, into, affiliations);
    }
    // Must follow the filling above, since the merged people no longer exist afterwards.
    return MergePeople(rec, into, from);
}

unsigned int MergeDuplicateAffiliations(ConferenceDB& db, index_t into, const std::vector<index_t>& from)
{
    return Directly(db, [&](ChangeRecorder& rec) { return MergeDuplicateAffiliations(rec, into, from); });
}

unsigned int MergeDuplicatePeople(ConferenceDB& db, index_t into, const std::vector<index_t>& from)
{
    return Directly(db, [&](ChangeRecorder& rec) { return MergeDuplicatePeople(rec, into, from); });
}

index_t MostReferencedAffiliation(const ConferenceDB& db, const std::vector<index_t>& group)
{
    // The counts are fetched afresh, so they match the positions of the table as it is now.
    return MostReferenced(db.m_Affiliations, db.GetAffiliationReferenceCounts(), group);
}

index_t MostReferencedPerson(const ConferenceDB& db, const std::vector<index_t>& group)
{
    return MostReferenced(db.m_People, db.GetPersonReferenceCounts(), group);
}

DedupeCounts MergeAllDuplicates(ConferenceDB& db)
{
    return Directly(db, [](ChangeRecorder& rec) { return MergeAllDuplicates(rec); });
}

DedupeCounts MergeAllDuplicates(ChangeRecorder& rec)
{
    const ConferenceDB& db = rec.DB();
    // The groups and the entries kept are chosen on the database as it is (as a listing shows it), before any
    // merge: the groups are disjoint, and merging people changes no affiliation's name.
    std::vector<std::pair<index_t, std::vector<index_t>>> people, affs;
    // Held across the whole choice; the counts are by position and would no longer fit once an
    // entry is removed.
    const std::vector<unsigned int> personCounts = db.GetPersonReferenceCounts();
    for (const auto& g : FindDuplicatePeople(db))
        people.emplace_back(MostReferenced(db.m_People, personCounts, g), g);
    const std::vector<unsigned int> affCounts = db.GetAffiliationReferenceCounts();
    for (const auto& g : FindDuplicateAffiliations(db))
        affs.emplace_back(MostReferenced(db.m_Affiliations, affCounts, g), g);

    DedupeCounts merged;
    // Each group still contains its own `into`, which the merge skips, so a group of three adds 2
    // to the count.
    for (const auto& [into, g] : people)
        merged.people += MergeDuplicatePeople(rec, into, g);
    // Affiliation lists united by the people merges may still name affiliations about to be
    // merged; these are redirected here, since the merge reads the people as they are by then.
    for (const auto& [into, g] : affs)
        merged.affiliations += MergeDuplicateAffiliations(rec, into, g);
    return merged;
}
