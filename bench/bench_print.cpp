// The printed programme of the synthetic conference L (12,000 talks, 3,000 sessions, 20 days), offscreen. Side by
// side in one run: the booklet (title, days, index) and the grid pages of one day, each rendered to a PDF in
// memory; the programme mapping they both start from is timed alone for comparison.
//
// usage: bench_print [repetitions] [directory]
// Prints medians of wall time; with a directory, also writes both PDFs there to look at.
#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "ProgrammePdf.h"
#include "SyntheticConference.h"
#include "exports/Programme.h"

#include "BenchTiming.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench_print: %s\n", what);
    std::exit(1);
}

PdfResult Render(const ConferenceDB& db, PdfLayout layout, size_t& bytes, const std::string& keep = std::string())
{
    PdfOptions options;
    options.layout = layout;
    std::string pdf, error;
    PdfResult result;
    if (!RenderProgrammePdf(db, options, pdf, result, error))
        Fail(error.c_str());
    bytes = pdf.size();
    if (!keep.empty() && !WriteFileAtomically(keep, pdf))
        Fail("cannot write the PDF");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    ConferenceDB db;
    GenerateSyntheticConference(db, SyntheticSizeL());
    // One day: the same conference with every other day taken out (its sessions then fall under no day).
    ConferenceDB oneDay;
    GenerateSyntheticConference(oneDay, SyntheticSizeL());
    while (oneDay.m_Days.GetEntryCount() > 1)
        oneDay.m_Days.RemoveEntry(oneDay.m_Days.GetEntryByPos(1)->GetIndex());

    size_t bytes = 0, gridBytes = 0;
    PdfResult booklet, grid;
    // Wall time, and the thread's CPU time beside it: the figure a busy machine disturbs least.
    std::vector<double> bookletCpu, gridCpu;
    auto cpu = [](std::vector<double>& into, const std::function<void()>& op) {
        return [&into, op] {
            const double t0 = bench::ThreadCpuMs();
            op();
            into.push_back(bench::ThreadCpuMs() - t0);
        };
    };
    const double programme = bench::TimeMedian(reps, [&] { (void)BuildProgramme(db); });
    const double bookletMs =
        bench::TimeMedian(reps, cpu(bookletCpu, [&] { booklet = Render(db, PdfLayout::Booklet, bytes); }));
    const double gridMs =
        bench::TimeMedian(reps, cpu(gridCpu, [&] { grid = Render(oneDay, PdfLayout::Grid, gridBytes); }));

    if (argc > 2) {
        const std::string dir = argv[2];
        Render(db, PdfLayout::Booklet, bytes, dir + "/booklet-L.pdf");
        Render(oneDay, PdfLayout::Grid, gridBytes, dir + "/grid-L.pdf");
    }
    int dayPages = 0;
    for (int p : grid.gridPagesPerDay)
        dayPages += p;
    std::printf("conference L (%zu talks, %zu sessions), %d repetitions, medians\n", db.m_Talks.GetEntryCount(),
                db.m_Sessions.GetEntryCount(), reps);
    std::printf("  programme mapping alone        %8.1f ms\n", programme);
    std::printf("  booklet                        %8.1f ms   CPU %8.1f ms   (%d pages, %.1f MB)\n", bookletMs,
                bench::Median(bookletCpu), booklet.pages, bytes / 1e6);
    std::printf("  grid of one day                %8.1f ms   CPU %8.1f ms   (%d pages, %.1f MB)\n", gridMs,
                bench::Median(gridCpu), dayPages, gridBytes / 1e6);
    return 0;
}
