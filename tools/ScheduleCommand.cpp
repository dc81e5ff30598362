// schedule: the programme builder from the command line. Places the paper talks that no session holds into the
// paper sessions on a day (after creating sessions from a pattern, on request), repairs person conflicts with
// --repair, and saves the result.
#include "ConferenceDB.h"
#include "ToolCommand.h"
#include "schedule/ProgrammeBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Returned after the file was saved and the report printed, so it does not mean that nothing was
// written.
constexpr int kExitIncomplete = 3; // talks left over or conflicts remain

// Follows `std::getline`: an empty string gives no parts and a separator at the end adds none, but
// one in the middle does. "R1,,R2" gives three parts with an empty second, "R1,R2," gives two.
std::vector<std::string> Split(const std::string& s, char by)
{
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by))
        out.push_back(part);
    return out;
}

// Accepts the text only if `strtol` consumed it to the end, so "12a" fails. The test for an empty
// string is needed because there `end` already points at the terminator. `out` is written even
// when the result is false, so callers use it only after true.
bool Number(const std::string& s, long lo, long hi, long& out)
{
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0' && out >= lo && out <= hi;
}

// Returns the usage exit so that a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return tool::kExitUsage;
}

// The pattern: "09:00-10:20,10:40-12:00" in rooms named R1,R2 on days "2027-03-01" (or "2027-03-01=Track A" for
// a day with several tracks). Returns an error text, empty when it reads.
std::string ReadPattern(const ConferenceDB& db, const std::string& spans, const std::string& rooms,
                        const std::string& days, ProgrammeBuilder::FramePattern& f)
{
    std::string error;
    if (!ProgrammeBuilder::ReadTimeSpans(spans, f.spans, error))
        return tool::Clean(error, false);
    for (const std::string& name : Split(rooms, ',')) {
        // Index 0 stands for "not found yet". The loop goes on after a match because a second room
        // of the same name would make the choice ambiguous, and that is reported instead of taking
        // the first.
        index_t found = 0;
        for (const Room* r : db.m_Rooms.Entries())
            if (r->m_Name == name) {
                if (found)
                    return "two rooms are named \"" + tool::Clean(name, false) + "\"";
                found = r->GetIndex();
            }
        if (!found)
            return "no room is named \"" + tool::Clean(name, false) + "\"";
        f.rooms.push_back(found);
    }
    for (const std::string& item : Split(days, ',')) {
        // Without "=" `eq` is npos and `substr(0, npos)` is the whole item. In "2027-03-01=Track
        // A" `eq` is 10, so the date is the first ten characters and the track name starts at 11.
        const size_t eq = item.find('=');
        const std::string date = item.substr(0, eq);
        const std::vector<std::string> ymd = Split(date, '-');
        long y = 0, m = 0, d = 0;
        // Checks ranges only, not the length of the month: 2027-02-31 passes here and is left to
        // the search for a matching day. The parts are compared as numbers, so "2027-3-1" means
        // the same day as "2027-03-01".
        if (ymd.size() != 3 || !Number(ymd[0], 0, 9999, y) || !Number(ymd[1], 1, 12, m) || !Number(ymd[2], 1, 31, d))
            return "not a date (YYYY-MM-DD): \"" + tool::Clean(date, false) + "\"";
        const WorkDay* day = nullptr;
        for (const WorkDay* w : db.m_Days.Entries())
            if (w->m_Year == y && w->m_Month == static_cast<unsigned>(m) && w->m_Day == static_cast<unsigned>(d)) {
                day = w;
                break;
            }
        if (!day)
            return "no day on " + tool::Clean(date, false);
        // Keeps the tracks of this day that resolve to an entry, so both the search by name and
        // the test for several tracks look at this day alone.
        std::vector<const Track*> tracks;
        for (index_t ti : day->m_Tracks)
            if (const Track* t = db.m_Tracks.GetEntryByIndex(ti))
                tracks.push_back(t);
        // Stays 0 when no track is named and the day has at most one. A day with several needs a
        // name, and the error lists the choices.
        index_t track = 0;
        if (eq != std::string::npos) {
            const std::string name = item.substr(eq + 1);
            // The first track with the name is taken; `!track` keeps a later one from replacing
            // it.
            for (const Track* t : tracks)
                if (t->m_Name == name && !track)
                    track = t->GetIndex();
            if (!track)
                return "no track \"" + tool::Clean(name, false) + "\" on " + date;
        } else if (tracks.size() > 1) {
            std::string names;
            for (const Track* t : tracks)
                names += (names.empty() ? "\"" : ", \"") + tool::Clean(t->m_Name, false) + "\"";
            return date + " has several tracks (" + names + "): name one as " + date + "=TRACK";
        }
        // `days` and `tracks` grow together: element i of one belongs to element i of the other,
        // so a day is never added without its track, even if that is 0.
        f.days.push_back(day->GetIndex());
        f.tracks.push_back(track);
    }
    return {};
}

// An index without an entry gives an empty title instead of a null access. `json` selects the form
// that `tool::Clean` produces, so it must match the report being built.
std::string TalkTitle(const ConferenceDB& db, index_t talk, bool json)
{
    const Talk* t = db.m_Talks.GetEntryByIndex(talk);
    return tool::Clean(t ? t->m_Title : std::string(), json);
}

// Prints a fixed number of decimals, for example 0.5 with four digits as "0.5000". `snprintf`
// stays within the buffer and would cut a longer text.
std::string Fixed(double v, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Checks the options that need no database first, then loads it, resolves the session pattern,
// builds a plan, applies it, saves, and reports. The report comes last because it needs the
// indices of the created sessions and should describe a result that was really saved.
int Schedule(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(
            args, {"-o", "--minutes-per-talk", "--seed", "--time-limit", "--create-sessions", "--rooms", "--days"},
            {"--repair", "--json"}, opt) ||
        opt.positional.size() != 1)
        return tool::kExitUsage;
    ProgrammeBuilder::Options options;
    // Holds each whole number in turn; every use follows a successful `Number` call, so no value
    // is carried from one option to the next.
    long n = 0;
    if (const std::string* v = opt.Get("--minutes-per-talk")) {
        if (!Number(*v, 1, 1440, n))
            return Fail("--minutes-per-talk takes whole minutes from 1 to 1440");
        options.minutesPerTalk = static_cast<int>(n);
    }
    if (const std::string* v = opt.Get("--seed")) {
        if (!Number(*v, 0, 4294967295L, n))
            return Fail("--seed takes a whole number from 0 to 4294967295");
        options.seed = static_cast<unsigned int>(n);
    }
    if (const std::string* v = opt.Get("--time-limit")) {
        char* end = nullptr;
        const double seconds = std::strtod(v->c_str(), &end);
        // Written as the negation of the accepted range because `strtod` also reads "nan": both
        // comparisons are false for it, so it is refused. "inf" fails the upper bound of 86400
        // seconds, one day.
        if (v->empty() || *end != '\0' || !(seconds > 0 && seconds <= 86400))
            return Fail("--time-limit takes seconds, more than 0");
        options.timeLimitSeconds = seconds;
    }
    options.repair = opt.Has("--repair");
    const std::string* spans = opt.Get("--create-sessions");
    const std::string* rooms = opt.Get("--rooms");
    const std::string* days = opt.Get("--days");
    // Refuses a partial set: times without rooms or days, or the reverse, do not describe a
    // session. After this `spans` alone tells whether the other two pointers may be dereferenced.
    if ((spans || rooms || days) && !(spans && rooms && days))
        return Fail("--create-sessions, --rooms and --days go together");

    const std::string& path = opt.positional[0];
    auto db = tool::Load(path);
    if (!db)
        return tool::kExitLoad;
    // Has to follow the load, since room names, dates and track names are looked up in the
    // database. A name that does not resolve ends the command before anything is built or saved.
    if (spans) {
        const std::string why = ReadPattern(*db, *spans, *rooms, *days, options.frame);
        if (!why.empty())
            return Fail(why);
    }

    // The plan is kept after it is applied, because the report takes its counts, reasons and
    // titles from it. `created` receives the indices of the new sessions.
    const ProgrammeBuilder::ProgrammePlan plan = ProgrammeBuilder::Build(*db, options);
    std::vector<index_t> created;
    if (!ProgrammeBuilder::ApplyProgrammePlan(*db, plan, &created)) {
        std::fprintf(stderr, "The programme could not be applied.\n");
        return tool::kExitSave;
    }
    const std::string* out = opt.Get("-o");
    // Zero means saved. Any other code is returned at once, so no report claims placements that
    // did not reach the file.
    if (int rc = tool::Save(*db, out ? *out : path))
        return rc;

    // A moved talk is counted as one removal and one placement, so removals are subtracted to
    // leave the newly placed ones: 12 placements and 2 removals give 10 placed and 2 moved.
    const size_t placed = plan.placements.size() - plan.removals.size();
    // A `SessionRef` names either a session made by this plan, by its position in `created`, or an
    // existing one, by its index; a negative `created` marks the latter. If `created` holds 40 and
    // 41, a reference with position 1 gives 41.
    const auto sessionIndex = [&](const ProgrammeBuilder::SessionRef& r) {
        return r.created >= 0 ? created[static_cast<size_t>(r.created)] : r.index;
    };
    const bool json = opt.Has("--json");
    std::string text;
    if (json) {
        // The object is put together as text. Titles use the JSON form of `tool::Clean`, while the
        // reason texts go in unchanged and so must not contain quotes or backslashes.
        text = "{\n  \"placed\": " + std::to_string(placed) +
               ",\n  \"moved\": " + std::to_string(plan.removals.size()) + ",\n  \"leftOver\": [";
        // The separator goes before each element except the first, so an empty list gives "[]"
        // without a special case.
        for (size_t i = 0; i < plan.leftOvers.size(); ++i)
            text += std::string(i ? ", " : "") + "{\"talk\": " + std::to_string(plan.leftOvers[i].talk) +
                    ", \"title\": \"" + TalkTitle(*db, plan.leftOvers[i].talk, true) + "\", \"reason\": \"" +
                    ProgrammeBuilder::ReasonText(plan.leftOvers[i].reason) + "\"}";
        text += "],\n  \"conflictsBefore\": " + std::to_string(plan.conflictsBefore) +
                ",\n  \"conflictsAfter\": " + std::to_string(plan.conflictsAfter) +
                ",\n  \"similarityBefore\": " + Fixed(plan.similarityBefore, 4) +
                ",\n  \"similarityAfter\": " + Fixed(plan.similarityAfter, 4) +
                ",\n  \"sessionsFilled\": " + std::to_string(plan.sessionsFilled) + ",\n  \"sessionsCreated\": [";
        for (size_t i = 0; i < created.size(); ++i)
            text += std::string(i ? ", " : "") + std::to_string(created[i]);
        text += "],\n  \"sessionsTitled\": [";
        for (size_t i = 0; i < plan.titles.size(); ++i)
            text += std::string(i ? ", " : "") +
                    "{\"session\": " + std::to_string(sessionIndex(plan.titles[i].session)) + ", \"title\": \"" +
                    tool::Clean(plan.titles[i].title, true) + "\"}";
        text += "],\n  \"timedOut\": " + std::string(plan.timedOut ? "true" : "false") +
                ",\n  \"seconds\": " + Fixed(plan.seconds, 3) + "\n}\n";
    } else {
        text = "placed: " + std::to_string(placed) + " talks in " + std::to_string(plan.sessionsFilled) + " sessions\n";
        // Shown only on request here, whereas the JSON object has "moved" in every run so that its
        // keys stay the same.
        if (options.repair)
            text += "moved: " + std::to_string(plan.removals.size()) + " talks\n";
        text += "left over: " + std::to_string(plan.leftOvers.size()) + " talks\n";
        for (const auto& l : plan.leftOvers)
            text += "  talk " + std::to_string(l.talk) + " \"" + TalkTitle(*db, l.talk, false) +
                    "\": " + ProgrammeBuilder::ReasonText(l.reason) + "\n";
        text += "person conflicts: " + std::to_string(plan.conflictsBefore) + " before, " +
                std::to_string(plan.conflictsAfter) + " after\n";
        text += "similarity within sessions: " + Fixed(plan.similarityBefore, 3) + " before, " +
                Fixed(plan.similarityAfter, 3) + " after\n";
        text += "sessions created: " + std::to_string(created.size()) + "\n";
        text += "sessions titled: " + std::to_string(plan.titles.size()) + "\n";
        for (const auto& t : plan.titles)
            text +=
                "  session " + std::to_string(sessionIndex(t.session)) + " \"" + tool::Clean(t.title, false) + "\"\n";
        // Reaching the limit is not a failure: the plan was applied and saved, and the exit code
        // does not depend on it.
        if (plan.timedOut)
            text += "stopped at the time limit with the best programme found\n";
        text += "time: " + Fixed(plan.seconds, 2) + " s\n";
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Both conditions must hold for 0. All talks placed with one conflict left gives 3, and so
    // does one talk left over with no conflict.
    return plan.leftOvers.empty() && plan.conflictsAfter == 0 ? 0 : kExitIncomplete;
}

} // namespace

AGENDARIUM_COMMAND(
    "schedule",
    "schedule DB [-o OUT] [--minutes-per-talk N] [--repair] [--seed N] [--time-limit SECONDS] "
    "[--create-sessions SLOTS --rooms R1,R2,... --days D1,D2,...] [--json]",
    "    Builds the programme: puts every paper talk that no session holds into a paper session on a day,\n"
    "    grouped by the topics of the papers' titles and abstracts, in consecutive slots of N minutes\n"
    "    (default 20) after the talks the session holds, so that no person (speaker, author, chair,\n"
    "    organizer, panelist) is in two overlapping sessions; talks already in sessions stay. Untitled\n"
    "    sessions it fills (\"\" or \"New\") get a title from the terms their talks share. --repair first\n"
    "    moves as few placed talks as it can to remove person conflicts. --create-sessions 09:00-10:20,...\n"
    "    with --rooms (room names) and --days (YYYY-MM-DD, or YYYY-MM-DD=TRACK for a day with several\n"
    "    tracks) first creates paper sessions for those times in those rooms on those days; only those\n"
    "    that receive talks are kept. The same --seed (default 1) gives the same programme; --time-limit\n"
    "    (default 5 seconds) bounds the search. Prints the talks placed and left over (each with the\n"
    "    reason), person conflicts and similarity within sessions before and after, the sessions created\n"
    "    and titled and the time taken; --json the same as one object. Writes OUT, or DB in place. Exits 0\n"
    "    when every talk was placed and no conflict remains, 3 when talks were left over or conflicts\n"
    "    remain (the file is still written), 1 when DB does not load, 2 when the file cannot be written.\n",
    17, Schedule)
