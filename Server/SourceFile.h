#pragma once

// A file to be packed into a public archive, opened so that only a regular file is ever read: the last path
// component is not followed when it is a symbolic link, a FIFO cannot block the open, and the descriptor's own
// type and size decide, so that what is checked is what is read.

#include <QDateTime>
#include <QString>

class SourceFile
{
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&& other) noexcept;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens `path`; false with `why` naming the file and the cause ("/d/plan.jpg is a symbolic link").
    bool Open(const QString& path, QString& why);

    const QString& Path() const { return m_Path; }
    int Fd() const { return m_Fd; }
    // The size when opened; packing reads no more than this, so a file that grows cannot fill the disk.
    qint64 Size() const { return m_Size; }
    QDateTime ModificationTime() const { return m_Time; }

private:
    void Close();

    QString m_Path;
    int m_Fd = -1;
    qint64 m_Size = 0;
    QDateTime m_Time;
};
