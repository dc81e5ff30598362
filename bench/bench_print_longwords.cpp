// The printed programme of a tiny conference whose one talk has a title without a space, of 100, 200, 400 and
// 1,000 KB: the booklet and the day grid rendered to a PDF in memory, offscreen. Prints the median wall time of
// each size and its ratio to the smallest, so that growth faster than linear shows as ratios above the sizes'.
//
// usage: bench_print_longwords [repetitions] [KB ...]      (defaults: 3 repetitions; 100 200 400 1000)
#include "ConferenceDB.h"
#include "ProgrammePdf.h"

#include "BenchTiming.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One day, one track, one paper session with one talk of the given title.
void Build(ConferenceDB& db, const std::string& title)
{
    PaperTalk talk(title, 540, 560);
    const index_t t = db.m_Talks.AddEntry(talk);
    PaperSession session("Session", 540, 600);
    session.m_Talks = {t};
    const index_t s = db.m_Sessions.AddEntry(session);
    Track track("Track", {s});
    const index_t tr = db.m_Tracks.AddEntry(track);
    WorkDay day(24, 10, 2011, {tr});
    db.m_Days.AddEntry(day);
}

// Letters that do not repeat in short cycles, as a pasted blob would not.
std::string Word(size_t bytes)
{
    std::string w;
    w.reserve(bytes);
    unsigned int x = 12345;
    while (w.size() < bytes) {
        x = x * 1103515245u + 12345u;
        w.push_back(static_cast<char>('a' + (x >> 16) % 26));
    }
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100, 200, 400, 1000};

    std::printf("%8s %12s %8s %8s %7s\n", "KB", "median ms", "x time", "x size", "pages");
    double first = 0;
    for (int kb : sizes) {
        ConferenceDB db;
        Build(db, Word(static_cast<size_t>(kb) * 1000));
        PdfResult result;
        const double ms = bench::TimeMedian(reps, [&] {
            std::string pdf, error;
            if (!RenderProgrammePdf(db, PdfOptions(), pdf, result, error)) {
                std::fprintf(stderr, "bench_print_longwords: %s\n", error.c_str());
                std::exit(1);
            }
        });
        if (first == 0)
            first = ms;
        std::printf("%8d %12.1f %8.2f %8.2f %7d\n", kb, ms, ms / first, double(kb) / sizes.front(), result.pages);
    }
    return 0;
}
