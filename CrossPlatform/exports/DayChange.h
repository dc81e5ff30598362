#pragma once

// The schedule XML tells viewer apps at what time its days begin; an event that starts earlier on its day is shown
// under the day before, where it may fall outside the conference and no one finds it. These name such events, so
// that the organizer hears of them before the file goes out.

#include "exports/Programme.h"

#include <string>
#include <vector>

struct EarlyEvent
{
    std::string title;
    int64_t start = 0; // local civil time, as ProgrammeEvent::start
    int minutes = 0;   // after the midnight of the day that holds it (negative for a start stored before 0:00)
};

// The events that start before `dayChange` (minutes after midnight) on their day, by start.
std::vector<EarlyEvent> EventsBeforeDayChange(const Programme& prog, int dayChange);

// The earliest time of day at which an event of the programme starts ("00:30"); empty when there is no event.
std::string EarliestStartText(const Programme& prog);

// "2 events start before the day change 04:00 (the earliest at 00:00), so viewer apps show them under the day
// before" for a non-empty list.
std::string DayChangeHeadline(const std::vector<EarlyEvent>& early, int dayChange);
// "\"Night Owls\" 2021-03-27 00:30": one event of that list.
std::string EarlyEventLine(const EarlyEvent& e);
