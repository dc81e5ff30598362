#pragma once

// The changes the day grid makes to the model, without widgets: moving and resizing a session, moving it to a
// track of another day, and filling it with talks or posters. Each returns whether it changed anything; the tab
// refreshes and announces the change once. Times stay within 0 to 1440 (a move that would leave the day stops at
// its edge).

#include "Indexable.h"

#include <string>
#include <vector>

class ConferenceDB;
class Session;

namespace ScheduleEdits {

constexpr int kDayMinutes = 1440;
constexpr int kStep = 5;

// The talk list of a kind that holds talks (paper session, keynote, tutorial); null for the others.
std::vector<index_t>* TalkListOf(Session* s);

// Shifts the session to start at `newStart` (end and the talks it holds by the same amount) and, when
// `toRoom` differs from `fromRoom`, puts `toRoom` in the place of `fromRoom` in its room list (from the "No room"
// column, 0, it becomes the only room; into it, `fromRoom` is removed).
bool MoveSession(ConferenceDB& db, index_t session, index_t fromRoom, index_t toRoom, int newStart);

// Sets the end, never before the start + 5 minutes nor after 1440.
bool ResizeSession(ConferenceDB& db, index_t session, int newEnd);

// The first of the day's tracks (in the day's order) that lists the session; 0 when none does.
index_t TrackOfSessionOnDay(const ConferenceDB& db, index_t session, index_t day);
// The first of the day's tracks named `name`; 0 when none is.
index_t TrackNamedOnDay(const ConferenceDB& db, const std::string& name, index_t day);
// Takes the session out of `fromTrack` and appends it to `toTrack` (once).
bool MoveSessionToTrack(ConferenceDB& db, index_t session, index_t fromTrack, index_t toTrack);

struct FillResult
{
    bool changed = false;
    std::string refusal;  // UTF-8; not empty when the session's kind does not hold what was dropped
    int lengthenedBy = 0; // minutes the session's end moved to hold the talks
};

// Adds the talks (consecutive slots of `slotMinutes` each, from the session's start or after its last talk) and
// the posters to the session, if its kind holds them: paper talks in paper sessions, invited talks in keynotes
// and tutorials, posters in poster sessions. Anything else refuses the whole drop and changes nothing. Talks and
// posters that a session holds already (a drag that began before they were scheduled) are left out.
FillResult FillSession(ConferenceDB& db, index_t session, const std::vector<index_t>& talks,
                       const std::vector<index_t>& posters, int slotMinutes);

} // namespace ScheduleEdits
