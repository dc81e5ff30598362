#pragma once

// A database held as bytes in memory, exactly as it would be saved to a file, and read back from such bytes.
// The editor keeps its undo steps this way.

#include "ConferenceDB.h"

#include <memory>
#include <string>
#include <string_view>

// The bytes the database's file would hold. `expected`: their likely size (that of an earlier snapshot), reserved
// up front so that a large database is not copied over and over while the bytes grow.
std::string TakeSnapshot(const ConferenceDB& db, size_t expected = 0);
// A database read from `bytes` and validated; null when they do not hold a valid database.
std::unique_ptr<ConferenceDB> LoadSnapshot(std::string_view bytes);
