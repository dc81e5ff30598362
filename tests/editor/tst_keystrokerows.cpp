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
#include "tabs/SessionsTab.h"
#include "tabs/TalksTab.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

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
    // A session that sorts before the tied ones and that the filter of the filtered cases hides.
    for (const char* title : {"Keynote", "Keynot", "Keynote", "Break"}) {
        PaperSession s(title, 0, 0);
        if (db->m_Sessions.GetEntryCount() == 0)
            s.m_Talks = {1};
        db->m_Sessions.AddEntry(s);
    }
    Track t("Main", {1});
    db->m_Tracks.AddEntry(t);
    return db;
}

// The end of a session, as stored.
int EndOf(const ConferenceDB& db, index_t session)
{
    const Session* s = db.m_Sessions.GetEntryByIndex(session);
    return s ? s->m_End : -1;
}

} // namespace

using FullRebuild = std::function<void(EditorContext&, index_t)>;
Q_DECLARE_METATYPE(FullRebuild)
// What happens elsewhere between two keystrokes.
using Interference = std::function<void(TabTestHost&)>;
Q_DECLARE_METATYPE(Interference)

class TestKeystrokeRows : public QObject
{
    Q_OBJECT

private slots:
    void keystrokeEqualsFullRebuild_data();
    void keystrokeEqualsFullRebuild();
    void talkKeystrokeWidensTheSessionShown_data();
    void talkKeystrokeWidensTheSessionShown();
};

void TestKeystrokeRows::keystrokeEqualsFullRebuild_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<FullRebuild>("rebuild");
    QTest::addColumn<QString>("filter");

    // Entry 2 is edited each time; after the keys it reads like entries 1 and 3 and belongs between them.
    QTest::newRow("affiliation") << "m_tabAffiliations"
                                 << "m_AffList"
                                 << "m_AffNameEdit"
                                 << "a" << 2 << FullRebuild([](EditorContext& c, index_t i) { c.UpdateAffUI(i); })
                                 << QString();
    QTest::newRow("person") << "m_tabPeople"
                            << "m_PeopleList"
                            << "m_PeopleFirstnameEdit"
                            << "n" << 1 << FullRebuild([](EditorContext& c, index_t i) { c.UpdatePeopleUI(i); })
                            << QString();
    QTest::newRow("publication") << "m_tabPublications"
                                 << "m_PublicationList"
                                 << "m_PublicationTitleEdit"
                                 << "B" << 2
                                 << FullRebuild([](EditorContext& c, index_t i) { c.UpdatePublicationUI(i); })
                                 << QString();
    QTest::newRow("talk") << "m_tabTalks"
                          << "m_TalkList"
                          << "m_TalkTitleEdit"
                          << "e" << 1 << FullRebuild([](EditorContext& c, index_t i) { c.UpdateTalksUI(i); })
                          << QString();
    QTest::newRow("talk, filtered") << "m_tabTalks"
                                    << "m_TalkList"
                                    << "m_TalkTitleEdit"
                                    << "e" << 1 << FullRebuild([](EditorContext& c, index_t i) { c.UpdateTalksUI(i); })
                                    << "keynot";
    const auto sessions = FullRebuild([](EditorContext& c, index_t i) { c.UpdateSessionsUI(i); });
    QTest::newRow("session") << "m_tabSessions"
                             << "m_SessionList"
                             << "m_SessionTitleEdit"
                             << "e" << 2 << sessions << QString();
    // "Break" stays in the rows but not on screen: rows and widget rows no longer share positions.
    QTest::newRow("session, filtered") << "m_tabSessions"
                                       << "m_SessionList"
                                       << "m_SessionTitleEdit"
                                       << "e" << 1 << sessions << "keynot";
}

void TestKeystrokeRows::keystrokeEqualsFullRebuild()
{
    QFETCH(QString, page);
    QFETCH(QString, list);
    QFETCH(QString, edit);
    QFETCH(QString, keys);
    QFETCH(int, rowAfter);
    QFETCH(FullRebuild, rebuild);
    QFETCH(QString, filter);

    TabTestHost host;
    new AffiliationsTab(host.Ctx(), host.Tabs());
    new PeopleTab(host.Ctx(), host.Tabs());
    new PublicationsTab(host.Ctx(), host.Tabs());
    new TalksTab(host.Ctx(), host.Tabs());
    new SessionsTab(host.Ctx(), host.Tabs());
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    host.SetDB(Tied());

    QWidget* tab = host.Tabs()->findChild<QWidget*>(page);
    QVERIFY(tab);
    host.Tabs()->setCurrentWidget(tab);
    ElemListDriver rows(tab, list.toLatin1().constData());
    rows.SelectIndex(2);
    // The filter matches the edited entry before and after the keys.
    rows.List()->SetFilterText(filter);
    QCOMPARE(rows.ActiveIndex(), index_t(2));
    auto* field = tab->findChild<QLineEdit*>(edit);
    QVERIFY(field);
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, keys);

    const Shown typed = Look(rows);
    QCOMPARE(rows.ActiveIndex(), index_t(2));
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

// Each keystroke in a talk widens the session that the Sessions list shows as current to cover its talks. Behind
// the Talks tab that list may not have caught up with the requests made of it; the session widened must be the
// one it shows when its page is shown: the session last asked for, else its first row (by the bytes of the text,
// equal texts in table order; with a filter, the first row the filter shows).
void TestKeystrokeRows::talkKeystrokeWidensTheSessionShown_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Interference>("between");
    QTest::addColumn<QList<int>>("widened");
    QTest::addColumn<int>("shown");

    const Interference none = [](TabTestHost&) {};
    QTest::newRow("first row") << QString() << none << QList<int>{3} << 3;
    QTest::newRow("asked for while hidden")
        << QString() << Interference([](TabTestHost& host) { host.Ctx().UpdateSessionsUI(4); }) << QList<int>{3, 4}
        << 3;
    QTest::newRow("renamed while hidden") << QString() << Interference([](TabTestHost& host) {
        host.GetDB()->m_Sessions.GetEntryByIndex(1)->m_Title = "Alpha";
        host.Ctx().UpdateSessionsUI(0);
    }) << QList<int>{1, 3} << 1;
    QTest::newRow("first row the filter shows") << "zeta" << none << QList<int>{1} << 1;
}

void TestKeystrokeRows::talkKeystrokeWidensTheSessionShown()
{
    QFETCH(QString, filter);
    QFETCH(Interference, between);
    QFETCH(QList<int>, widened);
    QFETCH(int, shown);

    // Every session holds the one talk, 9:00 to 10:00, and lasts from 00:00 to 00:00 itself.
    auto db = std::make_unique<ConferenceDB>();
    InvitedTalk talk("Talk", 540, 600, "");
    db->m_Talks.AddEntry(talk);
    for (const char* title : {"Zeta", "beta", "Beta", "Beta"}) {
        PaperSession s(title, 0, 0);
        s.m_Talks = {1};
        db->m_Sessions.AddEntry(s);
    }

    TabTestHost host;
    new TalksTab(host.Ctx(), host.Tabs());
    new SessionsTab(host.Ctx(), host.Tabs());
    QWidget* talks = host.Tabs()->findChild<QWidget*>(QStringLiteral("m_tabTalks"));
    QWidget* sessions = host.Tabs()->findChild<QWidget*>(QStringLiteral("m_tabSessions"));
    QVERIFY(talks && sessions);
    host.Tabs()->setCurrentWidget(talks);
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    ElemListDriver sessionRows(sessions, "m_SessionList");
    sessionRows.List()->SetFilterText(filter);
    host.SetDB(std::move(db));
    QVERIFY(!sessions->isVisible());

    ElemListDriver talkRows(talks, "m_TalkList");
    talkRows.SelectIndex(1);
    auto* title = talks->findChild<QLineEdit*>(QStringLiteral("m_TalkTitleEdit"));
    QVERIFY(title);
    title->setFocus();
    QTest::keyClick(title, Qt::Key_X);
    between(host);
    QTest::keyClick(title, Qt::Key_Y);
    QTest::keyClick(title, Qt::Key_Z);

    const ConferenceDB& now = *host.GetDB();
    for (index_t s = 1; s <= 4; ++s)
        QCOMPARE(EndOf(now, s), widened.contains(int(s)) ? 600 : 0);

    // Shown, the page reads as rebuilt, with the widened times in the frame of the session current.
    host.Tabs()->setCurrentWidget(sessions);
    QCOMPARE(sessionRows.ActiveIndex(), index_t(shown));
    auto* end = sessions->findChild<QTimeEdit*>(QStringLiteral("m_SessionEndTimeEdit"));
    QVERIFY(end);
    QCOMPARE(end->time(), MinutesToTime(EndOf(now, index_t(shown))));
    const Shown deferred = Look(sessionRows);
    host.Ctx().UpdateSessionsUI(0);
    QCOMPARE(Look(sessionRows), deferred);
}

QTEST_MAIN(TestKeystrokeRows)
#include "tst_keystrokerows.moc"
