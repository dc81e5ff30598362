/*
 * Links the ScheduleFormat enum to the exporter registry and handles the small texts around an
 * export: format names, day change times and the warning about omissions. The string from
 * FormatName joins the two sides: ExportSchedule looks the exporter up by it, and FormatFromPath
 * turns an exporter's name back into the enum. The counts in a ScheduleExportResult become
 * sentences in UnscheduledWarning, and its text can go on to WriteScheduleExport.
 */
#include "exports/ScheduleExport.h"

#include "AtomicFile.h"
#include "PlenaraAssert.h"
#include "exports/Exporter.h"

#include <cstdio>

const char* FormatName(ScheduleFormat format)
{
    switch (format) {
    case ScheduleFormat::Xml: return "xml";
    case ScheduleFormat::Json: return "json";
    case ScheduleFormat::ICalendar: return "ics";
    }
    return "";
}

// Compares with FormatName, so the spellings live in one place. The match is exact, and `format`
// keeps its value on failure. A new enumerator has to join this list too.
bool ParseFormatName(const std::string& name, ScheduleFormat& format)
{
    for (ScheduleFormat f : {ScheduleFormat::Xml, ScheduleFormat::Json, ScheduleFormat::ICalendar})
        if (name == FormatName(f)) {
            format = f;
            return true;
        }
    return false;
}

bool FormatFromPath(const std::string& path, ScheduleFormat& format)
{
    const Exporter* exporter = ExporterForPath(path);
    // An exporter whose name is none of the three formats also gives false.
    return exporter && ParseFormatName(exporter->Name(), format);
}

std::string DayChangeText(int minutes)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 24, minutes % 60);
    return text;
}

bool ParseDayChange(const std::string& text, int& minutes)
{
    const size_t colon = text.find(':');
    // npos fails this test too, so a text without a colon ends here.
    if (colon != 1 && colon != 2)
        return false;
    if (text.size() != colon + 3)
        return false;
    int hours = 0, mins = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (k == colon)
            continue;
        if (text[k] < '0' || text[k] > '9')
            return false;
        int& part = k < colon ? hours : mins;
        part = part * 10 + (text[k] - '0');
    }
    if (hours > 23 || mins > 59)
        return false;
    // Assigned only once everything has passed, so a rejected text leaves the caller's value
    // alone. "4:30" gives 4 * 60 + 30 = 270.
    minutes = hours * 60 + mins;
    return true;
}

bool ExportSchedule(const ConferenceDB& db, ScheduleFormat format, const ScheduleExportOptions& options,
                    ScheduleExportResult& result, std::string& error)
{
    // The cast yields null for a null pointer as well, so the assertion covers a missing exporter
    // and one of another kind.
    const auto* exporter = dynamic_cast<const ProgrammeExporter*>(FindExporter(FormatName(format)));
    PLENARA_ASSERT(exporter);
    return exporter->Render(db, options, result, error);
}

std::string UnscheduledWarning(const ScheduleExportResult& result)
{
    auto count = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string parts;
    auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
    if (result.unscheduledSessions)
        add(count(result.unscheduledSessions, "session", "sessions"));
    if (result.unscheduledTalks)
        add(count(result.unscheduledTalks, "talk", "talks"));
    std::string text;
    if (!parts.empty())
        text = "Not exported, because they are on no day: " + parts + ".";
    if (result.invalidDays)
        text += std::string(text.empty() ? "" : " ") + "Not exported, because the date does not exist: " +
                count(result.invalidDays, "day", "days") + ".";
    return text;
}

bool WriteScheduleExport(const std::string& path, const std::string& text, int* error)
{
    return WriteFileAtomically(path, text, error);
}
