#pragma once

// Whole-file reading and writing for the tests, which compare saved files byte for byte.

#include "ConferenceDB.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fstream>
#include <iterator>
#include <string>

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file's content with `data`.
inline void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string ReadFile(const QString& path)
{
    return ReadAll(path.toStdString());
}

inline void WriteFile(const QString& path, const std::string& bytes)
{
    WriteAll(path.toStdString(), bytes);
}

// The same for Qt's bytes; WriteBytes tells whether everything was written.
inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The bytes of a new, empty database file.
inline std::string EmptyDatabase()
{
    ConferenceDB db;
    std::string s;
    db.Serialize(s);
    return s;
}
