// A keystroke in a name field of the whole editor window with the synthetic conference L loaded (20,000
// affiliations, 20,000 people, 15,000 publications, 12,000 talks, 3,000 sessions): the tab writes the field into
// the entry, runs every refresh its change calls for (other tabs included, hidden ones deferred as they are in
// use), and the list repaints. Timed from the key press until the list has painted, on an offscreen window of
// 1024 x 720.
// Side by side in the same run, the floor: the same key pressed into a line edit that no tab listens to, followed
// by the same repaint of the same list.
//
// usage: QT_QPA_PLATFORM=offscreen bench_gui_window [repetitions] [only this tab, e.g. People]
#include "ConferenceDB.h"
#include "MainWindow.h"
#include "QElemList.h"
#include "SyntheticConference.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::Clock;
using bench::ThreadCpuMs;

// "Generate Demo" installs the synthetic conference instead of the demo.
class BenchWindow final : public MainWindow
{
protected:
    std::unique_ptr<ConferenceDB> CreateDemoDB() override
    {
        auto db = std::make_unique<ConferenceDB>();
        GenerateSyntheticConference(*db, SyntheticSizeL());
        // As many affiliations as people, the rest from the history of the society and unreferenced.
        for (unsigned int i = db->m_Affiliations.GetEntryCount(); i < 20000; ++i) {
            Affiliation a("Institute " + std::to_string(i * 7919 % 20000), "Street " + std::to_string(i));
            db->m_Affiliations.AddEntry(a);
        }
        return db;
    }
};

struct Field
{
    const char* tab;
    const char* list;
    const char* edit;
};

struct Times
{
    std::vector<double> wall, cpu;
};

// Times `reps` keystrokes into `target` with `list` repainted after each. Painting offscreen happens in this
// thread, so its CPU time is the figure that a busy machine disturbs least.
Times TimeKeys(QLineEdit* target, QElemList* list, int reps)
{
    Times t;
    const char keys[] = "abcdefghij";
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuMs();
        QTest::keyClick(target, keys[i % 10]);
        list->repaint();
        t.cpu.push_back(ThreadCpuMs() - c0);
        t.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::atoi(argv[1]) : 41;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    BenchWindow window;
    window.resize(1024, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.findChild<QPushButton*>(QStringLiteral("m_GenDemoButton"))->click();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));

    // A line edit outside every tab's connections, for the floor.
    QLineEdit idle(&window);
    idle.setGeometry(0, 0, 10, 10);
    idle.show();

    std::printf("synthetic conference L, %d keystrokes each; medians until the list has painted; x floor of the CPU times\n", reps);
    const Field fields[] = {
        {"m_tabAffiliations", "m_AffList", "m_AffNameEdit"},
        {"m_tabPeople", "m_PeopleList", "m_PeopleLastnameEdit"},
        {"m_tabPublications", "m_PublicationList", "m_PublicationTitleEdit"},
        {"m_tabTalks", "m_TalkList", "m_TalkTitleEdit"},
        {"m_tabSessions", "m_SessionList", "m_SessionTitleEdit"},
    };
    for (const Field& f : fields) {
        if (!only.isEmpty() && QLatin1String(f.tab + 5) != only)
            continue;
        auto* page = tabs->findChild<QWidget*>(QString::fromLatin1(f.tab));
        auto* list = page ? page->findChild<QElemList*>(QString::fromLatin1(f.list)) : nullptr;
        auto* edit = page ? page->findChild<QLineEdit*>(QString::fromLatin1(f.edit)) : nullptr;
        if (!list || !edit) {
            std::fprintf(stderr, "bench_gui_window: %s not found\n", f.tab);
            return 1;
        }
        tabs->setCurrentWidget(page);
        QApplication::processEvents();
        // An entry in the middle of the list, so that its row has neighbours on both sides.
        const std::vector<ElemListEntry>& rows = list->Rows();
        list->SetActiveIndex(rows[rows.size() / 2].m_Index);
        QApplication::processEvents();
        edit->setFocus();
        edit->end(false);
        const Times k = TimeKeys(edit, list, reps);
        const Times floor = TimeKeys(&idle, list, reps);
        std::printf("  %-13s %6zu rows  keystroke %6.2f ms (CPU %6.2f)   floor %5.2f ms (CPU %5.2f)   x%.1f floor\n",
                    f.tab + 5, rows.size(), Median(k.wall), Median(k.cpu), Median(floor.wall), Median(floor.cpu),
                    Median(k.cpu) / Median(floor.cpu));
    }
    return 0;
}
