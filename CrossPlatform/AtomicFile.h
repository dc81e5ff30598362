#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Replaces the file at `path` with `data` so that a reader sees either the old or the new content, never a
// mix, and returns false with the old file untouched on any failure. See AtomicFileWriter for what is kept.
bool WriteFileAtomically(const std::string& path, std::string_view data);
// The same; on failure `why` names the real cause ("cannot save /d/x.db: No space left on device").
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& why);
// The same; on failure `error` (when given) receives the cause as an errno value (EIO when none applies).
bool WriteFileAtomically(const std::string& path, std::string_view data, int* error);

// Writes a file in pieces, safely, the way a careful desktop editor saves:
//  - a symbolic link is followed (also a dangling one), and the file it points to is replaced; the link stays;
//  - a file without write permission for the user is refused and left alone;
//  - the new content goes to an anonymous temporary file in the same directory (a named, recognisable one where
//    the file system has no anonymous files; leftovers of killed saves are removed by the next good save),
//    which gets the old file's permission bits, owner and group before it is synced and renamed into place,
//    and the directory is synced after the rename;
//  - where a rename cannot keep those promises (the file has several hard links, its owner or group cannot be
//    given to a new file, its directory is not writable) the file is rewritten in place instead, after a
//    complete copy of the old content has been synced beside it as ".NAME.~bak" and six letters (a long NAME
//    cut and followed by a digest of the whole), or, when its folder is not writable, in the user's state folder
//    ($XDG_STATE_HOME/agendarium/backups/, by default ~/.local/state/...) as "DEVICE-INODE.~bak" and six letters;
//    the copy is removed after the new content is synced, and on any failure the old content is put back. The
//    copies that killed saves left are removed by the file's next good save;
//  - an in-place save holds an exclusive lock on the file from the copy until the new content is synced, so a
//    second save of it, or a deployment reading it (LockForReading), waits a few seconds and otherwise fails
//    with "another save or a deployment of it is still running"; no save ever removes another's copy.
// Nothing is changed until Commit; a writer destroyed without a successful Commit leaves the old file as it was.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once anything failed; Error() then says why.
    bool IsOpen() const { return m_State == State::Open; }
    // Appends the bytes; every write is checked.
    bool Write(std::string_view data);
    // Syncs and puts the new content in place. True only when the whole save succeeded.
    bool Commit();
    const std::string& Error() const { return m_Error; }
    // The failure's cause as an errno value; EIO for a failure that has none.
    int ErrorNumber() const { return m_Errno != 0 ? m_Errno : EIO; }

private:
    enum class State { Open, Failed, Committed };
    enum class Method { AnonymousTemp, NamedTemp, InPlace };

    bool Fail(const std::string& why);
    bool LockFolder();
    void UnlockFolder();
    bool FailErrno(const char* what, int err);
    bool OpenTemporary(bool& inPlace);
    bool OpenInPlace();
    bool MakeBackup();
    bool RestoreBackup();
    void RemoveBackup();
    void Discard();

    std::string m_Path;   // as given, for messages
    std::string m_Target; // the file that is replaced (links resolved)
    std::string m_TempName;
    std::string m_Backup;
    std::string m_Error;
    State m_State = State::Open;
    Method m_Method = Method::AnonymousTemp;
    int m_Fd = -1;
    int m_BackupFd = -1; // open and locked while the save runs
    int m_DirLockFd = -1; // the folder's lock while copies and temporary files are made or removed
    dev_t m_Dev = 0;      // the file as it was
    ino_t m_Ino = 0;
    int m_Errno = 0;
    bool m_bExists = false;
    bool m_bTouched = false; // in place: the target has been written to
    unsigned long long m_Written = 0;
};

// The copies of the old content that in-place saves of `path` which never finished (killed, crashed) left beside
// the file it names (links followed) or in the state folder, newest first. A save still running holds its copy
// locked and is skipped.
std::vector<std::string> FindSaveBackups(const std::string& path);

// Takes the shared lock on the open file `fd` that in-place saves exclude, waiting a few seconds for one to end,
// so that what is read is never the middle of a save. Released when `fd` is closed. False with `why` naming
// `path` when a save holds it on.
bool LockForReading(int fd, const std::string& path, std::string& why);

// Writes `data` into a new file of `mode` that is renamed over `path`: a symbolic link or a hard link of that name
// is replaced itself, never written through (a copy kept beside a file, where someone else who may write the
// folder could have planted a link). False with `why` when it cannot be written; `path` is then untouched.
bool ReplaceWithNewFile(const std::string& path, std::string_view data, unsigned int mode, std::string& why);

// Tests only: use named temporary files as on a file system without anonymous ones.
void SetAtomicFileNamedTemporariesForTesting(bool named);
// Tests only: how long a save waits for another save of the same file (default five seconds).
void SetAtomicFileLockWaitForTesting(int milliseconds);

// A new content for the file at `path`, written under a temporary name in the same directory and renamed over
// `path` only by Commit(). Until then `path` is untouched; destroyed without a successful Commit(), it removes the
// temporary file. For writers that need the descriptor themselves and seek in it (an archive library). A symbolic
// link is followed and stays a link; the new file gets the old one's mode and, as far as the user may give them,
// its owner and group.
class AtomicReplacement
{
public:
    explicit AtomicReplacement(const std::string& path);
    ~AtomicReplacement();
    AtomicReplacement(const AtomicReplacement&) = delete;
    AtomicReplacement& operator=(const AtomicReplacement&) = delete;

    // False when the temporary file could not be created, or `path` names something other than a regular file.
    bool IsOpen() const { return m_Fd >= 0; }
    int Fd() const { return m_Fd; }
    const std::string& TempPath() const { return m_TempPath; }

    // Gives the file the target's permission bits (or a new file's), syncs and closes it, and renames it over the
    // target. False on any failure, the target then untouched and the temporary file removed.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    std::string m_Path;
    std::string m_TempPath;
    int m_Fd = -1;
};


enum class FileReadResult { Read, Missing, Unreadable };

// Reads a whole regular file of at most `maxSize` bytes into `out` (left empty on failure). Missing: the path
// names nothing; Unreadable: it cannot be opened or read, is not a regular file (a FIFO or a device would
// block or never end), or is larger than `maxSize`, also when it grows while being read.
FileReadResult ReadRegularFile(const std::string& path, std::string& out, size_t maxSize = SIZE_MAX);
// The same; unless the file was read, `why` names the cause ("/d/x.db is a directory").
FileReadResult ReadRegularFile(const std::string& path, std::string& out, size_t maxSize, std::string& why);

// A whole regular file in memory for a single pass from start to end, as a loader reads it: the pages already
// consumed can be given back while the rest is still being read, so the file and what is built from it are not
// both held whole at the end. Large files get transparent huge pages where the system offers them on request.
class FileBuffer
{
public:
    FileBuffer() = default;
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // As ReadRegularFile.
    FileReadResult Read(const std::string& path, std::string& why, size_t maxSize = SIZE_MAX);
    std::string_view Data() const { return {m_Data, m_Size}; }
    // Gives back the memory of the bytes before `p` (whole pages only); they must not be read again.
    void ReleaseBefore(const char* p);

private:
    char* m_Map = nullptr;
    size_t m_MapSize = 0;
    char* m_Data = nullptr;
    size_t m_Size = 0;
    char* m_Released = nullptr; // everything before it has been given back
    std::string m_Fallback;     // a file that grew while being read
};

// ReadRegularFile without a size bound, as a yes or no.
bool ReadWholeFile(const std::string& path, std::string& out);
bool ReadWholeFile(const std::string& path, std::string& out, std::string& why);

// Renames the file at `path` to `path` + `suffix`, or, when that name is taken, to `path` + `suffix` + ".2",
// ".3" ... (an earlier one is never replaced); `movedTo` is the new name. False with `why` when it cannot be moved.
bool MoveFileAside(const std::string& path, const std::string& suffix, std::string& movedTo, std::string& why);

// 16 hexadecimal digits (FNV-1a, 64 bits) that tell long file names apart in the shorter names of temporary files
// and copies; no secret is at stake.
std::string NameDigest(const std::string& name);

// "a directory", "a FIFO", ... for the file type bits of a stat mode.
const char* DescribeFileType(unsigned int mode);
