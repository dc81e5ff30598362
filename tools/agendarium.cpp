// agendarium: the conference database without a desktop. Checks, normalizes, cleans up and generates databases
// with the same model code as the editor, so scripts and version control can work on the files directly.
// The commands themselves live in their own units (see ToolCommand.h).
#include "ToolCommand.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string UsageLine()
{
    std::string line = "usage: agendarium ";
    for (const tool::Command& c : tool::Commands())
        line += std::string(c.usage) + " | ";
    return line + "--help";
}

int Usage()
{
    std::fprintf(stderr, "%s\n", UsageLine().c_str());
    return tool::kExitUsage;
}

void Help()
{
    std::string text = "agendarium - check, clean up, generate, deploy and exchange conference databases\n\n";
    for (const tool::Command& c : tool::Commands())
        text += std::string("  agendarium ") + c.usage + "\n" + c.help;
    text += "\nExit codes: 0 success, 1 a database that does not load, 2 a file that cannot be written, 64 wrong "
            "usage;\nsome commands add their own (see above).\n"
            "Files are always replaced atomically: a failed save never leaves a half-written file. A save killed\n"
            "while it wrote in place (a file with several hard links, of another owner or in a folder that is not\n"
            "writable) keeps the old content beside the file, or in $XDG_STATE_HOME/agendarium/backups/ (by default\n"
            "~/.local/state/...) when its folder is not writable; \"agendarium recover\" puts it back. Such a save\n"
            "locks the file: a second one waits a few seconds, then fails. No output may be one of the inputs.\n"
            "\"--\" ends the options.\n";
    std::fputs(text.c_str(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string& cmd = args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        Help();
        return 0;
    }
    for (const tool::Command& c : tool::Commands()) {
        if (cmd == c.name) {
            int rc = c.run(std::vector<std::string>(args.begin() + 1, args.end()));
            return rc == tool::kExitUsage ? Usage() : rc;
        }
    }
    return Usage();
}
