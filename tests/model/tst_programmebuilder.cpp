// The programme builder: each hard rule on the smallest programme that shows it, checked on the applied result
// (every talk placed or left over with its reason, held talks untouched, times in consecutive slots, no conflict
// added), then topics and titles, the frame pattern, determinism, cancelling and progress.
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "model/ProgrammeConference.h"
#include "schedule/ProgrammeBuilder.h"

#include <QtTest>

#include <random>
#include <set>

using namespace ProgrammeBuilder;

using Scenario = void (*)(ProgrammeConference&);
// Lets a Scenario travel in a QVariant, which addColumn and QFETCH need. The macro specializes a
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Scenario)

namespace {

// State taken before a plan is applied. ApplyProgrammePlan changes the database in place, so what
// was held and what was unscheduled can't be recovered from it afterwards.
struct Before
{
    std::map<index_t, index_t> holder;            // talk: session
    std::map<index_t, std::pair<int, int>> times; // of held talks
    std::vector<index_t> work;                    // paper talks in no session
};

// Collects the holder of each scheduled talk first, then the paper talks without one. Sessions
// whose GetTalkList() is null contribute nothing. A talk index in a list must resolve, as the talk
// is dereferenced without a test.
Before Look(const ConferenceDB& db)
{
    Before b;
    for (const Session* s : db.m_Sessions.Entries())
        if (const auto* list = s->GetTalkList())
            for (index_t t : *list) {
                b.holder[t] = s->GetIndex();
                const Talk* talk = db.m_Talks.GetEntryByIndex(t);
                b.times[t] = {talk->m_Start, talk->m_End};
            }
    // Has to run after the loop over the sessions: a talk counts as work only once all holders are
    // known.
    for (const Talk* t : db.m_Talks.Entries())
        if (dynamic_cast<const PaperTalk*>(t) && !b.holder.count(t->GetIndex()))
            b.work.push_back(t->GetIndex());
    return b;
}

// Gives 0 both for an unknown talk and for one in no session; callers read 0 as "not scheduled".
index_t HolderOf(const ConferenceDB& db, index_t talk)
{
    const Talk* t = db.m_Talks.GetEntryByIndex(talk);
    const Session* s = t ? t->FindContainingSession(&db) : nullptr;
    return s ? s->GetIndex() : 0;
}

// Applies the plan and checks what every plan must keep; returns the talks placed per session label and the
// left-over talks ("-" no room, "!" a person in two places).
std::map<std::string, std::string> ApplyAndCheck(ProgrammeConference& c, const ProgrammePlan& plan, int minutes)
{
    std::map<std::string, std::string> where;
    // Both the look and the conflict count must come before ApplyProgrammePlan, or they would
    // describe the result instead of the starting point.
    const Before before = Look(c.db);
    const unsigned int conflictsBefore = CountPersonConflicts(c.db);
    // A refused plan ends the check with an empty map. qFail only records the failure, so the
    // return is needed here, and a caller that goes on to use the map has to ask
    // currentTestFailed() first.
    if (!ApplyProgrammePlan(c.db, plan)) {
        QTest::qFail("the plan does not apply", __FILE__, __LINE__);
        return where;
    }
    // QVERIFY and QCOMPARE expand to a bare return, which a function returning a map can't
    // contain. The void lambda takes that return; after a failure the function still hands back
    // the labels gathered so far.
    [&] {
        QVERIFY(c.db.Validate());
        QCOMPARE(plan.conflictsBefore, conflictsBefore);
        QCOMPARE(CountPersonConflicts(c.db), plan.conflictsAfter);
        QVERIFY(plan.conflictsAfter <= plan.conflictsBefore);
        // Talks that the repair took out of their session are exempt from the "stayed where it
        // was" check. They had a holder, so they aren't in before.work either; the conflict count
        // and the overlap loop below still cover them.
        std::set<index_t> moved;
        for (const Removal& r : plan.removals)
            moved.insert(r.talk);
        // Held talks stay where they were, at their times, unless the repair moved them.
        for (const auto& [talk, session] : before.holder)
            if (!moved.count(talk)) {
                QCOMPARE(HolderOf(c.db, talk), session);
                const Talk* t = c.db.m_Talks.GetEntryByIndex(talk);
                QCOMPARE(std::make_pair(t->m_Start, t->m_End), before.times.at(talk));
            }
        // Each work talk is placed or left over, never both; a placed one in a paper session, in its span.
        std::map<index_t, LeftOverReason> left;
        // emplace reports false for a key that exists, so a talk listed as left over twice fails
        // here.
        for (const LeftOver& l : plan.leftOvers)
            QVERIFY(left.emplace(l.talk, l.reason).second);
        for (index_t w : before.work) {
            const index_t s = HolderOf(c.db, w);
            // Exactly one of the two must hold. A talk that is both placed and left over fails,
            // and so does one that the plan silently forgot.
            QVERIFY2((s != 0) != (left.count(w) != 0), qPrintable(QString("talk %1").arg(w)));
            std::string label;
            // c.talks maps label to index, so the label for an index is found by a linear search;
            // the lists here are small.
            for (const auto& [l, i] : c.talks)
                if (i == w)
                    label = l;
            if (!s) {
                where[label] = left.at(w) == LeftOverReason::NoRoom ? "-" : "!";
                continue;
            }
            const Session* session = c.db.m_Sessions.GetEntryByIndex(s);
            QVERIFY(dynamic_cast<const PaperSession*>(session));
            const Talk* t = c.db.m_Talks.GetEntryByIndex(w);
            // The length must match exactly: with 20 minutes a talk at 540 ends at 560, even if
            // the session has time to spare.
            QCOMPARE(t->m_End - t->m_Start, minutes);
            QVERIFY(t->m_Start >= session->m_Start && t->m_End <= session->m_End);
            where[label] = c.SessionLabel(s);
        }
        // No two talks of a session overlap.
        for (const Session* s : c.db.m_Sessions.Entries())
            if (const auto* list = s->GetTalkList())
                for (size_t i = 0; i < list->size(); ++i)
                    for (size_t j = i + 1; j < list->size(); ++j) {
                        const Talk* a = c.db.m_Talks.GetEntryByIndex((*list)[i]);
                        const Talk* b = c.db.m_Talks.GetEntryByIndex((*list)[j]);
                        // Touching ends are allowed: 540-560 and 560-580 pass, 540-560 and 550-570
                        // fail. Comparing every pair makes the check independent of the order of
                        // the talks in the list.
                        QVERIFY2(a->m_End <= b->m_Start || b->m_End <= a->m_Start, s->m_Title.c_str());
                    }
    }();
    return where;
}

// "a:S1" the talk ends in session S1 ("-", "!": left over, no room or a person conflict); "#S1=3" three of the
// work talks end there.
void Expect(const std::map<std::string, std::string>& where, const QString& expected)
{
    for (const QString& token : expected.split(' ', Qt::SkipEmptyParts)) {
        if (token.startsWith('#')) {
            const QStringList kv = token.mid(1).split('=');
            // Counting serves cases where the builder may choose which talk goes where. "#-=1"
            // splits into "-" and "1" and asks for one talk without room; "#!=0" also passes on an
            // empty map.
            int n = 0;
            for (const auto& [talk, at] : where)
                n += QString::fromStdString(at) == kv[0];
            QVERIFY2(n == kv[1].toInt(), qPrintable(token + QString(": %1").arg(n)));
        } else {
            const QStringList kv = token.split(':');
            auto it = where.find(kv[0].toStdString());
            QVERIFY2(it != where.end(), qPrintable(token));
            QVERIFY2(QString::fromStdString(it->second) == kv[1], qPrintable(token + " got " + it->second.c_str()));
        }
    }
}

// Options shared by the tests, which then override single fields such as seed, frame, cancel or
// progress. The 30 seconds are a ceiling; a run that reached it would depend on the speed of the
// machine.
Options Quick(int minutes, bool repair = false)
{
    Options o;
    o.minutesPerTalk = minutes;
    o.repair = repair;
    o.timeLimitSeconds = 30;
    o.effort = 0.25; // these programmes are small; a quarter of the search budget settles them
    return o;
}

// A conference of `topics` topics, each with its own words, and authors shared as in real lists.
void RandomConference(ProgrammeConference& c, unsigned int seed, int talks, int sessionsPerSlot)
{
    // The sequence of mt19937 is fixed by the standard and is reduced with % rather than by a
    // library distribution, so a seed names the same conference on every platform.
    std::mt19937 random(seed);
    // The draws for the abstracts below use the literals 4 and 6 for this table: four topics of
    // six words. A change to its shape has to change them too.
    const std::vector<std::vector<std::string>> words = {
        {"haptic", "touch", "vibration", "tactile", "feedback", "glove"},
        {"privacy", "security", "password", "tracking", "consent", "threat"},
        {"learning", "neural", "network", "training", "model", "gradient"},
        {"visualization", "chart", "dashboard", "color", "graph", "overview"}};
    c.Day("D1", 1);
    c.Day("D2", 2);
    // Numbers the sessions over both days. Each day has the slots 540-640 and 660-760, and a
    // session of 100 minutes takes five talks of 20. With 3 sessions per slot that gives S0 to S11
    // and 2 * 2 * 3 * 5 = 60 places.
    int n = 0;
    for (const char* day : {"D1", "D2"})
        for (int slot = 0; slot < 2; ++slot)
            for (int k = 0; k < sessionsPerSlot; ++k)
                c.Session("S" + std::to_string(n++), day, 540 + slot * 120, 640 + slot * 120);
    for (int t = 0; t < talks; ++t) {
        const auto& topic = words[random() % words.size()];
        std::string title, abstract;
        for (int w = 0; w < 3; ++w)
            title += topic[random() % topic.size()] + " ";
        // Three draws in four take a word of the talk's own topic, the rest any word of the table,
        // so topics overlap a little and grouping them isn't trivial.
        for (int w = 0; w < 12; ++w)
            abstract += (random() % 4 ? topic[random() % topic.size()] : words[random() % 4][random() % 6]) + " ";
        // The first author is unique to the talk and can't cause a conflict. About one talk in
        // three gets a second one from P0 to P7, and those few shared names are what ties talks
        // together.
        std::string authors = "A" + std::to_string(t);
        if (random() % 3 == 0)
            authors += " P" + std::to_string(random() % 8);
        c.Talk("t" + std::to_string(t), title, authors, abstract);
    }
}

} // namespace

// The tests share no state: each makes its own ProgrammeConference and plan. All but
// stalePlanRefused and determinism apply the plan through ApplyAndCheck, so the general rules are
// checked there and a test adds only what is special to it.
class TestProgrammeBuilder : public QObject
{
    Q_OBJECT

private slots:
    // Each row builds its conference in a captureless lambda, converted to the function pointer
    // type of the column. After it come minutes per talk, repair, the tokens for Expect, the
    // remaining conflicts and the moves. Times are minutes of the day, so 540 is 09:00.
    void rules_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("repair");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("conflicts"); // after
        // Compared with the number of removals in the plan, so a swap of two talks counts as 2.
        QTest::addColumn<int>("moves");

        // 60 minutes hold three talks of 20, so one of four is left. All authors differ, which
        // makes room the only limit; which talk is left isn't prescribed.
        QTest::newRow("capacity: slots to the session's end") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            for (const char* t : {"a", "b", "c", "d"})
                c.Talk(t, std::string("Talk ") + t, std::string("X") + t);
        }) << 20 << false << "#S1=3 #-=1" << 0 << 0;
        // 60 / 25 gives two whole slots, 540-565 and 565-590. The last 10 minutes take no talk.
        QTest::newRow("capacity: a slot that does not fit whole") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            for (const char* t : {"a", "b", "c"})
                c.Talk(t, std::string("Talk ") + t, std::string("X") + t);
        }) << 25 << false << "#S1=2 #-=1" << 0 << 0;
        // The held talk ends at 570, which leaves 30 minutes: one slot of 20 at 570-590, and 10
        // minutes that fit nothing.
        QTest::newRow("capacity: after the talks it holds") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            c.Talk("p", "Pinned", "W");
            c.Hold("S1", "p", 540, 570);
            c.Talk("a", "Talk a", "Xa");
            c.Talk("b", "Talk b", "Xb");
        }) << 20 << false << "#S1=1 #-=1" << 0 << 0;
        // None of the three may take the paper: two are of other kinds, and the paper session
        // belongs to no day. The reason has to be missing room, not a person.
        QTest::newRow("kinds: no paper session on a day") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("K", "D", 540, 600, "", "Keynote", "keynote");
            c.Session("B", "D", 600, 660, "", "Break", "plain");
            c.Session("P", "", 540, 600); // on no day
            c.Talk("a", "Talk a", "Xa");
        }) << 20 << false << "a:-" << 0 << 0;
        QTest::newRow("kinds: the paper session among others") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("K", "D", 540, 600, "", "Keynote", "keynote");
            c.Session("S", "D", 600, 660);
            c.Talk("a", "Talk a", "Xa");
        }) << 20 << false << "a:S" << 0 << 0;
        // X chairs S1 and is an author of a, so a in S2 would need X in two places at 540. It has
        // to go into S1, and as 60 minutes fill a session, b gets S2.
        QTest::newRow("chair: an author of the paper chairs a parallel session")
            << Scenario([](ProgrammeConference& c) {
                   c.Day("D", 1);
                   c.Session("S1", "D", 540, 600, "X");
                   c.Session("S2", "D", 540, 600);
                   c.Talk("a", "Talk a", "Y X");
                   c.Talk("b", "Talk b", "Z");
               })
            << 60 << false << "a:S1 b:S2" << 0 << 0;
        // S2 has a free hour, but X chairs S1 during it. Since a session with room exists, the
        // reason must be "!" and not "-".
        QTest::newRow("chair: the own session is full") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600, "X");
            c.Session("S2", "D", 540, 600);
            c.Talk("p", "Pinned", "W");
            c.Hold("S1", "p", 540, 600);
            c.Talk("a", "Talk a", "X");
        }) << 60 << false << "a:!" << 0 << 0;
        // Z can be in only one of the two parallel sessions. Either paper may win, so only the
        // count of person conflicts is expected.
        QTest::newRow("author of two papers: only one in parallel") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            c.Session("S2", "D", 540, 600);
            c.Talk("a", "Talk a", "Y Z");
            c.Talk("b", "Talk b", "W Z");
        }) << 60 << false << "#!=1" << 0 << 0;
        // S3 starts after S1 and S2 end, so both papers fit. Each fills a session, hence exactly
        // one of them must be in S3 and the other in S1 or S2.
        QTest::newRow("author of two papers: one after the other") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            c.Session("S2", "D", 540, 600);
            c.Session("S3", "D", 660, 720);
            c.Talk("a", "Talk a", "Y Z");
            c.Talk("b", "Talk b", "W Z");
        }) << 60 << false << "#!=0 #-=0 #S3=1" << 0 << 0;
        // Two talks of 30 minutes run one after the other in S1, 540-570 and 570-600, so the
        // shared author Z is never needed twice at once.
        QTest::newRow("author of two papers: the same session is no conflict") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            c.Talk("a", "Talk a", "Y Z");
            c.Talk("b", "Talk b", "W Z");
        }) << 30 << false << "a:S1 b:S1" << 0 << 0;
        // The invited talk occupies X from 540 to 600 through the keynote, so S1 is closed to a
        // and S2 at 660 is the only choice.
        QTest::newRow("speaker of a keynote at the same time") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            const index_t k = c.Session("K", "D", 540, 600, "", "Keynote", "keynote");
            InvitedTalk invited("Invited", {c.Person("X")}, 540, 600, "");
            // The cast relies on the session having been made with the kind "keynote" two lines
            // above. AddEntry supplies the index that the session stores.
            static_cast<Keynote*>(c.db.m_Sessions.GetEntryByIndex(k))->m_Talks = {c.db.m_Talks.AddEntry(invited)};
            c.Session("S1", "D", 540, 600);
            c.Session("S2", "D", 660, 720);
            c.Talk("a", "Talk a", "X");
        }) << 20 << false << "a:S2" << 0 << 0;
        // Both sessions run 540-600, but on different days. S1 is full, so a lands in S2 only if
        // the day is part of the comparison.
        QTest::newRow("another day is no conflict") << Scenario([](ProgrammeConference& c) {
            c.Day("D1", 1);
            c.Day("D2", 2);
            c.Session("S1", "D1", 540, 600, "X");
            c.Session("S2", "D2", 540, 600);
            c.Talk("p", "Pinned", "W");
            c.Hold("S1", "p", 540, 600);
            c.Talk("a", "Talk a", "X");
        }) << 60 << false << "a:S2" << 0 << 0;
        // X speaks in S1 and S2 at 540-560. Without repair the plan may not touch held talks: the
        // one conflict remains and nothing is removed. There are no work talks, hence no expected
        // tokens.
        QTest::newRow("held conflict stays without repair") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            c.Session("S2", "D", 540, 600);
            c.Session("S3", "D", 660, 720);
            c.Talk("p", "Pinned p", "X");
            c.Talk("q", "Pinned q", "X");
            c.Hold("S1", "p", 540, 560);
            c.Hold("S2", "q", 540, 560);
        }) << 20 << false << "" << 1 << 0;
        // Moving either p or q resolves the clash of X, so a single removal must do. The new talk
        // a still has to find a place as well.
        QTest::newRow("repair: one talk moves to a session with room") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            c.Session("S2", "D", 540, 600);
            c.Session("S3", "D", 660, 720);
            c.Talk("p", "Pinned p", "X");
            c.Talk("q", "Pinned q", "X");
            c.Talk("r", "Pinned r", "V");
            c.Hold("S1", "p", 540, 560);
            c.Hold("S2", "q", 540, 560);
            c.Hold("S2", "r", 560, 580);
            c.Talk("a", "Talk a", "Y");
        }) << 20 << true << "#-=0 #!=0" << 0 << 1;
        // Each talk fills its session, so neither p nor q can move to S3 unless r leaves it. One
        // of them changes places with r, which makes two removals.
        QTest::newRow("repair: full sessions swap two talks") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600);
            c.Session("S2", "D", 540, 600);
            c.Session("S3", "D", 660, 720);
            c.Talk("p", "Pinned p", "X");
            c.Talk("q", "Pinned q", "X");
            c.Talk("r", "Pinned r", "V");
            c.Hold("S1", "p", 540, 600);
            c.Hold("S2", "q", 540, 600);
            c.Hold("S3", "r", 660, 720);
        }) << 60 << true << "" << 0 << 2;
        // The clash comes from X chairing both sessions, and moving the talk of W changes nothing
        // about it. The conflict must stay at 1, and the repair must not move a talk in vain.
        QTest::newRow("repair: a chair in two places cannot be mended") << Scenario([](ProgrammeConference& c) {
            c.Day("D", 1);
            c.Session("S1", "D", 540, 600, "X");
            c.Session("S2", "D", 540, 600, "X");
            c.Session("S3", "D", 660, 720);
            c.Talk("p", "Pinned p", "W");
            c.Hold("S1", "p", 540, 560);
        }) << 20 << true << "" << 1 << 0;
    }

    void rules()
    {
        QFETCH(Scenario, scenario);
        QFETCH(int, minutes);
        QFETCH(bool, repair);
        QFETCH(QString, expected);
        QFETCH(int, conflicts);
        QFETCH(int, moves);
        ProgrammeConference c;
        scenario(c);
        // Checks the scenario itself first, so that a badly built one isn't mistaken for an error
        // of the builder.
        QVERIFY(c.db.Validate());
        const ProgrammePlan plan = Build(c.db, Quick(minutes, repair));
        // QCOMPARE wants the same type on both sides, hence the casts to the int of the columns.
        QCOMPARE(static_cast<int>(plan.conflictsAfter), conflicts);
        QCOMPARE(static_cast<int>(plan.removals.size()), moves);
        const auto where = ApplyAndCheck(c, plan, minutes);
        // A failed check inside ApplyAndCheck leaves only that function. Without this return
        // Expect would run on a partly filled map and report misleading failures.
        if (QTest::currentTestFailed())
            return;
        Expect(where, expected);
    }

    // Three topics of three papers into three parallel sessions of three slots: one topic each, titled from what
    // its papers share; a titled session keeps its title. A session drawn on the grid, titled by its place and
    // time, counts as untitled.
    void topicsAndTitles()
    {
        ProgrammeConference c;
        c.Day("D", 1);
        c.Session("S1", "D", 540, 600, "", "Aula, Mon 09:00");
        c.Session("S2", "D", 540, 600, "", "New");
        c.Session("S3", "D", 540, 600, "", "Morning Papers");
        const char* topics[3][3] = {
            {"Haptic Feedback for Touch Input", "Touch Input with Haptic Gloves", "Vibration and Touch Input"},
            {"Password Privacy in Browsers", "Browser Tracking and Privacy", "Privacy of Password Managers"},
            {"Neural Network Training", "Training Deep Neural Networks", "Gradient Noise in Neural Network Training"}};
        int n = 0;
        for (auto& topic : topics)
            for (const char* title : topic) {
                // Every paper has its own author, so persons play no part and only the words
                // decide the grouping. Labels t0-t2, t3-t5 and t6-t8 belong to one topic each.
                c.Talk("t" + std::to_string(n), title, "A" + std::to_string(n));
                ++n;
            }
        const ProgrammePlan plan = Build(c.db, Quick(20));
        const auto where = ApplyAndCheck(c, plan, 20);
        QCOMPARE(plan.leftOvers.size(), size_t(0));
        // Compares the second and third paper of a topic with its first, for instance t4 and t5
        // with t3. Which session a topic gets is left open.
        for (int topic = 0; topic < 3; ++topic)
            for (int k = 1; k < 3; ++k)
                QCOMPARE(where.at("t" + std::to_string(topic * 3 + k)), where.at("t" + std::to_string(topic * 3)));
        QVERIFY(plan.similarityAfter > 0.3);
        // No talk was in a session before the build, so there was no similarity to measure.
        QCOMPARE(plan.similarityBefore, 0.0);

        std::map<std::string, std::string> titleOfTopic;
        for (int topic = 0; topic < 3; ++topic) {
            const Session* s =
                c.db.m_Sessions.GetEntryByIndex(c.sessions.at(where.at("t" + std::to_string(topic * 3))));
            titleOfTopic[std::to_string(topic)] = s->m_Title;
        }
        const std::string titled = c.db.m_Sessions.GetEntryByIndex(c.sessions.at("S3"))->m_Title;
        QCOMPARE(titled, std::string("Morning Papers"));
        // The phrase all three titles of the topic share leads or follows; a pair of words beats each alone.
        const std::map<std::string, std::string> want = {{"0", "Touch Input"}, {"1", "Privacy"}, {"2", "Training"}};
        // Any of the topics may have landed in S3, whose title was given; that one is skipped and
        // the other two are checked.
        for (const auto& [topic, title] : titleOfTopic)
            if (title != "Morning Papers") {
                QVERIFY2(QString::fromStdString(title).contains(" and "), title.c_str());
                QVERIFY2(title.find(want.at(topic)) != std::string::npos, title.c_str());
            }
        // Only S1 and S2 get a new title: the place and time of S1 and the "New" of S2 count as no
        // title, while S3 keeps its own.
        QCOMPARE(plan.titles.size(), size_t(2));
    }

    // Random programmes with more talks than slots, chairs among the authors and held talks (some in conflict):
    // every rule holds, and each left-over reason is true: no session has room, or each session with room would
    // put someone in two places.
    void randomProgrammes_data()
    {
        QTest::addColumn<unsigned int>("seed");
        QTest::addColumn<bool>("repair");
        // 70 talks leave at least 10 without a place; 58 would just fit, so there mainly persons
        // stand in the way.
        QTest::addColumn<int>("talks"); // for 60 slots
        for (unsigned int seed = 1; seed <= 4; ++seed)
            for (bool repair : {false, true})
                for (int talks : {70, 58})
                    QTest::addRow("seed %u, %d talks%s", seed, talks, repair ? ", repair" : "")
                        << seed << repair << talks;
    }

    void randomProgrammes()
    {
        QFETCH(unsigned int, seed);
        QFETCH(bool, repair);
        QFETCH(int, talks);
        ProgrammeConference c;
        RandomConference(c, seed, talks, 3);
        std::mt19937 random(seed);
        // About half of the sessions get a chair from P0 to P7, the names that RandomConference
        // also draws as second authors, so chairs and authors can clash.
        for (const auto& [label, index] : c.sessions)
            if (random() % 2)
                c.db.m_Sessions.GetEntryByIndex(index)->m_Chair = c.Person("P" + std::to_string(random() % 8));
        for (int k = 0; k < 6; ++k) {
            const std::string session = "S" + std::to_string(random() % 12);
            const Session* s = c.db.m_Sessions.GetEntryByIndex(c.sessions.at(session));
            // Places a held talk behind those the session already has: with one talk in a session
            // from 540, the next gets 560-580. The list is read without a null test, as all these
            // sessions are paper sessions.
            const int start = s->m_Start + 20 * static_cast<int>(s->GetTalkList()->size());
            c.Hold(session, "t" + std::to_string(k), start, start + 20);
        }
        Options o = Quick(20, repair);
        o.seed = seed;
        const ProgrammePlan plan = Build(c.db, o);
        ApplyAndCheck(c, plan, 20);
        if (QTest::currentTestFailed())
            return;
        // Conflicts of the applied programme, some of which may come from held talks or chairs.
        // The trials below must exceed this number, not zero.
        const unsigned int after = CountPersonConflicts(c.db);
        // One snapshot serves all trials. Each loads a fresh copy, so a talk tried in one session
        // doesn't influence the next trial or c.db.
        const std::string bytes = TakeSnapshot(c.db);
        for (const LeftOver& l : plan.leftOvers) {
            bool room = false;
            for (const auto& [label, index] : c.sessions) {
                const Session* s = c.db.m_Sessions.GetEntryByIndex(index);
                // Room is counted from the end of the latest talk, not in gaps before it. In a
                // session 540-640 whose last talk ends at 620, a talk of 20 minutes still fits;
                // after 640 none does.
                int cursor = s->m_Start;
                for (index_t t : *s->GetTalkList())
                    cursor = std::max(cursor, c.db.m_Talks.GetEntryByIndex(t)->m_End);
                if (cursor + 20 > s->m_End)
                    continue;
                room = true;
                // Where there is room, the talk would put someone in two places.
                std::unique_ptr<ConferenceDB> copy = LoadSnapshot(bytes);
                // Works on the copy with indices of the original, which relies on the snapshot
                // keeping them. The talk needs both the list entry and the times set below to be a
                // scheduled talk at that moment.
                static_cast<PaperSession*>(copy->m_Sessions.GetEntryByIndex(index))->m_Talks.push_back(l.talk);
                Talk* t = copy->m_Talks.GetEntryByIndex(l.talk);
                t->m_Start = cursor;
                t->m_End = cursor + 20;
                QVERIFY2(CountPersonConflicts(*copy) > after,
                         qPrintable(QString("talk %1 fits %2").arg(l.talk).arg(label.c_str())));
            }
            // One session with room is enough to make the reason a person conflict; only if all
            // are full may it be missing room.
            QCOMPARE(l.reason, room ? LeftOverReason::PersonConflict : LeftOverReason::NoRoom);
        }
    }

    // Two sessions of one topic get one title, told apart by numerals in programme order.
    void titlesOfOneTopic()
    {
        ProgrammeConference c;
        c.Day("D", 1);
        // S2 is added first although it is later in the day. Numerals given in order of entry
        // would be swapped, so the test tells that order from the order of time.
        c.Session("S2", "D", 660, 720);
        c.Session("S1", "D", 540, 600);
        // Four talks of 30 minutes fill both sessions with two each. With the same words in all
        // titles, both sessions arrive at the same title before the numerals.
        for (int t = 0; t < 4; ++t)
            c.Talk("t" + std::to_string(t), "Touch Input with Haptic Gloves", "A" + std::to_string(t));
        const ProgrammePlan plan = Build(c.db, Quick(30));
        ApplyAndCheck(c, plan, 30);
        const std::string first = c.db.m_Sessions.GetEntryByIndex(c.sessions.at("S1"))->m_Title;
        const std::string second = c.db.m_Sessions.GetEntryByIndex(c.sessions.at("S2"))->m_Title;
        QVERIFY2(first == "Haptic Gloves and Touch Input I" && second == "Haptic Gloves and Touch Input II",
                 (first + " / " + second).c_str());
    }

    // Inside a session related talks follow each other, and the first new talk continues the held one.
    void order()
    {
        ProgrammeConference c;
        c.Day("D", 1);
        // 100 minutes make five slots of 20: one for the held talk and four for the new ones, so
        // all must be placed.
        c.Session("S1", "D", 540, 640);
        c.Talk("p", "Neural Network Training at Scale", "W");
        c.Hold("S1", "p", 540, 560);
        c.Talk("h1", "Haptic Gloves for Touch Input", "A1");
        c.Talk("n1", "Training Neural Networks with Noise", "A2");
        c.Talk("h2", "Touch Input and Haptic Feedback", "A3");
        c.Talk("n2", "Neural Network Training on Phones", "A4");
        const ProgrammePlan plan = Build(c.db, Quick(20));
        ApplyAndCheck(c, plan, 20);
        // The map sorts the talks by start. Two talks with the same start would overwrite each
        // other and give a sequence that is too short.
        std::map<int, std::string> byStart;
        // Only the first letter of the label is kept, so n1 and n2 may come in either order, as
        // may h1 and h2.
        for (const auto& [label, index] : c.talks)
            byStart[c.db.m_Talks.GetEntryByIndex(index)->m_Start] = label.substr(0, 1);
        std::string sequence;
        for (const auto& [start, topic] : byStart)
            sequence += topic;
        QVERIFY2(sequence == "pnnhh", sequence.c_str());
    }

    // Sessions from slots x rooms x days: in each day's track (a new one for a day without), none where the room
    // is taken, and only those that received talks.
    void framePattern()
    {
        ProgrammeConference c;
        // This day is made without a track, while D2 has one; the checks below tell the created
        // track from the existing one.
        const index_t d1 = c.Day("D1", 1, false);
        const index_t d2 = c.Day("D2", 2);
        const index_t r1 = c.Room("R1"), r2 = c.Room("R2");
        // Occupies R1 on D2 in the second span, which removes one of the 2 * 2 * 2 = 8
        // combinations of the frame.
        const index_t taken = c.Session("Taken", "D2", 640, 720, "", "Workshop", "plain");
        c.db.m_Sessions.GetEntryByIndex(taken)->m_Rooms = {r1};
        for (int t = 0; t < 14; ++t)
            c.Talk("t" + std::to_string(t), "Talk " + std::to_string(t), "A" + std::to_string(t));
        Options o = Quick(20);
        // Each span of 80 minutes takes four talks of 20. The seven possible sessions offer 28
        // places for 14 talks, so at least four sessions are needed and not all can be full.
        o.frame.spans = {{540, 620}, {640, 720}};
        o.frame.rooms = {r1, r2};
        o.frame.days = {d1, d2};
        const ProgrammePlan plan = Build(c.db, o);
        // Has to be read before the plan is applied, since applying it adds the new sessions.
        const size_t sessionsBefore = c.db.m_Sessions.GetEntryCount();
        ApplyAndCheck(c, plan, 20);
        QVERIFY(plan.leftOvers.empty());
        QVERIFY(!plan.newSessions.empty());
        QCOMPARE(c.db.m_Sessions.GetEntryCount(), sessionsBefore + plan.newSessions.size());
        const WorkDay* day1 = c.db.m_Days.GetEntryByIndex(d1);
        QCOMPARE(day1->m_Tracks.size(), size_t(1));
        QCOMPARE(c.db.m_Tracks.GetEntryByIndex(day1->m_Tracks[0])->m_Name, std::string("1 March 2027"));
        const index_t track2 = c.db.m_Days.GetEntryByIndex(d2)->m_Tracks[0];
        size_t held = 0;
        // New sessions stand behind the old ones by position, so the loop starts at the old count
        // and skips "Taken".
        for (size_t p = sessionsBefore; p < c.db.m_Sessions.GetEntryCount(); ++p) {
            const auto* s = dynamic_cast<const PaperSession*>(c.db.m_Sessions.GetEntryByPos(p));
            QVERIFY(s);
            QVERIFY(!s->m_Talks.empty()); // only the sessions that were filled
            QVERIFY(!s->m_Title.empty());
            held += s->m_Talks.size();
            QCOMPARE(s->m_Rooms.size(), size_t(1));
            const Track* t = s->FindContainingTrack(&c.db);
            QVERIFY(t);
            const bool onDay2 = t->GetIndex() == track2;
            QVERIFY(onDay2 || t->GetIndex() == day1->m_Tracks[0]);
            QVERIFY2(!(onDay2 && s->m_Rooms[0] == r1 && s->m_Start == 640), "a session where the room is taken");
            QVERIFY((s->m_Start == 540 && s->m_End == 620) || (s->m_Start == 640 && s->m_End == 720));
            QVERIFY(s->m_Rooms[0] == r1 || s->m_Rooms[0] == r2);
        }
        // No paper session existed before, so the new ones together must hold all 14 talks.
        QCOMPARE(held, size_t(14));
    }

    // A plan applied to a database that changed since it was built refuses whole: a talk the user scheduled in
    // the meantime is not put into a second session, a session deleted in the meantime is not written to.
    void stalePlanRefused()
    {
        ProgrammeConference c;
        c.Day("D", 1);
        c.Session("S1", "D", 540, 600);
        c.Session("S2", "D", 660, 720);
        c.Talk("a", "Talk a", "Xa");
        c.Talk("b", "Talk b", "Xb");
        const ProgrammePlan plan = Build(c.db, Quick(20));
        QCOMPARE(plan.placements.size(), size_t(2));
        // Schedules a behind the back of the finished plan, which still has a placement for it.
        c.Hold("S2", "a", 660, 680);
        const std::string before = [&] {
            std::string s;
            c.db.SerializeValues(s);
            return s;
        }();
        QVERIFY(!ApplyProgrammePlan(c.db, plan));
        std::string after;
        c.db.SerializeValues(after);
        // Comparing the whole serialized database shows that nothing was applied in part: b, whose
        // placement was still possible, must not have been written either.
        QCOMPARE(after, before);
    }

    void determinism()
    {
        // Makes a new conference for each run, always from seed 3, so the runs share nothing but
        // their input and the seed of the search.
        const auto build = [](unsigned int seed) {
            ProgrammeConference c;
            RandomConference(c, 3, 60, 3);
            Options o = Quick(20);
            o.seed = seed;
            return Build(c.db, o);
        };
        const ProgrammePlan a = build(7), b = build(7);
        // Checked first, because a search stopped by the clock ends at a point that depends on the
        // machine, and the comparisons below would then prove nothing.
        QVERIFY(!a.timedOut && !b.timedOut);
        QCOMPARE(a.placements.size(), b.placements.size());
        for (size_t i = 0; i < a.placements.size(); ++i) {
            QCOMPARE(a.placements[i].talk, b.placements[i].talk);
            QVERIFY(a.placements[i].session == b.placements[i].session);
            QCOMPARE(a.placements[i].start, b.placements[i].start);
        }
        QCOMPARE(a.titles.size(), b.titles.size());
        for (size_t i = 0; i < a.titles.size(); ++i)
            QCOMPARE(a.titles[i].title, b.titles[i].title);
        // Compares the doubles for near equality, as QCOMPARE does, on top of the placements and
        // titles that must match one by one.
        QCOMPARE(a.similarityAfter, b.similarityAfter);
    }

    // A cancelled build returns at once with what it has, which still keeps every rule.
    void cancel()
    {
        ProgrammeConference c;
        RandomConference(c, 5, 60, 3);
        // Already set when Build starts, so the result doesn't depend on timing. Options holds
        // only a pointer to it, so it must live until Build returns.
        std::atomic<bool> stop{true};
        Options o = Quick(20);
        o.cancel = &stop;
        const ProgrammePlan plan = Build(c.db, o);
        QVERIFY(plan.cancelled);
        ApplyAndCheck(c, plan, 20);
    }

    void progress()
    {
        ProgrammeConference c;
        RandomConference(c, 9, 40, 2);
        std::vector<double> seen;
        Options o = Quick(20);
        // Appends to a local vector without a lock, so the test relies on calls that don't overlap
        // and that end before Build returns.
        o.progress = [&](double done) { seen.push_back(done); };
        const ProgrammePlan plan = Build(c.db, o);
        QVERIFY(seen.size() >= 3);
        // Equal neighbours are allowed; only a step backwards fails. The last value must be 1.0,
        // so a finished build has to report its end.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.back(), 1.0);
        const auto where = ApplyAndCheck(c, plan, 20);
        // This conference has no chairs and no held talks, so it starts without a conflict and the
        // builder may not add one.
        QCOMPARE(plan.conflictsAfter, 0u);
        Q_UNUSED(where);
    }
};

QTEST_APPLESS_MAIN(TestProgrammeBuilder)
#include "tst_programmebuilder.moc"
