// The subcommands of the agendarium tool. Each command lives in its own unit and registers itself with
// AGENDARIUM_COMMAND, so adding a command touches no shared file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ConferenceDB;

namespace tool {

constexpr int kExitUsage = 64; // EX_USAGE
constexpr int kExitLoad = 1;
constexpr int kExitSave = 2;

struct Command {
    const char* name;  // the word after "agendarium"
    const char* usage; // one line, e.g. "check DB"; joined into the usage line
    const char* help;  // the paragraph under the usage in --help, lines indented by four spaces
    int order;         // position in the usage line and in --help
    // Runs with the arguments after the command name. Returns kExitUsage for wrong arguments.
    int (*run)(const std::vector<std::string>& args);
};

bool RegisterCommand(const Command& command);
const std::vector<Command>& Commands();

// Prepares the heap for loading the database at `path` (see HugePageHeap.cpp); only a matter of speed.
void ReserveHeapForLoading(const std::string& path);

// Loads `path`; on failure reports "The database failed to load!" with the diagnosis and returns null.
std::unique_ptr<ConferenceDB> Load(const std::string& path);
// Saves atomically; on failure reports it and returns kExitSave, else 0.
int Save(const ConferenceDB& db, const std::string& path);

// The arguments of a command without options, a "--" before them left out.
std::vector<std::string> Operands(const std::vector<std::string>& args);

// False, after saying so on standard error, when `out` is one of `inputs` (the same file, by device and inode or
// by canonical path, links followed): writing it would destroy what is being read.
bool OutputIsNotInput(const std::string& out, const std::vector<std::string>& inputs);

// Splits "--name value" pairs after `first` positional arguments. Returns false on an unknown option or a
// missing value. Everything after "--" is positional. `allowed` lists the accepted option names; flags (options without
// a value) go in `flags`.
struct Options {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> flags;
    const std::string* Get(const std::string& name) const;
    bool Has(const std::string& flag) const;
};
// A text from a database for the terminal (`json` false: control characters become spaces) or for a JSON string
// (escaped); bytes that are not UTF-8 become U+FFFD.
std::string Clean(std::string_view s, bool json);

bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                  const std::vector<std::string>& flagOptions, Options& out);

} // namespace tool

#define AGENDARIUM_CONCAT2(a, b) a##b
#define AGENDARIUM_CONCAT(a, b) AGENDARIUM_CONCAT2(a, b)
#define AGENDARIUM_COMMAND(...)                                                                                        \
    namespace {                                                                                                        \
    const bool AGENDARIUM_CONCAT(registered_, __LINE__) = ::tool::RegisterCommand(::tool::Command{__VA_ARGS__});      \
    }
