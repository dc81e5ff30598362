#pragma once

// The search behind the programme builder, on a plain picture of the programme (positions, not entries): the
// sessions on a day with their spans, dates and people, the paper talks with their people and topics. Greedy
// construction, then simulated annealing over moves and swaps with an incremental cost; person conflicts are
// kept as counts per person and session, so a move is judged by the few sessions its people are in.

#include "schedule/ProgrammeBuilder.h"
#include "schedule/TopicModel.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace ProgrammeBuilder {

struct Programme
{
    static constexpr uint32_t kNone = static_cast<uint32_t>(-1);
    struct TalkInfo
    {
        std::vector<uint32_t> people; // positions in the people table, ascending
        int start = 0, end = 0;
        uint32_t origin = kNone; // the session holding it
    };
    struct SessionInfo
    {
        int start = 0, end = 0;
        std::vector<uint32_t> dates;
        bool frame = false; // takes paper talks
        bool untitled = false;
        std::vector<uint32_t> people; // its own: chair, organizers, panelists, speakers of its other talks
        std::vector<uint32_t> held;   // paper talks it holds
        std::vector<index_t> rooms;
    };
    std::vector<TalkInfo> talks; // every paper talk, in table order; talk i is document i of `topics`
    std::vector<SessionInfo> sessions;
    std::vector<uint32_t> work; // talks no session holds
    int slotMinutes = 20;
    std::unique_ptr<TopicModel> topics;
};

class Search
{
public:
    Search(const Programme& programme, const Options& options,
           std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now());

    unsigned int Conflicts() const { return m_Conflicts; }
    double MeanSimilarity() const;
    double MeanParallelSimilarity() const;

    // Moves the fewest held talks that remove person conflicts; afterwards every held talk stays.
    void Repair();
    void Construct();
    void Improve();
    // Tries the talks still left over again, each also in the place of a placed talk that can move to a session
    // with room.
    void PlaceLeftOvers();

    bool Cancelled() const { return m_bCancelled; }
    bool TimedOut() const { return m_bTimedOut; }

    struct Placed
    {
        uint32_t talk, session;
        int start, end;
    };
    // The talks placed or moved, by session, then start.
    std::vector<Placed> Result() const;
    std::vector<uint32_t> Members(uint32_t session) const { return m_Members[session]; }
    std::vector<std::pair<uint32_t, LeftOverReason>> LeftOvers() const;

private:
    bool Overlap(uint32_t a, uint32_t b) const;
    uint32_t Count(uint32_t person, uint32_t session) const;
    // Conflicts that putting `talk` into `session`, or taking it out, adds or removes.
    unsigned int AddConflicts(uint32_t talk, uint32_t session) const;
    unsigned int RemoveConflicts(uint32_t talk, uint32_t session) const;
    void Occupy(const std::vector<uint32_t>& people, uint32_t session, int by);
    void Put(uint32_t talk, uint32_t session);
    void Take(uint32_t talk);

    void BuildGraph();
    float Sim(uint32_t a, uint32_t b) const; // through the graph once it is built
    const float* Row(uint32_t talk) const;   // the talk's similarity to every talk; null before the graph
    double Intra(uint32_t talk, uint32_t session, uint32_t except) const;
    double Parallel(uint32_t talk, uint32_t session, uint32_t except) const;
    double Score(uint32_t talk, uint32_t session, uint32_t except) const;
    int Cursor(uint32_t session) const; // after the last talk it holds
    bool HasRoom(uint32_t session) const;
    bool ShouldStop();
    void Progress(double done) const;
    std::vector<uint32_t> Ordered(uint32_t session) const; // its work talks in order

    const Programme& m_P;
    const Options& m_Options;
    std::chrono::steady_clock::time_point m_Deadline;
    std::mt19937_64 m_Random;

    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> m_Occ; // person: (session, count)
    std::vector<std::vector<uint32_t>> m_Members;                  // session: talks in it
    std::vector<std::vector<uint32_t>> m_Parallel;                 // frame session: overlapping frame sessions
    std::vector<uint32_t> m_Frame;                                 // the frame sessions
    std::vector<uint32_t> m_Where;                                 // talk: session or kNone
    std::vector<int> m_Start, m_End;                               // talk: times of held and moved talks
    std::vector<bool> m_IsWork;
    std::vector<bool> m_Moved;
    std::vector<uint32_t> m_Load, m_Cap;             // frame session: work talks in it, room for work talks
    std::vector<std::vector<uint32_t>> m_Neighbours; // talk: the most similar talks
    std::vector<std::vector<std::pair<uint32_t, float>>> m_Graph; // talk: (talk, similarity), by talk
    mutable std::vector<float> m_Row;                             // see Row()
    mutable uint32_t m_RowOwner = kNoRow;
    static constexpr uint32_t kNoRow = static_cast<uint32_t>(-1);
    unsigned int m_Conflicts = 0;
    bool m_bCancelled = false, m_bTimedOut = false;
    unsigned long m_Checks = 0;
};

} // namespace ProgrammeBuilder
