// Finding the schedule problems of synthetic conferences of sizes S and L, as the editor does after every edit
// and `agendarium lint` does once. The synthetic talks are timed at random, so most of them lie outside their
// sessions, and rooms and people are often booked twice: a worst case for the number of messages written.
//
// usage: bench_scheduleproblems [repetitions]
// Prints the median milliseconds per size, of the wall clock and of the thread's CPU time (which a machine
// busy with other work does not inflate as much), and the number of problems of each kind.
#include "ConferenceDB.h"
#include "schedule/ScheduleProblems.h"
#include "SyntheticConference.h"

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

namespace {

using bench::Median;
using bench::Clock;

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void RunSize(const SyntheticSize& size, int reps)
{
    ConferenceDB db;
    GenerateSyntheticConference(db, size);
    std::vector<double> ms, cpu;
    size_t found = 0;
    std::map<std::string, size_t> kinds;
    FindScheduleProblems(db); // warm up: index lookups are built on first use
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuMs();
        std::vector<ScheduleProblem> problems = FindScheduleProblems(db);
        cpu.push_back(ThreadCpuMs() - c0);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        found = problems.size();
        if (i == 0)
            for (const ScheduleProblem& p : problems)
                ++kinds[std::string(SeverityName(p.severity)) + " " + KindName(p.kind)];
    }
    std::printf("size %s: %u sessions, %u talks, %u people: %zu problems\n"
                "    median %.2f ms wall (min %.2f, max %.2f), %.2f ms CPU (min %.2f), %d runs\n",
                size.name, size.sessions, size.talks, size.people, found, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), Median(cpu),
                *std::min_element(cpu.begin(), cpu.end()), reps);
    for (const auto& [kind, count] : kinds)
        std::printf("    %-30s %zu\n", kind.c_str(), count);
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    RunSize(SyntheticSizeS(), reps);
    RunSize(SyntheticSizeL(), reps);
    return 0;
}
