#include "DatabaseSnapshot.h"

std::string TakeSnapshot(const ConferenceDB& db, size_t expected)
{
    // The same record a file receives: "<", the values, ">".
    std::string bytes;
    // A little more than last time: an edit usually adds a few bytes.
    bytes.reserve(expected + expected / 64 + 1);
    bytes.push_back('<');
    db.SerializeValues(bytes);
    Serializable::EndSerialization(bytes);
    return bytes;
}

std::unique_ptr<ConferenceDB> LoadSnapshot(std::string_view bytes)
{
    auto db = std::make_unique<ConferenceDB>();
    MemoryInStream is(bytes);
    if (!db->DeserializeValues(is))
        return nullptr;
    return db;
}
