#pragma once

// Conference databases on disk with their floorplan images, as a deployment finds them, for the deployment tests
// of the editor and of the command-line tool.

#include "Building.h"
#include "ConferenceDB.h"
#include "MD5.h"
#include "MetaDB.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace deployfixture {

// Bytes that deflate cannot shrink much, different for every seed (floorplan images are compressed already).
inline QByteArray NoiseBytes(int size, uint32_t seed)
{
    QByteArray b(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return b;
}

inline bool WriteBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Saves a conference named `name` to `path` whose one building has a floor per name in `floorplans`.
inline bool WriteConference(const QString& path, const std::string& name, const std::vector<std::string>& floorplans)
{
    ConferenceDB db;
    db.m_Name = name;
    db.m_ShortName = name.substr(0, 4);
    std::vector<Floorplan> plans;
    for (size_t i = 0; i < floorplans.size(); ++i)
        plans.emplace_back("Floor " + std::to_string(i), floorplans[i], 1.0f);
    Building b("Main hall", {48.1, 11.5}, plans);
    db.m_Buildings.AddEntry(b);
    return db.SerializeFile(path.toStdString());
}

// The records of a server's Meta.db; empty when it does not read.
inline std::vector<ServerConferenceFileMD> Records(const QString& serverDir)
{
    MetaDB<ServerConferenceFileMD> meta((serverDir + "/Meta.db").toStdString());
    return meta.m_bOK ? meta.m_Records : std::vector<ServerConferenceFileMD>();
}

inline std::vector<unsigned char> Digest(const QString& path)
{
    return MD5::ComputeMD5(path.toStdString(), 0);
}

// The file names in a directory, sorted, hidden ones included (a leftover temporary file must show).
inline QStringList Listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace deployfixture
