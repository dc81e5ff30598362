// Reading whole regular files within a bound, with the real cause of a failure.
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Takes a whole st_mode; the mask drops the permission bits.
const char* DescribeFileType(unsigned int mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "of an unknown kind";
    }
}

// Checks type and size on the open descriptor, then reads to the end into a local string that
// reaches `out` only on success. After a failure `out` is empty and `why` holds the reason.
FileReadResult ReadRegularFile(const std::string& path, std::string& out, size_t maxSize, std::string& why)
{
    out.clear();
    auto fail = [&](int fd, const std::string& reason) {
        if (fd >= 0)
            ::close(fd);
        why = reason;
        return FileReadResult::Unreadable;
    };
    // The message is built from `err` before `fail` closes the descriptor, since close may change
    // errno.
    auto failErrno = [&](int fd, int err) { return fail(fd, "cannot read the file " + path + ": " + std::strerror(err)); };
    // Non-blocking open, so that a FIFO given as the path fails below instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        // Only ENOENT counts as missing. Other failures, such as denied permission, are
        // Unreadable, which callers treat as a file that must not be overwritten.
        if (err == ENOENT) {
            why = "cannot read the file " + path + ": " + std::strerror(err);
            return FileReadResult::Missing;
        }
        return failErrno(-1, err);
    }
    struct stat st {};
    // Asking the descriptor and not the path means that the file checked is the one read, even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        return failErrno(fd, errno);
    if (S_ISDIR(st.st_mode))
        return fail(fd, path + " is a directory");
    if (!S_ISREG(st.st_mode))
        return fail(fd, path + " is not a regular file (" + DescribeFileType(st.st_mode) + ")");
    const std::string tooLarge = path + " is larger than " + std::to_string(maxSize) + " bytes";
    if (static_cast<unsigned long long>(st.st_size) > maxSize)
        return fail(fd, tooLarge);
    // Read straight into the string, sized as the file; a file that grows meanwhile is read on in pieces.
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < data.size()) {
        ssize_t r = ::read(fd, data.data() + got, data.size() - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return failErrno(fd, errno);
        }
        // The file shrank after fstat; the resize below drops the unread zeros.
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    data.resize(got);
    // This loop also reads files that report size 0 but have content, as many under /proc do.
    char buf[1 << 16];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return failErrno(fd, errno);
        }
        if (r == 0)
            break;
        // `data` never exceeds maxSize, so the subtraction cannot wrap, whereas a sum could
        // overflow with SIZE_MAX. With a limit of 100 and 90 bytes held, 10 more fit and 11 fail.
        if (static_cast<size_t>(r) > maxSize - data.size())
            return fail(fd, tooLarge);
        data.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    out.swap(data);
    why.clear();
    return FileReadResult::Read;
}

FileReadResult ReadRegularFile(const std::string& path, std::string& out, size_t maxSize)
{
    std::string why;
    return ReadRegularFile(path, out, maxSize, why);
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string& why)
{
    return ReadRegularFile(path, out, SIZE_MAX, why) == FileReadResult::Read;
}

bool ReadWholeFile(const std::string& path, std::string& out)
{
    return ReadRegularFile(path, out) == FileReadResult::Read;
}

bool MoveFileAside(const std::string& path, const std::string& suffix, std::string& movedTo, std::string& why)
{
    // With the suffix ".damaged" the names tried are .damaged, .damaged.2 and so on up to
    // .damaged.1000. Only EEXIST leads to the next one; another error ends the search.
    for (int n = 1; n <= 1000; ++n) {
        movedTo = path + suffix;
        if (n > 1)
            movedTo.append(1, '.').append(std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, movedTo.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        int err = errno;
        if (err == EINVAL || err == ENOSYS) {
            // No exclusive rename here: a new link never replaces a name either.
            if (::link(path.c_str(), movedTo.c_str()) == 0) {
                // Both names now refer to the same file, so removing the old one completes the
                // move. If that fails, the new link is taken away again and the file stays at
                // `path`.
                if (::unlink(path.c_str()) == 0)
                    return true;
                err = errno;
                ::unlink(movedTo.c_str());
            } else {
                // An EEXIST from link goes on to the next number, just like one from the rename.
                err = errno;
            }
        }
        if (err != EEXIST) {
            why = "cannot move " + path + " aside to " + movedTo + ": " + std::strerror(err);
            movedTo.clear();
            return false;
        }
    }
    why = "cannot move " + path + " aside: every name is taken";
    movedTo.clear();
    return false;
}

namespace {
// Must be a power of two, because the rounding mask in FileBuffer::Read relies on it.
constexpr size_t kHugePage = 2u << 20;
} // namespace

FileBuffer::~FileBuffer()
{
    if (m_Map)
        ::munmap(m_Map, m_MapSize);
}

// Drops the previous content first, so pointers into it become invalid. A large regular file goes
// into an anonymous mapping, anything else into m_Fallback. A null m_Map marks the second case for
// ReleaseBefore and the destructor.
FileReadResult FileBuffer::Read(const std::string& path, std::string& why, size_t maxSize)
{
    if (m_Map) {
        ::munmap(m_Map, m_MapSize);
        m_Map = nullptr;
    }
    m_Fallback.clear();
    m_Data = nullptr;
    m_Size = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // Small, empty, unusual or growing files are read the ordinary way.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 1 << 16 ||
        static_cast<unsigned long long>(st.st_size) > maxSize) {
        if (fd >= 0)
            ::close(fd);
        // Opens the path afresh, so this call also supplies the result and the reason when the
        // open above failed.
        FileReadResult r = ReadRegularFile(path, m_Fallback, maxSize, why);
        m_Data = m_Fallback.data();
        m_Size = m_Fallback.size();
        return r;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // Aligned to a huge page, so that the kernel can back it with huge pages: one fault per 2 MiB instead of
    // one per 4 KiB.
    m_MapSize = size + kHugePage;
    void* map = ::mmap(nullptr, m_MapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
        int err = errno;
        ::close(fd);
        m_MapSize = 0;
        why = "cannot read the file " + path + ": " + std::strerror(err);
        return FileReadResult::Unreadable;
    }
    m_Map = static_cast<char*>(map);
    // Rounds up to a multiple of 2 MiB: a mapping at 0x300000 gives 0x400000. Less than kHugePage
    // is skipped, which the extra space in m_MapSize covers.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_Map) + kHugePage - 1) & ~(kHugePage - 1);
    m_Data = reinterpret_cast<char*>(aligned);
    ::madvise(m_Data, size, MADV_HUGEPAGE);
    size_t got = 0;
    while (got < size) {
        ssize_t r = ::read(fd, m_Data + got, size - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            int err = errno;
            ::close(fd);
            why = "cannot read the file " + path + ": " + std::strerror(err);
            // m_Size is still 0, so the buffer counts as empty; the next Read or the destructor
            // frees the mapping.
            return FileReadResult::Unreadable;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    // All the expected bytes may have been read while the file grew, and one more byte shows that.
    char probe;
    ssize_t more = ::read(fd, &probe, 1);
    ::close(fd);
    if (more > 0) {
        // It grew while being read: read it again the ordinary way, which bounds the growth.
        ::munmap(m_Map, m_MapSize);
        m_Map = nullptr;
        FileReadResult r = ReadRegularFile(path, m_Fallback, maxSize, why);
        m_Data = m_Fallback.data();
        m_Size = m_Fallback.size();
        return r;
    }
    // Uses the bytes really read, which are fewer than `size` if the file shrank.
    m_Size = got;
    m_Released = m_Data;
    why.clear();
    return FileReadResult::Read;
}

// Gives the pages before `p` back to the kernel. They read as zeros afterwards, so the caller must
// be done with everything before `p`. Calls with a pointer at or behind the last release do
// nothing.
void FileBuffer::ReleaseBefore(const char* p)
{
    if (!m_Map || p <= m_Released)
        return;
    // Rounds down to a 4096-byte boundary so that the page holding `p` survives. For a first call
    // with `p` 10000 bytes into the data, 8192 bytes are released.
    const uintptr_t upTo = reinterpret_cast<uintptr_t>(p) & ~static_cast<uintptr_t>(4095);
    if (upTo > reinterpret_cast<uintptr_t>(m_Released)) {
        ::madvise(m_Released, upTo - reinterpret_cast<uintptr_t>(m_Released), MADV_DONTNEED);
        m_Released = reinterpret_cast<char*>(upTo);
    }
}
