/*
 * Ties an open descriptor to the size and modification time read from it. Open, move assignment
 * and the destructor all go through Close, so an object holds at most one descriptor, and after a
 * failed Open it holds none.
 */
#include "Server/SourceFile.h"

#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SourceFile::~SourceFile()
{
    Close();
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : m_Path(std::move(other.m_Path)), m_Fd(other.m_Fd), m_Size(other.m_Size), m_Time(other.m_Time)
{
    // Otherwise both destructors would close the same descriptor.
    other.m_Fd = -1;
}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept
{
    // Without this test a self-move would close its own descriptor.
    if (this != &other) {
        Close();
        m_Path = std::move(other.m_Path);
        m_Fd = other.m_Fd;
        m_Size = other.m_Size;
        m_Time = other.m_Time;
        other.m_Fd = -1;
    }
    return *this;
}

void SourceFile::Close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
}

bool SourceFile::Open(const QString& path, QString& why)
{
    Close();
    m_Path = path;
    const QByteArray local = path.toUtf8();
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal before its type is
    // refused below.
    int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // O_NOFOLLOW reports a link as ELOOP; say what it is rather than "too many levels of links".
        struct stat ls
        {
        };
        // ELOOP can also come from a loop among the parent directories, so lstat confirms the
        // link.
        if (err == ELOOP && ::lstat(local.constData(), &ls) == 0 && S_ISLNK(ls.st_mode))
            why = QStringLiteral("%1 is a symbolic link; only regular files are packed").arg(path);
        else
            why = QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        why = QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        why = QStringLiteral("%1 is %2; only regular files are packed")
                  .arg(path, QString::fromLatin1(DescribeFileType(st.st_mode)));
        return false;
    }
    // The object takes over the descriptor only here; the returns above close it themselves.
    m_Fd = fd;
    m_Size = static_cast<qint64>(st.st_size);
    m_Time = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec));
    return true;
}
