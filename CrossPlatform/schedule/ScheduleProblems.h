#pragma once

// Schedule problems: the conflicts and gaps of a conference programme that an organizer wants to see while
// editing (a room booked twice, a speaker in two places at once, a session on no day), found in one pass over
// the database. The editor's Problems view and `agendarium lint` both list them.
//
// A session's calendar day comes only through the chain session, track, day; a talk's day through the sessions
// that hold it. Times are minutes after midnight and a span is [start, end), so back-to-back sessions do not
// overlap, and 1440 (midnight at the end of the day) is a valid end. Two different days with the same date are
// the same calendar day.

#include "Indexable.h"

#include <string>
#include <vector>

class ConferenceDB;

// In the order problems are listed.
enum class ProblemSeverity { Error, Warning, Info };

enum class ProblemKind {
    RoomDoubleBooked,   // error: two overlapping sessions in one room on one day (poster sessions may share)
    PersonDoubleBooked, // error: one person in two overlapping sessions, or speaking in two overlapping talks
    TalkOutsideSession, // warning: a talk not inside its session's span, or held by two sessions
    BrokenTime,         // error: an end not after its start, or a time outside 0 to 1440
    ZeroLength,         // warning: an end equal to its start (exported as a point in time)
    NotScheduled,       // warning: no track, no day, no session, no talk, or an ambiguous day
    MissingData,        // info: no e-mail address, no room, a room's building without floorplans
};

// The tables, in file order.
enum class ProblemTable { Days, Tracks, Talks, Publications, People, Affiliations, Sessions, Rooms, Buildings };

struct ProblemEntry
{
    ProblemTable table;
    index_t index;

    bool operator==(const ProblemEntry& o) const { return table == o.table && index == o.index; }
};

struct ScheduleProblem
{
    ProblemSeverity severity;
    ProblemKind kind;
    std::string message; // UTF-8, for people
    // The entries it concerns. The first is where the user goes to mend it: the sessions of a double booking,
    // the talk outside its session, the unscheduled entry itself.
    std::vector<ProblemEntry> entries;
};

// Every problem of `db`, ordered by severity, then calendar day (problems on no day last), then time, then the
// table order of their entries. References that do not resolve (a database in the middle of an edit) are
// skipped, never followed.
std::vector<ScheduleProblem> FindScheduleProblems(const ConferenceDB& db);

// "error", "warning", "info".
const char* SeverityName(ProblemSeverity severity);
// "room-double-booked", "person-double-booked", "talk-outside-session", "broken-time", "zero-length",
// "not-scheduled", "missing-data".
const char* KindName(ProblemKind kind);
// The table's name in the database file: "days", "tracks", "talks", "publications", "people", "affiliations",
// "sessions", "rooms", "buildings".
const char* TableName(ProblemTable table);
