// Applying a batch read from a submission system, and its summary.
#include "imports/SubmissionImport.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "imports/TextTools.h"

#include <algorithm>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

// Remembers which entries existed before the import, to count each reused one once.
struct Reuse
{
    std::set<index_t> affiliations, people, publications;
    // Each bound is the generator's last index plus one, so an index below it belongs to an entry
    // from before the import. The object therefore has to be built before the first AddEntry.
    index_t firstNewAffiliation, firstNewPerson, firstNewPublication;

    explicit Reuse(const ConferenceDB& db)
        : firstNewAffiliation(db.m_Affiliations.GetGenerator().GetLast() + 1),
          firstNewPerson(db.m_People.GetGenerator().GetLast() + 1),
          firstNewPublication(db.m_Publications.GetGenerator().GetLast() + 1)
    {
    }
};

std::string NameKey(const std::string& first, const std::string& last)
{
    // The zero byte keeps the two parts apart: "Jo" + "Ann" and "JoA" + "nn" would otherwise give
    // the same key. It is added as a char because a "\0" literal would append nothing.
    return first + '\0' + last;
}

// The first entry, in table order, under each key by which the import finds what exists: what a scan of the
// table would find, without scanning it per row. Entries the import adds come last, so they never displace one.
struct Lookup
{
    std::unordered_map<std::string, index_t> affiliations;  // CollapseSpaces(name)
    std::unordered_map<std::string, index_t> byEmail;       // FoldKey(e-mail), of people who have one
    std::unordered_map<std::string, index_t> byName;        // first and last name, no middle name
    std::unordered_map<std::string, index_t> byNameNoEmail; // the same, of people without an e-mail
    // The publications of one title (two papers may share one), found by author so that a title that thousands of
    // submissions share costs a lookup per author, not a scan of them all.
    struct Title
    {
        std::vector<SciWork*> all;                                   // in table order, then as added
        std::unordered_map<index_t, std::vector<SciWork*>> byAuthor; // who listed the author when indexed
        std::vector<SciWork*> noAuthors;                             // the same, for an empty author list
        std::unordered_map<std::string, SciWork*> bySubmission;      // added by this import, by submission ID
    };
    std::unordered_map<std::string, Title> titles; // FoldKey(title)
    std::unordered_map<const SciWork*, size_t> order;

    void AddPublication(Title& t, SciWork* w)
    {
        order.emplace(w, order.size());
        t.all.push_back(w);
        IndexAuthors(t, w, {});
    }
    // After the author list of `w` changed from `before`.
    void IndexAuthors(Title& t, SciWork* w, const std::vector<index_t>& before)
    {
        if (w->m_Authors.empty())
            t.noAuthors.push_back(w);
        for (index_t a : w->m_Authors)
            if (std::find(before.begin(), before.end(), a) == before.end())
                t.byAuthor[a].push_back(w);
    }

    explicit Lookup(ConferenceDB& db)
    {
        for (const Affiliation* a : db.m_Affiliations.Entries())
            affiliations.emplace(CollapseSpaces(a->m_Name), a->GetIndex());
        for (const SciPerson* p : db.m_People.Entries())
            AddPerson(*p);
        for (SciWork* w : db.m_Publications.Entries())
            AddPublication(titles[FoldKey(w->m_Title)], w);
    }

    // Used for the people in the table and again for each person the import adds, so that a later
    // row finds the new person too.
    void AddPerson(const SciPerson& p)
    {
        if (!p.m_Email.empty())
            byEmail.emplace(FoldKey(p.m_Email), p.GetIndex());
        // The exports carry no middle name, so a person who has one can be matched by e-mail but
        // not by name.
        if (!p.m_MiddleName.empty())
            return;
        const std::string name = NameKey(p.m_FirstName, p.m_LastName);
        byName.emplace(name, p.GetIndex());
        if (p.m_Email.empty())
            byNameNoEmail.emplace(name, p.GetIndex());
    }
};

// Returns 0 for an unknown key. Callers test the result as a truth value, so 0 must not be the
// index of a real entry.
index_t Find(const std::unordered_map<std::string, index_t>& map, const std::string& key)
{
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

index_t FindOrAddAffiliation(ConferenceDB& db, Lookup& look, const std::string& name, Reuse& reuse,
                             SubmissionSummary& sum)
{
    const std::string key = CollapseSpaces(name);
    if (index_t a = Find(look.affiliations, key)) {
        // Entries added by this import are found here as well, but they count as added, not as
        // reused. The set counts an older one once however many authors share it.
        if (a < reuse.firstNewAffiliation)
            reuse.affiliations.insert(a);
        return a;
    }
    // The collapsed name is stored, with an empty address, so the entry's name and its lookup key
    // are the same text.
    Affiliation added(key, std::string());
    index_t i = db.m_Affiliations.AddEntry(added);
    sum.addedAffiliations += i != 0;
    if (i != 0)
        look.affiliations.emplace(key, i);
    return i;
}

// A person with the same e-mail (when the author has one), else one with the same first and last name, no middle
// name and no e-mail that could differ.
index_t FindOrAddPerson(ConferenceDB& db, Lookup& look, const SubmittedAuthor& author, Reuse& reuse,
                        SubmissionSummary& sum)
{
    // The e-mail decides first. Without a hit, an author who has an e-mail may still take a
    // namesake who has none, while a namesake with a different e-mail counts as another person and
    // a new entry is made. An author without an e-mail takes the first namesake, with or without
    // one.
    index_t match = author.email.empty() ? 0 : Find(look.byEmail, FoldKey(author.email));
    if (!match)
        match = Find(author.email.empty() ? look.byName : look.byNameNoEmail, NameKey(author.first, author.last));
    if (match) {
        if (match < reuse.firstNewPerson)
            reuse.people.insert(match);
        // The person found is returned unchanged: neither the export's e-mail nor its affiliations
        // are written to it.
        return match;
    }
    SciPerson person(author.first, std::string(), author.last, author.email, std::string(), std::string(),
                     std::string());
    // Affiliations are resolved for new people alone, so those of a matched author are neither
    // added nor counted as reused.
    for (const std::string& name : author.affiliations)
        if (index_t a = FindOrAddAffiliation(db, look, name, reuse, sum))
            person.m_Affiliations.push_back(a);
    index_t i = db.m_People.AddEntry(person);
    sum.addedPeople += i != 0;
    // AddPerson reads the index from `person` itself, not from `i`.
    if (i != 0)
        look.AddPerson(person);
    return i;
}

bool Lists(const std::vector<index_t>& authors, index_t a)
{
    return std::find(authors.begin(), authors.end(), a) != authors.end();
}

// The publication of the same title that the work is: the one this import added for the same submission ID, else
// one whose authors agree with the work's: they share an author, or either list is empty (a corrected export that
// adds or reorders authors still agrees; two groups that happen to choose one title do not). Of those found, the
// first in table order; null when none agrees.
SciWork* SamePublication(const Lookup& look, const Lookup::Title& t, const SubmittedWork& w,
                         const std::vector<index_t>& authors)
{
    if (auto it = t.bySubmission.find(w.id); !w.id.empty() && it != t.bySubmission.end())
        return it->second;
    if (t.all.empty() || authors.empty())
        return t.all.empty() ? nullptr : t.all.front();
    SciWork* best = nullptr;
    auto consider = [&](SciWork* c) {
        if (!best || look.order.at(c) < look.order.at(best))
            best = c;
    };
    // Entries whose author list has changed since they were indexed are passed over.
    for (SciWork* c : t.noAuthors)
        if (c->m_Authors.empty()) {
            consider(c);
            break;
        }
    for (index_t a : authors)
        if (auto it = t.byAuthor.find(a); it != t.byAuthor.end())
            for (SciWork* c : it->second)
                if (Lists(c->m_Authors, a)) {
                    consider(c);
                    break;
                }
    return best;
}

} // namespace

bool LoadSubmissionFile(const std::string& path, SubmissionFile& file, std::string& error)
{
    // "exports/author.csv" is named "author.csv"; a path without a slash is used whole. The name
    // is set even when reading then fails.
    const size_t slash = path.find_last_of('/');
    file.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (ReadWholeFile(path, file.bytes))
        return true;
    error = "cannot read " + path;
    return false;
}

namespace {

// A batch that may be changed gives back each work once applied, so it shrinks while the database grows.
template <typename Batch> SubmissionSummary Apply(ConferenceDB& db, Batch& batch)
{
    SubmissionSummary sum;
    sum.skipped = batch.skipped;
    sum.notes = batch.notes;
    Reuse reuse(db);
    Lookup look(db);
    auto applyOne = [&](const SubmittedWork& w) {
        std::vector<index_t> authors;
        for (const SubmittedAuthor& a : w.authors)
            if (index_t p = FindOrAddPerson(db, look, a, reuse, sum))
                authors.push_back(p);

        const std::string key = FoldKey(w.title);
        Lookup::Title& sameTitle = look.titles[key];
        SciWork* existing = SamePublication(look, sameTitle, w, authors);
        if (!existing && !sameTitle.all.empty())
            sum.keptApart.push_back((w.id.empty() ? std::string("a submission") : "submission " + w.id) + " \"" +
                                    w.title + "\" shares its title with \"" + sameTitle.all.front()->m_Title +
                                    "\" but no author: both are kept");
        if (existing) {
            bool changed = false;
            // A row that names no author cannot say who wrote it: the authors known stay.
            if (!authors.empty() && existing->m_Authors != authors) {
                const std::vector<index_t> before = std::exchange(existing->m_Authors, authors);
                look.IndexAuthors(sameTitle, existing, before);
                changed = true;
            }
            if (existing->m_Abstract.empty() && !w.abstract.empty()) {
                existing->m_Abstract = w.abstract;
                changed = true;
            }
            if (existing->GetIndex() < reuse.firstNewPublication &&
                reuse.publications.insert(existing->GetIndex()).second)
                sum.updatedPublications += changed;
            return;
        }
        index_t added = 0;
        if (w.poster) {
            Poster p(w.title, w.abstract, std::string(), std::string(), std::string(), authors);
            added = db.m_Publications.AddEntry(p);
            sum.addedPosters += added != 0;
        } else {
            Paper p(w.title, w.abstract, std::string(), std::string(), std::string(), authors);
            added = db.m_Publications.AddEntry(p);
            sum.addedPapers += added != 0;
        }
        if (added != 0) {
            SciWork* work = db.m_Publications.GetEntryByIndex(added);
            look.AddPublication(sameTitle, work);
            if (!w.id.empty())
                sameTitle.bySubmission.emplace(w.id, work);
        }
    };
    for (auto& work : batch.works) {
        applyOne(work);
        if constexpr (!std::is_const_v<Batch>)
            work = SubmittedWork();
    }
    sum.reusedAffiliations = static_cast<unsigned int>(reuse.affiliations.size());
    sum.reusedPeople = static_cast<unsigned int>(reuse.people.size());
    sum.reusedPublications = static_cast<unsigned int>(reuse.publications.size());
    return sum;
}

} // namespace

SubmissionSummary ApplySubmissions(ConferenceDB& db, const SubmissionBatch& batch)
{
    return Apply(db, batch);
}

SubmissionSummary ApplySubmissions(ConferenceDB& db, SubmissionBatch&& batch)
{
    // A named rvalue reference is an lvalue, so Batch is deduced as non-const here and the works
    // are released one by one.
    SubmissionSummary sum = Apply(db, batch);
    // Apply leaves emptied works and the message lists behind; this clears them too.
    batch = SubmissionBatch();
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
    if (!s.keptApart.empty()) {
        out += "kept apart: " + std::to_string(s.keptApart.size()) + " publications\n";
        for (const std::string& line : s.keptApart)
            out += "  " + line + "\n";
    }
    out += "skipped: " + std::to_string(s.skipped.size()) + " rows\n";
    for (const std::string& line : s.skipped)
        out += "  " + line + "\n";
    for (const std::string& note : s.notes)
        out += "note: " + note + "\n";
    return out;
}
