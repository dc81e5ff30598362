// Typing into an entry's own field rewrites only that entry's row instead of rebuilding thousands. What the user
// sees must be exactly what a full rebuild shows: the same rows in the same order (equal texts in table order),
// the same bold rows, count label and current entry. Each case types until the edited row ties with its
// neighbours, where a careless placement would put it on the wrong side of an equal text.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "QElemList.h"
#include "TabTestHost.h"
#include "tabs/AffiliationsTab.h"
#include "tabs/PeopleTab.h"
#include "tabs/PublicationsTab.h"
#include "tabs/TalksTab.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// What a user sees of a list, and the rows it holds for the tab.
struct Shown
{
    QStringList texts, referenced;
    QString count, current;
    int currentRow = -1;
    QList<index_t> indices;
    QList<unsigned int> counts;
    bool operator==(const Shown&) const = default;
};

Shown Look(ElemListDriver& list)
{
    Shown s{list.Texts(), list.Referenced(), list.CountLabel(), list.Current(), list.CurrentRow(), {}, {}};
    for (const ElemListEntry& e : list.List()->Rows()) {
        s.indices << e.m_Index;
        s.counts << e.m_ReferenceCount;
    }
    return s;
}

char* toString(const Shown& s)
{
    QStringList rows;
    for (qsizetype i = 0; i < s.texts.size(); ++i)
        rows << QStringLiteral("%1#%2").arg(s.texts[i]).arg(i < s.indices.size() ? s.indices[i] : 0);
    return QTest::toString(QStringLiteral("[%1] count %2 current %3 (row %4) referenced [%5]")
                               .arg(rows.join(QStringLiteral(", ")), s.count, s.current)
                               .arg(s.currentRow)
                               .arg(s.referenced.join(QStringLiteral(", "))));
}

// Three entries of each table whose middle one (by table position) becomes equal to the other two when the
// user types one more letter; the first of them is referenced.
std::unique_ptr<ConferenceDB> Tied()
{
    auto db = std::make_unique<ConferenceDB>();
    for (const char* name : {"Gamma", "Gamm", "Gamma", "Alpha"}) {
        Affiliation a(name, "");
        db->m_Affiliations.AddEntry(a);
    }
    for (const char* first : {"Ann", "An", "Ann", "Zoe"}) {
        SciPerson p(first, "", "Smith", "", "", "", "", {1});
        db->m_People.AddEntry(p);
    }
    for (const char* title : {"Paper B", "Paper ", "Paper B", "Abstracts"}) {
        Paper p(title, "", "", "", "", {1});
        db->m_Publications.AddEntry(p);
    }
    for (const char* title : {"Keynote", "Keynot", "Keynote", "Opening"}) {
        InvitedTalk t(title, 0, 0, "");
        db->m_Talks.AddEntry(t);
    }
    PaperSession s("Session", 0, 0);
    s.m_Talks = {1};
    db->m_Sessions.AddEntry(s);
    return db;
}

} // namespace

using FullRebuild = std::function<void(EditorContext&, index_t)>;
Q_DECLARE_METATYPE(FullRebuild)

class TestKeystrokeRows : public QObject
{
    Q_OBJECT

private slots:
    void keystrokeEqualsFullRebuild_data();
    void keystrokeEqualsFullRebuild();
};

void TestKeystrokeRows::keystrokeEqualsFullRebuild_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<FullRebuild>("rebuild");

    // Entry 2 is edited each time; after the keys it reads like entries 1 and 3 and belongs between them.
    QTest::newRow("affiliation") << "m_tabAffiliations" << "m_AffList" << "m_AffNameEdit" << "a" << 2
                                 << FullRebuild([](EditorContext& c, index_t i) { c.UpdateAffUI(i); });
    QTest::newRow("person") << "m_tabPeople" << "m_PeopleList" << "m_PeopleFirstnameEdit" << "n" << 1
                            << FullRebuild([](EditorContext& c, index_t i) { c.UpdatePeopleUI(i); });
    QTest::newRow("publication") << "m_tabPublications" << "m_PublicationList" << "m_PublicationTitleEdit" << "B"
                                 << 2 << FullRebuild([](EditorContext& c, index_t i) { c.UpdatePublicationUI(i); });
    QTest::newRow("talk") << "m_tabTalks" << "m_TalkList" << "m_TalkTitleEdit" << "e" << 1
                          << FullRebuild([](EditorContext& c, index_t i) { c.UpdateTalksUI(i); });
}

void TestKeystrokeRows::keystrokeEqualsFullRebuild()
{
    QFETCH(QString, page);
    QFETCH(QString, list);
    QFETCH(QString, edit);
    QFETCH(QString, keys);
    QFETCH(int, rowAfter);
    QFETCH(FullRebuild, rebuild);

    TabTestHost host;
    new AffiliationsTab(host.Ctx(), host.Tabs());
    new PeopleTab(host.Ctx(), host.Tabs());
    new PublicationsTab(host.Ctx(), host.Tabs());
    new TalksTab(host.Ctx(), host.Tabs());
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    host.SetDB(Tied());

    QWidget* tab = host.Tabs()->findChild<QWidget*>(page);
    QVERIFY(tab);
    host.Tabs()->setCurrentWidget(tab);
    ElemListDriver rows(tab, list.toLatin1().constData());
    rows.SelectIndex(2);
    auto* field = tab->findChild<QLineEdit*>(edit);
    QVERIFY(field);
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, keys);

    const Shown typed = Look(rows);
    QCOMPARE(typed.indices.value(rowAfter), index_t(2));
    QCOMPARE(typed.currentRow, rowAfter);
    QCOMPARE(typed.texts.value(rowAfter - 1), typed.texts.value(rowAfter));
    QCOMPARE(typed.texts.value(rowAfter + 1), typed.texts.value(rowAfter));

    rebuild(host.Ctx(), 2);
    QCOMPARE(Look(rows), typed);
    // And a list built from nothing, as after Open.
    rows.List()->Clear();
    rebuild(host.Ctx(), 2);
    QCOMPARE(Look(rows), typed);
}

QTEST_MAIN(TestKeystrokeRows)
#include "tst_keystrokerows.moc"
