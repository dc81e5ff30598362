// Deployment without the window: the archive as unpackers read it, an archive write that fails or is cancelled
// leaving the server as it was, the Meta.db records across deployments, and the check of a server; what a public
// server must never get (files that are not the conference's own, colliding names, half a change).

#include "AtomicFile.h"
#include "KilledSave.h"
#include "RunAs.h"
#include "Server/ServerDeployment.h"
#include "Server/ServerDirectory.h"
#include "server/DeployFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace deployfixture;

namespace {

// Deploys small conferences from a temporary "db" directory to a "server" directory beside it and
// checks what is left on disk: the archive, Meta.db and the directory listing. Archives are read
// back by QuaZip and by the unzip tool, so the writer is not judged by its own code. The refusal
// and failure tests share a pattern: take the server's bytes, provoke the problem, then require
// the same bytes and no stray file. Records and VerifyServer tie the two files together, since a
// record's MD5 must match the archive it names. This struct carries one archive entry from
// ReadArchive to the comparisons.
struct Entry
{
    QString name;
    QByteArray data;
    quint16 method = 0;
    QDateTime time;
    QFileDevice::Permissions permissions;
};

// Reads the archive back with the library the viewer side uses; empty `comment` and no entries when it fails.
bool ReadArchive(const QString& path, QString& comment, QList<Entry>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    comment = zip.getComment();
    // Entries read before a failure stay in the list, so callers check the return value before
    // they look at it.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        entries.append(Entry{info.name, f.readAll(), info.method, info.dateTime, info.getPermissions()});
        f.close();
        // The check sum is only compared on closing, after all the data was read, so the error is
        // asked for after close().
        if (f.getZipError() != UNZ_OK) // a CRC mismatch shows here
            return false;
    }
    // goToNextFile returns false both at the end and on an error. QuaZip reports the plain end of
    // the list as UNZ_OK, which tells the two apart.
    return zip.getZipError() == UNZ_OK;
}

// `unzip -t`: every entry decompresses and matches its CRC.
bool UnzipTestPasses(const QString& path, QString& output)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    if (!p.waitForFinished(60000))
        return false;
    // Set only once the tool has finished; after a timeout `output` keeps its old value.
    output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The mode column of `unzip -Z` for every entry ("-rw-r--r--" for a plain file of mode 0644).
QStringList EntryModes(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-Z"), path});
    // A marker instead of an empty list, so a comparison fails with the cause in its message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("<unzip -Z failed>")};
    QStringList modes;
    // The " unx " column appears in lines for entries made on a Unix host, which leaves out the
    // listing's header and totals. The mode is the first ten characters.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.size() > 10 && line.contains(QStringLiteral(" unx ")))
            modes << line.left(10);
    return modes;
}

// Sets a file's modification time an hour back, as a leftover of an earlier deployment has.
bool MakeOld(const QString& path)
{
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    // lutimes changes a symbolic link itself and not its target. The first time is that of access,
    // the second that of modification.
    return ::lutimes(path.toUtf8().constData(), times) == 0;
}

DeployResult DeployFile(const QString& dbFile, const QString& server, const QString& archive = QString())
{
    ConferenceDB db(dbFile.toStdString());
    return Deploy(db, dbFile, QString(), server, {}, archive);
}

} // namespace

class TestDeployment : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void archiveReadsBack();
    void failedArchiveKeepsThePrevious_data();
    void failedArchiveKeepsThePrevious();
    void shortWriteFails_data();
    void shortWriteFails();
    void deploymentFiles_data();
    void deploymentFiles();
    void archiveName_data();
    void archiveName();
    void recordsAcrossDeployments();
    void unreadableMetaIsNeverReplaced_data();
    void unreadableMetaIsNeverReplaced();
    void verify();
    void verifyLinesHoldNamesAsGiven();

    void sourcesThatAreNotRegularFiles_data();
    void sourcesThatAreNotRegularFiles();
    void entryNamesMustBeUnique_data();
    void entryNamesMustBeUnique();
    void archiveNameOfAnotherConference();
    void serverDirectoryProblems_data();
    void serverDirectoryProblems();
    void unwritableMetaAsOrdinaryUser_data();
    void unwritableMetaAsOrdinaryUser();
    void failedMetaRenamePutsArchiveBack_data();
    void failedMetaRenamePutsArchiveBack();
    void verifyNamesAWrongCount_data();
    void verifyNamesAWrongCount();
    void outputsThatAreInputs_data();
    void outputsThatAreInputs();
    void deployDuringInPlaceSave_data();
    void deployDuringInPlaceSave();
    void longBaseNameDeploys();
    void leftoversOfKilledDeploymentsRemoved_data();
    void leftoversOfKilledDeploymentsRemoved();

private:
    // Only builds a path; nothing is created or checked. Db(QString()) is the directory itself,
    // and a name with "../" leads out of it.
    QString Db(const QString& name) const { return m_Dir->filePath(QStringLiteral("db/") + name); }
    QString Server() const { return m_Dir->filePath(QStringLiteral("server")); }

    // Giving it a new directory deletes the old one with its contents.
    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestDeployment::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
    QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("db")));
    // The server directory must exist beforehand: a deployment refuses a missing one.
    QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("server")));
}

void TestDeployment::archiveReadsBack()
{
    // Sources with distinct times and modes; one name outside ASCII, which must survive as UTF-8.
    const QList<QPair<QString, QString>> sources{{"logo-source.png", "logo.png"},
                                                 {"conf2011.db", "Conference.db"},
                                                 {"Erdgeschoß.jpg", "Erdgeschoß.jpg"},
                                                 {"big.jpg", "big.jpg"}};
    // Noise that hardly shrinks, a run of one byte that shrinks a lot, an empty file, and one
    // large enough to take many steps.
    const QList<QByteArray> contents{NoiseBytes(3000, 1), QByteArray(20000, 'x'), QByteArray(), NoiseBytes(700000, 2)};
    DeployFileList files;
    for (int i = 0; i < sources.size(); ++i) {
        const QString path = Db(sources[i].first);
        QVERIFY(WriteBytes(path, contents[i]));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Setting the time needs an open file. Zip stores seconds in steps of two, so the even 30
        // comes back unchanged.
        QVERIFY(f.setFileTime(QDateTime(QDate(2011, 3, 1 + i), QTime(10, 20, 30)), QFileDevice::FileModificationTime));
        f.close();
        // The database source gets mode 0600 and the others 0644, to show below that the source's
        // mode does not reach the archive.
        QVERIFY(f.setPermissions(i == 1 ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther));
        files.emplace_back(QFileInfo(path), sources[i].second);
    }
    const QString target = Server() + "/conf2011.zip";
    QVERIFY(WriteBytes(target, "an older archive"));

    QList<qint64> seen;
    qint64 total = -1;
    // Fixes the mode that new files get, whatever the caller's setting. The mask belongs to the
    // whole process, so it is put back before the first check that could return early.
    const mode_t mask = ::umask(022);
    // The callback gets the bytes done and the total. Returning true lets the work go on;
    // returning false cancels it, as the next test does.
    const bool written = Compress(files, target, [&](qint64 done, qint64 all) {
        seen.append(done);
        total = all;
        return true;
    });
    ::umask(mask);
    QVERIFY(written);

    QString comment;
    QList<Entry> entries;
    QVERIFY(ReadArchive(target, comment, entries));
    QCOMPARE(comment, QStringLiteral("PlenaraDatabase"));
    QCOMPARE(entries.size(), sources.size());
    for (int i = 0; i < sources.size(); ++i) {
        QCOMPARE(entries[i].name, sources[i].second);
        QCOMPARE(entries[i].data, contents[i]);
        QCOMPARE(entries[i].method, quint16(Z_DEFLATED));
        QCOMPARE(entries[i].time, QDateTime(QDate(2011, 3, 1 + i), QTime(10, 20, 30)));
        // A plain file of mode 0644 whatever the source's mode (the "user" bits only describe whoever asks).
        const QFileDevice::Permissions bits = QFileDevice::Permissions::fromInt(0x7077);
        // The mask 0x7077 keeps the owner, group and other digits and drops the user digit 0x0700.
        QCOMPARE(entries[i].permissions & bits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    QString out;
    QVERIFY2(UnzipTestPasses(target, out), qPrintable(out));
    // Stored as plain files (never links), whatever the sources' modes.
    QCOMPARE(EntryModes(target), QStringList(sources.size(), QStringLiteral("-rw-r--r--")));

    // Progress runs up to the total of the sources' sizes, never backwards.
    QCOMPARE(total, qint64(3000 + 20000 + 700000));
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), total);
    // Equal neighbours are allowed: a step may report the same value again.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    // The archive is readable by others like any new file, not private like a temporary one.
    QVERIFY(QFileInfo(target).permissions() & QFileDevice::ReadOther);
    QCOMPARE(Listing(Server()), QStringList{"conf2011.zip"});
}

void TestDeployment::failedArchiveKeepsThePrevious_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("missing source") << "missing" << false;
    QTest::newRow("source is a directory") << "directory" << false;
    // An empty `broken` adds no bad source, so cancelling is the only reason to fail.
    QTest::newRow("cancelled") << QString() << true;
}

void TestDeployment::failedArchiveKeepsThePrevious()
{
    QFETCH(QString, broken);
    QFETCH(bool, cancel);
    QVERIFY(WriteBytes(Db("conf.db"), NoiseBytes(300000, 3)));
    QVERIFY(QDir(Db(QString())).mkdir(QStringLiteral("directory")));
    // The sound source comes first, so the bad one is met after an entry has already been packed.
    DeployFileList files{{QFileInfo(Db("conf.db")), "Conference.db"}};
    if (!broken.isEmpty())
        files.emplace_back(QFileInfo(Db(broken)), QStringLiteral("plan.jpg"));
    const QString target = Server() + "/conf.zip";
    const QByteArray previous = NoiseBytes(5000, 4);
    QVERIFY(WriteBytes(target, previous));

    // With `cancel` set, the callback returns false as soon as some bytes are done, so the stop
    // comes in the middle of the work. Otherwise it keeps returning true and the bad source must
    // cause the failure.
    QVERIFY(!Compress(files, target, [&](qint64 done, qint64) { return !(cancel && done > 0); }));
    QCOMPARE(ReadBytes(target), previous);
    QCOMPARE(Listing(Server()), QStringList{"conf.zip"});

    // Into a directory that does not exist: nothing to keep, nothing created.
    QVERIFY(!Compress(files, Server() + "/nowhere/conf.zip"));
    // The failed call outside must not have touched this directory either.
    QCOMPARE(Listing(Server()), QStringList{"conf.zip"});
}

void TestDeployment::shortWriteFails_data()
{
    QTest::addColumn<qint64>("shortBy"); // how far below the complete archive's size writing stops
    // The source is 2 MiB of noise that hardly shrinks, so stopping 1 MiB early falls inside its
    // data. The last ten bytes of an archive belong to the closing record and its comment, written
    // after all entries.
    QTest::newRow("inside an entry") << qint64(1 << 20);
    QTest::newRow("in the closing directory") << qint64(10);
}

// A write that stops short (here at the file size limit, as on a full disk) fails the archive; the old one stays.
void TestDeployment::shortWriteFails()
{
    QFETCH(qint64, shortBy);
    QVERIFY(WriteBytes(Db("plan.jpg"), NoiseBytes(2 << 20, 5)));
    const DeployFileList files{{QFileInfo(Db("plan.jpg")), "plan.jpg"}};
    const QString scratch = m_Dir->filePath(QStringLiteral("complete.zip"));
    // A trial run outside the server directory gives the size of a complete archive, from which
    // the limit is counted.
    QVERIFY(Compress(files, scratch));
    const qint64 complete = QFileInfo(scratch).size();
    const QString target = Server() + "/conf.zip";
    const QByteArray previous("the archive viewers download now");
    QVERIFY(WriteBytes(target, previous));

    struct rlimit old
    {
    };
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // The default action of SIGXFSZ ends the process. Ignored, the write returns an error that
    // Compress can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. For a complete
    // size of 2100000 and shortBy 10 it becomes 2099990.
    small.rlim_cur = static_cast<rlim_t>(complete - shortBy);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString why;
    const bool ok = Compress(files, target, {}, &why);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handler hold for the whole process, so both are restored before any check
    // can return.
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!ok);
    // The cause is the file's, not only a code of the archive library.
    QVERIFY2(why.endsWith(QStringLiteral(": File too large")), qPrintable(why));
    QCOMPARE(ReadBytes(target), previous);
    QCOMPARE(Listing(Server()), QStringList{"conf.zip"});
}

void TestDeployment::deploymentFiles_data()
{
    QTest::addColumn<QStringList>("floorplans");
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QStringList>("entries");

    // The expected list also fixes the order: logo, database, then the floorplans as the building
    // names them.
    QTest::newRow("all present, with logo") << QStringList{"a.jpg", "b.png"} << QStringList{"a.jpg", "b.png"} << true
                                            << QStringList{"logo.png", "Conference.db", "a.jpg", "b.png"};
    QTest::newRow("missing floorplan skipped")
        << QStringList{"a.jpg", "gone.jpg", "b.png"} << QStringList{"a.jpg", "b.png"} << false
        << QStringList{"Conference.db", "a.jpg", "b.png"};
    // Names that would reach outside the database's directory, even where such a file exists.
    QTest::newRow("names that are not plain")
        << QStringList{"../outside.jpg", "sub/inner.jpg", ".", "..", "", "ok.jpg"}
        << QStringList{"../outside.jpg", "sub/inner.jpg", "ok.jpg"} << false << QStringList{"Conference.db", "ok.jpg"};
}

void TestDeployment::deploymentFiles()
{
    QFETCH(QStringList, floorplans);
    QFETCH(QStringList, onDisk);
    QFETCH(bool, logo);
    QFETCH(QStringList, entries);
    // One row has an image in "sub", and WriteBytes creates no directories.
    QVERIFY(QDir(Db(QString())).mkdir(QStringLiteral("sub")));
    for (const QString& f : onDisk)
        QVERIFY(WriteBytes(Db(f), "image"));
    std::vector<std::string> names;
    for (const QString& f : floorplans)
        names.push_back(f.toStdString());
    const QString dbFile = Db("conf.db");
    QVERIFY(WriteConference(dbFile, "Conf", names));
    // Read back from disk, so the floorplan names are those that survived saving.
    ConferenceDB db(dbFile.toStdString());
    QVERIFY(db.m_bOK);

    // No file is written under this name: listing the logo does not depend on its being there.
    const QString logoFile = logo ? m_Dir->filePath(QStringLiteral("chosen.png")) : QString();
    DeployFileList files = DeploymentFiles(db, dbFile, logoFile);
    QStringList got;
    for (const auto& [source, name] : files) {
        got << name;
        // Every source lies in the database's directory, except the logo the user chose.
        if (name != QStringLiteral("logo.png"))
            QCOMPARE(source.canonicalPath(), QFileInfo(dbFile).canonicalPath());
    }
    QCOMPARE(got, entries);
}

void TestDeployment::archiveName_data()
{
    QTest::addColumn<QString>("dbFile");
    QTest::addColumn<QString>("archive");
    QTest::newRow("plain") << "/data/conf2011.db"
                           << "conf2011.zip";
    QTest::newRow("up to the first dot") << "/data/conf.final.db"
                                         << "conf.zip";
    // The dot in the directory's name does not count, only those in the file name.
    QTest::newRow("no extension") << "/data.d/conf"
                                  << "conf.zip";
}

void TestDeployment::archiveName()
{
    QFETCH(QString, dbFile);
    QFETCH(QString, archive);
    QCOMPARE(ArchiveNameFor(dbFile), archive);
}

// First deployment, redeployment, a second conference and a renamed database file, in one server directory.
void TestDeployment::recordsAcrossDeployments()
{
    QVERIFY(WriteBytes(Db("plan.jpg"), NoiseBytes(4000, 6)));
    QVERIFY(WriteConference(Db("conf2011.db"), "Orrery Symposium 2011", {"plan.jpg"}));
    auto deploy = [&](const QString& file) {
        ConferenceDB db(file.toStdString());
        return Deploy(db, file, QString(), Server());
    };

    // The steps below build on one another: versions and record positions are expected from all
    // the deployments before.
    DeployResult r = deploy(Db("conf2011.db"));
    QCOMPARE(r.status, DeployStatus::NewServer);
    QCOMPARE(r.Message(), QStringLiteral("The conference has been deployed to a new database server!"));
    // The first field is the format version; the table of unreadable files has a row with "2"
    // there.
    QCOMPARE(ReadBytes(Server() + "/Meta.db").left(5), QByteArray("<\"1\" "));
    auto records = Records(Server());
    QCOMPARE(records.size(), size_t(1));
    QCOMPARE(records[0].m_Name, std::string("Orrery Symposium 2011"));
    QCOMPARE(records[0].m_ShortName, std::string("Orre"));
    QCOMPARE(records[0].m_Version, 0);
    QCOMPARE(records[0].m_FileName, std::string("conf2011.zip"));
    // The digest is computed from the file on disk, so the record must describe the archive
    // actually in place.
    QCOMPARE(records[0].m_MD5, Digest(Server() + "/conf2011.zip"));
    const auto firstDigest = records[0].m_MD5;
    QCOMPARE(r.Summary(), QStringLiteral("Server directory: %1\nArchive: conf2011.zip\nVersion: 0\nMD5: %2")
                              .arg(Server(), QString::fromStdString(MD5::ToHexString(firstDigest))));
    // The lock stays; nothing temporary does.
    QCOMPARE(Listing(Server()), (QStringList{".Meta.db.lock", "Meta.db", "conf2011.zip"}));

    // The same conference again, with a changed floorplan: version 1, the new archive's digest.
    QVERIFY(WriteBytes(Db("plan.jpg"), NoiseBytes(4000, 7)));
    // The changed image gives an archive with other bytes and so another digest, while the record
    // is updated in place.
    r = deploy(Db("conf2011.db"));
    QCOMPARE(r.status, DeployStatus::Updated);
    QCOMPARE(r.Message(), QStringLiteral("The conference has been updated to version 1 on the database server!"));
    records = Records(Server());
    QCOMPARE(records.size(), size_t(1));
    QCOMPARE(records[0].m_Version, 1);
    QCOMPARE(records[0].m_MD5, Digest(Server() + "/conf2011.zip"));
    QVERIFY(records[0].m_MD5 != firstDigest);

    // Another conference: a record of version 0 after the first, which stays as it was.
    QVERIFY(WriteConference(Db("other.db"), "Other Meeting", {}));
    r = deploy(Db("other.db"));
    QCOMPARE(r.status, DeployStatus::Added);
    QCOMPARE(r.Message(),
             QStringLiteral("The conference has been added as a new database to the existing database server!"));
    records = Records(Server());
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(records[0].m_Version, 1);
    QCOMPARE(records[0].m_FileName, std::string("conf2011.zip"));
    QCOMPARE(records[1].m_Name, std::string("Other Meeting"));
    QCOMPARE(records[1].m_Version, 0);
    QCOMPARE(records[1].m_FileName, std::string("other.zip"));

    // The first conference's database renamed: its record names the new archive, whose digest it holds.
    QVERIFY(QFile::rename(Db("conf2011.db"), Db("orrery.db")));
    // The file name has changed, yet the count stays at two and the version rises from 1 to 2: the
    // record is found by the conference and not by its file.
    r = deploy(Db("orrery.db"));
    QCOMPARE(r.status, DeployStatus::Updated);
    QCOMPARE(r.version, 2);
    records = Records(Server());
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(records[0].m_FileName, std::string("orrery.zip"));
    QCOMPARE(records[0].m_Version, 2);
    QCOMPARE(records[0].m_MD5, Digest(Server() + "/orrery.zip"));
    QCOMPARE(records[0].m_ShortName, std::string("Orre"));
    // Each archive named in Meta.db must match its digest after all four deployments.
    QCOMPARE(VerifyServer(Server()).AllOK(), true);
}

void TestDeployment::unreadableMetaIsNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("meta");
    QTest::newRow("damaged") << QByteArray("<\"1\" \"1\" <\"Other\" \"O\" \"0\" \"other.zip\" \"12AB\">>");
    QTest::newRow("other format version") << QByteArray("<\"2\" \"0\">");
    QTest::newRow("not a record") << QByteArray("\x89PNG\r\n");
    QTest::newRow("version cannot be raised") << QByteArray(
        "<\"1\" \"1\" <\"Conf\" \"C\" \"2147483647\" \"conf.zip\" \"00112233445566778899AABBCCDDEEFF\">>");
    QTest::newRow("digest not hexadecimal")
        << QByteArray("<\"1\" \"1\" <\"Other\" \"O\" \"0\" \"other.zip\" \"00112233445566778899AABBCCDDEEGZ\">>");
    QTest::newRow("a directory") << QByteArray();
    const QByteArray record = "<\"Other\" \"O\" \"0\" \"other.zip\" \"00112233445566778899AABBCCDDEEFF\">";
    QTest::newRow("a record beyond the count") << "<\"1\" \"1\" " + record + " " + record + ">";
    QTest::newRow("fewer records than the count") << "<\"1\" \"2\" " + record + ">";
}

void TestDeployment::unreadableMetaIsNeverReplaced()
{
    QFETCH(QByteArray, meta);
    const QString metaPath = Server() + "/Meta.db";
    if (meta.isEmpty())
        QVERIFY(QDir(Server()).mkdir(QStringLiteral("Meta.db")));
    else
        QVERIFY(WriteBytes(metaPath, meta));
    QVERIFY(WriteBytes(Server() + "/conf.zip", "previous"));
    QVERIFY(WriteConference(Db("conf.db"), "Conf", {}));
    ConferenceDB db(Db("conf.db").toStdString());

    // A Meta.db that cannot be read may still list other conferences. Treating it as a new server
    // would drop their records, so the deployment has to stop.
    DeployResult r = Deploy(db, Db("conf.db"), QString(), Server());
    QCOMPARE(r.status, DeployStatus::MetaUnreadable);
    QCOMPARE(r.Message(), QStringLiteral("Unable to read server metadata!"));
    QVERIFY(r.Detail().contains(metaPath));
    if (!meta.isEmpty())
        QCOMPARE(ReadBytes(metaPath), meta);
    QCOMPARE(ReadBytes(Server() + "/conf.zip"), QByteArray("previous"));
    // Not even the lock file appears after this refusal.
    QCOMPARE(Listing(Server()), (QStringList{"Meta.db", "conf.zip"}));
}

void TestDeployment::verify()
{
    QVERIFY(WriteConference(Db("a.db"), "A", {}));
    QVERIFY(WriteConference(Db("b.db"), "B", {}));
    for (const char* f : {"a.db", "b.db"}) {
        ConferenceDB db(Db(f).toStdString());
        QVERIFY(Deploy(db, Db(f), QString(), Server()).Succeeded());
    }
    VerifyReport report = VerifyServer(Server());
    QCOMPARE(report.load, MetaLoadResult::Loaded);
    QCOMPARE(report.entries.size(), size_t(2));
    QCOMPARE(report.entries[0].line, QStringLiteral("OK a.zip version 0"));
    QCOMPARE(report.entries[1].line, QStringLiteral("OK b.zip version 0"));
    QVERIFY(report.AllOK());

    // One archive changed, the other gone.
    QByteArray a = ReadBytes(Server() + "/a.zip");
    // Flips one bit in the middle. The size stays the same, so only the digest can show the
    // change.
    a[a.size() / 2] = static_cast<char>(a[a.size() / 2] ^ 1);
    QVERIFY(WriteBytes(Server() + "/a.zip", a));
    QVERIFY(QFile::remove(Server() + "/b.zip"));
    report = VerifyServer(Server());
    QVERIFY(!report.AllOK());
    QVERIFY(!report.entries[0].ok);
    // Only the start of the line is compared, as more text may follow.
    QVERIFY2(report.entries[0].line.startsWith(QStringLiteral("MISMATCH a.zip version 0")),
             qPrintable(report.entries[0].line));
    QVERIFY(!report.entries[1].ok);
    QVERIFY2(report.entries[1].line.startsWith(QStringLiteral("MISSING b.zip")), qPrintable(report.entries[1].line));

    // An archive name that leads out of the directory is not followed, although the file it names matches.
    QVERIFY(QFile::copy(Db("a.db"), m_Dir->filePath(QStringLiteral("outside.zip"))));
    // The digest is right for the file outside, so the name alone has to make this entry fail.
    ServerConferenceFileMD r("C", "C", 0, "../outside.zip", Digest(m_Dir->filePath(QStringLiteral("outside.zip"))));
    MetaDB<ServerConferenceFileMD> meta;
    meta.m_Records.push_back(r);
    // Replaces the whole Meta.db: the records of a.zip and b.zip are gone and one entry remains.
    QVERIFY(meta.SerializeFile((Server() + "/Meta.db").toStdString()));
    report = VerifyServer(Server());
    QCOMPARE(report.entries.size(), size_t(1));
    QVERIFY(!report.entries[0].ok);
    QVERIFY2(report.entries[0].line.startsWith(QStringLiteral("BAD NAME")), qPrintable(report.entries[0].line));

    QVERIFY(QFile::remove(Server() + "/Meta.db"));
    QCOMPARE(VerifyServer(Server()).load, MetaLoadResult::Missing);
}

// Names and versions are data: a "%1" in them stays as it is, and no part of a line is filled in twice.
void TestDeployment::verifyLinesHoldNamesAsGiven()
{
    // With chained arg() calls, "%1 version %2" would first become "%1.zip version %2" and then
    // "0.zip version %2", because the name's own mark is filled next.
    QVERIFY(WriteConference(Db("%1.db"), "Conf %2 %1", {}));
    QVERIFY(DeployFile(Db("%1.db"), Server()).Succeeded());
    QCOMPARE(VerifyServer(Server()).entries.at(0).line, QStringLiteral("OK %1.zip version 0"));
    QVERIFY(QFile::remove(Server() + "/%1.zip"));
    QCOMPARE(VerifyServer(Server()).entries.at(0).line, QStringLiteral("MISSING %1.zip version 0 (Conf %2 %1)"));
}

void TestDeployment::sourcesThatAreNotRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file"); // the file named in the refusal, in the database's directory
    QTest::addColumn<QString>("why");
    QTest::newRow("image linked to a secret") << "link"
                                              << "plan.jpg"
                                              << "is a symbolic link";
    QTest::newRow("image linked to /dev/zero") << "zero"
                                               << "plan.jpg"
                                               << "is a symbolic link";
    QTest::newRow("database file a link") << "dblink"
                                          << "conf.db"
                                          << "is a symbolic link";
    QTest::newRow("image a FIFO") << "fifo"
                                  << "plan.jpg"
                                  << "is a FIFO";
    QTest::newRow("logo.png a FIFO") << "fifologo"
                                     << "logo.png"
                                     << "is a FIFO";
    QTest::newRow("image a directory") << "dir"
                                       << "plan.jpg"
                                       << "is a directory";
}

// Nothing but the conference's own regular files reaches a public archive; anything else stops the deployment
// before anything is written (a FIFO neither blocks it nor a device fills the disk).
void TestDeployment::sourcesThatAreNotRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QString, why);
    const QString secret = m_Dir->filePath(QStringLiteral("secret"));
    QVERIFY(WriteBytes(secret, "root:password"));
    QString dbFile = Db("conf.db");
    // For "dblink" the real database is saved outside and conf.db becomes a link to it. In the
    // other cases the database is a regular file.
    QVERIFY(WriteConference(kind == "dblink" ? secret + ".db" : dbFile, "Conf", {"plan.jpg"}));
    // Kept in variables because the system calls below take pointers into these byte arrays.
    const QByteArray plan = Db("plan.jpg").toUtf8(), logo = Db("logo.png").toUtf8();
    if (kind == "link")
        QVERIFY(::symlink(secret.toUtf8().constData(), plan.constData()) == 0);
    else if (kind == "zero")
        QVERIFY(::symlink("/dev/zero", plan.constData()) == 0);
    else if (kind == "dblink")
        QVERIFY(::symlink((secret + ".db").toUtf8().constData(), dbFile.toUtf8().constData()) == 0);
    else if (kind == "fifo")
        QVERIFY(::mkfifo(plan.constData(), 0644) == 0);
    else if (kind == "fifologo")
        QVERIFY(::mkfifo(logo.constData(), 0644) == 0);
    else if (kind == "dir")
        QVERIFY(QDir(Db(QString())).mkdir(QStringLiteral("plan.jpg")));
    // The remaining kinds get a regular image, so the refusal can only come from the database or
    // the logo.
    if (kind != "link" && kind != "zero" && kind != "fifo" && kind != "dir")
        QVERIFY(WriteBytes(Db("plan.jpg"), NoiseBytes(1000, 9)));

    ConferenceDB db(dbFile.toStdString());
    // Loading follows the link, so the database opens normally and it is Deploy that has to refuse
    // it.
    QVERIFY(db.m_bOK);
    DeployResult r = Deploy(db, dbFile, kind == "fifologo" ? Db("logo.png") : QString(), Server());
    QCOMPARE(r.status, DeployStatus::SourceRefused);
    QCOMPARE(r.Message(), QStringLiteral("Unable to deploy the database!"));
    // absoluteFilePath does not resolve links, so the message names the link in the database's
    // directory and not its target.
    QCOMPARE(r.Detail(), QStringLiteral("%1 %2; only regular files are packed. Nothing was written.")
                             .arg(QFileInfo(Db(file)).absoluteFilePath(), why));
    QVERIFY(Listing(Server()).isEmpty());
}

void TestDeployment::entryNamesMustBeUnique_data()
{
    QTest::addColumn<QString>("image");
    QTest::newRow("named as the database entry") << "Conference.db";
    QTest::newRow("named as the logo") << "logo.png";
    QTest::newRow("the logo's name in capitals") << "LOGO.PNG";
    QTest::newRow("two floorplans apart only in case") << "plan.png|PLAN.png";
}

void TestDeployment::entryNamesMustBeUnique()
{
    QFETCH(QString, image);
    std::vector<std::string> plans;
    for (const QString& name : image.split(QLatin1Char('|'))) {
        QVERIFY(WriteBytes(Db(name), NoiseBytes(1000, 10 + static_cast<uint32_t>(plans.size()))));
        plans.push_back(name.toStdString());
    }
    QVERIFY(WriteConference(Db("conf.db"), "Conf", plans));
    DeployResult r = DeployFile(Db("conf.db"), Server());
    QCOMPARE(r.status, DeployStatus::SourceRefused);
    for (const std::string& name : plans)
        QVERIFY2(r.Detail().contains(QStringLiteral("\"%1\"").arg(QString::fromStdString(name))),
                 qPrintable(r.Detail()));
    QVERIFY(Listing(Server()).isEmpty());
}

// conf.2024.db and conf.2025.db both give conf.zip: the second conference is refused, naming both, until it is
// given an archive name of its own, which Meta.db records.
void TestDeployment::archiveNameOfAnotherConference()
{
    QVERIFY(WriteConference(Db("conf.2024.db"), "Conference 2024", {}));
    QVERIFY(WriteConference(Db("conf.2025.db"), "Conference 2025", {}));
    QVERIFY(DeployFile(Db("conf.2024.db"), Server()).Succeeded());
    // Taken after the first deployment, to show that the refused one leaves both files byte for
    // byte as they were.
    const QByteArray archive = ReadBytes(Server() + "/conf.zip"), meta = ReadBytes(Server() + "/Meta.db");

    DeployResult r = DeployFile(Db("conf.2025.db"), Server());
    QCOMPARE(r.status, DeployStatus::ArchiveTaken);
    QCOMPARE(r.Message(), QStringLiteral("Unable to deploy the database!"));
    QCOMPARE(r.Detail(), QStringLiteral("conf.zip is the archive of \"Conference 2024\" on this server; "
                                        "\"Conference 2025\" was not deployed. Nothing was written."));
    QCOMPARE(ReadBytes(Server() + "/conf.zip"), archive);
    QCOMPARE(ReadBytes(Server() + "/Meta.db"), meta);

    // The name is given without an extension; the record below holds it with ".zip".
    r = DeployFile(Db("conf.2025.db"), Server(), QStringLiteral("conf2025"));
    QCOMPARE(r.status, DeployStatus::Added);
    QCOMPARE(Records(Server()).at(1).m_FileName, std::string("conf2025.zip"));
    QCOMPARE(ReadBytes(Server() + "/conf.zip"), archive);
    QVERIFY(VerifyServer(Server()).AllOK());
    // A name that is not a plain file name beside Meta.db is refused as such.
    QCOMPARE(DeployFile(Db("conf.2025.db"), Server(), QStringLiteral("../up")).status, DeployStatus::SourceRefused);
}

void TestDeployment::serverDirectoryProblems_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("detail"); // %1: the temporary directory
    QTest::newRow("none given") << QString() << "No server directory was given.";
    QTest::newRow("missing") << "%1/none"
                             << "The server directory %1/none does not exist.";
    QTest::newRow("a plain file") << "%1/db/conf.db"
                                  << "The server directory %1/db/conf.db is a regular file, not a directory.";
}

void TestDeployment::serverDirectoryProblems()
{
    QFETCH(QString, server);
    QFETCH(QString, detail);
    QVERIFY(WriteConference(Db("conf.db"), "Conf", {}));
    // replace() works in place, hence the copy. Unlike arg(), it accepts a text without "%1", as
    // in the first row.
    const QString dir = QString(server).replace(QStringLiteral("%1"), m_Dir->path());
    DeployResult r = DeployFile(Db("conf.db"), dir);
    QCOMPARE(r.status, DeployStatus::ServerDirInvalid);
    QCOMPARE(r.Message(), QStringLiteral("Unable to deploy the database!"));
    QCOMPARE(r.Detail(), QString(detail).replace(QStringLiteral("%1"), m_Dir->path()));
    DeployResult pre;
    // The check beforehand must refuse the directory with the same words as the deployment itself.
    QVERIFY(!PrecheckServer(dir, pre));
    QCOMPARE(pre.Detail(), r.Detail());
    // The missing directory must not have been created.
    QCOMPARE(Listing(m_Dir->path()), (QStringList{"db", "server"}));
}

void TestDeployment::unwritableMetaAsOrdinaryUser_data()
{
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("problem");
    QTest::newRow("read-only") << kNobody << 0444 << "is read-only";
    // Mode 0666 would let anyone write to it, so the refusal here rests on the owner alone.
    QTest::newRow("another user's") << uid_t(0) << 0666 << "belongs to another user (uid 0)";
}

// A Meta.db that this user cannot replace is found before anything is replaced: the archive viewers download
// stays the one Meta.db describes.
void TestDeployment::unwritableMetaAsOrdinaryUser()
{
    QFETCH(uid_t, owner);
    QFETCH(int, mode);
    QFETCH(QString, problem);
    if (!CanRunAsNobody())
        QSKIP("needs root to act as an ordinary user");
    // The user must reach everything: a directory of its own, outside the test's private one.
    QTemporaryDir own;
    QVERIFY(own.isValid());
    const QString dbDir = own.filePath(QStringLiteral("db")), server = own.filePath(QStringLiteral("server"));
    QVERIFY(QDir(own.path()).mkdir(QStringLiteral("db")) && QDir(own.path()).mkdir(QStringLiteral("server")));
    QVERIFY(WriteBytes(dbDir + "/plan.jpg", NoiseBytes(3000, 11)));
    QVERIFY(WriteConference(dbDir + "/conf.db", "Conf", {"plan.jpg"}));
    QVERIFY(DeployFile(dbDir + "/conf.db", server).Succeeded());
    // A changed image means that a deployment which went ahead would leave different archive
    // bytes.
    QVERIFY(WriteBytes(dbDir + "/plan.jpg", NoiseBytes(3000, 12)));
    // Hands everything the deployment reads or replaces to the ordinary user. Meta.db is left out
    // and gets its owner and mode from the row below.
    for (const QString& p : {own.path(), dbDir, server, dbDir + "/plan.jpg", dbDir + "/conf.db", server + "/conf.zip"})
        QVERIFY(::chown(p.toUtf8().constData(), kNobody, kNogroup) == 0);
    // A temporary directory is private when created; others need search permission to reach the
    // paths inside it.
    QVERIFY(::chmod(own.path().toUtf8().constData(), 0755) == 0);
    const QByteArray metaPath = (server + "/Meta.db").toUtf8();
    QVERIFY(::chown(metaPath.constData(), owner, owner) == 0);
    QVERIFY(::chmod(metaPath.constData(), static_cast<mode_t>(mode)) == 0);
    const QByteArray archive = ReadBytes(server + "/conf.zip"), meta = ReadBytes(server + "/Meta.db");

    const QString expected = QStringLiteral("%1/Meta.db %2. Nothing was written.").arg(server, problem);
    // The check macros return no value and do not fit a function returning int, so the outcome
    // travels as a number: 1 for a wrong status, 2 for a wrong text, 0 when both are right.
    const int rc = RunAsNobody([&] {
        DeployResult r = DeployFile(dbDir + "/conf.db", server);
        if (r.status != DeployStatus::MetaWriteFailed)
            return 1;
        return r.Message() == QStringLiteral("Unable to save server metadata!") && r.Detail() == expected ? 0 : 2;
    });
    QCOMPARE(rc, 0);
    QCOMPARE(ReadBytes(server + "/conf.zip"), archive);
    QCOMPARE(ReadBytes(server + "/Meta.db"), meta);
    // Meta.db still describes the archive beside it, so the server stays consistent for viewers.
    QVERIFY(VerifyServer(server).AllOK());
    QCOMPARE(Listing(server), (QStringList{".Meta.db.lock", "Meta.db", "conf.zip"}));
}

void TestDeployment::failedMetaRenamePutsArchiveBack_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("over a previous deployment") << true;
    QTest::newRow("first deployment") << false;
}

// Meta.db cannot take the new file's place at the last moment (here it became a directory): the archive goes
// back to what it was, so the directory holds the old pair, never a new archive beside the old Meta.db.
void TestDeployment::failedMetaRenamePutsArchiveBack()
{
    QFETCH(bool, earlier);
    QVERIFY(WriteBytes(Db("plan.jpg"), NoiseBytes(5000, 13)));
    QVERIFY(WriteConference(Db("conf.db"), "Conf", {"plan.jpg"}));
    if (earlier)
        QVERIFY(DeployFile(Db("conf.db"), Server()).Succeeded());
    QVERIFY(WriteBytes(Db("plan.jpg"), NoiseBytes(5000, 14)));
    const QByteArray archive = ReadBytes(Server() + "/conf.zip"), meta = ReadBytes(Server() + "/Meta.db");
    const QString metaPath = Server() + "/Meta.db", aside = m_Dir->filePath(QStringLiteral("Meta.db.aside"));

    // Runs after the new archive is in place and before Meta.db is replaced. A file cannot be
    // renamed over a directory, so the second rename fails.
    SetBetweenRenamesHookForTesting([&] {
        if (earlier)
            QFile::rename(metaPath, aside);
        QDir(Server()).mkdir(QStringLiteral("Meta.db"));
        WriteBytes(metaPath + "/inside", "x");
    });
    DeployResult r = DeployFile(Db("conf.db"), Server());
    // Cleared before the first check: the hook holds references to locals of this test and would
    // also run in later deployments.
    SetBetweenRenamesHookForTesting({});
    QCOMPARE(r.status, DeployStatus::MetaWriteFailed);
    QVERIFY2(r.Detail().startsWith(metaPath + " cannot be replaced: "), qPrintable(r.Detail()));
    QVERIFY2(r.Detail().endsWith(earlier ? "The previous archive was put back." : "The new archive was removed again."),
             qPrintable(r.Detail()));

    QVERIFY(QDir(metaPath).removeRecursively());
    if (earlier) {
        QVERIFY(QFile::rename(aside, metaPath));
        QCOMPARE(ReadBytes(Server() + "/conf.zip"), archive);
        QCOMPARE(ReadBytes(metaPath), meta);
        QVERIFY(VerifyServer(Server()).AllOK());
        QCOMPARE(Listing(Server()), (QStringList{".Meta.db.lock", "Meta.db", "conf.zip"}));
    } else {
        // Without an earlier deployment there is no archive to put back, so only the lock remains.
        QCOMPARE(Listing(Server()), QStringList{".Meta.db.lock"});
    }
}

// A count in Meta.db that disagrees with its records is named by verify, which still checks the records that read;
// nothing is OK then.
void TestDeployment::verifyNamesAWrongCount_data()
{
    QTest::addColumn<char>("count");
    QTest::addColumn<int>("held");
    QTest::newRow("a record beyond the count") << '1' << 2;
    QTest::newRow("fewer records than the count") << '3' << 2;
}

void TestDeployment::verifyNamesAWrongCount()
{
    QFETCH(char, count);
    QFETCH(int, held);
    for (const char* name : {"A", "B"}) {
        QVERIFY(WriteConference(Db(QString(name) + ".db"), name, {}));
        QVERIFY(DeployFile(Db(QString(name) + ".db"), Server()).Succeeded());
    }
    QByteArray meta = ReadBytes(Server() + "/Meta.db");
    QVERIFY2(meta.startsWith("<\"1\" \"2\""), meta.constData());
    meta[6] = count;
    QVERIFY(WriteBytes(Server() + "/Meta.db", meta));

    const VerifyReport report = VerifyServer(Server());
    QVERIFY(!report.AllOK());
    QCOMPARE(report.entries.size(), size_t(held + 1));
    QCOMPARE(report.entries[0].line, QStringLiteral("DAMAGED %1/Meta.db states %2 conferences but holds %3 records")
                                         .arg(Server(), QString(QLatin1Char(count)), QString::number(held)));
    QCOMPARE(report.entries[1].line, QStringLiteral("OK A.zip version 0"));
    QCOMPARE(report.entries[2].line, QStringLiteral("OK B.zip version 0"));
    // Deploying refuses to rewrite it.
    QCOMPARE(DeployFile(Db("A.db"), Server()).status, DeployStatus::MetaUnreadable);
    QCOMPARE(ReadBytes(Server() + "/Meta.db"), meta);
}

// Neither the archive nor Meta.db may be written over the database or the logo being deployed.
void TestDeployment::outputsThatAreInputs_data()
{
    QTest::addColumn<QString>("dbName"); // in the server directory
    QTest::addColumn<bool>("logoIsArchive");
    QTest::newRow("database with the archive's name") << "conf.zip" << false;
    QTest::newRow("database named Meta.db") << "Meta.db" << false;
    QTest::newRow("logo is the archive") << "conf.db" << true;
}

void TestDeployment::outputsThatAreInputs()
{
    QFETCH(QString, dbName);
    QFETCH(bool, logoIsArchive);
    const QString dbFile = Server() + "/" + dbName;
    QVERIFY(WriteConference(dbFile, "Conf", {}));
    const QByteArray bytes = ReadBytes(dbFile);
    const QString logo = Server() + "/conf.zip";
    if (logoIsArchive)
        QVERIFY(WriteBytes(logo, NoiseBytes(500, 3)));
    QStringList before = Listing(Server());
    ConferenceDB db(dbFile.toStdString());
    QVERIFY(db.m_bOK);
    const DeployResult r = Deploy(db, dbFile, logoIsArchive ? logo : QString(), Server());
    QCOMPARE(r.status, DeployStatus::SourceRefused);
    QVERIFY2(r.Detail().contains(QStringLiteral("which is deployed")), qPrintable(r.Detail()));
    QCOMPARE(ReadBytes(dbFile), bytes);
    QCOMPARE(Listing(Server()), before);
}

// A deployment while the database is being saved in place (it has a second name) packs the whole new content
// once that save is over, never half of it; when the save outlasts the wait, nothing is written.
void TestDeployment::deployDuringInPlaceSave_data()
{
    QTest::addColumn<int>("waitMs");
    QTest::newRow("the save ends in time") << 5000;
    QTest::newRow("the save outlasts the wait") << 100;
}

void TestDeployment::deployDuringInPlaceSave()
{
    QFETCH(int, waitMs);
    QVERIFY(WriteConference(Db("conf.db"), "Conf", {}));
    QVERIFY(::link(Db("conf.db").toUtf8().constData(), Db("second.db").toUtf8().constData()) == 0);
    ConferenceDB db(Db("conf.db").toStdString());
    QVERIFY(WriteConference(Db("next.db"), "Conf", {"a.png", "b.png", "c.png"}));
    const std::string next = ReadBytes(Db("next.db")).toStdString();
    const pid_t pid = SaveInBackground(Db("conf.db").toStdString(), next, 400);
    QVERIFY(pid > 0);
    SetAtomicFileLockWaitForTesting(waitMs);
    const DeployResult r = Deploy(db, Db("conf.db"), QString(), Server());
    SetAtomicFileLockWaitForTesting(5000);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (waitMs < 1000) {
        QCOMPARE(r.status, DeployStatus::SourceRefused);
        QCOMPARE(r.Detail(), Db("conf.db") + " is being saved; try again. Nothing was written.");
        QVERIFY(Listing(Server()).isEmpty());
        return;
    }
    QVERIFY2(r.Succeeded(), qPrintable(r.Detail()));
    QString comment;
    QList<Entry> entries;
    QVERIFY(ReadArchive(Server() + "/conf.zip", comment, entries));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("Conference.db"));
    QCOMPARE(entries[0].data.toStdString(), next);
    QCOMPARE(r.skipped.size(), 3); // the new content's floorplans were looked for
}

// A database whose name leaves no room for ".tmp" and six letters after its archive's name deploys all the same,
// again and again, and leaves no temporary file.
void TestDeployment::longBaseNameDeploys()
{
    const QString base(245, QLatin1Char('c'));
    QVERIFY(WriteConference(Db(base + ".db"), "Conf", {}));
    for (int version = 0; version < 2; ++version) {
        const DeployResult r = DeployFile(Db(base + ".db"), Server());
        QVERIFY2(r.Succeeded(), qPrintable(r.Detail()));
        QCOMPARE(r.version, version);
    }
    QCOMPARE(Listing(Server()), (QStringList{".Meta.db.lock", "Meta.db", base + ".zip"}));
    QVERIFY(VerifyServer(Server()).AllOK());
}

// What killed deployments leave is removed by the next one, or by verify, under the lock: temporary files of this
// version and of earlier ones, and a kept previous archive, which is put back first when Meta.db still describes
// it. Files that only look similar stay.
void TestDeployment::leftoversOfKilledDeploymentsRemoved_data()
{
    QTest::addColumn<bool>("byVerify");
    QTest::newRow("the next deployment") << false;
    QTest::newRow("verify") << true;
}

void TestDeployment::leftoversOfKilledDeploymentsRemoved()
{
    QFETCH(bool, byVerify);
    QVERIFY(WriteBytes(Db("plan.jpg"), NoiseBytes(5000, 15)));
    QVERIFY(WriteConference(Db("a.db"), "A", {"plan.jpg"}));
    QVERIFY(WriteConference(Db("b.db"), "B", {}));
    QVERIFY(DeployFile(Db("a.db"), Server()).Succeeded());
    // A deployment of A killed between its two renames: a new a.zip in place, the old one kept beside it.
    const QString a = Server() + "/a.zip", kept = Server() + "/.a.zip.prev.tmpK3pt00";
    const QByteArray deployed = ReadBytes(a);
    QVERIFY(::link(a.toUtf8().constData(), kept.toUtf8().constData()) == 0);
    QVERIFY(QFile::remove(a));
    QVERIFY(WriteBytes(a, "the archive of a deployment that did not finish"));
    const QStringList leftovers{".a.zip.tmpAb12Cd", ".Meta.db.tmpQw3rTy", "a.zip.tmpXyZ789"};
    const QStringList lookalikes{"notes.tmpABCDEF", ".a.zip.tmpToolong1", "a.zip.tmp"};
    for (const QString& f : leftovers + lookalikes) {
        QVERIFY(WriteBytes(Server() + "/" + f, NoiseBytes(100, 16)));
        QVERIFY(MakeOld(Server() + "/" + f));
    }

    if (!byVerify)
        QVERIFY(DeployFile(Db("b.db"), Server()).Succeeded());
    const VerifyReport report = VerifyServer(Server());
    QVERIFY(report.AllOK());
    QCOMPARE(report.entries.size(), size_t(byVerify ? 1 : 2));
    QCOMPARE(ReadBytes(a), deployed);
    QStringList expected = QStringList{".Meta.db.lock", "Meta.db", "a.zip"} + lookalikes;
    if (!byVerify)
        expected << "b.zip";
    expected.sort();
    QCOMPARE(Listing(Server()), expected);
}

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestDeployment)
#include "tst_deployment.moc"
