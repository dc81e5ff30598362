#pragma once

// Titles of sessions that nobody has titled yet. The Sessions tab creates "New"; a session drawn on the day grid
// is titled from its place and time ("Room 4, Mon 14:00"), so that a list of many new sessions can be told
// apart. Both count as untitled: the programme builder replaces them with a title of its own, and a title an
// organizer typed is never replaced.

#include "Indexable.h"

#include <string>

class ConferenceDB;
class WorkDay;

// "Room 4, Mon 14:00": the room's name (none when `room` is 0 or unknown), the day's weekday (none when its date
// does not exist) and the start as hh:mm.
std::string PlaceTitle(const ConferenceDB& db, index_t room, const WorkDay* day, int start);

// "", "New", or a title of PlaceTitle's shape.
bool IsUntitledSessionTitle(const std::string& title);
