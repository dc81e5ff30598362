/*
 * Finds events whose start, counted in minutes from the midnight of the day that holds them, lies
 * below the day change, and puts the result into words. EventsBeforeDayChange builds the list that
 * DayChangeHeadline sums up and EarlyEventLine prints entry by entry. EarliestStartText reads the
 * programme directly and needs no day change.
 */
#include "exports/DayChange.h"

#include "exports/ExportText.h"
#include "exports/ScheduleExport.h"

#include <algorithm>

std::vector<EarlyEvent> EventsBeforeDayChange(const Programme& prog, int dayChange)
{
    std::vector<EarlyEvent> early;
    for (const ProgrammeDay& day : prog.days)
        for (const ProgrammeEvent& e : day.events) {
            // Counted from the holding day, not the event's own date: 00:30 gives 30, and 23:30 of
            // the evening before gives -30.
            const int minutes = static_cast<int>((e.start - day.midnight) / 60);
            if (minutes < dayChange)
                early.push_back({e.title, e.start, minutes});
        }
    // Stable, so events with equal starts keep their programme order.
    std::stable_sort(early.begin(), early.end(),
                     [](const EarlyEvent& a, const EarlyEvent& b) { return a.start < b.start; });
    return early;
}

std::string EarliestStartText(const Programme& prog)
{
    bool any = false;
    int64_t earliest = 0; // seconds after the day's midnight
    for (const ProgrammeDay& day : prog.days)
        for (const ProgrammeEvent& e : day.events) {
            earliest = any ? std::min(earliest, e.start - day.midnight) : e.start - day.midnight;
            any = true;
        }
    return any ? exporttext::HourMinute(earliest) : std::string();
}

std::string DayChangeHeadline(const std::vector<EarlyEvent>& early, int dayChange)
{
    // The list is ordered by date and time, so its first entry need not have the smallest minutes
    // within a day.
    const auto first = std::min_element(early.begin(), early.end(),
                                        [](const EarlyEvent& a, const EarlyEvent& b) { return a.minutes < b.minutes; });
    if (first == early.end())
        return std::string();
    return std::to_string(early.size()) + (early.size() == 1 ? " event starts" : " events start") +
           " before the day change " + DayChangeText(dayChange) + " (the earliest at " +
           exporttext::HourMinute(first->start) + "), so viewer apps show " + (early.size() == 1 ? "it" : "them") +
           " under the day before";
}

std::string EarlyEventLine(const EarlyEvent& e)
{
    return "\"" + e.title + "\" " + exporttext::Date(e.start) + " " + exporttext::HourMinute(e.start);
}
