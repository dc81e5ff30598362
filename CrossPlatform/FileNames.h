#pragma once

#include <string>

// Whether `name`, read from a database file, is a bare file name that can safely be joined to the database
// directory: not empty, not "." or "..", and free of '/', '\\', NUL and control characters (so neither
// absolute nor climbing out of the directory). Floorplan images failing this are treated as missing files.
bool IsPlainFileName(const std::string& name);
