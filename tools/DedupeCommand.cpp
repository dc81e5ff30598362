// dedupe: the affiliations and people that are one entry spelt in several ways, listed and, on request, merged.
#include "ConferenceDB.h"
#include "EntryMerge.h"
#include "ToolCommand.h"

#include <cstdio>
#include <functional>

namespace {

// Finds groups of entries that look like one affiliation or one person, prints for each group
// which entry stays, and with --apply merges and saves them. Dedupe loads the database and
// collects groups and reference counts first; List turns these into text, with PersonText and
// References wording the entries. The merge comes last because it changes the entries and counts
// that the listing reads. People who share only an e-mail address go through a separate listing
// that names no entry to keep.
std::string References(unsigned int n)
{
    return std::to_string(n) + (n == 1 ? " reference" : " references");
}

// Joins the name parts that are not empty with single spaces, so a missing middle name leaves no
// double space: "Ada", "" and "Lovelace" give "Ada Lovelace". The address, if there is one,
// follows in angle brackets and helps to tell equal names apart.
std::string PersonText(const SciPerson& p)
{
    std::string name;
    for (const std::string* part : {&p.m_FirstName, &p.m_MiddleName, &p.m_LastName})
        if (!part->empty())
            name += (name.empty() ? "" : " ") + *part;
    if (!p.m_Email.empty())
        name += " <" + p.m_Email + ">";
    return name;
}

// One line per group: the entry that --apply keeps (the most referenced, the first of the group among equals, as
// MergeAllDuplicates chooses), then the ones it merges into it.
template <typename Entry, typename Table>
void List(const char* what, const Table& table, const DuplicateGroups& groups, const std::vector<unsigned int>& counts,
          const std::function<std::string(const Entry&)>& text)
{
    std::printf("%s: %zu %s\n", what, groups.size(), groups.size() == 1 ? "group" : "groups");
    for (const auto& g : groups) {
        // Each group must hold at least one entry. `counts` is ordered by position in the table
        // while groups hold indices, so every lookup goes through GetPosOfIndex. The comparison is
        // strict: with counts 2, 5, 5 the second entry is kept, not the third.
        index_t kept = g.front();
        for (index_t i : g)
            if (counts[table.GetPosOfIndex(i)] > counts[table.GetPosOfIndex(kept)])
                kept = i;
        auto describe = [&](index_t i) {
            const size_t p = table.GetPosOfIndex(i);
            return "\"" + text(*table.GetEntryByPos(p)) + "\" (" + References(counts[p]) + ")";
        };
        // Builds a line such as: keep "A" (5 references); merge "B" (2 references), "C" (1
        // reference). `first` chooses between the space after "merge" and the comma between later
        // entries.
        std::string line = "  keep " + describe(kept) + "; merge";
        bool first = true;
        for (index_t i : g)
            if (i != kept) {
                line += (first ? " " : ", ") + describe(i);
                first = false;
            }
        std::printf("%s\n", line.c_str());
    }
}

int Dedupe(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"-o"}, {"--apply"}, opt) || opt.positional.size() != 1)
        return tool::kExitUsage;
    const bool apply = opt.Has("--apply");
    const std::string* out = opt.Get("-o");
    // Without --apply nothing is written, so an output file makes no sense and is refused instead
    // of being silently ignored.
    if (out && !apply)
        return tool::kExitUsage;
    const std::string& path = opt.positional[0];
    if (out && !tool::OutputIsNotInput(*out, {path}))
        return tool::kExitUsage;
    auto db = tool::Load(path);
    if (!db)
        return tool::kExitLoad;

    const DuplicateGroups affs = FindDuplicateAffiliations(*db);
    const DuplicateGroups people = FindDuplicatePeople(*db);
    // The entry type is spelt out because it cannot be deduced from a lambda passed as a
    // std::function; the table type is deduced.
    List<Affiliation>("affiliations", db->m_Affiliations, affs, db->GetAffiliationReferenceCounts(),
                      [](const Affiliation& a) { return a.m_Name; });
    // Kept in a variable because the list of shared addresses below prints the same counts.
    const std::vector<unsigned int> personCounts = db->GetPersonReferenceCounts();
    List<SciPerson>("people", db->m_People, people, personCounts, PersonText);
    const DuplicateGroups questions = FindPeopleSharingEmail(*db);
    if (!questions.empty()) {
        std::printf("people who share an e-mail address but not a name, never merged here: %zu %s\n", questions.size(),
                    questions.size() == 1 ? "group" : "groups");
        for (const auto& g : questions) {
            std::string line;
            for (index_t i : g) {
                const size_t p = db->m_People.GetPosOfIndex(i);
                line += (line.empty() ? "  \"" : ", \"") + PersonText(*db->m_People.GetEntryByPos(p)) + "\" (" +
                        References(personCounts[p]) + ")";
            }
            std::printf("%s\n", line.c_str());
        }
    }
    if (!apply)
        return 0;

    // Takes only the database, not the groups listed above. It must stay below all the listing,
    // which describes the state before the merge.
    const DedupeCounts merged = MergeAllDuplicates(*db);
    // With --apply but no -o the loaded file itself is overwritten, even when no group was found.
    // The merged counts are printed only after the save has succeeded.
    if (int rc = tool::Save(*db, out ? *out : path))
        return rc;
    std::printf("merged: %u affiliations, %u people\n", merged.affiliations, merged.people);
    return 0;
}

} // namespace

// The option names in this text are written apart from the lists Dedupe gives to ParseOptions, so
// a change to one has to be made in the other.
AGENDARIUM_COMMAND(
    "dedupe", "dedupe DB [--apply] [-o OUT]",
    "    Lists the groups of affiliations whose names differ only in case, accents, punctuation and\n"
    "    spacing, and of people whose names differ only so and whose e-mail addresses agree where both\n"
    "    have one, each with the entry that is kept (the most referenced). With --apply merges every\n"
    "    group into that entry, as Replace does in the window, the kept entry taking every field it\n"
    "    lacks from the merged ones (address; e-mail, Twitter ID, picture, web page, affiliations), and\n"
    "    saves to OUT or in place. People who share an e-mail address but not a name are listed as a\n"
    "    question and never merged: the window's \"Find duplicates ...\" can merge them.\n",
    35, Dedupe)
