// The programme exported for conference apps and calendars: schedule XML, schedule JSON, iCalendar.
#include "ConferenceDB.h"
#include "PdfExport.h"
#include "ToolCommand.h"
#include "exports/ScheduleExport.h"

#include <cstdio>
#include <cstring>

namespace {

int Export(const std::vector<std::string>& args)
{
    if (tool::WantsPdf(args))
        return tool::RunPdfExport(args);
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--format", "--tz", "--day-change", "--version"}, {}, opt) || opt.positional.size() != 2)
        return tool::kExitUsage;
    const std::string& out = opt.positional[1];
    ScheduleFormat format;
    if (const std::string* f = opt.Get("--format")) {
        if (!ParseFormatName(*f, format)) {
            std::fprintf(stderr, "unknown format: %s (use xml, json, ics or pdf)\n", f->c_str());
            return tool::kExitUsage;
        }
    } else if (!FormatFromPath(out, format)) {
        std::fprintf(stderr, "cannot tell the format from %s; give --format xml, json, ics or pdf\n", out.c_str());
        return tool::kExitUsage;
    }
    ScheduleExportOptions options;
    if (const std::string* tz = opt.Get("--tz"))
        options.timeZone = *tz;
    if (const std::string* v = opt.Get("--version"))
        options.version = *v;
    if (const std::string* dc = opt.Get("--day-change"); dc && !ParseDayChange(*dc, options.dayChange)) {
        std::fprintf(stderr, "not a time of day: %s (give --day-change as HH:MM, 00:00 to 23:59)\n", dc->c_str());
        return tool::kExitUsage;
    }

    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;
    ScheduleExportResult result;
    std::string error;
    if (!ExportSchedule(*db, format, options, result, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return tool::kExitUsage;
    }
    int cause = 0;
    if (!WriteScheduleExport(out, result.text, &cause)) {
        std::fprintf(stderr, "The export could not be written!\ncannot write %s: %s\n", out.c_str(),
                     std::strerror(cause));
        return tool::kExitSave;
    }
    const std::string warning = UnscheduledWarning(result);
    if (!warning.empty())
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    std::printf("Exported %zu events.\n", result.events);
    return 0;
}

} // namespace

AGENDARIUM_COMMAND(
    "export",
    "export DB OUT [--format xml|json|ics|pdf] [--tz ZONE] [--day-change HH:MM] [--version V] [--layout grid|booklet|both] "
    "[--paper a4|letter]",
    "    Writes the programme to OUT as schedule XML, schedule JSON or iCalendar, the format taken from\n"
    "    OUT's extension (.xml, .json, .ics) unless --format names it. Every talk held by a session is one\n"
    "    event, every session without talks is one. ZONE is the conference's time zone (an IANA name such\n"
    "    as Europe/Berlin); without it iCalendar has floating local times and XML and JSON use this\n"
    "    machine's zone. A local time skipped when the clocks go forward is moved forward by the gap, a\n"
    "    repeated one is its first occurrence; an event ends its minutes later in absolute time. The\n"
    "    schedule XML tells viewer apps that days begin at HH:MM (--day-change, default 00:00; events\n"
    "    before it show under the day before); --version V is its version (default: a digest of the\n"
    "    content). Entries on no day are left out with a warning. Exits 1\n"
    "    when DB does not load, 2 when OUT cannot be written (OUT is then left as it was), 64 for an\n"
    "    unknown format, zone or day change.\n"
    "    OUT.pdf (or --format pdf) prints the programme: the day grids (--layout grid), the booklet with\n"
    "    its index (booklet) or both (the default), on A4 or Letter paper (the locale's unless --paper).\n",
    80, Export)
