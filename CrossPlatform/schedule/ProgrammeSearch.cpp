/*
 * Assigns unplaced talks to sessions by local search over one shared state: which talks sit in
 * which session, which people occupy it, and a running conflict count. Put and Take are the pair
 * that keeps that state consistent, so the phases change a programme through them, often by trying
 * a change and undoing it. Repair has to come before Construct, which sizes the free slots after
 * the last held talk and builds the similarity graph. Improve then anneals from that start, and
 * PlaceLeftOvers tries short chains for talks still out. Result and LeftOvers only read the final
 * state and turn it into times and reasons.
 */
#include "schedule/ProgrammeSearch.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace ProgrammeBuilder {

namespace {
constexpr uint32_t kNone = Programme::kNone;
// A placed talk outweighs any gain in similarity (at most a few per move).
constexpr double kPlacedWeight = 100.0;
constexpr size_t kNeighbours = 10; // where a talk looks for a session
// The search sees the similarity of each talk to its most similar talks only (both ways): small cosines add
// little but cost a merge of two term lists each, and a sparse graph keeps memory linear in the talks.
constexpr size_t kGraphDegree = 40;
} // namespace

// Loads the programme as it stands. Capacities stay 0 here, so HasRoom is false for every session
// until Construct fills them in.
Search::Search(const Programme& programme, const Options& options, std::chrono::steady_clock::time_point started)
    : m_P(programme), m_Options(options), m_Random(options.seed)
{
    // The clock runs from `started`, not from this call, so work done before the search uses up
    // the same limit. A negative limit counts as 0 and stops at the first check.
    m_Deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(std::max(0.0, options.timeLimitSeconds)));
    const size_t nt = m_P.talks.size(), ns = m_P.sessions.size();
    m_Members.resize(ns);
    m_Where.assign(nt, kNone);
    m_IsWork.assign(nt, false);
    m_Moved.assign(nt, false);
    m_Start.resize(nt);
    m_End.resize(nt);
    m_Load.assign(ns, 0);
    m_Cap.assign(ns, 0);
    m_Parallel.resize(ns);
    for (uint32_t t = 0; t < nt; ++t) {
        m_Start[t] = m_P.talks[t].start;
        m_End[t] = m_P.talks[t].end;
    }
    // Must be set before the first Put, which reads it to decide whether a talk counts towards a
    // session's load.
    for (uint32_t t : m_P.work)
        m_IsWork[t] = true;

    uint32_t people = 0;
    // Only the last entry of a talk's people is read, so that list must be in ascending order; the
    // people of a session are scanned in full below. The result is one more than the highest
    // person index, the size m_Occ needs.
    for (const auto& t : m_P.talks)
        if (!t.people.empty())
            people = std::max(people, t.people.back() + 1);
    for (const auto& s : m_P.sessions)
        for (uint32_t p : s.people)
            people = std::max(people, p + 1);
    m_Occ.resize(people);

    // Every session takes part in the occupancy, but only those flagged `frame` can receive talks
    // or give them up. A person busy in another session still blocks a placement.
    for (uint32_t s = 0; s < ns; ++s) {
        Occupy(m_P.sessions[s].people, s, 1);
        for (uint32_t t : m_P.sessions[s].held)
            Put(t, s);
        if (m_P.sessions[s].frame)
            m_Frame.push_back(s);
    }
    // Overlapping frame sessions are listed on both sides, so Parallel can start from either one.
    // Code that wants each pair once has to skip one direction.
    for (size_t i = 0; i < m_Frame.size(); ++i)
        for (size_t j = i + 1; j < m_Frame.size(); ++j)
            if (Overlap(m_Frame[i], m_Frame[j])) {
                m_Parallel[m_Frame[i]].push_back(m_Frame[j]);
                m_Parallel[m_Frame[j]].push_back(m_Frame[i]);
            }
    // The conflicts as they are: every pair of overlapping sessions that share a person, once per person.
    m_Conflicts = 0;
    // A full recount is needed because Occupy adds a session's own people without touching
    // m_Conflicts, so the sums made by Put above miss some pairs. From here on Put and Take keep
    // the count exact.
    for (const auto& list : m_Occ)
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                if (Overlap(list[i].first, list[j].first))
                    ++m_Conflicts;
}

// Times are half open: a session of 540 to 620 and one of 620 to 720 do not overlap, since 620 <
// 620 is false. They must also share a date. A session never overlaps itself, which lets callers
// walk a person's whole list.
bool Search::Overlap(uint32_t a, uint32_t b) const
{
    if (a == b)
        return false;
    const auto& x = m_P.sessions[a];
    const auto& y = m_P.sessions[b];
    if (!(x.start < y.end && y.start < x.end))
        return false;
    for (uint32_t d : x.dates)
        if (std::find(y.dates.begin(), y.dates.end(), d) != y.dates.end())
            return true;
    return false;
}

// Number of roles the person has in the session, for instance 2 for someone who chairs it and also
// speaks there; 0 when absent.
uint32_t Search::Count(uint32_t person, uint32_t session) const
{
    for (const auto& [s, n] : m_Occ[person])
        if (s == session)
            return n;
    return 0;
}

// Conflicts that Put would add. A person already in the session adds none, as those pairs are
// counted already. If one newcomer sits in two overlapping sessions and another in one, the result
// is 3.
unsigned int Search::AddConflicts(uint32_t talk, uint32_t session) const
{
    unsigned int n = 0;
    for (uint32_t p : m_P.talks[talk].people) {
        if (Count(p, session))
            continue;
        for (const auto& [s, count] : m_Occ[p])
            if (Overlap(session, s))
                ++n;
    }
    return n;
}

// Conflicts that Take would remove, the mirror of AddConflicts. Only a person whose single role in
// the session is this talk frees anything: a chair who also speaks has count 2 and stays after the
// talk leaves.
unsigned int Search::RemoveConflicts(uint32_t talk, uint32_t session) const
{
    unsigned int n = 0;
    for (uint32_t p : m_P.talks[talk].people) {
        if (Count(p, session) != 1)
            continue;
        for (const auto& [s, count] : m_Occ[p])
            if (Overlap(session, s))
                ++n;
    }
    return n;
}

// An entry disappears when its count reaches 0. AddConflicts and RemoveConflicts treat every entry
// in the list as presence, so an entry left at 0 would be counted as a conflict.
void Search::Occupy(const std::vector<uint32_t>& people, uint32_t session, int by)
{
    for (uint32_t p : people) {
        auto& list = m_Occ[p];
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == session; });
        if (by > 0) {
            if (it == list.end())
                list.emplace_back(session, 1);
            else
                ++it->second;
        } else if (it != list.end() && --it->second == 0) {
            list.erase(it);
        }
    }
}

// The talk must not be in a session already, as Put does not take it out of the old one. Neither
// capacity nor conflicts are refused here; callers check them. The conflicts are counted before
// Occupy, because afterwards the people would look as if they had been there all along.
void Search::Put(uint32_t talk, uint32_t session)
{
    m_Conflicts += AddConflicts(talk, session);
    Occupy(m_P.talks[talk].people, session, 1);
    m_Members[session].push_back(talk);
    m_Where[talk] = session;
    if (m_IsWork[talk])
        ++m_Load[session];
}

// The talk must be in a session. Conflicts are again counted before the occupancy changes, while
// the counts still include this talk. Putting it back restores the counts but appends it at the
// end, so the order of members carries no meaning.
void Search::Take(uint32_t talk)
{
    const uint32_t session = m_Where[talk];
    m_Conflicts -= RemoveConflicts(talk, session);
    Occupy(m_P.talks[talk].people, session, -1);
    auto& members = m_Members[session];
    members.erase(std::find(members.begin(), members.end(), talk));
    m_Where[talk] = kNone;
    if (m_IsWork[talk])
        --m_Load[session];
}

const float* Search::Row(uint32_t talk) const
{
    // One talk's similarities spread out, so that the sums over sessions and their parallel sessions look each
    // member up at once: a move asks for the same talk many times.
    if (m_Graph.empty())
        return nullptr;
    // Only the entries of the previous owner are cleared, so a change of talk costs the length of
    // two graph lists and not a pass over all talks. The returned pointer holds this talk's values
    // until Row is called for another one.
    if (m_RowOwner != talk) {
        m_Row.resize(m_P.talks.size(), 0.0f);
        if (m_RowOwner != kNone)
            for (const auto& [t, sim] : m_Graph[m_RowOwner])
                m_Row[t] = 0.0f;
        for (const auto& [t, sim] : m_Graph[talk])
            m_Row[t] = sim;
        m_RowOwner = talk;
    }
    return m_Row.data();
}

// Sum of similarities to the session's members, with `except` treated as already gone, which is
// how swaps are scored before they are made. Without a graph, as during Repair, it falls back to
// the full similarity.
double Search::Intra(uint32_t talk, uint32_t session, uint32_t except) const
{
    double sum = 0;
    if (const float* row = Row(talk)) {
        for (uint32_t m : m_Members[session])
            if (m != talk && m != except)
                sum += row[m];
        return sum;
    }
    for (uint32_t m : m_Members[session])
        if (m != talk && m != except)
            sum += Sim(talk, m);
    return sum;
}

double Search::Parallel(uint32_t talk, uint32_t session, uint32_t except) const
{
    double sum = 0;
    for (uint32_t s : m_Parallel[session])
        sum += Intra(talk, s, except);
    return sum;
}

// What the talk adds to the programme in the session: its similarity to the session's other talks, less a share of
// its similarity to the talks of parallel sessions.
double Search::Score(uint32_t talk, uint32_t session, uint32_t except) const
{
    // A talk outside any session scores 0, so callers can subtract the score of the old place
    // without a special case.
    if (session == kNone)
        return 0;
    double s = Intra(talk, session, except);
    if (m_Options.parallelWeight > 0)
        s -= m_Options.parallelWeight * Parallel(talk, session, except);
    return s;
}

// Builds the sparse graph and, for each talk, a short list of its own closest talks, nearest
// first. The graph is symmetric, so a talk that many others rank highly can end up with more than
// kGraphDegree edges.
void Search::BuildGraph()
{
    const size_t n = m_P.talks.size();
    m_Graph.assign(n, {});
    m_Neighbours.assign(n, {});
    std::vector<std::pair<float, uint32_t>> ranked;
    for (uint32_t d = 0; d < n; ++d) {
        ranked.clear();
        // Three times the needed number is requested, then scored exactly and cut to kGraphDegree.
        // Similarities are stored negated so that an ascending sort puts the highest first, with
        // ties going to the lower index.
        for (uint32_t e : m_P.topics->Nearest(d, 3 * kGraphDegree))
            if (const float sim = m_P.topics->Similarity(d, e); sim > 0)
                ranked.emplace_back(-sim, e);
        std::sort(ranked.begin(), ranked.end());
        ranked.resize(std::min(ranked.size(), kGraphDegree));
        for (const auto& [sim, e] : ranked) {
            m_Graph[d].emplace_back(e, -sim);
            m_Graph[e].emplace_back(d, -sim);
            if (m_Neighbours[d].size() < kNeighbours)
                m_Neighbours[d].push_back(e);
        }
        if (d % 256 == 0)
            Progress(0.05 + 0.1 * static_cast<double>(d) / static_cast<double>(n));
    }
    // Sorting by talk index is what allows the binary search in Sim. Two talks that rank each
    // other were added twice to both lists, and without the removal those edges would appear
    // double.
    for (auto& list : m_Graph) {
        std::sort(list.begin(), list.end());
        list.erase(
            std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            list.end());
        list.shrink_to_fit();
    }
}

float Search::Sim(uint32_t a, uint32_t b) const
{
    if (m_Graph.empty())
        return m_P.topics->Similarity(a, b);
    const auto& list = m_Graph[a];
    auto it = std::lower_bound(list.begin(), list.end(), b, [](const auto& e, uint32_t v) { return e.first < v; });
    return it != list.end() && it->first == b ? it->second : 0.0f;
}

// Uses the full similarity, not the sparse graph, so the figure includes the small values the
// search ignores. It is 0 when no session holds two talks.
double Search::MeanSimilarity() const
{
    double sum = 0;
    size_t pairs = 0;
    for (uint32_t s : m_Frame) {
        const auto& m = m_Members[s];
        for (size_t i = 0; i < m.size(); ++i)
            for (size_t j = i + 1; j < m.size(); ++j) {
                sum += m_P.topics->Similarity(m[i], m[j]);
                ++pairs;
            }
    }
    return pairs ? sum / static_cast<double>(pairs) : 0;
}

double Search::MeanParallelSimilarity() const
{
    double sum = 0;
    size_t pairs = 0;
    for (uint32_t s : m_Frame)
        for (uint32_t other : m_Parallel[s])
            if (other > s)
                for (uint32_t a : m_Members[s])
                    for (uint32_t b : m_Members[other]) {
                        sum += m_P.topics->Similarity(a, b);
                        ++pairs;
                    }
    return pairs ? sum / static_cast<double>(pairs) : 0;
}

// The minute at which new talks may begin: the latest end among the talks that are not work, or
// the session's start. Gaps before that point are not used.
int Search::Cursor(uint32_t session) const
{
    int cursor = m_P.sessions[session].start;
    for (uint32_t t : m_Members[session])
        if (!m_IsWork[t])
            cursor = std::max(cursor, m_End[t]);
    return cursor;
}

bool Search::HasRoom(uint32_t session) const
{
    return m_Load[session] < m_Cap[session];
}

bool Search::ShouldStop()
{
    if (m_bCancelled || m_bTimedOut)
        return true;
    // Relaxed order is enough because the flag only asks to stop and no other data is read on the
    // strength of it. Both results stick, so later phases stop at once too.
    if (m_Options.cancel && m_Options.cancel->load(std::memory_order_relaxed))
        m_bCancelled = true;
    else if (std::chrono::steady_clock::now() >= m_Deadline)
        m_bTimedOut = true;
    return m_bCancelled || m_bTimedOut;
}

void Search::Progress(double done) const
{
    if (m_Options.progress)
        m_Options.progress(done);
}

// Works on held talks in frame sessions only. Trial moves are made on the real state and undone;
// just the best one of each round is kept.
void Search::Repair()
{
    const int slot = m_P.slotMinutes;
    // Greedy: each step makes the move (one talk to a session with room, or two talks swapping their slots) that
    // removes the most conflicts per talk moved; a talk moves at most once.
    while (m_Conflicts > 0 && !ShouldStop()) {
        struct Best
        {
            double perMove = 0;
            unsigned moves = 0;
            double similarity = 0;
            uint32_t talk = kNone, to = kNone, other = kNone;
        } best;
        const auto consider = [&](double perMove, unsigned moves, double similarity, uint32_t talk, uint32_t to,
                                  uint32_t other) {
            // Compares gain per moved talk, then fewer moves (the two counts are swapped between
            // the sides for that), then similarity. Removing 2 conflicts with one move scores 2
            // and beats a swap that removes 3, which scores 1.5. As `best` starts at 0, a
            // candidate must gain something.
            if (std::tie(perMove, best.moves, similarity) > std::tie(best.perMove, moves, best.similarity)) {
                best = {perMove, moves, similarity, talk, to, other};
            }
        };
        for (uint32_t t = 0; t < m_P.talks.size(); ++t) {
            const uint32_t from = m_Where[t];
            if (from == kNone || m_IsWork[t] || m_Moved[t] || !m_P.sessions[from].frame ||
                RemoveConflicts(t, from) == 0)
                continue;
            const unsigned before = m_Conflicts;
            // With the talk out, its own people no longer count as present in `from`, so
            // AddConflicts gives the true cost of each target. `before - m_Conflicts` is what
            // leaving has freed.
            Take(t);
            for (uint32_t to : m_Frame) {
                if (to == from)
                    continue;
                if (Cursor(to) + slot <= m_P.sessions[to].end) {
                    const unsigned add = AddConflicts(t, to);
                    if (add < before - m_Conflicts)
                        consider(static_cast<double>(before - m_Conflicts - add), 1, Intra(t, to, kNone), t, to, kNone);
                }
                // A copy, because the trial swaps below change m_Members[to] while the loop runs.
                const std::vector<uint32_t> members = m_Members[to];
                for (uint32_t u : members) {
                    if (m_IsWork[u] || m_Moved[u])
                        continue;
                    // The swap is carried out and not estimated, since the two talks may share
                    // people and their separate counts would not add up. Afterwards `u` is back in
                    // place and `t` is out again, as the next trial expects.
                    Take(u);
                    Put(t, to);
                    Put(u, from);
                    if (m_Conflicts < before)
                        consider(static_cast<double>(before - m_Conflicts) / 2, 2,
                                 Intra(t, to, kNone) + Intra(u, from, kNone), t, to, u);
                    Take(u);
                    Take(t);
                    Put(u, to);
                }
            }
            Put(t, from);
        }
        // No single move or swap helps any more; conflicts may remain.
        if (best.talk == kNone)
            break;
        const uint32_t t = best.talk, from = m_Where[t], to = best.to;
        if (best.other == kNone) {
            Take(t);
            // Cursor has to be read before Put: once the talk is a member, its old end time would
            // push the cursor.
            m_Start[t] = Cursor(to);
            m_End[t] = m_Start[t] + slot;
            Put(t, to);
        } else {
            const uint32_t u = best.other;
            Take(t);
            Take(u);
            // Each talk takes over the other's time slot, so no free room is needed and no other
            // talk shifts.
            std::swap(m_Start[t], m_Start[u]);
            std::swap(m_End[t], m_End[u]);
            Put(t, to);
            Put(u, from);
            m_Moved[u] = true;
        }
        // Marks at least one more talk in each round, which bounds the number of rounds.
        m_Moved[t] = true;
    }
}

void Search::Construct()
{
    const int slot = m_P.slotMinutes;
    // Whole slots left after the last held talk: with an end of 620, a cursor of 560 and 20
    // minutes per talk, 60 / 20 gives 3. This must follow Repair, which can move the cursor.
    for (uint32_t s : m_Frame) {
        const int room = m_P.sessions[s].end - Cursor(s);
        m_Cap[s] = room > 0 ? static_cast<uint32_t>(room / slot) : 0;
    }
    if (m_P.work.empty() || m_Frame.empty())
        return;

    BuildGraph();
    Progress(0.15);

    // The talks whose people have other talks or roles first: they have the fewest places to go.
    std::vector<unsigned> occurrences(m_Occ.size(), 0);
    // Counts for each person the work talks plus the sessions they already sit in. People found
    // only once do not limit a talk and add nothing to `busy`. A talk with one author seen 3 times
    // and one seen once gets 3, stored as -3 to sort first; the random key breaks ties by the
    // seed.
    for (uint32_t w : m_P.work)
        for (uint32_t p : m_P.talks[w].people)
            ++occurrences[p];
    for (uint32_t p = 0; p < m_Occ.size(); ++p)
        occurrences[p] += static_cast<unsigned>(m_Occ[p].size());
    std::vector<std::tuple<int, uint64_t, uint32_t>> order;
    for (uint32_t w : m_P.work) {
        int busy = 0;
        for (uint32_t p : m_P.talks[w].people)
            busy += occurrences[p] > 1 ? static_cast<int>(occurrences[p]) : 0;
        order.emplace_back(-busy, m_Random(), w);
    }
    std::sort(order.begin(), order.end());

    // Up to 400 sessions are all tried. Beyond that a talk sees at most 43: the sessions of its 10
    // neighbours, 32 drawn at random and one empty one.
    const bool all = m_Frame.size() <= 400;
    size_t nextEmpty = 0;
    std::vector<uint32_t> candidates;
    size_t done = 0;
    for (const auto& [busy, key, w] : order) {
        if (++done % 64 == 0) {
            if (ShouldStop())
                break;
            Progress(0.15 + 0.15 * static_cast<double>(done) / static_cast<double>(order.size()));
        }
        candidates.clear();
        if (all) {
            candidates = m_Frame;
        } else {
            for (uint32_t n : m_Neighbours[w])
                if (m_Where[n] != kNone && m_P.sessions[m_Where[n]].frame)
                    candidates.push_back(m_Where[n]);
            for (int i = 0; i < 32; ++i)
                candidates.push_back(m_Frame[m_Random() % m_Frame.size()]);
            // An empty session lets a new topic begin.
            for (size_t tried = 0; tried < m_Frame.size(); ++tried, nextEmpty = (nextEmpty + 1) % m_Frame.size())
                if (m_Members[m_Frame[nextEmpty]].empty() && HasRoom(m_Frame[nextEmpty])) {
                    // The break skips the loop's increment, so the next talk is offered the same
                    // session again if it is still empty.
                    candidates.push_back(m_Frame[nextEmpty]);
                    break;
                }
        }
        uint32_t best = kNone;
        double bestScore = 0;
        for (uint32_t s : candidates) {
            if (!HasRoom(s) || AddConflicts(w, s) != 0)
                continue;
            const double score = Score(w, s, kNone);
            // The first feasible session is taken even with a negative score, since being placed
            // matters more than fit. Near-equal scores go to the session with fewer new talks,
            // which spreads talks that match nothing.
            if (best == kNone || score > bestScore + 1e-12 ||
                (std::abs(score - bestScore) <= 1e-12 && m_Load[s] < m_Load[best])) {
                best = s;
                bestScore = score;
            }
        }
        if (best != kNone)
            Put(w, best);
    }
}

// Simulated annealing over the work talks: a talk moves to a session with room or swaps with a
// work talk of a full one. It needs the neighbour lists and capacities from Construct.
void Search::Improve()
{
    if (m_P.work.empty() || m_Frame.empty() || ShouldStop())
        return;
    const std::vector<uint32_t>& work = m_P.work;
    // For 500 talks, 200 * 500 is raised to the minimum of 200000 moves, and 200000 / 50001 gives
    // 3 rounds. For 100 talks the quotient is 19, cut to 8 rounds of 25000.
    const unsigned long budget = static_cast<unsigned long>(
        std::max(0.0, m_Options.effort) *
        static_cast<double>(std::clamp<unsigned long>(200ul * work.size(), 200000ul, 3000000ul)));
    // The budget runs as several rounds, each cooling from the start temperature again (from where the last
    // ended): a small, full programme has deep local optima that one cooling seldom leaves.
    const unsigned long rounds = std::clamp<unsigned long>(budget / (100ul * work.size() + 1), 1ul, 8ul);
    const unsigned long perRound = std::max(1ul, budget / rounds);
    const double t0 = 0.2, t1 = 0.002;
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    // Only differences matter, so the starting similarity is left out; `current` counts placed
    // talks at kPlacedWeight and then adds the change of each accepted move.
    double current = 0;
    for (uint32_t w : work)
        if (m_Where[w] != kNone)
            current += kPlacedWeight;
    double best = current;
    std::vector<uint32_t> bestWhere(work.size());
    const auto remember = [&] {
        for (size_t i = 0; i < work.size(); ++i)
            bestWhere[i] = m_Where[work[i]];
    };
    remember();
    unsigned long lastRemembered = 0;
    bool bestIsCurrent = true;

    // Work talks in a session, for swaps.
    const auto workIn = [&](uint32_t s, uint32_t except) -> uint32_t {
        const auto& m = m_Members[s];
        uint32_t count = 0;
        for (uint32_t t : m)
            count += m_IsWork[t] && t != except;
        if (!count)
            return kNone;
        uint32_t k = static_cast<uint32_t>(m_Random() % count);
        for (uint32_t t : m)
            if (m_IsWork[t] && t != except && k-- == 0)
                return t;
        return kNone;
    };

    for (unsigned long it = 0; it < budget; ++it) {
        if ((it & 255) == 0) {
            if (ShouldStop())
                break;
            if ((it & 4095) == 0)
                Progress(0.3 + 0.65 * static_cast<double>(it) / static_cast<double>(budget));
        }
        // Falls geometrically from 0.2 to 0.002 in each round, passing 0.02 halfway. A loss of
        // 0.02 is accepted with a chance of about 90% at the start, 37% halfway and almost never
        // at the end.
        const double temperature =
            t0 * std::pow(t1 / t0, static_cast<double>(it % perRound) / static_cast<double>(perRound));
        const uint32_t w = work[m_Random() % work.size()];
        const uint32_t from = m_Where[w];
        uint32_t to = kNone;
        // About half the tries aim at the session of a similar talk, where a gain is likely; the
        // rest, and those whose neighbour is unplaced, pick any frame session so that the search
        // can still leave a cluster.
        if (!m_Neighbours[w].empty() && (m_Random() & 1)) {
            const uint32_t n = m_Neighbours[w][m_Random() % m_Neighbours[w].size()];
            if (m_Where[n] != kNone && m_P.sessions[m_Where[n]].frame)
                to = m_Where[n];
        }
        if (to == kNone)
            to = m_Frame[m_Random() % m_Frame.size()];
        if (to == from)
            continue;

        if (HasRoom(to)) {
            const double delta = Score(w, to, kNone) - Score(w, from, kNone) + (from == kNone ? kPlacedWeight : 0);
            if (delta < 0 && unit(m_Random) >= std::exp(delta / temperature))
                continue;
            const unsigned before = m_Conflicts;
            // The talk leaves first, because its people in `from` would otherwise clash with an
            // overlapping `to`. The conflict test comes after the score test since it is the
            // costlier one to undo.
            if (from != kNone)
                Take(w);
            Put(w, to);
            if (m_Conflicts > before) { // a person of the talk in both sessions: undo
                Take(w);
                if (from != kNone)
                    Put(w, from);
                continue;
            }
            current += delta;
        } else {
            // When `w` is unplaced, the talk it replaces becomes left over in its stead. The
            // number of placed talks stays the same, so no kPlacedWeight enters this delta.
            const uint32_t u = workIn(to, w);
            if (u == kNone)
                continue;
            double delta = Score(w, to, u) - Score(w, from, kNone) + Score(u, from, w) - Score(u, to, kNone);
            // If the two sessions are parallel, the pair w and u is parallel before and after the
            // swap, so it should change nothing. The scores of the old places each include it
            // while those of the new places leave it out. With weight 0.15 and similarity 0.4 that
            // adds 0.12 too much, which is taken off here.
            if (from != kNone && m_Options.parallelWeight > 0 &&
                std::find(m_Parallel[from].begin(), m_Parallel[from].end(), to) != m_Parallel[from].end())
                delta -= 2 * m_Options.parallelWeight * Sim(w, u);
            if (delta < 0 && unit(m_Random) >= std::exp(delta / temperature))
                continue;
            const unsigned before = m_Conflicts;
            Take(u);
            if (from != kNone)
                Take(w);
            Put(w, to);
            if (from != kNone)
                Put(u, from);
            if (m_Conflicts > before) {
                if (from != kNone)
                    Take(u);
                Take(w);
                if (from != kNone)
                    Put(w, from);
                Put(u, to);
                continue;
            }
            current += delta;
        }
        bestIsCurrent = false;
        // Saving copies the place of every work talk, so small gains are saved at most once in 512
        // moves. A gain above 50 means another talk was placed and is saved at once.
        if (current > best + 1e-9 && (it - lastRemembered >= 512 || current > best + kPlacedWeight / 2)) {
            best = current;
            remember();
            lastRemembered = it;
            bestIsCurrent = true;
        }
    }
    if (!bestIsCurrent && best > current + 1e-9) {
        // All work talks come out before any goes back, because Put does not remove a talk from
        // its present session.
        for (uint32_t w : work)
            if (m_Where[w] != kNone)
                Take(w);
        for (size_t i = 0; i < work.size(); ++i)
            if (bestWhere[i] != kNone)
                Put(work[i], bestWhere[i]);
    }
}

void Search::PlaceLeftOvers()
{
    // A talk left over may fit where a placed talk is, if that one can go to a session with room: the search
    // rarely finds such chains of two moves in a full programme.
    for (uint32_t w : m_P.work) {
        if (m_Where[w] != kNone || ShouldStop())
            continue;
        // Gathered anew for each talk, since the placement of the one before may have filled a
        // session. Fit is ignored in this phase: the first place without a conflict is taken.
        std::vector<uint32_t> room;
        for (uint32_t s : m_Frame)
            if (HasRoom(s))
                room.push_back(s);
        bool placed = false;
        for (uint32_t s : room)
            if (!placed && AddConflicts(w, s) == 0) {
                Put(w, s);
                placed = true;
            }
        for (size_t i = 0; i < m_Frame.size() && !placed && !room.empty(); ++i) {
            const uint32_t s = m_Frame[i];
            const std::vector<uint32_t> members = m_Members[s];
            for (uint32_t u : members) {
                if (!m_IsWork[u] || placed)
                    continue;
                // `u` leaves before `w` is tested, as it may be the one whose people clash. `w`
                // then goes in before `u` is tested elsewhere, so that a person they share is seen
                // in both sessions. If no target fits, both steps are undone.
                Take(u);
                if (AddConflicts(w, s) == 0) {
                    Put(w, s);
                    for (uint32_t s2 : room)
                        if (!placed && s2 != s && AddConflicts(u, s2) == 0) {
                            Put(u, s2);
                            placed = true;
                        }
                    if (!placed)
                        Take(w);
                }
                if (!placed)
                    Put(u, s);
            }
        }
    }
}

// Order in which a session's new talks are given; held talks are not included, and the list is
// empty when there are no new ones. It uses the full similarity, so weak links count too.
std::vector<uint32_t> Search::Ordered(uint32_t session) const
{
    std::vector<uint32_t> talks;
    for (uint32_t t : m_Members[session])
        if (m_IsWork[t])
            talks.push_back(t);
    // Fixes the order of the starts, so that equal chains do not depend on how earlier moves
    // shuffled the members.
    std::sort(talks.begin(), talks.end());
    // The last talk the session held, whose topic the first new talk should continue.
    uint32_t anchor = kNone;
    for (uint32_t t : m_Members[session])
        if (!m_IsWork[t] && (anchor == kNone || m_End[t] > m_End[anchor]))
            anchor = t;
    const auto sim = [&](uint32_t a, uint32_t b) { return m_P.topics->Similarity(a, b); };
    // Greedy chains from every first talk: each next talk the most similar to the one before; the best chain wins.
    std::vector<uint32_t> best;
    double bestSum = -1;
    for (size_t first = 0; first < talks.size(); ++first) {
        std::vector<uint32_t> chain{talks[first]};
        std::vector<bool> used(talks.size(), false);
        used[first] = true;
        double sum = anchor == kNone ? 0 : sim(anchor, talks[first]);
        while (chain.size() < talks.size()) {
            size_t next = talks.size();
            // Starts below 0 so that a talk with no similarity to the last one is still chained.
            double nextSim = -1;
            for (size_t i = 0; i < talks.size(); ++i)
                if (!used[i] && sim(chain.back(), talks[i]) > nextSim) {
                    next = i;
                    nextSim = sim(chain.back(), talks[i]);
                }
            used[next] = true;
            chain.push_back(talks[next]);
            sum += nextSim;
        }
        // With similarities A-B 0.5, B-C 0.4 and A-C 0.1, the chain from A sums to 0.9 and the one
        // from B (B, A, C) to 0.6. C, B, A also reaches 0.9 but does not replace the earlier
        // chain.
        if (sum > bestSum + 1e-12) {
            bestSum = sum;
            best = chain;
        }
    }
    return best;
}

// Lists only what changed: talks moved by Repair with the times set there, and new talks in slots
// counted from the cursor. Held talks that stayed are left out.
std::vector<Search::Placed> Search::Result() const
{
    std::vector<Placed> out;
    for (uint32_t s : m_Frame) {
        std::vector<Placed> here;
        for (uint32_t t : m_Members[s])
            if (m_Moved[t])
                here.push_back({t, s, m_Start[t], m_End[t]});
        // The same cursor that Construct measured capacity from, so a load within capacity ends by
        // the session's end. From 560 with 20 minutes each, the talks run 560 to 580, 580 to 600
        // and so on.
        int cursor = Cursor(s);
        for (uint32_t t : Ordered(s)) {
            here.push_back({t, s, cursor, cursor + m_P.slotMinutes});
            cursor += m_P.slotMinutes;
        }
        std::stable_sort(here.begin(), here.end(), [](const Placed& a, const Placed& b) { return a.start < b.start; });
        out.insert(out.end(), here.begin(), here.end());
    }
    return out;
}

// The reason is decided once for the whole programme: a free slot in any frame session gives
// PersonConflict for every talk left over, and NoRoom applies only when all are full.
std::vector<std::pair<uint32_t, LeftOverReason>> Search::LeftOvers() const
{
    const bool room = std::any_of(m_Frame.begin(), m_Frame.end(), [&](uint32_t s) { return HasRoom(s); });
    std::vector<std::pair<uint32_t, LeftOverReason>> out;
    for (uint32_t w : m_P.work)
        if (m_Where[w] == kNone)
            out.emplace_back(w, room ? LeftOverReason::PersonConflict : LeftOverReason::NoRoom);
    return out;
}

} // namespace ProgrammeBuilder
