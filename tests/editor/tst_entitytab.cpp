// The tab base on its own: refreshes asked for while the page is hidden run when it is shown (the last request, in
// the order the tab declared them), a visible page refreshes at once, the edit blocker held by EditBlock nests, and
// a list marks the database modified before or after the tab's slot as the tab says.

#include "ElemListDriver.h"
#include "QElemList.h"
#include "TabTestHost.h"
#include "tabs/EntityTab.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

namespace {
// A tab with a list and two deferred refreshes that write into `log`: "rows(n)" and "chair".
class ProbeTab : public EntityTab
{
public:
    ProbeTab(EditorContext& ctx, QTabWidget* tabs, QStringList& log)
        : EntityTab(ctx, tabs), m_Log(log),
          rows(*this, [this](index_t active) { m_Log << QStringLiteral("rows(%1)").arg(active); }),
          chair(*this, [this](index_t) { m_Log << QStringLiteral("chair"); })
    {
        setWindowTitle(QStringLiteral("Probe"));
        auto* layout = new QHBoxLayout(this);
        splitter = new QSplitter(this);
        layout->addWidget(splitter);
        list = new QElemList(splitter, false, true, false);
        list->setObjectName(QStringLiteral("m_ProbeList"));
        splitter->addWidget(list);
        splitter->addWidget(new QWidget(splitter));
        Place(tabs, splitter, 2, 3);
    }

    void Connect(ListMarks marks)
    {
        ConnectList<ProbeTab>(list, {.add = &ProbeTab::Added, .remove = &ProbeTab::Removed}, marks);
    }
    void RunWaiting() { RunDeferredRefreshes(); }
    EditorContext& Ctx() { return m_Ctx; }

    void Added() { m_Log << QStringLiteral("add"); }
    void Removed(index_t index) { m_Log << QStringLiteral("remove(%1)").arg(index); }

    QStringList& m_Log;
    DeferredRefresh rows;
    DeferredRefresh chair;
    QSplitter* splitter = nullptr;
    QElemList* list = nullptr;
};

struct Fixture
{
    Fixture()
    {
        tab = new ProbeTab(host.Ctx(), host.Tabs(), host.calls);
        other = new QWidget;
        host.Tabs()->addTab(other, QStringLiteral("Other"));
        host.Window()->show();
    }
    void Hide() { host.Tabs()->setCurrentWidget(other); }
    void Show() { host.Tabs()->setCurrentWidget(tab); }

    TabTestHost host;
    ProbeTab* tab = nullptr;
    QWidget* other = nullptr;
};
} // namespace

class TestEntityTab : public QObject
{
    Q_OBJECT

private slots:
    void hiddenPageRunsTheLastRequestsWhenShown();
    void visibleRequestRunsNowAndForgetDropsAKeptOne();
    void editBlockNestsAndEndsWithItsScope();
    void listMarksModifiedInTheGivenOrder_data();
    void listMarksModifiedInTheGivenOrder();
};

void TestEntityTab::hiddenPageRunsTheLastRequestsWhenShown()
{
    Fixture f;
    f.Hide();
    QVERIFY(!f.tab->isVisible());
    f.host.calls.clear();

    // Asked for in the other order than declared; the rows twice.
    QVERIFY(f.tab->chair.Defer());
    QVERIFY(f.tab->rows.Defer(3));
    QVERIFY(f.tab->rows.Defer(5));
    QVERIFY(f.tab->rows.IsPending());
    QCOMPARE(f.tab->rows.PendingActive(), index_t(5));
    QVERIFY(f.host.calls.isEmpty());

    f.Show();
    QCOMPARE(f.host.calls, (QStringList{"rows(5)", "chair"}));
    QVERIFY(!f.tab->rows.IsPending());
    QVERIFY(!f.tab->chair.IsPending());

    // Shown again with nothing asked for meanwhile: nothing runs.
    f.host.calls.clear();
    f.Hide();
    f.Show();
    QVERIFY(f.host.calls.isEmpty());

    // A hidden page may run what waits at once (a refresh that needs the rows first does so).
    f.Hide();
    QVERIFY(f.tab->rows.Defer(7));
    f.tab->RunWaiting();
    QCOMPARE(f.host.calls, QStringList{"rows(7)"});
    f.Show();
    QCOMPARE(f.host.calls, QStringList{"rows(7)"});
}

void TestEntityTab::visibleRequestRunsNowAndForgetDropsAKeptOne()
{
    Fixture f;
    f.Hide();
    f.host.calls.clear();
    QVERIFY(f.tab->rows.Defer(4));
    QVERIFY(f.tab->chair.Defer());
    // A refill that shows what the kept chair request would show.
    f.tab->chair.Forget();
    f.Show();
    QCOMPARE(f.host.calls, QStringList{"rows(4)"});

    // Visible: the caller refreshes now and nothing is kept.
    f.host.calls.clear();
    QVERIFY(!f.tab->rows.Defer(9));
    QVERIFY(!f.tab->rows.IsPending());
    f.Hide();
    f.Show();
    QVERIFY(f.host.calls.isEmpty());
}

void TestEntityTab::editBlockNestsAndEndsWithItsScope()
{
    Fixture f;
    EditorContext& ctx = f.tab->Ctx();
    QVERIFY(!ctx.IsEditBlocked());
    {
        EditBlock outer(ctx);
        {
            EditBlock inner(ctx);
            ctx.conferenceDataChanged();
        }
        QVERIFY(ctx.IsEditBlocked()); // the inner block ended inside the outer refill
        ctx.conferenceDataChanged();
        QVERIFY(!ctx.IsModified());
    }
    QVERIFY(!ctx.IsEditBlocked());
    ctx.conferenceDataChanged();
    QVERIFY(ctx.IsModified());
}

void TestEntityTab::listMarksModifiedInTheGivenOrder_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<QStringList>("onAdd");
    QTest::addColumn<QStringList>("onDelete");

    using M = EntityTab::ListMarks;
    const QString mark = QStringLiteral("conferenceDataChanged()");
    QTest::newRow("none") << int(M::None) << QStringList{"add"} << QStringList{"remove(2)"};
    QTest::newRow("remove") << int(M::Remove) << QStringList{"add"} << QStringList{"remove(2)", mark};
    QTest::newRow("add and remove") << int(M::AddRemove) << QStringList{"add", mark} << QStringList{"remove(2)", mark};
    QTest::newRow("add, remove first") << int(M::AddRemoveFirst) << QStringList{"add", mark}
                                       << QStringList{mark, "remove(2)"};
}

void TestEntityTab::listMarksModifiedInTheGivenOrder()
{
    QFETCH(int, marks);
    QFETCH(QStringList, onAdd);
    QFETCH(QStringList, onDelete);

    Fixture f;
    f.tab->Connect(static_cast<EntityTab::ListMarks>(marks));
    f.tab->list->ElemUpdate({{"a", 1, 0}, {"b", 2, 0}}, 2);
    ElemListDriver list(f.tab, "m_ProbeList");
    f.host.calls.clear();

    list.Click(ElemListDriver::Add);
    QCOMPARE(f.host.calls, onAdd);
    f.host.calls.clear();
    list.Click(ElemListDriver::Delete);
    QCOMPARE(f.host.calls, onDelete);
}

QTEST_MAIN(TestEntityTab)
#include "tst_entitytab.moc"
