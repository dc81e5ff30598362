// Feeds up to three databases, split from one input at "\n====\n", to the diff and the three-way merge. Only
// those that load are compared: every diff must be describable (its JSON in UTF-8), a database must equal itself,
// and a merge must give a database that validates, saves and loads again; a side that changed nothing gives the
// other side.
#include "DatabaseSnapshot.h"
#include "diff/DatabaseDiff.h"
#include "diff/DatabaseMerge.h"
#include "imports/TextTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// As saved once: the file may hold reals more precisely than a save writes them, and the merge result is saved.
std::unique_ptr<ConferenceDB> Load(std::string_view bytes)
{
    const auto db = LoadSnapshot(bytes);
    return db ? LoadSnapshot(TakeSnapshot(*db)) : nullptr;
}

void Describe(const ConferenceDB& a, const ConferenceDB& b)
{
    const DatabaseDiff d = DiffDatabases(a, b);
    const std::string text = DiffText(d, a, b), json = DiffJson(d, a, b);
    Check(d.Empty() == text.empty());
    Check(!json.empty() && IsValidUtf8(json));
}

void CheckMerged(const MergeResult& r)
{
    Check(r.merged != nullptr);
    Check(r.merged->Validate());
    const std::string once = TakeSnapshot(*r.merged);
    const auto again = LoadSnapshot(once);
    Check(again != nullptr);
    Check(TakeSnapshot(*again) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kSeparator = "\n====\n";
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (parts.size() < 2) {
        const size_t at = all.find(kSeparator, from);
        if (at == std::string_view::npos)
            break;
        parts.push_back(all.substr(from, at - from));
        from = at + kSeparator.size();
    }
    parts.push_back(all.substr(from));

    std::vector<std::unique_ptr<ConferenceDB>> dbs;
    for (std::string_view p : parts)
        if (auto db = Load(p))
            dbs.push_back(std::move(db));
    for (const auto& a : dbs) {
        Check(DiffDatabases(*a, *a).Empty());
        for (const auto& b : dbs)
            Describe(*a, *b);
    }
    if (dbs.size() < 2)
        return 0;
    const ConferenceDB &base = *dbs[0], &ours = *dbs[1], &theirs = *dbs.back();

    for (MergePrefer prefer : {MergePrefer::Ours, MergePrefer::Theirs})
        CheckMerged(MergeDatabases(base, ours, theirs, prefer));
    // When one side is the base, the merge is the other side.
    const MergeResult onlyOurs = MergeDatabases(base, ours, base);
    CheckMerged(onlyOurs);
    Check(onlyOurs.conflicts.empty());
    Check(DiffDatabases(ours, *onlyOurs.merged).Empty());
    const MergeResult onlyTheirs = MergeDatabases(base, base, theirs);
    CheckMerged(onlyTheirs);
    Check(onlyTheirs.conflicts.empty());
    Check(DiffDatabases(theirs, *onlyTheirs.merged).Empty());
    return 0;
}
