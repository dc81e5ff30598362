/*
 * Builds a folder under a temporary name next to its destination and swaps it in by renaming. Open
 * checks the destination and creates the temporary folder, MakeFolder and Write fill it through
 * one open descriptor, and Commit syncs it and puts it in place. The first failure is kept in
 * m_Error and makes the later steps refuse to run. Unless Commit got as far as the swap, the
 * destructor removes the temporary folder.
 */
#include "exports/WebsiteFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Gives the absolute path with all links resolved, or an empty string when it cannot be resolved,
// for example because it does not exist.
std::string Canonical(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string s(real);
    std::free(real);
    return s;
}

// Whether the folder holds nothing; false also when it cannot be read.
bool IsEmptyFolder(const std::string& path, bool& readable)
{
    DIR* dir = ::opendir(path.c_str());
    // On failure nothing else runs before the return, so errno still holds the reason for the
    // caller's message.
    readable = dir != nullptr;
    if (!dir)
        return false;
    bool empty = true;
    while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    ::closedir(dir);
    return empty;
}

// Removes what the folder `fd` holds, by names relative to it: no path is resolved again and nothing is stat'ed
// that the folder listing already tells. A site has tens of thousands of files in one folder, and on a disk that
// discards freed blocks each removal waits on the disk: four threads remove them in half the time of one.
bool RemoveContents(int fd)
{
    // From here the stream owns fd and closedir closes it; only when fdopendir fails must fd be
    // closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    std::vector<std::string> files;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems do not report the type in the listing; only then is a stat needed. A
        // link counts as a file, so the link goes and its target stays.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isDir = ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isDir) {
            files.emplace_back(e->d_name);
            continue;
        }
        const int sub = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The call stands before "&& ok" so that an earlier failure does not stop the removal of
        // the remaining folders.
        ok = sub >= 0 && RemoveContents(sub) && ok;
        ok = ::unlinkat(::dirfd(dir), e->d_name, AT_REMOVEDIR) == 0 && ok;
    }
    const int at = ::dirfd(dir);
    const size_t threads = files.size() > 1000 ? 4 : 1;
    // One char per thread: each writes only its own element. A vector<bool> packs its flags into
    // shared words, which would be a data race.
    std::vector<char> failed(threads, 0);
    auto removeShare = [&](size_t k) {
        // Shares interleave: with 4 threads, share 1 takes files 1, 5, 9 and so on, so no file is
        // taken twice.
        for (size_t i = k; i < files.size(); i += threads)
            if (::unlinkat(at, files[i].c_str(), 0) != 0)
                failed[k] = 1;
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < threads; ++k)
        helpers.emplace_back(removeShare, k);
    // The calling thread does share 0 itself. All helpers must be joined before closedir, since
    // they use its descriptor.
    removeShare(0);
    for (std::thread& t : helpers)
        t.join();
    ::closedir(dir);
    return ok && std::find(failed.begin(), failed.end(), 1) == failed.end();
}

bool SyncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Empties the folder and then removes it, as rmdir accepts only an empty one. O_NOFOLLOW makes a
// link at this path fail instead of emptying the folder it names.
bool RemoveFolderTree(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    return RemoveContents(fd) && ::rmdir(path.c_str()) == 0;
}

SiteFolder::~SiteFolder()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    // m_Temp is set only once the folder has been created, so an Open that failed earlier removes
    // nothing here.
    if (!m_Temp.empty() && !m_bCommitted)
        RemoveFolderTree(m_Temp);
}

// Keeps only the first message, as later ones would be consequences of it. An err of 0 leaves out
// the system's text. Returning false lets callers write "return Fail(...)".
bool SiteFolder::Fail(const std::string& what, int err)
{
    if (m_Error.empty())
        m_Error = err ? what + ": " + std::strerror(err) : what;
    return false;
}

bool SiteFolder::Open(const std::string& site, const std::string& databaseFile, const char* marker, std::string& error)
{
    std::string path = site;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty()) {
        error = "no folder was given for the website";
        return false;
    }
    struct stat st
    {
    };
    m_bExists = ::stat(path.c_str(), &st) == 0; // a link to a folder: the folder it names is the site
    if (m_bExists) {
        // Resolved because rename acts on a link itself, not on the folder it points to.
        m_Target = Canonical(path);
    } else {
        const size_t slash = path.find_last_of('/');
        // "out" has the parent ".", "/out" has "/", and "a/out" has "a".
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::string realParent = Canonical(parent);
        struct stat pst
        {
        };
        if (realParent.empty() || ::stat(realParent.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode)) {
            error = "the folder " + parent + " does not exist, so the website " + site + " cannot be written there";
            return false;
        }
        m_Target = (realParent == "/" ? "" : realParent) + "/" + base;
    }
    if (m_Target.empty() || m_Target == "/") {
        error = "the website cannot replace " + site;
        return false;
    }
    const std::string db = databaseFile.empty() ? std::string() : Canonical(databaseFile);
    if (!db.empty() && db == m_Target) {
        error = site + " is the database file; choose a folder for the website";
        return false;
    }
    // The added slash makes this a test for whole path components: /srv/site does not match a
    // database in /srv/site2.
    if (!db.empty() && db.compare(0, m_Target.size() + 1, m_Target + "/") == 0) {
        error = "the folder " + site + " holds the database file; choose a folder of its own for the website";
        return false;
    }
    if (m_bExists) {
        if (!S_ISDIR(st.st_mode)) {
            error = site + " exists and is not a folder; nothing was written";
            return false;
        }
        bool readable = false;
        const bool empty = IsEmptyFolder(m_Target, readable);
        if (!readable) {
            error = "cannot read the folder " + site + ": " + std::strerror(errno);
            return false;
        }
        struct stat mst
        {
        };
        // lstat with S_ISREG: a link or a folder bearing the marker's name does not count.
        const bool ours = ::lstat((m_Target + "/" + marker).c_str(), &mst) == 0 && S_ISREG(mst.st_mode);
        if (!empty && !ours) {
            error = "the folder " + site +
                    " is not empty and is not a website written by this program, so it is left as it is and "
                    "nothing was written; choose a new or empty folder";
            return false;
        }
    }
    const size_t slash = m_Target.find_last_of('/');
    // For /srv/site this gives /srv/.site.new-XXXXXX. The same parent folder keeps both names on
    // one file system, which rename requires. mkdtemp fills in the X's in place.
    std::string templ = m_Target.substr(0, slash + 1) + "." + m_Target.substr(slash + 1) + ".new-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        error = "cannot create a folder beside " + site + ": " + std::strerror(errno);
        return false;
    }
    m_Temp = templ;
    // mkdtemp creates the folder with mode 0700, which would shut out a web server running as
    // another user. The umask can only be read by setting it, so it is put back at once; 022 gives
    // 0755.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(m_Temp.c_str(), 0777 & ~mask);
    m_Fd = ::open(m_Temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_Fd < 0) {
        error = "cannot open " + m_Temp + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Creates one level only; a folder must exist before Write is given a name inside it.
bool SiteFolder::MakeFolder(const std::string& name)
{
    if (m_Fd < 0 || !m_Error.empty())
        return false;
    if (::mkdirat(m_Fd, name.c_str(), 0777) != 0)
        return Fail("cannot create " + m_Temp + "/" + name, errno);
    return true;
}

bool SiteFolder::Write(const std::string& name, std::string_view data)
{
    if (m_Fd < 0 || !m_Error.empty())
        return false;
    // O_EXCL makes a second write to the same name an error instead of a silent overwrite. Empty
    // data still creates an empty file.
    const int fd = ::openat(m_Fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return Fail("cannot create " + m_Temp + "/" + name, errno);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // write may take less than asked: if 60 of 100 bytes go out, the loop continues with the
        // other 40.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return Fail("cannot write " + m_Temp + "/" + name, err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0)
        return Fail("cannot write " + m_Temp + "/" + name, errno);
    return true;
}

// The sync comes before the rename, so that the final name does not point to pages that have not
// reached the disk.
bool SiteFolder::Commit()
{
    if (m_Fd < 0 || !m_Error.empty())
        return false;
    // One sync of the file system for all pages: a sync per file would cost more than writing the site.
    if (::syncfs(m_Fd) != 0)
        return Fail("cannot sync " + m_Temp, errno);
    ::close(m_Fd);
    // Marks the descriptor as closed, so the destructor does not close it again and further writes
    // are refused.
    m_Fd = -1;
    if (!m_bExists) {
        if (::rename(m_Temp.c_str(), m_Target.c_str()) != 0)
            return Fail("cannot put the website in place at " + m_Target, errno);
        m_bCommitted = true;
    } else {
        // The new site and the old one change places in one step; the old one then lies under the temporary name.
        if (::renameat2(AT_FDCWD, m_Temp.c_str(), AT_FDCWD, m_Target.c_str(), RENAME_EXCHANGE) == 0) {
            m_bCommitted = true;
            if (!RemoveFolderTree(m_Temp))
                return Fail("the website is in place, but the old one could not be removed completely from " + m_Temp,
                            errno);
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without exchange: move the old site aside first, and back should the new one fail.
            std::string aside = m_Temp + ".old";
            if (::rename(m_Target.c_str(), aside.c_str()) != 0)
                return Fail("cannot move the old website at " + m_Target + " aside", errno);
            if (::rename(m_Temp.c_str(), m_Target.c_str()) != 0) {
                // Saved first, because moving the old site back may change errno.
                const int err = errno;
                ::rename(aside.c_str(), m_Target.c_str());
                return Fail("cannot put the website in place at " + m_Target, err);
            }
            m_bCommitted = true;
            if (!RemoveFolderTree(aside))
                return Fail("the website is in place, but the old one could not be removed completely from " + aside,
                            errno);
        } else {
            return Fail("cannot put the website in place at " + m_Target, errno);
        }
    }
    const size_t slash = m_Target.find_last_of('/');
    // The rename is an entry in the parent folder and came after the first sync, so that folder is
    // synced as well.
    SyncFolder(slash == 0 ? "/" : m_Target.substr(0, slash));
    return true;
}
