#include "imports/SpecialImport.h"

#include "CSFParser.h"
#include "ConferenceDB.h"

#include <limits>
#include <map>
#include <sstream>

namespace {

constexpr size_t kAuthorFields = 4; // ID, first, middle, last
constexpr size_t kWorkFields = 2;   // title, abstract

// Like atoi: leading white space, an optional sign, then digits; 0 when there are none. A long run of digits
// saturates instead of overflowing into some other ID.
int LeadingInt(const std::string& s)
{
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
        if (value >= limit) {
            value = limit;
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

// The affiliation named `name` with an empty address, added when there is none; 0 when the table is full.
index_t FindOrAddAffiliation(ConferenceDB& db, const std::string& name, SpecialImportCounts& counts)
{
    for (const Affiliation* a : db.m_Affiliations.Entries())
        if (a->m_Name == name && a->m_Address.empty())
            return a->GetIndex();
    Affiliation added(name, std::string());
    index_t i = db.m_Affiliations.AddEntry(added);
    if (i != 0)
        ++counts.affiliations;
    return i;
}

index_t FindOrAddPerson(ConferenceDB& db, SciPerson& person, SpecialImportCounts& counts)
{
    for (const SciPerson* p : db.m_People.Entries())
        if (*p == person)
            return p->GetIndex();
    index_t i = db.m_People.AddEntry(person);
    if (i != 0)
        ++counts.people;
    return i;
}

void ImportAuthors(ConferenceDB& db, const std::string& text, std::map<int, index_t>& people,
                   SpecialImportCounts& counts)
{
    CSFParser parser = Parse(text);
    parser.SetRecordSizeToMax();
    for (unsigned long r = 0; r < parser.GetRecordCount(); ++r) {
        const CSFParser::Record& rec = parser.GetRecord(r);
        if (rec.size() < kAuthorFields)
            continue;
        SciPerson person(rec[1], rec[2], rec[3], std::string(), std::string(), std::string(), std::string());
        for (size_t c = kAuthorFields; c < rec.size(); ++c) {
            if (rec[c].empty())
                continue;
            if (index_t a = FindOrAddAffiliation(db, rec[c], counts))
                person.m_Affiliations.push_back(a);
        }
        if (index_t p = FindOrAddPerson(db, person, counts))
            people[LeadingInt(rec[0])] = p;
    }
}

// Papers or posters (W) from one file; returns the number added.
template <typename W>
unsigned int ImportWorks(ConferenceDB& db, const std::string& text, const std::map<int, index_t>& people)
{
    unsigned int added = 0;
    CSFParser parser = Parse(text);
    parser.SetVariableRecordSize();
    for (unsigned long r = 0; r < parser.GetRecordCount(); ++r) {
        const CSFParser::Record& rec = parser.GetRecord(r);
        if (rec.size() < kWorkFields)
            continue;
        W work(rec[0], rec[1], std::string(), std::string(), std::string());
        const std::vector<int> ids = GetIDs(rec, kWorkFields);
        // The last value of the line is not an author; a line without IDs has none to leave out.
        for (size_t k = 0; k + 1 < ids.size(); ++k) {
            auto it = people.find(ids[k]);
            if (it != people.end() && db.m_People.GetEntryByIndex(it->second))
                work.m_Authors.push_back(it->second);
        }
        bool known = false;
        for (const SciWork* w : db.m_Publications.Entries())
            if (*w == work) {
                known = true;
                break;
            }
        if (!known && db.m_Publications.AddEntry(work) != 0)
            ++added;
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
    std::map<int, index_t> people; // author ID -> person, for this import only
    ImportAuthors(db, authorsCsv, people, counts);
    counts.papers = ImportWorks<Paper>(db, papersCsv, people);
    counts.posters = ImportWorks<Poster>(db, postersCsv, people);
    return counts;
}
