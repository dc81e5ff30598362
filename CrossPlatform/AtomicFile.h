#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the file at `path` with `data` so that a reader sees either the old or the new content, never a
// mix: the bytes go to a temporary file in the same directory, every write is checked, the file is synced and
// then renamed over the target. On any failure the temporary file is removed, the old file stays untouched
// and false is returned. An existing target keeps its permission bits.
bool WriteFileAtomically(const std::string& path, std::string_view data);

// A new content for the file at `path`, written under a temporary name in the same directory and renamed over
// `path` only by Commit(). Until then `path` is untouched; destroyed without a successful Commit(), it removes the
// temporary file. For writers that need the descriptor themselves (an archive library, a stream).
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

// ReadRegularFile without a size bound, as a yes or no.
bool ReadWholeFile(const std::string& path, std::string& out);
