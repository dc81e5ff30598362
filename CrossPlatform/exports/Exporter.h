#pragma once

// One interface for every format the programme is exported to, and the registry that lists them. The model's own
// exporters (schedule XML, schedule JSON, iCalendar) are in the registry from the start; a library above the model
// adds its own through a registration function that the editor and the tool call (Print/PdfExporter.h), so the
// window and `agendarium export` offer whatever is linked in.

#include "exports/ScheduleExport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ConferenceDB;
struct Programme;

// Which command of the window offers the format: "Export..." (the programme for apps and calendars), the printed
// programme, or the website (a folder, offered by "Export..." as "Website ...").
enum class ExportKind { Schedule, Print, Website };

struct ExportOptions : ScheduleExportOptions
{
    // Settings of one format by name ("layout" = "booklet" for the PDF); an exporter refuses a value it does not
    // know and ignores names that are not its own.
    std::map<std::string, std::string> settings;
};

struct ExportResult
{
    size_t events = 0;              // schedule formats
    int pages = 0;                  // printed formats
    size_t unscheduledSessions = 0; // left out (or, on paper, listed under "Not scheduled"): on no day
    size_t unscheduledTalks = 0;    // left out: in no session on a day
    size_t invalidDays = 0;         // left out: a date that does not exist
    int cause = 0;                  // errno of a failed write, when there is one
    size_t files = 0, bytes = 0;    // a website: everything it wrote
    std::string warning;            // a website: what it leaves out or lacks (empty: nothing)
};

enum class ExportStatus {
    Written,
    Refused,   // the options or the conference do not allow the format: nothing was written
    NotWritten // the target could not be written and was left as it was
};

class Exporter
{
public:
    virtual ~Exporter() = default;

    // "xml": the value of --format and of the remembered choice.
    virtual std::string Name() const = 0;
    // "Schedule XML": the save dialog's filter shows it with the extensions.
    virtual std::string Label() const = 0;
    // Lower case with the dot (".xml"); the first is given to a name the user typed without one.
    virtual std::vector<std::string> Extensions() const = 0;
    virtual ExportKind Kind() const = 0;
    // Whether the format tells its readers when a day begins (ExportOptions::dayChange).
    virtual bool UsesDayChange() const { return false; }

    // Writes the programme of `db` to `target` (a file, atomically). Anything but Written leaves the reason in
    // `error`, one line in the user's words.
    virtual ExportStatus Write(const ConferenceDB& db, const std::string& target, const ExportOptions& options,
                               ExportResult& result, std::string& error) const = 0;
};

// A format written as one text from the Programme view of the conference (exports/Programme.h).
class ProgrammeExporter : public Exporter
{
public:
    ExportKind Kind() const override { return ExportKind::Schedule; }
    // The document in memory: false when the time zone or the day change is unusable or Accepts refuses.
    bool Render(const ConferenceDB& db, const ScheduleExportOptions& options, ScheduleExportResult& result,
                std::string& error) const;
    ExportStatus Write(const ConferenceDB& db, const std::string& target, const ExportOptions& options,
                       ExportResult& result, std::string& error) const override;

protected:
    // Whether the format can hold this programme; false with the reason otherwise.
    virtual bool Accepts(const Programme& prog, std::string& error) const;
    virtual std::string Text(const Programme& prog, const ScheduleExportOptions& options) const = 0;
};

// Adds an exporter; false (and nothing changes) when one of the same name is registered already.
bool RegisterExporter(std::unique_ptr<Exporter> exporter);
// Every registered exporter in the order of registration: the model's first.
std::vector<const Exporter*> Exporters();
const Exporter* FindExporter(const std::string& name);
// The exporter whose extension ends `path` (any case); null when none does.
const Exporter* ExporterForPath(const std::string& path);
// UnscheduledWarning (exports/ScheduleExport.h) of what an export left out.
std::string UnscheduledWarning(const ExportResult& result);
// The names for a message: "xml, json, ics or pdf".
std::string ExporterNames();
