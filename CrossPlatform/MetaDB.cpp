#include "MetaDB.h"

#include "MD5.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

MetaLoadResult ReadMetaFile(const std::string& path, std::string& out)
{
    out.clear();
    // O_NONBLOCK: opening a pipe must not wait for a writer; a regular file ignores it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? MetaLoadResult::Missing : MetaLoadResult::Unreadable;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > kMaxMetaFileSize) {
        ::close(fd);
        return MetaLoadResult::Unreadable;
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
            return MetaLoadResult::Unreadable;
        }
        if (r == 0)
            break;
        // The file may grow while it is read; the bound holds for what is read, not only for what stat said.
        if (data.size() + static_cast<size_t>(r) > kMaxMetaFileSize) {
            ::close(fd);
            return MetaLoadResult::Unreadable;
        }
        data.append(buf, static_cast<size_t>(r));
    }
    ::close(fd);
    out.swap(data);
    return MetaLoadResult::Loaded;
}

// ---- ServerConferenceFileMD

ServerConferenceFileMD::ServerConferenceFileMD(const std::string& name, const std::string& shortName, int version,
                                               const std::string& fileName, const std::vector<unsigned char>& md5)
    : m_Name(name), m_ShortName(shortName), m_Version(version), m_FileName(fileName), m_MD5(md5)
{
}

ServerConferenceFileMD::ServerConferenceFileMD(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void ServerConferenceFileMD::SerializeValues(std::string& s) const
{
    AddSerialization(s, m_Name);
    AddSerialization(s, m_ShortName);
    AddSerialization(s, m_Version);
    AddSerialization(s, m_FileName);
    AddSerialization(s, MD5::ToHexString(m_MD5));
}

bool ServerConferenceFileMD::DeserializeValues(std::istream& is)
{
    std::string digest;
    if (!(DeserializeValue(is, m_Name) && DeserializeValue(is, m_ShortName) && DeserializeValue(is, m_Version) &&
          DeserializeValue(is, m_FileName) && DeserializeValue(is, digest)))
        return false;
    // Any case is accepted; only the length decides (a text that is not 32 characters gives no digest).
    m_MD5 = MD5::ToHash(digest);
    return !m_MD5.empty();
}

// ---- LocalConferenceFileMD

LocalConferenceFileMD::LocalConferenceFileMD(const std::string& name, const std::string& shortName, int version)
    : m_Name(name), m_ShortName(shortName), m_Version(version)
{
}

LocalConferenceFileMD::LocalConferenceFileMD(std::istream& is)
{
    m_bOK = DeserializeValues(is);
}

void LocalConferenceFileMD::SerializeValues(std::string& s) const
{
    AddSerialization(s, m_Name);
    AddSerialization(s, m_ShortName);
    AddSerialization(s, m_Version);
    AddSerialization(s, m_Text);
    AddSerialization(s, m_bFlag);
}

bool LocalConferenceFileMD::DeserializeValues(std::istream& is)
{
    return DeserializeValue(is, m_Name) && DeserializeValue(is, m_ShortName) && DeserializeValue(is, m_Version) &&
           DeserializeValue(is, m_Text) && DeserializeValue(is, m_bFlag);
}
