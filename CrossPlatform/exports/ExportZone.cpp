/*
 * Converts between calendar dates and day counts, and reads UTC offsets from the C library for a
 * zone placed in the TZ environment variable. Install checks the name's form, then the zone file,
 * and only then changes TZ. The offset functions are static and answer for whatever zone the
 * process has at that moment, so they belong after Install and within the scope's lifetime. The
 * two that take a local time try the offsets found a day either side of it.
 */
#include "exports/ExportZone.h"

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so a leap day falls at the end of its year and January and
    // February belong to the year before.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 becomes year 1969 with era 4, yoe 369 and doy 306, so doe is 135080; 4 * 146097 +
    // 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

bool IsValidDate(int64_t year, unsigned month, unsigned day)
{
    if (month < 1 || month > 12 || day < 1 || year < 1 || year > 9999)
        return false;
    static const unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsZoneName(const std::string& name)
{
    if (name.empty() || name.size() > 255)
        return false;
    bool componentStart = true;
    for (char c : name) {
        if (c == '/') {
            if (componentStart)
                return false; // leading '/' or "//"
            componentStart = true;
            continue;
        }
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum && c != '_' && c != '-' && c != '+')
            return false;
        if (componentStart && c == '-')
            return false;
        componentStart = false;
    }
    // Still at a component start here means the name ended in '/'.
    return !componentStart;
}

ZoneScope::~ZoneScope()
{
    if (!m_bInstalled)
        return;
    if (m_bHadTz)
        ::setenv("TZ", m_OldTz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

bool ZoneScope::Install(const std::string& name, std::string& error)
{
    if (name.empty())
        return true;
    if (!IsZoneName(name)) {
        error = "not a time zone name: " + name;
        return false;
    }
    // The C library falls back to UTC for a name it cannot find, silently; so the zone file must exist.
    const char* dir = std::getenv("TZDIR");
    const std::string file = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    struct stat st {};
    // A directory such as "America" passes the name check but is no regular file, so it is refused
    // here.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "unknown time zone: " + name;
        return false;
    }
    // Saved on the first successful call only, so that a second Install does not overwrite the
    // setting the destructor has to restore.
    if (!m_bInstalled) {
        const char* old = std::getenv("TZ");
        m_bHadTz = old != nullptr;
        m_OldTz = old ? old : "";
    }
    // The colon makes the C library read it as a zone file name, never as a rule text.
    ::setenv("TZ", (":" + name).c_str(), 1);
    ::tzset();
    m_bInstalled = true;
    return true;
}

int ZoneScope::OffsetAtUtc(int64_t utc)
{
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm local {};
    if (!::localtime_r(&t, &local))
        return 0;
    const int64_t asUtc = DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                                        static_cast<unsigned>(local.tm_mday)) *
                              86400 +
                          local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<int>(asUtc - utc);
}

int ZoneScope::OffsetOfLocal(int64_t local)
{
    // The offsets a day before and a day after cover any change of the clocks near `local`.
    const int before = OffsetAtUtc(local - 86400);
    const int after = OffsetAtUtc(local + 86400);
    // Trying `before` first picks the first occurrence of a repeated time. In Berlin, 02:30
    // skipped on 2021-03-28 fits neither: 3600 leads to 01:30 UTC, where 7200 applies, and 7200
    // leads to 00:30 UTC, where 3600 applies.
    if (OffsetAtUtc(local - before) == before)
        return before;
    if (OffsetAtUtc(local - after) == after)
        return after;
    return before;
}

bool ZoneScope::IsRepeatedLocal(int64_t local)
{
    const int before = OffsetAtUtc(local - 86400);
    const int after = OffsetAtUtc(local + 86400);
    return before != after && OffsetAtUtc(local - before) == before && OffsetAtUtc(local - after) == after;
}
