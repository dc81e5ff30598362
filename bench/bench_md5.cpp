// Digest throughput of MD5::ComputeMD5 against the system's md5sum, on the same 256 MiB file in the same run.
//
// usage: bench_md5 [repetitions] [directory for the test file]
// Runs both in alternation (after one warm-up each, so both read from the page cache), prints every time, the
// medians, the throughputs and ratio = our throughput / md5sum's. Exits 1 when the digests disagree or the ratio
// is below 0.9.
#include "MD5.h"

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Median;
using bench::Clock;

bool WriteTestFile(const std::string& path, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t done = 0; done < size; done += block.size()) {
        for (size_t i = 0; i < block.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::copy_n(reinterpret_cast<const char*>(&x), 8, block.data() + i);
        }
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
    }
    return static_cast<bool>(out.flush());
}

// Runs md5sum on the file; returns the upper-case digest, empty on failure.
std::string RunMd5sum(const std::string& path)
{
    std::string cmd = "md5sum '" + path + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return {};
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    if (::pclose(p) != 0 || n < 32)
        return {};
    std::string hex(buf, 32);
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

} // namespace

int main(int argc, char** argv)
{
    int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string dir = argc > 2 ? argv[2] : "/tmp";
    const size_t size = size_t(256) << 20;
    std::string path = dir + "/bench_md5_" + std::to_string(::getpid()) + ".bin";
    if (!WriteTestFile(path, size)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 2;
    }

    // Warm-up (page cache) and the digests to compare.
    std::string ours = MD5::ToHexString(MD5::ComputeMD5(path, 0));
    std::string theirs = RunMd5sum(path);
    if (ours.empty() || ours != theirs) {
        std::fprintf(stderr, "digest mismatch: ours %s, md5sum %s\n", ours.c_str(), theirs.c_str());
        std::remove(path.c_str());
        return 1;
    }
    std::printf("file: %s (%zu MiB), digest %s\n", path.c_str(), size >> 20, ours.c_str());

    std::vector<double> tOurs, tSys;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        auto d = MD5::ComputeMD5(path, 0);
        auto t1 = Clock::now();
        std::string s = RunMd5sum(path);
        auto t2 = Clock::now();
        if (MD5::ToHexString(d) != ours || s != ours) {
            std::fprintf(stderr, "digest changed between runs\n");
            std::remove(path.c_str());
            return 1;
        }
        tOurs.push_back(std::chrono::duration<double>(t1 - t0).count());
        tSys.push_back(std::chrono::duration<double>(t2 - t1).count());
        std::printf("rep %d: ComputeMD5 %.3f s, md5sum %.3f s\n", r + 1, tOurs.back(), tSys.back());
    }
    std::remove(path.c_str());

    double mOurs = Median(tOurs), mSys = Median(tSys);
    double mib = double(size >> 20);
    double ratio = mSys / mOurs; // throughput ratio: (size / mOurs) / (size / mSys)
    std::printf("median ComputeMD5: %.3f s = %.1f MiB/s\n", mOurs, mib / mOurs);
    std::printf("median md5sum:     %.3f s = %.1f MiB/s\n", mSys, mib / mSys);
    std::printf("throughput ratio ComputeMD5 / md5sum: %.3f (required >= 0.9): %s\n", ratio,
                ratio >= 0.9 ? "met" : "NOT met");
    return ratio >= 0.9 ? 0 : 1;
}
