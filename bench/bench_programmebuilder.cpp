// The programme builder against a random placement and a hand-made-like one (papers sorted by their area and
// filled session after session, skipping a session that would put an author in two places, as a programme chair
// does by hand), on synthetic conferences of the shape of real ones; then the repair of a few injected conflicts.
// Each case runs in its own process, so its peak memory is its own.
//
//   bench_programmebuilder [--quick]     # --quick: the two small shapes only
//
// Columns: person conflicts (speakers, authors, chairs), mean cosine similarity of the pairs of talks that share
// a session (TF-IDF of title and abstract) and of those in parallel sessions, talks left over, seconds, peak RSS.
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "SyntheticPapers.h"
#include "schedule/ProgrammeBuilder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace ProgrammeBuilder;

namespace {

struct FrameSession
{
    index_t index;
    int start, end, cursor;
    unsigned day;
};

// The paper sessions in programme order (day, start, room) with their day.
std::vector<FrameSession> Frame(const ConferenceDB& db)
{
    std::vector<FrameSession> out;
    for (unsigned d = 0; d < db.m_Days.GetEntryCount(); ++d)
        for (index_t ti : db.m_Days.GetEntryByPos(d)->m_Tracks)
            for (index_t si : db.m_Tracks.GetEntryByIndex(ti)->m_Sessions) {
                const Session* s = db.m_Sessions.GetEntryByIndex(si);
                out.push_back({si, s->m_Start, s->m_End, s->m_Start, d});
            }
    std::stable_sort(out.begin(), out.end(), [](const FrameSession& a, const FrameSession& b) {
        return std::tie(a.day, a.start) < std::tie(b.day, b.start);
    });
    return out;
}

std::vector<index_t> People(const ConferenceDB& db, index_t talk)
{
    const auto* t = static_cast<const PaperTalk*>(db.m_Talks.GetEntryByIndex(talk));
    std::vector<index_t> out = t->m_Speakers;
    if (const SciWork* w = db.m_Publications.GetEntryByIndex(t->m_Paper))
        out.insert(out.end(), w->m_Authors.begin(), w->m_Authors.end());
    return out;
}

// Places the talks in `order`: each into the first session, from `first(talk)` on, with room that `fits`.
template <typename First, typename Fits>
ProgrammePlan Place(const ConferenceDB& db, const std::vector<index_t>& order, int minutes, First first, Fits fits)
{
    std::vector<FrameSession> frame = Frame(db);
    ProgrammePlan plan;
    for (index_t t : order) {
        const size_t from = first(frame.size());
        bool placed = false;
        for (size_t k = 0; k < frame.size() && !placed; ++k) {
            FrameSession& s = frame[(from + k) % frame.size()];
            if (s.cursor + minutes > s.end || !fits(t, s))
                continue;
            plan.placements.push_back({t, {s.index, -1}, s.cursor, s.cursor + minutes});
            s.cursor += minutes;
            placed = true;
        }
        if (!placed)
            plan.leftOvers.push_back({t, LeftOverReason::NoRoom});
    }
    return plan;
}

struct Row
{
    unsigned conflicts = 0;
    double similarity = 0, parallel = 0;
    size_t left = 0;
    double seconds = 0;
};

Row Measure(const ConferenceDB& db, const ProgrammePlan& plan, double seconds)
{
    auto copy = LoadSnapshot(TakeSnapshot(db));
    ApplyProgrammePlan(*copy, plan);
    return {CountPersonConflicts(*copy), SessionSimilarity(*copy), ParallelSimilarity(*copy), plan.leftOvers.size(),
            seconds};
}

long PeakKb(pid_t child)
{
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

void Print(const char* shape, const char* method, const Row& r)
{
    std::printf("| %-18s | %-22s | %9u | %10.3f | %8.3f | %5zu | %8.2f |", shape, method, r.conflicts, r.similarity,
                r.parallel, r.left, r.seconds);
}

void Case(const PaperShape& shape, double limit, bool withBaselines, const Options* tuned = nullptr,
          const char* label = "builder")
{
    ConferenceDB db;
    const SyntheticPapers papers = GenerateSyntheticPapers(db, shape, 1);
    std::vector<index_t> talks;
    for (const Talk* t : db.m_Talks.Entries())
        talks.push_back(t->GetIndex());
    if (withBaselines) {
        // The authors of the shape.
        std::map<index_t, int> papersOf;
        for (const SciWork* w : db.m_Publications.Entries())
            for (index_t a : w->m_Authors)
                ++papersOf[a];
        size_t two = 0;
        for (const auto& [a, n] : papersOf)
            two += n >= 2;
        std::printf("| %-18s | %zu authors, %zu (1 in %.1f) with two or more papers%*s|\n", shape.name, papersOf.size(),
                    two, static_cast<double>(papersOf.size()) / std::max<size_t>(1, two), 36, "");

        std::mt19937 random(1);
        std::vector<index_t> shuffled = talks;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        Row r = Measure(db,
                        Place(
                            db, shuffled, static_cast<int>(shape.minutes), [&](size_t n) { return random() % n; },
                            [](index_t, const FrameSession&) { return true; }),
                        0);
        Print(shape.name, "random", r);
        std::printf("          |\n");

        // By area, session after session, skipping a session that would put an author in two places.
        std::vector<index_t> byArea = talks;
        std::stable_sort(byArea.begin(), byArea.end(), [&](index_t a, index_t b) {
            return papers.area[db.m_Talks.GetPosOfIndex(a)] < papers.area[db.m_Talks.GetPosOfIndex(b)];
        });
        std::map<index_t, std::vector<const FrameSession*>> busy;
        const size_t cursor = 0;
        const auto started = std::chrono::steady_clock::now();
        ProgrammePlan hand = Place(
            db, byArea, static_cast<int>(shape.minutes), [&](size_t) { return cursor; },
            [&](index_t t, const FrameSession& s) {
                for (index_t p : People(db, t))
                    for (const FrameSession* o : busy[p])
                        if (o->index != s.index && o->day == s.day && o->start < s.end && s.start < o->end)
                            return false;
                for (index_t p : People(db, t))
                    busy[p].push_back(&s);
                return true;
            });
        r = Measure(db, hand, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        Print(shape.name, "hand-made-like", r);
        std::printf("          |\n");
    }
    Options o = tuned ? *tuned : Options{};
    o.minutesPerTalk = static_cast<int>(shape.minutes);
    o.timeLimitSeconds = limit;
    const ProgrammePlan plan = Build(db, o);
    const Row r = Measure(db, plan, plan.seconds);
    Print(shape.name, label, r);
    std::fflush(stdout);
}

// Builds, then breaks the programme: `k` talks trade places with a talk of a session parallel to another paper
// of one of their authors; the repair must undo that with as few moves as it can.
void Repair(const PaperShape& shape, int k)
{
    ConferenceDB db;
    GenerateSyntheticPapers(db, shape, 1);
    Options o;
    o.minutesPerTalk = static_cast<int>(shape.minutes);
    o.timeLimitSeconds = 20;
    ApplyProgrammePlan(db, Build(db, o));
    const unsigned clean = CountPersonConflicts(db);

    std::mt19937 random(3);
    std::map<index_t, std::vector<index_t>> talksOf; // person: talks
    for (const Talk* t : db.m_Talks.Entries())
        for (index_t p : People(db, t->GetIndex()))
            talksOf[p].push_back(t->GetIndex());
    const auto holder = [&](index_t t) {
        return static_cast<PaperSession*>(
            const_cast<Session*>(db.m_Talks.GetEntryByIndex(t)->FindContainingSession(&db)));
    };
    int injected = 0;
    for (const auto& [p, list] : talksOf) {
        if (injected == k || list.size() < 2)
            continue;
        PaperSession* a = holder(list[0]);
        PaperSession* b = holder(list[1]);
        if (!a || !b || a == b)
            continue;
        // A session parallel to a, on its day, other than a: the one after it in its track.
        const Track* track = a->FindContainingTrack(&db);
        PaperSession* target = nullptr;
        for (index_t si : track->m_Sessions) {
            auto* s = static_cast<PaperSession*>(db.m_Sessions.GetEntryByIndex(si));
            if (s != a && s != b && s->m_Start == a->m_Start && !s->m_Talks.empty() &&
                b->FindContainingTrack(&db) == track)
                target = s;
        }
        if (!target)
            continue;
        const index_t moved = list[1], other = target->m_Talks.front();
        Talk* tm = db.m_Talks.GetEntryByIndex(moved);
        Talk* to = db.m_Talks.GetEntryByIndex(other);
        std::replace(b->m_Talks.begin(), b->m_Talks.end(), moved, other);
        std::replace(target->m_Talks.begin(), target->m_Talks.end(), other, moved);
        std::swap(tm->m_Start, to->m_Start);
        std::swap(tm->m_End, to->m_End);
        ++injected;
    }
    o.repair = true;
    o.timeLimitSeconds = 5;
    const ProgrammePlan plan = Build(db, o);
    std::printf("| %-18s | repair of %d swaps       | %3u -> %-3u | moved %2zu talks (the swaps took %d) | %8.3f |",
                shape.name, injected, plan.conflictsBefore, plan.conflictsAfter, plan.removals.size(), 2 * injected,
                plan.seconds);
    (void)clean;
    std::fflush(stdout);
}

template <typename F> void InChild(F f)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        f();
        std::fflush(stdout);
        _exit(0);
    }
    std::printf(" %7.1f MB |\n", static_cast<double>(PeakKb(child)) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    // name, talks, sessions, parallel, slots per session, minutes, days
    const PaperShape hci{"123 talks/20 ses.", 123, 20, 4, 7, 12, 2};
    const PaperShape aistats{"455 talks/96 ses.", 455, 96, 8, 5, 15, 3};
    const PaperShape large{"12000 talks/3000", 12000, 3000, 25, 5, 15, 20};
    std::printf("| shape              | method                 | conflicts | similarity | parallel | left  | seconds  "
                "|  peak RSS  |\n");
    std::printf("|--------------------|------------------------|-----------|------------|----------|-------|----------|"
                "------------|\n");
    InChild([&] { Case(hci, 2, true); });
    InChild([&] { Case(aistats, 10, true); });
    Options greedy;
    greedy.effort = 0;
    InChild([&] { Case(aistats, 10, false, &greedy, "greedy only (no SA)"); });
    Options flat;
    flat.parallelWeight = 0;
    InChild([&] { Case(aistats, 10, false, &flat, "SA, no parallel term"); });
    Options longer;
    longer.effort = 4;
    InChild([&] { Case(aistats, 10, false, &longer, "SA, 4x the budget"); });
    if (!quick)
        InChild([&] { Case(large, 60, true); });
    InChild([&] { Repair(aistats, 5); });
    return 0;
}
