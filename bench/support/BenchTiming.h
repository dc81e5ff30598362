#pragma once

// Timing helpers shared by the benchmarks: every figure they report is a median over repetitions.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// CPU time of the calling thread in milliseconds: the figure a busy machine disturbs least.
inline double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The median wall time of `reps` runs of `op`, each after `prepare` (not timed).
inline double TimeMedian(int reps, const std::function<void()>& prepare, const std::function<void()>& op)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        if (prepare)
            prepare();
        const auto t0 = Clock::now();
        op();
        ms.push_back(MsSince(t0));
    }
    return Median(ms);
}

inline double TimeMedian(int reps, const std::function<void()>& op)
{
    return TimeMedian(reps, {}, op);
}

} // namespace bench
