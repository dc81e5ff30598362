// Applying a batch read from a submission system, and its summary.
#include "imports/SubmissionImport.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "imports/TextTools.h"

#include <set>

namespace {

bool SameEmail(const std::string& a, const std::string& b)
{
    return FoldKey(a) == FoldKey(b);
}

// Remembers which entries existed before the import, to count each reused one once.
struct Reuse
{
    std::set<index_t> affiliations, people, publications;
    index_t firstNewAffiliation, firstNewPerson, firstNewPublication;

    explicit Reuse(const ConferenceDB& db)
        : firstNewAffiliation(db.m_Affiliations.GetGenerator().GetLast() + 1),
          firstNewPerson(db.m_People.GetGenerator().GetLast() + 1),
          firstNewPublication(db.m_Publications.GetGenerator().GetLast() + 1)
    {
    }
};

index_t FindOrAddAffiliation(ConferenceDB& db, const std::string& name, Reuse& reuse, SubmissionSummary& sum)
{
    const std::string key = CollapseSpaces(name);
    for (const Affiliation* a : db.m_Affiliations.Entries())
        if (CollapseSpaces(a->m_Name) == key) {
            if (a->GetIndex() < reuse.firstNewAffiliation)
                reuse.affiliations.insert(a->GetIndex());
            return a->GetIndex();
        }
    Affiliation added(key, std::string());
    index_t i = db.m_Affiliations.AddEntry(added);
    sum.addedAffiliations += i != 0;
    return i;
}

index_t FindOrAddPerson(ConferenceDB& db, const SubmittedAuthor& author, Reuse& reuse, SubmissionSummary& sum)
{
    const SciPerson* match = nullptr;
    if (!author.email.empty())
        for (const SciPerson* p : db.m_People.Entries())
            if (!p->m_Email.empty() && SameEmail(p->m_Email, author.email)) {
                match = p;
                break;
            }
    if (!match)
        for (const SciPerson* p : db.m_People.Entries())
            if ((p->m_Email.empty() || author.email.empty()) && p->m_FirstName == author.first &&
                p->m_MiddleName.empty() && p->m_LastName == author.last) {
                match = p;
                break;
            }
    if (match) {
        if (match->GetIndex() < reuse.firstNewPerson)
            reuse.people.insert(match->GetIndex());
        return match->GetIndex();
    }
    SciPerson person(author.first, std::string(), author.last, author.email, std::string(), std::string(),
                     std::string());
    for (const std::string& name : author.affiliations)
        if (index_t a = FindOrAddAffiliation(db, name, reuse, sum))
            person.m_Affiliations.push_back(a);
    index_t i = db.m_People.AddEntry(person);
    sum.addedPeople += i != 0;
    return i;
}

} // namespace

bool LoadSubmissionFile(const std::string& path, SubmissionFile& file, std::string& error)
{
    const size_t slash = path.find_last_of('/');
    file.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (ReadWholeFile(path, file.bytes))
        return true;
    error = "cannot read " + path;
    return false;
}

SubmissionSummary ApplySubmissions(ConferenceDB& db, const SubmissionBatch& batch)
{
    SubmissionSummary sum;
    sum.skipped = batch.skipped;
    sum.notes = batch.notes;
    Reuse reuse(db);
    for (const SubmittedWork& w : batch.works) {
        std::vector<index_t> authors;
        for (const SubmittedAuthor& a : w.authors)
            if (index_t p = FindOrAddPerson(db, a, reuse, sum))
                authors.push_back(p);

        const std::string key = FoldKey(w.title);
        SciWork* existing = nullptr;
        for (SciWork* x : db.m_Publications.Entries())
            if (FoldKey(x->m_Title) == key) {
                existing = x;
                break;
            }
        if (existing) {
            bool changed = false;
            if (existing->m_Authors != authors) {
                existing->m_Authors = authors;
                changed = true;
            }
            if (existing->m_Abstract.empty() && !w.abstract.empty()) {
                existing->m_Abstract = w.abstract;
                changed = true;
            }
            if (existing->GetIndex() < reuse.firstNewPublication &&
                reuse.publications.insert(existing->GetIndex()).second)
                sum.updatedPublications += changed;
            continue;
        }
        if (w.poster) {
            Poster p(w.title, w.abstract, std::string(), std::string(), std::string(), authors);
            sum.addedPosters += db.m_Publications.AddEntry(p) != 0;
        } else {
            Paper p(w.title, w.abstract, std::string(), std::string(), std::string(), authors);
            sum.addedPapers += db.m_Publications.AddEntry(p) != 0;
        }
    }
    sum.reusedAffiliations = static_cast<unsigned int>(reuse.affiliations.size());
    sum.reusedPeople = static_cast<unsigned int>(reuse.people.size());
    sum.reusedPublications = static_cast<unsigned int>(reuse.publications.size());
    return sum;
}

std::string FormatSummary(const SubmissionSummary& s)
{
    std::string out = "added: " + std::to_string(s.addedAffiliations) + " affiliations, " +
                      std::to_string(s.addedPeople) + " people, " + std::to_string(s.addedPapers) + " papers, " +
                      std::to_string(s.addedPosters) + " posters\n";
    out += "reused: " + std::to_string(s.reusedAffiliations) + " affiliations, " + std::to_string(s.reusedPeople) +
           " people, " + std::to_string(s.reusedPublications) + " publications (" +
           std::to_string(s.updatedPublications) + " updated)\n";
    out += "skipped: " + std::to_string(s.skipped.size()) + " rows\n";
    for (const std::string& line : s.skipped)
        out += "  " + line + "\n";
    for (const std::string& note : s.notes)
        out += "note: " + note + "\n";
    return out;
}
