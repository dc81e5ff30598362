#pragma once

// Deployment to a server directory without any widget, shared by the window's Deploy command and the command-line
// tool: packing the archive, recording the conference in the directory's Meta.db, and checking a server.
//
// A server directory holds one archive per conference (<base name of the database file>.zip: the logo, then
// "Conference.db", then the floorplan images) and Meta.db with one record per conference: name, short name,
// version (0 when first deployed, +1 on every redeployment), archive name and the archive's MD5 digest.
//
// Nothing here replaces a file in place: the archive and Meta.db are written under temporary names and renamed over
// the old ones only when complete, so a viewer downloading from the directory never finds a half-written file.

#include "MetaDB.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class ConferenceDB;

// The files of an archive: each source on disk with its entry name, in archive order.
using DeployFileList = std::vector<std::pair<QFileInfo, QString>>;

// Called while packing with the bytes packed so far and the total; returning false cancels the packing.
using DeployProgress = std::function<bool(qint64 done, qint64 total)>;

using ServerMetaDB = MetaDB<ServerConferenceFileMD>;

// Writes the archive `target`: comment "PlenaraDatabase", then per file one deflated entry (default level) with
// the source's bytes, modification time and permissions. `target` is replaced only when the whole archive has been
// written and synced; on any failure, or when `progress` cancels, it is left as it was. Returns true on success.
bool Compress(const DeployFileList& files, const QString& target, const DeployProgress& progress = {});

// The archive name of a database file: its file name up to the first dot, plus ".zip" (conf.final.db: conf.zip).
QString ArchiveNameFor(const QString& dbFile);

// "<dir>/Meta.db".
QString MetaPathFor(const QString& serverDir);

// How the server's Meta.db reads; Missing means a new server. Asked before anything else is asked or written, so
// that a damaged Meta.db stops a deployment before it starts.
MetaLoadResult ProbeServerMeta(const QString& serverDir);

// The archive's files: the logo as "logo.png" when `logoFile` is not empty, the database file as "Conference.db",
// then each support file of `db` that exists in the database file's directory, under its own name. Support file
// names that are not plain file names are left out, as are missing files.
DeployFileList DeploymentFiles(const ConferenceDB& db, const QString& dbFile, const QString& logoFile);

enum class DeployStatus {
    NewServer,       // Meta.db was created with this one conference
    Added,           // a record was added to an existing Meta.db
    Updated,         // the conference's record was raised to `version`
    Cancelled,       // packing was cancelled; nothing was written
    MetaUnreadable,  // Meta.db exists but cannot be read; nothing was written
    ArchiveFailed,   // the archive could not be written; Meta.db and any older archive are untouched
    MetaWriteFailed, // Meta.db could not be written; the new archive is in place
};

struct DeployResult
{
    DeployStatus status = DeployStatus::ArchiveFailed;
    int version = 0;     // the conference's version after a successful deployment
    QString archivePath; // the archive written (or that would have been)

    bool Succeeded() const
    {
        return status == DeployStatus::NewServer || status == DeployStatus::Added || status == DeployStatus::Updated;
    }
    // The message the user sees: the result, or what failed; empty for a cancel.
    QString Message() const;
    // For failures: a second line saying which file is concerned.
    QString Detail() const;
};

// Deploys the database file `dbFile` (whose loaded content is `db`) into `serverDir`: packs DeploymentFiles() into
// the archive, then adds or updates the conference's record in Meta.db, matched by the exact conference name.
// The record of a redeployed conference names the archive just written, with its digest, even when the database
// file was renamed since the last deployment. Meta.db is read before anything is written; one that exists but
// cannot be read stops the deployment. `db` is read only before packing begins (the progress may run the event loop).
DeployResult Deploy(const ConferenceDB& db, const QString& dbFile, const QString& logoFile, const QString& serverDir,
                    const DeployProgress& progress = {});

// One conference of a server as checked by VerifyServer.
struct VerifyEntry
{
    bool ok = false;
    QString line; // "OK <archive> version <n>", or what is wrong
};

struct VerifyReport
{
    MetaLoadResult load = MetaLoadResult::Missing;
    std::vector<VerifyEntry> entries; // one per record, in Meta.db order

    bool AllOK() const;
};

// Reads the server's Meta.db and checks each record's archive: that it exists beside Meta.db under a plain file
// name and that its MD5 digest is the recorded one.
VerifyReport VerifyServer(const QString& serverDir);
