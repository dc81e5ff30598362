// Undo in the main window on the synthetic conference L, offscreen. Side by side in one run:
// - a keystroke in the conference name field with the undo history listening, and the same keystroke with the
//   history's hook taken off (what typing cost before the history existed);
// - the end of a typing run (the one snapshot a run costs);
// - an undo and a redo, and for comparison the refresh of every tab alone (what Open does after loading);
// - the same for typing into a person's last name (a tab that writes the database directly) and into a room's name
//   (a tab that writes through batches);
// - the memory a typing step holds, and how many such steps the default budget keeps;
// - the check undo and redo make first for changes that reached the database without notice.
// The source builds against the history before and after its steps held batches, so that the two can be run
// side by side.
//
// usage: QT_QPA_PLATFORM=offscreen bench_undo [repetitions]
#include "BenchTiming.h"
#include "ConferenceDB.h"
#include "MainWindow.h"
#include "Prompts.h"
#include "SyntheticConference.h"
#include "UndoHistory.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using bench::Clock;
using bench::Median;
using bench::MsSince;

// The real prompts, except that the file to open is given.
class OpenThis final : public RealPrompts
{
public:
    explicit OpenThis(QString path) : m_Path(std::move(path)) { m_pPrevious = Install(this); }
    ~OpenThis() override { Install(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return m_Path; }

private:
    QString m_Path;
    Prompts* m_pPrevious = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("L.db"));
    {
        ConferenceDB db;
        GenerateSyntheticConference(db, SyntheticSizeL());
        if (!db.SerializeFile(path.toStdString()))
            return 1;
    }
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    {
        OpenThis prompts(path);
        window.findChild<QPushButton*>(QStringLiteral("m_OpenButton"))->click();
    }
    UndoHistory& history = window.History();
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("m_ConfNameEdit"));
    name->setFocus();
    name->end(false);
    QApplication::processEvents();

    std::vector<double> keyWith, keyWithout, endRun, undo, redo, refresh;
    const char keys[] = "abcdefghij";
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        QTest::keyClick(name, keys[i % 10]);
        keyWith.push_back(MsSince(t0));
    }
    for (int i = 0; i < reps; ++i) {
        QTest::keyClick(name, keys[i % 10]);
        const auto t0 = Clock::now();
        history.EndStep();
        endRun.push_back(MsSince(t0));
    }
    for (int i = 0; i < reps; ++i) {
        auto t0 = Clock::now();
        if (!history.Undo())
            return 1;
        undo.push_back(MsSince(t0));
        t0 = Clock::now();
        if (!history.Redo())
            return 1;
        redo.push_back(MsSince(t0));
    }
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        window.UpdateUI();
        refresh.push_back(MsSince(t0));
    }
    const size_t steps = history.UndoCount();
    const double mb = static_cast<double>(history.StoredBytes()) / 1e6;
    const double perStep = static_cast<double>(history.StoredBytes()) / static_cast<double>(std::max<size_t>(1, steps));

    // What undo, redo and save spend before they start: looking for a change made without a batch or notice
    // (NoteSaved does that and nothing else of weight).
    std::vector<double> guard;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        history.NoteSaved();
        guard.push_back(MsSince(t0));
    }

    // Typing steps in a field of another tab: the end of each, then an undo and a redo of each.
    struct FieldTimes
    {
        std::vector<double> end, undo, redo;
    };
    const auto typeInto = [&](const char* page, const char* field, FieldTimes& times) {
        window.findChild<QTabWidget*>(QStringLiteral("m_TabWidget"))
            ->setCurrentWidget(window.findChild<QWidget*>(QString::fromLatin1(page)));
        auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(field));
        QApplication::processEvents();
        if (!edit || !edit->isEnabled())
            return false;
        edit->setFocus();
        edit->end(false);
        for (int i = 0; i < reps; ++i) {
            QTest::keyClick(edit, keys[i % 10]);
            const auto t0 = Clock::now();
            history.EndStep();
            times.end.push_back(MsSince(t0));
        }
        for (int i = 0; i < reps; ++i) {
            auto t0 = Clock::now();
            if (!history.Undo())
                return false;
            times.undo.push_back(MsSince(t0));
            t0 = Clock::now();
            if (!history.Redo())
                return false;
            times.redo.push_back(MsSince(t0));
        }
        return true;
    };
    // A person's last name: the People tab writes the database itself and announces the change. A room's name:
    // the Rooms tab writes through batches.
    FieldTimes person, room;
    if (!typeInto("m_tabPeople", "m_PeopleLastnameEdit", person) || !typeInto("m_tabRooms", "m_RoomNameEdit", room))
        return 1;
    // Last: the history no longer hears the edits.
    window.Context().SetChangeHook(nullptr);
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        QTest::keyClick(name, keys[i % 10]);
        keyWithout.push_back(MsSince(t0));
    }

    const double with = Median(keyWith), without = Median(keyWithout);
    std::printf("conference L, %d repetitions, medians\n", reps);
    std::printf("  keystroke, history listening   %8.3f ms\n", with);
    std::printf("  keystroke, history unhooked    %8.3f ms   (ratio %.2f)\n", without, with / without);
    std::printf("  end of a typing run            %8.2f ms\n", Median(endRun));
    std::printf("  undo                           %8.2f ms\n", Median(undo));
    std::printf("  redo                           %8.2f ms\n", Median(redo));
    std::printf("  refresh of every tab alone     %8.2f ms\n", Median(refresh));
    std::printf("  check for unannounced changes   %8.2f ms\n", Median(guard));
    for (const auto& [what, times] : {std::pair<const char*, const FieldTimes&>{"person", person}, {"room", room}}) {
        std::printf("  end of a typing run, %-6s     %8.2f ms\n", what, Median(times.end));
        std::printf("  undo, %-6s                    %8.2f ms\n", what, Median(times.undo));
        std::printf("  redo, %-6s                    %8.2f ms\n", what, Median(times.redo));
    }
    std::printf("  %zu undo steps held in %.3f MB: %.0f bytes per typing step, %.0f steps in %zu MB\n", steps, mb,
                perStep, static_cast<double>(UndoHistory::kDefaultBudget) / perStep, UndoHistory::kDefaultBudget >> 20);
    window.SetModifyState(false);
    return 0;
}
