#pragma once

// The programme builder: puts the paper talks that no session holds into the paper sessions that lie on a day,
// grouped by topic, without a person in two places at once; titles the untitled sessions it fills; on request
// creates the sessions first from a pattern of slots, rooms and days, and repairs the person conflicts of a
// programme by moving as few placed talks as it can.
//
// Rules it never breaks:
// - a session's new talks follow its last talk (or its start) in consecutive slots of the given minutes and end by
//   its end; their start and end times are written so;
// - paper talks go into paper sessions only;
// - no person (a talk's speakers, every author of its paper, a session's chair, organizers and panelists) is in
//   two sessions that overlap in time on one calendar day, unless the programme had that conflict already.
// Talks that sessions already hold stay where they are (in repair mode only the fewest of them move) and count in
// every rule. A talk that cannot be placed is left over with the reason.
//
// It reads the database and returns a plan, a plain value: ApplyProgrammePlan makes it so. The same database,
// options and seed give the same plan, as long as the search finishes its budget within the time limit (a slow
// machine stops earlier with the best plan found). Standard C++ only; the window runs it on a copy off its GUI
// thread.

#include "Indexable.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class ConferenceDB;

namespace ProgrammeBuilder {

// Paper sessions to create first: every time span in every room on every day, each in the day's track.
struct FramePattern
{
    struct Slot
    {
        int start = 0, end = 0; // minutes after midnight
    };
    std::vector<Slot> spans;
    std::vector<index_t> rooms;
    std::vector<index_t> days;
    // The track of each day (same order as `days`): 0 for the day's first track, or a new track named after the
    // day when it has none. A caller asks the organizer when a day has several.
    std::vector<index_t> tracks;
};

// Reads "09:00-10:20, 10:40-12:00" (spans separated by commas, spaces allowed, each start before its end, 24:00 the
// latest end). On failure returns false and `error` names the part that does not read.
bool ReadTimeSpans(const std::string& text, std::vector<FramePattern::Slot>& spans, std::string& error);

struct Options
{
    int minutesPerTalk = 20;
    bool repair = false;
    unsigned int seed = 1;
    double timeLimitSeconds = 5;
    // Weight of the topical distance between parallel sessions against the similarity inside sessions.
    double parallelWeight = 0.15;
    // Share of the annealing's move budget (1: the full budget; 0: the greedy construction alone).
    double effort = 1.0;
    FramePattern frame; // no slots: no sessions are created
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(double done)> progress; // 0 to 1, from the builder's thread
};

// A session the plan creates; placements and titles name it by its position in `ProgrammePlan::newSessions`.
struct NewSession
{
    int start = 0, end = 0;
    index_t room = 0;
    index_t day = 0;
    index_t track = 0; // 0: a new track for the day (named after it)
};

// Where a session of the plan is: an existing one (`index`) or a new one (`created`, with `index` 0).
struct SessionRef
{
    index_t index = 0;
    int created = -1;
    bool operator==(const SessionRef& o) const { return index == o.index && created == o.created; }
};

struct Placement
{
    index_t talk = 0;
    SessionRef session;
    int start = 0, end = 0;
};

// A talk taken out of the session that held it (repair); it comes back in through a placement.
struct Removal
{
    index_t talk = 0;
    index_t session = 0;
};

struct Titling
{
    SessionRef session;
    std::string title;
};

enum class LeftOverReason { NoRoom, PersonConflict };

struct LeftOver
{
    index_t talk = 0;
    LeftOverReason reason = LeftOverReason::NoRoom;
};

struct ProgrammePlan
{
    std::vector<NewSession> newSessions;
    std::vector<Removal> removals;
    std::vector<Placement> placements; // by session, then start
    std::vector<Titling> titles;
    std::vector<LeftOver> leftOvers;

    // Person conflicts: pairs of overlapping sessions on one day that share a person, counted per person.
    unsigned int conflictsBefore = 0, conflictsAfter = 0;
    // Mean cosine similarity of the pairs of paper talks that share a session.
    double similarityBefore = 0, similarityAfter = 0;
    unsigned int sessionsFilled = 0; // that received talks no session held
    double seconds = 0;
    bool cancelled = false;
    bool timedOut = false; // stopped by the time limit before the end of its search budget
};

ProgrammePlan Build(const ConferenceDB& db, const Options& options);

// Makes the plan so: creates its sessions (and tracks), takes out, places and titles. The plan must have been
// built from this database as it is now. Returns false, changing nothing, when it names entries that are gone.
// `created` receives the indices of the sessions it created, in the order of `plan.newSessions`.
bool ApplyProgrammePlan(ConferenceDB& db, const ProgrammePlan& plan, std::vector<index_t>* created = nullptr);

// "no room left in any session", "every session with room would put a person in two places".
const char* ReasonText(LeftOverReason reason);

// The person conflicts of `db` as the builder counts them (speakers, authors, chairs, organizers, panelists).
unsigned int CountPersonConflicts(const ConferenceDB& db);
// The mean similarity of the pairs of paper talks sharing a session of `db`.
double SessionSimilarity(const ConferenceDB& db);
// The mean similarity of the pairs of paper talks in two parallel sessions of `db` (lower is better).
double ParallelSimilarity(const ConferenceDB& db);

} // namespace ProgrammeBuilder
