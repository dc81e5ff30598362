#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the file at `path` with `data` so that a reader sees either the old or the new content, never a
// mix: the bytes go to a temporary file in the same directory, every write is checked, the file is synced and
// then renamed over the target. On any failure the temporary file is removed, the old file stays untouched
// and false is returned, with the cause as an errno value in `error` when it is given. An existing target keeps
// its permission bits.
bool WriteFileAtomically(const std::string& path, std::string_view data, int* error = nullptr);

enum class FileReadResult { Read, Missing, Unreadable };

// Reads a whole regular file of at most `maxSize` bytes into `out` (left empty on failure). Missing: the path
// names nothing; Unreadable: it cannot be opened or read, is not a regular file (a FIFO or a device would
// block or never end), or is larger than `maxSize`, also when it grows while being read.
FileReadResult ReadRegularFile(const std::string& path, std::string& out, size_t maxSize = SIZE_MAX);

// ReadRegularFile without a size bound, as a yes or no.
bool ReadWholeFile(const std::string& path, std::string& out);
