// A keystroke in a name field with 20,000 entries in the list: the Affiliations tab writes the name into the
// entry, rebuilds its rows and the list repaints. Timed from the key press until the list has painted, on an
// offscreen window. In the same run it times the same update done as a full refill of the list (emptied, then
// filled), which is what every keystroke cost before rows were updated in place.
//
// usage: QT_QPA_PLATFORM=offscreen bench_gui_keystroke [rows] [repetitions]
#include "AffiliationsBench.h"
#include "BenchTiming.h"
#include "EditorContext.h"
#include "QElemList.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using bench::Median;
using bench::Clock;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 41;

    AffiliationsBench bench;
    if (!bench.Open(rows, false))
        return 1;
    EditorContext& ctx = *bench.ctx;
    QElemList* list = bench.list;
    QLineEdit* name = bench.name;
    name->setFocus();
    name->end(false);
    QApplication::processEvents();

    std::vector<double> keystroke, refill;
    const char keys[] = "abcdefghij";
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        QTest::keyClick(name, keys[i % 10]);
        list->repaint();
        keystroke.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // The refills come last: each one leaves the list as if built afresh.
    for (int i = 0; i < reps; ++i) {
        const std::vector<ElemListEntry> shown = list->Rows();
        const index_t active = list->GetActiveIndex();
        const auto t0 = Clock::now();
        const bool previous = ctx.StartEditBlocker();
        list->ElemUpdate({}, 0);
        list->ElemUpdate(shown, active);
        ctx.EndEditBlocker(previous);
        list->repaint();
        refill.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double k = Median(keystroke), r = Median(refill);
    std::printf("rows %d, repetitions %d\nkeystroke until painted: median %.2f ms\nfull refill of the same rows: "
                "median %.2f ms\nratio refill / keystroke: %.1f\n",
                rows, reps, k, r, r / k);
    return 0;
}
