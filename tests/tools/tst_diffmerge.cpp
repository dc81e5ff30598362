// agendarium diff and merge from the command line, and as git's diff and merge drivers in a real repository.
#include "ConferenceDB.h"
#include "model/RichConference.h"
#include "tools/ToolRun.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(ConferenceDB&)>;

// The rich conference, edited, saved at `path`.
bool SaveEdited(const QString& path, const Edit& edit = {})
{
    // The tests compare files from separate calls, so BuildRichConference has to give the same
    // entries at the same indices each time; the edit is then the difference between two files.
    ConferenceDB db;
    BuildRichConference(db);
    if (edit)
        edit(db);
    return db.SerializeFile(path.toStdString());
}

// Starts are minutes after midnight: the session goes from 570 (09:30) to 600 (10:00), the two
// times diffExitCodes expects in the output.
void MoveFirstSession(ConferenceDB& db)
{
    db.m_Sessions.GetEntryByIndex(1)->m_Start = 600;
}
// This changes another field of the session that MoveFirstSession changes, so gitDrivers can
// expect both edits to survive a merge.
void RetitleFirstSession(ConferenceDB& db)
{
    db.m_Sessions.GetEntryByIndex(1)->m_Title = "Ours";
}
// The person also becomes a speaker of talk 4, so a merge that renumbers people must renumber the
// talk's speaker list as well.
void AddPerson(ConferenceDB& db, const char* name)
{
    SciPerson p(name, "", "", "", "", "", "");
    db.m_Talks.GetEntryByIndex(4)->m_Speakers.push_back(db.m_People.AddEntry(p));
}

// Names that try to break a line or to talk to the terminal: a line feed, a carriage return, escape sequences
// (ESC, and CSI as the one-character C1 control), a bell.
const char* const kEvilTitle = "Evil\nCONFLICT fake\r\x1b]0;owned\x07 \x1b[2J\xc2\x9b" "31m";

// Whether `text` holds a control character other than the line feeds that end its lines.
bool HasControls(const QString& text)
{
    // The test works on decoded characters: the bytes C2 9B arrive as the one character U+009B and
    // are caught by the range 0x7F to 0x9F, while "ë" and "→" pass.
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            return true;
    return false;
}

} // namespace

// Each test makes its own temporary directory and builds its databases there, so no test depends
// on another or on their order.
class TestDiffMerge : public QObject
{
    Q_OBJECT

private slots:
    void diffExitCodes()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.db"), b = dir.filePath("b.db"), bad = dir.filePath("bad.db");
        QVERIFY(SaveEdited(a) && SaveEdited(b, MoveFirstSession));
        // The second string is opened and not closed, which is what makes this database fail to
        // load.
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<\"1\" \"unclosed") > 0);
        // QFile buffers what is written, so the file must be closed before another process reads
        // it.
        f.close();

        // Without differences the output is empty; the "Programme" summary is missing too.
        ToolRun same = RunAgendarium({"diff", a, a});
        QCOMPARE(same.code, 0);
        QCOMPARE(same.out, QString());
        ToolRun differ = RunAgendarium({"diff", a, b});
        QCOMPARE(differ.code, 1);
        QCOMPARE(differ.out, "Programme: sessions 0 added, 0 cancelled, 1 moved; talks 0 added, 0 cancelled, 0 moved\n"
                             "Session 'Examples I' (#1): start 09:30 → 10:00\n");
        // The JSON carries the stored number 600 where the text shows 10:00. Output that is not
        // JSON would give a null document, whose lookups end in 0, so the comparison would fail
        // for it too.
        ToolRun json = RunAgendarium({"diff", a, b, "--json"});
        QCOMPARE(json.code, 1);
        QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8())["changes"][0]["fields"][0]["new"].toInt(), 600);
        // Code 2 keeps a database that cannot be read apart from one that differs, which is 1.
        ToolRun broken = RunAgendarium({"diff", a, bad});
        QCOMPARE(broken.code, 2);
        QVERIFY(broken.err.contains("The database failed to load!"));
        // With one path missing the command line itself is wrong: 64, the usual code for a usage
        // error.
        QCOMPARE(RunAgendarium({"diff", a}).code, 64);
    }

    void mergeExitCodes()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath("base.db"), ours = dir.filePath("ours.db"),
                      theirs = dir.filePath("theirs.db"), out = dir.filePath("out.db");
        QVERIFY(SaveEdited(base));
        QVERIFY(SaveEdited(ours, MoveFirstSession));
        // The same field as in ours gets a third value, 615 (10:15) against 600 (10:00) and 570 in
        // the base, so the merge has to report a conflict.
        QVERIFY(SaveEdited(theirs, [](ConferenceDB& db) { db.m_Sessions.GetEntryByIndex(1)->m_Start = 615; }));

        // BASE stands in for theirs, so the other side changed nothing and the result must equal
        // ours; the diff below checks that by its code 0.
        ToolRun clean = RunAgendarium({"merge", base, ours, base, "-o", out});
        QCOMPARE(clean.code, 0);
        QCOMPARE(RunAgendarium({"diff", ours, out}).code, 0);

        // Code 1 reports the conflict, yet the merged file is written, with the start from ours.
        ToolRun conflict = RunAgendarium({"merge", base, ours, theirs, "-o", out});
        QCOMPARE(conflict.code, 1);
        QCOMPARE(conflict.out, "CONFLICT Session 'Examples I' (#1): start: ours 10:00, theirs 10:15; kept ours\n");
        QCOMPARE(RunAgendarium({"diff", ours, out}).code, 0);
        // The option changes which value is kept, not the exit code. Theirs differs from the base
        // in that start alone, so the result equals theirs.
        QCOMPARE(RunAgendarium({"merge", base, ours, theirs, "-o", out, "--theirs"}).code, 1);
        QCOMPARE(RunAgendarium({"diff", theirs, out}).code, 0);

        QCOMPARE(RunAgendarium({"merge", base, ours, dir.filePath("missing.db"), "-o", out}).code, 2);
        // An empty BASE, as git gives its driver for a file both branches added: every entry was added on both
        // sides, the same ones once, the session each side changed twice (theirs renumbered).
        const QString empty = dir.filePath("empty.db");
        // Opening for writing creates the file with zero bytes, and the temporary QFile closes it
        // again at once.
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        // Session 1 starts at 600 in one file and 615 in the other, so both versions stay and
        // theirs gets a new index. That is reported on stdout but is no conflict, hence code 0.
        ToolRun added = RunAgendarium({"merge", empty, ours, theirs, "-o", out});
        QCOMPARE(added.code, 0);
        QVERIFY2(added.out.startsWith("Session 'Examples I' (#1) of theirs is now #"), qPrintable(added.out));
        QCOMPARE(RunAgendarium({"check", out}).code, 0);
        // Only BASE: an empty side is damage.
        QCOMPARE(RunAgendarium({"merge", base, empty, theirs, "-o", out}).code, 2);
        QCOMPARE(RunAgendarium({"merge", base, ours, theirs}).code, 64);
    }

    // One change a line and nothing for the terminal, whatever the names hold; the JSON keeps them as they are.
    void namesStayOnTheirLine()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath("base.db"), ours = dir.filePath("ours.db"),
                      theirs = dir.filePath("theirs.db"), out = dir.filePath("out.db");
        QVERIFY(SaveEdited(base));
        QVERIFY(SaveEdited(ours, [](ConferenceDB& db) {
            db.m_Sessions.GetEntryByIndex(1)->m_Title = kEvilTitle;
            db.m_Sessions.GetEntryByIndex(1)->m_Start = 600;
            db.m_Rooms.GetEntryByIndex(1)->m_Name = kEvilTitle;
        }));
        // Title and start both get a third value, which makes two conflicts in one session. The
        // room changed on one side and adds none.
        QVERIFY(SaveEdited(theirs, [](ConferenceDB& db) {
            db.m_Sessions.GetEntryByIndex(1)->m_Title = "Theirs\x1b[2J";
            db.m_Sessions.GetEntryByIndex(1)->m_Start = 615;
        }));

        ToolRun diff = RunAgendarium({"diff", base, ours});
        QCOMPARE(diff.code, 1);
        QVERIFY2(!HasControls(diff.out), qPrintable(diff.out));
        // The last line feed gives no extra entry here, but a line feed let through from a name
        // would raise the count above 3.
        const QStringList lines = diff.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // the summary, the session, the room
        // One space replaces each control character: the carriage return and ESC after "fake" give
        // two, and the bell, the title's own space and the next ESC give three.
        QVERIFY2(lines[1].startsWith("Session 'Evil CONFLICT fake  ]0;owned   [2J 31m' (#1): "), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith("Room 'Evil CONFLICT fake  ]0;owned   [2J 31m"), qPrintable(lines[2]));
        ToolRun json = RunAgendarium({"diff", base, ours, "--json"});
        QCOMPARE(json.code, 1);
        // The raw string looks for the escapes as text, a backslash followed by u001b, so the JSON
        // itself holds no raw ESC or bell at this place.
        QVERIFY(json.out.contains(R"(\u001b]0;owned\u0007)"));
        QVERIFY(!QJsonDocument::fromJson(json.out.toUtf8()).isNull());

        ToolRun merge = RunAgendarium({"merge", base, ours, theirs, "-o", out});
        QCOMPARE(merge.code, 1);
        QVERIFY2(!HasControls(merge.out), qPrintable(merge.out));
        const QStringList conflicts = merge.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(conflicts.size(), 2); // the title and the start
        for (const QString& line : conflicts)
            QVERIFY2(line.startsWith("CONFLICT Session '"), qPrintable(line));
    }

    // Two branches edited one database: the merge driver combines them, both-added people included (a text merge
    // could not: both took index 4), and the diff driver shows what the merge brought.
    void gitDrivers()
    {
        QTemporaryDir dir;
        const QString repo = dir.filePath("repo");
        QVERIFY(QDir().mkpath(repo));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With HOME in the temporary directory and the system-wide settings off, a ~/.gitconfig or
        // /etc/gitconfig on the machine does not affect the result.
        env.insert("HOME", dir.path());
        env.insert("GIT_CONFIG_NOSYSTEM", "1");
        // The result is git's exit code, or -1 if it did not start, crashed or ran longer than 60
        // seconds; `out` receives stdout alone.
        auto git = [&](const QStringList& args, QString* out = nullptr) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(repo);
            p.start("git", args);
            if (!p.waitForFinished(60000))
                return -1;
            if (out)
                *out = QString::fromUtf8(p.readAllStandardOutput());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        const QString exe = QStringLiteral(AGENDARIUM_EXE);
        // The branch is named here because the later checkout of "main" must work whatever default
        // git has.
        QCOMPARE(git({"init", "-q", "-b", "main"}), 0);
        // Committing needs an identity. In the merge command git puts the files of base, ours and
        // theirs for %O, %A and %B and takes the result from %A, hence "-o %A". The quotes keep a
        // path with spaces whole in the shell that git runs the command through.
        for (const QStringList& c :
             {QStringList{"user.name", "Test"}, QStringList{"user.email", "test@example.org"},
              QStringList{"commit.gpgsign", "false"}, QStringList{"merge.agendarium.name", "Agendarium database merge"},
              QStringList{"merge.agendarium.driver", "'" + exe + "' merge %O %A %B -o %A"},
              QStringList{"diff.agendarium.command", "'" + exe + "' diff"}})
            QCOMPARE(git(QStringList{"config"} + c), 0);
        QFile attributes(repo + "/.gitattributes");
        // These attributes connect *.db files with the two drivers; without them git would not
        // call the program.
        QVERIFY(attributes.open(QIODevice::WriteOnly) &&
                attributes.write("*.db merge=agendarium diff=agendarium\n") > 0);
        attributes.close();
        const QString db = repo + "/conf.db";
        QVERIFY(SaveEdited(db));
        QCOMPARE(git({"add", "."}), 0);
        QCOMPARE(git({"commit", "-q", "-m", "base"}), 0);
        QString baseCommit;
        // This is the root commit, so conf.db is new in it, which the `git show` below needs. The
        // output ends in a line feed, hence trimmed() there.
        QCOMPARE(git({"rev-parse", "HEAD"}, &baseCommit), 0);
        QCOMPARE(git({"checkout", "-q", "-b", "theirs"}), 0);
        // SaveEdited builds the database anew and overwrites the checked-out file, so each branch
        // is the base plus its own edits.
        QVERIFY(SaveEdited(db, [](ConferenceDB& d) {
            MoveFirstSession(d);
            AddPerson(d, "Theo");
        }));
        QCOMPARE(git({"commit", "-q", "-am", "theirs"}), 0);
        QCOMPARE(git({"checkout", "-q", "main"}), 0);
        QVERIFY(SaveEdited(db, [](ConferenceDB& d) {
            RetitleFirstSession(d);
            AddPerson(d, "Olga");
        }));
        QCOMPARE(git({"commit", "-q", "-am", "ours"}), 0);

        // Both branches have a commit of their own, so git makes a real merge and calls the
        // driver; code 0 needs the driver to have returned 0.
        QCOMPARE(git({"merge", "-q", "--no-edit", "theirs"}), 0);
        ConferenceDB merged(db.toStdString());
        QVERIFY(merged.m_bOK);
        QCOMPARE(merged.m_Sessions.GetEntryByIndex(1)->m_Title, "Ours");
        QCOMPARE(merged.m_Sessions.GetEntryByIndex(1)->m_Start, 600);
        // Both branches gave their person index 4. Ours keeps it, Theo moves to 5, and the
        // speakers of talk 4 follow: 3, 4, 5 and not 4 twice.
        QCOMPARE(merged.m_People.GetEntryByIndex(4)->m_FirstName, "Olga");
        QCOMPARE(merged.m_People.GetEntryByIndex(5)->m_FirstName, "Theo");
        QCOMPARE(merged.m_Talks.GetEntryByIndex(4)->m_Speakers, (std::vector<index_t>{3, 4, 5}));

        // A file new in a commit is compared with an empty database.
        QString added;
        // `git show` uses an external diff driver when --ext-diff is given, unlike `git diff`. The
        // empty format drops the commit header, so the output starts with the driver's own line.
        QCOMPARE(git({"show", "--ext-diff", "--format=", baseCommit.trimmed(), "--", "conf.db"}, &added), 0);
        QVERIFY2(added.startsWith("agendarium diff conf.db\n"
                                  "Programme: sessions 8 added, 0 cancelled, 0 moved; talks 4 added, 0 cancelled, 0 "
                                  "moved\n"),
                 qPrintable(added));
        QVERIFY(added.contains("\nSession 'Examples I' (#1) added\n"));
        QString shown;
        // HEAD~1 is the merge's first parent, the commit of ours, so just what theirs brought is
        // listed; the new title is on both sides and appears as the session's name.
        QCOMPARE(git({"diff", "HEAD~1", "HEAD", "--", "conf.db"}, &shown), 0);
        QCOMPARE(shown, "agendarium diff conf.db\n"
                        "Programme: sessions 0 added, 0 cancelled, 1 moved; talks 0 added, 0 cancelled, 0 moved\n"
                        "Session 'Ours' (#1): start 09:30 → 10:00\n"
                        "Talk 'Plain talk' (#4): speakers 'Zoë', 'Olga' → 'Zoë', 'Olga', 'Theo'\n"
                        "Person 'Theo' (#5) added\n");
    }
};

// Q_OBJECT stands in a .cpp file, so the moc output must be included here, after the class it
// describes.
QTEST_GUILESS_MAIN(TestDiffMerge)
#include "tst_diffmerge.moc"
