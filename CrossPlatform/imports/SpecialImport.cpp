#include "imports/SpecialImport.h"

#include "CSFParser.h"
#include "ConferenceDB.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace {

constexpr size_t kAuthorFields = 4; // ID, first, middle, last
constexpr size_t kWorkFields = 2;   // title, abstract

// Like atoi: leading white space, an optional sign, then digits; 0 when there are none. A long run of digits
// saturates instead of overflowing into some other ID; `beyond` tells that it did.
int LeadingInt(const std::string& s, bool* beyond = nullptr)
{
    if (beyond)
        *beyond = false;
    size_t i = s.find_first_not_of(" \t\n\r\v\f");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : static_cast<long long>(std::numeric_limits<int>::max());
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > limit) {
            value = limit;
            if (beyond)
                *beyond = true;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

CSFParser Parse(const std::string& text)
{
    std::istringstream in(text);
    return CSFParser(in, 0, true);
}

void AppendKey(std::string& key, const std::string& field)
{
    const uint32_t n = static_cast<uint32_t>(field.size());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key += field;
}

void AppendKey(std::string& key, const std::vector<index_t>& list)
{
    AppendKey(key, std::string(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(index_t)));
}

// Everything SciPerson::operator== compares.
std::string PersonKey(const SciPerson& p)
{
    std::string key;
    for (const std::string* f :
         {&p.m_FirstName, &p.m_MiddleName, &p.m_LastName, &p.m_Email, &p.m_TwitterID, &p.m_PictureURL, &p.m_WebpageURL})
        AppendKey(key, *f);
    AppendKey(key, p.m_Affiliations);
    return key;
}

// Everything SciWork::operator== compares.
std::string WorkKey(const SciWork& w)
{
    std::string key;
    for (const std::string* f : {&w.m_Title, &w.m_Abstract, &w.m_PublicationURL, &w.m_PreviewURL, &w.m_PdfURL})
        AppendKey(key, *f);
    AppendKey(key, w.m_Authors);
    return key;
}

// Where the entries a scan of the table would find are: the first affiliation of each name among those with an
// empty address, and the people and publications by the hash of everything their equality compares (only hashes
// are kept, so the index stays small; equal hashes are told apart by comparing the entries). Entries added by the
// import come after all others.
struct Indexes
{
    std::unordered_map<std::string, index_t> affiliations;
    std::unordered_multimap<size_t, index_t> people;
    std::unordered_multimap<size_t, index_t> works;

    explicit Indexes(const ConferenceDB& db)
    {
        for (const Affiliation* a : db.m_Affiliations.Entries())
            if (a->m_Address.empty())
                affiliations.emplace(a->m_Name, a->GetIndex());
        for (const SciPerson* p : db.m_People.Entries())
            people.emplace(Hash(PersonKey(*p)), p->GetIndex());
        for (const SciWork* w : db.m_Publications.Entries())
            works.emplace(Hash(WorkKey(*w)), w->GetIndex());
    }

    static size_t Hash(const std::string& key) { return std::hash<std::string>{}(key); }

    // The first entry of `table` in table order, among those under `hash`, that equals `e`; 0 when none does.
    template <typename Table, typename E>
    static index_t First(const std::unordered_multimap<size_t, index_t>& index, size_t hash, const Table& table,
                         const E& e)
    {
        index_t found = 0;
        size_t foundPos = Table::npos;
        const auto [from, to] = index.equal_range(hash);
        for (auto it = from; it != to; ++it) {
            const size_t pos = table.GetPosOfIndex(it->second);
            if (pos != Table::npos && pos < foundPos && *table.GetEntryByPos(pos) == e) {
                found = it->second;
                foundPos = pos;
            }
        }
        return found;
    }
};

// The affiliation named `name` with an empty address, added when there is none; 0 when the table is full.
index_t FindOrAddAffiliation(ConferenceDB& db, Indexes& idx, const std::string& name, SpecialImportCounts& counts)
{
    auto it = idx.affiliations.find(name);
    if (it != idx.affiliations.end())
        return it->second;
    Affiliation added(name, std::string());
    index_t i = db.m_Affiliations.AddEntry(added);
    if (i != 0) {
        ++counts.affiliations;
        idx.affiliations.emplace(name, i);
    }
    return i;
}

index_t FindOrAddPerson(ConferenceDB& db, Indexes& idx, SciPerson& person, SpecialImportCounts& counts)
{
    const size_t hash = Indexes::Hash(PersonKey(person));
    if (index_t p = Indexes::First(idx.people, hash, db.m_People, person))
        return p;
    index_t i = db.m_People.AddEntry(person);
    if (i != 0) {
        ++counts.people;
        idx.people.emplace(hash, i);
    }
    return i;
}

struct AuthorId
{
    index_t person;
    unsigned long line;
};

void ImportAuthors(ConferenceDB& db, Indexes& idx, const std::string& text, std::unordered_map<int, AuthorId>& people,
                   SpecialImportCounts& counts)
{
    CSFParser parser = Parse(text);
    parser.SetRecordSizeToMax();
    counts.longerAuthorLines = parser.GetTotalRecordCount() - parser.GetRecordCount();
    for (unsigned long r = 0; r < parser.GetRecordCount(); ++r) {
        const CSFParser::Record& rec = parser.GetRecord(r);
        if (rec.size() < kAuthorFields)
            continue;
        bool beyond = false;
        const int id = LeadingInt(rec[0], &beyond);
        const unsigned long line = parser.GetRecordLine(r);
        if (beyond) {
            counts.outOfRange.push_back("authors line " + std::to_string(line) + ": author ID " + rec[0] +
                                        " is beyond the range of int");
            continue;
        }
        const CSFParser::Record& fields = rec;
        SciPerson person(fields[1], fields[2], fields[3], std::string(), std::string(), std::string(), std::string());
        for (size_t c = kAuthorFields; c < fields.size(); ++c) {
            if (fields[c].empty())
                continue;
            if (index_t a = FindOrAddAffiliation(db, idx, fields[c], counts))
                person.m_Affiliations.push_back(a);
        }
        if (index_t p = FindOrAddPerson(db, idx, person, counts)) {
            auto [it, fresh] = people.emplace(id, AuthorId{p, line});
            if (!fresh) {
                counts.duplicateIds.push_back("authors lines " + std::to_string(it->second.line) + " and " +
                                              std::to_string(line) + " both define author ID " + std::to_string(id) +
                                              "; line " + std::to_string(line) + " is used");
                it->second = AuthorId{p, line};
            }
        }
    }
}

// Papers or posters (W) from one file; returns the number added.
template <typename W>
unsigned int ImportWorks(ConferenceDB& db, Indexes& idx, const std::string& text, const char* file,
                         const std::unordered_map<int, AuthorId>& people, SpecialImportCounts& counts)
{
    unsigned int added = 0;
    CSFParser parser = Parse(text);
    parser.SetVariableRecordSize();
    for (unsigned long r = 0; r < parser.GetRecordCount(); ++r) {
        const CSFParser::Record& rec = parser.GetRecord(r);
        if (rec.size() < kWorkFields)
            continue;
        W work(rec[0], rec[1], std::string(), std::string(), std::string());
        // The last value of the line is not an author; a line without IDs has none to leave out.
        std::vector<const std::string*> ids;
        for (size_t c = kWorkFields; c < rec.size(); ++c)
            if (!rec[c].empty())
                ids.push_back(&rec[c]);
        for (size_t k = 0; k + 1 < ids.size(); ++k) {
            bool beyond = false;
            const int id = LeadingInt(*ids[k], &beyond);
            if (beyond) {
                counts.outOfRange.push_back(std::string(file) + " line " + std::to_string(parser.GetRecordLine(r)) +
                                            ": author ID " + *ids[k] + " is beyond the range of int");
                continue;
            }
            auto it = people.find(id);
            if (it != people.end() && db.m_People.GetEntryByIndex(it->second.person))
                work.m_Authors.push_back(it->second.person);
            else
                ++counts.undefinedIds;
        }
        const size_t hash = Indexes::Hash(WorkKey(work));
        if (Indexes::First(idx.works, hash, db.m_Publications, work) != 0)
            continue;
        if (index_t i = db.m_Publications.AddEntry(work)) {
            ++added;
            idx.works.emplace(hash, i);
        }
    }
    return added;
}

} // namespace

std::vector<int> GetIDs(const std::vector<std::string>& record, unsigned long first)
{
    std::vector<int> ids;
    for (size_t c = first; c < record.size(); ++c)
        if (!record[c].empty())
            ids.push_back(LeadingInt(record[c]));
    return ids;
}

SpecialImportCounts SpecialImport(ConferenceDB& db, const std::string& authorsCsv, const std::string& papersCsv,
                                  const std::string& postersCsv)
{
    SpecialImportCounts counts;
    Indexes idx(db);
    std::unordered_map<int, AuthorId> people; // author ID -> person, for this import only
    ImportAuthors(db, idx, authorsCsv, people, counts);
    counts.papers = ImportWorks<Paper>(db, idx, papersCsv, "papers", people, counts);
    counts.posters = ImportWorks<Poster>(db, idx, postersCsv, "posters", people, counts);
    return counts;
}
