// End-to-end runs of the command-line tool on small databases.
#include "tools/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Run = ToolRun;

// Runs the tool through RunAgendarium. A crash, or a run longer than 60 seconds, comes back as
// code -1 with both texts empty, so it shows up in the tests as a wrong exit code and not as a
// hang.
Run Agendarium(const QStringList& args, const QString& workDir = QString())
{
    return RunAgendarium(args, workDir);
}

// Reads a file from the fixtures' db folder. One that cannot be opened gives an empty array, so a
// test that edits the text must check that it found what it wants to change.
QByteArray Fixture(const QString& name)
{
    QFile f(QStringLiteral(PLENARA_FIXTURES "/db/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns a marker text instead of nothing when the file cannot be opened, so that a missing
// output file is not mistaken for an empty one in a comparison.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Creates the file or replaces its whole content, and returns false when it cannot be opened or
// takes fewer bytes than given. Callers wrap it in QVERIFY, because a test on a half-made setup
// would prove nothing.
bool Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The exit codes expected below are 0 for success, 1
// when a database does not load, 2 when a result cannot be saved, and 64 for a command line that
// is refused.
class TestAgendarium : public QObject
{
    Q_OBJECT

private slots:
    void checkValid()
    {
        const Run r = Agendarium({"check", PLENARA_FIXTURES "/db/small-valid.db"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("days: 1\ntracks: 1\ntalks: 2\npublications: 2\npeople: 1\naffiliations: 1\n"
                                "sessions: 1\nrooms: 1\nbuildings: 1\n"));
        QCOMPARE(r.err, QString());
    }

    // One damaged database per kind of diagnosis; standard error names what failed.
    void checkDamaged_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("diagnosis");
        // The replacement drops the closing quote, and checkDamaged then cuts the file right
        // behind it, so the text ends in the middle of a value.
        QTest::newRow("value cut off") << QByteArray("\"Institute\" \"Town\">>") << QByteArray("\"Insti")
                                       << "the file ends inside the value that starts at byte";
        QTest::newRow("wrong kind") << QByteArray("\"24\" \"10\"") << QByteArray("\"24\" \"Oct\"")
                                    << "the value \"Oct\" is not an unsigned integer while reading field month of days "
                                       "entry 1 of 1 (WorkDay)";
        QTest::newRow("unknown tag") << QByteArray("\"Room\" <") << QByteArray("\"Lecture Room\" <")
                                     << "unknown class tag \"Lecture Room\" in the rooms table";
        // The last number of the session is its room. The fixture has one room (see checkValid),
        // so changing 1 to 12 keeps a well-formed number that leads nowhere: the file parses, and
        // only the check of references can object.
        QTest::newRow("dangling reference") << QByteArray("\"PaperSession\" \"1\" \"1\"")
                                            << QByteArray("\"PaperSession\" \"1\" \"12\"")
                                            << "sessions entry 1 (index 1): room 12 does not exist";
    }
    void checkDamaged()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, diagnosis);
        QTemporaryDir dir;
        QByteArray text = Fixture("small-valid.db");
        const int at = text.indexOf(from);
        // Fails here when the fixture no longer holds the text to damage; otherwise the row would
        // go on without the damage it is about.
        QVERIFY(at >= 0);
        text.replace(at, from.size(), to);
        // The row is recognised by its name, so renaming it in checkDamaged_data would silently
        // drop the cut. The length kept is the part before the match plus the replacement, which
        // makes the broken value the last thing in the file.
        if (QByteArray(QTest::currentDataTag()) == "value cut off")
            text.truncate(at + to.size());
        const QString path = dir.filePath("damaged.db");
        QVERIFY(Write(path, text));
        const Run r = Agendarium({"check", path});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        // The split leaves an empty piece after the final newline; skipping it makes the count
        // below exactly the headline and one diagnosis.
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("The database failed to load!"));
        QVERIFY2(lines[1].contains(diagnosis), qPrintable(lines[1]));
        QCOMPARE(ReadAll(path), text); // checking never writes
    }

    void normalizeGivesCanonicalForm()
    {
        QTemporaryDir dir;
        QByteArray canonical = Fixture("small-valid.db");
        QByteArray loose = canonical;
        // Changes only the white space between values: a line break and four spaces after a
        // closing bracket, a tab between two quoted values. For example, "1" "2" becomes the same
        // two values with a tab between them, so normalize has to arrive at the original bytes
        // again.
        loose.replace("> ", ">\n    ").replace("\" \"", "\"\t\"");
        loose.append("\n");
        QVERIFY(loose != canonical);
        QVERIFY(Write(dir.filePath("loose.db"), loose));
        const Run r = Agendarium({"normalize", dir.filePath("loose.db"), dir.filePath("out.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(dir.filePath("out.db")), canonical);
    }

    void normalizeFailures()
    {
        QTemporaryDir dir;
        // The second value is never closed, so loading fails before there is anything to save. The
        // old out.db must then survive, which shows that the target is not emptied ahead of a
        // successful load.
        QVERIFY(Write(dir.filePath("bad.db"), "<\"1\" \"unfinished"));
        QVERIFY(Write(dir.filePath("out.db"), "old"));
        Run r = Agendarium({"normalize", dir.filePath("bad.db"), dir.filePath("out.db")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith("The database failed to load!\n"));
        QCOMPARE(ReadAll(dir.filePath("out.db")), QByteArray("old"));

        // A target that cannot be written: exit 2, nothing created, an existing target untouched.
        r = Agendarium({"normalize", PLENARA_FIXTURES "/db/small-valid.db", dir.filePath("no/such/dir/out.db")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith("The database failed to save!\n"));
        // The first missing folder of the path must still be missing: a failed save does not
        // create folders on the way.
        QVERIFY(!QDir(dir.filePath("no")).exists());
        // Here out.db is a regular file used as if it were a folder, so the path cannot exist, and
        // the attempt must not harm the file in the middle of it.
        r = Agendarium({"normalize", PLENARA_FIXTURES "/db/small-valid.db", dir.filePath("out.db/x")});
        QCOMPARE(r.code, 2);
        QCOMPARE(ReadAll(dir.filePath("out.db")), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"bad.db", "out.db"}));
    }

    // Every failure names its real cause; what the tool could not do it does not claim.
    void failuresNameTheirCause_data()
    {
        QTest::addColumn<QStringList>("args"); // %1 stands for the temporary directory
        QTest::addColumn<bool>("asNobody");    // run as an ordinary user
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");
        // A copy: the ordinary user may not reach into the checkout (a clone in a private directory).
        const QString valid = "%1/valid.db";
        // A plain open of a FIFO for reading waits until somebody opens it for writing. Nobody
        // does here, so the tool has to look at the kind of file first; if it blocked, the
        // 60-second wait in the test would fail.
        QTest::newRow("check a FIFO") << QStringList{"check", "%1/fifo"} << false << 1
                                      << "The database failed to load!\n%1/fifo is not a regular file (a FIFO)\n";
        QTest::newRow("check a directory") << QStringList{"check", "%1"} << false << 1
                                           << "The database failed to load!\n%1 is a directory\n";
        QTest::newRow("save onto a directory") << QStringList{"normalize", valid, "%1/adir"} << false << 2
                                               << "The database failed to save!\n%1/adir is a directory\n";
        QTest::newRow("save into a missing directory")
            << QStringList{"normalize", valid, "%1/none/out.db"} << false << 2
            << "The database failed to save!\ncannot save %1/none/out.db: No such file or directory\n";
        // Root passes the permission bits of a file, so a read-only target means something only
        // when the tool runs as an ordinary user. The same holds for the read-only cleanup row
        // below.
        QTest::newRow("save onto a read-only file") << QStringList{"normalize", valid, "%1/ro.db"} << true << 2
                                                    << "The database failed to save!\n%1/ro.db is read-only\n";
        QTest::newRow("cleanup whose save fails") << QStringList{"cleanup", "%1/cascade.db", "-o", "%1/adir"} << false
                                                  << 2 << "The database failed to save!\n%1/adir is a directory\n";
        QTest::newRow("cleanup of a read-only file")
            << QStringList{"cleanup", "%1/locked/cascade.db", "--in-place"} << true << 2
            << "The database failed to save!\n%1/locked/cascade.db is read-only\n";
    }
    void failuresNameTheirCause()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, asNobody);
        QFETCH(int, code);
        QFETCH(QString, err);
        // Giving files to another user and starting the tool under that user both need root. The
        // other rows run for anyone.
        if (asNobody && ::geteuid() != 0)
            QSKIP("needs root to act as an ordinary user");
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        // QTemporaryDir makes a folder that only its owner can enter; the ordinary user must be
        // able to reach the files and to create new ones here.
        QVERIFY(::chmod(dir.toLocal8Bit().constData(), 0777) == 0);
        QVERIFY(QDir(dir).mkdir("adir"));
        QVERIFY(QDir(dir).mkdir("locked"));
        QVERIFY(::mkfifo((dir + "/fifo").toLocal8Bit().constData(), 0600) == 0);
        QVERIFY(Write(dir + "/ro.db", "old"));
        QVERIFY(Write(dir + "/valid.db", Fixture("small-valid.db")));
        QVERIFY(Write(dir + "/cascade.db", Fixture("cleanup-cascade.db")));
        QVERIFY(Write(dir + "/locked/cascade.db", Fixture("cleanup-cascade.db")));
        // The files are written first and locked afterwards, since a folder without write
        // permission would not let an ordinary owner add the file inside it.
        for (const char* f : {"/ro.db", "/locked/cascade.db", "/locked", "/cascade.db"}) {
            // A failed change of owner is accepted in rows that run as the current user, because
            // only root may give files away.
            QVERIFY(::chown((dir + f).toLocal8Bit().constData(), 65534, 65534) == 0 || !asNobody);
            // The folder gets 0555 because entering it needs the execute bit; the files get 0444.
            // Only "/locked" ends with "locked", so "/locked/cascade.db" counts as a file.
            QVERIFY(::chmod((dir + f).toLocal8Bit().constData(), QByteArray(f).endsWith("locked") ? 0555 : 0444) == 0);
        }
        // Puts the real folder in place of the marker, so "%1/adir" becomes the full path of adir.
        // Arguments without a marker, such as "normalize", are passed on as they are, since arg()
        // warns when there is nothing to replace.
        QStringList real;
        for (const QString& a : args)
            real << (a.contains("%1") ? a.arg(dir) : a);
        // The process is started here and not through Agendarium(), because some rows need another
        // program in front of the tool.
        QProcess p;
        QTemporaryDir bin; // the tool too, for a user who cannot reach the build tree
        const QString tool = bin.filePath("agendarium");
        if (asNobody) {
            QVERIFY(::chmod(bin.path().toLocal8Bit().constData(), 0755) == 0);
            QVERIFY(QFile::copy(AGENDARIUM_EXE, tool));
            // setpriv changes the user and group, drops the extra groups inherited from root, and
            // then becomes the tool. The exit code and the two output streams read below are
            // therefore the tool's own.
            p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", tool} + real);
        } else
            p.start(AGENDARIUM_EXE, real);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), code);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err.arg(dir));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QString()); // no "... removed" after a failed save
        QCOMPARE(ReadAll(dir + "/ro.db"), QByteArray("old"));
        QCOMPARE(ReadAll(dir + "/locked/cascade.db"), Fixture("cleanup-cascade.db"));
        // The System filter is what makes the FIFO appear in the list, and Hidden would reveal a
        // temporary file with a leading dot. The exact list thus proves that a failed save leaves
        // no backup and no partial file behind.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 (QStringList{"adir", "cascade.db", "fifo", "locked", "ro.db", "valid.db"}));
        QVERIFY(QDir(dir + "/adir").isEmpty());
    }

    // Saving through a link replaces the file it points to and keeps the link; two hard links stay one file.
    void savesKeepLinks()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(Write(dir + "/real.db", Fixture("cleanup-cascade.db")));
        // The link holds the bare name, which is looked up in the folder of the link and not in
        // the folder the test runs in.
        QVERIFY(QFile::link("real.db", dir + "/link.db"));
        QVERIFY(::link((dir + "/real.db").toLocal8Bit().constData(), (dir + "/hard.db").toLocal8Bit().constData()) ==
                0);
        const Run r = Agendarium({"cleanup", dir + "/link.db", "--in-place"});
        QCOMPARE(r.code, 0);
        QVERIFY(QFileInfo(dir + "/link.db").isSymLink());
        // The first 24 characters reach just past "talks:". A track count of 0 shows that the
        // cleanup, though given the link, changed the real file.
        QCOMPARE(Agendarium({"check", dir + "/real.db"}).out.left(24), QString("days: 1\ntracks: 0\ntalks:"));
        // Both names must still lead to the same content. A save that put a new file under the
        // name real.db would leave the old text in hard.db.
        QCOMPARE(ReadAll(dir + "/hard.db"), ReadAll(dir + "/real.db"));
        // The backup takes its name from the path on the command line, so it is link.db.bak and
        // not real.db.bak.
        QCOMPARE(ReadAll(dir + "/link.db.bak"), Fixture("cleanup-cascade.db"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"hard.db", "link.db", "link.db.bak", "real.db"}));
    }

    // The copy kept by cleanup --in-place is a new file: a link planted under its name (by someone who may write
    // the folder) is replaced, and the file it led to stays as it was.
    void cleanupBackupReplacesLinks_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("symbolic link") << true;
        QTest::newRow("hard link") << false;
    }
    void cleanupBackupReplacesLinks()
    {
        QFETCH(bool, symbolic);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("conf.db"), victim = tmp.filePath("victim");
        QVERIFY(Write(path, Fixture("cleanup-cascade.db")));
        QVERIFY(Write(victim, "not to be overwritten"));
        const QByteArray bak = (path + ".bak").toLocal8Bit(), target = victim.toLocal8Bit();
        // Puts a link to the victim under the name the backup will get. Copying into that name as
        // it stands would write through the link and overwrite the victim.
        QVERIFY((symbolic ? ::symlink(target.constData(), bak.constData())
                          : ::link(target.constData(), bak.constData())) == 0);
        const Run r = Agendarium({"cleanup", path, "--in-place"});
        // Compared before the exit code so that a failing run shows the tool's message and not
        // just a number.
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(victim), QByteArray("not to be overwritten"));
        QCOMPARE(ReadAll(path + ".bak"), Fixture("cleanup-cascade.db"));
        struct stat st
        {
        };
        // lstat looks at the name itself, where stat would follow a symbolic link and report the
        // victim as a regular file.
        QVERIFY(::lstat(bak.constData(), &st) == 0);
        QVERIFY(S_ISREG(st.st_mode));
        // A count of 1 rules out the hard link: a backup still sharing its file with the victim
        // would have 2.
        QCOMPARE(st.st_nlink, nlink_t(1));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"conf.db", "conf.db.bak", "victim"}));
    }

    // No command writes its output over one of its inputs, reached by the same name, another path, a symbolic
    // or a hard link: it says so and changes no file.
    void outputThatIsAnInput_data()
    {
        QTest::addColumn<QStringList>("args"); // %1 stands for the temporary directory
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("in");
        QTest::newRow("normalize") << QStringList{"normalize", "%1/conf.db", "%1/conf.db"} << "conf.db"
                                   << "conf.db";
        // Differs from the input only in spelling. It resolves because the test creates the folder
        // "sub"; comparing the two arguments as text would miss it.
        QTest::newRow("normalize, another path")
            << QStringList{"normalize", "%1/conf.db", "%1/./sub/../conf.db"} << "./sub/../conf.db"
            << "conf.db";
        QTest::newRow("normalize to a symbolic link") << QStringList{"normalize", "%1/conf.db", "%1/sym.db"} << "sym.db"
                                                      << "conf.db";
        QTest::newRow("normalize to a hard link") << QStringList{"normalize", "%1/conf.db", "%1/hard.db"} << "hard.db"
                                                  << "conf.db";
        QTest::newRow("cleanup -o") << QStringList{"cleanup", "%1/conf.db", "-o", "%1/conf.db"} << "conf.db"
                                    << "conf.db";
        QTest::newRow("dedupe -o") << QStringList{"dedupe", "%1/conf.db", "--apply", "-o", "%1/hard.db"} << "hard.db"
                                   << "conf.db";
        QTest::newRow("mail-script") << QStringList{"mail-script", "%1/conf.db", "%1/conf.db"} << "conf.db"
                                     << "conf.db";
        QTest::newRow("export JSON") << QStringList{"export", "%1/conf.db", "%1/conf.db", "--format", "json"}
                                     << "conf.db"
                                     << "conf.db";
        QTest::newRow("export PDF") << QStringList{"export", "%1/conf.db", "%1/sym.db", "--format", "pdf"} << "sym.db"
                                    << "conf.db";
        // list.csv is not a database. The refusal expected here therefore has to come before any
        // complaint about what the inputs contain, and it must consider each input, as this row
        // clashes with the first and the next row with the third.
        QTest::newRow("merge over its base")
            << QStringList{"merge", "%1/conf.db", "%1/list.csv", "%1/list.csv", "-o", "%1/hard.db"} << "hard.db"
            << "conf.db";
        QTest::newRow("merge over theirs")
            << QStringList{"merge", "%1/list.csv", "%1/list.csv", "%1/conf.db", "-o", "%1/sym.db"} << "sym.db"
            << "conf.db";
        // The clash may be with a second input and not the database: here the list that is read is
        // also the output.
        QTest::newRow("import-special over its list")
            << QStringList{"import-special", "%1/conf.db", "--authors", "%1/list.csv", "-o", "%1/list.csv"}
            << "list.csv"
            << "list.csv";
        QTest::newRow("import over its export")
            << QStringList{"import", "%1/conf.db", "--cmt", "%1/list.csv", "-o", "%1/list.csv"} << "list.csv"
            << "list.csv";
    }
    void outputThatIsAnInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QFETCH(QString, in);
        QTemporaryDir tmp;
        const QString dir = tmp.path();
        QVERIFY(QDir(dir).mkdir("sub"));
        QVERIFY(Write(dir + "/conf.db", Fixture("small-valid.db")));
        QVERIFY(Write(dir + "/list.csv", "1,Ada,Lovelace\n"));
        QVERIFY(QFile::link("conf.db", dir + "/sym.db"));
        QVERIFY(::link((dir + "/conf.db").toLocal8Bit().constData(), (dir + "/hard.db").toLocal8Bit().constData()) ==
                0);
        // args is this run's own copy of the row, so it can be changed in place.
        for (QString& a : args)
            a.replace("%1", dir);
        const Run r = Agendarium(args);
        QCOMPARE(r.code, 64);
        // The message repeats the output path as it was typed, so "./sub/../conf.db" appears
        // unshortened, followed by the input it leads to. Only the start is compared, which allows
        // further text.
        QVERIFY2(r.err.startsWith(QString("%1/%2 is the input file %1/%3; writing it would destroy what is read. "
                                          "Choose another output file.\n")
                                      .arg(dir, out, in)),
                 qPrintable(r.err));
        // sym.db and hard.db lead to this same file, so one comparison covers all the names used
        // as output.
        QCOMPARE(ReadAll(dir + "/conf.db"), Fixture("small-valid.db"));
        QCOMPARE(ReadAll(dir + "/list.csv"), QByteArray("1,Ada,Lovelace\n"));
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 (QStringList{"conf.db", "hard.db", "list.csv", "sub", "sym.db"}));
    }

    // "--" ends the options: what follows is a file name, also one that begins with a dash.
    void doubleDashBeforeFileNames_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("check") << QStringList{"check", "--", "-conf.db"} << 0;
        QTest::newRow("normalize") << QStringList{"normalize", "--", "-conf.db", "-copy.db"} << 0;
        QTest::newRow("cleanup") << QStringList{"cleanup", "-o", "-copy.db", "--", "-conf.db"} << 0;
        QTest::newRow("lint") << QStringList{"lint", "--", "-conf.db"} << 0;
        // The codes 3 here and 65 for the empty import differ from the 64 of a refused command
        // line: the arguments were understood, and the command went on to its own result.
        QTest::newRow("recover") << QStringList{"recover", "--", "-conf.db"} << 3;
        QTest::newRow("export") << QStringList{"export", "--format", "json", "--", "-conf.db", "-copy.json"} << 0;
        QTest::newRow("import") << QStringList{"import", "--cmt", "empty.csv", "-o", "-copy.db", "--", "-conf.db"}
                                << 65;
    }
    void doubleDashBeforeFileNames()
    {
        QFETCH(QStringList, args);
        QTemporaryDir tmp;
        QVERIFY(Write(tmp.filePath("-conf.db"), Fixture("small-valid.db")));
        QVERIFY(Write(tmp.filePath("empty.csv"), ""));
        // The tool runs inside the folder so that the bare name can be given. A full path would
        // begin with a slash, and the leading dash would no longer be put to the test.
        const Run r = Agendarium(args, tmp.path());
        // QTEST compares with the "code" column of the current row, so that column needs no
        // QFETCH.
        QTEST(r.code, "code");
        QVERIFY2(!r.err.contains("usage:"), qPrintable(r.err));
        QCOMPARE(ReadAll(tmp.filePath("-conf.db")), Fixture("small-valid.db"));
    }

    // Unreferenced entries go pass by pass until only what hangs off a day is left. Without -o or --in-place
    // nothing is written: the tool lists what each table would lose.
    void cleanupCascade()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("cascade.db");
        QVERIFY(Write(path, Fixture("cleanup-cascade.db")));
        Run r = Agendarium({"cleanup", path});
        QCOMPARE(r.code, 0);
        // The total is the sum of the table lines, eight times 1; days are not among them.
        QCOMPARE(r.out, QString("Would remove 8 unreferenced entries:\n"
                                "  tracks: 1\n  talks: 1\n  publications: 1\n  people: 1\n  affiliations: 1\n"
                                "  sessions: 1\n  rooms: 1\n  buildings: 1\n"
                                "Nothing was written; give -o OUT or --in-place to remove them.\n"));
        QCOMPARE(ReadAll(path), Fixture("cleanup-cascade.db"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cascade.db"});

        r = Agendarium({"cleanup", path, "-o", dir.filePath("clean.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("8 unreferenced entries were removed from the database.\n"));
        QCOMPARE(ReadAll(path), Fixture("cleanup-cascade.db")); // -o leaves the input alone
        r = Agendarium({"check", dir.filePath("clean.db")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("days: 1\ntracks: 0\ntalks: 0\npublications: 0\npeople: 0\naffiliations: 0\n"));

        // In place: the file is rewritten only when something was removed, the previous one kept beside it; a
        // second backup replaces the first.
        QVERIFY(Write(path + ".bak", "an older backup"));
        r = Agendarium({"cleanup", path, "--in-place"});
        QCOMPARE(r.out, QString("8 unreferenced entries were removed from the database.\n"
                                "The previous file was kept as %1.bak.\n")
                            .arg(path));
        // Both ways of writing must give the same bytes, so the file made with -o serves as the
        // expected result here.
        QCOMPARE(ReadAll(path), ReadAll(dir.filePath("clean.db")));
        QCOMPARE(ReadAll(path + ".bak"), Fixture("cleanup-cascade.db"));
        r = Agendarium({"cleanup", path, "--in-place"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("No unreferenced entries found.\n"));
        // The second run removed nothing and so must not make a backup. If it did, the cleaned
        // file would replace the only copy of the original.
        QCOMPARE(ReadAll(path + ".bak"), Fixture("cleanup-cascade.db"));
    }

    // The demo conference holds exactly one entry that nothing refers to.
    void cleanupOneEntry()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("demo.db");
        QCOMPARE(Agendarium({"demo", path}).code, 0);
        const QByteArray before = ReadAll(path);
        Run r = Agendarium({"cleanup", path});
        // A single entry has its own wording, "one unreferenced entry", apart from the plural form
        // tested in cleanupCascade.
        QCOMPARE(r.out, QString("Would remove one unreferenced entry:\n  sessions: 1\n"
                                "Nothing was written; give -o OUT or --in-place to remove them.\n"));
        QCOMPARE(ReadAll(path), before);
        r = Agendarium({"cleanup", path, "--in-place"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("One unreferenced entry was removed from the database.\n"
                                "The previous file was kept as %1.bak.\n")
                            .arg(path));
        const QByteArray after = ReadAll(path);
        QVERIFY(after.size() < before.size());
        r = Agendarium({"cleanup", path, "-o", dir.filePath("copy.db")});
        QCOMPARE(r.out, QString("No unreferenced entries found.\n"));
        QCOMPARE(ReadAll(dir.filePath("copy.db")), after); // with -o the result is written even when unchanged
    }

    // demo, check, normalize: the demo is valid and already in canonical form.
    void demoRoundTrip()
    {
        QTemporaryDir dir;
        Run r = Agendarium({"demo", dir.filePath("demo.db")});
        QCOMPARE(r.code, 0);
        const QByteArray demo = ReadAll(dir.filePath("demo.db"));
        QVERIFY(demo.startsWith("<\"1\" \"Orrery Symposium 2011\" \"Orr '11\" "));
        r = Agendarium({"check", dir.filePath("demo.db")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("days: "));
        r = Agendarium({"normalize", dir.filePath("demo.db"), dir.filePath("again.db")});
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(dir.filePath("again.db")), demo);

        // The options are given in the opposite order to the file, where the name comes before the
        // short form. The quotes inside the name are stored with a backslash, and the umlauts stay
        // as UTF-8.
        r = Agendarium({"demo", dir.filePath("named.db"), "--short", "Zü '27", "--name", "Zürich \"Days\""});
        QCOMPARE(r.code, 0);
        QVERIFY(ReadAll(dir.filePath("named.db")).startsWith("<\"1\" \"Zürich \\\"Days\\\"\" \"Zü '27\" "));
    }

    void usageErrors_data()
    {
        // None of the files named in these rows is created, so the tool has to refuse the
        // arguments before it looks for a file.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate", "x.db"};
        QTest::newRow("check without file") << QStringList{"check"};
        QTest::newRow("normalize one file") << QStringList{"normalize", "in.db"};
        QTest::newRow("cleanup bad option") << QStringList{"cleanup", "x.db", "-x", "y.db"};
        QTest::newRow("cleanup both to OUT and in place") << QStringList{"cleanup", "x.db", "-o", "y.db", "--in-place"};
        QTest::newRow("dedupe -o without --apply") << QStringList{"dedupe", "x.db", "-o", "y.db"};
        QTest::newRow("demo option without value") << QStringList{"demo", "x.db", "--name"};
        QTest::newRow("demo unknown option") << QStringList{"demo", "x.db", "--title", "T"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const Run r = Agendarium(args);
        QCOMPARE(r.code, 64);
        QVERIFY(r.err.startsWith("usage: agendarium "));
        // One newline means the usage line is all that is printed, with no second message after
        // it.
        QCOMPARE(r.err.count('\n'), 1);
    }

    void help()
    {
        const Run r = Agendarium({"--help"});
        QCOMPARE(r.code, 0);
        // Looks for a piece of each command's help line on standard output; the second argument
        // makes a failure name the missing one.
        for (const char* cmd : {"check DB", "normalize IN OUT", "cleanup DB [-o OUT]", "demo OUT"})
            QVERIFY2(r.out.contains(cmd), cmd);
    }
};

// Builds a main function with a QCoreApplication, so the tests need no display. The moc output is
// included below it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAgendarium)
#include "tst_agendarium.moc"
