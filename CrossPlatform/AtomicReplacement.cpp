// A temporary file beside the target that a caller writes through its descriptor (an archive library that wants
// a file handle) and that replaces the target only on Commit.
#include "AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string DirectoryOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

AtomicReplacement::AtomicReplacement(const std::string& path) : m_Path(path)
{
    if (path.empty() || path.back() == '/')
        return;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return;
    std::string tmpl = path + ".tmpXXXXXX";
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
    // mkstemp creates the file private to the owner; give it the target's mode, or the usual mode of a new file.
    struct stat st {};
    mode_t mode;
    if (::stat(m_Path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            Discard();
            return false;
        }
        mode = st.st_mode & 07777;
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

