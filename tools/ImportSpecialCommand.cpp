// import-special: the editor's "Special Import" of author, paper and poster lists, without a desktop.
#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "ToolCommand.h"
#include "imports/SpecialImport.h"

#include <cstdio>

namespace {

constexpr int kExitInput = 65; // EX_DATAERR: an input file that cannot be read or holds an unusable author ID

int ImportSpecial(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--authors", "--papers", "--posters", "-o"}, {}, opt) || opt.positional.size() != 1)
        return tool::kExitUsage;
    const std::string& path = opt.positional[0];
    if (const std::string* out = opt.Get("-o")) {
        std::vector<std::string> inputs{path};
        for (const char* option : {"--authors", "--papers", "--posters"})
            if (const std::string* file = opt.Get(option))
                inputs.push_back(*file);
        if (!tool::OutputIsNotInput(*out, inputs))
            return tool::kExitUsage;
    }
    auto db = tool::Load(path);
    if (!db)
        return tool::kExitLoad;

    // A file that is not given imports nothing; one that is given but cannot be read stops everything, so that a
    // mistyped name is not taken for an empty list.
    std::string texts[3];
    const char* options[3] = {"--authors", "--papers", "--posters"};
    for (int k = 0; k < 3; ++k) {
        const std::string* file = opt.Get(options[k]);
        if (file && !ReadWholeFile(*file, texts[k])) {
            std::fprintf(stderr, "cannot read %s\n", file->c_str());
            return kExitInput;
        }
    }
    const SpecialImportCounts added = SpecialImport(*db, texts[0], texts[1], texts[2]);
    // An ID that int cannot hold would have been read as another number: nothing is written then.
    if (!added.outOfRange.empty()) {
        for (const std::string& line : added.outOfRange)
            std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr, "Nothing was imported.\n");
        return kExitInput;
    }
    std::printf("added: %u affiliations, %u people, %u papers, %u posters\n", added.affiliations, added.people,
                added.papers, added.posters);
    if (added.longerAuthorLines != 0 || added.undefinedIds != 0)
        std::printf("skipped: %lu author lines with more fields than the shortest; %lu author IDs not defined\n",
                    added.longerAuthorLines, added.undefinedIds);
    for (const std::string& line : added.duplicateIds)
        std::printf("duplicate: %s\n", line.c_str());
    const std::string* out = opt.Get("-o");
    return tool::Save(*db, out ? *out : path);
}

} // namespace

AGENDARIUM_COMMAND("import-special", "import-special DB [--authors A.csv] [--papers P.csv] [--posters Q.csv] [-o OUT]",
                   "    Adds the authors (ID, first, middle, last name, affiliations...), papers and posters (title,\n"
                   "    abstract, author IDs..., one last value that is not an author) of fixed-layout CSV files,\n"
                   "    reusing equal entries, and prints what was added, what was skipped (author lines with more\n"
                   "    fields than the shortest, author IDs no author line defines) and author IDs defined twice. A\n"
                   "    file not given imports nothing. Saves to OUT, or in place. Exits 65 when a given file cannot\n"
                   "    be read or an author ID is beyond the range of int (nothing is then written).\n",
                   50, ImportSpecial)
