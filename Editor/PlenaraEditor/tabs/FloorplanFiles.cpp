#include "tabs/FloorplanFiles.h"

#include "FileNames.h"
#include "Utf8.h"

#include <QFileInfo>

QString DatabaseDirectory(const QString& dbFile)
{
    if (dbFile.isEmpty())
        return QString();
    // The directory, not the file: it exists even before the first save has written the file.
    return QFileInfo(QFileInfo(dbFile).absolutePath()).canonicalFilePath();
}

QString FloorplanImagePath(const QString& dbFile, const std::string& imageFile)
{
    const QString dir = DatabaseDirectory(dbFile);
    if (dir.isEmpty() || !IsPlainFileName(imageFile))
        return QString();
    return dir + QLatin1Char('/') + FromUtf8(imageFile);
}
