/*
 * Finds a conference's record in the server directory's Meta.db and loads the database from the
 * archive it names. The result fills step by step: version, archive path, then database, and a
 * failing step returns what is known so far. An empty `why` without a database means that Meta.db
 * is missing or has no such conference.
 */
#include "Server/DeployedDatabase.h"

#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "MetaDB.h"
#include "PlainFileName.h"

#include <QFileInfo>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// The archive's database entry, as a deployment writes it.
const QString kDatabaseEntry = QStringLiteral("Conference.db");
// Far above any conference; an archive claiming more is not read into memory.
constexpr qint64 kMaxDatabaseBytes = qint64(1) << 30;

} // namespace

DeployedDatabase ReadDeployedDatabase(const QString& serverDir, const std::string& conferenceName)
{
    DeployedDatabase out;
    const MetaDB<ServerConferenceFileMD> meta((serverDir + QStringLiteral("/Meta.db")).toUtf8().toStdString());
    if (!meta.m_bOK) {
        if (meta.GetLoadResult() != MetaLoadResult::Missing)
            out.why = QStringLiteral("Meta.db of %1 cannot be read.").arg(serverDir);
        return out;
    }
    const ServerConferenceFileMD* record = nullptr;
    // Without a break, the last of several records with the same name wins. The pointer stays
    // valid because `meta` outlives its use.
    for (const ServerConferenceFileMD& r : meta.m_Records)
        if (r.m_Name == conferenceName)
            record = &r;
    if (!record)
        return out;
    out.version = record->m_Version;
    if (!IsPlainFileName(record->m_FileName)) {
        out.why = QStringLiteral("Meta.db names no usable archive for this conference.");
        return out;
    }
    out.archivePath = serverDir + QLatin1Char('/') + QString::fromUtf8(record->m_FileName);
    // isFile() follows links, so a link to a regular file needs the second test to be refused.
    if (!QFileInfo(out.archivePath).isFile() || QFileInfo(out.archivePath).isSymLink()) {
        out.why = QStringLiteral("The archive %1 is missing.").arg(out.archivePath);
        return out;
    }
    QuaZip zip(out.archivePath);
    QByteArray bytes;
    bool read = false;
    if (zip.open(QuaZip::mdUnzip) && zip.setCurrentFile(kDatabaseEntry, QuaZip::csInsensitive)) {
        QuaZipFile entry(&zip);
        if (entry.open(QIODevice::ReadOnly) && entry.usize() >= 0 && entry.usize() <= kMaxDatabaseBytes) {
            // The entry's stated size is only a claim; asking for one byte above the limit lets
            // the next line notice an entry that is longer.
            bytes = entry.read(kMaxDatabaseBytes + 1);
            read = bytes.size() <= kMaxDatabaseBytes && entry.atEnd();
            entry.close();
            read = read && entry.getZipError() == UNZ_OK; // the CRC is checked on close
        }
    }
    if (read)
        out.db = LoadSnapshot(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // Covers a failed read and bytes that LoadSnapshot did not accept; version and path stay set.
    if (!out.db)
        out.why = QStringLiteral("The database in %1 cannot be read.").arg(out.archivePath);
    return out;
}
