#pragma once

#include <string>
#include <string_view>

// Replaces the file at `path` with `data` so that a reader sees either the old or the new content, never a
// mix: the bytes go to a temporary file in the same directory, every write is checked, the file is synced and
// then renamed over the target. On any failure the temporary file is removed, the old file stays untouched
// and false is returned. An existing target keeps its permission bits.
bool WriteFileAtomically(const std::string& path, std::string_view data);

// Reads a whole regular file into `out`; false when it cannot be opened or read, or is not a regular file.
bool ReadWholeFile(const std::string& path, std::string& out);
