#include "exchange/ServerDeployment.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "MD5.h"
#include "PlainFileName.h"

#include <QDir>
#include <QFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

std::string ToModelPath(const QString& path)
{
    return path.toUtf8().toStdString();
}

// Block of the copy into an archive entry. Measured against 256 KiB blocks on 100 MiB of images, the difference
// was lost in the noise, and deflate's output does not depend on how its input is divided.
constexpr qint64 kCopyBlock = 4096;

// Copies the source into the open entry; false on a read or write error, or when `advanced` says to stop.
bool CopyInto(QFile& source, QuaZipFile& entry, char* buf, const std::function<bool(qint64)>& advanced)
{
    for (;;) {
        qint64 n = source.read(buf, kCopyBlock);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (entry.write(buf, n) != n)
            return false;
        if (!advanced(n))
            return false;
    }
}

} // namespace

bool Compress(const DeployFileList& files, const QString& target, const DeployProgress& progress)
{
    AtomicReplacement out(ToModelPath(target));
    if (!out.IsOpen())
        return false;
    // Unbuffered, so that each write the archive library makes reaches the file at once and a short write (a full
    // disk) shows in its result instead of in a later flush nobody checks.
    QFile device;
    if (!device.open(out.Fd(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return false;

    qint64 total = 0;
    for (const auto& [source, name] : files)
        total += std::max<qint64>(0, source.size());
    qint64 done = 0;
    auto advanced = [&](qint64 n) {
        done += n;
        return !progress || progress(std::min(done, total), total);
    };

    // The archive must not close (and with it finish) the device: the replacement is committed below, only after
    // every step has succeeded.
    QuaZip zip(&device);
    zip.setAutoClose(false);
    // Entry names are UTF-8 (floorplan names come from the database); the flag makes unpackers read them so.
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    zip.setComment(QStringLiteral("PlenaraDatabase"));

    std::unique_ptr<char[]> buf(new char[kCopyBlock]);
    for (const auto& [source, name] : files) {
        QFile in(source.filePath());
        if (!in.open(QIODevice::ReadOnly))
            return false;
        // Built from the source file: its modification time and permissions, so unpacked files are readable.
        QuaZipNewInfo info(name, source.filePath());
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false, -MAX_WBITS,
                        DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY))
            return false;
        if (!CopyInto(in, entry, buf.get(), advanced) || entry.getZipError() != ZIP_OK)
            return false;
        entry.close();
        if (entry.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    if (zip.getZipError() != ZIP_OK || !device.flush() || device.error() != QFileDevice::NoError)
        return false;
    device.close();
    return out.Commit();
}

QString ArchiveNameFor(const QString& dbFile)
{
    return QFileInfo(dbFile).baseName() + QStringLiteral(".zip");
}

QString MetaPathFor(const QString& serverDir)
{
    return QStringLiteral("%1/Meta.db").arg(serverDir);
}

MetaLoadResult ProbeServerMeta(const QString& serverDir)
{
    std::string data;
    MetaLoadResult r = ReadMetaFile(ToModelPath(MetaPathFor(serverDir)), data);
    if (r != MetaLoadResult::Loaded)
        return r;
    ServerMetaDB meta;
    MemoryInStream is(data);
    return meta.DeserializeValues(is) ? MetaLoadResult::Loaded : MetaLoadResult::Damaged;
}

DeployFileList DeploymentFiles(const ConferenceDB& db, const QString& dbFile, const QString& logoFile)
{
    DeployFileList files;
    if (!logoFile.isEmpty())
        files.emplace_back(QFileInfo(logoFile), QStringLiteral("logo.png"));
    files.emplace_back(QFileInfo(dbFile), QStringLiteral("Conference.db"));
    const QString dbDir = QFileInfo(dbFile).canonicalPath();
    for (const std::string& name : db.GetSupportFileList()) {
        // A name such as "../x" would pack a file from outside the database's directory.
        if (!IsPlainFileName(name))
            continue;
        QFileInfo source(QStringLiteral("%1/%2").arg(dbDir, QString::fromUtf8(name)));
        if (source.exists())
            files.emplace_back(source, source.fileName());
    }
    return files;
}

QString DeployResult::Message() const
{
    switch (status) {
    case DeployStatus::NewServer:
        return QStringLiteral("The conference has been deployed to a new database server!");
    case DeployStatus::Added:
        return QStringLiteral("The conference has been added as a new database to the existing database server!");
    case DeployStatus::Updated:
        return QStringLiteral("The conference has been updated to version %1 on the database server!").arg(version);
    case DeployStatus::Cancelled:
        return QString();
    case DeployStatus::MetaUnreadable:
        return QStringLiteral("Unable to read server metadata!");
    case DeployStatus::ArchiveFailed:
        return QStringLiteral("Unable to deploy the database!");
    case DeployStatus::MetaWriteFailed:
        return QStringLiteral("Unable to save server metadata!");
    }
    return QString();
}

QString DeployResult::Detail() const
{
    const QString meta = MetaPathFor(QFileInfo(archivePath).path());
    switch (status) {
    case DeployStatus::MetaUnreadable:
        return QStringLiteral("%1 exists but cannot be read. It was left untouched and nothing was written.").arg(meta);
    case DeployStatus::ArchiveFailed:
        return QStringLiteral("%1 could not be written. The server directory was left as it was.").arg(archivePath);
    case DeployStatus::MetaWriteFailed:
        return QStringLiteral("%1 could not be written. The new archive %2 is in place.").arg(meta, archivePath);
    default:
        return QString();
    }
}

DeployResult Deploy(const ConferenceDB& db, const QString& dbFile, const QString& logoFile, const QString& serverDir,
                    const DeployProgress& progress)
{
    DeployResult result;
    const QString archiveName = ArchiveNameFor(dbFile);
    result.archivePath = QStringLiteral("%1/%2").arg(serverDir, archiveName);
    const std::string metaPath = ToModelPath(MetaPathFor(serverDir));

    // Read first: a Meta.db that exists but cannot be read holds the other conferences of the server, and must not
    // be replaced by one that lists only this one.
    // Everything needed from the database is taken now: the progress callback may run the event loop, and the
    // window could replace its database meanwhile.
    const std::string name = db.m_Name;
    const std::string shortName = db.m_ShortName;
    const DeployFileList files = DeploymentFiles(db, dbFile, logoFile);

    ServerMetaDB meta(metaPath);
    if (!meta.m_bOK && meta.GetLoadResult() != MetaLoadResult::Missing) {
        result.status = DeployStatus::MetaUnreadable;
        return result;
    }
    auto record = std::find_if(meta.m_Records.begin(), meta.m_Records.end(),
                               [&](const ServerConferenceFileMD& r) { return r.m_Name == name; });
    // A version that cannot be raised any further is no usable record either.
    if (record != meta.m_Records.end() && record->m_Version == std::numeric_limits<int>::max()) {
        result.status = DeployStatus::MetaUnreadable;
        return result;
    }

    bool cancelled = false;
    auto watch = [&](qint64 done, qint64 total) {
        if (progress && !progress(done, total))
            cancelled = true;
        return !cancelled;
    };
    if (!Compress(files, result.archivePath, watch)) {
        result.status = cancelled ? DeployStatus::Cancelled : DeployStatus::ArchiveFailed;
        return result;
    }
    const std::vector<unsigned char> digest = MD5::ComputeMD5(ToModelPath(result.archivePath), 0);
    const std::string archive = ToModelPath(archiveName);

    if (meta.m_bOK) {
        if (auto it = record; it != meta.m_Records.end()) {
            it->m_Version += 1;
            it->m_MD5 = digest;
            // The digest describes the archive just written, so the record must name that archive, also when the
            // database file was renamed since the last deployment (viewers would fetch the stale one otherwise).
            it->m_FileName = archive;
            result.version = it->m_Version;
            result.status = DeployStatus::Updated;
        } else {
            meta.m_Records.emplace_back(name, shortName, 0, archive, digest);
            result.status = DeployStatus::Added;
        }
    } else {
        meta.m_Records.emplace_back(name, shortName, 0, archive, digest);
        result.status = DeployStatus::NewServer;
    }
    if (!meta.SerializeFile(metaPath))
        result.status = DeployStatus::MetaWriteFailed;
    return result;
}

bool VerifyReport::AllOK() const
{
    return std::all_of(entries.begin(), entries.end(), [](const VerifyEntry& e) { return e.ok; });
}

VerifyReport VerifyServer(const QString& serverDir)
{
    VerifyReport report;
    ServerMetaDB meta(ToModelPath(MetaPathFor(serverDir)));
    report.load = meta.GetLoadResult();
    if (!meta.m_bOK)
        return report;
    for (const ServerConferenceFileMD& r : meta.m_Records) {
        const QString archive = QString::fromUtf8(r.m_FileName);
        const QString conference = QString::fromUtf8(r.m_Name);
        VerifyEntry e;
        if (!IsPlainFileName(r.m_FileName)) {
            e.line = QStringLiteral("BAD NAME \"%1\" of %2: not a file beside Meta.db").arg(archive, conference);
        } else {
            const QString path = QStringLiteral("%1/%2").arg(serverDir, archive);
            // Only a regular file is digested: a pipe of that name would block the check.
            if (!QFileInfo(path).isFile()) {
                e.line = QStringLiteral("MISSING %1 version %2 (%3)").arg(archive).arg(r.m_Version).arg(conference);
            } else {
                const std::vector<unsigned char> actual = MD5::ComputeMD5(ToModelPath(path), 0);
                e.ok = actual.size() == 16 && actual == r.m_MD5;
                if (e.ok)
                    e.line = QStringLiteral("OK %1 version %2").arg(archive).arg(r.m_Version);
                else if (actual.empty())
                    e.line =
                        QStringLiteral("UNREADABLE %1 version %2 (%3)").arg(archive).arg(r.m_Version).arg(conference);
                else
                    e.line = QStringLiteral("MISMATCH %1 version %2 (%3): digest %4, recorded %5")
                                 .arg(archive)
                                 .arg(r.m_Version)
                                 .arg(conference, QString::fromStdString(MD5::ToHexString(actual)),
                                      QString::fromStdString(MD5::ToHexString(r.m_MD5)));
            }
        }
        report.entries.push_back(e);
    }
    return report;
}
