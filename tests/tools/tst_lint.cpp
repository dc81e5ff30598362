// agendarium lint, run as a user runs it: the problems of a database as lines and as JSON, and the exit codes.
#include "ConferenceDB.h"
#include "model/ProblemConference.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One finished lint run. Standard output stays as raw bytes, because some tests check its exact
// bytes or whether it is valid UTF-8; standard error is decoded to text.
struct Run
{
    // Stays -1 when the program does not start, runs past the time limit or crashes. No test
    // expects -1, so such a run fails at the comparison of the exit code.
    int code = -1;
    QByteArray out;
    QString err;
};

Run Lint(const QStringList& args)
{
    QProcess p;
    // The arguments go to the program as a list with no shell in between, so paths and options
    // need no quoting.
    p.start(QStringLiteral(AGENDARIUM_EXE), QStringList{"lint"} + args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Writes the database into the test's temporary directory and returns its path, or a null string
// when writing fails. The directory must outlive the use of the path, since QTemporaryDir deletes
// its content when it goes out of scope.
QString Save(const QTemporaryDir& dir, const ConferenceDB& db, const QString& name = "conf.db")
{
    const QString path = dir.filePath(name);
    return db.SerializeFile(path.toStdString()) ? path : QString();
}

// The dash between start and end times in the messages, given as UTF-8 bytes so that the expected
// text does not depend on the encoding of this source file.
const QString kDash = QString::fromUtf8("\xE2\x80\x93");

} // namespace

class TestLint : public QObject
{
    Q_OBJECT

private slots:
    void lines()
    {
        QTemporaryDir dir;
        ConferenceDB db;
        BuildProblemConference(db);
        const Run r = Lint({Save(dir, db)});
        QCOMPARE(r.code, 3);
        QCOMPARE(r.err, QString());
        const QStringList lines = QString::fromUtf8(r.out).split('\n');
        // 15 problems give 16 pieces, because splitting after the last line break leaves an empty
        // one.
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines.last(), QString()); // every line ends with a line break
        QCOMPARE(lines[1], "error: Room B, Main Hall is booked twice on Mon October 24 2011: \"Examples I\" 09:30" +
                               kDash + "11:00 and \"Panel\" 10:00" + kDash + "11:00");
        QCOMPARE(lines[13], QString("info: Session \"Lunch\" has no room"));
        // The severity is the text before the first colon. The expected order is 4 errors, 9
        // warnings and 2 infos, so the first info is at index 13, as checked above.
        QStringList severities;
        for (const QString& line : lines.mid(0, 15))
            severities << line.section(':', 0, 0);
        QCOMPARE(severities, QString("error error error error warning warning warning warning warning warning warning "
                                     "warning warning info info")
                                 .split(' '));
    }

    void json()
    {
        QTemporaryDir dir;
        ConferenceDB db;
        // The builder returns the indexes of the entries it made, so the expected JSON can point
        // at them without fixed numbers.
        const ProblemConference c = BuildProblemConference(db);
        const Run r = Lint({Save(dir, db), "--json"});
        QCOMPARE(r.code, 3);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray all = doc.array();
        QCOMPARE(all.size(), 15);

        auto entry = [](const char* table, index_t index) {
            return QJsonObject{{"table", table}, {"index", static_cast<qint64>(index)}};
        };
        // Whole objects are compared, so an extra or missing key fails too. The order within
        // "entries" counts: both sessions first, then the room they share.
        const QJsonObject room{
            {"severity", "error"},
            {"kind", "room-double-booked"},
            {"message", "Room B, Main Hall is booked twice on Mon October 24 2011: \"Examples I\" 09:30" + kDash +
                            "11:00 and \"Panel\" 10:00" + kDash + "11:00"},
            {"entries",
             QJsonArray{entry("sessions", c.examples1), entry("sessions", c.panel), entry("rooms", c.roomB)}}};
        QCOMPARE(all[1].toObject(), room);
        const QJsonObject track{
            {"severity", "warning"},
            {"kind", "not-scheduled"},
            {"message", "Track \"Evening\" is on 2 days: Mon October 24 2011, Tue October 25 2011"},
            {"entries", QJsonArray{entry("tracks", c.evening), entry("days", c.day1), entry("days", c.day2)}}};
        QCOMPARE(all[5].toObject(), track);

        // Sets, because only the presence of each kind and table matters here, not how often or in
        // which order it occurs.
        QSet<QString> kinds, tables;
        for (const QJsonValue& v : all) {
            const QJsonObject o = v.toObject();
            // QJsonObject::keys() returns the keys sorted, hence the alphabetical list.
            QCOMPARE(o.keys(), (QStringList{"entries", "kind", "message", "severity"}));
            kinds << o["kind"].toString();
            for (const QJsonValue& e : o["entries"].toArray())
                tables << e.toObject()["table"].toString();
        }
        QCOMPARE(kinds, (QSet<QString>{"room-double-booked", "person-double-booked", "talk-outside-session",
                                       "broken-time", "not-scheduled", "missing-data"}));
        QCOMPARE(tables, (QSet<QString>{"sessions", "talks", "people", "rooms", "tracks", "days", "publications"}));
    }

    // Exit 0 without errors (warnings and notes do not count), 3 with one, 1 when the file does not load.
    void exitCodes_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("out");
        // Minutes since midnight: 1380 is 23:00, and 1440 is still allowed as an end. The next row
        // goes one minute further and turns exit code 0 into 3.
        QTest::newRow("ends at midnight") << 1380 << 1440 << 0 << QByteArray("info: Session \"Night\" has no room\n");
        QTest::newRow("ends after midnight")
            << 1380 << 1441 << 3
            << QByteArray("error: Session \"Night\" ends at minute 1441, outside 0 to 1440\n"
                          "info: Session \"Night\" has no room\n");
        // A start of -1 tells exitCodes() to leave the database empty.
        QTest::newRow("no problems") << -1 << -1 << 0 << QByteArray();
    }
    void exitCodes()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QTemporaryDir dir;
        ConferenceDB db;
        if (start >= 0) {
            Session night("Night", start, end, "Social");
            // Built from the inside out, because each level stores the index that AddEntry
            // returned for the one below. Session, track and day are all linked, so no "not
            // scheduled" problem joins the expected output.
            Track t("Late", {db.m_Sessions.AddEntry(night)});
            WorkDay d(24, 10, 2011, {db.m_Tracks.AddEntry(t)});
            db.m_Days.AddEntry(d);
        }
        const QString path = Save(dir, db);
        Run r = Lint({path});
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out);
        // Nothing found is said, on standard error, so that standard output stays what scripts read.
        QCOMPARE(r.err, out.isEmpty() ? QString("No problems found.\n") : QString());
        // The option comes before the path here and after it in json(), so both orders have to
        // work.
        r = Lint({"--json", path});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, code);
        // Each problem is one line of text, so the line breaks of the expected output count the
        // JSON entries too: 1, 2 and 0 for the three rows.
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), out.count('\n'));
        if (out.isEmpty())
            QCOMPARE(r.out, QByteArray("[]\n"));
    }

    void doesNotLoad()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.db");
        QFile f(path);
        // The quoted text is never closed, which makes the database unreadable.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<\"1\" \"unfinished") > 0);
        // Closing flushes the buffered bytes to disk before the other process reads the file.
        f.close();
        // With --json there is no output either, not even an empty array, so a failed load cannot
        // pass for a database without problems.
        for (const QStringList& args : {QStringList{path}, QStringList{path, "--json"}}) {
            const Run r = Lint(args);
            QCOMPARE(r.code, 1);
            QCOMPARE(r.out, QByteArray());
            QVERIFY(r.err.startsWith("The database failed to load!\n"));
        }
    }

    void usage_data()
    {
        // Exit code 64 stands for wrong arguments. The test creates neither a.db nor b.db, so the
        // arguments have to be rejected before a failed load could give 1.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no database") << QStringList{};
        QTest::newRow("only the flag") << QStringList{"--json"};
        QTest::newRow("two databases") << QStringList{"a.db", "b.db"};
        QTest::newRow("unknown option") << QStringList{"a.db", "--xml"};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const Run r = Lint(args);
        QCOMPARE(r.code, 64);
        QVERIFY(r.err.startsWith("usage: agendarium "));
        QVERIFY(r.err.contains("lint DB [--json]"));
    }

    // A title holding quotes, backslashes, line breaks, a terminal escape and bytes that are not UTF-8 still
    // gives one line per problem and a JSON document that parses, with the text kept where it can be.
    void hostileTitle()
    {
        QTemporaryDir dir;
        ConferenceDB db;
        // \xFF can never occur in UTF-8, and the \xC3 after it lacks its second byte; \xC3\xBC
        // before them is a valid character that must survive.
        Talk talk(std::string("Q\"B\\ N\nT\t E\x1b[31m \xC3\xBC \xFF\xC3 end"), 600, 660);
        db.m_Talks.AddEntry(talk);
        const QString path = Save(dir, db);

        Run r = Lint({path});
        QCOMPARE(r.code, 0);
        // In a line of text the line break, the tab and the escape character each become one
        // space, so "T\t E" shows two spaces. The two invalid bytes become one replacement
        // character each.
        QCOMPARE(QString::fromUtf8(r.out),
                 QString::fromUtf8("warning: Talk \"Q\"B\\ N T  E [31m \xC3\xBC \xEF\xBF\xBD\xEF\xBF\xBD end\" is in "
                                   "no session\n"));

        r = Lint({path, "--json"});
        QCOMPARE(r.code, 0);
        // QString::fromUtf8 would silently replace bad bytes, so a decoder that records errors is
        // used. It converts only when the result is assigned to a QString, so that must come
        // before hasError().
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(r.out);
        QVERIFY(!utf8.hasError());
        QJsonParseError error;
        const QJsonArray all = QJsonDocument::fromJson(r.out, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(all.size(), 1);
        // After parsing, the line break, tab and escape character are back unchanged; only the two
        // invalid bytes were replaced.
        QCOMPARE(all[0].toObject()["message"].toString(),
                 QString::fromUtf8("Talk \"Q\"B\\ N\nT\t E\x1b[31m \xC3\xBC \xEF\xBF\xBD\xEF\xBF\xBD end\" is in no "
                                   "session"));
    }
};

QTEST_GUILESS_MAIN(TestLint)
#include "tst_lint.moc"
