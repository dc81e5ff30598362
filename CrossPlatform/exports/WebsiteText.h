#pragma once

// Escaping for the website's pages and its search index, and the size of a floorplan image.

#include <string>
#include <string_view>

namespace webtext {

// For HTML text: & < > become references.
std::string Html(std::string_view s);
// For an attribute value in double quotes: & < > " ' become references.
std::string Attr(std::string_view s);
// HTML text with line breaks kept: paragraphs at blank lines, <br> at single line feeds.
std::string Paragraphs(std::string_view s);
// A JavaScript string literal in double quotes that is safe inside a script file and an HTML script element:
// quotes, backslashes, control characters, < > & (so "</script>" and "<!--" cannot occur) and U+2028/U+2029
// are written as escapes.
std::string JsString(std::string_view s);
// A file name as a relative URL path segment: everything but unreserved characters percent-encoded.
std::string UrlSegment(std::string_view s);
// Whether `s` is an http(s) address that can stand in an href as it is (after attribute escaping).
bool IsWebAddress(std::string_view s);
// Lower-case ASCII letters; other bytes unchanged (the search folds the rest in the browser).
std::string Lower(std::string_view s);

// Width and height in pixels of a PNG or JPEG image from its bytes; false for anything else.
bool ImageSize(std::string_view data, unsigned& width, unsigned& height);

} // namespace webtext
