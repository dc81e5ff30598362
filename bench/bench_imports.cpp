// The imports at the sizes a large conference or a careless file brings: the special import's author list, a
// HotCRP authors export, and a tab's CSV import of millions of short rows (read, select, split, and add each new
// name and address once, as the Affiliations tab does). Each run prints the median of its repetitions; run it
// under /usr/bin/time -v for the peak memory of one repetition.
//
// usage: bench_imports --write-special DIR AUTHORS    writes DIR/authors.csv and DIR/papers.csv
//        bench_imports --write-hotcrp FILE PAPERS      writes a HotCRP authors export (three authors a paper)
//        bench_imports --write-rows FILE ROWS          writes short "name,address" rows
//        bench_imports --write-commas FILE MEGABYTES [hotcrp|cmt]
//                                                      writes that many commas; after the system's header and the
//                                                      start of an accepted row when a system is named
//        bench_imports special DIR [REPEAT]
//        bench_imports hotcrp FILE [REPEAT]
//        bench_imports cmt FILE [REPEAT]
//        bench_imports rows FILE [REPEAT]
#include "AtomicFile.h"
#include "CSFParser.h"
#include "ConferenceDB.h"
#include "imports/SpecialImport.h"
#include "imports/SubmissionImport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Names that repeat as in a real list: a few thousand institutions, people of the same name at several.
std::string PlaceName(unsigned long i)
{
    return "University of Place " + std::to_string(i % 3000);
}

bool WriteSpecial(const std::string& dir, unsigned long authors)
{
    std::string a, p;
    for (unsigned long i = 1; i <= authors; ++i)
        a += std::to_string(i) + ",First" + std::to_string(i % 5000) + ",,Last" + std::to_string(i) + "," +
             PlaceName(i) + "\n";
    for (unsigned long i = 1; i + 2 <= authors; i += 3)
        p += "Paper " + std::to_string(i) + ",Abstract of " + std::to_string(i) + "," + std::to_string(i) + "," +
             std::to_string(i + 1) + "," + std::to_string(i + 2) + ",0\n";
    return WriteFileAtomically(dir + "/authors.csv", a) && WriteFileAtomically(dir + "/papers.csv", p);
}

bool WriteHotCrp(const std::string& file, unsigned long papers)
{
    std::string t = "paper,title,given_name,family_name,email,affiliation,orcid,country,iscontact\n";
    for (unsigned long i = 1; i <= papers; ++i)
        for (int k = 0; k < 3; ++k) {
            const unsigned long person = (i * 3 + static_cast<unsigned long>(k)) % (papers * 2);
            t += std::to_string(i) + ",\"On Problem " + std::to_string(i) + ", Revisited\",Given" +
                 std::to_string(person) + ",Family" + std::to_string(person) + ",p" + std::to_string(person) +
                 "@example.org,\"" + PlaceName(person) + "\",,GB," + (k == 0 ? "1" : "0") + "\n";
        }
    return WriteFileAtomically(file, t);
}

bool WriteRows(const std::string& file, unsigned long rows)
{
    std::string t;
    t.reserve(rows * 12);
    for (unsigned long i = 0; i < rows; ++i)
        t += "N" + std::to_string(i % 100000) + ",A" + std::to_string(i % 7) + "\n";
    return WriteFileAtomically(file, t);
}

template <typename F> double Median(int repeat, F run)
{
    std::vector<double> seconds;
    for (int r = 0; r < repeat; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

int Special(const std::string& dir, int repeat)
{
    std::string authors, papers;
    if (!ReadWholeFile(dir + "/authors.csv", authors) || !ReadWholeFile(dir + "/papers.csv", papers))
        return 1;
    size_t people = 0;
    const double s = Median(repeat, [&] {
        ConferenceDB db;
        SpecialImport(db, authors, papers, std::string());
        people = db.m_People.GetEntryCount();
    });
    std::printf("special import: %zu people, median %.3f s of %d\n", people, s, repeat);
    return 0;
}

bool WriteCommas(const std::string& file, double megabytes, const std::string& system)
{
    std::string t;
    if (system == "hotcrp")
        t = "paper,title,given_name,family_name\n1,Title,Ann,Lee";
    else if (system == "cmt")
        t = "Paper ID,Paper Title,Authors,Status\n1,Title,Ann Lee,Accept";
    else if (!system.empty())
        return false;
    t.append(static_cast<size_t>(megabytes * 1e6), ',');
    t += "\n";
    return WriteFileAtomically(file, t);
}

// HotCRP's authors export or a CMT export, read and applied; a refusal is printed (its peak memory counts too).
int Submissions(const std::string& system, const std::string& file, int repeat)
{
    size_t works = 0;
    std::string error;
    const double s = Median(repeat, [&] {
        SubmissionFile f;
        SubmissionBatch batch;
        error.clear();
        if (!LoadSubmissionFile(file, f, error))
            std::exit(1);
        if (!(system == "cmt" ? ReadCmt(f, batch, error) : ReadHotCrp(f, nullptr, batch, error)))
            return;
        ConferenceDB db;
        ApplySubmissions(db, batch);
        works = db.m_Publications.GetEntryCount();
    });
    if (!error.empty())
        std::printf("%s import refused: %s\n", system.c_str(), error.c_str());
    std::printf("%s import: %zu papers, median %.3f s of %d\n", system.c_str(), works, s, repeat);
    return 0;
}

int Rows(const std::string& file, int repeat)
{
    size_t added = 0;
    const double s = Median(repeat, [&] {
        ConferenceDB db;
        CSFParser parser(file, 0, false);
        parser.SetRecordSizeToMax();
        std::set<std::pair<std::string, std::string>> existing;
        for (unsigned long i = 0; i < parser.GetRecordCount(); ++i) {
            const CSFParser::Record& r = parser.GetRecord(i);
            Affiliation a(r[0], r.size() > 1 ? r[1] : std::string());
            if (existing.count({a.m_Name, a.m_Address}))
                continue;
            if (db.m_Affiliations.AddEntry(a) != 0)
                existing.emplace(a.m_Name, a.m_Address);
        }
        added = db.m_Affiliations.GetEntryCount();
    });
    std::printf("csv rows import: %zu affiliations, median %.3f s of %d\n", added, s, repeat);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && mode == "--write-special")
        return WriteSpecial(argv[2], std::strtoul(argv[3], nullptr, 10)) ? 0 : 1;
    if (argc == 4 && mode == "--write-hotcrp")
        return WriteHotCrp(argv[2], std::strtoul(argv[3], nullptr, 10)) ? 0 : 1;
    if (argc == 4 && mode == "--write-rows")
        return WriteRows(argv[2], std::strtoul(argv[3], nullptr, 10)) ? 0 : 1;
    if ((argc == 4 || argc == 5) && mode == "--write-commas")
        return WriteCommas(argv[2], std::atof(argv[3]), argc == 5 ? argv[4] : "") ? 0 : 1;
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (argc >= 3 && mode == "special")
        return Special(argv[2], repeat);
    if (argc >= 3 && (mode == "hotcrp" || mode == "cmt"))
        return Submissions(mode, argv[2], repeat);
    if (argc >= 3 && mode == "rows")
        return Rows(argv[2], repeat);
    std::fprintf(stderr, "usage: see the head of bench_imports.cpp\n");
    return 64;
}
