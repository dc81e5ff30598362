#pragma once

// Civil dates and the UTC offsets of the conference's time zone, for the schedule exports.
//
// Times in the database are minutes after the local midnight of a day; the exported formats want them with the
// offset that applied at that moment. The zone's rules come from the system's time zone database (the C library
// reads it while the zone is installed, see ZoneScope); a name is accepted only when it names a zone file there.

#include <cstdint>
#include <string>

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);
// Whether year, month and day name a real calendar date.
bool IsValidDate(int64_t year, unsigned month, unsigned day);

// Whether `name` has the form of a zone name ("Europe/Berlin", "UTC", "America/Argentina/Buenos_Aires"): letters,
// digits, '_', '-', '+' in components joined by single '/', none starting with '.' or '-'. Anything else (a path,
// "..", a rule text) is refused before it reaches the file system or the C library.
bool IsZoneName(const std::string& name);

// While it lives, the process's local time zone is the named zone (empty name: the machine's own zone, unchanged).
// The previous setting is restored when it ends. The editor and the tool are single-threaded.
class ZoneScope
{
public:
    ZoneScope() = default;
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;
    ~ZoneScope();

    // False, with the reason in `error`, when the name is malformed or names no zone of the system.
    bool Install(const std::string& name, std::string& error);

    // The UTC offset in seconds at the UTC instant `utc` (seconds since the epoch).
    static int OffsetAtUtc(int64_t utc);
    // The UTC offset in seconds of the local civil time `local` (seconds since the epoch, as if it were UTC). A
    // time that occurs twice when clocks go back takes its first occurrence; one skipped when they go forward takes
    // the offset in force before the change.
    static int OffsetOfLocal(int64_t local);
    // The instant a local civil time of the database stands for, by that rule: a time skipped when the clocks go
    // forward is moved forward by the gap (02:30 becomes 03:30 of the new offset), a repeated one is its first
    // occurrence. Every export says the instants this gives.
    static int64_t InstantOfLocal(int64_t local) { return local - OffsetOfLocal(local); }
    // The local civil time the clocks show at the UTC instant `utc`.
    static int64_t LocalAtUtc(int64_t utc) { return utc + OffsetAtUtc(utc); }
    // Whether the clocks show the local civil time `local` twice (in the hour repeated when they go back).
    static bool IsRepeatedLocal(int64_t local);
    // Whether the clocks never show `local` (in the hour skipped when they go forward).
    static bool IsSkippedLocal(int64_t local) { return LocalAtUtc(InstantOfLocal(local)) != local; }

private:
    bool m_bInstalled = false;
    bool m_bHadTz = false;
    std::string m_OldTz;
};
