/*
 * Turns bytes of unknown encoding into UTF-8 and normalises text for display and comparison.
 * DecodeImportedText picks the encoding from the leading bytes and falls back to Windows-1252 when
 * IsValidUtf8 rejects the text. DecodeUtf8 is the strict decoder behind both IsValidUtf8 and
 * OneLineText, while AppendUtf8 is the encoder for both conversions. FoldKey builds on
 * CollapseSpaces, and the case folding touches ASCII letters alone, so it cannot damage multi-byte
 * sequences.
 */
#include "imports/TextTools.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void AppendUtf8(std::string& out, unsigned int cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-16 after its byte-order mark as UTF-8; an unpaired surrogate or a last odd byte becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view s, bool bigEndian)
{
    // Reads two bytes, so the caller must make sure that i + 1 is inside the text.
    auto unit = [&](size_t i) {
        const unsigned int a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    std::string out;
    out.reserve(s.size() / 2 + s.size() / 8);
    size_t i = 0;
    for (; i + 1 < s.size(); i += 2) {
        unsigned int cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < s.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra step of i skips the low half, which would otherwise be read again as
            // unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    if (i < s.size())
        AppendUtf8(out, 0xFFFD);
    return out;
}

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
const unsigned short kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

size_t DecodeUtf8(std::string_view s, size_t i, unsigned int& cp)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    unsigned int min;
    // C0 and C1 could start nothing but overlong forms, so they are refused here; overlong forms
    // of three and four bytes are caught by `min` below. E0 80 80, for example, decodes to 0,
    // which is less than 0x800.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, so that a sequence cut off by the end of the text is not read past
    // it.
    if (s.size() - i < len)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool IsValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        unsigned int cp;
        const size_t len = DecodeUtf8(s, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Byte 0x80 becomes U+20AC through the table, while 0xE9 stays U+00E9 because it lies
        // above the table's range.
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
    }
    return out;
}

std::string DecodeImportedText(std::string_view bytes, bool& converted)
{
    // Stays false for UTF-16 as well: the flag reports the Windows-1252 fallback and not every
    // change of encoding.
    converted = false;
    // Spreadsheets save "Unicode" CSV as UTF-16 with a byte-order mark.
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
        return Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    converted = true;
    return Windows1252ToUtf8(bytes);
}

std::string OneLineText(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
            ++i;
            continue;
        }
        unsigned int cp;
        const size_t len = DecodeUtf8(s, i, cp);
        if (len == 0)
            out += "\xEF\xBF\xBD";
        else if (cp < 0xA0)
            out += ' ';
        else
            out.append(s.substr(i, len));
        // After an ill-formed byte the scan moves on by one byte only, so a valid character right
        // behind it is still kept.
        i += len ? len : 1;
    }
    return out;
}

std::string CollapseSpaces(std::string_view s)
{
    std::string out;
    bool gap = false;
    for (char c : s) {
        if (IsBlank(c)) {
            // Blanks before the first character leave no gap, and a gap at the end is never
            // written because no character follows it: "  a \t b " becomes "a b".
            gap = !out.empty();
            continue;
        }
        if (gap)
            out.push_back(' ');
        gap = false;
        out.push_back(c);
    }
    return out;
}

std::string FoldKey(std::string_view s)
{
    std::string out = CollapseSpaces(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool ContainsFolded(std::string_view s, std::string_view key)
{
    // Only `s` is folded, so a key with capital letters would not match them. Runs of spaces stay
    // as they are, and an empty key is found in any text.
    std::string folded(s);
    for (char& c : folded)
        c = Lower(c);
    return folded.find(key) != std::string::npos;
}
