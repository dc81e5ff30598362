#include "CSFParser.h"

#include "AtomicFile.h"
#include "PlenaraAssert.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The white space a stream skips before extraction in the classic locale.
bool IsStreamSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const std::string kTrimSet = " \r\n\t";

// In the quoted dialect, a field starts quoted when its first byte after blanks is a double quote; returns the
// position of that quote, or `i` when the field is not quoted.
size_t QuoteAfterBlanks(const char* t, size_t n, size_t i)
{
    size_t j = i;
    while (j < n && (t[j] == ' ' || t[j] == '\t'))
        ++j;
    return j < n && t[j] == '"' ? j : i;
}

} // namespace

std::istream& safeGetline(std::istream& is, std::string& line)
{
    line.clear();
    if (!is.good()) {
        is.setstate(std::ios::failbit);
        return is;
    }
    std::streambuf* sb = is.rdbuf();
    if (!sb) {
        is.setstate(std::ios::badbit);
        return is;
    }
    using traits = std::streambuf::traits_type;
    const auto eof = traits::eof();

    // The buffer may throw on a read error (a file stream over a directory does); that ends the input as a bad
    // stream, as the stream's own extractors would report it.
    try {
        // Leading white space, blank lines included.
        for (;;) {
            auto c = sb->sgetc();
            if (c == eof) {
                is.setstate(std::ios::eofbit | std::ios::failbit);
                return is;
            }
            if (!IsStreamSpace(c))
                break;
            sb->sbumpc();
        }
        for (;;) {
            auto c = sb->sbumpc();
            if (c == eof) {
                is.setstate(std::ios::eofbit);
                return is;
            }
            if (c == '\n')
                return is;
            if (c == '\r') {
                if (sb->sgetc() == '\n')
                    sb->sbumpc();
                return is;
            }
            line.push_back(traits::to_char_type(c));
        }
    } catch (const std::ios_base::failure&) {
        is.setstate(std::ios::badbit);
    }
    return is;
}

CSFParser::CSFParser(std::istream& stream, unsigned long skip, bool trim) : m_Skip(skip), m_bTrim(trim)
{
    m_CachePos.fill(SIZE_MAX);
    ParseStream(stream);
}

CSFParser::CSFParser(const std::string& fileName, unsigned long skip, bool trim) : m_Skip(skip), m_bTrim(trim)
{
    m_CachePos.fill(SIZE_MAX);
    // Only a regular file: a FIFO or a device would block or never end.
    std::string why;
    if (ReadRegularFile(fileName, m_Text, kMaxInputSize, why) != FileReadResult::Read) {
        m_Error = why;
        return;
    }
    Index(0);
}

void CSFParser::ParseStream(std::istream& stream)
{
    m_Text.clear();
    m_Starts.clear();
    m_Selection.clear();
    m_bSelectRange = false;
    m_Error.clear();
    m_CachePos.fill(SIZE_MAX);
    m_LineAt = 0;
    m_LineNo = 1;
    std::streambuf* sb = stream.rdbuf();
    if (!sb || !stream.good()) {
        stream.setstate(std::ios::failbit);
        return;
    }
    // The buffer may throw on a read error (a file stream over a directory does); that ends the input as a bad
    // stream, as the stream's own extractors would report it.
    try {
        char buf[1 << 16];
        for (;;) {
            std::streamsize n = sb->sgetn(buf, sizeof buf);
            if (n <= 0)
                break;
            if (static_cast<size_t>(n) > kMaxInputSize - m_Text.size()) {
                m_Text.clear();
                m_Text.shrink_to_fit();
                m_Error = "the input is larger than " + std::to_string(kMaxInputSize) + " bytes";
                stream.setstate(std::ios::failbit);
                return;
            }
            m_Text.append(buf, static_cast<size_t>(n));
        }
        stream.setstate(std::ios::eofbit);
    } catch (const std::ios_base::failure&) {
        stream.setstate(std::ios::badbit);
    }
    Index(0);
}

// Records the start of every non-empty line from `from` on, exactly where safeGetline would find them.
void CSFParser::Index(size_t from)
{
    const char* t = m_Text.data();
    const size_t n = m_Text.size();
    // At most one record per line: reserving that avoids copying the positions while they grow.
    size_t lines = 1;
    for (size_t k = from; k < n; ++k)
        lines += t[k] == '\n' || (t[k] == '\r' && (k + 1 == n || t[k + 1] != '\n'));
    m_Starts.reserve(m_Starts.size() + lines);
    size_t i = from;
    for (;;) {
        while (i < n && IsStreamSpace(static_cast<unsigned char>(t[i])))
            ++i; // blank lines and leading white space, line ends included
        if (i >= n)
            return;
        m_Starts.push_back(static_cast<uint32_t>(i));
        i = LineEnd(i);
    }
}

size_t CSFParser::LineEnd(size_t start) const
{
    if (m_Dialect == Dialect::QuotedFields)
        return QuotedRecordEnd(start);
    const char* t = m_Text.data();
    const size_t n = m_Text.size();
    size_t i = start;
    while (i < n && t[i] != '\n' && t[i] != '\r')
        ++i;
    return i;
}

unsigned long CSFParser::FieldCount(size_t start) const
{
    if (m_Dialect == Dialect::QuotedFields) {
        unsigned long fields = 0;
        QuotedRecordEnd(start, &fields);
        return fields;
    }
    const char* t = m_Text.data();
    const size_t end = LineEnd(start);
    unsigned long fields = 1;
    for (size_t i = start; i < end; ++i) {
        if (t[i] == ',')
            ++fields;
        else if (t[i] == '\\')
            ++i; // the escaped byte is no separator
    }
    return fields;
}

void CSFParser::Split(size_t start, Record& record) const
{
    if (m_Dialect == Dialect::QuotedFields) {
        SplitQuoted(start, record);
        return;
    }
    record.clear();
    const char* t = m_Text.data();
    const size_t n = LineEnd(start);
    std::string field;
    for (size_t i = start; i < n; ++i) {
        char c = t[i];
        if (c == ',') {
            record.push_back(cleanup(field));
            field.clear();
        } else if (c == '\\') {
            if (++i == n)
                break; // a backslash at the end of the line is dropped
            char e = t[i];
            if (e == '\\' || e == ',')
                field.push_back(e);
            else if (e == 'n')
                field.push_back('\n');
            // any other escaped byte is dropped together with its backslash
        } else {
            field.push_back(c);
        }
    }
    record.push_back(cleanup(field));
}

void CSFParser::ParseLine(const std::string& line)
{
    if (line.size() + 1 > kMaxInputSize - m_Text.size())
        return;
    const size_t start = m_Text.size();
    m_Text.append(line);
    m_Text.push_back('\n');
    m_Starts.push_back(static_cast<uint32_t>(start));
}

void CSFParser::SetTrim(bool trim)
{
    if (trim != m_bTrim)
        m_CachePos.fill(SIZE_MAX);
    m_bTrim = trim;
}

bool CSFParser::LooksLikeText(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    const std::string_view head = bytes.substr(0, 64 * 1024);
    size_t controls = 0;
    for (unsigned char c : head)
        if ((c < 0x20 && !IsStreamSpace(c)) || c == 0x7F)
            ++controls;
    return controls * 100 <= head.size();
}

std::string CSFParser::cleanup(const std::string& field) const
{
    return m_bTrim ? TrimStr(field, kTrimSet) : field;
}

std::string CSFParser::TrimStr(const std::string& s, const std::string& set)
{
    auto first = s.find_first_not_of(set);
    if (first == std::string::npos)
        return std::string();
    auto last = s.find_last_not_of(set);
    return s.substr(first, last - first + 1);
}

std::string CSFParser::TrimStrLeft(const std::string& s, const std::string& set)
{
    auto first = s.find_first_not_of(set);
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string CSFParser::TrimStrRight(const std::string& s, const std::string& set)
{
    auto last = s.find_last_not_of(set);
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

void CSFParser::SetRecordSize(unsigned long n)
{
    m_Selection.clear();
    m_bSelectRange = false;
    size_t matching = 0;
    for (size_t p = m_Skip; p < m_Starts.size(); ++p)
        matching += FieldCount(m_Starts[p]) == n;
    if (m_Skip < m_Starts.size() && matching == m_Starts.size() - m_Skip) {
        // Every record qualifies (the usual case): no list of positions needed.
        SetVariableRecordSize();
        return;
    }
    m_Selection.reserve(matching);
    for (size_t p = m_Skip; p < m_Starts.size(); ++p)
        if (FieldCount(m_Starts[p]) == n)
            m_Selection.push_back(static_cast<uint32_t>(p));
}

unsigned long CSFParser::SetRecordSizeToMax()
{
    if (m_Skip >= m_Starts.size()) {
        m_Selection.clear();
        m_bSelectRange = false;
        return 0;
    }
    unsigned long smallest = ULONG_MAX;
    for (size_t p = m_Skip; p < m_Starts.size(); ++p)
        smallest = std::min(smallest, FieldCount(m_Starts[p]));
    SetRecordSize(smallest);
    return smallest;
}

void CSFParser::SetVariableRecordSize()
{
    m_Selection.clear();
    m_Selection.shrink_to_fit();
    m_bSelectRange = m_Skip < m_Starts.size();
    m_SelectFrom = m_Skip;
}

unsigned long CSFParser::GetRecordCount() const
{
    if (m_bSelectRange)
        return static_cast<unsigned long>(m_Starts.size() - m_SelectFrom);
    return static_cast<unsigned long>(m_Selection.size());
}

size_t CSFParser::SelectedPosition(unsigned long i) const
{
    return m_bSelectRange ? m_SelectFrom + i : m_Selection[i];
}

const CSFParser::Record& CSFParser::GetRecord(unsigned long i) const
{
    PLENARA_ASSERT(i < GetRecordCount());
    const size_t pos = SelectedPosition(i);
    for (size_t k = 0; k < kRecordCache; ++k)
        if (m_CachePos[k] == pos)
            return m_Cache[k];
    const size_t slot = m_CacheNext;
    m_CacheNext = (m_CacheNext + 1) % kRecordCache;
    m_CachePos[slot] = SIZE_MAX;
    Split(m_Starts[pos], m_Cache[slot]);
    m_CachePos[slot] = pos;
    return m_Cache[slot];
}

unsigned long CSFParser::GetRecordLine(unsigned long i) const
{
    const size_t start = m_Starts[SelectedPosition(i)];
    if (start < m_LineAt) {
        m_LineAt = 0;
        m_LineNo = 1;
    }
    const char* t = m_Text.data();
    for (size_t k = m_LineAt; k < start; ++k)
        if (t[k] == '\n' || (t[k] == '\r' && (k + 1 >= m_Text.size() || t[k + 1] != '\n')))
            ++m_LineNo;
    m_LineAt = start;
    return m_LineNo;
}

// The end of a record in the quoted dialect: the first CR or LF outside quotes, or the end of the input (a quote
// left open runs to the end); `fields`, when given, receives the record's number of fields.
size_t CSFParser::QuotedRecordEnd(size_t start, unsigned long* fields) const
{
    const char* t = m_Text.data();
    const size_t n = m_Text.size();
    bool fieldStart = true;
    unsigned long commas = 0;
    size_t i = start;
    while (i < n) {
        const char c = t[i];
        if (c == '\n' || c == '\r')
            break;
        if (c == ',') {
            ++commas;
            fieldStart = true;
            ++i;
            continue;
        }
        if (fieldStart)
            i = QuoteAfterBlanks(t, n, i);
        if (fieldStart && t[i] == '"') {
            for (++i; i < n; ++i) {
                if (t[i] != '"')
                    continue;
                if (i + 1 < n && t[i + 1] == '"')
                    ++i; // a doubled quote inside
                else
                    break;
            }
            if (i < n)
                ++i; // the closing quote
        } else {
            ++i;
        }
        fieldStart = false;
    }
    if (fields)
        *fields = commas + 1;
    return i;
}

void CSFParser::SplitQuoted(size_t start, Record& record) const
{
    record.clear();
    const char* t = m_Text.data();
    const size_t n = m_Text.size();
    std::string field;
    bool fieldStart = true;
    size_t i = start;
    while (i < n) {
        const char c = t[i];
        if (c == '\n' || c == '\r')
            break;
        if (c == ',') {
            record.push_back(cleanup(field));
            field.clear();
            fieldStart = true;
            ++i;
            continue;
        }
        if (fieldStart)
            i = QuoteAfterBlanks(t, n, i);
        if (fieldStart && t[i] == '"') {
            for (++i; i < n; ++i) {
                if (t[i] != '"') {
                    field.push_back(t[i]);
                    continue;
                }
                if (i + 1 < n && t[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    break;
                }
            }
            if (i < n)
                ++i; // the closing quote; what follows it up to the comma stays in the field
        } else {
            field.push_back(t[i]);
            ++i;
        }
        fieldStart = false;
    }
    record.push_back(cleanup(field));
}

void CSFParser::SetDialect(Dialect dialect)
{
    if (dialect == m_Dialect)
        return;
    m_Dialect = dialect;
    m_Starts.clear();
    m_Selection.clear();
    m_bSelectRange = false;
    m_CachePos.fill(SIZE_MAX);
    m_LineAt = 0;
    m_LineNo = 1;
    Index(0);
}

bool CSFParser::LooksLikeQuotedCsv(std::string_view text)
{
    const std::string_view t = text.substr(0, size_t(16) << 20);
    bool fieldStart = true;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == ',' || c == '\n' || c == '\r') {
            fieldStart = true;
            continue;
        }
        if (fieldStart)
            i = QuoteAfterBlanks(t.data(), t.size(), i);
        if (t[i] != '"' || !fieldStart) {
            fieldStart = false;
            continue;
        }
        // A quoted field: look for a comma or a doubled quote before it closes.
        for (++i; i < t.size(); ++i) {
            if (t[i] == ',')
                return true;
            if (t[i] == '"') {
                if (i + 1 < t.size() && t[i + 1] == '"')
                    return true;
                break;
            }
        }
        fieldStart = false;
    }
    return false;
}
