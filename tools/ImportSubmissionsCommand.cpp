// import: accepted papers straight from the CSV exports of HotCRP, EasyChair or CMT.
#include "ConferenceDB.h"
#include "ToolCommand.h"
#include "imports/SubmissionImport.h"

#include <cstdio>
#include <utility>

namespace {

constexpr int kExitInput = 65; // EX_DATAERR: an input file that cannot be used

// Works in stages: parse the arguments, load the database, load the input files, read them into
// one batch, then apply and save. `ok` and `error` carry the first failure through the middle
// stages to a single exit, and `ApplySubmissions` is reached only when it is still true.
int Import(const std::vector<std::string>& args)
{
    std::string db, out, system;
    std::vector<std::string> inputs; // the system's files, in the order of the usage line
    std::string abstracts;
    bool hasOut = false, hasAbstracts = false, optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
            continue;
        }
        // After "--" the one argument accepted is the database, so its name may start with a dash.
        // Options must therefore come before it.
        if (optionsEnd) {
            if (!db.empty())
                return tool::kExitUsage;
            db = a;
            continue;
        }
        // Moves `count` values after the current option into `into` and advances `i` past them, or
        // leaves both alone when too few remain. With five arguments and `--easychair` at i = 2,
        // two remain, so args[3] and args[4] are taken and i becomes 4. Values are not inspected,
        // so a file name that starts with a dash is accepted here.
        auto take = [&](size_t count, std::vector<std::string>& into) {
            if (args.size() - 1 - i < count)
                return false;
            for (size_t k = 1; k <= count; ++k)
                into.push_back(args[i + k]);
            i += count;
            return true;
        };
        std::vector<std::string> values;
        if (a == "--hotcrp" || a == "--cmt" || a == "--easychair") {
            // A non-empty `system` means that one was already chosen, so a second one, even the
            // same again, is a usage error.
            if (!system.empty() || !take(a == "--easychair" ? 2 : 1, values))
                return tool::kExitUsage;
            system = a;
            inputs = values;
        } else if (a == "--abstracts" || a == "-o") {
            // The flag, not the text, records that the option was given, so a repeated option is
            // refused even if its first value was empty.
            bool& seen = a == "-o" ? hasOut : hasAbstracts;
            if (seen || !take(1, values))
                return tool::kExitUsage;
            // A lone "-" is too short for the next test and goes on to be taken as the database
            // name.
            seen = true;
            (a == "-o" ? out : abstracts) = values[0];
        } else if (a.size() > 1 && a[0] == '-') {
            return tool::kExitUsage;
        } else if (db.empty()) {
            db = a;
        } else {
            return tool::kExitUsage;
        }
    }
    // Tested after the loop because `--abstracts` may stand before `--hotcrp` on the command line.
    if (db.empty() || system.empty() || (hasAbstracts && system != "--hotcrp"))
        return tool::kExitUsage;
    if (hasOut) {
        std::vector<std::string> read = inputs;
        read.push_back(db);
        if (hasAbstracts)
            read.push_back(abstracts);
        if (!tool::OutputIsNotInput(out, read))
            return tool::kExitUsage;
    }

    auto conf = tool::Load(db);
    if (!conf)
        return tool::kExitLoad;

    // Every file is read and checked before the database changes, so an unusable input changes nothing.
    std::string error;
    // One slot per input: two for `--easychair`, one otherwise. `files[1]` below therefore exists
    // only in the EasyChair branch.
    std::vector<SubmissionFile> files(inputs.size());
    SubmissionFile abstractsFile;
    bool ok = true;
    // Stops at the first file that fails, so that `error` still describes that file when it is
    // printed.
    for (size_t k = 0; k < inputs.size() && ok; ++k)
        ok = LoadSubmissionFile(inputs[k], files[k], error);
    if (ok && hasAbstracts)
        ok = LoadSubmissionFile(abstracts, abstractsFile, error);
    SubmissionBatch batch;
    if (ok) {
        if (system == "--hotcrp")
            ok = ReadHotCrp(files[0], hasAbstracts ? &abstractsFile : nullptr, batch, error);
        else if (system == "--easychair")
            ok = ReadEasyChair(files[0], files[1], batch, error);
        else
            ok = ReadCmt(files[0], batch, error);
    }
    if (!ok) {
        std::fprintf(stderr, "Nothing was imported: %s\n", error.c_str());
        return kExitInput;
    }
    // The inputs are read whole; only the batch is needed from here on.
    files.clear();
    abstractsFile = SubmissionFile();
    const SubmissionSummary summary = ApplySubmissions(*conf, std::move(batch));
    std::fputs(FormatSummary(summary).c_str(), stdout);
    return tool::Save(*conf, hasOut ? out : db);
}

} // namespace

AGENDARIUM_COMMAND("import",
                   "import DB --hotcrp AUTHORS.csv [--abstracts SUBMISSIONS.csv] | --easychair AUTHOR.csv "
                   "SUBMISSION.csv | --cmt EXPORT.csv [-o OUT]",
                   "    Adds the accepted papers and posters of a submission system's CSV export with their authors\n"
                   "    and affiliations, reusing people (by e-mail, else by name), affiliations (by name) and\n"
                   "    publications (by title when an author agrees, whose author order then follows the export;\n"
                   "    papers that only share a title are both added and listed as kept apart), and prints what\n"
                   "    was added, reused, kept apart and skipped. Files may be UTF-8, UTF-16 with a byte-order mark\n"
                   "    or Windows-1252. Saves to OUT, or in place. Exits 65, writing nothing, when an input cannot be\n"
                   "    read or lacks a required column.\n",
                   60, Import)
