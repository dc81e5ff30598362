#include "DatabaseSnapshot.h"

std::string TakeSnapshot(const ConferenceDB& db)
{
    // The same record a file receives: "<", the values, ">".
    std::string bytes = "<";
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
