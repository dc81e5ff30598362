// agendarium: the conference database without a desktop. Checks, normalizes, cleans up and generates databases
// with the same model code as the editor, so scripts and version control can work on the files directly.
#include "ConferenceDB.h"
#include "DatabaseDiagnosis.h"
#include "DemoDBGenerator.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitUsage = 64; // EX_USAGE
constexpr int kExitLoad = 1;
constexpr int kExitSave = 2;

const char* kUsage = "usage: agendarium check DB | normalize IN OUT | cleanup DB [-o OUT] | "
                     "demo OUT [--name NAME] [--short SHORT] | --help";

const char* kHelp = R"(agendarium - check, normalize, clean up and generate conference databases

  agendarium check DB
      Loads and validates DB. Valid: prints one line per table with its entry count and exits 0.
      Invalid: prints "The database failed to load!" and the precise cause to standard error, exits 1.
  agendarium normalize IN OUT
      Loads IN and saves it to OUT in the canonical form. Exits 1 when IN does not load, 2 when OUT
      cannot be written (OUT is then left as it was).
  agendarium cleanup DB [-o OUT]
      Removes every entry that nothing refers to, pass after pass, and reports how many were removed.
      Saves to OUT, or in place when something was removed and no OUT is given.
  agendarium demo OUT [--name NAME] [--short SHORT]
      Writes the demo conference (default name "Orrery Symposium 2011", short name "Orr '11").

Exit codes: 0 success, 1 a database that does not load, 2 a file that cannot be written, 64 wrong usage.
Files are always replaced atomically: a failed save never leaves a half-written file.
)";

int Usage()
{
    std::fprintf(stderr, "%s\n", kUsage);
    return kExitUsage;
}

// Loads `path`; on failure reports it with the diagnosis and returns null.
std::unique_ptr<ConferenceDB> Load(const std::string& path)
{
    auto db = std::make_unique<ConferenceDB>(path);
    if (db->m_bOK)
        return db;
    std::string why = DiagnoseDatabaseFile(path);
    std::fprintf(stderr, "The database failed to load!\n%s\n", why.empty() ? "cause unknown" : why.c_str());
    return nullptr;
}

int Save(const ConferenceDB& db, const std::string& path)
{
    if (db.SerializeFile(path))
        return 0;
    std::fprintf(stderr, "The database failed to save!\ncannot write %s\n", path.c_str());
    return kExitSave;
}

int Check(const std::string& path)
{
    auto db = Load(path);
    if (!db)
        return kExitLoad;
    std::printf("days: %zu\ntracks: %zu\ntalks: %zu\npublications: %zu\npeople: %zu\naffiliations: %zu\n"
                "sessions: %zu\nrooms: %zu\nbuildings: %zu\n",
                db->m_Days.GetEntryCount(), db->m_Tracks.GetEntryCount(), db->m_Talks.GetEntryCount(),
                db->m_Publications.GetEntryCount(), db->m_People.GetEntryCount(), db->m_Affiliations.GetEntryCount(),
                db->m_Sessions.GetEntryCount(), db->m_Rooms.GetEntryCount(), db->m_Buildings.GetEntryCount());
    return 0;
}

int Normalize(const std::string& in, const std::string& out)
{
    auto db = Load(in);
    if (!db)
        return kExitLoad;
    return Save(*db, out);
}

int Cleanup(const std::string& path, const std::string* out)
{
    auto db = Load(path);
    if (!db)
        return kExitLoad;
    unsigned long total = 0;
    for (unsigned int n; (n = db->RemoveUnusedEntries()) != 0;)
        total += n;
    if (total == 0)
        std::printf("No unreferenced entries found.\n");
    else if (total == 1)
        std::printf("One unreferenced entry was removed from the database.\n");
    else
        std::printf("%lu unreferenced entries were removed from the database.\n", total);
    if (out)
        return Save(*db, *out);
    return total ? Save(*db, path) : 0;
}

int Demo(const std::string& out, const std::string& name, const std::string& shortName)
{
    std::unique_ptr<ConferenceDB> db(DemoDBGenerator::GenDemoDB(name, shortName));
    if (!db) {
        std::fprintf(stderr, "The demo database could not be generated.\n");
        return 1;
    }
    return Save(*db, out);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (cmd == "check" && args.size() == 2)
        return Check(args[1]);
    if (cmd == "normalize" && args.size() == 3)
        return Normalize(args[1], args[2]);
    if (cmd == "cleanup" && (args.size() == 2 || (args.size() == 4 && args[2] == "-o")))
        return Cleanup(args[1], args.size() == 4 ? &args[3] : nullptr);
    if (cmd == "demo" && args.size() >= 2) {
        std::string name = "Orrery Symposium 2011", shortName = "Orr '11";
        for (size_t i = 2; i < args.size(); i += 2) {
            if (i + 1 >= args.size())
                return Usage();
            if (args[i] == "--name")
                name = args[i + 1];
            else if (args[i] == "--short")
                shortName = args[i + 1];
            else
                return Usage();
        }
        return Demo(args[1], name, shortName);
    }
    return Usage();
}
