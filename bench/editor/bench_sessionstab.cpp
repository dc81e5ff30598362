// The Sessions tab on a size-L conference (3,000 sessions, 12,000 talks, 20,000 people), offscreen: the time
// from the user's action until the window has repainted, for selecting a session, typing in its title, and the
// refreshes the People tab asks for while a person's name is typed (session rows and chair choices).
//
// usage: bench_sessionstab [repetitions]
// Prints the median and the maximum milliseconds of each action.
#include "ConferenceDB.h"
#include "EditorContext.h"
#include "QElemList.h"
#include "SyntheticConference.h"
#include "tabs/SessionsTab.h"

#include "BenchEditorHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Stats
{
    double median;
    double max;
};

Stats Measure(int reps, const std::function<void(int)>& action, QWidget& window)
{
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        action(i);
        window.repaint();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.back()};
}

void Print(const char* what, Stats s)
{
    std::printf("%-58s median %7.2f ms   max %7.2f ms\n", what, s.median, s.max);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    BenchEditorHost host;
    GenerateSyntheticConference(*host.db, SyntheticSizeL());
    QWidget window;
    window.resize(1200, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    window.setWindowTitle(QStringLiteral("Sessions [*]"));
    EditorContext ctx(host, &window);
    auto* tab = new SessionsTab(ctx, tabs);
    auto* other = new QWidget(tabs); // stands for the People tab the user types in
    tabs->addTab(other, QStringLiteral("People"));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    ctx.UpdateAllTabs();
    app.processEvents();

    std::printf("%zu sessions, %zu talks, %zu people, %d repetitions\n", host.db->m_Sessions.GetEntryCount(),
                host.db->m_Talks.GetEntryCount(), host.db->m_People.GetEntryCount(), reps);

    auto* list = tab->findChild<QElemList*>(QStringLiteral("m_SessionList"))->findChild<QListWidget*>();
    auto* title = tab->findChild<QLineEdit*>(QStringLiteral("m_SessionTitleEdit"));
    const int rows = list->count();

    Print("select a session (another row each time)",
          Measure(
              reps, [&](int i) { list->setCurrentRow((i * 97 + 13) % rows); }, window));
    Print("  of which: the chair choices refilled, same people",
          Measure(
              reps, [&](int) { ctx.SessionsFillChairCB(); }, window));
    Print("  of which: the session rows rebuilt, same session",
          Measure(
              reps,
              [&](int) {
                  ctx.UpdateSessionsUI(
                      list->count() ? tab->findChild<QElemList*>(QStringLiteral("m_SessionList"))->GetActiveIndex()
                                    : 0);
              },
              window));
    title->setFocus();
    title->end(false);
    Print("type one character in the session's title",
          Measure(
              reps, [&](int i) { QTest::keyClick(title, static_cast<char>('a' + i % 26)); }, window));

    // What the People tab asks of this tab on every keystroke in a person's name.
    SciPerson* person = host.db->m_People.GetEntryByPos(host.db->m_People.GetEntryCount() / 2);
    const auto personKeystroke = [&](int i) {
        person->m_LastName.push_back(static_cast<char>('a' + i % 26));
        ctx.UpdateSessionsUI(0);
        ctx.SessionsFillChairCB();
    };
    Print("person's name typed, Sessions tab visible", Measure(reps, personKeystroke, window));
    tabs->setCurrentWidget(other);
    app.processEvents();
    Print("person's name typed, People tab in front", Measure(reps, personKeystroke, window));
    return 0;
}
