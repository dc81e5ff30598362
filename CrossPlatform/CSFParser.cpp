#include "CSFParser.h"

#include "PlenaraAssert.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace {

// The white space a stream skips before extraction in the classic locale.
bool IsStreamSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const std::string kTrimSet = " \r\n\t";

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
    ParseStream(stream);
}

CSFParser::CSFParser(const std::string& fileName, unsigned long skip, bool trim) : m_Skip(skip), m_bTrim(trim)
{
    std::ifstream in(fileName, std::ios::binary);
    if (in.is_open())
        ParseStream(in);
}

void CSFParser::ParseStream(std::istream& stream)
{
    m_Records.clear();
    m_Selection.clear();
    std::string line;
    // Stops on any unusable state, not only at the end of the input, so a failing stream cannot spin forever.
    while (stream.good()) {
        safeGetline(stream, line);
        if (!line.empty())
            ParseLine(line);
    }
}

void CSFParser::ParseLine(const std::string& line)
{
    Record record;
    std::string field;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        char c = line[i];
        if (c == ',') {
            record.push_back(cleanup(field));
            field.clear();
        } else if (c == '\\') {
            if (++i == n)
                break; // a backslash at the end of the line is dropped
            char e = line[i];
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
    m_Records.push_back(std::move(record));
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
    for (size_t p = m_Skip; p < m_Records.size(); ++p)
        if (m_Records[p].size() == n)
            m_Selection.push_back(p);
}

unsigned long CSFParser::SetRecordSizeToMax()
{
    if (m_Skip >= m_Records.size()) {
        m_Selection.clear();
        return 0;
    }
    size_t smallest = std::numeric_limits<size_t>::max();
    for (size_t p = m_Skip; p < m_Records.size(); ++p)
        smallest = std::min(smallest, m_Records[p].size());
    SetRecordSize(static_cast<unsigned long>(smallest));
    return static_cast<unsigned long>(smallest);
}

void CSFParser::SetVariableRecordSize()
{
    m_Selection.clear();
    for (size_t p = m_Skip; p < m_Records.size(); ++p)
        m_Selection.push_back(p);
}

const CSFParser::Record& CSFParser::GetRecord(unsigned long i) const
{
    PLENARA_ASSERT(i < m_Selection.size());
    return m_Records[m_Selection[i]];
}
