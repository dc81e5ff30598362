#pragma once

#include <string_view>

// Whether a file name read from a database (a floorplan image, an archive named in Meta.db) names a file directly
// inside a directory when joined to it: not empty, not "." or "..", and free of "/", "\", NUL and control
// characters. Anything else could reach outside the directory or mean something else to a shell or an archive.
bool IsPlainFileName(std::string_view name);
