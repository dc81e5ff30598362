// The commands on one database file: check, normalize, cleanup, demo.
#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "DemoDBGenerator.h"
#include "ToolCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Four commands that work alike: check the arguments, load or generate a database, then print
// counts or save it, returning a nonzero exit code at the first step that fails. Cleanup takes the
// longest path: it removes entries in memory only, then either compares TableSizes from before and
// after for a preview, or writes the result. When it writes over its own input, KeepBackup has to
// succeed before tool::Save runs. The commands share no state, and the macros at the end tie each
// function to its command name and help text.
int Check(const std::vector<std::string>& given)
{
    const std::vector<std::string> args = tool::Operands(given);
    if (args.size() != 1)
        return tool::kExitUsage;
    auto db = tool::Load(args[0]);
    if (!db)
        return tool::kExitLoad;
    // Reaching this point means that the load succeeded, so the counts describe a database that
    // was accepted; a failed load prints no table lines.
    std::printf("days: %zu\ntracks: %zu\ntalks: %zu\npublications: %zu\npeople: %zu\naffiliations: %zu\n"
                "sessions: %zu\nrooms: %zu\nbuildings: %zu\n",
                db->m_Days.GetEntryCount(), db->m_Tracks.GetEntryCount(), db->m_Talks.GetEntryCount(),
                db->m_Publications.GetEntryCount(), db->m_People.GetEntryCount(), db->m_Affiliations.GetEntryCount(),
                db->m_Sessions.GetEntryCount(), db->m_Rooms.GetEntryCount(), db->m_Buildings.GetEntryCount());
    return 0;
}

int Normalize(const std::vector<std::string>& given)
{
    const std::vector<std::string> args = tool::Operands(given);
    if (args.size() != 2)
        return tool::kExitUsage;
    // Refused before the load, so a wrong pair of names costs no reading and leaves both files
    // alone.
    if (!tool::OutputIsNotInput(args[1], {args[0]}))
        return tool::kExitUsage;
    auto db = tool::Load(args[0]);
    if (!db)
        return tool::kExitLoad;
    // No step changes the database between load and save: the canonical form is simply what
    // tool::Save writes.
    return tool::Save(*db, args[1]);
}

// The entry count of every table, in file order, with the names `check` prints.
std::vector<std::pair<const char*, size_t>> TableSizes(const ConferenceDB& db)
{
    // The order matters beyond printing: Cleanup pairs two of these lists by position. The counts
    // are copied as numbers and the names are literals, so a list taken earlier keeps its values
    // when entries are removed from the database later.
    return {{"days", db.m_Days.GetEntryCount()},          {"tracks", db.m_Tracks.GetEntryCount()},
            {"talks", db.m_Talks.GetEntryCount()},        {"publications", db.m_Publications.GetEntryCount()},
            {"people", db.m_People.GetEntryCount()},      {"affiliations", db.m_Affiliations.GetEntryCount()},
            {"sessions", db.m_Sessions.GetEntryCount()},  {"rooms", db.m_Rooms.GetEntryCount()},
            {"buildings", db.m_Buildings.GetEntryCount()}};
}

// Keeps the file at `path` as `path`.bak (replacing an older one) before it is overwritten. The target is
// checked first, so that a file that cannot be saved is reported as such and no backup is made for nothing.
int KeepBackup(const std::string& path, std::string& backup)
{
    {
        // The inner braces end the probe's life before the file is read and the backup is made.
        // Only whether the target could be opened for writing is of interest here; nothing is
        // written through it.
        AtomicFileWriter probe(path);
        if (!probe.IsOpen()) {
            std::fprintf(stderr, "The database failed to save!\n%s\n", probe.Error().c_str());
            return tool::kExitSave;
        }
    }
    std::string old, why;
    backup = path + ".bak";
    // A new file, never written through whatever DB.bak is now: someone who may write the folder could have made
    // it a link to a file of ours.
    struct stat st
    {
    };
    // The steps run from left to right and stop at the first failure, whose reason is then in
    // `why`. stat gives no text of its own, so the comma expression fills `why` from errno and
    // yields true to count as a failure. The mask keeps only the permission bits for the backup: a
    // mode of 0100640 becomes 0640.
    if (!ReadWholeFile(path, old, why) || (::stat(path.c_str(), &st) != 0 && ((why = std::strerror(errno)), true)) ||
        !ReplaceWithNewFile(backup, old, st.st_mode & 0777, why)) {
        std::fprintf(stderr, "The database failed to save!\ncannot keep the previous file as %s: %s\n", backup.c_str(),
                     why.c_str());
        return tool::kExitSave;
    }
    return 0;
}

// Has three outcomes after the removal: a preview without -o and --in-place, a save to OUT, or a
// replacement of DB. The two options exclude each other.
int Cleanup(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"-o"}, {"--in-place"}, opt) || opt.positional.size() != 1)
        return tool::kExitUsage;
    const std::string& path = opt.positional[0];
    const std::string* out = opt.Get("-o");
    const bool inPlace = opt.Has("--in-place");
    if (out && inPlace)
        return tool::kExitUsage;
    if (out && !tool::OutputIsNotInput(*out, {path}))
        return tool::kExitUsage;
    auto db = tool::Load(path);
    if (!db)
        return tool::kExitLoad;
    // Taken before the loop below, which changes the database; the preview needs the old counts to
    // subtract from.
    const auto before = TableSizes(*db);
    unsigned long total = 0;
    // Removing an entry can leave others unreferenced that only it referred to, so passes repeat
    // until one removes nothing. Passes that remove 3, 1 and 0 entries end the loop with a total
    // of 4.
    for (unsigned int n; (n = db->RemoveUnusedEntries()) != 0;)
        total += n;

    // Without a place to write to, only what would go: right after an import everything is unreferenced, and the
    // command line has no undo.
    if (!out && !inPlace) {
        if (total == 0) {
            std::printf("No unreferenced entries found.\n");
            return 0;
        }
        if (total == 1)
            std::printf("Would remove one unreferenced entry:\n");
        else
            std::printf("Would remove %lu unreferenced entries:\n", total);
        // The entries are already gone from the copy in memory, so the preview is a real removal
        // that is never saved. A table with 10 entries before and 8 after is listed with 2, and
        // unchanged tables are left out.
        const auto after = TableSizes(*db);
        for (size_t t = 0; t < before.size(); ++t)
            if (before[t].second != after[t].second)
                std::printf("  %s: %zu\n", before[t].first, before[t].second - after[t].second);
        std::printf("Nothing was written; give -o OUT or --in-place to remove them.\n");
        return 0;
    }

    std::string backup;
    // What was removed is reported only once it is saved.
    if (out) {
        // OUT is written even when nothing was removed, since the caller asked for that file. In
        // place, a total of 0 skips both the backup and the save, and DB stays untouched.
        if (int rc = tool::Save(*db, *out))
            return rc;
    } else if (total) {
        // The order protects the previous contents: if the backup fails, the function returns
        // before DB is overwritten.
        if (int rc = KeepBackup(path, backup))
            return rc;
        if (int rc = tool::Save(*db, path))
            return rc;
    }
    if (total == 0)
        std::printf("No unreferenced entries found.\n");
    else if (total == 1)
        std::printf("One unreferenced entry was removed from the database.\n");
    else
        std::printf("%lu unreferenced entries were removed from the database.\n", total);
    // Only KeepBackup fills this string, so the line appears just for an in-place run that removed
    // something.
    if (!backup.empty())
        std::printf("The previous file was kept as %s.\n", backup.c_str());
    return 0;
}

int Demo(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--name", "--short"}, {}, opt) || opt.positional.size() != 1)
        return tool::kExitUsage;
    const std::string* name = opt.Get("--name");
    const std::string* shortName = opt.Get("--short");
    // The tests look at whether the option was given, not at its text, so an empty --name is
    // passed on as an empty name instead of the default.
    std::unique_ptr<ConferenceDB> db(DemoDBGenerator::GenDemoDB(name ? *name : "Orrery Symposium 2011",
                                                                shortName ? *shortName : "Orr '11"));
    if (!db) {
        std::fprintf(stderr, "The demo database could not be generated.\n");
        return 1;
    }
    // There is no input file to compare OUT with, hence no OutputIsNotInput check as in the other
    // commands that save.
    return tool::Save(*db, opt.positional[0]);
}

} // namespace

AGENDARIUM_COMMAND("check", "check DB",
                   "    Loads and validates DB. Valid: prints one line per table with its entry count and exits 0.\n"
                   "    Invalid: prints \"The database failed to load!\" and the precise cause to standard error, "
                   "exits 1.\n",
                   10, Check)
AGENDARIUM_COMMAND("normalize", "normalize IN OUT",
                   "    Loads IN and saves it to OUT in the canonical form. Exits 1 when IN does not load, 2 when OUT\n"
                   "    cannot be written (OUT is then left as it was).\n",
                   20, Normalize)
AGENDARIUM_COMMAND(
    "cleanup", "cleanup DB [-o OUT] [--in-place]",
    "    Finds every entry that nothing refers to, pass after pass, and lists how many each table would\n"
    "    lose; writes nothing. With -o OUT saves the cleaned database to OUT; with --in-place replaces\n"
    "    DB when something was removed, keeping the previous file as DB.bak (an older one is replaced).\n",
    30, Cleanup)
AGENDARIUM_COMMAND("demo", "demo OUT [--name NAME] [--short SHORT]",
                   "    Writes the demo conference (default name \"Orrery Symposium 2011\", short name \"Orr '11\").\n",
                   40, Demo)
