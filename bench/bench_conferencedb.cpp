// The conference database at scale: load with validation, save, one cleanup pass and the reference counts of
// every entry of every table, on synthetic conferences of sizes S and L. In the same run it times the floor
// that load is compared with: reading the same file into memory and counting its double quotes.
//
// usage: bench_conferencedb [repetitions] [directory for the files]
// Prints the medians of each operation per size and the ratio load / floor.
#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "SyntheticConference.h"

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Median;
using bench::TimeMedian;
using bench::Clock;

size_t FileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<size_t>(in.tellg());
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_conferencedb: %s\n", what);
    std::exit(1);
}

void RunSize(const SyntheticSize& size, int reps, const std::string& dir)
{
    const std::string path = dir + "/bench_conference_" + size.name + ".db";
    const std::string savePath = dir + "/bench_conference_" + size.name + "_saved.db";
    {
        ConferenceDB db;
        GenerateSyntheticConference(db, size);
        if (!db.Validate())
            Fail("the generated conference does not validate");
        if (!db.SerializeFile(path))
            Fail("cannot write the test file");
    }
    const size_t bytes = FileSize(path);
    const double mb = static_cast<double>(bytes) / 1e6;

    // Warm the page cache, then time the floor: the same file into memory and its double quotes counted.
    size_t quotes = 0;
    // It reads the file the way loading does.
    auto floor = [&] {
        std::string data;
        if (!ReadWholeFile(path, data))
            Fail("cannot read the test file");
        quotes = static_cast<size_t>(std::count(data.begin(), data.end(), '"'));
    };
    floor();
    const double floorMs = TimeMedian(
        reps, [] {}, floor);

    // Destroying the previous database is not part of loading.
    bool loaded = true;
    std::unique_ptr<ConferenceDB> timed;
    const double loadMs = TimeMedian(
        reps, [&] { timed.reset(); },
        [&] {
            timed = std::make_unique<ConferenceDB>(path);
            loaded = loaded && timed->m_bOK;
        });
    timed.reset();
    if (!loaded)
        Fail("the test file does not load");

    ConferenceDB db(path);
    std::string text;
    const double serializeMs = TimeMedian(
        reps, [&] { text.clear(); },
        [&] {
            text.assign(1, '<');
            db.SerializeValues(text);
            Serializable::EndSerialization(text);
        });
    if (text.size() != bytes)
        Fail("the record in memory differs in size from the file");
    const double saveMs = TimeMedian(
        reps, [] {},
        [&] {
            if (!db.SerializeFile(savePath))
                Fail("cannot save");
        });
    std::ifstream a(path, std::ios::binary), b(savePath, std::ios::binary);
    if (!std::equal(std::istreambuf_iterator<char>(a), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()))
        Fail("loading and saving changed the file");

    size_t countSum = 0;
    const double countsMs = TimeMedian(
        reps, [&] { countSum = 0; },
        [&] {
            countSum += db.GetDayReferenceCounts().size() + db.GetTrackReferenceCounts().size() +
                        db.GetTalkReferenceCounts().size() + db.GetPublicationReferenceCounts().size() +
                        db.GetPersonReferenceCounts().size() + db.GetAffiliationReferenceCounts().size() +
                        db.GetSessionReferenceCounts().size() + db.GetRoomReferenceCounts().size() +
                        db.GetBuildingReferenceCounts().size();
        });

    unsigned int removed = 0;
    std::unique_ptr<ConferenceDB> fresh;
    const double cleanupMs = TimeMedian(
        reps, [&] { fresh = std::make_unique<ConferenceDB>(path); }, [&] { removed = fresh->RemoveUnusedEntries(); });

    std::printf("size %s: %.2f MB, %zu double quotes, %zu entries counted, first cleanup pass removes %u\n", size.name,
                mb, quotes, countSum, removed);
    std::printf("  floor (read + count quotes)  %9.2f ms  %8.1f MB/s\n", floorMs, mb / floorMs * 1e3);
    std::printf("  load with validation         %9.2f ms  %8.1f MB/s  load/floor %.2f\n", loadMs, mb / loadMs * 1e3,
                loadMs / floorMs);
    std::printf("  serialize to memory          %9.2f ms  %8.1f MB/s\n", serializeMs, mb / serializeMs * 1e3);
    std::printf("  save (atomic, synced file)   %9.2f ms  %8.1f MB/s\n", saveMs, mb / saveMs * 1e3);
    std::printf("  reference counts, all tables %9.2f ms\n", countsMs);
    std::printf("  one cleanup pass             %9.2f ms\n", cleanupMs);
    std::fflush(stdout);
    ::unlink(path.c_str());
    ::unlink(savePath.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string dir = argc > 2 ? argv[2] : "/tmp";
    std::printf("%d repetitions per operation, medians\n", reps);
    RunSize(SyntheticSizeS(), reps, dir);
    RunSize(SyntheticSizeL(), reps, dir);
    return 0;
}
