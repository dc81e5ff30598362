// The lint command: the schedule problems of a database, one line each for people or a JSON array for scripts.
#include "ConferenceDB.h"
#include "schedule/ScheduleProblems.h"
#include "ToolCommand.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int kExitProblems = 3; // at least one error

// The length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one (overlong forms,
// surrogates and code points beyond U+10FFFF are not).
size_t Utf8Length(std::string_view s)
{
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (s.size() < n || b(1) < lo || b(1) > hi)
        return 0;
    for (size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF)
            return 0;
    return n;
}

// Texts come from the database file and may hold anything. A JSON string gets escapes for quotes, backslashes
// and control characters; the one-line form gets a space for each control character, so that every problem
// stays on its line and no terminal control sequence reaches the terminal. Bytes that are not UTF-8 become
// U+FFFD in both.
std::string Clean(std::string_view s, bool json)
{
    std::string out;
    out.reserve(s.size() + 8);
    while (!s.empty()) {
        const size_t n = Utf8Length(s);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            s.remove_prefix(1);
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(s[0]);
        if (json && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            if (!json)
                out += ' ';
            else if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
        } else {
            out.append(s.data(), n);
        }
        s.remove_prefix(n);
    }
    return out;
}

std::string Json(const std::vector<ScheduleProblem>& problems)
{
    if (problems.empty())
        return "[]\n";
    std::string out = "[\n";
    for (size_t i = 0; i < problems.size(); ++i) {
        const ScheduleProblem& p = problems[i];
        out += std::string("  {\"severity\": \"") + SeverityName(p.severity) + "\", \"kind\": \"" + KindName(p.kind) +
               "\", \"message\": \"" + Clean(p.message, true) + "\", \"entries\": [";
        for (size_t e = 0; e < p.entries.size(); ++e)
            out += std::string(e ? ", " : "") + "{\"table\": \"" + TableName(p.entries[e].table) +
                   "\", \"index\": " + std::to_string(p.entries[e].index) + "}";
        out += i + 1 < problems.size() ? "]},\n" : "]}\n";
    }
    return out + "]\n";
}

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
            out += std::string(SeverityName(p.severity)) + ": " + Clean(p.message, false) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Silence could mean that nothing was checked; a person reading the terminal is told.
    if (problems.empty() && !opt.Has("--json"))
        std::fputs("No problems found.\n", stderr);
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
