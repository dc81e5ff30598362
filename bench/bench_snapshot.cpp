// The editor's undo steps: what one step costs on the synthetic conference L and on L scaled to about 12.7 MB. Times,
// side by side in one run, taking a snapshot (the database serialised to its file bytes in memory), loading one back
// into a fresh database, and comparing two snapshots (how a step that changed nothing is recognised). Reports the
// snapshot size and how many steps the default budget of 256 MB holds.
//
// usage: bench_snapshot [repetitions]
#include "BenchTiming.h"
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "SyntheticConference.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::MsSince;

int Measure(const SyntheticSize& size, int reps)
{
    ConferenceDB db;
    GenerateSyntheticConference(db, size);

    std::vector<double> take, load, compare;
    std::string bytes = TakeSnapshot(db);
    size_t equal = 0;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        std::string again = TakeSnapshot(db, bytes.size()); // as the history takes them
        take.push_back(MsSince(t0));

        t0 = Clock::now();
        auto loaded = LoadSnapshot(bytes);
        load.push_back(MsSince(t0));
        if (!loaded) {
            std::fprintf(stderr, "bench_snapshot: the snapshot did not load\n");
            return 1;
        }

        t0 = Clock::now();
        equal += again == bytes;
        compare.push_back(MsSince(t0));
    }
    if (equal != static_cast<size_t>(reps)) {
        std::fprintf(stderr, "bench_snapshot: snapshots of the same database differ\n");
        return 1;
    }
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    std::printf("%s: %zu bytes (%.1f MB); %d repetitions, medians\n", size.name, bytes.size(), mb, reps);
    std::printf("  take snapshot     %8.2f ms\n", Median(take));
    std::printf("  load snapshot     %8.2f ms\n", Median(load));
    std::printf("  compare two       %8.2f ms\n", Median(compare));
    std::printf("  steps in 256 MiB  %8zu\n", (size_t(256) << 20) / bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // L, and L scaled to about 12.7 MB, the size the budget is meant to hold 20 steps of.
    return Measure(SyntheticSizeL(), reps) || Measure(SyntheticSizeLScaled(0.64), reps);
}
