// The Schedule tab of the whole editor window on a large synthetic conference (3,000 sessions over 5 days and 40
// rooms, 12,000 talks): switching the day until the grid has repainted, one mouse move of a drag until it has
// repainted, and dropping a block (the model change, the refreshes of the other tabs, the rebuilt day) until it
// has repainted. Every repaint is the whole viewport, painted synchronously (an upper bound of what the view's
// own partial updates paint). The first step of a drag on a day is timed apart: the blocks' cached pictures are
// drawn when the loop is first idle after the day appeared. The Problems view's debounced recomputation is not part of
// the drop; the work the event loop does after it (the undo step's snapshot) is timed on its own. Medians, against the
// limits.
//
// usage: QT_QPA_PLATFORM=offscreen bench_gui_schedule [repetitions] [width height]
#include "ConferenceDB.h"
#include "MainWindow.h"
#include "SyntheticConference.h"
#include "schedule/ScheduleView.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::MsSince;

SyntheticSize ScheduleSize()
{
    SyntheticSize size = SyntheticSizeL();
    size.name = "L, 5 days, 40 rooms";
    size.days = 5;
    size.rooms = 40;
    size.buildings = 8;
    return size;
}

class BenchWindow final : public MainWindow
{
protected:
    std::unique_ptr<ConferenceDB> CreateDemoDB() override
    {
        auto db = std::make_unique<ConferenceDB>();
        GenerateSyntheticConference(*db, ScheduleSize());
        return db;
    }
};

// A block whose centre is well inside the viewport, away from the sticky headers.
ScheduleBlockItem* BlockInView(ScheduleView* view)
{
    const QRect inner = view->viewport()->rect().adjusted(120, 120, -120, -120);
    for (ScheduleBlockItem* item : view->Scene()->Blocks())
        if (inner.contains(view->ViewportPointOf(item->sceneBoundingRect().center())) &&
            item->sceneBoundingRect().height() > 40)
            return item;
    return nullptr;
}

void Report(const char* what, const std::vector<double>& ms, double limit)
{
    const double m = Median(ms);
    std::printf("%-34s median %7.2f ms  (limit %4.0f ms, %5.2f of it, %zu runs)\n", what, m, limit, m / limit,
                ms.size());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::atoi(argv[1]) : 41;
    const int width = argc > 3 ? std::atoi(argv[2]) : 1600;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1000;

    BenchWindow window;
    window.resize(width, height);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.findChild<QPushButton*>(QStringLiteral("m_GenDemoButton"))->click();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    tabs->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("m_tabSchedule")));
    QApplication::processEvents();
    auto* view = window.findChild<ScheduleView*>(QStringLiteral("m_ScheduleView"));
    auto* bar = window.findChild<QTabBar*>(QStringLiteral("m_ScheduleDayBar"));
    QWidget* vp = view->viewport();
    std::printf("conference %s: %zu sessions, %zu talks, %zu rooms, %d days; viewport %dx%d\n", ScheduleSize().name,
                window.GetDB()->m_Sessions.GetEntryCount(), window.GetDB()->m_Talks.GetEntryCount(),
                window.GetDB()->m_Rooms.GetEntryCount(), bar->count(), vp->width(), vp->height());

    // Day switch: the bar's current tab changes, the day is laid out and its items built, the view repaints.
    std::vector<double> daySwitch, afterSwitch;
    size_t blocks = 0;
    for (int i = 0; i < reps; ++i) {
        const int next = (bar->currentIndex() + 1) % bar->count();
        const auto t0 = Clock::now();
        bar->setCurrentIndex(next);
        vp->repaint();
        daySwitch.push_back(MsSince(t0));
        blocks = std::max(blocks, view->Scene()->Blocks().size());
        const auto t1 = Clock::now();
        QApplication::processEvents();
        afterSwitch.push_back(MsSince(t1));
    }

    // The first step of a drag on a freshly shown day also draws the cached pictures of the blocks in view.
    std::vector<double> firstStep;
    for (int i = 0; i < reps; ++i) {
        bar->setCurrentIndex((bar->currentIndex() + 1) % bar->count());
        vp->repaint();
        // The user's hand reaches a block after the event loop has been idle.
        QApplication::processEvents();
        ScheduleBlockItem* block = BlockInView(view);
        if (!block)
            return 2;
        const QPoint at = view->ViewportPointOf(block->sceneBoundingRect().center());
        QTest::mousePress(vp, Qt::LeftButton, {}, at);
        const auto t0 = Clock::now();
        QTest::mouseMove(vp, at + QPoint(0, 20));
        vp->repaint();
        firstStep.push_back(MsSince(t0));
        QTest::mouseMove(vp, at);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at); // back where it was: no change
        QApplication::processEvents();
    }

    // Drag steps: one block pressed and moved down and up by 5 minutes at a time.
    std::vector<double> dragStep;
    ScheduleBlockItem* item = BlockInView(view);
    if (!item)
        return 2;
    const QPoint press = view->ViewportPointOf(item->sceneBoundingRect().center());
    QTest::mousePress(vp, Qt::LeftButton, {}, press);
    QTest::mouseMove(vp, press + QPoint(0, 20));
    QApplication::processEvents();
    const int step = 8; // 5 minutes at zoom 1
    for (int i = 0; i < reps * 4; ++i) {
        const QPoint at = press + QPoint((i % 7) * 3, 20 + step * ((i % 8) < 4 ? i % 8 : 8 - i % 8));
        const auto t0 = Clock::now();
        QTest::mouseMove(vp, at);
        vp->repaint();
        dragStep.push_back(MsSince(t0));
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, press);
    QApplication::processEvents();

    // Drops: a block dragged 10 minutes down and released; then the same back up.
    std::vector<double> drop, afterDrop;
    for (int i = 0; i < reps; ++i) {
        item = BlockInView(view);
        if (!item)
            return 3;
        const QPoint from = view->ViewportPointOf(item->sceneBoundingRect().center());
        const QPoint to = from + QPoint(0, (i % 2 ? -2 : 2) * step);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, from + (to - from) / 2 + QPoint(0, i % 2 ? -6 : 6));
        QTest::mouseMove(vp, to);
        const auto t0 = Clock::now();
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        vp->repaint();
        drop.push_back(MsSince(t0));
        const auto t1 = Clock::now();
        QApplication::processEvents();
        afterDrop.push_back(MsSince(t1));
    }

    std::printf("largest day: %zu blocks\n", blocks);
    Report("day switch to repainted grid", daySwitch, 50);
    std::printf("%-34s median %7.2f ms  (the cached pictures drawn; not part of the switch)\n",
                "event loop after the day switch", Median(afterSwitch));
    Report("drag step to repaint", dragStep, 16);
    Report("first drag step on a day", firstStep, 16);
    Report("drop to repaint", drop, 30);
    std::printf("%-34s median %7.2f ms  (not part of the drop's limit)\n", "event loop after the drop (undo step)",
                Median(afterDrop));
    window.SetModifyState(false);
    return 0;
}
