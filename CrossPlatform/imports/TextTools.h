#pragma once

// Text helpers for files that come from outside: encodings, and the keys by which imported names are compared.

#include <string>
#include <string_view>

// Decodes the multi-byte UTF-8 sequence that starts at s[i] into `cp`; its length, or 0 when it is not well-formed
// (overlong, a surrogate, above U+10FFFF, cut short) or s[i] is ASCII.
size_t DecodeUtf8(std::string_view s, size_t i, unsigned int& cp);

// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// Windows-1252 bytes as UTF-8. The five bytes that code page leaves undefined become the C1 controls of the same
// value, as web browsers read them.
std::string Windows1252ToUtf8(std::string_view s);

// The text of a file as UTF-8: a UTF-8 byte-order mark is dropped; a file that starts with a UTF-16 byte-order mark
// (either byte order) is read as UTF-16; any other file that is not valid UTF-8 is read as Windows-1252 and
// `converted` is set.
std::string DecodeImportedText(std::string_view bytes, bool& converted);

// `s` for one line on a terminal or in a list: every control character (C0, DEL and C1) becomes a space, so that the
// text stays on its line and no control sequence reaches a terminal; bytes that are not UTF-8 become U+FFFD.
std::string OneLineText(std::string_view s);

// `s` without spaces, tabs, CR and LF at both ends, and with every run of them inside made one space.
std::string CollapseSpaces(std::string_view s);

// CollapseSpaces with ASCII letters in lower case: the key by which column names and titles are compared.
std::string FoldKey(std::string_view s);

// Whether `key` (lower case) occurs in `s`, ignoring the case of ASCII letters.
bool ContainsFolded(std::string_view s, std::string_view key);
