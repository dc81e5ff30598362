// Saving as a careful desktop editor does, on real files: links, permissions, owners, hard links, long names,
// leftovers of killed saves, and the real cause of every failure.
#include "AtomicFile.h"
#include "DatabaseBackup.h"
#include "KilledSave.h"
#include "RunAs.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const auto kAll = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

struct stat Stat(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

bool Save(const std::string& path, const std::string& data, std::string* why = nullptr)
{
    std::string w;
    const bool ok = WriteFileAtomically(path, data, w);
    if (why)
        *why = w;
    return ok;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_Dir = nullptr;
    std::string P(const std::string& name) const { return m_Dir->filePath(QString::fromStdString(name)).toStdString(); }
    QStringList Entries() const { return QDir(m_Dir->path()).entryList(kAll); }

private slots:
    void init()
    {
        m_Dir = new QTemporaryDir;
        QVERIFY(m_Dir->isValid());
        // Reachable for the tests that run as another user.
        QVERIFY(::chmod(m_Dir->path().toLocal8Bit().constData(), 0777) == 0);
    }
    void cleanup()
    {
        SetAtomicFileNamedTemporariesForTesting(false);
        delete m_Dir;
    }

    // The link stays a link and the file it points to gets the content, also through a chain of links and a
    // dangling link (whose file is created where its directory exists).
    void symlinkIsFollowed_data()
    {
        QTest::addColumn<QString>("link");   // what the link holds
        QTest::addColumn<QString>("target"); // the file that must end up with the content
        QTest::addColumn<bool>("existing");
        QTest::newRow("relative") << "real.db" << "real.db" << true;
        QTest::newRow("into a subdirectory") << "sub/real.db" << "sub/real.db" << true;
        QTest::newRow("chain of links") << "hop" << "real.db" << true;
        QTest::newRow("dangling") << "sub/new.db" << "sub/new.db" << false;
    }
    void symlinkIsFollowed()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(bool, existing);
        QVERIFY(QDir(m_Dir->path()).mkdir("sub"));
        if (existing)
            WriteAll(P(target.toStdString()), "old");
        QVERIFY(::symlink("real.db", P("hop").c_str()) == 0);
        QVERIFY(::symlink(link.toLocal8Bit().constData(), P("link.db").c_str()) == 0);
        std::string why;
        QVERIFY2(Save(P("link.db"), "new", &why), why.c_str());
        QVERIFY(S_ISLNK(Stat(P("link.db")).st_mode));
        QCOMPARE(ReadAll(P(target.toStdString())), std::string("new"));
        QCOMPARE(ReadAll(P("link.db")), std::string("new"));
        QStringList expected = {"hop", "link.db", "sub"};
        if (target == "real.db")
            expected << "real.db";
        expected.sort();
        QCOMPARE(Entries(), expected);
        QCOMPARE(QDir(m_Dir->filePath("sub")).entryList(kAll), target.startsWith("sub/") ? QStringList{target.mid(4)}
                                                                                          : QStringList{});
    }

    // The descriptor-level replacement (archives) keeps a link too, and the mode of the file it replaces.
    void replacementFollowsLinks()
    {
        QVERIFY(QDir(m_Dir->path()).mkdir("sub"));
        WriteAll(P("sub/real.zip"), "old");
        QVERIFY(::chmod(P("sub/real.zip").c_str(), 0640) == 0);
        QVERIFY(::symlink("sub/real.zip", P("link.zip").c_str()) == 0);
        AtomicReplacement out(P("link.zip"));
        QVERIFY(out.IsOpen());
        QCOMPARE(::write(out.Fd(), "new", 3), ssize_t(3));
        QVERIFY(out.Commit());
        QVERIFY(S_ISLNK(Stat(P("link.zip")).st_mode));
        QCOMPARE(ReadAll(P("sub/real.zip")), std::string("new"));
        QCOMPARE(Stat(P("sub/real.zip")).st_mode & 07777, mode_t(0640));
        QCOMPARE(Entries(), (QStringList{"link.zip", "sub"}));
        QCOMPARE(QDir(m_Dir->filePath("sub")).entryList(kAll), QStringList{"real.zip"});
    }

    void danglingLinkIntoMissingDirectory()
    {
        QVERIFY(::symlink("nowhere/new.db", P("link.db").c_str()) == 0);
        std::string why;
        QVERIFY(!Save(P("link.db"), "new", &why));
        QCOMPARE(why, "cannot save " + P("link.db") + ": No such file or directory");
        QVERIFY(S_ISLNK(Stat(P("link.db")).st_mode));
    }

    // Every way a save can fail says why, and leaves everything as it was.
    void failuresNameTheirCause_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // %1 is the path
        QTest::newRow("directory") << "adir" << "%1 is a directory";
        QTest::newRow("FIFO") << "fifo" << "%1 is not a regular file (a FIFO)";
        QTest::newRow("missing directory") << "none/x.db" << "cannot save %1: No such file or directory";
        QTest::newRow("under a regular file") << "plain/x.db" << "cannot save %1: Not a directory";
        QTest::newRow("name too long") << QString(256, 'n') << "cannot save %1: File name too long";
        QTest::newRow("trailing slash") << "x.db/" << "%1 names a directory";
        QTest::newRow("link loop") << "loop" << "cannot save %1: Too many levels of symbolic links";
    }
    void failuresNameTheirCause()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QVERIFY(QDir(m_Dir->path()).mkdir("adir"));
        QVERIFY(::mkfifo(P("fifo").c_str(), 0600) == 0);
        WriteAll(P("plain"), "keep");
        QVERIFY(::symlink("loop", P("loop").c_str()) == 0);
        const QStringList before = Entries();
        const std::string path = P(name.toStdString());
        std::string why;
        QVERIFY(!Save(path, "data", &why));
        QCOMPARE(QString::fromStdString(why), expected.arg(QString::fromStdString(path)));
        QCOMPARE(Entries(), before);
        QCOMPARE(ReadAll(P("plain")), std::string("keep"));
        QVERIFY(S_ISFIFO(Stat(P("fifo")).st_mode));
    }

    // The longest name the file system allows can be saved, again and again, and leaves nothing behind, also with
    // named temporary files.
    void longNames_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("anonymous temporary") << false;
        QTest::newRow("named temporary") << true;
    }
    void longNames()
    {
        QFETCH(bool, named);
        SetAtomicFileNamedTemporariesForTesting(named);
        // 255 bytes, ending in a character of two bytes that a cut could split.
        const std::string name = std::string(250, 'l') + "\xC3\xBC.db";
        QCOMPARE(name.size(), size_t(255));
        std::string why;
        QVERIFY2(Save(P(name), "one", &why), why.c_str());
        QVERIFY2(Save(P(name), "two", &why), why.c_str());
        QCOMPARE(ReadAll(P(name)), std::string("two"));
        QCOMPARE(Entries().size(), 1);
    }

    // An existing file keeps its permission bits; a new one gets the usual mode under the process's umask.
    void modes()
    {
        const mode_t old = ::umask(027);
        std::string why;
        const bool created = Save(P("new.db"), "x", &why);
        ::umask(old);
        QVERIFY2(created, why.c_str());
        QCOMPARE(Stat(P("new.db")).st_mode & 07777, mode_t(0640));
        QVERIFY(::chmod(P("new.db").c_str(), 0604) == 0);
        QVERIFY(Save(P("new.db"), "y"));
        QCOMPARE(Stat(P("new.db")).st_mode & 07777, mode_t(0604));
    }

    // Both names of a file with two hard links see the new content; no copy of the old one is left.
    void hardLinksStayJoined()
    {
        WriteAll(P("a.db"), "old content");
        QVERIFY(::link(P("a.db").c_str(), P("b.db").c_str()) == 0);
        std::string why;
        QVERIFY2(Save(P("a.db"), "new", &why), why.c_str());
        QCOMPARE(ReadAll(P("b.db")), std::string("new"));
        QCOMPARE(Stat(P("a.db")).st_ino, Stat(P("b.db")).st_ino);
        QCOMPARE(Entries(), (QStringList{"a.db", "b.db"}));
    }

    // A file of another user in a shared directory keeps its owner and group: given to the new file where that is
    // permitted (root), written in place where it is not (an ordinary user).
    void ownerAndGroupKept()
    {
        if (!CanRunAsNobody())
            QSKIP("needs root to create files of other users");
        const std::string path = P("shared.db");
        WriteAll(path, "old");
        QVERIFY(::chown(path.c_str(), 1, 1) == 0); // daemon
        QVERIFY(::chmod(path.c_str(), 0664) == 0);
        std::string why;
        QVERIFY2(Save(path, "by root", &why), why.c_str());
        QCOMPARE(Stat(path).st_uid, uid_t(1));
        QCOMPARE(Stat(path).st_gid, gid_t(1));
        QCOMPARE(Stat(path).st_mode & 07777, mode_t(0664));

        QVERIFY(::chmod(path.c_str(), 0666) == 0);
        const ino_t inode = Stat(path).st_ino;
        QCOMPARE(RunAsNobody([&] { return Save(path, "by nobody") ? 0 : 1; }), 0);
        QCOMPARE(ReadAll(path), std::string("by nobody"));
        QCOMPARE(Stat(path).st_uid, uid_t(1));
        QCOMPARE(Stat(path).st_gid, gid_t(1));
        QCOMPARE(Stat(path).st_ino, inode);
        QCOMPARE(Entries(), QStringList{"shared.db"});
    }

    // A read-only file is refused even though its directory would allow a replacement; also by root, whom access()
    // would let write anything.
    void readOnlyFileRefused_data()
    {
        QTest::addColumn<bool>("asRoot");
        QTest::newRow("its owner") << false;
        QTest::newRow("root") << true;
    }
    void readOnlyFileRefused()
    {
        QFETCH(bool, asRoot);
        if (!CanRunAsNobody())
            QSKIP("needs root to act as an ordinary user");
        const std::string path = P("ro.db");
        WriteAll(path, "old");
        QVERIFY(::chown(path.c_str(), kNobody, kNogroup) == 0);
        QVERIFY(::chmod(path.c_str(), 0444) == 0);
        const auto attempt = [&] {
            std::string why;
            if (Save(path, "new", &why))
                return 1;
            return why == path + " is read-only" ? 0 : 2;
        };
        const int rc = asRoot ? attempt() : RunAsNobody(attempt);
        QCOMPARE(rc, 0);
        QCOMPARE(ReadAll(path), std::string("old"));
        QCOMPARE(Stat(path).st_mode & 07777, mode_t(0444));
        QCOMPARE(Entries(), QStringList{"ro.db"});
    }

    // A writable file in a directory that is not writable is written in place, its copy kept meanwhile in the
    // user's state folder (never the temporary directory) and removed afterwards. A new file there cannot be
    // created and says so.
    void writableFileInReadOnlyDirectory()
    {
        if (!CanRunAsNobody())
            QSKIP("needs root to act as an ordinary user");
        QTemporaryDir tmp;
        QVERIFY(::chmod(tmp.path().toLocal8Bit().constData(), 0777) == 0);
        QVERIFY(QDir(m_Dir->path()).mkdir("locked"));
        const std::string dir = P("locked");
        const std::string path = dir + "/conf.db";
        WriteAll(path, "old content");
        QVERIFY(::chown(path.c_str(), kNobody, kNogroup) == 0);
        QVERIFY(::chmod(dir.c_str(), 0555) == 0);
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        const QString state = tmp.filePath("state");
        qputenv("XDG_STATE_HOME", state.toLocal8Bit());
        const int rc = RunAsNobody([&] {
            std::string why;
            if (!Save(path, "new", &why))
                return 1;
            if (Save(dir + "/other.db", "x", &why))
                return 2;
            return why == "cannot save " + dir + "/other.db: Permission denied" ? 0 : 3;
        });
        qunsetenv("TMPDIR");
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(rc, 0);
        QCOMPARE(ReadAll(path), std::string("new"));
        QCOMPARE(QDir(QString::fromStdString(dir)).entryList(kAll), QStringList{"conf.db"});
        QCOMPARE(QDir(tmp.path()).entryList(kAll), QStringList{"state"});
        QCOMPARE(QDir(state + "/agendarium/backups").entryList(kAll), QStringList{});
    }

    // The copy of a killed in-place save lies where the next load looks for it: beside a file whose name leaves
    // no room for the marks (under a shorter name with a digest), in the state folder by device and inode when the
    // folder is not writable; never in the temporary directory. Recovery puts it back and removes it.
    void killedSaveBackupIsFound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("lockedFolder");
        QTest::newRow("name of 244 bytes") << QString(240, 'n') + ".db" + "x" << false;
        QTest::newRow("name of 255 bytes") << QString(252, 'n') + ".db" << false;
        QTest::newRow("folder not writable") << QString("conf.db") << true;
    }
    void killedSaveBackupIsFound()
    {
        QFETCH(QString, name);
        QFETCH(bool, lockedFolder);
        if (lockedFolder && !CanRunAsNobody())
            QSKIP("needs root to act as an ordinary user");
        QTemporaryDir tmp;
        QVERIFY(::chmod(tmp.path().toLocal8Bit().constData(), 0777) == 0);
        QVERIFY(QDir(m_Dir->path()).mkdir("d"));
        const std::string dir = P("d");
        const std::string path = dir + "/" + name.toStdString();
        const std::string old = ReadAll(std::string(PLENARA_FIXTURES "/db/small-valid.db"));
        WriteAll(path, old);
        QVERIFY(::link(path.c_str(), (dir + "/second").c_str()) == 0);
        QVERIFY(::chown(path.c_str(), kNobody, kNogroup) == 0 || !lockedFolder);
        if (lockedFolder)
            QVERIFY(::chmod(dir.c_str(), 0555) == 0);
        const QString state = tmp.filePath("state");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        qputenv("XDG_STATE_HOME", state.toLocal8Bit());
        const auto killAndRecover = [&] {
            if (!KillSaveWhileWriting(path, std::string(5000, 'k')))
                return 1;
            const std::vector<std::string> backups = FindSaveBackups(path);
            if (backups.size() != 1 || ReadAll(backups[0]) != old)
                return 2;
            const std::string where = lockedFolder ? state.toStdString() + "/agendarium/backups/" : dir + "/.";
            if (backups[0].rfind(where, 0) != 0 || FindDatabaseBackup(path) != backups[0])
                return 3;
            std::string used, why;
            if (RecoverDatabaseBackup(path, used, why) != BackupRecovery::Recovered || used != backups[0])
                return 4;
            return FindSaveBackups(path).empty() ? 0 : 5;
        };
        const int rc = lockedFolder ? RunAsNobody(killAndRecover) : killAndRecover();
        qunsetenv("TMPDIR");
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(rc, 0);
        QCOMPARE(ReadAll(dir + "/second"), old);
        QCOMPARE(QDir(QString::fromStdString(dir)).entryList(kAll), (QStringList{name, "second"}));
        QCOMPARE(QDir(tmp.path()).entryList(kAll), lockedFolder ? QStringList{"state"} : QStringList{});
    }

    // A save killed in the middle leaves no full-size temporary file behind, or one that the next good save of
    // the same file removes; a save still in progress keeps its temporary file.
    void leftoversOfKilledSaves_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("anonymous temporary") << false;
        QTest::newRow("named temporary") << true;
    }
    void leftoversOfKilledSaves()
    {
        QFETCH(bool, named);
        SetAtomicFileNamedTemporariesForTesting(named);
        const std::string path = P("conf.db");
        WriteAll(path, "old");
        WriteAll(P("other.db"), "other");
        for (int i = 0; i < 3; ++i) {
            pid_t pid = ::fork();
            if (pid == 0) {
                AtomicFileWriter w(path);
                w.Write(std::string(100000, 'k'));
                ::kill(::getpid(), SIGKILL);
            }
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFSIGNALED(status));
        }
        QCOMPARE(ReadAll(path), std::string("old"));
        QCOMPARE(Entries().size(), named ? 5 : 2);

        AtomicFileWriter inProgress(path);
        QVERIFY(inProgress.Write("still being written"));
        QVERIFY(Save(path, "good"));
        QCOMPARE(ReadAll(path), std::string("good"));
        QCOMPARE(Entries().size(), named ? 3 : 2);
        QVERIFY(inProgress.Commit());
        QCOMPARE(ReadAll(path), std::string("still being written"));
        QCOMPARE(Entries(), (QStringList{"conf.db", "other.db"}));
    }

    // An in-place save (two hard links) killed while writing leaves the file half-written and the synced copy of
    // the old content beside it, listed newest first and also through a symbolic link; a save still in progress
    // keeps its copy unlisted; the next good save removes the copies of dead saves, and only of this file.
    void killedInPlaceSaveLeavesItsBackup()
    {
        const std::string path = P("conf.db");
        WriteAll(path, "old");
        QVERIFY(::link(path.c_str(), P("link.db").c_str()) == 0);
        QVERIFY(::symlink("conf.db", P("sym.db").c_str()) == 0);
        WriteAll(P(".other.db.~bakAAAAAA"), "another file's copy");
        QVERIFY(FindSaveBackups(path).empty());

        QVERIFY(KillSaveWhileWriting(path, std::string(100000, 'k')));
        QCOMPARE(ReadAll(P("link.db")).substr(0, 3), std::string("kkk"));
        std::vector<std::string> backups = FindSaveBackups(path);
        QCOMPARE(backups.size(), size_t(1));
        QVERIFY2(backups[0].rfind(P(".conf.db.~bak"), 0) == 0, backups[0].c_str());
        QCOMPARE(ReadAll(backups[0]), std::string("old"));
        const std::string first = backups[0];
        // The second killed save finds the damaged content and copies that; its copy is the newer one.
        const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        QVERIFY(::utimensat(AT_FDCWD, first.c_str(), hourAgo, 0) == 0);
        QVERIFY(KillSaveWhileWriting(path, std::string(100000, 'j')));
        backups = FindSaveBackups(P("sym.db"));
        QCOMPARE(backups.size(), size_t(2));
        QCOMPARE(backups[1], first);
        QCOMPARE(ReadAll(backups[0]).substr(0, 3), std::string("kkk"));

        {
            // A second save waits for the first; one that cannot wait longer fails and says why.
            AtomicFileWriter inProgress(path);
            QVERIFY(inProgress.Write("still being written"));
            QCOMPARE(FindSaveBackups(path), backups);
            SetAtomicFileLockWaitForTesting(0);
            std::string why;
            QVERIFY(!Save(path, "good", &why));
            SetAtomicFileLockWaitForTesting(5000);
            QCOMPARE(why, "cannot save " + path + ": another save or a deployment of it is still running; try again");
            QCOMPARE(Entries().size(), 7); // the copy of the save in progress is there too
            QVERIFY(inProgress.Commit());
        }
        QCOMPARE(ReadAll(P("link.db")), std::string("still being written"));
        QVERIFY(FindSaveBackups(path).empty());
        QCOMPARE(Entries(), (QStringList{".other.db.~bakAAAAAA", "conf.db", "link.db", "sym.db"}));
        QVERIFY(Save(path, "good"));
        QCOMPARE(ReadAll(P("link.db")), std::string("good"));
    }

    // Two in-place saves of one file at once, from two processes: the second waits for the first to end and then
    // writes its own content whole; one that may not wait that long fails, saying why, and changes nothing.
    // Either way no copy is left.
    void concurrentInPlaceSaves_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("the second waits") << 5000;
        QTest::newRow("the second gives up") << 100;
    }
    void concurrentInPlaceSaves()
    {
        QFETCH(int, waitMs);
        const std::string path = P("conf.db");
        WriteAll(path, "old");
        QVERIFY(::link(path.c_str(), P("link.db").c_str()) == 0);
        const std::string first = std::string(100000, 'f') + "end";
        const pid_t pid = SaveInBackground(path, first, 300);
        QVERIFY(pid > 0);
        SetAtomicFileLockWaitForTesting(waitMs);
        std::string why;
        const bool saved = Save(path, "second", &why);
        SetAtomicFileLockWaitForTesting(5000);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const bool waits = waitMs > 1000;
        QCOMPARE(saved, waits);
        QCOMPARE(ReadAll(P("link.db")), waits ? std::string("second") : first);
        if (!waits)
            QCOMPARE(why, "cannot save " + path + ": another save or a deployment of it is still running; try again");
        QCOMPARE(Entries(), (QStringList{"conf.db", "link.db"}));
    }

    // A writer abandoned without Commit changes nothing, whichever way it was writing.
    void abandonedWriter()
    {
        WriteAll(P("a.db"), "old");
        QVERIFY(::link(P("a.db").c_str(), P("b.db").c_str()) == 0); // written in place
        WriteAll(P("c.db"), "old");
        for (const char* name : {"a.db", "c.db", "new.db"}) {
            AtomicFileWriter w(P(name));
            QVERIFY(w.IsOpen());
            QVERIFY(w.Write("partial"));
        }
        QCOMPARE(ReadAll(P("a.db")), std::string("old"));
        QCOMPARE(ReadAll(P("c.db")), std::string("old"));
        QCOMPARE(Entries(), (QStringList{"a.db", "b.db", "c.db"}));
    }

    // On a full disk, the atomic replacement and the in-place write (two hard links) both fail with the real
    // cause and leave the old content. Runs in a private mount namespace on a tiny tmpfs; skipped where mounting
    // is not allowed.
    void fullDisk()
    {
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare is not available");
        QProcess p;
        p.start(unshare, {"-m", "--propagation", "private", "sh", "-c",
                          "mount -t tmpfs -o size=64k plenara \"$1\" || exit 77; exec \"$2\" --full-disk-child \"$1\"",
                          "sh", m_Dir->path(), QCoreApplication::applicationFilePath()});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        if (p.exitCode() == 77 || (p.exitCode() == 1 && out.contains("unshare")))
            QSKIP("mounting a tmpfs is not permitted here");
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(QString("child exit %1: %2").arg(p.exitCode()).arg(QString::fromLocal8Bit(out))));
    }

    // Reading names its cause too.
    void readFailuresNameTheirCause_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "none.db" << int(FileReadResult::Missing)
                                 << "cannot read the file %1: No such file or directory";
        QTest::newRow("directory") << "adir" << int(FileReadResult::Unreadable) << "%1 is a directory";
        QTest::newRow("FIFO") << "fifo" << int(FileReadResult::Unreadable) << "%1 is not a regular file (a FIFO)";
        QTest::newRow("too large") << "big" << int(FileReadResult::Unreadable) << "%1 is larger than 4 bytes";
    }
    void readFailuresNameTheirCause()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        QFETCH(QString, expected);
        QVERIFY(QDir(m_Dir->path()).mkdir("adir"));
        QVERIFY(::mkfifo(P("fifo").c_str(), 0600) == 0);
        WriteAll(P("big"), "12345");
        std::string out = "stale", why;
        QCOMPARE(int(ReadRegularFile(P(name.toStdString()), out, 4, why)), result);
        QCOMPARE(QString::fromStdString(why), expected.arg(QString::fromStdString(P(name.toStdString()))));
        QVERIFY(out.empty());
    }
};

// Child side of fullDisk, inside the private tmpfs at `dir`. Exit codes name the check that failed.
static int FullDiskChild(const std::string& dir)
{
    const std::string single = dir + "/single.db", linked = dir + "/linked.db";
    const std::string small(1000, 'o');
    if (!WriteFileAtomically(single, small) || !WriteFileAtomically(linked, small))
        return 10;
    if (::link(linked.c_str(), (dir + "/second-name.db").c_str()) != 0)
        return 11;
    const std::string big(200 * 1024, 'n');
    for (const std::string& path : {single, linked}) {
        std::string why;
        if (WriteFileAtomically(path, big, why))
            return 12; // a failed write reported as success
        if (why.find("No space left on device") == std::string::npos)
            return 13;
        if (path == linked && why.find("the old content was put back") == std::string::npos)
            return 14;
        if (ReadAll(path) != small)
            return 15; // the old file was damaged
    }
    QDir d(QString::fromStdString(dir));
    if (d.entryList(kAll) != (QStringList{"linked.db", "second-name.db", "single.db"}))
        return 16; // a temporary file or a copy was left behind
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--full-disk-child")
        return FullDiskChild(argv[2]);
    QCoreApplication app(argc, argv);
    TestAtomicFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_atomicfile.moc"
