// The commands on one database file: check, normalize, cleanup, demo.
#include "ConferenceDB.h"
#include "DemoDBGenerator.h"
#include "ToolCommand.h"

#include <cstdio>

namespace {

int Check(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return tool::kExitUsage;
    auto db = tool::Load(args[0]);
    if (!db)
        return tool::kExitLoad;
    std::printf("days: %zu\ntracks: %zu\ntalks: %zu\npublications: %zu\npeople: %zu\naffiliations: %zu\n"
                "sessions: %zu\nrooms: %zu\nbuildings: %zu\n",
                db->m_Days.GetEntryCount(), db->m_Tracks.GetEntryCount(), db->m_Talks.GetEntryCount(),
                db->m_Publications.GetEntryCount(), db->m_People.GetEntryCount(), db->m_Affiliations.GetEntryCount(),
                db->m_Sessions.GetEntryCount(), db->m_Rooms.GetEntryCount(), db->m_Buildings.GetEntryCount());
    return 0;
}

int Normalize(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return tool::kExitUsage;
    auto db = tool::Load(args[0]);
    if (!db)
        return tool::kExitLoad;
    return tool::Save(*db, args[1]);
}

int Cleanup(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"-o"}, {}, opt) || opt.positional.size() != 1)
        return tool::kExitUsage;
    const std::string& path = opt.positional[0];
    const std::string* out = opt.Get("-o");
    auto db = tool::Load(path);
    if (!db)
        return tool::kExitLoad;
    unsigned long total = 0;
    for (unsigned int n; (n = db->RemoveUnusedEntries()) != 0;)
        total += n;
    // What was removed is reported only once it is saved.
    if (out || total) {
        if (int rc = tool::Save(*db, out ? *out : path))
            return rc;
    }
    if (total == 0)
        std::printf("No unreferenced entries found.\n");
    else if (total == 1)
        std::printf("One unreferenced entry was removed from the database.\n");
    else
        std::printf("%lu unreferenced entries were removed from the database.\n", total);
    return 0;
}

int Demo(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--name", "--short"}, {}, opt) || opt.positional.size() != 1)
        return tool::kExitUsage;
    const std::string* name = opt.Get("--name");
    const std::string* shortName = opt.Get("--short");
    std::unique_ptr<ConferenceDB> db(DemoDBGenerator::GenDemoDB(name ? *name : "Orrery Symposium 2011",
                                                                shortName ? *shortName : "Orr '11"));
    if (!db) {
        std::fprintf(stderr, "The demo database could not be generated.\n");
        return 1;
    }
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
AGENDARIUM_COMMAND("cleanup", "cleanup DB [-o OUT]",
                   "    Removes every entry that nothing refers to, pass after pass, and reports how many were "
                   "removed.\n"
                   "    Saves to OUT, or in place when something was removed and no OUT is given.\n",
                   30, Cleanup)
AGENDARIUM_COMMAND("demo", "demo OUT [--name NAME] [--short SHORT]",
                   "    Writes the demo conference (default name \"Orrery Symposium 2011\", short name \"Orr '11\").\n",
                   40, Demo)
