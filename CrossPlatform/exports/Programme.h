#pragma once

// The programme as the schedule exports see it: calendar days in date order, each with the events held on it.
// A talk held by a session is one event at the talk's own time; a session that holds no talks is one event
// spanning the session. Entries that reach no day are left out and counted.

#include "Indexable.h"

#include <cstdint>
#include <string>
#include <vector>

class ConferenceDB;

struct ProgrammePerson
{
    index_t index = 0;
    std::string name;
    std::string guid;
};

struct ProgrammeEvent
{
    enum class Source { Talk, Session };
    Source source = Source::Talk;
    index_t entry = 0;  // index of the talk or the session
    index_t session = 0; // the session that holds the event (the event's own index for a session event)
    unsigned long id = 0; // stable and unique: twice a talk's index, twice a session's index plus one
    std::string guid;    // name-based UUID of the conference's short name and the entry
    std::string title;
    std::string type;  // the session's kind: its own text for plain and organized sessions, else "Keynote", ...
    std::string track; // the track through which the session was reached
    // The session's first room; empty when it has none: the schedule formats need a room name for every event, and
    // an empty one invents no room that a viewer would list beside the real ones. The formats know rooms only by
    // name, so a room whose name another room shares is "Room, Building" (and ", Floor" when that is shared too).
    std::string room;
    std::vector<std::string> otherRooms;
    size_t roomOrder = 0; // position of the room in the rooms table, for ordering; past the end for no room
    std::string abstract;
    // The event's own link when it is an http(s) URI: a paper talk's paper, else the session's web page.
    std::string url;
    std::vector<ProgrammePerson> persons;
    std::vector<std::string> posters; // a poster session's posters: "Title (authors)"
    int64_t start = 0; // local civil time, seconds since the epoch as if it were UTC
    int duration = 0;  // minutes; an end before the start means the event runs past midnight
};

struct ProgrammeDay
{
    int64_t year = 0;
    unsigned month = 0, day = 0;
    int64_t midnight = 0; // local civil time of the day's start, as `start` above
    std::vector<ProgrammeEvent> events; // by room, then start, then id
    std::vector<index_t> sessions;      // the sessions held on the day, each once, in the order reached
};

struct Programme
{
    std::string title;
    std::string acronym;
    std::string webPage; // the conference's web page when it is an http(s) URI, without a fragment
    std::vector<ProgrammeDay> days; // date order; days of the database with the same date are one day
    std::vector<std::string> rooms;  // names of the rooms used, in table order
    std::vector<std::string> tracks; // names of the tracks used, in the order they were reached
    // Left out because they reach no usable day: sessions on no day, talks in no such session, and the days whose
    // date does not exist (month 13, 31 April).
    size_t unscheduledSessions = 0;
    size_t unscheduledTalks = 0;
    size_t invalidDays = 0;
};

Programme BuildProgramme(const ConferenceDB& db);

// Lower-case letters, digits, '_' and '-' of the short name (so "Orr '11" gives "orr11"), at least four characters
// (padded with "conf" when shorter); "conference" when nothing usable remains.
std::string MakeAcronym(const std::string& shortName);

// Whether `s` is an absolute http or https URI by RFC 3986 (a host, then path, query and fragment of the allowed
// characters and percent escapes): what the schemas' "uri" formats accept. Addresses with spaces, quotes, braces or
// raw non-ASCII text are not.
bool IsHttpUri(const std::string& s);

// A name-based (MD5, version 3) UUID in lower-case text form, from a namespace of our own and `name`.
std::string NameBasedUuid(const std::string& name);

// Valid UTF-8 with the control characters other than tab and line feed removed (carriage returns too); a byte that
// does not begin a valid sequence becomes U+FFFD. Every text from the database passes through it before export.
std::string CleanText(const std::string& s);
