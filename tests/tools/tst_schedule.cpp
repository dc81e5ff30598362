// agendarium schedule: what it prints and writes, its exit codes, the JSON object, the sessions from a pattern and
// the repair; wrong usage and failures write nothing.
#include "ConferenceDB.h"
#include "TestFiles.h"
#include "model/ProgrammeConference.h"
#include "tools/ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One day, one paper session 09:00-10:00 and `talks` paper talks by different authors; with `conflict` two
// parallel sessions hold talks by one person and a later session has room.
QString Write(const QTemporaryDir& dir, int talks, bool conflict = false)
{
    // Times are minutes after midnight: 540 is 09:00 and 660 is 11:00.
    ProgrammeConference c;
    c.Day("D", 1);
    c.Session("S1", "D", 540, 600, "", "Haptics");
    // X speaks in S1 and S2 from 540 to 560, which makes exactly one person conflict. Moving
    // either talk to S3, which is empty and starts at 11:00, resolves it.
    if (conflict) {
        c.Session("S2", "D", 540, 600, "", "Privacy");
        c.Session("S3", "D", 660, 720, "", "Afternoon");
        c.Talk("p", "Pinned p", "X");
        c.Talk("q", "Pinned q", "X");
        c.Hold("S1", "p", 540, 560);
        c.Hold("S2", "q", 540, 560);
    }
    // These talks are held by no session, so placing them is left to the scheduler. Each has its
    // own author and so adds no conflict.
    for (int t = 0; t < talks; ++t)
        c.Talk("t" + std::to_string(t), "Talk " + std::to_string(t), "A" + std::to_string(t));
    c.Room("Aula");
    const QString path = dir.filePath("conf.db");
    std::string why;
    // QVERIFY returns without a value and cannot be used in a function that returns a QString, so
    // a failed write ends the whole test program.
    if (!c.db.SerializeFile(path.toStdString(), why))
        qFatal("%s", why.c_str());
    return path;
}

// The output without the time taken, which varies.
QString Steady(const QString& out)
{
    QString s = out;
    return s.remove(QRegularExpression("time: [0-9.]+ s\n"));
}

// Loads the file afresh and so counts what was really saved, not what the tool reported. A
// database that does not load gives -1, which no expected count equals; a session without a talk
// list adds nothing.
int HeldTalks(const QString& path)
{
    ConferenceDB db(path.toStdString());
    int n = 0;
    for (const Session* s : db.m_Sessions.Entries())
        if (const auto* list = s->GetTalkList())
            n += static_cast<int>(list->size());
    return db.m_bOK ? n : -1;
}

} // namespace

// Each test builds its own database in its own temporary folder, so no state passes between them
// and their order does not matter. Without -o the tool writes the result back into DB; with -o it
// leaves DB alone.
class TestSchedule : public QObject
{
    Q_OBJECT

private slots:
    // The 60 minutes of S1 take exactly three talks when no length is given, so nothing is left
    // over.
    void placesAllInPlace()
    {
        QTemporaryDir dir;
        const QString db = Write(dir, 3);
        const ToolRun r = RunAgendarium({"schedule", db});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(Steady(r.out), QString("placed: 3 talks in 1 sessions\n"
                                        "left over: 0 talks\n"
                                        "person conflicts: 0 before, 0 after\n"
                                        "similarity within sessions: 0.000 before, 0.000 after\n"
                                        "sessions created: 0\n"
                                        "sessions titled: 0\n"));
        // Steady cuts the time line out, so its form is checked here on the raw output: two
        // decimals, and the last line.
        QVERIFY(r.out.contains(QRegularExpression("\ntime: [0-9]+\\.[0-9]{2} s\n$")));
        QCOMPARE(HeldTalks(db), 3);
    }

    // Talks left over: named with the reason, exit 3, OUT written with what was placed, DB untouched.
    void leftOverStillWrites()
    {
        QTemporaryDir dir;
        const QString db = Write(dir, 4);
        const std::string before = ReadFile(db);
        const QString out = dir.filePath("out.db");
        // At 30 minutes a talk, the 60 minutes of S1 hold two of the four talks.
        const ToolRun r = RunAgendarium({"schedule", db, "-o", out, "--minutes-per-talk", "30"});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.out.contains("placed: 2 talks in 1 sessions\nleft over: 2 talks\n"), qPrintable(r.out));
        // Counts one line for each talk left over. Which two talks they are is deliberately left
        // open by the pattern.
        QCOMPARE(r.out.count(QRegularExpression("  talk [0-9]+ \"Talk [0-9]\": no room left in any session\n")), 2);
        QCOMPARE(ReadFile(db), before);
        QCOMPARE(HeldTalks(out), 2);
    }

    void json()
    {
        QTemporaryDir dir;
        // Five talks in all: three that no session holds yet, and the pinned p and q that clash.
        const QString db = Write(dir, 3, true);
        const ToolRun r = RunAgendarium({"schedule", db, "--repair", "--json", "--seed", "4"});
        QCOMPARE(r.code, 0);
        QJsonParseError error;
        // The whole output is parsed, so any text printed beside the JSON object would show up as
        // a parse error.
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // "placed" counts just the talks that had no session before; the pinned talk that changes
        // its session is counted under "moved".
        QCOMPARE(o["placed"].toInt(), 3);
        QCOMPARE(o["moved"].toInt(), 1);
        QCOMPARE(o["leftOver"].toArray().size(), 0);
        QCOMPARE(o["conflictsBefore"].toInt(), 1);
        QCOMPARE(o["conflictsAfter"].toInt(), 0);
        QVERIFY(o.contains("similarityBefore") && o.contains("similarityAfter") && o.contains("seconds"));
        QCOMPARE(o["sessionsCreated"].toArray().size(), 0);
        // The three placed talks and the two pinned ones: the repair moved a talk and lost none.
        QCOMPARE(HeldTalks(db), 5);
    }

    void createSessions()
    {
        QTemporaryDir dir;
        const QString db = Write(dir, 10);
        // Three time spans in one room on one day make three possible sessions. The room and the
        // date have to be ones the database from Write already has.
        const ToolRun r = RunAgendarium({"schedule", db, "--create-sessions", "11:00-12:00,14:00-15:00,16:00-17:00",
                                         "--rooms", "Aula", "--days", "2027-03-01"});
        QCOMPARE(r.code, 0);
        ConferenceDB after(db.toStdString());
        // Checked first, as the counts below mean nothing if the saved file does not load.
        QVERIFY(after.m_bOK);
        // S1 holds three; the other seven need all three new sessions of three slots.
        QCOMPARE(after.m_Sessions.GetEntryCount(), size_t(4));
        QVERIFY2(r.out.contains("placed: 10 talks in 4 sessions\n"), qPrintable(r.out));
        QVERIFY(r.out.contains("sessions created: 3\nsessions titled: 3\n"));
        QCOMPARE(HeldTalks(db), 10);
    }

    // Nothing is written on wrong usage (64), a database that does not load (1) or an OUT that cannot be written (2).
    void failures_data()
    {
        QTest::addColumn<QStringList>("args"); // after "schedule"; DB and DIR stand for the paths
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        QTest::newRow("no database") << QStringList{} << 64 << "usage:";
        QTest::newRow("unknown option") << QStringList{"DB", "--fast"} << 64 << "usage:";
        QTest::newRow("minutes not a number")
            << QStringList{"DB", "--minutes-per-talk", "x"} << 64 << "--minutes-per-talk takes whole minutes";
        QTest::newRow("zero minutes") << QStringList{"DB", "--minutes-per-talk", "0"} << 64 << "--minutes-per-talk";
        QTest::newRow("time limit") << QStringList{"DB", "--time-limit", "-1"} << 64 << "--time-limit";
        QTest::newRow("pattern without rooms")
            << QStringList{"DB", "--create-sessions", "09:00-10:00"} << 64 << "go together";
        // The span and the date are valid here, so the room alone causes the error. The two rows
        // below vary the span and the date in the same way.
        QTest::newRow("unknown room") << QStringList{"DB",     "--create-sessions", "09:00-10:00", "--rooms", "Hall",
                                                     "--days", "2027-03-01"}
                                      << 64 << "no room is named \"Hall\"";
        // The span ends before it starts.
        QTest::newRow("bad span") << QStringList{"DB",     "--create-sessions", "10:00-09:00", "--rooms", "Aula",
                                                 "--days", "2027-03-01"}
                                  << 64 << "not a time span";
        QTest::newRow("unknown day") << QStringList{"DB",     "--create-sessions", "09:00-10:00", "--rooms", "Aula",
                                                    "--days", "2027-03-02"}
                                     << 64 << "no day on 2027-03-02";
        QTest::newRow("does not load") << QStringList{"DIR/missing.db", "-o", "DIR/out.db"} << 1 << "failed to load";
        // DB is a regular file, so no path below it can be created, whatever rights the test runs
        // with.
        QTest::newRow("out not writable") << QStringList{"DB", "-o", "DB/out.db"} << 2 << "failed to save";
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        QTemporaryDir dir;
        const QString db = Write(dir, 2);
        const std::string before = ReadFile(db);
        // The replacement is case-sensitive: in "DIR/missing.db" the folder is filled in and the
        // ending ".db" stays as it is.
        for (QString& a : args)
            a.replace("DIR", dir.path()).replace("DB", db);
        const ToolRun r = RunAgendarium(QStringList{"schedule"} + args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // Messages about a failure go to the error output alone, so a script that reads the normal
        // output gets nothing.
        QCOMPARE(r.out, QString());
        QCOMPARE(ReadFile(db), before);
        // This matters for the row that names DIR/out.db: a failed load must not leave an output
        // file.
        QVERIFY(!QFile::exists(dir.filePath("out.db")));
    }
};

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
