#include "Serializable.h"

#include "AtomicFile.h"

#include <charconv>
#include <cstring>
#include <typeinfo>
#include <limits>

namespace {

template <typename T>
std::string FormatInteger(T v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// General notation with 6 significant digits, as the classic stream formatting prints a float or double.
std::string FormatFloating(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipSpace(std::string_view t)
{
    size_t i = 0;
    while (i < t.size() && IsSpace(t[i]))
        ++i;
    return t.substr(i);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal integer extraction: white space, an optional sign, digits; what follows the digits is ignored.
// The unsigned kinds refuse a minus sign (the format never writes one).
template <typename T>
bool ParseInteger(std::string_view text, T& v)
{
    std::string_view t = SkipSpace(text);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || !IsDigit(t[0]))
        return false;
    if (negative && !std::is_signed_v<T>)
        return false;
    T result{};
    std::from_chars_result r{};
    if constexpr (std::is_signed_v<T>) {
        // Parse the magnitude wide, so that the most negative value is accepted.
        unsigned long long mag = 0;
        r = std::from_chars(t.data(), t.data() + t.size(), mag);
        if (r.ec != std::errc())
            return false;
        using U = std::make_unsigned_t<T>;
        U limit = negative ? U(std::numeric_limits<T>::max()) + 1u : U(std::numeric_limits<T>::max());
        if (mag > limit)
            return false;
        result = negative ? static_cast<T>(0 - static_cast<U>(mag)) : static_cast<T>(mag);
    } else {
        r = std::from_chars(t.data(), t.data() + t.size(), result);
        if (r.ec != std::errc())
            return false;
    }
    v = result;
    return true;
}

// Floating extraction as a stream does it: white space, then the longest prefix of the form
// [sign] digits [. digits] [e [sign] digits]; that prefix must be a complete number ("1e" fails).
template <typename T>
bool ParseFloating(std::string_view text, T& v)
{
    std::string_view t = SkipSpace(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    size_t start = i;
    bool mantissa = false, point = false, exponent = false;
    while (i < t.size()) {
        char c = t[i];
        if (IsDigit(c)) {
            mantissa = true;
            ++i;
        } else if (c == '.' && !point && !exponent) {
            point = true;
            ++i;
        } else if ((c == 'e' || c == 'E') && mantissa && !exponent) {
            exponent = true;
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-'))
                ++i;
        } else {
            break;
        }
    }
    std::string_view num = t.substr(start, i - start);
    if (num.empty() || num[0] == '+' || num[0] == '-')
        return false;
    T d = 0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), d, std::chars_format::general);
    if (r.ptr != num.data() + num.size())
        return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Too large fails; too small underflows to zero, as a stream reads it.
        auto e = num.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= num.size() || num[e + 1] != '-')
            return false;
        d = 0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    v = negative ? -d : d;
    return true;
}

// Nested records are appended straight to the caller's string rather than built in strings of their own. The
// separator rule asks whether the record being built has no item yet, which is when the target is exactly "<"
// or when it is the string in which Serialize has just opened a nested record (remembered here).
thread_local const std::string* t_OpenTarget = nullptr;
thread_local size_t t_OpenSize = 0;

bool JustOpened(const std::string& s)
{
    return (s.size() == 1 && s[0] == '<') || (&s == t_OpenTarget && s.size() == t_OpenSize);
}

// While SerializeFile runs: its buffer, which is handed to the file in pieces after each completed nested
// record, so the whole record is never held in memory at once.
thread_local std::string* t_Sink = nullptr;
thread_local AtomicFileWriter* t_Writer = nullptr;
constexpr size_t kSinkPiece = 1 << 20;

void Flush(std::string& s)
{
    t_Writer->Write(s); // a failure is remembered by the writer and reported by its Commit
    s.clear();
}

} // namespace

// ---- writing

void Serializable::AppendQuoted(std::string& s, std::string_view text)
{
    if (!JustOpened(s))
        s.push_back(' ');
    s.push_back('"');
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\\') {
            s.append(text.data() + from, i - from);
            s.push_back('\\');
            from = i;
        }
    }
    s.append(text.data() + from, text.size() - from);
    s.push_back('"');
}

std::string Serializable::FormatValue(int v) { return FormatInteger(v); }
std::string Serializable::FormatValue(unsigned int v) { return FormatInteger(v); }
std::string Serializable::FormatValue(unsigned long v) { return FormatInteger(v); }
std::string Serializable::FormatValue(float v) { return FormatFloating(static_cast<double>(v)); }
std::string Serializable::FormatValue(double v) { return FormatFloating(v); }

void Serializable::AddSerialization(std::string& s, int v) { AppendQuoted(s, FormatValue(v)); }
void Serializable::AddSerialization(std::string& s, unsigned int v) { AppendQuoted(s, FormatValue(v)); }
void Serializable::AddSerialization(std::string& s, unsigned long v) { AppendQuoted(s, FormatValue(v)); }
void Serializable::AddSerialization(std::string& s, float v) { AppendQuoted(s, FormatValue(v)); }
void Serializable::AddSerialization(std::string& s, double v) { AppendQuoted(s, FormatValue(v)); }
void Serializable::AddSerialization(std::string& s, bool v) { AppendQuoted(s, v ? "1" : "0"); }
void Serializable::AddSerialization(std::string& s, const std::string& v) { AppendQuoted(s, v); }

void Serializable::Serialize(std::string& s) const
{
    if (!JustOpened(s))
        s.push_back(' ');
    s.push_back('<');
    struct Opened
    {
        Opened(const std::string& s)
        {
            t_OpenTarget = &s;
            t_OpenSize = s.size();
        }
        // Once the nested record is complete, the record around it has an item.
        ~Opened() { t_OpenTarget = nullptr; }
    } opened(s);
    SerializeValues(s);
    EndSerialization(s);
    if (&s == t_Sink && s.size() >= kSinkPiece) {
        t_OpenTarget = nullptr;
        Flush(s);
    }
}

void Serializable::Serialize(std::ostream& os) const
{
    std::string rec = "<";
    SerializeValues(rec);
    EndSerialization(rec);
    os.write(rec.data(), static_cast<std::streamsize>(rec.size()));
}

bool Serializable::SerializeFile(const std::string& path, std::string& why) const
{
    AtomicFileWriter writer(path);
    if (!writer.IsOpen()) {
        why = writer.Error();
        return false;
    }
    std::string rec = "<";
    rec.reserve(kSinkPiece + (kSinkPiece >> 2));
    struct Sink
    {
        Sink(std::string& s, AtomicFileWriter& w)
        {
            t_Sink = &s;
            t_Writer = &w;
        }
        ~Sink()
        {
            t_Sink = nullptr;
            t_Writer = nullptr;
        }
    } sink(rec, writer);
    SerializeValues(rec);
    EndSerialization(rec);
    if (writer.Write(rec) && writer.Commit())
        return true;
    why = writer.Error();
    return false;
}

bool Serializable::SerializeFile(const std::string& path) const
{
    std::string why;
    return SerializeFile(path, why);
}

// ---- reading

// ReadQuoted over bytes in memory: the same rules, with whole runs of bytes found by memchr and appended at once.
static bool ReadQuotedInMemory(std::istream& is, MemoryStreamBuf& buf, std::string& out)
{
    const char* p = buf.Current();
    const char* end = buf.End();
    const char* open = p < end ? static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p))) : nullptr;
    if (!open) {
        buf.SkipTo(end);
        is.setstate(std::ios::eofbit | std::ios::failbit);
        return false;
    }
    out.clear();
    p = open + 1;
    for (;;) {
        const char* q = p;
        while (q < end && *q != '"' && *q != '\\')
            ++q;
        out.append(p, static_cast<size_t>(q - p));
        if (q == end || (*q == '\\' && q + 1 == end)) {
            buf.SkipTo(end);
            is.setstate(std::ios::eofbit | std::ios::failbit);
            return false;
        }
        if (*q == '"') {
            buf.SkipTo(q + 1);
            return true;
        }
        out.push_back(q[1]); // an escaped byte, whatever it is
        p = q + 2;
    }
}

bool Serializable::ReadQuoted(std::istream& is, std::string& out)
{
    if (!is.good())
        return false;
    std::streambuf* sb = is.rdbuf();
    if (!sb) {
        is.setstate(std::ios::badbit);
        return false;
    }
    if (typeid(*sb) == typeid(MemoryStreamBuf))
        return ReadQuotedInMemory(is, *static_cast<MemoryStreamBuf*>(sb), out);
    using traits = std::streambuf::traits_type;
    const auto eof = traits::eof();
    // Skip everything up to the opening quote.
    for (;;) {
        auto c = sb->sbumpc();
        if (c == eof) {
            is.setstate(std::ios::eofbit | std::ios::failbit);
            return false;
        }
        if (c == '"')
            break;
    }
    out.clear();
    for (;;) {
        auto c = sb->sbumpc();
        if (c == eof) {
            is.setstate(std::ios::eofbit | std::ios::failbit);
            return false;
        }
        if (c == '"')
            return true;
        if (c == '\\') {
            c = sb->sbumpc();
            if (c == eof) {
                is.setstate(std::ios::eofbit | std::ios::failbit);
                return false;
            }
        }
        out.push_back(traits::to_char_type(c));
    }
}

bool Serializable::ParseValue(std::string_view text, int& v) { return ParseInteger(text, v); }
bool Serializable::ParseValue(std::string_view text, unsigned int& v) { return ParseInteger(text, v); }
bool Serializable::ParseValue(std::string_view text, unsigned long& v) { return ParseInteger(text, v); }
bool Serializable::ParseValue(std::string_view text, float& v) { return ParseFloating(text, v); }
bool Serializable::ParseValue(std::string_view text, double& v) { return ParseFloating(text, v); }

bool Serializable::ParseValue(std::string_view text, bool& v)
{
    long n = 0;
    if (!ParseInteger(text, n) || (n != 0 && n != 1))
        return false;
    v = n == 1;
    return true;
}

bool Serializable::DeserializeFile(const std::string& path)
{
    FileBuffer data;
    std::string why;
    if (data.Read(path, why) != FileReadResult::Read)
        return false;
    MemoryInStream is(data.Data());
    // The record is read once from start to end: what has been read is given back while the rest is read.
    is.SetRelease([](void* buffer, const char* consumed) { static_cast<FileBuffer*>(buffer)->ReleaseBefore(consumed); },
                  &data);
    return DeserializeValues(is);
}
