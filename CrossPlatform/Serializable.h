#pragma once

// The quoted text record format that every stored object uses.
//
// A record is "<" + space-separated quoted values and nested records + ">". The writer emits the whole
// bracketed structure; the reader only picks out the quoted values one after the other and skips every byte
// outside quotes, so the structure is known only through the order in which a class reads its values.

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class Serializable
{
public:
    // True after ordinary construction; a constructor that reads from a stream or file stores its result here.
    bool m_bOK = true;

    Serializable() = default;
    Serializable(const Serializable&) = default;
    Serializable& operator=(const Serializable&) = default;

    virtual void SerializeValues(std::string& s) const = 0;
    virtual bool DeserializeValues(std::istream& is) = 0;

    // Appends the object as a nested record ("<" values ">") to `s`.
    void Serialize(std::string& s) const;
    // Writes the object's record, from "<" to ">", and nothing else.
    void Serialize(std::ostream& os) const;
    // Replaces the file at `path` with the record, atomically; false when anything fails (old file untouched).
    bool SerializeFile(const std::string& path) const;
    // The same; on failure `why` names the cause.
    bool SerializeFile(const std::string& path, std::string& why) const;
    // Reads the file at `path` with DeserializeValues; false when it cannot be opened or read. Leaves m_bOK alone.
    bool DeserializeFile(const std::string& path);

    // Appending values: each separated from what precedes it by one space, unless the target is exactly "<".
    static void AddSerialization(std::string& s, int v);
    static void AddSerialization(std::string& s, unsigned int v);
    static void AddSerialization(std::string& s, unsigned long v);
    static void AddSerialization(std::string& s, float v);
    static void AddSerialization(std::string& s, double v);
    static void AddSerialization(std::string& s, bool v);
    static void AddSerialization(std::string& s, const std::string& v);
    static void AddSerialization(std::string& s, const char* v) = delete; // would silently become bool
    // A counted vector of plain values: the count as an unsigned long, then each element.
    template <typename T>
    static void AddSerialization(std::string& s, const std::vector<T>& v)
    {
        AddSerialization(s, static_cast<unsigned long>(v.size()));
        for (const T& e : v)
            AddSerialization(s, e);
    }
    static void EndSerialization(std::string& s) { s.push_back('>'); }

    // Reading values. Each returns true on success; a failed conversion leaves the target unchanged.
    template <typename T>
    static bool DeserializeValue(std::istream& is, T& v);

    // Counted vector of plain values. A failed count leaves `v` untouched; a failed element keeps those read.
    template <typename T>
    static bool DeserializeVector(std::istream& is, std::vector<T>& v)
    {
        unsigned long count = 0;
        if (!DeserializeValue(is, count))
            return false;
        v.clear();
        // No reserve from the count: a damaged file may claim any number of elements.
        for (unsigned long i = 0; i < count; ++i) {
            T e{};
            if (!DeserializeValue(is, e))
                return false;
            v.push_back(e);
        }
        return true;
    }

    // Counted vector of records held by value; T(std::istream&) reads one and sets its m_bOK.
    template <typename T>
    static bool DeserializeClassVector(std::istream& is, std::vector<T>& v)
    {
        unsigned long count = 0;
        if (!DeserializeValue(is, count))
            return false;
        v.clear();
        for (unsigned long i = 0; i < count; ++i) {
            T e(is);
            if (!e.m_bOK)
                return false;
            v.push_back(std::move(e));
        }
        return true;
    }

    // Counted vector of polymorphic entries created by Fac::Deserialize. Entries read before a failure stay in
    // `v` (owned by the caller). `v` is expected to be empty.
    template <typename T, typename Fac>
    static bool DeserializeVectorWithFactory(std::istream& is, std::vector<T*>& v)
    {
        unsigned long count = 0;
        if (!DeserializeValue(is, count))
            return false;
        for (unsigned long i = 0; i < count; ++i) {
            T* e = Fac::Deserialize(is);
            if (!e)
                return false;
            v.push_back(e);
        }
        return true;
    }

    // The text of one value before quoting (the formatting rules of the format).
    static std::string FormatValue(int v);
    static std::string FormatValue(unsigned int v);
    static std::string FormatValue(unsigned long v);
    static std::string FormatValue(float v);
    static std::string FormatValue(double v);

    // Parses the text between the quotes as the given kind: leading white space skipped, trailing characters
    // ignored, out of range fails; bool accepts only 0 and 1.
    static bool ParseValue(std::string_view text, int& v);
    static bool ParseValue(std::string_view text, unsigned int& v);
    static bool ParseValue(std::string_view text, unsigned long& v);
    static bool ParseValue(std::string_view text, float& v);
    static bool ParseValue(std::string_view text, double& v);
    static bool ParseValue(std::string_view text, bool& v);

    // Reads the next quoted value's raw text (escapes resolved) into `out`; false at the end of the input or
    // when the value is not closed.
    static bool ReadQuoted(std::istream& is, std::string& out);

protected:
    ~Serializable() = default;

private:
    static void AppendQuoted(std::string& s, std::string_view text);
};

template <typename T>
bool Serializable::DeserializeValue(std::istream& is, T& v)
{
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, unsigned long> ||
                      std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, std::string>,
                  "not a value kind of the record format");
    if constexpr (std::is_same_v<T, std::string>) {
        std::string text;
        if (!ReadQuoted(is, text))
            return false;
        v.swap(text);
        return true;
    } else {
        thread_local std::string text;
        if (!ReadQuoted(is, text))
            return false;
        return ParseValue(text, v);
    }
}

// The stream buffer of MemoryInStream: bytes in memory, never refilled. The record reader recognises it and
// scans its bytes directly instead of taking them one call at a time.
class MemoryStreamBuf final : public std::streambuf
{
public:
    explicit MemoryStreamBuf(std::string_view d)
    {
        char* p = const_cast<char*>(d.data());
        setg(p, p, p + d.size());
    }
    const char* Current() const { return gptr(); }
    const char* End() const { return egptr(); }
    void SkipTo(const char* p)
    {
        setg(eback(), const_cast<char*>(p), egptr());
        if (m_Release && p >= m_NextRelease) {
            m_Release(m_ReleaseContext, p);
            m_NextRelease = p + kReleaseStep;
        }
    }
    // Called now and then with the position up to which the bytes have been read, for a reader that never goes
    // back (a loader giving back the consumed part of a file).
    using ReleaseFunction = void (*)(void* context, const char* consumed);
    void SetRelease(ReleaseFunction f, void* context)
    {
        m_Release = f;
        m_ReleaseContext = context;
        m_NextRelease = gptr() + kReleaseStep;
    }

private:
    static constexpr std::ptrdiff_t kReleaseStep = 1 << 20;
    ReleaseFunction m_Release = nullptr;
    void* m_ReleaseContext = nullptr;
    const char* m_NextRelease = nullptr;
};

// An std::istream over bytes in memory, without copying them.
class MemoryInStream : public std::istream
{
public:
    explicit MemoryInStream(std::string_view data) : std::istream(nullptr), m_Buf(data) { rdbuf(&m_Buf); }
    // The bytes are not copied: a temporary string would be gone before the first read.
    explicit MemoryInStream(std::string&&) = delete;
    explicit MemoryInStream(const char* text) : MemoryInStream(std::string_view(text)) {}
    // See MemoryStreamBuf::SetRelease.
    void SetRelease(MemoryStreamBuf::ReleaseFunction f, void* context) { m_Buf.SetRelease(f, context); }

private:
    MemoryStreamBuf m_Buf;
};
