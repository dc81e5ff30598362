#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0)
            return false;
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

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view data, int* error)
{
    int cause = 0;
    auto fail = [&](int why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.empty() || path.back() == '/')
        return fail(EISDIR);

    std::string tmpl = path + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return fail(errno);

    // mkstemp creates the file private to the owner; give it the target's mode, or the usual mode of a new file.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            ::unlink(name.data());
            return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        }
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    errno = 0;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    if (!ok)
        cause = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (ok && ::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        // A write that stored nothing and set no errno: the device took no more bytes.
        return fail(cause ? cause : ENOSPC);
    }
    // Make the rename itself durable; a failure here does not undo a completed replacement.
    int dfd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

FileReadResult ReadRegularFile(const std::string& path, std::string& out, size_t maxSize)
{
    out.clear();
    // Non-blocking open, so that a FIFO given as the path fails below instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Unreadable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > maxSize) {
        ::close(fd);
        return FileReadResult::Unreadable;
    }
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return FileReadResult::Unreadable;
        }
        if (r == 0)
            break;
        if (static_cast<size_t>(r) > maxSize - data.size()) {
            ::close(fd);
            return FileReadResult::Unreadable;
        }
        data.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    out.swap(data);
    return FileReadResult::Read;
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    return ReadRegularFile(path, out) == FileReadResult::Read;
}
