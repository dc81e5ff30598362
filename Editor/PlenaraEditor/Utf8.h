#pragma once

// The model keeps text as UTF-8 byte strings; widgets speak QString. Every crossing goes through these two.

#include <QByteArray>
#include <QString>

#include <string>

inline QString FromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string ToUtf8(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
