// The editor context on its own: the edit blocker nests, the modified state follows it, and a refresh of a tab
// that does not exist yet does nothing.

#include "EditorContext.h"

#include <QTest>
#include <QWidget>

namespace {
struct FakeHost final : EditorHost
{
    virtual ~FakeHost() = default;

    ConferenceDB* GetDB() const override { return nullptr; }
    QString GetFileName() const override { return QStringLiteral("/data/conf.db"); }
    bool SaveCheck(const QString& what) override
    {
        asked << what;
        return answer;
    }
    bool saveDB() override { return ++saves, answer; }
    void UpdateUI() override { ++updates; }

    QStringList asked;
    bool answer = true;
    int saves = 0;
    int updates = 0;
};
} // namespace

class TestEditorContext : public QObject
{
    Q_OBJECT

private slots:
    void blockerNestsAndGuardsModifiedState();
    void tabOperations();
    void allTabsInOrderAndRecording();
};

void TestEditorContext::blockerNestsAndGuardsModifiedState()
{
    FakeHost host;
    QWidget window;
    window.setWindowTitle(QStringLiteral("T [*]"));
    EditorContext ctx(host, &window);

    bool outer = ctx.StartEditBlocker();
    QCOMPARE(outer, false);
    bool inner = ctx.StartEditBlocker();
    QCOMPARE(inner, true);
    ctx.conferenceDataChanged();
    ctx.EndEditBlocker(inner);
    QVERIFY(ctx.IsEditBlocked()); // still inside the outer refill
    ctx.conferenceDataChanged();
    QVERIFY(!window.isWindowModified());
    ctx.EndEditBlocker(outer);
    QVERIFY(!ctx.IsEditBlocked());

    // A user edit after the refill marks the window modified.
    ctx.conferenceDataChanged();
    QVERIFY(window.isWindowModified());
    QVERIFY(ctx.IsModified());
    ctx.SetModifyState(false);
    QVERIFY(!window.isWindowModified());

    // The host's commands are reached through the context.
    host.answer = false;
    QVERIFY(!ctx.SaveCheck(QStringLiteral("deploying")));
    QCOMPARE(host.asked, QStringList{"deploying"});
    ctx.UpdateUI();
    QCOMPARE(host.updates, 1);
    QCOMPARE(ctx.GetFileName(), QStringLiteral("/data/conf.db"));
}

void TestEditorContext::tabOperations()
{
    FakeHost host;
    QWidget window;
    EditorContext ctx(host, &window);

    // Nothing registered: every refresh is a no-op.
    ctx.UpdatePeopleUI(3);
    ctx.UpdateTalksUIEdits();
    ctx.UpdateRoomsUI();

    QList<index_t> people;
    int edits = 0;
    ctx.Operations().UpdatePeopleUI = [&](index_t a) { people << a; };
    ctx.Operations().UpdateTalksUIEdits = [&] { ++edits; };
    ctx.UpdatePeopleUI(3);
    ctx.UpdatePeopleUI(0);
    ctx.UpdateTalksUIEdits();
    ctx.UpdateAffUI(1); // still missing
    QCOMPARE(people, (QList<index_t>{3, 0}));
    QCOMPARE(edits, 1);

    ctx.ClearOperations();
    ctx.UpdatePeopleUI(5);
    QCOMPARE(people.size(), 2);
}

void TestEditorContext::allTabsInOrderAndRecording()
{
    FakeHost host;
    QWidget window;
    EditorContext ctx(host, &window);
    QStringList order; // what the tabs were asked to do
    QStringList calls; // what the recorder saw
    ctx.SetRecorder([&](const QString& c) { calls << c; });
    auto& ops = ctx.Operations();
    ops.UpdateGeneralUI = [&] { order << "General"; };
    ops.UpdateAffUI = [&](index_t a) { order << QStringLiteral("Aff %1").arg(a); };
    // A refresh that refreshes another tab in turn: only the outermost call is recorded.
    ops.UpdatePeopleUI = [&](index_t a) {
        order << QStringLiteral("People %1").arg(a);
        ctx.UpdateSessionsUI(7);
    };
    ops.UpdatePublicationUI = [&] { order << "Publications"; };
    ops.UpdateTalksUI = [&](index_t a) { order << QStringLiteral("Talks %1").arg(a); };
    ops.UpdateBuildingsUI = [&](index_t a) { order << QStringLiteral("Buildings %1").arg(a); };
    ops.UpdateRoomsUI = [&] { order << "Rooms"; };
    ops.UpdateSessionsUI = [&](index_t a) { order << QStringLiteral("Sessions %1").arg(a); };
    ops.UpdateTracksUI = [&](index_t a) { order << QStringLiteral("Tracks %1").arg(a); };
    ops.UpdateDaysUI = [&](index_t a) { order << QStringLiteral("Days %1").arg(a); };

    ctx.UpdateAllTabs();
    QCOMPARE(order, QStringList({"General", "Aff 0", "People 0", "Sessions 7", "Publications", "Talks 0",
                                 "Buildings 0", "Rooms", "Sessions 0", "Tracks 0", "Days 0"}));
    QCOMPARE(calls, QStringList{"UpdateAllTabs()"});

    calls.clear();
    ctx.UpdatePeopleUI(4);
    ctx.UpdateRoomsUI();
    ctx.conferenceDataChanged();
    ctx.UpdateUI();
    ctx.UpdateDayTrackList(); // not registered: recorded all the same, since the tab asked for it
    QCOMPARE(calls, QStringList({"UpdatePeopleUI(4)", "UpdateRoomsUI()", "conferenceDataChanged()", "UpdateUI()",
                                 "UpdateDayTrackList()"}));
}

QTEST_MAIN(TestEditorContext)
#include "tst_editorcontext.moc"
