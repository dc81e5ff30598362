/*
 * Turns a conference database into files through a process-wide list of exporters, found by name
 * or by file extension. The three text formats share one path: Write calls Render, which checks
 * the options, installs the time zone, builds the Programme, asks Accepts and then calls Text, and
 * the finished string is written in one atomic step. The website takes a path of its own and hands
 * the database straight to ExportWebsite. The list owns the exporters, so the pointers the lookup
 * functions return must not be deleted.
 */
#include "exports/Exporter.h"
#include "exports/Website.h"

#include "AtomicFile.h"
#include "exports/ExportZone.h"
#include "exports/Programme.h"

#include <cstring>

namespace {

class XmlExporter final : public ProgrammeExporter
{
public:
    std::string Name() const override { return "xml"; }
    std::string Label() const override { return "Schedule XML"; }
    std::vector<std::string> Extensions() const override { return {".xml"}; }
    bool UsesDayChange() const override { return true; }

protected:
    bool Accepts(const Programme& prog, std::string& error) const override
    {
        // The XML format requires at least one day; a file without one would be refused by every reader.
        if (!prog.days.empty())
            return true;
        error = "the schedule XML needs at least one day with a valid date, and the conference has none (JSON and "
                "iCalendar can be exported without)";
        return false;
    }
    std::string Text(const Programme& prog, const ScheduleExportOptions& options) const override
    {
        return ScheduleXmlText(prog, options);
    }
};

class JsonExporter final : public ProgrammeExporter
{
public:
    std::string Name() const override { return "json"; }
    std::string Label() const override { return "Schedule JSON"; }
    std::vector<std::string> Extensions() const override { return {".json"}; }

protected:
    std::string Text(const Programme& prog, const ScheduleExportOptions& options) const override
    {
        return ScheduleJsonText(prog, options);
    }
};

class ICalendarExporter final : public ProgrammeExporter
{
public:
    std::string Name() const override { return "ics"; }
    std::string Label() const override { return "iCalendar"; }
    std::vector<std::string> Extensions() const override { return {".ics", ".ical"}; }

protected:
    std::string Text(const Programme& prog, const ScheduleExportOptions& options) const override
    {
        // A zero `now` means the current clock. A caller that sets it gets the same DTSTAMP, and
        // so the same text, on repeated runs.
        return ICalendarText(prog, options.timeZone, options.now ? options.now : std::time(nullptr));
    }
};

// The programme as a static website in the folder `target`. Settings: "css" (a stylesheet file of the
// organizer's), "contacts" ("yes": people agreed to their contact data being published), "database" (the
// database file, whose folder holds floorplans and logo).
class WebsiteExporter : public Exporter
{
public:
    std::string Name() const override { return "html"; }
    std::string Label() const override { return "Website"; }
    std::vector<std::string> Extensions() const override { return {}; } // a folder: chosen by name
    ExportKind Kind() const override { return ExportKind::Website; }
    // Does not pass through Render: the day change is neither checked nor handed on, and what the
    // site leaves out is told in the warning text instead of the unscheduled counts.
    ExportStatus Write(const ConferenceDB& db, const std::string& target, const ExportOptions& options,
                       ExportResult& result, std::string& error) const override
    {
        WebsiteOptions site;
        site.timeZone = options.timeZone;
        const auto setting = [&](const char* name) {
            const auto it = options.settings.find(name);
            return it == options.settings.end() ? std::string() : it->second;
        };
        site.cssFile = setting("css");
        // Anything but the exact text "yes", including a missing setting or "Yes", keeps contact
        // data out.
        site.withContacts = setting("contacts") == "yes";
        site.databaseFile = setting("database");
        WebsiteResult written;
        if (!ExportWebsite(db, target, site, written, error))
            return ExportStatus::NotWritten;
        result.events = written.events;
        result.pages = static_cast<int>(written.pages);
        result.warning = WebsiteWarning(written);
        result.files = written.files;
        result.bytes = written.bytes;
        return ExportStatus::Written;
    }
};

std::vector<std::unique_ptr<Exporter>>& Registry()
{
    // Built on first use, so a registration made during static initialization finds the list
    // ready. The order of the calls is the order of Exporters() and ExporterNames(). Since the
    // elements are unique_ptrs, pointers already handed out stay valid when the vector grows.
    static std::vector<std::unique_ptr<Exporter>> registry = [] {
        std::vector<std::unique_ptr<Exporter>> own;
        own.push_back(std::make_unique<XmlExporter>());
        own.push_back(std::make_unique<JsonExporter>());
        own.push_back(std::make_unique<ICalendarExporter>());
        own.push_back(std::make_unique<WebsiteExporter>());
        return own;
    }();
    return registry;
}

std::string LowerCase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

bool ProgrammeExporter::Accepts(const Programme&, std::string&) const
{
    return true;
}

bool ProgrammeExporter::Render(const ConferenceDB& db, const ScheduleExportOptions& options,
                               ScheduleExportResult& result, std::string& error) const
{
    // Minutes after midnight: 240 is 04:00 and 1439 the last accepted value. Formats that do not
    // use the day change are held to the same range.
    if (options.dayChange < 0 || options.dayChange >= 1440) {
        error = "the day change must be a time of day from 00:00 to 23:59";
        return false;
    }
    // Must live until Text has returned: the offsets the writers ask for are those of the zone
    // installed in the process. Its destructor puts the old zone back on each way out below.
    ZoneScope zone;
    if (!zone.Install(options.timeZone, error))
        return false;
    const Programme prog = BuildProgramme(db);
    if (!Accepts(prog, error))
        return false;
    // Reset only after the last refusal, so a false return leaves the caller's result untouched;
    // the events below are added up from zero.
    result = ScheduleExportResult();
    for (const ProgrammeDay& day : prog.days)
        result.events += day.events.size();
    result.unscheduledSessions = prog.unscheduledSessions;
    result.unscheduledTalks = prog.unscheduledTalks;
    result.invalidDays = prog.invalidDays;
    result.text = Text(prog, options);
    return true;
}

ExportStatus ProgrammeExporter::Write(const ConferenceDB& db, const std::string& target, const ExportOptions& options,
                                      ExportResult& result, std::string& error) const
{
    ScheduleExportResult text;
    if (!Render(db, options, text, error))
        return ExportStatus::Refused;
    // Filled before the file is written, so after NotWritten the counts are set although they
    // describe a file that does not exist.
    result = ExportResult();
    result.events = text.events;
    result.unscheduledSessions = text.unscheduledSessions;
    result.unscheduledTalks = text.unscheduledTalks;
    result.invalidDays = text.invalidDays;
    if (!WriteFileAtomically(target, text.text, &result.cause)) {
        error = "cannot write " + target + ": " + std::strerror(result.cause);
        return ExportStatus::NotWritten;
    }
    return ExportStatus::Written;
}

bool RegisterExporter(std::unique_ptr<Exporter> exporter)
{
    // The null test has to come first, as Name() is called on the exporter. A refused exporter is
    // destroyed with the parameter.
    if (!exporter || FindExporter(exporter->Name()))
        return false;
    Registry().push_back(std::move(exporter));
    return true;
}

std::vector<const Exporter*> Exporters()
{
    std::vector<const Exporter*> all;
    for (const auto& e : Registry())
        all.push_back(e.get());
    return all;
}

const Exporter* FindExporter(const std::string& name)
{
    for (const auto& e : Registry())
        if (e->Name() == name)
            return e.get();
    return nullptr;
}

const Exporter* ExporterForPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "out.v2/plan" has no extension, while
    // "plan.XML" gives ".xml". The website lists no extensions and so is not found by path.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return nullptr;
    const std::string ext = LowerCase(path.substr(dot));
    for (const auto& e : Registry())
        for (const std::string& own : e->Extensions())
            if (own == ext)
                return e.get();
    return nullptr;
}

std::string ExporterNames()
{
    std::string names;
    const auto& all = Registry();
    // The last name is joined with " or ", the ones before it with commas: the four built-in
    // exporters give "xml, json, ics or html".
    for (size_t k = 0; k < all.size(); ++k)
        names += (k == 0 ? "" : k + 1 == all.size() ? " or " : ", ") + all[k]->Name();
    return names;
}

std::string UnscheduledWarning(const ExportResult& result)
{
    ScheduleExportResult counts;
    counts.unscheduledSessions = result.unscheduledSessions;
    counts.unscheduledTalks = result.unscheduledTalks;
    counts.invalidDays = result.invalidDays;
    return UnscheduledWarning(counts);
}
