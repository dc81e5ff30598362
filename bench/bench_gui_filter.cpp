// Keystrokes in the filter field over 20,000 affiliations on the Affiliations tab, each timed from the key press
// until the list has painted, on an offscreen window. Side by side in the same run, the floors: a keystroke in
// the name field without a filter (one row of the list updated) and a full refill of the same rows.
//
// Measured: the focus on the filter field (which folds the texts), the first filter keystroke, keystrokes that narrow the rows shown ("1", "17",
// "173", each on its own), keystrokes that widen them (Backspace), the Backspace that empties the filter (every
// row shown again), and a keystroke in the name field while the filter "1" is set (rows updated, matched again).
//
// usage: QT_QPA_PLATFORM=offscreen bench_gui_filter [rows] [repetitions]
#include "AffiliationsBench.h"
#include "BenchTiming.h"
#include "EditorContext.h"
#include "QElemList.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 41;

    AffiliationsBench bench;
    if (!bench.Open(rows, true))
        return 1;
    EditorContext& ctx = *bench.ctx;
    QElemList* list = bench.list;
    QLineEdit* name = bench.name;
    auto* filter = list->findChild<QLineEdit*>(QStringLiteral("m_FilterEdit"));
    if (!filter)
        return 1;
    list->SetActiveIndex(static_cast<index_t>(rows / 2));
    QApplication::processEvents();

    auto timed = [&](std::vector<double>& into, const std::function<void()>& what) {
        const auto t0 = Clock::now();
        what();
        list->repaint();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    const char keys[] = "abcdefghij";

    // Floor: a keystroke in the name field, no filter.
    std::vector<double> unfiltered;
    name->setFocus();
    name->end(false);
    for (int i = 0; i < reps; ++i)
        timed(unfiltered, [&] { QTest::keyClick(name, keys[i % 10]); });

    // Filter keystrokes.
    std::vector<double> focus, first, narrow1, narrow17, narrow173, widen, empty, nameFiltered;
    // Coming to the field folds every text once (cached afterwards).
    timed(focus, [&] { filter->setFocus(); });
    timed(first, [&] { QTest::keyClick(filter, '1'); });
    QTest::keyClick(filter, Qt::Key_Backspace);
    for (int i = 0; i < reps; ++i) {
        timed(narrow1, [&] { QTest::keyClick(filter, '1'); });
        timed(narrow17, [&] { QTest::keyClick(filter, '7'); });
        timed(narrow173, [&] { QTest::keyClick(filter, '3'); });
        timed(widen, [&] { QTest::keyClick(filter, Qt::Key_Backspace); });
        timed(widen, [&] { QTest::keyClick(filter, Qt::Key_Backspace); });
        timed(empty, [&] { QTest::keyClick(filter, Qt::Key_Backspace); });
    }
    auto* rowsWidget = list->findChild<QListWidget*>(QStringLiteral("m_ElementListWidget"));
    filter->setText(QStringLiteral("173"));
    const int shown173 = rowsWidget->count();
    filter->setText(QStringLiteral("17"));
    const int shown17 = rowsWidget->count();
    filter->setText(QStringLiteral("1"));
    const int shown1 = rowsWidget->count();

    // A keystroke in the name field while the filter "1" is set.
    name->setFocus();
    name->end(false);
    for (int i = 0; i < reps; ++i)
        timed(nameFiltered, [&] { QTest::keyClick(name, keys[i % 10]); });
    filter->clear();

    // Floor: the same rows refilled from scratch.
    std::vector<double> refill;
    for (int i = 0; i < reps; ++i) {
        const std::vector<ElemListEntry> all = list->Rows();
        const index_t active = list->GetActiveIndex();
        timed(refill, [&] {
            const bool previous = ctx.StartEditBlocker();
            list->ElemUpdate({}, 0);
            list->ElemUpdate(all, active);
            ctx.EndEditBlocker(previous);
        });
    }

    std::printf("rows %d, repetitions %d (medians, ms, key press until the list has painted)\n", rows, reps);
    std::printf("floor: name keystroke, no filter          %8.2f\n", Median(unfiltered));
    std::printf("floor: full refill of all rows            %8.2f\n", Median(refill));
    std::printf("focus on the filter field (texts folded)  %8.2f  (one run)\n", focus.at(0));
    std::printf("filter: first keystroke                   %8.2f  (one run)\n", first.at(0));
    std::printf("filter: \"1\" (all rows -> %5d shown)     %8.2f\n", shown1, Median(narrow1));
    std::printf("filter: \"17\" (-> %5d shown)             %8.2f\n", shown17, Median(narrow17));
    std::printf("filter: \"173\" (-> %5d shown)            %8.2f\n", shown173, Median(narrow173));
    std::printf("filter: widening Backspace (17, 1)        %8.2f\n", Median(widen));
    std::printf("filter: Backspace to empty (all rows)     %8.2f\n", Median(empty));
    std::printf("name keystroke while filtered             %8.2f\n", Median(nameFiltered));
    return 0;
}
