// The Problems view in the main window: what it lists after Open, New and Generate Demo, its count in the tab
// title, the refresh after edits (once per pause, never inside the keystroke), and the jump a double-click asks for.

#include "ConferenceDB.h"
#include "MainWindow.h"
#include "ProblemsView.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"
#include "model/ProblemConference.h"
#include "schedule/ScheduleProblems.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

class TestProblemsView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openListsEveryProblem();
    void newAndDemoRefresh();
    void redTitleAndEmptyPage();
    void editsRefreshOncePerPause();
    void currentProblemStays();
    void doubleClickAsksForTheFirstEntry_data();
    void doubleClickAsksForTheFirstEntry();

private:
    ProblemsView* View() { return m_pWindow->findChild<ProblemsView*>(QStringLiteral("m_tabProblems")); }
    QTreeView* List() { return m_pWindow->findChild<QTreeView*>(QStringLiteral("m_ProblemsList")); }
    QString Title()
    {
        auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
        return tabs->tabText(tabs->indexOf(View()));
    }
    // "Severity | message" per row, as shown.
    QStringList Rows();
    void Click(const char* button);
    void OpenFixture();
    QModelIndex MessageCell(int row) { return List()->model()->index(row, 1); }

    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
    std::unique_ptr<QTemporaryDir> m_pDir;
    ProblemConference m_Fixture{};
};

void TestProblemsView::init()
{
    m_pPrompts = std::make_unique<ScriptedPrompts>();
    m_pWindow = std::make_unique<MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QVERIFY(View());
    QVERIFY(List());
}

void TestProblemsView::cleanup()
{
    if (m_pWindow)
        m_pWindow->SetModifyState(false);
    m_pWindow.reset();
    m_pPrompts.reset();
    m_pDir.reset();
}

QStringList TestProblemsView::Rows()
{
    QStringList rows;
    const QAbstractItemModel* m = List()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString() + " | " + m->index(r, 1).data().toString();
    return rows;
}

void TestProblemsView::Click(const char* button)
{
    auto* b = m_pWindow->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestProblemsView::OpenFixture()
{
    ConferenceDB db;
    m_Fixture = BuildProblemConference(db);
    const QString path = m_pDir->filePath("problems.db");
    QVERIFY(db.SerializeFile(path.toStdString()));
    m_pPrompts->AnswerOpenFile(path);
    Click("m_OpenButton");
    QCOMPARE(m_pWindow->GetFileName(), path);
}

void TestProblemsView::openListsEveryProblem()
{
    QCOMPARE(Title(), QStringLiteral("Problems (0)"));
    OpenFixture();
    QCOMPARE(Title(), QStringLiteral("Problems (15)")); // at once, not after the pause
    const QStringList rows = Rows();
    QCOMPARE(rows.size(), 15);
    const QString dash = QString::fromUtf8("\xE2\x80\x93");
    QCOMPARE(rows[1], "Error | Room B, Main Hall is booked twice on Mon October 24 2011: \"Examples I\" 09:30" + dash +
                          "11:00 and \"Panel\" 10:00" + dash + "11:00");
    QCOMPARE(rows[4], "Warning | Talk \"Early bird\" 08:45" + dash +
                          "09:15 lies outside its session \"Morning\" 09:00" + dash + "10:00");
    QCOMPARE(rows[14], QStringLiteral("Info | Bo Nomail (chair) has no e-mail address, so no permission mail can reach "
                                      "them"));
    QStringList severities;
    for (const QString& row : rows)
        severities << row.section(" | ", 0, 0);
    QCOMPARE(severities.count("Error"), 4);
    QCOMPARE(severities.count("Warning"), 9);
    QCOMPARE(severities.count("Info"), 2);
    QCOMPARE(List()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Severity"));
    QCOMPARE(List()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Problem"));
}

void TestProblemsView::newAndDemoRefresh()
{
    OpenFixture();
    Click("m_NewButton"); // unmodified: no question
    QCOMPARE(Title(), QStringLiteral("Problems (0)"));
    QCOMPARE(Rows(), QStringList());

    Click("m_GenDemoButton");
    const int demo = static_cast<int>(FindScheduleProblems(*m_pWindow->GetDB()).size());
    QVERIFY(demo > 0);
    QCOMPARE(View()->ProblemCount(), demo);
    QCOMPARE(Title(), QString("Problems (%1)").arg(demo));
}

// Errors turn the title red, from every tab; warnings alone do not. Without problems the page says so.
void TestProblemsView::redTitleAndEmptyPage()
{
    auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    auto* label = View()->findChild<QLabel*>(QStringLiteral("m_NoProblemsLabel"));
    QVERIFY(label);
    auto colour = [&] { return tabs->tabBar()->tabTextColor(tabs->indexOf(View())); };
    tabs->setCurrentWidget(View());
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("No problems found."));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    // Centred in the page, not only within a label at the top.
    QVERIFY(qAbs(label->geometry().center().y() - View()->rect().center().y()) <= 2);
    QVERIFY(!List()->isVisible());
    QVERIFY(!colour().isValid());

    OpenFixture();
    QCOMPARE(colour(), QColor(Qt::red));
    QVERIFY(List()->isVisible());
    QVERIFY(!label->isVisible());

    // Only warnings: a session on no track. The bar's own colour again.
    Click("m_NewButton");
    QCOMPARE(colour(), QColor());
    PaperSession s("Loose", 600, 660);
    m_pWindow->GetDB()->m_Sessions.AddEntry(s);
    View()->Refresh();
    QVERIFY(View()->ProblemCount() > 0);
    QCOMPARE(Rows().filter(QStringLiteral("Error |")), QStringList());
    QVERIFY(!colour().isValid());
    QVERIFY(List()->isVisible());
}

void TestProblemsView::editsRefreshOncePerPause()
{
    OpenFixture();
    QSignalSpy refreshed(View(), &ProblemsView::refreshed);
    EditorContext& ctx = m_pWindow->Context();

    // A change made in code under the edit blocker is a refill, not an edit: nothing is recomputed.
    bool previous = ctx.StartEditBlocker();
    ctx.conferenceDataChanged();
    ctx.EndEditBlocker(previous);
    QTest::qWait(2 * ProblemsView::kRefreshDelayMs);
    QCOMPARE(refreshed.count(), 0);

    // Mending the broken time, announced the way a tab announces each keystroke: the list stays as it is while
    // the edits come, and is recomputed once after they pause. A loaded machine may stall between two edits for
    // a whole delay, which is a pause too: each such stall may add one recomputation, nothing else may.
    m_pWindow->GetDB()->m_Sessions.GetEntryByIndex(m_Fixture.late)->m_End = 1440;
    const qint64 stall = ProblemsView::kRefreshDelayMs * 9 / 10; // coarse timers may fire a little early
    int stalls = 0;
    QElapsedTimer sinceEdit;
    for (int key = 0; key < 5; ++key) {
        if (key > 0 && sinceEdit.elapsed() >= stall)
            ++stalls;
        ctx.conferenceDataChanged();
        sinceEdit.start();
        if (stalls == 0)
            QCOMPARE(Title(), QStringLiteral("Problems (15)"));
        QTest::qWait(ProblemsView::kRefreshDelayMs / 5);
    }
    if (stalls == 0 && sinceEdit.elapsed() < stall)
        QCOMPARE(refreshed.count(), 0);
    QTRY_COMPARE(Title(), QStringLiteral("Problems (14)"));
    QTest::qWait(2 * ProblemsView::kRefreshDelayMs);
    QVERIFY2(refreshed.count() >= 1 && refreshed.count() <= 1 + stalls,
             qPrintable(QString("%1 recomputations, %2 stalls").arg(refreshed.count()).arg(stalls)));
    QVERIFY(!Rows().join('\n').contains("\"Late\""));

    // Typing in a field of the General tab is such an edit too.
    const qsizetype before = refreshed.count();
    auto* name = m_pWindow->findChild<QLineEdit*>(QStringLiteral("m_ConfNameEdit"));
    TypeText(name, QStringLiteral("Expo"));
    QCOMPARE(refreshed.count(), before);
    QTRY_COMPARE(refreshed.count(), before + 1);
}

void TestProblemsView::currentProblemStays()
{
    OpenFixture();
    const QString floating = QStringLiteral("Session \"Floating\" is in no track");
    QCOMPARE(MessageCell(12).data().toString(), floating);
    List()->setCurrentIndex(MessageCell(12));

    m_pWindow->GetDB()->m_Sessions.GetEntryByIndex(m_Fixture.late)->m_End = 1440;
    m_pWindow->Context().conferenceDataChanged();
    QTRY_COMPARE(View()->ProblemCount(), 14);
    QCOMPARE(List()->currentIndex().row(), 11);
    QCOMPARE(MessageCell(11).data().toString(), floating);
}

void TestProblemsView::doubleClickAsksForTheFirstEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("entry"); // which fixture entry; see below
    QTest::newRow("talks of a speaker") << 0 << "talks" << 0;
    QTest::newRow("sessions of a room") << 1 << "sessions" << 1;
    QTest::newRow("track on two days") << 5 << "tracks" << 2;
    QTest::newRow("poster") << 10 << "publications" << 3;
    QTest::newRow("person without address") << 14 << "people" << 4;
}

void TestProblemsView::doubleClickAsksForTheFirstEntry()
{
    QFETCH(int, row);
    QFETCH(QString, table);
    QFETCH(int, entry);
    OpenFixture();
    const index_t expected[] = {m_Fixture.early, m_Fixture.examples1, m_Fixture.evening, m_Fixture.posterZ,
                                m_Fixture.bo};
    QSignalSpy jumps(View(), &ProblemsView::jumpToEntry);
    m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"))->setCurrentWidget(View());
    List()->scrollTo(MessageCell(row));
    const QPoint at = List()->visualRect(MessageCell(row)).center();
    // As the window system delivers a double-click: a click, then the second press as a double-click.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(jumps.count(), 1);
    QCOMPARE(jumps[0][0].toString(), table);
    QCOMPARE(jumps[0][1].value<index_t>(), expected[entry]);
}

QTEST_MAIN(TestProblemsView)
#include "tst_ProblemsView.moc"
