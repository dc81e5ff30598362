// Feeds arbitrary bytes to the record reader: every value kind, counted vectors, a nested record and a table.
#include "Indexable.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The target reads one FuzzRecord twice, from a MemoryInStream and from an istringstream, and
// traps unless both reads agree on success. After a successful read both records must write the
// same text, and that text must stay the same through another read and write. The record's table
// holds FuzzEntry objects, which FuzzFac writes behind a class tag and creates again from it.
struct FuzzEntry final : Indexable {
    std::string name;
    std::vector<unsigned int> refs;
    FuzzEntry() = default;
    // A constructor cannot return a result, so the outcome goes into m_bOK, which
    // FuzzFac::Deserialize tests before it hands the entry out.
    explicit FuzzEntry(std::istream& is) { m_bOK = DeserializeValues(is); }
    void SerializeValues(std::string& s) const override
    {
        Indexable::SerializeValues(s);
        AddSerialization(s, name);
        AddSerialization(s, refs);
    }
    bool DeserializeValues(std::istream& is) override
    {
        return Indexable::DeserializeValues(is) && DeserializeValue(is, name) && DeserializeVector(is, refs);
    }
    bool Validate(const ConferenceDB*) const override { return true; }
    unsigned int GetReferenceCount(const ConferenceDB*) const override { return 0; }
    std::string GetClassNameViaObject() const { return "FuzzEntry"; }
};

struct FuzzFac {
    static void Serialize(std::string& s, const FuzzEntry* e)
    {
        Serializable::AddSerialization(s, e->GetClassNameViaObject());
        e->Serialize(s);
    }
    static FuzzEntry* Deserialize(std::istream& is)
    {
        std::string tag;
        if (!Serializable::DeserializeValue(is, tag) || tag != "FuzzEntry")
            return nullptr;
        auto* e = new FuzzEntry(is);
        // An entry read only in part is deleted here, so the caller gets either a complete entry,
        // which it then owns, or null.
        if (!e->m_bOK) {
            delete e;
            return nullptr;
        }
        return e;
    }
};

struct FuzzRecord final : Serializable {
    int i = 0;
    unsigned int u = 0;
    unsigned long ul = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    std::string s;
    std::vector<unsigned int> v;
    IndexTable<FuzzEntry, FuzzFac> table;
    void SerializeValues(std::string& out) const override
    {
        AddSerialization(out, i);
        AddSerialization(out, u);
        AddSerialization(out, ul);
        AddSerialization(out, f);
        AddSerialization(out, d);
        AddSerialization(out, b);
        AddSerialization(out, s);
        AddSerialization(out, v);
        table.Serialize(out);
    }
    bool DeserializeValues(std::istream& is) override
    {
        // The order must match SerializeValues, and the chain stops at the first failure, so later
        // members keep their initial values.
        return DeserializeValue(is, i) && DeserializeValue(is, u) && DeserializeValue(is, ul) &&
               DeserializeValue(is, f) && DeserializeValue(is, d) && DeserializeValue(is, b) &&
               DeserializeValue(is, s) && DeserializeVector(is, v) && table.DeserializeValues(is);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FuzzRecord r;
    MemoryInStream is(bytes);
    const bool ok = r.DeserializeValues(is);
    // Any other stream reads the same bytes the same way as the in-memory fast path.
    FuzzRecord viaStream;
    std::istringstream iss{std::string(bytes)};
    if (viaStream.DeserializeValues(iss) != ok)
        __builtin_trap();
    if (ok) {
        std::string a = "<", b = "<";
        r.SerializeValues(a);
        viaStream.SerializeValues(b);
        if (a != b)
            __builtin_trap();
    }
    if (ok) {
        // What was read must write and read back to the same text.
        std::string once = "<";
        // SerializeValues writes only the values, so the opening "<" that the reader expects is
        // put in front by hand.
        r.SerializeValues(once);
        FuzzRecord again;
        MemoryInStream is2(once);
        if (!again.DeserializeValues(is2))
            __builtin_trap();
        std::string twice = "<";
        again.SerializeValues(twice);
        if (once != twice)
            __builtin_trap();
    }
    // This also runs after a failed read, so a table filled only in part must still cope with
    // lookups by its entries' own indices.
    for (size_t p = 0; p < r.table.GetEntryCount(); ++p)
        r.table.GetEntryByIndex(r.table.GetEntryByPos(p)->GetIndex());
    return 0;
}
