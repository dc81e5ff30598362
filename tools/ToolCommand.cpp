/*
 * Keeps the command table and supplies the steps that commands share: reading arguments, loading
 * and saving a database, guarding inputs against being overwritten, and escaping text for output.
 * The table fills through RegisterCommand and is read through Commands, both reaching the one
 * vector behind Registry. Failures in loading, saving and the output check are reported on
 * standard error here, so a caller only has to act on the result. ParseOptions fills an Options,
 * which Get and Has then search.
 */
#include "ToolCommand.h"

#include "ConferenceDB.h"
#include "DatabaseBackup.h"
#include "DatabaseDiagnosis.h"
#include "imports/TextTools.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace tool {

namespace {
// The vector is a local static, built on the first call. Commands register while namespace-scope
// constants in other units are initialized, in no fixed order between units, so a plain global
// here might not be constructed yet.
std::vector<Command>& Registry()
{
    static std::vector<Command> commands;
    return commands;
}
} // namespace

bool RegisterCommand(const Command& command)
{
    auto& all = Registry();
    // Inserting at the upper bound keeps the table sorted by order without a later sort. Equal
    // orders stay in registration order: with 10, 10, 20 present, a new 10 lands just before the
    // 20.
    all.insert(std::upper_bound(all.begin(), all.end(), command,
                                [](const Command& a, const Command& b) { return a.order < b.order; }),
               command);
    // The result is constant; it gives AGENDARIUM_COMMAND a value to initialize its constant with,
    // which is what makes the call run before main.
    return true;
}

const std::vector<Command>& Commands()
{
    return Registry();
}

std::unique_ptr<ConferenceDB> Load(const std::string& path)
{
    ReserveHeapForLoading(path);
    auto db = std::make_unique<ConferenceDB>(path);
    if (db->m_bOK)
        return db;
    db.reset(); // the diagnosis reads the file again; do not hold it twice
    std::string why = DiagnoseDatabaseFile(path);
    std::fprintf(stderr, "The database failed to load!\n%s\n", why.empty() ? "cause unknown" : why.c_str());
    const std::string backup = FindDatabaseBackup(path);
    if (!backup.empty())
        std::fprintf(stderr, "%s\n\"agendarium recover %s\" puts it back.\n", DescribeDatabaseBackup(backup).c_str(),
                     path.c_str());
    return nullptr;
}

int Save(const ConferenceDB& db, const std::string& path)
{
    std::string why;
    if (db.SerializeFile(path, why))
        return 0;
    std::fprintf(stderr, "The database failed to save!\n%s\n", why.c_str());
    return kExitSave;
}

namespace {

// The canonical path of `path`, or of its folder joined with its name when the file does not exist yet.
std::string CanonicalPath(const std::string& path)
{
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf))
        return buf;
    const size_t slash = path.find_last_of('/');
    // With "out.db" the folder is ".", with "/out.db" it is "/", and with "a/out.db" it is "a".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (!::realpath(dir.c_str(), buf))
        return {};
    return std::string(buf) + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace

// Only the first "--" is removed, wherever it stands, so "-- a --" yields "a" and "--".
std::vector<std::string> Operands(const std::vector<std::string>& args)
{
    std::vector<std::string> operands = args;
    if (auto dashes = std::find(operands.begin(), operands.end(), "--"); dashes != operands.end())
        operands.erase(dashes);
    return operands;
}

bool OutputIsNotInput(const std::string& out, const std::vector<std::string>& inputs)
{
    struct stat o
    {
    };
    const bool outExists = ::stat(out.c_str(), &o) == 0;
    const std::string outPath = CanonicalPath(out);
    for (const std::string& in : inputs) {
        struct stat i
        {
        };
        // Device and inode catch hard links, whose canonical paths differ. The path comparison
        // also works when the files do not exist yet; an empty path means it could not be resolved
        // and must not count as a match.
        const bool same = (outExists && ::stat(in.c_str(), &i) == 0 && i.st_dev == o.st_dev && i.st_ino == o.st_ino) ||
                          (!outPath.empty() && CanonicalPath(in) == outPath);
        if (same) {
            std::fprintf(stderr,
                         "%s is the input file %s; writing it would destroy what is read. Choose another "
                         "output file.\n",
                         out.c_str(), in.c_str());
            return false;
        }
    }
    return true;
}

// Searches backwards, so the last of repeated options wins. The pointer refers into values and is
// good only until that vector changes; null means the option was not given.
const std::string* Options::Get(const std::string& name) const
{
    for (auto it = values.rbegin(); it != values.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

bool Options::Has(const std::string& flag) const
{
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// Appends to out without clearing it, and on failure leaves there whatever was parsed before the
// bad argument. Option names are compared with their dashes included. A lone "-" is positional.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                  const std::vector<std::string>& flagOptions, Options& out)
{
    auto in = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnd && a == "--") {
            optionsEnd = true; // file names may begin with a dash after it
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            if (in(flagOptions, a)) {
                out.flags.push_back(a);
            } else if (in(valueOptions, a) && i + 1 < args.size()) {
                // The next argument is taken as the value whatever it looks like, even "--" or
                // another option's name; the extra increment keeps it from being parsed again.
                out.values.emplace_back(a, args[i + 1]);
                ++i;
            } else {
                return false;
            }
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

// Texts come from the database file and may hold anything. A JSON string gets escapes for quotes, backslashes
// and control characters; the one-line form is OneLineText. Bytes that are not UTF-8 become U+FFFD in both.
std::string Clean(std::string_view s, bool json)
{
    if (!json)
        return OneLineText(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            unsigned int cp;
            const size_t n = DecodeUtf8(s, i, cp);
            if (n == 0)
                out += "\xEF\xBF\xBD";
            else
                out.append(s.substr(i, n));
            // An undecodable byte is replaced and skipped alone, so the loop always advances and
            // decoding resumes at the very next byte.
            i += n ? n : 1;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

} // namespace tool
