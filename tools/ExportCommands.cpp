// The programme exported for conference apps and calendars: schedule XML, schedule JSON, iCalendar; and as a
// static website.
#include "ConferenceDB.h"
#include "PdfExport.h"
#include "ToolCommand.h"
#include "exports/DayChange.h"
#include "exports/ExportZone.h"
#include "exports/Exporter.h"
#include "exports/Programme.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Exports a database as a printed programme, a website or a schedule file. Export looks at the raw
// arguments first and hands PDF to tool::RunPdfExport and HTML to ExportSite, because each kind
// accepts its own set of options; what is left is a schedule format. Both paths here check
// options, time zone and file names before they load the database, so wrong usage is reported
// without the cost of a load. The exporter then fills an ExportResult, from which the warnings and
// the closing line are made.
bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// Whether the arguments ask for the website: --format html.
bool WantsWebsite(const std::vector<std::string>& args)
{
    // Runs before the options are parsed, so it scans the plain list. Only the first --format
    // counts: "--format xml --format html" gives false. The bound k + 1 < size keeps args[k + 1]
    // in range, and a --format with no value after it is left for ParseOptions to deal with. An
    // empty list gives false as well.
    for (size_t k = 0; k + 1 < args.size(); ++k)
        if (args[k] == "--format")
            return args[k + 1] == "html";
    return false;
}

// Follows the order of Export: options, zone, stylesheet, load, write. OUT is a folder here, not a
// file.
int ExportSite(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--format", "--tz", "--css"}, {"--with-contacts"}, opt) ||
        opt.positional.size() != 2)
        return tool::kExitUsage;
    ExportOptions options;
    // Without --tz the default of ExportOptions stays, and the zone check below tests that value
    // just the same.
    if (const std::string* tz = opt.Get("--tz"))
        options.timeZone = *tz;
    if (const std::string* css = opt.Get("--css"))
        options.settings["css"] = *css;
    // Set in both cases, so the exporter finds an explicit "no" and contact details do not depend
    // on how it treats a missing setting.
    options.settings["contacts"] = opt.Has("--with-contacts") ? "yes" : "no";
    // Write receives the loaded database, which is passed without its path; this setting carries
    // the path along.
    options.settings["database"] = opt.positional[0];
    std::string error;
    {
        // The zone is installed only to learn whether it is known. The braces end the ZoneScope
        // before the database is loaded and written.
        ZoneScope zone;
        if (!zone.Install(options.timeZone, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return tool::kExitUsage;
        }
    }
    // Checked ahead of the load, so a mistyped stylesheet name ends as wrong usage and not as a
    // failed export. Without --css the test is skipped.
    if (const std::string* css = opt.Get("--css"); css && !IsRegularFile(*css)) {
        std::fprintf(stderr, "not a readable file: %s (give --css the stylesheet to use)\n", css->c_str());
        return tool::kExitUsage;
    }
    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;
    ExportResult result;
    // Any status other than Written ends with kExitSave, whatever the cause; the text in `error`
    // tells the causes apart.
    if (FindExporter("html")->Write(*db, opt.positional[1], options, result, error) != ExportStatus::Written) {
        std::fprintf(stderr, "The website could not be written!\n%s\n", error.c_str());
        return tool::kExitSave;
    }
    // A warning does not change the exit code: the site has been written by then.
    if (!result.warning.empty())
        std::fprintf(stderr, "warning: %s\n", result.warning.c_str());
    std::printf("Exported %zu events as a website of %zu pages (%zu files, %zu bytes) to %s.\n", result.events,
                static_cast<size_t>(result.pages), result.files, result.bytes, opt.positional[1].c_str());
    return 0;
}

int Export(const std::vector<std::string>& args)
{
    // These two tests must come before ParseOptions, which is given only the schedule options here
    // and not --css or --with-contacts.
    if (tool::WantsPdf(args))
        return tool::RunPdfExport(args);
    if (WantsWebsite(args))
        return ExportSite(args);
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--format", "--tz", "--day-change", "--version"}, {}, opt) || opt.positional.size() != 2)
        return tool::kExitUsage;
    const std::string& out = opt.positional[1];
    // The printed formats took their own way above.
    const Exporter* exporter = nullptr;
    if (const std::string* f = opt.Get("--format")) {
        exporter = FindExporter(*f);
        // A name can be known and still be wrong here: an exporter of another kind is refused like
        // an unknown one. The same test guards the choice by file extension below, so `exporter`
        // is a schedule exporter from there on.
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
    // ParseDayChange writes straight into the options. Without --day-change it is not called and
    // the default stays.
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
    // Comes before the load and the write, so naming the database as OUT cannot replace it with an
    // export.
    if (!tool::OutputIsNotInput(out, {opt.positional[0]}))
        return tool::kExitUsage;

    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;
    ExportResult result;
    // The string also served the zone check; clearing it keeps older text out of the message for
    // this step.
    error.clear();
    // ExportExit turns the status and the error text into an exit code. Zero means to go on,
    // anything else ends the command before warnings and counts are printed.
    if (const int code = tool::ExportExit(exporter->Write(*db, out, options, result, error), error))
        return code;
    // Only the schedule XML says when its days begin.
    const std::vector<EarlyEvent> early = exporter->UsesDayChange()
                                              ? EventsBeforeDayChange(BuildProgramme(*db), options.dayChange)
                                              : std::vector<EarlyEvent>();
    if (!early.empty()) {
        // The whole warning is built first and written with one call, a headline and then one line
        // per early event. The file is already written, so this informs the user and leaves the
        // exit code at 0.
        std::string text = "warning: " + DayChangeHeadline(early, options.dayChange) + ":\n";
        for (const EarlyEvent& e : early)
            text += "  " + EarlyEventLine(e) + "\n";
        std::fputs(text.c_str(), stderr);
    }
    // An empty text means that there is nothing to warn about, so no bare "warning:" is printed.
    const std::string warning = UnscheduledWarning(result);
    if (!warning.empty())
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    std::printf("Exported %zu events.\n", result.events);
    return 0;
}

} // namespace

// One help text covers three code paths. The options for PDF, website and schedule are parsed in
// different places, so a new option has to be added to the path that uses it as well as here.
AGENDARIUM_COMMAND(
    "export",
    "export DB OUT [--format xml|json|ics|pdf|html] [--tz ZONE] [--day-change HH:MM] [--version V] "
    "[--layout grid|booklet|both] [--paper a4|letter] [--css FILE] [--with-contacts]",
    "    Writes the programme to OUT as schedule XML, schedule JSON or iCalendar, the format taken from\n"
    "    OUT's extension (.xml, .json, .ics) unless --format names it. Every talk held by a session is one\n"
    "    event, every session without talks is one. ZONE is the conference's time zone (an IANA name such\n"
    "    as Europe/Berlin); without it iCalendar has floating local times and XML and JSON use this\n"
    "    machine's zone. A local time skipped when the clocks go forward is moved forward by the gap, a\n"
    "    repeated one is its first occurrence; an event ends at the end time entered, mapped the same way\n"
    "    (one whose start is skipped moves forward whole). Rooms that share a name are written as\n"
    "    \"Room, Building\". The schedule XML tells viewer apps that days begin at HH:MM (--day-change,\n"
    "    default 00:00; events before it show under the day before, and each such event is named in a\n"
    "    warning); --version V names the release in the XML and the JSON (default: a digest of the\n"
    "    content). Entries on no day are left out with a warning. Exits 1\n"
    "    when DB does not load, 2 when OUT cannot be written (OUT is then left as it was) or the format\n"
    "    cannot hold the programme (XML needs a day), 64 for an unknown format, zone or day change.\n"
    "    OUT.pdf (or --format pdf) prints the programme: the day grids (--layout grid), the booklet with\n"
    "    its index (booklet) or both (the default), on A4 or Letter paper (the locale's unless --paper).\n"
    "    The PDF prints the database's own times: --tz and --day-change are ignored for it, with a warning.\n"
    "    --format html writes the programme as a static website into the folder OUT: the days as grids\n"
    "    and lists, a page per session, talk, person and room (with its floorplan), a search, iCalendar\n"
    "    files and style.css (FILE instead with --css). It works from a web server and from the file\n"
    "    system. People's e-mail addresses, web pages and pictures appear only with --with-contacts. The\n"
    "    site is put in place whole: a re-export replaces it, a folder that is not empty and was not\n"
    "    written as a website is left alone (exit 2), as is the database's own folder.\n",
    80, Export)
