#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool g_NamedTemporaries = false;
// How long a save or a reader waits for a save or a deployment of the same file to end.
std::chrono::milliseconds g_LockWait{5000};

// Temporary files are "." + the file's name + this + six letters; the next good save of the file removes them.
constexpr const char* kTempMark = ".~sav";
constexpr size_t kTempRandom = 6;

bool WriteAll(int fd, const char* p, size_t n, int& err)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (w == 0) {
            err = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

std::string DirectoryOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// Follows symbolic links to the file that is to be written, which need not exist (a dangling link).
bool ResolveLinks(const std::string& path, std::string& target, int& err)
{
    target = path;
    for (int depth = 0;; ++depth) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return true;
            err = errno;
            return false;
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        if (depth == 40) {
            err = ELOOP;
            return false;
        }
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n < 0) {
            err = errno;
            return false;
        }
        if (static_cast<size_t>(n) >= buf.size()) {
            err = ENAMETOOLONG;
            return false;
        }
        std::string link(buf.data(), static_cast<size_t>(n));
        target = !link.empty() && link[0] == '/' ? link : Join(DirectoryOf(target), link);
    }
}

// The file's name cut so that "." + name + kTempMark + the random letters fits the directory's name limit.
std::string TempPrefix(const std::string& target)
{
    const std::string dir = DirectoryOf(target);
    long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    const size_t extra = 1 + std::strlen(kTempMark) + kTempRandom;
    std::string name = NameOf(target);
    if (name.size() + extra > static_cast<size_t>(nameMax)) {
        size_t keep = static_cast<size_t>(nameMax) > extra ? static_cast<size_t>(nameMax) - extra : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep; // never cut a UTF-8 character in two
        name.resize(keep);
    }
    std::string prefix(1, '.');
    return prefix.append(name).append(kTempMark);
}

std::string RandomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[kTempRandom];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned long counter = 0;
        unsigned long x = static_cast<unsigned long>(::getpid()) * 2654435761u + ++counter * 40503u +
                          static_cast<unsigned long>(::time(nullptr));
        for (auto& b : bytes) {
            b = static_cast<unsigned char>(x);
            x = x * 6364136223846793005u + 1442695040888963407u;
            b ^= static_cast<unsigned char>(x >> 33);
        }
    }
    std::string s;
    for (unsigned char b : bytes)
        s.push_back(letters[b % (sizeof letters - 1)]);
    return s;
}

// Creates a new file of mode 0600 named `prefix` and six letters, never through a link; `name` is its name.
// -1 with `err` when none can be created.
int CreateMarked(const std::string& prefix, int access, std::string& name, int& err)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + RandomLetters();
        const int fd = ::open(name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        err = fd < 0 ? errno : 0;
        if (fd >= 0 || err != EEXIST)
            return fd;
    }
    return -1;
}

bool IsTempLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The hidden copy of the old content that an in-place save keeps beside the file: "." + name + this + six letters.
constexpr const char* kBackupMark = ".~bak";

size_t NameMax(const std::string& dir)
{
    const long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return nameMax > 0 ? static_cast<size_t>(nameMax) : 255;
}

} // namespace

std::string NameDigest(const std::string& name)
{
    unsigned long long h = 14695981039346656037ull;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (int shift = 60; shift >= 0; shift -= 4)
        s.push_back(hex[(h >> shift) & 0xF]);
    return s;
}

namespace {

// A name too long for the mark and the letters keeps its start and gets a digest of the whole in place of the
// rest, so that its copy still lies beside it where recover and the editor look.
std::string BackupPrefix(const std::string& target)
{
    const std::string name = NameOf(target);
    const size_t nameMax = NameMax(DirectoryOf(target));
    const size_t extra = 1 + std::strlen(kBackupMark) + kTempRandom;
    std::string prefix(1, '.');
    if (name.size() + extra <= nameMax)
        return prefix.append(name).append(kBackupMark);
    const std::string digest = NameDigest(name);
    size_t keep = nameMax > extra + digest.size() + 1 ? nameMax - extra - digest.size() - 1 : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep; // never cut a UTF-8 character in two
    return prefix.append(name, 0, keep).append("~").append(digest).append(kBackupMark);
}

// The per-user folder for the copies of files whose own folder is not writable ($XDG_STATE_HOME, by default
// ~/.local/state, + agendarium/backups). Unlike the temporary directory it survives a restart.
std::string StateBackupDirectory()
{
    std::string base;
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && s[0] == '/')
        base = s;
    else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && h[0] == '/')
            home = h;
        else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            home = pw->pw_dir;
        if (home.empty())
            return {};
        base = Join(home, ".local/state");
    }
    return Join(base, "agendarium/backups");
}

// A folder of this user that no one else may write: copies there are not changed or planted by others.
bool IsPrivateFolder(const std::string& dir)
{
    struct stat st
    {
    };
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// Creates the folder and the ones above it, private to the user.
bool MakeDirectories(const std::string& dir, int& err)
{
    for (size_t slash = 1; slash <= dir.size(); ++slash) {
        if (slash != dir.size() && dir[slash] != '/')
            continue;
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            err = errno;
            return false;
        }
    }
    if (!IsPrivateFolder(dir)) {
        err = EPERM;
        return false;
    }
    return true;
}

// The copies in the state folder are named by the file's device and inode, which an in-place save keeps.
std::string StateBackupPrefix(dev_t dev, ino_t ino)
{
    return std::to_string(static_cast<unsigned long long>(dev)) + "-" +
           std::to_string(static_cast<unsigned long long>(ino)) + kBackupMark;
}

// Takes an flock, waiting up to g_LockWait for a save or a reader that holds it (they hold it briefly).
bool WaitForLock(int fd, int operation, int& err)
{
    const auto deadline = std::chrono::steady_clock::now() + g_LockWait;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            err = errno;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            err = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Held while a save creates or removes the copies and temporary files in a folder, so that one save never
// takes another's new file for a leftover. A folder that cannot be opened cannot be listed either, and so needs
// no lock: -1 then.
int LockDirectory(const std::string& dir, int& err)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!WaitForLock(fd, LOCK_EX, err)) {
        ::close(fd);
        return -2;
    }
    return fd;
}

class DirectoryLock
{
public:
    explicit DirectoryLock(const std::string& dir) { m_Fd = LockDirectory(dir, m_Err); }
    ~DirectoryLock() { Release(); }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool Failed() const { return m_Fd == -2; }
    int Error() const { return m_Err; }
    void Release()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd = -1;
    int m_Err = 0;
};

constexpr const char* kBusy = "another save or a deployment of it is still running; try again";

// The names in `dir` that are `prefix` and six temporary letters.
std::vector<std::string> MarkedNames(DIR* d, const std::string& prefix)
{
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + kTempRandom || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool letters = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            letters = letters && IsTempLetter(name[i]);
        if (letters)
            names.push_back(name);
    }
    return names;
}

// Calls `use` for each regular file in `dir` that is `prefix` and six letters and that no save holds locked (the
// lock `operation` could be taken without waiting).
template <typename Use> void ForEachUnlocked(const std::string& dir, const std::string& prefix, int operation, Use use)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    for (const std::string& name : MarkedNames(d, prefix)) {
        int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, operation | LOCK_NB) == 0)
            use(dfd, name, st);
        ::close(fd);
    }
    ::closedir(d);
}

// Removes the files in `dir` that are `prefix` and six letters and that no save holds locked.
void RemoveMarked(const std::string& dir, const std::string& prefix)
{
    ForEachUnlocked(dir, prefix, LOCK_EX,
                    [](int dfd, const std::string& name, const struct stat&) { ::unlinkat(dfd, name.c_str(), 0); });
}

// Removes the temporary files and backups that killed saves of this file left behind, beside it and in the state
// folder (for the file as it was, `dev` and `ino`, and as it is). A save in progress holds a lock on its temporary
// file and its backup, so only dead ones are removed; the caller holds the folder's lock.
void RemoveLeftovers(const std::string& target, dev_t dev, ino_t ino)
{
    const std::string dir = DirectoryOf(target);
    RemoveMarked(dir, TempPrefix(target));
    RemoveMarked(dir, BackupPrefix(target));
    const std::string state = StateBackupDirectory();
    if (state.empty())
        return;
    struct stat st
    {
    };
    if (ino != 0)
        RemoveMarked(state, StateBackupPrefix(dev, ino));
    if (::stat(target.c_str(), &st) == 0 && (st.st_dev != dev || st.st_ino != ino))
        RemoveMarked(state, StateBackupPrefix(st.st_dev, st.st_ino));
}

// Copies everything from `in` (from its start) to `out` (from its start); `out` is cut to the copied size.
bool CopyContent(int in, int out, unsigned long long& copied, int& err)
{
    copied = 0;
    if (::lseek(in, 0, SEEK_SET) < 0 || ::lseek(out, 0, SEEK_SET) < 0) {
        err = errno;
        return false;
    }
    char buf[1 << 16];
    for (;;) {
        ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (r == 0)
            break;
        if (!WriteAll(out, buf, static_cast<size_t>(r), err))
            return false;
        copied += static_cast<unsigned long long>(r);
    }
    if (::ftruncate(out, static_cast<off_t>(copied)) != 0) {
        err = errno;
        return false;
    }
    return true;
}

} // namespace

void SetAtomicFileNamedTemporariesForTesting(bool named)
{
    g_NamedTemporaries = named;
}

void SetAtomicFileLockWaitForTesting(int milliseconds)
{
    g_LockWait = std::chrono::milliseconds(milliseconds);
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : m_Path(path)
{
    if (path.empty()) {
        Fail("cannot save: no file name given");
        return;
    }
    int err = 0;
    if (!ResolveLinks(path, m_Target, err)) {
        FailErrno("cannot save", err);
        return;
    }
    if (!m_Target.empty() && m_Target.back() == '/') {
        m_Errno = EISDIR;
        Fail(m_Path + " names a directory");
        return;
    }
    struct stat st {};
    if (::stat(m_Target.c_str(), &st) == 0) {
        m_bExists = true;
        m_Dev = st.st_dev;
        m_Ino = st.st_ino;
        if (!S_ISREG(st.st_mode)) {
            m_Errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            Fail(S_ISDIR(st.st_mode) ? m_Path + " is a directory"
                                     : m_Path + " is not a regular file (" + DescribeFileType(st.st_mode) + ")");
            return;
        }
        // access() grants root everything; a file nobody may write is read-only for root too.
        const bool noWriteBits = (st.st_mode & 0222) == 0;
        if (noWriteBits || ::faccessat(AT_FDCWD, m_Target.c_str(), W_OK, AT_EACCESS) != 0) {
            if (noWriteBits || errno == EACCES) {
                m_Errno = EACCES;
                Fail(m_Path + " is read-only");
            } else
                FailErrno("cannot save", errno);
            return;
        }
    } else if (errno != ENOENT) {
        FailErrno("cannot save", errno);
        return;
    }

    // A second name would keep the old content after a rename; so does a file written by another user.
    bool inPlace = m_bExists && st.st_nlink > 1;
    if (!inPlace && !OpenTemporary(inPlace))
        return;
    if (inPlace)
        OpenInPlace();
}

bool AtomicFileWriter::Fail(const std::string& why)
{
    if (m_State == State::Open) {
        m_Error = why;
        m_State = State::Failed;
    }
    Discard();
    return false;
}

bool AtomicFileWriter::FailErrno(const char* what, int err)
{
    if (m_State == State::Open)
        m_Errno = err;
    if (err == EWOULDBLOCK)
        return Fail(std::string(what) + " " + m_Path + ": " + kBusy);
    return Fail(std::string(what) + " " + m_Path + ": " + std::strerror(err));
}

bool AtomicFileWriter::LockFolder()
{
    int err = 0;
    m_DirLockFd = LockDirectory(DirectoryOf(m_Target), err);
    if (m_DirLockFd == -2) {
        m_DirLockFd = -1;
        return FailErrno("cannot save", err);
    }
    return true;
}

void AtomicFileWriter::UnlockFolder()
{
    if (m_DirLockFd >= 0)
        ::close(m_DirLockFd);
    m_DirLockFd = -1;
}

// Creates the temporary file with the old file's mode, owner and group. Sets `inPlace` instead of failing when
// only an in-place write can keep them (the directory is not writable, the owner cannot be given away).
bool AtomicFileWriter::OpenTemporary(bool& inPlace)
{
    const std::string dir = DirectoryOf(m_Target);
    struct stat old {};
    if (m_bExists && ::stat(m_Target.c_str(), &old) != 0)
        return FailErrno("cannot save", errno);

    // The kernel applies the umask (or the directory's default ACL) to a new file's 0666.
    int err = 0;
    // An anonymous file is named later through /proc (or, for a privileged user, directly).
    const bool anonymous = !g_NamedTemporaries && (::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0);
    if (anonymous) {
        m_Fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        m_Method = Method::AnonymousTemp;
        if (m_Fd < 0)
            err = errno;
    }
    if (m_Fd < 0 && (!anonymous || err == EOPNOTSUPP || err == EISDIR || err == EINVAL)) {
        m_Method = Method::NamedTemp;
        // Named and locked in one step under the folder's lock: another save's clean-up never sees it unlocked.
        DirectoryLock folder(dir);
        if (folder.Failed())
            return FailErrno("cannot save", folder.Error());
        const std::string prefix = Join(dir, TempPrefix(m_Target));
        for (int attempt = 0; attempt < 100 && m_Fd < 0; ++attempt) {
            m_TempName = prefix + RandomLetters();
            m_Fd = ::open(m_TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            err = m_Fd < 0 ? errno : 0;
            if (m_Fd < 0 && err != EEXIST)
                break;
        }
        if (m_Fd < 0)
            m_TempName.clear();
        else
            ::flock(m_Fd, LOCK_EX | LOCK_NB);
    }
    if (m_Fd < 0) {
        if (err == EACCES && m_bExists) {
            inPlace = true; // the file is writable, its directory is not
            return true;
        }
        return FailErrno("cannot save", err);
    }
    // Held until the rename, so that another save's clean-up never takes this file for a leftover.
    ::flock(m_Fd, LOCK_EX | LOCK_NB);
    if (!m_bExists)
        return true;

    struct stat mine {};
    if (::fstat(m_Fd, &mine) != 0)
        return FailErrno("cannot save", errno);
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) {
        if (::fchown(m_Fd, old.st_uid, old.st_gid) != 0) {
            if (errno != EPERM)
                return FailErrno("cannot save", errno);
            Discard(); // not ours to give away: write in place instead
            m_Method = Method::InPlace;
            inPlace = true;
            return true;
        }
    }
    // After fchown, which may clear the set-id bits.
    if (::fchmod(m_Fd, old.st_mode & 07777) != 0)
        return FailErrno("cannot save", errno);
    return true;
}

// From the copy of the old content until the new one is synced, the writer holds an exclusive lock on the file
// itself: a second in-place save of the file (also through another hard link) and a deployment reading it wait
// for the end. The folder's lock is held only while the copy is made and locked, and while leftovers are
// removed, so that no other save removes this one's copy. (Whoever holds a folder's lock waits for no file.)
bool AtomicFileWriter::OpenInPlace()
{
    m_Method = Method::InPlace;
    m_Fd = ::open(m_Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_Fd < 0)
        return FailErrno("cannot save", errno);
    int err = 0;
    if (!WaitForLock(m_Fd, LOCK_EX, err))
        return FailErrno("cannot save", err);
    return MakeBackup();
}

// A complete, synced copy of the old content, beside the file or, when its directory is not writable, in the
// user's state folder. Private to the user: it may hold what others could not read.
bool AtomicFileWriter::MakeBackup()
{
    int in = ::open(m_Target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return FailErrno("cannot keep a copy of the old content of", errno);
    int out = -1;
    int err = 0;
    std::string name;
    DirectoryLock folder(DirectoryOf(m_Target));
    if (folder.Failed()) {
        ::close(in);
        return FailErrno("cannot keep a copy of the old content of", folder.Error());
    }
    out = CreateMarked(Join(DirectoryOf(m_Target), BackupPrefix(m_Target)), O_RDWR, name, err);
    if (out < 0 && (err == EACCES || err == EPERM || err == EROFS)) {
        const std::string state = StateBackupDirectory();
        if (state.empty())
            err = ENOENT;
        else if (MakeDirectories(state, err))
            out = CreateMarked(Join(state, StateBackupPrefix(m_Dev, m_Ino)), O_RDWR, name, err);
    }
    if (out < 0) {
        ::close(in);
        return FailErrno("cannot keep a copy of the old content of", err);
    }
    // Held until the save ends, so that another save's clean-up never takes this copy for a leftover.
    ::flock(out, LOCK_EX | LOCK_NB);
    folder.Release();
    unsigned long long copied = 0;
    bool ok = CopyContent(in, out, copied, err) && (::fsync(out) == 0 || ((err = errno), false));
    ::close(in);
    if (!ok) {
        ::unlink(name.c_str());
        ::close(out);
        return FailErrno("cannot keep a copy of the old content of", err);
    }
    m_Backup = name;
    m_BackupFd = out;
    return true;
}

void AtomicFileWriter::RemoveBackup()
{
    if (!m_Backup.empty())
        ::unlink(m_Backup.c_str());
    m_Backup.clear();
    if (m_BackupFd >= 0)
        ::close(m_BackupFd);
    m_BackupFd = -1;
}

bool AtomicFileWriter::Write(std::string_view data)
{
    if (m_State != State::Open)
        return false;
    if (m_Method == Method::InPlace)
        m_bTouched = true;
    int err = 0;
    if (!WriteAll(m_Fd, data.data(), data.size(), err))
        return FailErrno("cannot save", err);
    m_Written += data.size();
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_State != State::Open)
        return false;
    if (m_Method == Method::InPlace) {
        m_bTouched = true;
        if (::ftruncate(m_Fd, static_cast<off_t>(m_Written)) != 0 || ::fsync(m_Fd) != 0)
            return FailErrno("cannot save", errno);
        RemoveBackup();
        m_State = State::Committed;
        if (DirectoryLock folder(DirectoryOf(m_Target)); !folder.Failed())
            RemoveLeftovers(m_Target, m_Dev, m_Ino);
        ::close(m_Fd); // the content is synced; a late close error changes nothing
        m_Fd = -1;
        return true;
    }

    if (::fsync(m_Fd) != 0)
        return FailErrno("cannot save", errno);
    const std::string dir = DirectoryOf(m_Target);
    if (!LockFolder())
        return false;
    if (m_Method == Method::AnonymousTemp) {
        // Give the file a name only now, complete and synced; the rename then replaces the old one.
        const std::string prefix = Join(dir, TempPrefix(m_Target));
        const std::string self = "/proc/self/fd/" + std::to_string(m_Fd);
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            m_TempName = prefix + RandomLetters();
            err = 0;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_TempName.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
                ::linkat(m_Fd, "", AT_FDCWD, m_TempName.c_str(), AT_EMPTY_PATH) != 0)
                err = errno;
        }
        if (err != 0) {
            m_TempName.clear();
            return FailErrno("cannot save", err);
        }
    }
    if (::rename(m_TempName.c_str(), m_Target.c_str()) != 0)
        return FailErrno("cannot save", errno);
    m_TempName.clear();
    int fd = m_Fd;
    m_Fd = -1;
    ::close(fd); // synced before the rename; nothing is left to report here

    // A directory the user may write but not read cannot be opened to sync it; that alone is no failure.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = dfd < 0 && errno != EACCES ? errno : 0;
    if (dfd >= 0 && ::fsync(dfd) != 0)
        err = errno;
    if (dfd >= 0)
        ::close(dfd);
    if (err != 0) {
        UnlockFolder();
        // The new content is in place but may not survive a crash: that is no successful save.
        m_Error = "cannot save " + m_Path + ": the directory could not be synced: " + std::strerror(err);
        m_State = State::Failed;
        return false;
    }
    m_State = State::Committed;
    RemoveLeftovers(m_Target, m_Dev, m_Ino);
    UnlockFolder();
    return true;
}

// Puts the old content back into the file written in place.
bool AtomicFileWriter::RestoreBackup()
{
    int in = ::open(m_Backup.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    unsigned long long copied = 0;
    int err = 0;
    bool ok = CopyContent(in, m_Fd, copied, err) && ::fsync(m_Fd) == 0;
    ::close(in);
    return ok;
}

void AtomicFileWriter::Discard()
{
    if (m_Method == Method::InPlace && m_Fd >= 0 && !m_Backup.empty()) {
        if (!m_bTouched || RestoreBackup()) {
            RemoveBackup();
            if (m_bTouched && m_State == State::Failed)
                m_Error += "; the old content was put back";
        } else {
            if (m_State == State::Failed)
                m_Error += "; the old content is kept in " + m_Backup;
            m_Backup.clear();
        }
    }
    if (m_BackupFd >= 0) {
        ::close(m_BackupFd);
        m_BackupFd = -1;
    }
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_TempName.empty()) {
        ::unlink(m_TempName.c_str());
        m_TempName.clear();
    }
    UnlockFolder();
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_State == State::Open)
        m_State = State::Failed;
    Discard();
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& why)
{
    AtomicFileWriter w(path);
    if (w.Write(data) && w.Commit())
        return true;
    why = w.Error();
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, int* error)
{
    AtomicFileWriter w(path);
    if (w.Write(data) && w.Commit())
        return true;
    if (error)
        *error = w.ErrorNumber();
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view data)
{
    std::string why;
    return WriteFileAtomically(path, data, why);
}

AtomicReplacement::AtomicReplacement(const std::string& path) : m_Path(path)
{
    if (path.empty() || path.back() == '/')
        return;
    // A link stays a link: the file it points to is the one replaced, as AtomicFileWriter does.
    int err = 0;
    if (!ResolveLinks(path, m_Path, err))
        return;
    struct stat st {};
    if (::stat(m_Path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return;
    std::string tmpl = m_Path + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    m_Fd = ::mkstemp(name.data());
    if (m_Fd >= 0)
        m_TempPath = name.data();
}

AtomicReplacement::~AtomicReplacement()
{
    Discard();
}

void AtomicReplacement::Discard()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
    if (!m_TempPath.empty())
        ::unlink(m_TempPath.c_str());
    m_TempPath.clear();
}

bool AtomicReplacement::Commit()
{
    if (m_Fd < 0)
        return false;
    // mkstemp creates the file private to the owner; give it the target's mode, owner and group (as far as this
    // user may), or the usual mode of a new file.
    struct stat st {};
    mode_t mode;
    if (::stat(m_Path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            Discard();
            return false;
        }
        mode = st.st_mode & 07777;
        if (::fchown(m_Fd, st.st_uid, st.st_gid) != 0)
            (void)::fchown(m_Fd, static_cast<uid_t>(-1), st.st_gid);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(m_Fd, mode) == 0 && ::fsync(m_Fd) == 0;
    ok = (::close(m_Fd) == 0) && ok;
    m_Fd = -1;
    if (ok)
        ok = ::rename(m_TempPath.c_str(), m_Path.c_str()) == 0;
    if (!ok) {
        Discard();
        return false;
    }
    m_TempPath.clear();
    // Make the rename itself durable; a failure here does not undo a completed replacement.
    int dfd = ::open(DirectoryOf(m_Path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

// The unlocked copies in `dir` that are `prefix` and six letters, with their modification times.
void CollectBackups(const std::string& dir, const std::string& prefix,
                    std::vector<std::pair<struct timespec, std::string>>& found)
{
    ForEachUnlocked(dir, prefix, LOCK_SH, [&](int, const std::string& name, const struct stat& st) {
        found.emplace_back(st.st_mtim, Join(dir, name));
    });
}

} // namespace

std::vector<std::string> FindSaveBackups(const std::string& path)
{
    std::string target;
    int err = 0;
    if (path.empty() || !ResolveLinks(path, target, err))
        return {};
    std::vector<std::pair<struct timespec, std::string>> found;
    CollectBackups(DirectoryOf(target), BackupPrefix(target), found);
    struct stat st
    {
    };
    if (const std::string state = StateBackupDirectory();
        !state.empty() && IsPrivateFolder(state) && ::stat(target.c_str(), &st) == 0)
        CollectBackups(state, StateBackupPrefix(st.st_dev, st.st_ino), found);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.tv_sec != b.first.tv_sec)
            return a.first.tv_sec > b.first.tv_sec;
        if (a.first.tv_nsec != b.first.tv_nsec)
            return a.first.tv_nsec > b.first.tv_nsec;
        return a.second < b.second;
    });
    std::vector<std::string> names;
    for (auto& f : found)
        names.push_back(std::move(f.second));
    return names;
}

bool LockForReading(int fd, const std::string& path, std::string& why)
{
    int err = 0;
    if (WaitForLock(fd, LOCK_SH, err))
        return true;
    why = err == EWOULDBLOCK ? path + " is being saved; try again" : path + " cannot be locked: " + std::strerror(err);
    return false;
}

bool ReplaceWithNewFile(const std::string& path, std::string_view data, unsigned int mode, std::string& why)
{
    const std::string dir = DirectoryOf(path);
    const std::string prefix = Join(dir, TempPrefix(path));
    std::string temp;
    int fd = -1;
    int err = 0;
    {
        DirectoryLock folder(dir);
        fd = CreateMarked(prefix, O_WRONLY, temp, err);
        if (fd >= 0)
            ::flock(fd, LOCK_EX | LOCK_NB);
    }
    if (fd < 0) {
        why = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    bool ok = WriteAll(fd, data.data(), data.size(), err);
    if (ok && (::fchmod(fd, mode & 07777) != 0 || ::fsync(fd) != 0)) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    ::close(fd);
    if (!ok) {
        ::unlink(temp.c_str());
        why = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
