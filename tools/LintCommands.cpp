// The lint command: the schedule problems of a database, one line each for people or a JSON array for scripts.
#include "ConferenceDB.h"
#include "schedule/ScheduleProblems.h"
#include "ToolCommand.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kExitProblems = 3; // at least one error

// Builds the array by hand, one object per line. Messages go through `tool::Clean` in its JSON
// form; the severity, kind and table names are inserted as they are, so they must stay free of
// quotes and backslashes.
std::string Json(const std::vector<ScheduleProblem>& problems)
{
    if (problems.empty())
        return "[]\n";
    std::string out = "[\n";
    for (size_t i = 0; i < problems.size(); ++i) {
        const ScheduleProblem& p = problems[i];
        out += std::string("  {\"severity\": \"") + SeverityName(p.severity) + "\", \"kind\": \"" + KindName(p.kind) +
               "\", \"message\": \"" + tool::Clean(p.message, true) + "\", \"entries\": [";
        for (size_t e = 0; e < p.entries.size(); ++e)
            out += std::string(e ? ", " : "") + "{\"table\": \"" + TableName(p.entries[e].table) +
                   "\", \"index\": " + std::to_string(p.entries[e].index) + "}";
        // Puts a comma after an object unless it is the last, as JSON allows no trailing one. With
        // two problems, i = 0 gives 1 < 2 and a comma, i = 1 gives 2 < 2 and none.
        out += i + 1 < problems.size() ? "]},\n" : "]}\n";
    }
    return out + "]\n";
}

// Collects the whole report before writing it. The exit code comes from the problems, not from the
// format, so a script gets the same code with or without `--json`.
int Lint(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {}, {"--json"}, opt) || opt.positional.size() != 1)
        return tool::kExitUsage;
    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;
    const std::vector<ScheduleProblem> problems = FindScheduleProblems(*db);
    std::string out;
    if (opt.Has("--json"))
        out = Json(problems);
    else
        for (const ScheduleProblem& p : problems)
            out += std::string(SeverityName(p.severity)) + ": " + tool::Clean(p.message, false) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Silence could mean that nothing was checked; a person reading the terminal is told.
    if (problems.empty() && !opt.Has("--json"))
        std::fputs("No problems found.\n", stderr);
    // Warnings and infos do not affect the exit: a list of five warnings still returns 0, while a
    // single error among them returns 3.
    for (const ScheduleProblem& p : problems)
        if (p.severity == ProblemSeverity::Error)
            return kExitProblems;
    return 0;
}

} // namespace

AGENDARIUM_COMMAND(
    "lint", "lint DB [--json]",
    "    Lists the schedule problems of DB: rooms and people booked twice, broken times, zero-length\n"
    "    entries, talks outside their sessions, entries on no day, missing contact data. One line per\n"
    "    problem (\"error: ...\", \"warning: ...\", \"info: ...\"), or with --json an array of objects\n"
    "    with severity, kind, message and the entries concerned (table and index). Exits 0 when there\n"
    "    is no error, 3 when there is at least one, 1 when DB does not load.\n",
    15, Lint)
