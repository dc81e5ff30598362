#pragma once

// Exports of the programme in the formats that conference viewer apps, recording teams and calendars read:
// schedule XML, schedule JSON and iCalendar. Shared by the editor and the agendarium tool; each format is an
// exporter of the registry (exports/Exporter.h), and the functions here name them by ScheduleFormat.

#include <cstdint>
#include <ctime>
#include <string>

class ConferenceDB;

enum class ScheduleFormat { Xml, Json, ICalendar };

struct ScheduleExportOptions
{
    // IANA zone name of the conference ("Europe/Berlin"). Empty: iCalendar writes floating local times, and the
    // XML and JSON, which need an offset, take the machine's local zone.
    std::string timeZone;
    // Minutes after midnight at which the viewer apps reading the schedule XML begin a new day (its day_change):
    // events before it show under the day before. Midnight keeps every event on its own date.
    int dayChange = 0;
    // The moment of the export (DTSTAMP of iCalendar); 0 means now.
    std::time_t now = 0;
    // The schedule XML's version, e.g. the deployed version the change log names; empty: a digest of the content.
    std::string version;
};

struct ScheduleExportResult
{
    std::string text;
    size_t events = 0;
    size_t unscheduledSessions = 0; // left out: on no day
    size_t unscheduledTalks = 0;    // left out: in no session on a day
    size_t invalidDays = 0;         // left out: a date that does not exist
};

// "xml", "json", "ics" and back; false for anything else.
const char* FormatName(ScheduleFormat format);
bool ParseFormatName(const std::string& name, ScheduleFormat& format);
// The format named by the extension of `path` (".xml", ".json", ".ics" or ".ical", any case); false otherwise.
bool FormatFromPath(const std::string& path, ScheduleFormat& format);

// "04:00" and back: a time of day from "00:00" to "23:59" (one or two digits for the hour).
std::string DayChangeText(int minutes);
bool ParseDayChange(const std::string& text, int& minutes);

// The whole document. False when the time zone is unusable or an XML document would have no day, with the reason
// in `error`; entries that are not scheduled never make it fail, they are counted in the result.
bool ExportSchedule(const ConferenceDB& db, ScheduleFormat format, const ScheduleExportOptions& options,
                    ScheduleExportResult& result, std::string& error);

// The warning about what was left out, or an empty text when nothing was: "Not exported, because they are on no
// day: 2 sessions, 1 talk."
std::string UnscheduledWarning(const ScheduleExportResult& result);

// Writes `text` atomically (an old file stays untouched on failure). False with an errno value in `error`.
bool WriteScheduleExport(const std::string& path, const std::string& text, int* error = nullptr);

// Writers of the three formats over the prepared programme (exports/Programme.h), for their exporters.
struct Programme;
std::string ScheduleXmlText(const Programme& prog, const ScheduleExportOptions& options);
std::string ScheduleJsonText(const Programme& prog, const ScheduleExportOptions& options);
std::string ICalendarText(const Programme& prog, const std::string& zoneName, std::time_t now);
