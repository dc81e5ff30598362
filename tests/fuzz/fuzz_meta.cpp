// Feeds arbitrary bytes to the server metadata reader; what it accepts must write back and read back the same.
#include "MetaDB.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MetaDB<ServerConferenceFileMD> db;
    MemoryInStream is(bytes);
    if (!db.DeserializeValues(is))
        return 0;
    for (const auto& r : db.m_Records)
        if (r.m_MD5.size() != 16)
            __builtin_trap();
    std::string once = "<";
    db.SerializeValues(once);
    MetaDB<ServerConferenceFileMD> again;
    MemoryInStream is2(once);
    if (!again.DeserializeValues(is2))
        __builtin_trap();
    std::string twice = "<";
    again.SerializeValues(twice);
    if (once != twice)
        __builtin_trap();
    return 0;
}
