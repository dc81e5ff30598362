// Series of small changes made without typing into a text field, in the main window with the synthetic conference
// L loaded (offscreen): 20 clicks on a session time's arrow, 20 wheel steps on it, 20 clicks on a check box, and
// 20 keys into a field of a window that is not the active one. For each series: the whole-database snapshots taken
// while it goes on and once the user pauses, the median time of one change, and the time of the one snapshot the
// pause costs (what every single change cost when each was a step of its own).
//
// usage: QT_QPA_PLATFORM=offscreen bench_smallchanges [series repetitions]
#include "BenchTiming.h"
#include "ConferenceDB.h"
#include "MainWindow.h"
#include "QElemList.h"
#include "SyntheticConference.h"
#include "UndoHistory.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::MsSince;

class BenchWindow final : public MainWindow
{
protected:
    std::unique_ptr<ConferenceDB> CreateDemoDB() override
    {
        auto db = std::make_unique<ConferenceDB>();
        GenerateSyntheticConference(*db, SyntheticSizeL());
        return db;
    }
};

void ClickUpArrow(QTimeEdit* time)
{
    QStyleOptionSpinBox opt;
    opt.initFrom(time);
    opt.subControls = QStyle::SC_All;
    opt.frame = true;
    const QRect up = time->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, time);
    QTest::mouseClick(time, Qt::LeftButton, {}, up.center());
}

void Wheel(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w, &wheel);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int clicks = 20;

    BenchWindow window;
    window.resize(1024, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.findChild<QPushButton*>(QStringLiteral("m_GenDemoButton"))->click();
    UndoHistory& history = window.History();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    auto* time = window.findChild<QTimeEdit*>(QStringLiteral("m_SessionStartTimeEdit"));
    auto* mail = window.findChild<QCheckBox*>(QStringLiteral("m_SessionChairMailCheckBox"));
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("m_ConfNameEdit"));
    auto* sessions = window.findChild<QElemList*>(QStringLiteral("m_SessionList"));
    if (!tabs || !time || !mail || !name || !sessions)
        return 1;
    // Each series on another session, at its start's minutes: twenty steps up never reach the end of the range.
    int next = 0;
    const auto anotherSession = [&] {
        const std::vector<ElemListEntry>& rows = sessions->Rows();
        sessions->SetActiveIndex(rows[static_cast<size_t>(next++ * 97) % rows.size()].m_Index);
        time->setCurrentSection(QDateTimeEdit::MinuteSection);
        if (time->time().minute() > 30)
            time->stepBy(-30);
    };

    struct Series
    {
        const char* what;
        const char* tab;
        std::function<void()> prepare;
        std::function<void()> change;
    };
    QWidget other;
    const Series series[] = {
        {"click on a session time's arrow", "m_tabSessions", anotherSession, [&] { ClickUpArrow(time); }},
        {"wheel step on a session time", "m_tabSessions", anotherSession, [&] { Wheel(time); }},
        {"click on a check box", "m_tabSessions", anotherSession,
         [&] { QTest::mouseClick(mail, Qt::LeftButton, {}, QPoint(8, mail->height() / 2)); }},
        {"key into a field of an inactive window", "m_tabGeneral",
         [&] {
             name->setFocus();
             other.show();
             other.activateWindow();
             if (!QTest::qWaitForWindowActive(&other))
                 std::fprintf(stderr, "bench_smallchanges: the other window did not become active\n");
         },
         [&] { QTest::keyClick(name, 'a'); }},
    };

    std::printf("conference L, series of %d changes, %d series each; medians\n", clicks, reps);
    for (const Series& s : series) {
        tabs->setCurrentWidget(tabs->findChild<QWidget*>(QString::fromLatin1(s.tab)));
        QApplication::processEvents();
        std::vector<double> change, pause, during, after;
        for (int r = 0; r < reps; ++r) {
            if (s.prepare)
                s.prepare();
            history.EndStep();
            const size_t before = history.SnapshotCount();
            for (int i = 0; i < clicks; ++i) {
                const auto t0 = Clock::now();
                s.change();
                change.push_back(MsSince(t0));
            }
            during.push_back(static_cast<double>(history.SnapshotCount() - before));
            const auto t0 = Clock::now();
            history.EndStep(); // what the pause does
            pause.push_back(MsSince(t0));
            after.push_back(static_cast<double>(history.SnapshotCount() - before));
        }
        std::printf("  %-40s %6.2f ms per change; snapshots: %.0f during the series, %.0f after the pause "
                    "(%.1f ms)\n",
                    s.what, Median(change), Median(during), Median(after), Median(pause));
    }
    other.hide();
    window.SetModifyState(false);
    return 0;
}
