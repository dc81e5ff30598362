/*
 * Keeps the sorted list of commands and gives them common loading, saving and option parsing.
 * Commands enter the list during static initialization, and main walks it afterwards. A command
 * typically parses its arguments, calls Load, does its work and returns what Save returns;
 * failures are reported on stderr here, so callers only pass on the exit code.
 */
#include "ToolCommand.h"

#include "ConferenceDB.h"
#include "DatabaseBackup.h"
#include "DatabaseDiagnosis.h"

#include <algorithm>
#include <cstdio>

namespace tool {

namespace {
// A local static is built on first use, so commands can register from other units' initializers in
// any order.
std::vector<Command>& Registry()
{
    static std::vector<Command> commands;
    return commands;
}
} // namespace

bool RegisterCommand(const Command& command)
{
    auto& all = Registry();
    // Keeps the list sorted by `order`: 50 goes between 45 and 60. Equal orders stay in the order
    // they were registered.
    all.insert(std::upper_bound(all.begin(), all.end(), command,
                                [](const Command& a, const Command& b) { return a.order < b.order; }),
               command);
    return true;
}

const std::vector<Command>& Commands()
{
    return Registry();
}

std::unique_ptr<ConferenceDB> Load(const std::string& path)
{
    ReserveHeapForLoading(path);
    auto db = std::make_unique<ConferenceDB>(path);
    if (db->m_bOK)
        return db;
    db.reset(); // the diagnosis reads the file again; do not hold it twice
    std::string why = DiagnoseDatabaseFile(path);
    std::fprintf(stderr, "The database failed to load!\n%s\n", why.empty() ? "cause unknown" : why.c_str());
    const std::string backup = FindDatabaseBackup(path);
    if (!backup.empty())
        std::fprintf(stderr, "%s\n\"agendarium recover %s\" puts it back.\n", DescribeDatabaseBackup(backup).c_str(),
                     path.c_str());
    return nullptr;
}

int Save(const ConferenceDB& db, const std::string& path)
{
    std::string why;
    if (db.SerializeFile(path, why))
        return 0;
    std::fprintf(stderr, "The database failed to save!\n%s\n", why.c_str());
    return kExitSave;
}

// Searches from the back, so the last of repeated options wins. The pointer refers into `values`
// and lasts only as long as that entry.
const std::string* Options::Get(const std::string& name) const
{
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

bool Options::Has(const std::string& flag) const
{
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// Appends to `out` without clearing it, and on false leaves what was parsed so far. A lone "-" is
// positional.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                  const std::vector<std::string>& flagOptions, Options& out)
{
    auto in = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (in(flagOptions, a)) {
                out.flags.push_back(a);
            } else if (in(valueOptions, a) && i + 1 < args.size()) {
                out.values.emplace_back(a, args[i + 1]);
                ++i;
            } else {
                return false;
            }
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

} // namespace tool
