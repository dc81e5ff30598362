// The programme as a website for the synthetic conference L (12,000 talks, 3,000 sessions, 20 days), side by side
// in one run: the programme mapping it starts from, the iCalendar text of the whole programme, the export into a
// new folder, the export that replaces the previous site (it swaps the folders and then removes the old one), and
// the removal of a site alone, which the replacing export includes. Then the sizes.
//
// usage: bench_website [repetitions] [directory]
// Prints medians of wall time; works in `directory` (default: a new temporary one, removed after).
#include "ConferenceDB.h"
#include "SyntheticConference.h"
#include "exports/Programme.h"
#include "exports/ScheduleExport.h"
#include "exports/Website.h"
#include "exports/WebsiteFolder.h"

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_website: %s\n", what.c_str());
    std::exit(1);
}

bool Exists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string dir;
    if (argc > 2) {
        dir = argv[2];
    } else {
        char templ[] = "/tmp/bench_website-XXXXXX";
        if (!mkdtemp(templ))
            Fail("cannot create a temporary folder");
        dir = templ;
    }
    ConferenceDB db;
    GenerateSyntheticConference(db, SyntheticSizeL());
    db.m_Path = dir + "/conference.db";
    if (!db.SerializeFile(db.m_Path))
        Fail("cannot save " + db.m_Path);
    WebsiteOptions options;
    options.timeZone = "Europe/Berlin";
    options.now = 1300000000;
    const std::string site = dir + "/site", copy = dir + "/site-to-remove";
    WebsiteResult result;
    std::string error;
    auto exportSite = [&](const std::string& to) {
        if (!ExportWebsite(db, to, options, result, error))
            Fail(error);
    };
    auto removeIfThere = [](const std::string& path) {
        if (Exists(path) && !RemoveFolderTree(path))
            Fail("cannot remove " + path);
    };

    const double programme = bench::TimeMedian(reps, [&] { (void)BuildProgramme(db); });
    const double calendar = bench::TimeMedian(reps, [&] {
        ScheduleExportResult r;
        ScheduleExportOptions o;
        o.timeZone = options.timeZone;
        o.now = options.now;
        if (!ExportSchedule(db, ScheduleFormat::ICalendar, o, r, error))
            Fail(error);
    });
    const double fresh = bench::TimeMedian(
        reps, [&] { removeIfThere(site); }, [&] { exportSite(site); });
    const double replace = bench::TimeMedian(
        reps,
        [&] {
            if (!Exists(site))
                exportSite(site);
        },
        [&] { exportSite(site); });
    const double removal = bench::TimeMedian(
        reps,
        [&] {
            removeIfThere(copy);
            exportSite(copy);
        },
        [&] { removeIfThere(copy); });

    std::printf("conference L (%zu talks, %zu sessions, %zu people), %d repetitions, medians\n",
                db.m_Talks.GetEntryCount(), db.m_Sessions.GetEntryCount(), db.m_People.GetEntryCount(), reps);
    std::printf("  programme mapping alone            %8.1f ms\n", programme);
    std::printf("  iCalendar of the programme         %8.1f ms\n", calendar);
    std::printf("  website into a new folder          %8.1f ms\n", fresh);
    std::printf("  website replacing the previous one %8.1f ms\n", replace);
    std::printf("  removal of a site alone            %8.1f ms\n", removal);
    std::printf("  %zu pages, %zu files, %.1f MB; average file %.1f kB, largest page %.1f kB (%s), search index "
                "%.2f MB\n",
                result.pages, result.files, result.bytes / 1e6, result.bytes / 1e3 / result.files,
                result.largestPage / 1e3, result.largestPageName.c_str(), result.searchIndexBytes / 1e6);
    if (argc <= 2)
        RemoveFolderTree(dir);
    return 0;
}
