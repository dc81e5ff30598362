#pragma once

// A database written in place (it has several hard links, or belongs to another user) keeps a hidden copy of its
// old content beside it while the save runs. A save that was killed leaves the file half-written and the copy
// behind; these find that copy and put it back. Every good save removes the copies, so one that is left is newer
// than the last good save.

#include <string>

// The newest copy beside `path` that loads as a database; empty when there is none.
std::string FindDatabaseBackup(const std::string& path);

// What a failed load adds when such a copy exists: one line naming it.
std::string DescribeDatabaseBackup(const std::string& backup);

enum class BackupRecovery { Recovered, NoBackup, AlreadyLoads, SaveFailed };

// Replaces the file at `path` by its newest loadable copy, atomically (as every save: links, owner and mode are
// kept), which removes the copies. Refused while the file itself loads. `backup` names the copy used, `why` the
// cause of a failed save.
BackupRecovery RecoverDatabaseBackup(const std::string& path, std::string& backup, std::string& why);
