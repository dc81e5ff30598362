/*
 * Turns text into pieces of HTML, JavaScript and URLs, and reads image dimensions out of raw
 * bytes. Html and Attr share one escaping loop that differs only in its treatment of quotes, and
 * Paragraphs builds on Html so that its own tags stay outside the escaping. The functions keep no
 * state between calls and work byte by byte, so multi-byte UTF-8 text passes through the HTML
 * escaping unchanged. ImageSize looks only at headers and never decodes pixels.
 */
#include "exports/WebsiteText.h"

#include <cstdio>

namespace webtext {

namespace {

// Goes over the input once and appends to a separate string, so the ampersand of a reference just
// written is not escaped again. Text that already holds a reference does get its ampersand escaped
// and shows up literally.
std::string Escape(std::string_view s, bool attribute)
{
    std::string out;
    out.reserve(s.size() + 16);
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\'':
            out += attribute ? "&#39;" : "'";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string Html(std::string_view s)
{
    return Escape(s, false);
}

std::string Attr(std::string_view s)
{
    return Escape(s, true);
}

// Line feeds at both ends are dropped first, so they make no empty paragraphs. For a, LF, b, LF,
// LF, c the result is one paragraph with a break between a and b, then a second with c. Empty
// input gives one empty paragraph.
std::string Paragraphs(std::string_view s)
{
    std::string out = "<p>";
    size_t k = 0;
    while (k < s.size() && s[k] == '\n')
        ++k;
    size_t end = s.size();
    while (end > k && s[end - 1] == '\n')
        --end;
    for (; k < end; ++k) {
        if (s[k] != '\n') {
            const size_t next = s.find('\n', k);
            const size_t stop = next == std::string_view::npos || next > end ? end : next;
            out += Html(s.substr(k, stop - k));
            // The loop's own increment then lands on the line feed or on the end.
            k = stop - 1;
            continue;
        }
        size_t run = k;
        while (run < end && s[run] == '\n')
            ++run;
        out += run - k > 1 ? "</p>\n<p>" : "<br>\n";
        k = run - 1;
    }
    out += "</p>";
    return out;
}

std::string JsString(std::string_view s)
{
    std::string out = "\"";
    out.reserve(s.size() + 2);
    for (size_t k = 0; k < s.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        // U+2028 and U+2029 end a line in older JavaScript: E2 80 A8 / E2 80 A9.
        if (c == 0xE2 && k + 2 < s.size() && static_cast<unsigned char>(s[k + 1]) == 0x80 &&
            (static_cast<unsigned char>(s[k + 2]) == 0xA8 || static_cast<unsigned char>(s[k + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(s[k + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Two here and one from the loop skip the three bytes of the sequence.
            k += 2;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string UrlSegment(std::string_view s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // High half of the byte first, then the low half: a space (0x20) becomes %20.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsWebAddress(std::string_view s)
{
    // The comparison is case-sensitive, and substr shortens itself on input of fewer than eight
    // characters.
    const bool scheme = s.substr(0, 7) == "http://" || s.substr(0, 8) == "https://";
    if (!scheme)
        return false;
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up are let through, so addresses with unencoded UTF-8 are accepted.
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    }
    return true;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ImageSize(std::string_view d, unsigned& width, unsigned& height)
{
    // The cast to unsigned char keeps bytes from 0x80 up from turning negative where char is
    // signed, which would spoil the shifts below.
    auto byte = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(d[k])); };
    auto be16 = [&](size_t k) { return byte(k) << 8 | byte(k + 1); };
    auto be32 = [&](size_t k) { return be16(k) << 16 | be16(k + 2); };
    if (d.size() >= 24 && d.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && d.substr(12, 4) == "IHDR") {
        width = be32(16);
        height = be32(20);
        return width > 0 && height > 0;
    }
    if (d.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    // JPEG: walk the segments to the first start of frame.
    size_t k = 2;
    while (k + 4 <= d.size()) {
        if (byte(k) != 0xFF)
            return false;
        const unsigned marker = byte(k + 1);
        // A marker may be preceded by extra 0xFF fill bytes; moving on by one lets the next 0xFF
        // be tried as the prefix.
        if (marker == 0xFF) {
            ++k;
            continue;
        }
        // These markers stand alone, with no length field after them.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            k += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the minimum of 2 and the
        // step of 2 + len below: a segment at 2 with length 16 is followed by one at 20.
        const size_t len = be16(k + 2);
        if (len < 2)
            return false;
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (k + 9 > d.size())
                return false;
            // The byte at k + 4 is the sample precision; height comes before width.
            height = be16(k + 5);
            width = be16(k + 7);
            return width > 0 && height > 0;
        }
        k += 2 + len;
    }
    return false;
}

} // namespace webtext
