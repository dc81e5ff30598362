// The editor's undo steps: what one step costs on the synthetic conference L. Times, side by side in one run,
// taking a snapshot (the database serialised to its file bytes in memory), loading one back into a fresh
// database, and comparing two snapshots (how a step that changed nothing is recognised). Reports the snapshot
// size and how many steps the default budget of 256 MB holds.
//
// usage: bench_snapshot [repetitions]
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

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    ConferenceDB db;
    GenerateSyntheticConference(db, SyntheticSizeL());

    std::vector<double> take, load, compare;
    std::string bytes = TakeSnapshot(db);
    size_t equal = 0;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        std::string again = TakeSnapshot(db);
        take.push_back(Ms(t0));

        t0 = Clock::now();
        auto loaded = LoadSnapshot(bytes);
        load.push_back(Ms(t0));
        if (!loaded) {
            std::fprintf(stderr, "bench_snapshot: the snapshot did not load\n");
            return 1;
        }

        t0 = Clock::now();
        equal += again == bytes;
        compare.push_back(Ms(t0));
    }
    if (equal != static_cast<size_t>(reps)) {
        std::fprintf(stderr, "bench_snapshot: snapshots of the same database differ\n");
        return 1;
    }
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    std::printf("conference L: %zu bytes (%.1f MB); %d repetitions, medians\n", bytes.size(), mb, reps);
    std::printf("  take snapshot     %8.2f ms\n", Median(take));
    std::printf("  load snapshot     %8.2f ms\n", Median(load));
    std::printf("  compare two       %8.2f ms\n", Median(compare));
    std::printf("  steps in 256 MiB  %8zu\n", (size_t(256) << 20) / bytes.size());
    return 0;
}
