// The programme exported for conference apps and calendars: schedule XML, schedule JSON, iCalendar.
#include "ConferenceDB.h"
#include "PdfExport.h"
#include "ToolCommand.h"
#include "exports/DayChange.h"
#include "exports/ExportZone.h"
#include "exports/Exporter.h"
#include "exports/Programme.h"

#include <cstdio>

namespace {

int Export(const std::vector<std::string>& args)
{
    if (tool::WantsPdf(args))
        return tool::RunPdfExport(args);
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--format", "--tz", "--day-change", "--version"}, {}, opt) || opt.positional.size() != 2)
        return tool::kExitUsage;
    const std::string& out = opt.positional[1];
    // The printed formats took their own way above.
    const Exporter* exporter = nullptr;
    if (const std::string* f = opt.Get("--format")) {
        exporter = FindExporter(*f);
        if (!exporter || exporter->Kind() != ExportKind::Schedule) {
            std::fprintf(stderr, "unknown format: %s (use %s)\n", f->c_str(), ExporterNames().c_str());
            return tool::kExitUsage;
        }
    } else if (exporter = ExporterForPath(out); !exporter || exporter->Kind() != ExportKind::Schedule) {
        std::fprintf(stderr, "cannot tell the format from %s; give --format %s\n", out.c_str(),
                     ExporterNames().c_str());
        return tool::kExitUsage;
    }
    ExportOptions options;
    if (const std::string* tz = opt.Get("--tz"))
        options.timeZone = *tz;
    if (const std::string* v = opt.Get("--version"))
        options.version = *v;
    if (const std::string* dc = opt.Get("--day-change"); dc && !ParseDayChange(*dc, options.dayChange)) {
        std::fprintf(stderr, "not a time of day: %s (give --day-change as HH:MM, 00:00 to 23:59)\n", dc->c_str());
        return tool::kExitUsage;
    }

    std::string error;
    // A zone the system does not know is wrong usage; whatever else stops the export lies in the database.
    if (ZoneScope probe; !probe.Install(options.timeZone, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return tool::kExitUsage;
    }
    if (!tool::OutputIsNotInput(out, {opt.positional[0]}))
        return tool::kExitUsage;

    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;
    ExportResult result;
    error.clear();
    if (const int code = tool::ExportExit(exporter->Write(*db, out, options, result, error), error))
        return code;
    // Only the schedule XML says when its days begin.
    const std::vector<EarlyEvent> early = exporter->UsesDayChange()
                                              ? EventsBeforeDayChange(BuildProgramme(*db), options.dayChange)
                                              : std::vector<EarlyEvent>();
    if (!early.empty()) {
        std::string text = "warning: " + DayChangeHeadline(early, options.dayChange) + ":\n";
        for (const EarlyEvent& e : early)
            text += "  " + EarlyEventLine(e) + "\n";
        std::fputs(text.c_str(), stderr);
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
    "    repeated one is its first occurrence; an event ends at the end time entered, mapped the same way\n"
    "    (one whose start is skipped moves forward whole). Rooms that share a name are written as\n"
    "    \"Room, Building\". The schedule XML tells viewer apps that days begin at HH:MM (--day-change,\n"
    "    default 00:00; events before it show under the day before, and each such event is named in a\n"
    "    warning); --version V is its version (default: a digest of the content). Entries on no day are\n"
    "    left out with a warning. Exits 1\n"
    "    when DB does not load, 2 when OUT cannot be written (OUT is then left as it was) or the format\n"
    "    cannot hold the programme (XML needs a day), 64 for an unknown format, zone or day change.\n"
    "    OUT.pdf (or --format pdf) prints the programme: the day grids (--layout grid), the booklet with\n"
    "    its index (booklet) or both (the default), on A4 or Letter paper (the locale's unless --paper).\n"
    "    The PDF prints the database's own times: --tz and --day-change are ignored for it, with a warning.\n",
    80, Export)
