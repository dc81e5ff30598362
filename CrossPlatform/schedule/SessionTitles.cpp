/*
 * Builds a placeholder title from room, weekday and start, and later recognises one by its shape
 * alone, without looking at the database. The two directions are separate code that must agree: a
 * change to the separators, weekday names or clock format in PlaceTitle has to be mirrored in
 * IsUntitledSessionTitle, or generated titles would pass for typed ones.
 */
#include "schedule/SessionTitles.h"

#include "ConferenceDB.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// 0 for Sunday; -1 for a date that does not exist.
int Weekday(int y, unsigned m, unsigned d)
{
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (m < 1 || m > 12 || d < 1 || d > lengths[m - 1] + (m == 2 && leap))
        return -1;
    // Sakamoto's method on the proleptic Gregorian calendar.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the previous year. For 2024-01-01: 2023 + 505 - 20 + 5 + 0 +
    // 1 = 2514, and 2514 % 7 = 1, Monday.
    long long yy = y - (m < 3);
    const long long w = (yy + yy / 4 - yy / 100 + yy / 400 + offsets[m - 1] + d) % 7;
    return static_cast<int>((w + 7) % 7);
}

bool IsClock(std::string_view s)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return s.size() == 5 && digit(s[0]) && digit(s[1]) && s[2] == ':' && digit(s[3]) && digit(s[4]);
}

bool IsWeekday(std::string_view s)
{
    for (const char* w : kWeekdays)
        if (s == w)
            return true;
    return false;
}

} // namespace

std::string PlaceTitle(const ConferenceDB& db, index_t room, const WorkDay* day, int start)
{
    std::string title;
    if (const Room* r = room ? db.m_Rooms.GetEntryByIndex(room) : nullptr; r && !r->m_Name.empty())
        title = r->m_Name + ", ";
    if (day)
        if (const int w = Weekday(day->m_Year, day->m_Month, day->m_Day); w >= 0)
            title += std::string(kWeekdays[static_cast<size_t>(w)]) + " ";
    // 1440 stays 24:00; a start outside 0 to 1440 becomes 00:00, so the clock is five characters
    // and fits the buffer.
    const int minutes = start < 0 || start > 24 * 60 ? 0 : start;
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", minutes / 60, minutes % 60);
    return title + clock;
}

bool IsUntitledSessionTitle(const std::string& title)
{
    if (title.empty() || title == "New")
        return true;
    std::string_view rest(title);
    if (rest.size() < 5 || !IsClock(rest.substr(rest.size() - 5)))
        return false;
    // Peels from the end: "Room 4, Mon 14:00" loses the clock, then "Mon ", and "Room 4, " must
    // still have text before its comma and space.
    rest.remove_suffix(5);
    if (rest.empty())
        return true;
    if (rest.size() >= 4 && rest.back() == ' ' && IsWeekday(rest.substr(rest.size() - 4, 3))) {
        rest.remove_suffix(4);
        if (rest.empty())
            return true;
        return rest.size() > 2 && rest.substr(rest.size() - 2) == ", ";
    }
    // A room and a time, on a day without a date of its own.
    return rest.size() > 2 && rest.substr(rest.size() - 2) == ", ";
}
