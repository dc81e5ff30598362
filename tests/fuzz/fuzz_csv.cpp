// Feeds arbitrary bytes to the CSV reader and checks what the importers rely on: every record has at least one
// field, trimmed fields have no white space at their ends, and a size selection holds records of one size only.
#include "CSFParser.h"
#include "Serializable.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    unsigned long skip = size > 0 ? data[0] % 4 : 0;
    for (bool trim : {false, true}) {
        MemoryInStream is(bytes);
        CSFParser p(is, skip, trim);
        unsigned long n = p.SetRecordSizeToMax();
        for (unsigned long i = 0; i < p.GetRecordCount(); ++i)
            if (p.GetRecord(i).size() != n || n == 0)
                __builtin_trap();
        p.SetVariableRecordSize();
        for (unsigned long i = 0; i < p.GetRecordCount(); ++i) {
            const auto& rec = p.GetRecord(i);
            if (rec.empty() || rec.size() < n)
                __builtin_trap();
            if (trim)
                for (const std::string& f : rec)
                    if (!f.empty() && (CSFParser::TrimStr(f, " \r\n\t") != f))
                        __builtin_trap();
        }
    }
    return 0;
}
