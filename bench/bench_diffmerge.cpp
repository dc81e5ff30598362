// Diff and three-way merge of two versions of the synthetic conference L scaled to about 12.7 MB: both sides move
// one session in fifty, edit one person in fifty, add 200 people (under the same new indices: all of theirs are
// renumbered) and remove a few unreferenced entries. Medians, side by side in one run: loading one database (what
// every command starts with), the diff, the merge (with the check of its result), the merge of two sides that edited
// the same entries (one conflict per person both edited), and, given the tool, the whole `agendarium diff` and
// `agendarium merge` processes.
//
// usage: bench_diffmerge [repetitions] [path/to/agendarium]
#include "BenchTiming.h"
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "SyntheticConference.h"
#include "diff/DatabaseDiff.h"
#include "diff/DatabaseMerge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using bench::Clock;
using bench::Median;
using bench::MsSince;

// One side's edits; `shift` tells the sides apart so that their edits touch different entries.
void Edit(ConferenceDB& db, unsigned int shift, const char* who)
{
    for (size_t p = shift; p < db.m_Sessions.GetEntryCount(); p += 50)
        db.m_Sessions.GetEntryByPos(p)->m_Start += 15;
    for (size_t p = shift; p < db.m_People.GetEntryCount(); p += 50)
        db.m_People.GetEntryByPos(p)->m_Email = std::string(who) + std::to_string(p) + "@example.org";
    for (int i = 0; i < 200; ++i) {
        SciPerson person(who, "", std::to_string(i), "", "", "", "");
        db.m_People.AddEntry(person);
    }
    // Unreferenced entries (the synthetic conference leaves some): removing them keeps the database valid.
    const auto counts = db.GetAffiliationReferenceCounts();
    for (size_t p = 0, removed = 0; p < counts.size() && removed < 5; ++p)
        if (counts[p] == 0 && p % 2 == shift % 2) {
            db.m_Affiliations.RemoveEntry(db.m_Affiliations.GetEntryByPos(p - removed)->GetIndex());
            ++removed;
        }
}

// Wall time of one run of the tool; exits when it fails (exit codes above 1 are failures for both commands).
double RunMs(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "bench_diffmerge: %s %s failed\n", args[0].c_str(), args[1].c_str());
        std::exit(1);
    }
    return MsSince(t0);
}

// The merge of one talk's list of `n` speakers that both sides shortened, each at another end: the list merge,
// which must stay linear in the list's length.
double LongListMergeMs(size_t n, int reps)
{
    ConferenceDB db;
    std::vector<index_t> speakers;
    for (size_t i = 0; i < n; ++i) {
        SciPerson p("P", "", std::to_string(i), "", "", "", "");
        speakers.push_back(db.m_People.AddEntry(p));
    }
    Talk talk("Long list", 0, 10);
    talk.m_Speakers = speakers;
    db.m_Talks.AddEntry(talk);
    const std::string bytes = TakeSnapshot(db);
    auto base = LoadSnapshot(bytes), ours = LoadSnapshot(bytes), theirs = LoadSnapshot(bytes);
    auto& o = ours->m_Talks.GetEntryByPos(0)->m_Speakers;
    o.erase(o.begin());
    theirs->m_Talks.GetEntryByPos(0)->m_Speakers.pop_back();
    std::vector<double> ms;
    for (int r = 0; r < reps; ++r) {
        const auto t0 = Clock::now();
        const MergeResult m = MergeDatabases(*base, *ours, *theirs);
        ms.push_back(MsSince(t0));
        if (!m.merged || m.merged->m_Talks.GetEntryByPos(0)->m_Speakers.size() != n - 2)
            std::exit(1);
    }
    return Median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string tool = argc > 2 ? argv[2] : "";

    ConferenceDB generated;
    GenerateSyntheticConference(generated, SyntheticSizeLScaled(0.64));
    const std::string baseBytes = TakeSnapshot(generated);
    auto base = LoadSnapshot(baseBytes), ours = LoadSnapshot(baseBytes), theirs = LoadSnapshot(baseBytes);
    Edit(*ours, 0, "ours");
    Edit(*theirs, 1, "theirs");
    // The same entries edited on both sides: the same session moves, different e-mail addresses (conflicts).
    auto clashing = LoadSnapshot(baseBytes);
    Edit(*clashing, 0, "theirs");

    std::vector<double> load, diff, merge, mergeClashing;
    size_t changes = 0, conflicts = 0, renumbered = 0, clashes = 0;
    const std::string oursBytes = TakeSnapshot(*ours);
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        auto loaded = LoadSnapshot(oursBytes);
        load.push_back(MsSince(t0));

        t0 = Clock::now();
        const DatabaseDiff d = DiffDatabases(*base, *loaded);
        const std::string text = DiffText(d, *base, *loaded);
        diff.push_back(MsSince(t0));
        changes = d.entries.size();

        t0 = Clock::now();
        const MergeResult m = MergeDatabases(*base, *ours, *theirs);
        merge.push_back(MsSince(t0));
        if (!m.merged) {
            std::fprintf(stderr, "bench_diffmerge: the merge failed: %s\n", m.error.c_str());
            return 1;
        }
        conflicts = m.conflicts.size();
        renumbered = m.renumbered.size();

        t0 = Clock::now();
        const MergeResult c = MergeDatabases(*base, *ours, *clashing);
        mergeClashing.push_back(MsSince(t0));
        if (!c.merged)
            return 1;
        clashes = c.conflicts.size();
    }
    std::printf("%s: %zu bytes (%.1f MB); %zu entries changed, %zu renumbered, %zu conflicts; %d repetitions, "
                "medians\n",
                "L scaled", baseBytes.size(), static_cast<double>(baseBytes.size()) / 1e6, changes, renumbered,
                conflicts, reps);
    std::printf("  load one database   %8.1f ms\n", Median(load));
    std::printf("  diff (with text)    %8.1f ms   goal of the whole command 1000 ms\n", Median(diff));
    std::printf("  merge (with check)  %8.1f ms   goal of the whole command 2000 ms\n", Median(merge));
    std::printf("  merge, %zu conflicts %6.1f ms\n", clashes, Median(mergeClashing));
    const double list1 = LongListMergeMs(20000, reps), list2 = LongListMergeMs(40000, reps);
    std::printf("  merge of a list of 20000 / 40000 members edited on both sides  %.1f / %.1f ms   (ratio %.2f; "
                "linear: 2)\n",
                list1, list2, list2 / list1);
    if (tool.empty())
        return 0;

    char dir[] = "/tmp/bench_diffmerge.XXXXXX";
    if (!::mkdtemp(dir))
        return 1;
    const std::string b = std::string(dir) + "/base.db", o = std::string(dir) + "/ours.db",
                      t = std::string(dir) + "/theirs.db", out = std::string(dir) + "/out.db";
    if (!base->SerializeFile(b) || !ours->SerializeFile(o) || !theirs->SerializeFile(t))
        return 1;
    std::vector<double> diffRun, mergeRun;
    for (int r = 0; r < reps; ++r) {
        diffRun.push_back(RunMs({tool, "diff", b, o}));
        mergeRun.push_back(RunMs({tool, "merge", b, o, t, "-o", out}));
    }
    std::printf("  agendarium diff     %8.1f ms   (%.2f of the goal)\n", Median(diffRun), Median(diffRun) / 1000);
    std::printf("  agendarium merge    %8.1f ms   (%.2f of the goal)\n", Median(mergeRun), Median(mergeRun) / 2000);
    for (const std::string& f : {b, o, t, out})
        ::unlink(f.c_str());
    ::rmdir(dir);
    return 0;
}
