// The personal schedule store: its record, loading and repairing, every change being saved (or undone when the
// save fails), and the schedule by day and start time.
#include "ConferenceDB.h"
#include "ConferenceUsedata.h"

#include "RunAs.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace {

// A small programme. Day table order differs from date order on purpose:
//   day 1: 1 Feb 2012 -> track "Feb" -> session "Morning" (9:00) with talks A (9:30), B (9:00), C (9:30)
//   day 2: 31 Jan 2012 -> track "Jan" -> session "Opening" (8:00) with talk D (8:15); plain session "Lunch" (12:00)
//   day 3: 30 Dec 2011 -> track "Dec" -> session "Eve" (18:00) with talk E (18:00)
//   track "Nowhere" on no day -> session "Lost" with talk F; session "Loose" in no track with talk G;
//   talk H in no session. Papers P1 (presented by A), P2 (by nothing), poster Q.
struct Programme
{
    ConferenceDB db;
    index_t a, b, c, d, e, f, g, h;
    index_t morning, opening, lunch, eve, lost, loose;
    index_t feb1, jan31, dec30;
    index_t p1, p2, poster;

    Programme()
    {
        Paper paper1("Paper one", "", "", "", "");
        p1 = db.m_Publications.AddEntry(paper1);
        Paper paper2("Paper two", "", "", "", "");
        p2 = db.m_Publications.AddEntry(paper2);
        Poster q("A poster", "", "", "", "");
        poster = db.m_Publications.AddEntry(q);

        auto talk = [&](const char* title, int start) {
            PaperTalk t(title, start, start + 20);
            return db.m_Talks.AddEntry(t);
        };
        PaperTalk ta("A", 570, 590, paper1);
        a = db.m_Talks.AddEntry(ta);
        b = talk("B", 540);
        c = talk("C", 570);
        d = talk("D", 495);
        e = talk("E", 1080);
        f = talk("F", 600);
        g = talk("G", 600);
        h = talk("H", 600);

        auto session = [&](const char* title, int start, std::vector<index_t> talks) {
            PaperSession s(title, start, start + 60);
            s.m_Talks = std::move(talks);
            return db.m_Sessions.AddEntry(s);
        };
        morning = session("Morning", 540, {a, b, c});
        opening = session("Opening", 480, {d});
        Session plain("Lunch", 720, 780, "Break");
        lunch = db.m_Sessions.AddEntry(plain);
        eve = session("Eve", 1080, {e});
        lost = session("Lost", 600, {f});
        loose = session("Loose", 600, {g});

        auto track = [&](const char* name, std::vector<index_t> sessions) {
            Track t(name, sessions);
            return db.m_Tracks.AddEntry(t);
        };
        index_t tFeb = track("Feb", {morning});
        index_t tJan = track("Jan", {opening, lunch});
        index_t tDec = track("Dec", {eve});
        track("Nowhere", {lost});

        WorkDay w1(1, 2, 2012, {tFeb});
        feb1 = db.m_Days.AddEntry(w1);
        WorkDay w2(31, 1, 2012, {tJan});
        jan31 = db.m_Days.AddEntry(w2);
        WorkDay w3(30, 12, 2011, {tDec});
        dec30 = db.m_Days.AddEntry(w3);
    }
};

PersEntry T(index_t i)
{
    return PersEntry(i, true);
}
PersEntry S(index_t i)
{
    return PersEntry(i, false);
}

QString Describe(const std::vector<PersEntry>& v)
{
    QStringList l;
    for (const PersEntry& e : v)
        l << QStringLiteral("%1%2").arg(e.m_bIsTalk ? 'T' : 'S').arg(e.m_Index);
    return l.join(' ');
}

} // namespace

class TestUsedata : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void recordEncoding();
    void createNew();
    void loadRepairs();
    void damagedFileKept_data();
    void damagedFileKept();
    void unreadableFileLeftAlone();
    void addScheduleEntry_data();
    void addScheduleEntry();
    void duplicateSavedOnce();
    void removeScheduleEntry();
    void paperOperations();
    void failedSaveUndone_data();
    void failedSaveUndone();
    void personalSchedule();
    void personalScheduleStable();

private:
    std::unique_ptr<QTemporaryDir> m_Dir;
    std::string Path(const char* name) const { return m_Dir->filePath(QString::fromLatin1(name)).toStdString(); }
};

void TestUsedata::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
}

// A session entry carries the highest bit of its 32-bit value; reading clears it again.
void TestUsedata::recordEncoding()
{
    ConferenceUsedata u(Path("enc.db"));
    QVERIFY(u.AddScheduleEntry(T(21), nullptr));
    QVERIFY(u.AddScheduleEntry(S(30), nullptr));
    QVERIFY(u.AddScheduleEntry(T(30), nullptr));
    QCOMPARE(ReadAll(Path("enc.db")), std::string(R"(<"3" "21" "2147483678" "30" "0">)"));

    ConferenceUsedata back;
    MemoryInStream is(R"(<"2" "21" "2147483678" "1" "12">)");
    QVERIFY(back.DeserializeValues(is));
    QCOMPARE(Describe(back.GetSchedule()), QStringLiteral("T21 S30"));
    QCOMPARE(back.GetPapers(), std::vector<unsigned int>{12});

    // An index with the highest bit set cannot be stored as either kind.
    QVERIFY(!u.AddScheduleEntry(T(ConferenceUsedata::kSessionBit + 1), nullptr));
    QVERIFY(!u.AddScheduleEntry(S(ConferenceUsedata::kSessionBit), nullptr));
    QCOMPARE(u.GetSchedule().size(), size_t(3));
}

void TestUsedata::createNew()
{
    Programme p;
    const std::string path = Path("new.db");
    std::unique_ptr<ConferenceUsedata> u(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    QVERIFY(u->m_bOK);
    QVERIFY(!u->LastSaveFailed());
    QCOMPARE(u->GetPath(), path);
    QVERIFY(u->GetSchedule().empty());
    QCOMPARE(ReadAll(path), std::string(R"(<"0" "0">)"));

    // A store that cannot be written says so.
    std::unique_ptr<ConferenceUsedata> lost(
        ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, Path("no-such-dir/u.db")));
    QVERIFY(lost->LastSaveFailed());
}

// Entries that no longer resolve are dropped on loading; the file itself is not rewritten by that.
void TestUsedata::loadRepairs()
{
    Programme p;
    const std::string path = Path("repair.db");
    const std::string text = QStringLiteral(R"(<"6" "%1" "0" "999" "%2" "%3" "2147483648" "4" "%4" "0" "77" "%5">)")
                                 .arg(p.a)
                                 .arg(p.a + ConferenceUsedata::kSessionBit) // a session with a talk's number
                                 .arg(p.lunch + ConferenceUsedata::kSessionBit)
                                 .arg(p.p1)
                                 .arg(p.poster)
                                 .toStdString();
    WriteAll(path, text);
    std::unique_ptr<ConferenceUsedata> u(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    QVERIFY(u->m_bOK);
    QCOMPARE(Describe(u->GetSchedule()), QStringLiteral("T%1 S%2 S%3").arg(p.a).arg(p.a).arg(p.lunch));
    QCOMPARE(u->GetPapers(), (std::vector<unsigned int>{p.p1, p.poster}));
    QCOMPARE(ReadAll(path), text);
}

void TestUsedata::damagedFileKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut off") << QByteArray(R"(<"2" "5" "6)");
    QTest::newRow("not a number") << QByteArray(R"(<"x" "0">)");
    QTest::newRow("papers missing") << QByteArray(R"(<"1" "5">)");
    QTest::newRow("empty file") << QByteArray();
}

// A file that does not read is moved aside, not overwritten by the fresh empty store.
void TestUsedata::damagedFileKept()
{
    QFETCH(QByteArray, content);
    Programme p;
    const std::string path = Path("damaged.db");
    WriteAll(path, content.toStdString());
    std::unique_ptr<ConferenceUsedata> u(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    QVERIFY(u->m_bOK);
    QVERIFY(!u->LastSaveFailed());
    QVERIFY(u->GetSchedule().empty() && u->GetPapers().empty());
    QCOMPARE(ReadAll(path), std::string(R"(<"0" "0">)"));
    QCOMPARE(ReadAll(path + ".damaged"), content.toStdString());
    QCOMPARE(QString::fromStdString(u->LoadProblem()),
             QString::fromStdString(path + " did not read and was kept as " + path + ".damaged"));

    // A second damaged file does not replace the first one's copy.
    WriteAll(path, "<\"second\"");
    u.reset(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    QVERIFY(u->m_bOK);
    QCOMPARE(ReadAll(path + ".damaged"), content.toStdString());
    QCOMPARE(ReadAll(path + ".damaged.2"), std::string("<\"second\""));
    QCOMPARE(ReadAll(path), std::string(R"(<"0" "0">)"));
}

// A file that cannot be opened is not damaged: it stays where and as it is, and the store refuses to save over it.
void TestUsedata::unreadableFileLeftAlone()
{
    if (!CanRunAsNobody())
        QSKIP("needs root to act as an ordinary user");
    Programme p;
    const std::string path = Path("private.db");
    const std::string text = R"(<"1" "5" "0">)";
    WriteAll(path, text);
    QVERIFY(::chmod(m_Dir->path().toLocal8Bit().constData(), 0777) == 0);
    QVERIFY(::chown(path.c_str(), kNobody, kNogroup) == 0 && ::chmod(path.c_str(), 0200) == 0);
    const int rc = RunAsNobody([&] {
        std::unique_ptr<ConferenceUsedata> u(
            ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
        if (u->m_bOK || !u->LastSaveFailed())
            return 1;
        if (u->LoadProblem() != "cannot read the file " + path + ": Permission denied")
            return 2;
        return u->AddScheduleEntry(PersEntry(p.b, true), &p.db) ? 3 : 0;
    });
    QCOMPARE(rc, 0);
    QCOMPARE(ReadAll(path), text);
    QCOMPARE(QDir(m_Dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"private.db"});
}

void TestUsedata::addScheduleEntry_data()
{
    QTest::addColumn<QString>("entry"); // T or S and a name from the programme, or a literal index
    QTest::addColumn<bool>("accepted");
    QTest::newRow("talk") << "T:b" << true;
    QTest::newRow("session") << "S:lunch" << true;
    QTest::newRow("index 0 talk") << "T:0" << false;
    QTest::newRow("index 0 session") << "S:0" << false;
    QTest::newRow("no such talk") << "T:999" << false;
    QTest::newRow("session index taken as talk") << "T:pad" << false;
    QTest::newRow("talk index taken as session") << "S:h" << false;
}

void TestUsedata::addScheduleEntry()
{
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    Programme p;
    const QString what = entry.mid(2);
    // A session whose number no talk has.
    index_t pad = 0;
    while (what == "pad" && pad <= p.h) {
        Session s("Pad", 0, 0, "Break");
        pad = p.db.m_Sessions.AddEntry(s);
    }
    const QMap<QString, index_t> names = {{"b", p.b}, {"h", p.h}, {"lunch", p.lunch}, {"pad", pad}};
    const index_t index = names.contains(what) ? names[what] : what.toUInt();
    QVERIFY(index != 0 || what == "0");
    // "pad" and "h" must not coincide with an index of the other kind.
    QVERIFY(!(what == "pad" && p.db.m_Talks.GetEntryByIndex(index)));
    QVERIFY(!(what == "h" && p.db.m_Sessions.GetEntryByIndex(index)));

    const std::string path = Path("add.db");
    std::unique_ptr<ConferenceUsedata> u(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    const PersEntry e(index, entry.startsWith('T'));
    QCOMPARE(u->AddScheduleEntry(e, &p.db), accepted);
    QCOMPARE(u->GetSchedule().size(), size_t(accepted ? 1 : 0));
    ConferenceUsedata back;
    QVERIFY(back.DeserializeFile(path));
    QCOMPARE(Describe(back.GetSchedule()), Describe(u->GetSchedule()));
}

void TestUsedata::duplicateSavedOnce()
{
    Programme p;
    const std::string path = Path("dup.db");
    std::unique_ptr<ConferenceUsedata> u(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    QVERIFY(u->AddScheduleEntry(T(p.b), &p.db));
    WriteAll(path, "marker");
    QVERIFY(u->AddScheduleEntry(T(p.b), &p.db));
    QCOMPARE(u->GetSchedule().size(), size_t(1));
    QCOMPARE(ReadAll(path), std::string("marker"));
}

void TestUsedata::removeScheduleEntry()
{
    Programme p;
    const std::string path = Path("remove.db");
    std::unique_ptr<ConferenceUsedata> u(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    for (PersEntry e : {T(p.a), S(p.a), T(p.b)})
        QVERIFY(u->AddScheduleEntry(e, nullptr));
    QVERIFY(u->RemoveScheduleEntry(T(p.a)));
    QCOMPARE(Describe(u->GetSchedule()), QStringLiteral("S%1 T%2").arg(p.a).arg(p.b));
    // Removing what is not there changes and writes nothing.
    WriteAll(path, "marker");
    QVERIFY(u->RemoveScheduleEntry(T(p.a)));
    QCOMPARE(ReadAll(path), std::string("marker"));
    QVERIFY(u->RemoveScheduleEntry(S(p.a)));
    QCOMPARE(ReadAll(path), QStringLiteral(R"(<"1" "%1" "0">)").arg(p.b).toStdString());
}

void TestUsedata::paperOperations()
{
    Programme p;
    std::unique_ptr<ConferenceUsedata> u(
        ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, Path("papers.db")));

    // Scheduling by paper: the talk presenting it.
    const PaperTalk* t = u->AddScheduleEntryWithPaperID(p.p1, &p.db);
    QVERIFY(t);
    QCOMPARE(t->GetIndex(), p.a);
    QCOMPARE(Describe(u->GetSchedule()), QStringLiteral("T%1").arg(p.a));
    QVERIFY(!u->AddScheduleEntryWithPaperID(p.p2, &p.db));     // presented by no talk
    QVERIFY(!u->AddScheduleEntryWithPaperID(p.poster, &p.db)); // not a paper
    QVERIFY(!u->AddScheduleEntryWithPaperID(0, &p.db));
    QVERIFY(!u->AddScheduleEntryWithPaperID(p.p1, nullptr));
    QCOMPARE(u->GetSchedule().size(), size_t(1));
    QVERIFY(u->RemoveScheduleEntryWithPaperID(p.p1, &p.db));
    QVERIFY(u->GetSchedule().empty());

    // Marking: any publication, once; nothing is marked for an index that names none.
    QCOMPARE(u->AddPaperWithPaperID(p.poster, &p.db), p.db.m_Publications.GetEntryByIndex(p.poster));
    QCOMPARE(u->AddPaperWithPaperID(p.p2, &p.db), p.db.m_Publications.GetEntryByIndex(p.p2));
    QVERIFY(u->AddPaperWithPaperID(p.poster, &p.db));
    QVERIFY(!u->AddPaperWithPaperID(0, &p.db));
    QVERIFY(!u->AddPaperWithPaperID(999, &p.db));
    QVERIFY(!u->AddPaperWithPaperID(p.p1, nullptr));
    QCOMPARE(u->GetPapers(), (std::vector<unsigned int>{p.poster, p.p2}));
    QVERIFY(u->RemovePaper(p.poster));
    QVERIFY(u->RemovePaper(p.poster));
    QCOMPARE(ReadAll(Path("papers.db")), QStringLiteral(R"(<"0" "1" "%1">)").arg(p.p2).toStdString());
}

void TestUsedata::failedSaveUndone_data()
{
    QTest::addColumn<QString>("op");
    for (const char* op : {"AddScheduleEntry", "RemoveScheduleEntry", "AddScheduleEntryWithPaperID",
                           "RemoveScheduleEntryWithPaperID", "AddPaperWithPaperID", "RemovePaper"})
        QTest::newRow(op) << op;
}

// When the file cannot be written, every change reports failure and is undone, so the store still matches its
// file; once writing works again the same call succeeds.
void TestUsedata::failedSaveUndone()
{
    QFETCH(QString, op);
    Programme p;
    QVERIFY(QDir(m_Dir->path()).mkdir("sub"));
    const std::string path = Path("sub/u.db");
    std::unique_ptr<ConferenceUsedata> u(ConferenceUsedata::CreateOrLoadConferenceUsedataForConferenceDB(p.db, path));
    QVERIFY(u->AddScheduleEntry(T(p.b), &p.db));
    QVERIFY(u->AddScheduleEntry(T(p.a), &p.db));
    QVERIFY(u->AddPaperWithPaperID(p.p2, &p.db));
    if (op == "AddScheduleEntryWithPaperID")
        QVERIFY(u->RemoveScheduleEntry(T(p.a))); // so that adding it back is a change
    const QString before = Describe(u->GetSchedule());
    const auto papersBefore = u->GetPapers();
    const std::string fileBefore = ReadAll(path);

    auto run = [&]() -> bool {
        if (op == "AddScheduleEntry")
            return u->AddScheduleEntry(S(p.lunch), &p.db);
        if (op == "RemoveScheduleEntry")
            return u->RemoveScheduleEntry(T(p.b));
        if (op == "AddScheduleEntryWithPaperID")
            return u->AddScheduleEntryWithPaperID(p.p1, &p.db) != nullptr;
        if (op == "RemoveScheduleEntryWithPaperID")
            return u->RemoveScheduleEntryWithPaperID(p.p1, &p.db);
        if (op == "AddPaperWithPaperID")
            return u->AddPaperWithPaperID(p.p1, &p.db) != nullptr;
        return u->RemovePaper(p.p2);
    };

    // Replace the directory by a file: every write under it fails (ENOTDIR).
    QVERIFY(QDir(m_Dir->filePath("sub")).removeRecursively());
    WriteAll(Path("sub"), "not a directory");
    QVERIFY(!run());
    QVERIFY(u->LastSaveFailed());
    QCOMPARE(Describe(u->GetSchedule()), before);
    QCOMPARE(u->GetPapers(), papersBefore);

    // Writable again: the operation goes through and is on disk.
    QVERIFY(QFile::remove(m_Dir->filePath("sub")));
    QVERIFY(QDir(m_Dir->path()).mkdir("sub"));
    WriteAll(path, fileBefore);
    QVERIFY(run());
    QVERIFY(!u->LastSaveFailed());
    ConferenceUsedata back;
    QVERIFY(back.DeserializeFile(path));
    QCOMPARE(Describe(back.GetSchedule()), Describe(u->GetSchedule()));
    QCOMPARE(back.GetPapers(), u->GetPapers());
    QVERIFY(Describe(u->GetSchedule()) != before || u->GetPapers() != papersBefore);
}

void TestUsedata::personalSchedule()
{
    Programme p;
    ConferenceUsedata u(Path("sched.db"));
    // Added in an order unlike the programme's.
    for (PersEntry e : {T(p.a), T(p.e), S(p.lunch), T(p.f), T(p.g), T(p.h), T(p.b), T(p.d), S(p.lost), S(p.loose)})
        QVERIFY(u.AddScheduleEntry(e, &p.db));

    auto sched = u.GetPersonalSchedule(&p.db);
    QStringList got;
    for (const auto& [day, entries] : sched)
        got << QStringLiteral("%1: %2").arg(day).arg(Describe(entries));
    // 30 Dec 2011, then 31 Jan 2012 (key 31 + 500 * 2012) before 1 Feb 2012 (key 41 + 500 * 2012). Talks F, G
    // and H and the sessions Lost and Loose are in no day.
    const QStringList expected = {
        QStringLiteral("%1: T%2").arg(p.dec30).arg(p.e),
        QStringLiteral("%1: T%2 S%3").arg(p.jan31).arg(p.d).arg(p.lunch),
        QStringLiteral("%1: T%2 T%3").arg(p.feb1).arg(p.b).arg(p.a),
    };
    QCOMPARE(got, expected);
    QVERIFY(u.GetPersonalSchedule(nullptr).empty());
}

// Equal start times keep the order in which the entries were added.
void TestUsedata::personalScheduleStable()
{
    Programme p;
    for (bool cFirst : {false, true}) {
        ConferenceUsedata u(Path("stable.db"));
        std::vector<PersEntry> order = cFirst ? std::vector<PersEntry>{T(p.c), T(p.b), T(p.a), S(p.morning)}
                                              : std::vector<PersEntry>{T(p.a), S(p.morning), T(p.b), T(p.c)};
        for (PersEntry e : order)
            QVERIFY(u.AddScheduleEntry(e, &p.db));
        auto sched = u.GetPersonalSchedule(&p.db);
        QCOMPARE(sched.size(), size_t(1));
        // Morning starts at 9:00 like B; A and C at 9:30.
        const QString want = cFirst ? QStringLiteral("T%1 S%2 T%3 T%4").arg(p.b).arg(p.morning).arg(p.c).arg(p.a)
                                    : QStringLiteral("S%1 T%2 T%3 T%4").arg(p.morning).arg(p.b).arg(p.a).arg(p.c);
        QCOMPARE(Describe(sched[0].second), want);
    }
}

QTEST_APPLESS_MAIN(TestUsedata)
#include "tst_usedata.moc"
