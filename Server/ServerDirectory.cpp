/*
 * Carries the file-system side of a deployment: locking the directory, writing new files beside
 * their targets, swapping them in and clearing what a killed run left. A writer takes ServerLock
 * first, creates and finishes one ServerTempFile for the archive and one for Meta.db, and hands
 * both to CommitDeployment. The leftover names built by Create and CommitDeployment are taken
 * apart again by ParseLeftover, so both sides must change together. RemoveStaleFiles relies on the
 * lock's start time and on the recorded digests to tell which files are dead and which archive
 * belongs to Meta.db.
 */
#include "Server/ServerDirectory.h"

#include "AtomicFile.h"
#include "MD5.h"
#include "MetaDB.h"
#include "PlainFileName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty in normal use; CommitDeployment calls it only when a hook is set.
std::function<void()> g_BetweenRenames;

constexpr const char* kLockName = ".Meta.db.lock";
constexpr const char* kTempMark = ".tmp";
// A kept archive carries this mark followed by kTempMark, so one parser recognises both kinds of
// leftover.
constexpr const char* kPrevMark = ".prev";
constexpr size_t kRandomLetters = 6;

QString Cause(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString Q(const std::string& s)
{
    return QString::fromUtf8(s);
}

// "conf.zip" gives ".", "/conf.zip" gives "/", and "/srv/conf.zip" gives "/srv".
std::string DirOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The letters only make a clash unlikely. Uniqueness comes from the callers, whose exclusive open
// or link fails on a taken name and is tried again.
std::string RandomLetters()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 gen{std::random_device{}()};
    // sizeof counts the terminating zero: 62 letters and digits give 63, so the highest index is
    // 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string s;
    for (size_t i = 0; i < kRandomLetters; ++i)
        s.push_back(kLetters[pick(gen)]);
    return s;
}

bool IsRandomLetters(std::string_view s)
{
    if (s.size() != kRandomLetters)
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool EndsWith(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A rename survives a crash only once its directory is synced. Failure is ignored because the
// files are already in place by then.
void SyncDirectory(const std::string& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// What stands for a target in the names of its leftovers: its own name, or, for a name too long to carry the
// marks within the usual limit of 255 bytes, "~" and a digest of it.
std::string Stem(const std::string& target)
{
    // The longer form, with both marks, decides for either kind of file, so both get the same
    // stem. The additions are 1 + 5 + 4 + 6 = 16 bytes: a name of 239 bytes is kept, one of 240
    // becomes a digest.
    const size_t longest = 1 + target.size() + std::strlen(kPrevMark) + std::strlen(kTempMark) + kRandomLetters;
    return longest <= 255 ? target : "~" + NameDigest(target);
}

bool IsDigestStem(const std::string& s)
{
    return s.size() == 17 && s[0] == '~' &&
           std::all_of(s.begin() + 1, s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A leftover of a deployment: what it was for (an archive name or "Meta.db") and whether it is a kept previous
// archive. Also the visible "<archive>.tmpXXXXXX" that earlier versions left.
bool ParseLeftover(const std::string& name, std::string& target, bool& previous)
{
    const size_t markLen = std::strlen(kTempMark);
    // The extra 1 demands at least one character before the mark.
    if (name.size() < markLen + kRandomLetters + 1 ||
        !IsRandomLetters(std::string_view(name).substr(name.size() - kRandomLetters)))
        return false;
    // Peels the name from its end: ".conf.zip.prev.tmpAb12Cd" loses the letters, then ".tmp", then
    // the leading dot, and "conf.zip.prev" finally yields the target "conf.zip" with `previous`
    // set.
    std::string rest = name.substr(0, name.size() - kRandomLetters);
    if (!EndsWith(rest, kTempMark))
        return false;
    rest.resize(rest.size() - markLen);
    const bool hidden = rest.size() > 1 && rest[0] == '.';
    if (hidden)
        rest.erase(0, 1);
    previous = hidden && EndsWith(rest, kPrevMark);
    if (previous)
        rest.resize(rest.size() - std::strlen(kPrevMark));
    target = rest;
    // The target must look like something a deployment writes, otherwise another program's hidden
    // temporary file would be removed as a leftover.
    if (hidden)
        return EndsWith(target, ".zip") || target == "Meta.db" || IsDigestStem(target);
    return EndsWith(target, ".zip");
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// ---- ServerLock

ServerLock::~ServerLock()
{
    if (m_Fd >= 0)
        ::close(m_Fd); // releases the lock
}

bool ServerLock::LockExclusive(const QString& serverDir, QString& why)
{
    const std::string path = serverDir.toUtf8().toStdString() + "/" + kLockName;
    m_Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A lock file of another user can still be locked through a descriptor for reading.
    if (m_Fd < 0 && (errno == EACCES || errno == EROFS))
        m_Fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (m_Fd < 0) {
        why = QStringLiteral("the lock file %1 cannot be created: %2").arg(Q(path), Cause(errno));
        return false;
    }
    // A signal can interrupt the wait, which is no failure. The time is taken only after the wait,
    // so files that an earlier holder wrote meanwhile count as older than this lock.
    int rc;
    do
        rc = ::flock(m_Fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        why = QStringLiteral("the lock file %1 cannot be locked: %2").arg(Q(path), Cause(errno));
        ::close(m_Fd);
        // Keeps the destructor from closing the descriptor a second time.
        m_Fd = -1;
        return false;
    }
    ::clock_gettime(CLOCK_REALTIME, &m_Since);
    return true;
}

void ServerLock::LockShared(const QString& serverDir)
{
    const std::string path = serverDir.toUtf8().toStdString() + "/" + kLockName;
    m_Fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // m_Since stays zero here, so a cleanup using it finds no file dated after 1970 old enough to
    // remove.
    if (m_Fd < 0)
        return;
    while (::flock(m_Fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    ::clock_gettime(CLOCK_REALTIME, &m_Since);
}

// ---- ServerTempFile

ServerTempFile::~ServerTempFile()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    // The path is empty when Create failed or Release was called; otherwise the file never reached
    // its target and goes.
    if (!m_Path.empty())
        ::unlink(m_Path.c_str());
}

bool ServerTempFile::Create(const std::string& targetPath, QString& why)
{
    m_Target = targetPath;
    const std::string prefix = DirOf(targetPath) + "/." + Stem(NameOf(targetPath)) + kTempMark;
    // O_EXCL makes creating the file the test for a free name. Only a taken name is worth another
    // attempt; other errors would repeat.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = prefix + RandomLetters();
        // 0666 before the umask: a new archive is as readable as any new file of this user.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_Fd = fd;
            m_Path = path;
            return true;
        }
        if (errno != EEXIST) {
            why = QStringLiteral("%1 cannot be created: %2").arg(Q(path), Cause(errno));
            return false;
        }
    }
    why = QStringLiteral("no temporary name beside %1 is free").arg(Q(targetPath));
    return false;
}

bool ServerTempFile::Finish(QString& why)
{
    struct stat st
    {
    };
    if (::lstat(m_Target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // The replacement keeps what the old file had: its mode, and its owner and group where this user may.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            if (::fchown(m_Fd, st.st_uid, st.st_gid) != 0)
                (void)::fchown(m_Fd, static_cast<uid_t>(-1), st.st_gid);
        // The mode comes after the ownership because changing the owner can clear the set-user-ID
        // and set-group-ID bits.
        if (::fchmod(m_Fd, st.st_mode & 07777) != 0) {
            why = QStringLiteral("%1 cannot be given the mode of %2: %3").arg(Q(m_Path), Q(m_Target), Cause(errno));
            return false;
        }
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(m_Fd) != 0) {
        why = QStringLiteral("%1 cannot be written: %2").arg(Q(m_Path), Cause(errno));
        return false;
    }
    // The descriptor is forgotten whatever close returns, since closing it again could hit a
    // number already reused.
    const int rc = ::close(m_Fd);
    m_Fd = -1;
    if (rc != 0) {
        why = QStringLiteral("%1 cannot be written: %2").arg(Q(m_Path), Cause(errno));
        return false;
    }
    return true;
}

// ---- checks and commit

QString ReplaceProblem(const std::string& targetPath)
{
    struct stat st
    {
    };
    if (::lstat(targetPath.c_str(), &st) != 0)
        return errno == ENOENT ? QString()
                               : QStringLiteral("%1 cannot be reached: %2").arg(Q(targetPath), Cause(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 is %2, not a regular file")
            .arg(Q(targetPath), QString::fromLatin1(DescribeFileType(st.st_mode)));
    // A rename needs write permission on the directory only, so without this test a read-only file
    // would be replaced all the same.
    if (::faccessat(AT_FDCWD, targetPath.c_str(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("%1 is read-only").arg(Q(targetPath));
    // Only root can give the new file another owner; anyone else would take the file over.
    if (st.st_uid != ::geteuid() && ::geteuid() != 0)
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(Q(targetPath), QString::number(st.st_uid));
    return QString();
}

// Both temporary files must have been through Finish, and the caller must hold the exclusive lock.
bool CommitDeployment(ServerTempFile& archiveTemp, const std::string& archivePath, ServerTempFile& metaTemp,
                      const std::string& metaPath, bool& metaFailed, QString& why)
{
    metaFailed = false;
    const std::string dir = DirOf(archivePath);
    // The previous archive stays reachable under a second name until Meta.db describes the new one.
    std::string previous;
    struct stat st
    {
    };
    if (::lstat(archivePath.c_str(), &st) == 0) {
        // A hard link rather than a rename keeps the archive present under its own name
        // throughout; the later rename replaces that name while the old contents live on under the
        // second one.
        const std::string prefix = dir + "/." + Stem(NameOf(archivePath)) + kPrevMark + kTempMark;
        for (int attempt = 0; attempt < 100 && previous.empty(); ++attempt) {
            std::string candidate = prefix + RandomLetters();
            if (::link(archivePath.c_str(), candidate.c_str()) == 0)
                previous = candidate;
            else if (errno != EEXIST) {
                why = QStringLiteral("%1 cannot be kept until the end: %2").arg(Q(archivePath), Cause(errno));
                return false;
            }
        }
        if (previous.empty()) {
            why = QStringLiteral("no temporary name beside %1 is free").arg(Q(archivePath));
            return false;
        }
    }
    if (::rename(archiveTemp.Path().c_str(), archivePath.c_str()) != 0) {
        why = QStringLiteral("%1 cannot be replaced: %2").arg(Q(archivePath), Cause(errno));
        if (!previous.empty())
            ::unlink(previous.c_str());
        return false;
    }
    archiveTemp.Release();
    if (g_BetweenRenames)
        g_BetweenRenames();
    if (::rename(metaTemp.Path().c_str(), metaPath.c_str()) != 0) {
        // Saved first, because undoing the archive step can overwrite errno.
        const int err = errno;
        metaFailed = true;
        const bool restored = previous.empty() ? ::unlink(archivePath.c_str()) == 0
                                               : ::rename(previous.c_str(), archivePath.c_str()) == 0;
        why = QStringLiteral("%1 cannot be replaced: %2. %3")
                  .arg(Q(metaPath), Cause(err),
                       restored ? (previous.empty() ? QStringLiteral("The new archive was removed again.")
                                                    : QStringLiteral("The previous archive was put back."))
                                : QStringLiteral("The previous archive could not be put back."));
        SyncDirectory(dir);
        return false;
    }
    metaTemp.Release();
    // Dropped only now that Meta.db describes the new archive; until then it is the sole copy of
    // the old one.
    if (!previous.empty())
        ::unlink(previous.c_str());
    SyncDirectory(dir);
    return true;
}

// Judges by name alone, without looking at type or age, so true means only that a cleanup may be
// worthwhile.
bool HasStaleFiles(const std::string& serverDir)
{
    DIR* d = ::opendir(serverDir.c_str());
    if (!d)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        std::string target;
        bool previous = false;
        if ((found = ParseLeftover(e->d_name, target, previous)))
            break;
    }
    ::closedir(d);
    return found;
}

void RemoveStaleFiles(const std::string& serverDir, const std::vector<ServerConferenceFileMD>& records,
                      const timespec& before)
{
    DIR* d = ::opendir(serverDir.c_str());
    if (!d)
        return;
    // The names are collected first, since renaming and unlinking during the scan would leave it
    // unspecified which entries readdir still returns.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
        names.emplace_back(e->d_name);
    ::closedir(d);

    bool changed = false;
    for (const std::string& name : names) {
        std::string target;
        bool previous = false;
        if (!ParseLeftover(name, target, previous))
            continue;
        const std::string path = serverDir + "/" + name;
        struct stat st
        {
        };
        // A kept archive shares its inode, and so its modification time, with the old archive. It
        // looks old even when just linked, so only the lock protects the one of a running
        // deployment.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !Before(st.st_mtim, before))
            continue;
        if (previous) {
            // Died between the renames: the archive in place is new, Meta.db still the old one, which describes
            // the kept archive. Putting it back restores the old pair.
            for (const ServerConferenceFileMD& r : records) {
                // Stems are compared because a long archive name appears in the leftover only as
                // its digest. The plain-name test keeps a record containing a path from sending
                // the rename outside the directory.
                if (Stem(r.m_FileName) != target || !IsPlainFileName(r.m_FileName))
                    continue;
                const std::string archive = serverDir + "/" + r.m_FileName;
                struct stat cur
                {
                };
                const bool inPlace = ::lstat(archive.c_str(), &cur) == 0;
                // The same inode means the run died before its first rename: the old archive is
                // still in place and only the extra link has to go.
                if (!inPlace || !SameFile(st, cur)) {
                    // Both digests are needed. If the run died after the second rename, Meta.db
                    // describes the new archive, the kept one does not match, and it is merely
                    // deleted.
                    if (MD5::ComputeMD5(path, 0) == r.m_MD5 && (!inPlace || MD5::ComputeMD5(archive, 0) != r.m_MD5) &&
                        ::rename(path.c_str(), archive.c_str()) == 0)
                        changed = true;
                }
                break;
            }
        }
        // After a successful restore the path no longer exists, so this unlink fails harmlessly
        // and `changed` is already set.
        if (::unlink(path.c_str()) == 0)
            changed = true;
    }
    if (changed)
        SyncDirectory(serverDir);
}

// Passing an empty function switches the hook off again.
void SetBetweenRenamesHookForTesting(std::function<void()> hook)
{
    g_BetweenRenames = std::move(hook);
}
