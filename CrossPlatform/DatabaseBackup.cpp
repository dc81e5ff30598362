/*
 * Finds the newest leftover copy of a database that passes the diagnosis without complaint and, on
 * request, writes its content over a file that does not pass.
 */
#include "DatabaseBackup.h"

#include "AtomicFile.h"
#include "DatabaseDiagnosis.h"

namespace {

// The content of the newest copy that loads; `backup` names it.
bool ReadNewestLoadableBackup(const std::string& path, std::string& backup, std::string& content)
{
    // The first candidate that loads wins, so this depends on FindSaveBackups listing the newest
    // first.
    for (const std::string& candidate : FindSaveBackups(path)) {
        std::string data;
        if (ReadWholeFile(candidate, data) && DiagnoseDatabaseText(data).empty()) {
            backup = candidate;
            content = std::move(data);
            return true;
        }
    }
    return false;
}

} // namespace

std::string FindDatabaseBackup(const std::string& path)
{
    std::string backup, content;
    return ReadNewestLoadableBackup(path, backup, content) ? backup : std::string();
}

std::string DescribeDatabaseBackup(const std::string& backup)
{
    return "A save of this file did not finish; the content from before it is kept in " + backup + ".";
}

BackupRecovery RecoverDatabaseBackup(const std::string& path, std::string& backup, std::string& why)
{
    std::string current;
    // A file that still loads is left untouched, even when copies lie beside it.
    if (ReadWholeFile(path, current) && DiagnoseDatabaseText(current).empty())
        return BackupRecovery::AlreadyLoads;
    current.clear();
    std::string content;
    if (!ReadNewestLoadableBackup(path, backup, content))
        return BackupRecovery::NoBackup;
    // The content already checked is written, so the copy is not read a second time.
    return WriteFileAtomically(path, content, why) ? BackupRecovery::Recovered : BackupRecovery::SaveFailed;
}
