// recover: puts back the content that an in-place save which never finished kept beside the database.
#include "DatabaseBackup.h"
#include "ToolCommand.h"

#include <cstdio>

namespace {

constexpr int kExitNothingToRecover = 3;

// Maps the result of `RecoverDatabaseBackup` to a message and an exit code. `backup` is used only
// after a recovery and `why` only after a failed save.
int Recover(const std::vector<std::string>& given)
{
    const std::vector<std::string> args = tool::Operands(given);
    if (args.size() != 1)
        return tool::kExitUsage;
    const std::string& path = args[0];
    std::string backup, why;
    switch (RecoverDatabaseBackup(path, backup, why)) {
    case BackupRecovery::Recovered:
        std::printf("%s was put back from %s.\n", path.c_str(), backup.c_str());
        return 0;
    // This case and the next share exit 3, since neither put anything back; the text on standard
    // error tells them apart.
    case BackupRecovery::AlreadyLoads:
        std::fprintf(stderr, "%s loads; there is nothing to recover.\n", path.c_str());
        return kExitNothingToRecover;
    case BackupRecovery::NoBackup:
        std::fprintf(stderr, "No copy of %s from an unfinished save was found.\n", path.c_str());
        return kExitNothingToRecover;
    // Leaves the switch for the failure message below. A value without its own case would end
    // there as well, so a new `BackupRecovery` value needs a case here.
    case BackupRecovery::SaveFailed:
        break;
    }
    std::fprintf(stderr, "The database failed to save!\n%s\n", why.c_str());
    return tool::kExitSave;
}

} // namespace

AGENDARIUM_COMMAND(
    "recover", "recover DB",
    "    Puts back the content from before a save of DB that did not finish (killed while it wrote in\n"
    "    place), kept beside it as .DB.~bak... or, when its folder is not writable, in the state folder\n"
    "    ($XDG_STATE_HOME/agendarium/backups/); the newest copy that loads is used, atomically. Exits 3\n"
    "    when DB loads or no such copy exists, 2 when DB cannot be written.\n",
    45, Recover)
