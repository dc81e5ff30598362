/*
 * Decides whether an output path would land on one of the inputs, and tells the user when it does.
 * RefuseInputAsOutput leaves the decision to InputAt, which compares file identity first and
 * canonical paths second; nothing is written or opened here.
 */
#include "OutputCheck.h"

#include "Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The canonical path of a file, or of the folder it would be in with its name for one that does not exist.
QString CanonicalPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // Only the folder must exist: for a missing a.txt given as /data/x/../a.txt, with folder
    // /data/x present, the result is /data/a.txt.
    const QString dir = info.absoluteDir().canonicalPath();
    return dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : dir + QLatin1Char('/') + info.fileName();
}

} // namespace

QString InputAt(const QString& path, const QStringList& inputs)
{
    struct stat o {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &o) == 0;
    const QString canonical = CanonicalPath(path);
    for (const QString& in : inputs) {
        if (in.isEmpty())
            continue;
        struct stat i {};
        // Identity counts only if both stat calls succeed; otherwise the path comparison alone
        // decides.
        if ((exists && ::stat(QFile::encodeName(in).constData(), &i) == 0 && i.st_dev == o.st_dev &&
             i.st_ino == o.st_ino) ||
            CanonicalPath(in) == canonical)
            return in;
    }
    return QString();
}

bool RefuseInputAsOutput(QWidget* parent, Prompts& prompts, const QString& text, const QString& path,
                         const QStringList& inputs)
{
    const QString in = InputAt(path, inputs);
    if (in.isEmpty())
        return false;
    prompts.Critical(parent, text, QString(),
                     QStringLiteral("%1 is the input file %2; writing it would destroy what is read. Choose another "
                                    "output file.")
                         .arg(path, in));
    return true;
}
