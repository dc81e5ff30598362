// A keystroke in the Talks tab's title field on a large conference (12,000 talks), from the key event until the
// window has repainted, offscreen. In the same run it times the parts: building the rows with their reference
// counts (the model side), the whole list refresh without the key event and without painting, and a repaint of
// the unchanged window (the floor of any keystroke).
//
// usage: bench_talkstab [repetitions]
// Prints the median milliseconds of each and the ratio keystroke / rows.

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "SyntheticConference.h"
#include "tabs/TalksTab.h"

#include "BenchTiming.h"

#include "BenchEditorHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::Median;
using bench::TimeMedian;
using bench::Clock;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    BenchEditorHost host;
    GenerateSyntheticConference(*host.db, SyntheticSizeL());
    QWidget window;
    window.resize(1200, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    EditorContext ctx(host, &window);
    auto* tab = new TalksTab(ctx, tabs);
    window.show();
    ctx.UpdateAllTabs();
    QApplication::processEvents();

    // A paper talk, as typing there also refreshes the paper counts.
    const ConferenceDB& db = *host.db;
    index_t talk = 0;
    for (const Talk* t : db.m_Talks.Entries())
        if (dynamic_cast<const PaperTalk*>(t)) {
            talk = t->GetIndex();
            break;
        }
    ctx.UpdateTalksUI(talk);
    QLineEdit* title = tab->findChild<QLineEdit*>(QStringLiteral("m_TalkTitleEdit"));
    title->setFocus();
    title->end(false);
    QApplication::processEvents();

    int key = 0;
    const double keystroke = TimeMedian(reps, [&] {
        // Alternate typing and erasing, so the row moves little and the title stays the same length.
        const bool erase = key++ % 2;
        QKeyEvent press(QEvent::KeyPress, erase ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier,
                        erase ? QString() : QStringLiteral("x"));
        QApplication::sendEvent(title, &press);
        window.repaint();
    });
    const double rows = TimeMedian(reps, [&] {
        const std::vector<unsigned int> counts = db.GetTalkReferenceCounts();
        std::vector<std::string> texts;
        texts.reserve(counts.size());
        for (const Talk* t : db.m_Talks.Entries())
            texts.push_back(TalkToString(t, &db));
    });
    const double refresh = TimeMedian(reps, [&] { tab->UpdateTalksUI(talk); });
    const double repaint = TimeMedian(reps, [&] { window.repaint(); });

    std::printf("talks %zu, %d repetitions (median ms)\n", db.m_Talks.GetEntryCount(), reps);
    std::printf("keystroke to repaint  %8.2f\n", keystroke);
    std::printf("rows with counts      %8.2f\n", rows);
    std::printf("list refresh alone    %8.2f\n", refresh);
    std::printf("repaint alone         %8.2f\n", repaint);
    std::printf("keystroke / rows      %8.1f\n", keystroke / rows);
    ctx.ClearOperations();
    return 0;
}
