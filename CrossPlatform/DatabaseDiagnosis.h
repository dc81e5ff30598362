#pragma once

// Explains precisely why a conference database does not load, for people who repair files by hand: the byte
// offset where reading stopped and what was being read (table, entry position, field), an unknown class tag and
// its table, or the first entry whose reference does not resolve. Read-only; the loader itself stays silent.

#include <string>
#include <string_view>

// Returns an empty string when the text loads as a valid database, otherwise one line of diagnosis.
std::string DiagnoseDatabaseText(std::string_view data);

// The same for a file; a file that cannot be read is diagnosed as such.
std::string DiagnoseDatabaseFile(const std::string& path);

// A value from a file as it may be shown to the user: at most `maxChars` characters (then "..." and the length
// in bytes), with control bytes, C1 controls, invalid UTF-8 and the backslash escaped (\x1B, \\), so no file can
// send escape sequences to a terminal.
std::string QuoteForDiagnosis(std::string_view text, size_t maxChars = 40);
