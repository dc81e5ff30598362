// Feeds arbitrary bytes to the CSV reader and checks what the importers rely on: every record has at least one
// field, trimmed fields have no white space at their ends, and a size selection holds records of one size only.
// It also reads the bytes the plain way, line by line with safeGetline and a field splitter of its own, and
// checks that the reader, which holds the input once and splits records only on demand, finds the same records
// and selects the same ones; then reads them once more in the spreadsheet dialect.
#include "CSFParser.h"
#include "Serializable.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitPlainly(const std::string& line, bool trim)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            fields.emplace_back();
        } else if (line[i] == '\\') {
            if (++i == line.size())
                break;
            if (line[i] == '\\' || line[i] == ',')
                fields.back().push_back(line[i]);
            else if (line[i] == 'n')
                fields.back().push_back('\n');
        } else {
            fields.back().push_back(line[i]);
        }
    }
    if (trim)
        for (std::string& f : fields)
            f = CSFParser::TrimStr(f, " \r\n\t");
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    unsigned long skip = size > 0 ? data[0] % 4 : 0;
    for (bool trim : {false, true}) {
        std::vector<std::vector<std::string>> plain;
        {
            MemoryInStream is(bytes);
            std::string line;
            while (is.good()) {
                safeGetline(is, line);
                if (!line.empty())
                    plain.push_back(SplitPlainly(line, trim));
            }
        }
        MemoryInStream is(bytes);
        CSFParser p(is, skip, trim);
        if (p.GetTotalRecordCount() != plain.size())
            __builtin_trap();
        unsigned long n = p.SetRecordSizeToMax();
        std::vector<size_t> expected;
        if (skip < plain.size()) {
            size_t smallest = SIZE_MAX;
            for (size_t r = skip; r < plain.size(); ++r)
                smallest = std::min(smallest, plain[r].size());
            if (n != smallest)
                __builtin_trap();
            for (size_t r = skip; r < plain.size(); ++r)
                if (plain[r].size() == smallest)
                    expected.push_back(r);
        } else if (n != 0) {
            __builtin_trap();
        }
        if (p.GetRecordCount() != expected.size())
            __builtin_trap();
        for (unsigned long i = 0; i < p.GetRecordCount(); ++i)
            if (p.GetRecord(i).size() != n || n == 0 || p.GetRecord(i) != plain[expected[i]])
                __builtin_trap();
        p.SetVariableRecordSize();
        if (p.GetRecordCount() != (skip < plain.size() ? plain.size() - skip : 0))
            __builtin_trap();
        for (unsigned long i = 0; i < p.GetRecordCount(); ++i) {
            const auto& rec = p.GetRecord(i);
            if (rec.empty() || rec.size() < n || rec != plain[skip + i])
                __builtin_trap();
            if (trim)
                for (const std::string& f : rec)
                    if (!f.empty() && (CSFParser::TrimStr(f, " \r\n\t") != f))
                        __builtin_trap();
        }

        // The spreadsheet dialect: never more records than the other one finds, and a size selection holds
        // records of that size only.
        p.SetDialect(CSFParser::Dialect::QuotedFields);
        if (p.GetTotalRecordCount() > plain.size())
            __builtin_trap();
        const unsigned long q = p.SetRecordSizeToMax();
        for (unsigned long i = 0; i < p.GetRecordCount(); ++i)
            if (p.GetRecord(i).size() != q || q == 0 || p.GetRecordLine(i) == 0)
                __builtin_trap();
    }
    return 0;
}
