// The command-line tool as whole processes on the synthetic conference L: `agendarium check` (load and validate)
// and `agendarium normalize` (load and atomic save), start-up, page faults and exit included, side by side in
// one run with the floor: a process that only reads the same file once. Reports the median wall time, the
// throughput, and the peak memory (the kernel's maximum resident set of the finished child) against the size.
//
// usage: bench_wholeprocess AGENDARIUM [repetitions] [directory for the files]
//        bench_wholeprocess --read FILE      (the floor process; started by the runner itself)
//        bench_wholeprocess --write FILE     writes the synthetic conference L, for other measurements
#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "SyntheticConference.h"

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Median;

struct Sample
{
    double ms = 0;
    double peakMB = 0;
};

// Starts the program with the arguments, waits, and returns its wall time and peak memory.
Sample Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawn, not fork: a forked child would count the runner's own memory in its peak until exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage ru {};
    if (spawned != 0 || ::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_wholeprocess: %s failed\n", args[0].c_str());
        std::exit(1);
    }
    Sample s;
    s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    s.peakMB = static_cast<double>(ru.ru_maxrss) / 1024.0;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write") {
        ConferenceDB db;
        GenerateSyntheticConference(db, SyntheticSizeL());
        return db.SerializeFile(argv[2]) ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--read") {
        std::string data;
        return ReadWholeFile(argv[2], data) && !data.empty() ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_wholeprocess AGENDARIUM [repetitions] [directory]\n");
        return 64;
    }
    const std::string tool = argv[1];
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const std::string dir = argc > 3 ? argv[3] : "/tmp";
    const std::string path = dir + "/bench_wholeprocess_L.db", out = dir + "/bench_wholeprocess_L_out.db";
    // Generated in a child, so that this process stays small: a spawned child starts out sharing it, and its
    // peak memory would count this process's own.
    if (pid_t gen = ::fork(); gen == 0) {
        ConferenceDB db;
        GenerateSyntheticConference(db, SyntheticSizeL());
        ::_exit(db.SerializeFile(path) ? 0 : 1);
    } else {
        int status = 0;
        if (gen < 0 || ::waitpid(gen, &status, 0) != gen || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_wholeprocess: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    struct stat st {};
    ::stat(path.c_str(), &st);
    const double mb = static_cast<double>(st.st_size) / 1e6;
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;

    const std::vector<std::vector<std::string>> commands = {
        {self, "--read", path}, {tool, "check", path}, {tool, "normalize", path, out}};
    const char* names[] = {"floor (read the file once)", "check (load and validate)", "normalize (load and save)"};
    std::vector<std::vector<double>> ms(commands.size()), peak(commands.size());
    for (auto& c : commands)
        Run(c); // warm the page cache and the binaries
    for (int r = 0; r < reps; ++r)
        for (size_t c = 0; c < commands.size(); ++c) {
            Sample s = Run(commands[c]);
            ms[c].push_back(s.ms);
            peak[c].push_back(s.peakMB);
        }
    std::printf("synthetic conference L: %.2f MB, %d runs each, interleaved; medians\n", mb, reps);
    const double floorMs = Median(ms[0]);
    for (size_t c = 0; c < commands.size(); ++c) {
        const double m = Median(ms[c]);
        const double p = Median(peak[c]);
        std::printf("  %-28s %8.1f ms  %7.1f MB/s  x%.2f floor   peak %7.1f MB = %.2fx the file\n", names[c], m,
                    mb / m * 1e3, m / floorMs, p, p / mb);
    }
    ::unlink(path.c_str());
    ::unlink(out.c_str());
    return 0;
}
