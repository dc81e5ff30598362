/*
 * Converts server and local conference records to text and back, and reads the raw file that holds
 * them. A record built from a stream takes its fields in exactly the order its SerializeValues
 * wrote them and keeps the outcome in m_bOK, so the two functions of a class must change together.
 * MetaDB calls ReadMetaFile first and parses records only when that gives Loaded.
 */
#include "MetaDB.h"

#include "AtomicFile.h"
#include "MD5.h"

MetaLoadResult ReadMetaFile(const std::string& path, std::string& out)
{
    switch (ReadRegularFile(path, out, kMaxMetaFileSize)) {
    case FileReadResult::Read: return MetaLoadResult::Loaded;
    case FileReadResult::Missing: return MetaLoadResult::Missing;
    // A file over the size limit ends up here too, and MetaDB then refuses to write over it, while
    // Missing leaves writing allowed.
    default: return MetaLoadResult::Unreadable;
    }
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
    // Digest bytes that are not 16 would give a text that fails to read back, hence the IsWritable
    // check before saving.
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
