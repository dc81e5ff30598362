#pragma once

// Pieces of text the three schedule writers share: dates and times, durations, the event's description.

#include "exports/Programme.h"

#include <cstdint>
#include <string>

namespace exporttext {

// "2011-10-24" of a local civil time (seconds since the epoch as if UTC).
std::string Date(int64_t local);
// "09:30".
std::string HourMinute(int64_t local);
// "2011-10-24T09:30:00+02:00": the local time the installed zone's clocks show at the UTC instant `utc`, with their
// offset.
std::string DateTimeAt(int64_t utc);
// The instants of an event (ZoneScope::InstantOfLocal): its start, and its end, which is the end the organizer
// entered, mapped the same way (01:30-03:30 across the night the clocks go forward lasts one hour). An event whose
// start the clocks skip moves forward whole and keeps its minutes. An end that would not lie after the start is the
// start: a point in time.
int64_t StartInstant(const ProgrammeEvent& e);
int64_t EndInstant(const ProgrammeEvent& e);
// The minutes from the start to the end instant: the duration the XML and JSON carry.
int EventMinutes(const ProgrammeEvent& e);
// The span of a day from the first start to the last end of its events; a day without events is the instant of
// its day change.
void DaySpan(const ProgrammeDay& day, int dayChange, int64_t& first, int64_t& last);
// "01:30" from minutes.
std::string Duration(int minutes);
// "+02:00" or "-03:30".
std::string Offset(int seconds);
// What the event's abstract does not say: the other rooms, a poster session's posters. Empty when nothing.
std::string Notes(const ProgrammeEvent& e);
// The persons' names joined by ", ".
std::string PersonList(const ProgrammeEvent& e);
// A short digest of `text`, so that the version changes whenever the exported programme does.
std::string ContentVersion(const std::string& text);
// Lower-case letters, digits and '-' from the title, for the slug the JSON requires.
std::string Slug(const std::string& acronym, const ProgrammeEvent& e);
// The event's web address: its own link, else the conference's web page with the event's slug as the fragment;
// empty when there is neither. Always an http(s) URI that a strict URI check accepts.
std::string EventUrl(const Programme& prog, const ProgrammeEvent& e);

} // namespace exporttext
