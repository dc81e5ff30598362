#pragma once

// A database held as bytes in memory, exactly as it would be saved to a file, and read back from such bytes.
// The editor keeps its undo steps this way.

#include "ConferenceDB.h"

#include <memory>
#include <string>
#include <string_view>

// The bytes the database's file would hold.
std::string TakeSnapshot(const ConferenceDB& db);
// A database read from `bytes` and validated; null when they do not hold a valid database.
std::unique_ptr<ConferenceDB> LoadSnapshot(std::string_view bytes);
