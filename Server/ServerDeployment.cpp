#include "Server/ServerDeployment.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "MD5.h"
#include "PlainFileName.h"
#include "Server/ServerDirectory.h"
#include "Server/SourceFile.h"

#include <QFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ToModelPath(const QString& path)
{
    return path.toUtf8().toStdString();
}

QString Cause(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Block of the copy into an archive entry. Measured against 256 KiB blocks on 100 MiB of images, the difference
// was lost in the noise, and deflate's output does not depend on how its input is divided.
constexpr qint64 kCopyBlock = 4096;

const QString kDatabaseEntry = QStringLiteral("Conference.db");
const QString kLogoEntry = QStringLiteral("logo.png");

struct OpenedSource
{
    SourceFile file;
    QString entry;
    // The database entry is packed from the bytes that were read once and checked to load, not from the file,
    // which a save may be rewriting by now.
    const std::string* bytes = nullptr;

    qint64 Size() const { return bytes ? static_cast<qint64>(bytes->size()) : file.Size(); }
};

// Opens every source before anything is written, so that one that is not a regular file stops the deployment
// with nothing changed.
bool OpenSources(const DeployFileList& files, std::vector<OpenedSource>& out, QString& why)
{
    out.clear();
    out.reserve(files.size());
    for (const auto& [source, name] : files) {
        OpenedSource s;
        s.entry = name;
        if (!s.file.Open(source.filePath(), why))
            return false;
        out.push_back(std::move(s));
    }
    return true;
}

// The archive file as the archive library writes it, remembering why a write fell short: a short write sets no
// error of its own, and the library only reports a code.
class ArchiveDevice : public QFile
{
public:
    int WriteError() const { return m_WriteErrno; }

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        errno = 0;
        const qint64 n = QFile::writeData(data, len);
        if (n < len && m_WriteErrno == 0)
            m_WriteErrno = errno != 0 ? errno : ENOSPC;
        return n;
    }

private:
    int m_WriteErrno = 0;
};

// The cause of an archive failure: the file's own (a full disk) where there is one, else the library's code.
QString ZipFailure(const QString& what, int zipError, const ArchiveDevice& device)
{
    if (device.WriteError() != 0)
        return QStringLiteral("%1: %2").arg(what, Cause(device.WriteError()));
    if (device.error() != QFileDevice::NoError)
        return QStringLiteral("%1: %2").arg(what, device.errorString());
    return QStringLiteral("%1: archive library error %2").arg(what, QString::number(zipError));
}

// Copies at most the size the source had when opened into the open entry.
bool CopyInto(const SourceFile& source, const QString& name, QuaZipFile& entry, const ArchiveDevice& device, char* buf,
              const std::function<bool(qint64)>& advanced, QString& why)
{
    qint64 left = source.Size();
    while (left > 0) {
        ssize_t n = ::read(source.Fd(), buf, static_cast<size_t>(std::min(left, kCopyBlock)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = QStringLiteral("%1 cannot be read: %2").arg(source.Path(), Cause(errno));
            return false;
        }
        if (n == 0)
            return true; // shrank meanwhile: what is there is packed
        if (entry.write(buf, n) != n) {
            why = ZipFailure(QStringLiteral("the entry %1 cannot be written").arg(name), entry.getZipError(), device);
            return false;
        }
        left -= n;
        if (!advanced(n)) {
            why = QStringLiteral("cancelled");
            return false;
        }
    }
    return true;
}

// Writes the whole archive into the descriptor `fd` (not closed, not synced).
bool PackArchive(std::vector<OpenedSource>& sources, int fd, const DeployProgress& progress, bool& cancelled,
                 QString& why)
{
    cancelled = false;
    // Unbuffered, so that each write the archive library makes reaches the file at once and a short write (a full
    // disk) shows in its result instead of in a later flush nobody checks.
    ArchiveDevice device;
    if (!device.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        why = QStringLiteral("the archive cannot be opened: %1").arg(device.errorString());
        return false;
    }
    qint64 total = 0;
    for (const OpenedSource& s : sources)
        total += s.Size();
    qint64 done = 0;
    auto advanced = [&](qint64 n) {
        done += n;
        if (progress && !progress(std::min(done, total), total))
            cancelled = true;
        return !cancelled;
    };

    // The archive must not close (and with it finish) the device: the caller commits it only after every step
    // has succeeded.
    QuaZip zip(&device);
    zip.setAutoClose(false);
    // Entry names are UTF-8 (floorplan names come from the database); the flag makes unpackers read them so.
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) {
        why = ZipFailure(QStringLiteral("the archive cannot be created"), zip.getZipError(), device);
        return false;
    }
    zip.setComment(QStringLiteral("PlenaraDatabase"));

    std::unique_ptr<char[]> buf(new char[kCopyBlock]);
    for (const OpenedSource& s : sources) {
        // A plain file entry whatever the source's own mode: unpacked, it is readable and never a link.
        QuaZipNewInfo info(s.entry);
        info.dateTime = s.file.ModificationTime().isValid() ? s.file.ModificationTime() : QDateTime::currentDateTime();
        info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                            QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION, false, -MAX_WBITS,
                        DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY)) {
            why = ZipFailure(QStringLiteral("the entry %1 cannot be added").arg(s.entry), entry.getZipError(), device);
            return false;
        }
        if (s.bytes) {
            for (qint64 at = 0; at < s.Size(); at += kCopyBlock) {
                const qint64 n = std::min(kCopyBlock, s.Size() - at);
                if (entry.write(s.bytes->data() + at, n) != n) {
                    why = ZipFailure(QStringLiteral("the entry %1 cannot be written").arg(s.entry), entry.getZipError(),
                                     device);
                    return false;
                }
                if (!advanced(n)) {
                    why = QStringLiteral("cancelled");
                    return false;
                }
            }
        } else if (!CopyInto(s.file, s.entry, entry, device, buf.get(), advanced, why))
            return false;
        if (entry.getZipError() != ZIP_OK) {
            why =
                ZipFailure(QStringLiteral("the entry %1 cannot be written").arg(s.entry), entry.getZipError(), device);
            return false;
        }
        entry.close();
        if (entry.getZipError() != ZIP_OK) {
            why =
                ZipFailure(QStringLiteral("the entry %1 cannot be finished").arg(s.entry), entry.getZipError(), device);
            return false;
        }
    }
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        why = ZipFailure(QStringLiteral("the archive cannot be finished"), zip.getZipError(), device);
        return false;
    }
    if (!device.flush() || device.error() != QFileDevice::NoError) {
        why = QStringLiteral("the archive cannot be written: %1").arg(device.errorString());
        return false;
    }
    return true;
}

// A server record read as five texts, to see the digest as it is written.
class RawServerRecord : public Serializable
{
public:
    explicit RawServerRecord(std::istream& is) { m_bOK = DeserializeValues(is); }
    virtual ~RawServerRecord() = default;
    void SerializeValues(std::string&) const override {}
    bool DeserializeValues(std::istream& is) override
    {
        return DeserializeValue(is, m_Name) && DeserializeValue(is, m_ShortName) && DeserializeValue(is, m_Version) &&
               DeserializeValue(is, m_FileName) && DeserializeValue(is, m_Digest);
    }
    std::string m_Name, m_ShortName, m_Version, m_FileName, m_Digest;
};

bool IsHexDigest(const std::string& s)
{
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// How many records Meta.db says it holds and how many records of five values it holds; `held` the records
// among them that read as conferences, up to the first that does not.
struct MetaCount
{
    unsigned long stated = 0;
    size_t records = 0;
    std::vector<ServerConferenceFileMD> held;
    bool Matches() const { return stated == records; }
};

// Reads records one by one until one does not read; each stream ends there, so a hostile count costs nothing.
template <typename Record> size_t ReadRecords(const std::string& data, unsigned long& stated, std::vector<Record>* into)
{
    MemoryInStream is(data);
    int version = 0;
    if (!Serializable::DeserializeValue(is, version) || version != ServerMetaDB::kFormatVersion ||
        !Serializable::DeserializeValue(is, stated))
        return 0;
    size_t n = 0;
    for (;; ++n) {
        Record r(is);
        if (!r.m_bOK)
            return n;
        if (into)
            into->push_back(std::move(r));
    }
}

MetaCount CountMetaRecords(const std::string& data)
{
    MetaCount count;
    count.records = ReadRecords<RawServerRecord>(data, count.stated, nullptr);
    if (!count.Matches())
        ReadRecords<ServerConferenceFileMD>(data, count.stated, &count.held);
    return count;
}

// Reads Meta.db; unless it loads (or is missing), `why` says what is wrong with it. A digest that is not written
// as 32 hexadecimal digits would be rewritten as something else, so such a file counts as damaged, and so does a
// count that disagrees with the records (the next write would drop those beyond it); `held` (when given) then
// receives the records that do read.
MetaLoadResult LoadServerMeta(const QString& serverDir, ServerMetaDB& meta, QString& why,
                              std::vector<ServerConferenceFileMD>* held = nullptr)
{
    const QString metaPath = MetaPathFor(serverDir);
    std::string data, cause;
    switch (ReadRegularFile(ToModelPath(metaPath), data, kMaxMetaFileSize, cause)) {
    case FileReadResult::Missing:
        return MetaLoadResult::Missing;
    case FileReadResult::Unreadable:
        why = QString::fromUtf8(cause);
        return MetaLoadResult::Unreadable;
    case FileReadResult::Read:
        break;
    }
    if (MetaCount count = CountMetaRecords(data); !count.Matches()) {
        why = QStringLiteral("%1 states %2 conferences but holds %3 records")
                  .arg(metaPath, QString::number(count.stated), QString::number(count.held.size()));
        if (held)
            *held = std::move(count.held);
        return MetaLoadResult::Damaged;
    }
    MemoryInStream is(data);
    if (!meta.DeserializeValues(is)) {
        meta.m_Records.clear();
        why = QStringLiteral("%1 is not a server metadata file of format version 1").arg(metaPath);
        return MetaLoadResult::Damaged;
    }
    MetaDB<RawServerRecord> raw;
    MemoryInStream again(data);
    if (raw.DeserializeValues(again))
        for (const RawServerRecord& r : raw.m_Records)
            if (!IsHexDigest(r.m_Digest)) {
                meta.m_Records.clear();
                why = QStringLiteral("%1: the digest of \"%2\" is not 32 hexadecimal digits")
                          .arg(metaPath, QString::fromUtf8(r.m_Name));
                return MetaLoadResult::Damaged;
            }
    return MetaLoadResult::Loaded;
}

bool CheckServerDir(const QString& serverDir, DeployResult& result)
{
    result.status = DeployStatus::ServerDirInvalid;
    if (serverDir.isEmpty()) {
        result.detail = QStringLiteral("No server directory was given.");
        return false;
    }
    struct stat st
    {
    };
    if (::stat(ToModelPath(serverDir).c_str(), &st) != 0) {
        const int err = errno;
        result.detail =
            err == ENOENT ? QStringLiteral("The server directory %1 does not exist.").arg(serverDir)
                          : QStringLiteral("The server directory %1 cannot be reached: %2.").arg(serverDir, Cause(err));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        result.detail = QStringLiteral("The server directory %1 is %2, not a directory.")
                            .arg(serverDir, QString::fromLatin1(DescribeFileType(st.st_mode)));
        return false;
    }
    return true;
}

bool CheckMeta(const QString& serverDir, ServerMetaDB& meta, MetaLoadResult& load, DeployResult& result)
{
    QString why;
    load = LoadServerMeta(serverDir, meta, why);
    if (load == MetaLoadResult::Loaded || load == MetaLoadResult::Missing)
        return true;
    result.status = DeployStatus::MetaUnreadable;
    result.detail = QStringLiteral("%1. It was left untouched and nothing was written.").arg(why);
    return false;
}

// The record of the conference `name` can be raised, and no other conference's record names `archive`.
bool CheckRecords(const QString& serverDir, ServerMetaDB& meta, const std::string& name, const QString& archive,
                  std::vector<ServerConferenceFileMD>::iterator& record, DeployResult& result)
{
    const std::string archiveFile = ToModelPath(archive);
    record = std::find_if(meta.m_Records.begin(), meta.m_Records.end(),
                          [&](const ServerConferenceFileMD& r) { return r.m_Name == name; });
    if (record != meta.m_Records.end() && record->m_Version == std::numeric_limits<int>::max()) {
        result.status = DeployStatus::MetaUnreadable;
        result.detail = QStringLiteral("%1: \"%2\" is at version %3, which cannot be raised. It was left untouched "
                                       "and nothing was written.")
                            .arg(MetaPathFor(serverDir), QString::fromUtf8(name), QString::number(record->m_Version));
        return false;
    }
    for (const ServerConferenceFileMD& r : meta.m_Records)
        if (r.m_FileName == archiveFile && r.m_Name != name) {
            result.status = DeployStatus::ArchiveTaken;
            result.takenBy = QString::fromUtf8(r.m_Name);
            result.detail = QStringLiteral("%1 is the archive of \"%2\" on this server; \"%3\" was not deployed. "
                                           "Nothing was written.")
                                .arg(archive, result.takenBy, QString::fromUtf8(name));
            return false;
        }
    return true;
}

bool CheckRecords(const QString& serverDir, ServerMetaDB& meta, const std::string& name, const QString& archive,
                  DeployResult& result)
{
    auto record = meta.m_Records.end();
    return CheckRecords(serverDir, meta, name, archive, record, result);
}

bool IsSameFile(const QString& a, const QString& b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    if (::stat(ToModelPath(a).c_str(), &sa) == 0 && ::stat(ToModelPath(b).c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Reads the database file whole through one checked descriptor, under the lock that in-place saves exclude, and
// loads those bytes into `db`. False with `why` when it is no regular file, cannot be read or does not load.
bool ReadDatabaseOnce(const QString& dbFile, std::string& bytes, ConferenceDB& db, QString& why)
{
    SourceFile source;
    if (!source.Open(dbFile, why))
        return false;
    std::string cause;
    if (!LockForReading(source.Fd(), ToModelPath(dbFile), cause)) {
        why = QString::fromUtf8(cause);
        return false;
    }
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(source.Fd(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = QStringLiteral("%1 cannot be read: %2").arg(dbFile, Cause(errno));
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    MemoryInStream is(bytes);
    if (!db.DeserializeValues(is)) {
        why = QStringLiteral("%1 does not load as a database (a save may have changed it since it was opened)")
                  .arg(dbFile);
        return false;
    }
    return true;
}

// Unpackers write entries of one name over each other: a floorplan must not replace the database, the logo or
// another floorplan. Case is ignored: the viewer may unpack onto a file system that ignores it. Empty when the
// names of `files` from `firstPlan` on are apart, else what clashes.
QString EntryNameClash(const DeployFileList& files, size_t firstPlan)
{
    for (size_t i = firstPlan; i < files.size(); ++i) {
        const QString& entry = files[i].second;
        if (entry.compare(kDatabaseEntry, Qt::CaseInsensitive) == 0 ||
            entry.compare(kLogoEntry, Qt::CaseInsensitive) == 0)
            return QStringLiteral("The floorplan image \"%1\" has the name of an entry the archive holds "
                                  "already; rename the image.")
                .arg(entry);
        for (size_t k = firstPlan; k < i; ++k)
            if (files[k].second.compare(entry, Qt::CaseInsensitive) == 0)
                return QStringLiteral("The floorplan images \"%1\" and \"%2\" differ only in case; unpacked where "
                                      "case is ignored, one would replace the other. Rename one of them.")
                    .arg(files[k].second, entry);
    }
    return QString();
}

bool WriteAllTo(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool Compress(const DeployFileList& files, const QString& target, const DeployProgress& progress, QString* why)
{
    QString cause;
    auto fail = [&](const QString& c) {
        if (why)
            *why = c;
        return false;
    };
    std::vector<OpenedSource> sources;
    if (!OpenSources(files, sources, cause))
        return fail(cause);
    AtomicReplacement out(ToModelPath(target));
    if (!out.IsOpen())
        return fail(QStringLiteral("%1 cannot be created: %2").arg(target, Cause(errno ? errno : EIO)));
    bool cancelled = false;
    if (!PackArchive(sources, out.Fd(), progress, cancelled, cause))
        return fail(cause);
    if (!out.Commit())
        return fail(QStringLiteral("%1 cannot be replaced: %2").arg(target, Cause(errno ? errno : EIO)));
    return true;
}

QString ArchiveNameFor(const QString& dbFile)
{
    return QFileInfo(dbFile).baseName() + QStringLiteral(".zip");
}

QString MetaPathFor(const QString& serverDir)
{
    return serverDir + QStringLiteral("/Meta.db");
}

DeployFileList DeploymentFiles(const ConferenceDB& db, const QString& dbFile, const QString& logoFile,
                               QStringList* skipped)
{
    DeployFileList files;
    if (!logoFile.isEmpty())
        files.emplace_back(QFileInfo(logoFile), kLogoEntry);
    files.emplace_back(QFileInfo(dbFile), kDatabaseEntry);
    const QString dbDir = QFileInfo(dbFile).canonicalPath();
    for (const std::string& name : db.GetSupportFileList()) {
        const QString text = QString::fromUtf8(name);
        // A name such as "../x" would pack a file from outside the database's directory.
        if (!IsPlainFileName(name)) {
            if (skipped)
                skipped->append(QStringLiteral("\"%1\" (not a plain file name)").arg(text));
            continue;
        }
        const QString path = dbDir + QLatin1Char('/') + text;
        // Whatever is there is packed or refused when opened; only a name with nothing behind it is skipped.
        struct stat st
        {
        };
        if (::lstat(ToModelPath(path).c_str(), &st) != 0) {
            if (skipped)
                skipped->append(QStringLiteral("%1 (%2)").arg(text, Cause(errno)));
            continue;
        }
        files.emplace_back(QFileInfo(path), text);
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
    case DeployStatus::ServerDirInvalid:
    case DeployStatus::SourceRefused:
    case DeployStatus::ArchiveTaken:
    case DeployStatus::ArchiveFailed:
        return QStringLiteral("Unable to deploy the database!");
    case DeployStatus::MetaWriteFailed:
        return QStringLiteral("Unable to save server metadata!");
    }
    return QString();
}

QString DeployResult::Summary() const
{
    if (!Succeeded())
        return QString();
    return QStringLiteral("Server directory: %1\nArchive: %2\nVersion: %3\nMD5: %4")
        .arg(serverDir, QFileInfo(archivePath).fileName(), QString::number(version), digest);
}

bool PrecheckServer(const QString& serverDir, DeployResult& failure)
{
    failure = DeployResult();
    failure.serverDir = serverDir;
    if (!CheckServerDir(serverDir, failure))
        return false;
    ServerMetaDB meta;
    MetaLoadResult load;
    return CheckMeta(serverDir, meta, load, failure);
}

DeployResult Deploy([[maybe_unused]] const ConferenceDB& db, const QString& dbFile, const QString& logoFile,
                    const QString& serverDir, const DeployProgress& progress, const QString& archiveName)
{
    DeployResult result;
    result.serverDir = serverDir;
    QString archive = archiveName.isEmpty() ? ArchiveNameFor(dbFile) : archiveName;
    if (!archive.endsWith(QStringLiteral(".zip")))
        archive += QStringLiteral(".zip");
    result.archivePath = serverDir + QLatin1Char('/') + archive;
    if (!CheckServerDir(serverDir, result))
        return result;
    if (archive == QStringLiteral(".zip") || !IsPlainFileName(ToModelPath(archive))) {
        result.status = DeployStatus::SourceRefused;
        result.detail =
            QStringLiteral("\"%1\" cannot name an archive beside Meta.db. Nothing was written.").arg(archive);
        return result;
    }
    const std::string metaPath = ToModelPath(MetaPathFor(serverDir));
    const std::string archivePath = ToModelPath(result.archivePath);

    // Neither file the deployment writes may be one it reads: the archive would replace the database.
    for (const QString& input : {dbFile, logoFile})
        for (const QString& output : {result.archivePath, MetaPathFor(serverDir)})
            if (!input.isEmpty() && IsSameFile(input, output)) {
                result.status = DeployStatus::SourceRefused;
                result.detail = QStringLiteral("%1 would be written over %2, which is deployed; choose another "
                                               "archive name or server directory. Nothing was written.")
                                    .arg(output, input);
                return result;
            }

    // The database is read once, and what is packed is what was checked to load: a save of it that runs meanwhile
    // (in place, when the file has several names) holds it locked until it is complete. Its name, short name and
    // floorplans come from those bytes too. `db` is the window's copy and may be older than the file.
    QString why;
    std::string dbBytes;
    ConferenceDB packed;
    if (!ReadDatabaseOnce(dbFile, dbBytes, packed, why)) {
        result.status = DeployStatus::SourceRefused;
        result.detail = why + QStringLiteral(". Nothing was written.");
        return result;
    }
    const std::string name = packed.m_Name;
    const std::string shortName = packed.m_ShortName;
    const DeployFileList files = DeploymentFiles(packed, dbFile, logoFile, &result.skipped);
    const size_t firstPlan = logoFile.isEmpty() ? 1 : 2;
    if (QString clash = EntryNameClash(files, firstPlan); !clash.isEmpty()) {
        result.status = DeployStatus::SourceRefused;
        result.detail = clash + QStringLiteral(" Nothing was written.");
        return result;
    }
    std::vector<OpenedSource> sources;
    if (!OpenSources(files, sources, why)) {
        result.status = DeployStatus::SourceRefused;
        result.detail = why + QStringLiteral(". Nothing was written.");
        return result;
    }
    sources[firstPlan - 1].bytes = &dbBytes;

    // Read before the lock file is made: a Meta.db that cannot be read stops the deployment with nothing written.
    ServerMetaDB meta;
    MetaLoadResult load;
    const std::string archiveFile = ToModelPath(archive);
    if (!CheckMeta(serverDir, meta, load, result) || !CheckRecords(serverDir, meta, name, archive, result))
        return result;

    ServerLock lock;
    if (!lock.LockExclusive(serverDir, why)) {
        result.status = DeployStatus::ArchiveFailed;
        result.detail = why + QStringLiteral(". Nothing was written.");
        return result;
    }
    // Another deployment may have changed Meta.db before the lock was ours: what it wrote counts.
    meta = ServerMetaDB();
    if (!CheckMeta(serverDir, meta, load, result))
        return result;
    RemoveStaleFiles(ToModelPath(serverDir), meta.m_Records, lock.Since());

    auto record = meta.m_Records.end();
    if (!CheckRecords(serverDir, meta, name, archive, record, result))
        return result;

    // Both files must be replaceable before either is replaced.
    if (::faccessat(AT_FDCWD, ToModelPath(serverDir).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        result.status = DeployStatus::ArchiveFailed;
        result.detail = QStringLiteral("The server directory %1 is not writable: %2. Nothing was written.")
                            .arg(serverDir, Cause(errno));
        return result;
    }
    if (QString problem = ReplaceProblem(archivePath); !problem.isEmpty()) {
        result.status = DeployStatus::ArchiveFailed;
        result.detail = problem + QStringLiteral(". Nothing was written.");
        return result;
    }
    if (QString problem = ReplaceProblem(metaPath); !problem.isEmpty()) {
        result.status = DeployStatus::MetaWriteFailed;
        result.detail = problem + QStringLiteral(". Nothing was written.");
        return result;
    }

    const QString leftAsItWas = QStringLiteral(". The server directory was left as it was.");
    ServerTempFile archiveTemp;
    bool cancelled = false;
    if (!archiveTemp.Create(archivePath, why) || !PackArchive(sources, archiveTemp.Fd(), progress, cancelled, why) ||
        !archiveTemp.Finish(why)) {
        result.status = cancelled ? DeployStatus::Cancelled : DeployStatus::ArchiveFailed;
        result.detail = why + leftAsItWas;
        return result;
    }
    const std::vector<unsigned char> digest = MD5::ComputeMD5(archiveTemp.Path(), 0);
    if (digest.size() != 16) {
        result.status = DeployStatus::ArchiveFailed;
        result.detail =
            QStringLiteral("%1 cannot be read back for its digest").arg(QString::fromUtf8(archiveTemp.Path())) +
            leftAsItWas;
        return result;
    }

    if (load == MetaLoadResult::Loaded) {
        if (record != meta.m_Records.end()) {
            record->m_Version += 1;
            record->m_MD5 = digest;
            // The digest describes the archive just written, so the record must name that archive, also when the
            // database file was renamed since the last deployment (viewers would fetch the stale one otherwise).
            record->m_FileName = archiveFile;
            result.version = record->m_Version;
            result.status = DeployStatus::Updated;
        } else {
            meta.m_Records.emplace_back(name, shortName, 0, archiveFile, digest);
            result.status = DeployStatus::Added;
        }
    } else {
        meta.m_Records.emplace_back(name, shortName, 0, archiveFile, digest);
        result.status = DeployStatus::NewServer;
    }
    std::ostringstream text;
    meta.Serialize(text);

    ServerTempFile metaTemp;
    if (!metaTemp.Create(metaPath, why) || !WriteAllTo(metaTemp.Fd(), text.str()) || !metaTemp.Finish(why)) {
        if (why.isEmpty())
            why = QStringLiteral("%1 cannot be written: %2").arg(QString::fromUtf8(metaTemp.Path()), Cause(errno));
        result.status = DeployStatus::MetaWriteFailed;
        result.detail = why + leftAsItWas;
        return result;
    }
    bool metaFailed = false;
    if (!CommitDeployment(archiveTemp, archivePath, metaTemp, metaPath, metaFailed, why)) {
        result.status = metaFailed ? DeployStatus::MetaWriteFailed : DeployStatus::ArchiveFailed;
        result.detail = metaFailed ? why : why + leftAsItWas;
        return result;
    }
    result.digest = QString::fromStdString(MD5::ToHexString(digest));
    return result;
}

bool VerifyReport::AllOK() const
{
    return std::all_of(entries.begin(), entries.end(), [](const VerifyEntry& e) { return e.ok; });
}

VerifyReport VerifyServer(const QString& serverDir)
{
    VerifyReport report;
    // Shared with other checks, exclusive against a deployment: never the Meta.db of one beside the archive of
    // another. What a deployment killed midway left is first repaired under the exclusive lock, as the next
    // deployment would: the previous archive put back when it died between its two renames.
    ServerLock lock;
    const std::string dir = ToModelPath(serverDir);
    QString ignored;
    if (HasStaleFiles(dir) && lock.LockExclusive(serverDir, ignored)) {
        ServerMetaDB current;
        if (LoadServerMeta(serverDir, current, ignored) == MetaLoadResult::Loaded)
            RemoveStaleFiles(dir, current.m_Records, lock.Since());
    } else
        lock.LockShared(serverDir);
    ServerMetaDB meta;
    std::vector<ServerConferenceFileMD> held;
    report.load = LoadServerMeta(serverDir, meta, report.why, &held);
    if (report.load == MetaLoadResult::Missing)
        report.why = QStringLiteral("%1 does not exist").arg(MetaPathFor(serverDir));
    if (report.load == MetaLoadResult::Damaged && !held.empty()) {
        // A wrong count is damage, but the records that read can still be checked.
        report.entries.push_back({false, QStringLiteral("DAMAGED %1").arg(report.why)});
        meta.m_Records = std::move(held);
    } else if (report.load != MetaLoadResult::Loaded)
        return report;
    // Each line is built in one step: names and versions are data and may hold "%1" themselves.
    for (const ServerConferenceFileMD& r : meta.m_Records) {
        const QString archive = QString::fromUtf8(r.m_FileName);
        const QString conference = QString::fromUtf8(r.m_Name);
        const QString version = QString::number(r.m_Version);
        VerifyEntry e;
        if (!IsPlainFileName(r.m_FileName)) {
            e.line = QStringLiteral("BAD NAME \"%1\" of %2: not a file beside Meta.db").arg(archive, conference);
        } else {
            const QString path = serverDir + QLatin1Char('/') + archive;
            // Only a regular file is digested: a pipe of that name would block the check.
            if (!QFileInfo(path).isFile()) {
                e.line = QStringLiteral("MISSING %1 version %2 (%3)").arg(archive, version, conference);
            } else {
                const std::vector<unsigned char> actual = MD5::ComputeMD5(ToModelPath(path), 0);
                e.ok = actual.size() == 16 && actual == r.m_MD5;
                if (e.ok)
                    e.line = QStringLiteral("OK %1 version %2").arg(archive, version);
                else if (actual.empty())
                    e.line = QStringLiteral("UNREADABLE %1 version %2 (%3)").arg(archive, version, conference);
                else
                    e.line = QStringLiteral("MISMATCH %1 version %2 (%3): digest %4, recorded %5")
                                 .arg(archive, version, conference, QString::fromStdString(MD5::ToHexString(actual)),
                                      QString::fromStdString(MD5::ToHexString(r.m_MD5)));
            }
        }
        report.entries.push_back(e);
    }
    return report;
}
