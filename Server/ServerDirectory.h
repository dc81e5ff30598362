#pragma once

// The server directory as one writer at a time changes it: an exclusive lock on SERVERDIR/.Meta.db.lock (kept,
// never deleted), new files written under temporary names inside the directory, and a commit that renames the
// archive and then Meta.db into place, putting the previous archive back when the second rename fails. A reader
// (verify) takes the same lock shared, so it never sees the archive of one deployment beside the Meta.db of another.
//
// Temporary names: ".<target>.tmpXXXXXX" for new files, ".<archive>.prev.tmpXXXXXX" for the previous archive kept
// as a hard link until the commit is over (a target name too long for them is replaced by "~" and a digest of
// it). A deployment killed midway leaves them; the next one, or verify, removes them.

#include <QString>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class ServerConferenceFileMD;

class ServerLock
{
public:
    ServerLock() = default;
    ~ServerLock();
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

    // Waits for the exclusive lock; false with `why` when the lock file cannot be created or locked.
    bool LockExclusive(const QString& serverDir, QString& why);
    // Takes the lock shared when there is a lock file; without one there is no writer to wait for.
    void LockShared(const QString& serverDir);
    // When the lock was taken: files of a deployment older than this belong to one that has died.
    const timespec& Since() const { return m_Since; }

private:
    int m_Fd = -1;
    timespec m_Since{};
};

// A new file under a temporary name in the server directory; removed unless it was renamed into place.
class ServerTempFile
{
public:
    ServerTempFile() = default;
    ~ServerTempFile();
    ServerTempFile(const ServerTempFile&) = delete;
    ServerTempFile& operator=(const ServerTempFile&) = delete;

    // Creates ".<target>.tmpXXXXXX" beside `targetPath` with the mode of a new file.
    bool Create(const std::string& targetPath, QString& why);
    int Fd() const { return m_Fd; }
    const std::string& Path() const { return m_Path; }
    // Gives the file the target's mode and owner (when it exists), syncs and closes it.
    bool Finish(QString& why);
    // The file was renamed into place: nothing to remove any more.
    void Release() { m_Path.clear(); }

private:
    std::string m_Target;
    std::string m_Path;
    int m_Fd = -1;
};

// Why `targetPath` could not be replaced by a rename by this user, or empty when it can: it must be a regular
// file (or absent), writable by this user, and this user's own unless the new file can be given its owner.
QString ReplaceProblem(const std::string& targetPath);

// Renames `archiveTemp` over `archivePath`, then `metaTemp` over `metaPath`. When the second rename fails, the
// previous archive (kept as a hard link meanwhile) is put back, or the new one removed when there was none, so
// the directory holds the old pair or the new pair. False with `why` and `metaFailed` telling which step failed.
bool CommitDeployment(ServerTempFile& archiveTemp, const std::string& archivePath, ServerTempFile& metaTemp,
                      const std::string& metaPath, bool& metaFailed, QString& why);

// Removes what deployments killed midway left in `serverDir` before `before`: temporary files, and kept previous
// archives. A kept archive is put back first when Meta.db (`records`) describes it and not the archive in place,
// i.e. when the deployment died between its two renames.
void RemoveStaleFiles(const std::string& serverDir, const std::vector<ServerConferenceFileMD>& records,
                      const timespec& before);

// Whether `serverDir` holds anything RemoveStaleFiles might remove (of a dead deployment or a running one).
bool HasStaleFiles(const std::string& serverDir);

// Tests only: called between the two renames of a commit.
void SetBetweenRenamesHookForTesting(std::function<void()> hook);
