#pragma once

// The metadata file of a deployment server directory ("Meta.db"): one record per deployed conference, with its
// version and the MD5 digest of its archive, so that a viewer knows what to download and can check it.

#include "Serializable.h"

#include <string>
#include <vector>

// Why a metadata file could not be loaded.
enum class MetaLoadResult {
    Loaded,     // read completely
    Missing,    // there is no file at the path
    Unreadable, // it exists but is no regular file, cannot be opened or read, or is implausibly large
    Damaged,    // its content is not a metadata record of format version 1
};

// A Meta.db holds a handful of short records; anything near this size is not one, and is not read into memory.
constexpr size_t kMaxMetaFileSize = 16u * 1024u * 1024u;

// Reads a metadata file into `out`, refusing what is not a regular file or is larger than kMaxMetaFileSize (a
// server directory is outside input: a device or a pipe named Meta.db must not block or fill the memory).
MetaLoadResult ReadMetaFile(const std::string& path, std::string& out);

// One conference deployed on a server.
class ServerConferenceFileMD : public Serializable
{
public:
    ServerConferenceFileMD(const std::string& name, const std::string& shortName, int version,
                           const std::string& fileName, const std::vector<unsigned char>& md5);
    // Reads the record from the stream and stores the result in m_bOK.
    explicit ServerConferenceFileMD(std::istream& is);
    ServerConferenceFileMD(const ServerConferenceFileMD&) = default;
    ServerConferenceFileMD& operator=(const ServerConferenceFileMD&) = default;
    virtual ~ServerConferenceFileMD() = default;

    void SerializeValues(std::string& s) const override;
    // Fails unless all five values are read and the digest text is 32 characters long.
    bool DeserializeValues(std::istream& is) override;

    // Whether the record can be written so that it reads back (its digest has 16 bytes).
    bool IsWritable() const { return m_MD5.size() == 16; }

    std::string m_Name;               // conference name, UTF-8; records are matched by it
    std::string m_ShortName;          // UTF-8
    int m_Version = 0;                // 0 after the first deployment, +1 per redeployment
    std::string m_FileName;           // the archive's file name only (conf2011.zip), next to Meta.db
    std::vector<unsigned char> m_MD5; // digest of the archive, 16 bytes; written as upper-case hexadecimal
};

// The viewer's record of a conference it has downloaded. Written and read like a server record.
class LocalConferenceFileMD : public Serializable
{
public:
    LocalConferenceFileMD(const std::string& name, const std::string& shortName, int version);
    explicit LocalConferenceFileMD(std::istream& is);
    LocalConferenceFileMD(const LocalConferenceFileMD&) = default;
    LocalConferenceFileMD& operator=(const LocalConferenceFileMD&) = default;
    virtual ~LocalConferenceFileMD() = default;

    void SerializeValues(std::string& s) const override;
    bool DeserializeValues(std::istream& is) override;

    std::string m_Name;
    std::string m_ShortName;
    int m_Version = 0;
    std::string m_Text;  // kept for the viewer; empty at creation
    bool m_bFlag = true; // kept for the viewer; true at creation
};

namespace MetaDBDetail {
// Records whose class can tell whether it writes back readably; others always can.
template <typename T> bool IsWritable(const T& r)
{
    if constexpr (requires { r.IsWritable(); })
        return r.IsWritable();
    else
        return true;
}
} // namespace MetaDBDetail

// The metadata file: a format version (always 1) followed by a counted vector of records of class T.
template <typename T> class MetaDB : public Serializable
{
public:
    static constexpr int kFormatVersion = 1;

    MetaDB() = default;

    // Loads the file at `path`; m_bOK tells whether it was read, GetLoadResult() why not. A file that fails
    // leaves no records behind, so nothing half-read can be written back.
    explicit MetaDB(const std::string& path)
    {
        std::string data;
        m_LoadResult = ReadMetaFile(path, data);
        if (m_LoadResult == MetaLoadResult::Loaded) {
            MemoryInStream is(data);
            if (!DeserializeValues(is))
                m_LoadResult = MetaLoadResult::Damaged;
        }
        m_bOK = m_LoadResult == MetaLoadResult::Loaded;
        if (!m_bOK) {
            m_Records.clear();
            m_Version = kFormatVersion;
        }
    }
    virtual ~MetaDB() = default;

    void SerializeValues(std::string& s) const override
    {
        AddSerialization(s, m_Version);
        AddSerialization(s, static_cast<unsigned long>(m_Records.size()));
        for (const T& r : m_Records)
            r.Serialize(s);
    }

    bool DeserializeValues(std::istream& is) override
    {
        int version = 0;
        if (!DeserializeValue(is, version) || version != kFormatVersion)
            return false;
        m_Version = version;
        if (!DeserializeClassVector(is, m_Records))
            return false;
        // A record beyond the stated count would be dropped by the next write: the file is damaged.
        for (int c; (c = is.get()) != std::char_traits<char>::eof();)
            if (c == '"' || c == '<')
                return false;
        return true;
    }

    // Writes the file atomically. Refuses (false, the old file untouched) when a record could not be read back,
    // since one unreadable record would make the whole file, and every other conference in it, unreadable; and
    // when this object was loaded from a file that failed for any reason but being missing, since writing it
    // would drop every conference that file holds.
    bool SerializeFile(const std::string& path, std::string& why) const
    {
        if (m_LoadResult == MetaLoadResult::Unreadable || m_LoadResult == MetaLoadResult::Damaged) {
            why = "the metadata file did not load; it is not overwritten";
            return false;
        }
        for (const T& r : m_Records)
            if (!MetaDBDetail::IsWritable(r)) {
                why = "a conference record has no valid digest";
                return false;
            }
        return Serializable::SerializeFile(path, why);
    }
    bool SerializeFile(const std::string& path) const
    {
        std::string why;
        return SerializeFile(path, why);
    }

    MetaLoadResult GetLoadResult() const { return m_LoadResult; }

    int m_Version = kFormatVersion;
    std::vector<T> m_Records; // one per conference, in the order they were added

private:
    MetaLoadResult m_LoadResult = MetaLoadResult::Loaded;
};
