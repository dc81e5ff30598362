// diff and merge: what changed between two versions of a database, and the work of two organizers combined.
// Both also serve git as its diff and merge drivers (see README).
#include "ConferenceDB.h"
#include "ToolCommand.h"
#include "diff/DatabaseDiff.h"
#include "diff/DatabaseMerge.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int kDiffers = 1;
constexpr int kNotLoaded = 2;

// git names a file that does not exist on one side /dev/null: an empty database there.
std::unique_ptr<ConferenceDB> LoadSide(const std::string& path, bool forGit)
{
    if (forGit && path == "/dev/null")
        return std::make_unique<ConferenceDB>();
    tool::ReserveHeapForLoading(path);
    return tool::Load(path);
}

bool IsEmptyRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

int Diff(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {}, {"--json"}, opt))
        return tool::kExitUsage;
    // As git's diff driver: PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE.
    const bool forGit = opt.positional.size() == 7;
    if (opt.positional.size() != 2 && !forGit)
        return tool::kExitUsage;
    auto oldDb = LoadSide(opt.positional[forGit ? 1 : 0], forGit);
    if (!oldDb)
        return kNotLoaded;
    auto newDb = LoadSide(opt.positional[forGit ? 4 : 1], forGit);
    if (!newDb)
        return kNotLoaded;
    const DatabaseDiff diff = DiffDatabases(*oldDb, *newDb);
    std::string out = opt.Has("--json") ? DiffJson(diff, *oldDb, *newDb) : DiffText(diff, *oldDb, *newDb);
    if (forGit && !diff.Empty())
        out = "agendarium diff " + tool::Clean(opt.positional[0], false) + "\n" + out;
    std::fwrite(out.data(), 1, out.size(), stdout);
    // git stops at a driver that exits non-zero: there a difference is no failure.
    return diff.Empty() || forGit ? 0 : kDiffers;
}

int Merge(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"-o"}, {"--theirs"}, opt) || opt.positional.size() != 3 || !opt.Get("-o"))
        return tool::kExitUsage;
    // OUT may be OURS: that is how git runs the driver. Writing over BASE or THEIRS would lose what a conflict
    // resolved against.
    if (!tool::OutputIsNotInput(*opt.Get("-o"), {opt.positional[0], opt.positional[2]}))
        return tool::kExitUsage;
    std::unique_ptr<ConferenceDB> dbs[3];
    for (int i = 0; i < 3; ++i) {
        // git hands its merge driver an empty BASE for a file that both branches added.
        if (i == 0 && IsEmptyRegularFile(opt.positional[0]))
            dbs[0] = std::make_unique<ConferenceDB>();
        else if (!(dbs[i] = LoadSide(opt.positional[i], false)))
            return kNotLoaded;
    }
    MergeResult r =
        MergeDatabases(*dbs[0], *dbs[1], *dbs[2], opt.Has("--theirs") ? MergePrefer::Theirs : MergePrefer::Ours);
    if (!r.merged) {
        std::fprintf(stderr, "The databases could not be merged!\n%s\n", tool::Clean(r.error, false).c_str());
        return kNotLoaded;
    }
    // The lines name entries as the databases have them: one a line, and nothing for the terminal to obey.
    for (const std::string& line : r.renumbered)
        std::printf("%s\n", tool::Clean(line, false).c_str());
    for (const std::string& line : r.conflicts)
        std::printf("CONFLICT %s\n", tool::Clean(line, false).c_str());
    if (tool::Save(*r.merged, *opt.Get("-o")) != 0)
        return kNotLoaded;
    return r.conflicts.empty() ? 0 : 1;
}

} // namespace

AGENDARIUM_COMMAND("diff", "diff OLD NEW [--json]",
                   "    Lists what changed from OLD to NEW, entry by entry (matched by table and index) in an\n"
                   "    organizer's words: a programme summary (sessions and talks added, cancelled, moved), then\n"
                   "    the conference's fields, added and removed entries, changed fields with old -> new, talks\n"
                   "    moved to another session, reordered lists. --json writes the same as JSON. Exits 0 when the\n"
                   "    databases are equal, 1 when they differ, 2 when one does not load. Given git's seven\n"
                   "    arguments of a diff driver (PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE) it\n"
                   "    compares OLD-FILE with NEW-FILE and exits 0 unless one does not load (see the README).\n",
                   42, Diff)

AGENDARIUM_COMMAND("merge", "merge BASE OURS THEIRS -o OUT [--theirs]",
                   "    Three-way merge of OURS and THEIRS, both edited from BASE, into OUT, entry by entry and\n"
                   "    field by field. Entries both sides added under one index are different entries: the one of\n"
                   "    THEIRS is renumbered, with every reference to it. Conflicts (the same field changed\n"
                   "    differently, an entry removed on one side and changed on the other, a reference to an entry\n"
                   "    the other side removed) are listed one a line, each resolved by keeping OURS (THEIRS with\n"
                   "    --theirs), so OUT always loads and validates. Exits 0 when clean, 1 with conflicts, 2 when a\n"
                   "    file does not load or OUT cannot be written. OUT may be OURS (as git's merge driver:\n"
                   "    merge %O %A %B -o %A), never BASE or THEIRS. An empty BASE file is an empty database (git\n"
                   "    gives one for a file that both branches added).\n",
                   43, Merge)
