#pragma once

// Deployment to a server directory without any widget, shared by the window's Deploy command and the command-line
// tool: packing the archive, recording the conference in the directory's Meta.db, and checking a server.
//
// A server directory holds one archive per conference (<base name of the database file>.zip: the logo, then
// "Conference.db", then the floorplan images) and Meta.db with one record per conference: name, short name,
// version (0 when first deployed, +1 on every redeployment), archive name and the archive's MD5 digest.
//
// What a public server can rely on:
//  - only regular files are packed (never what a symbolic link, FIFO or device stands for), each read through the
//    descriptor that was checked, and stored as a plain file entry of mode 0644 under a name no other entry has,
//    also when case is ignored;
//  - one deployment at a time per directory (see Server/ServerDirectory.h), which re-reads Meta.db under its lock;
//  - all or nothing: the archive and Meta.db are written under temporary names, checked to be replaceable, and
//    renamed into place one after the other; when the second rename fails the previous archive is put back.

#include "MetaDB.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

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
// the source's bytes and modification time, as a regular file of mode 0644. A source that is not a regular file
// (a link, FIFO, device, directory) fails the archive before anything is written. `target` is replaced only when
// the whole archive has been written and synced; on any failure, or when `progress` cancels, it is left as it was.
// Returns true on success; otherwise `why` (when given) names the cause.
bool Compress(const DeployFileList& files, const QString& target, const DeployProgress& progress = {},
              QString* why = nullptr);

// The archive name of a database file: its file name up to the first dot, plus ".zip" (conf.final.db: conf.zip).
QString ArchiveNameFor(const QString& dbFile);

// "<dir>/Meta.db".
QString MetaPathFor(const QString& serverDir);

// The archive's files: the logo as "logo.png" when `logoFile` is not empty, the database file as "Conference.db",
// then each support file of `db` found in the database file's directory, under its own name. Support file names
// that are not plain file names are left out, as are missing files; `skipped` (when given) receives each of them
// with the reason ("gone.jpg (missing)").
DeployFileList DeploymentFiles(const ConferenceDB& db, const QString& dbFile, const QString& logoFile,
                               QStringList* skipped = nullptr);

enum class DeployStatus {
    NewServer,        // Meta.db was created with this one conference
    Added,            // a record was added to an existing Meta.db
    Updated,          // the conference's record was raised to `version`
    Cancelled,        // packing was cancelled; nothing was written
    MetaUnreadable,   // Meta.db exists but cannot be read, or its record cannot be raised; nothing was written
    ServerDirInvalid, // no server directory, or not a directory; nothing was written
    SourceRefused,    // a file to pack is not a regular file, or two entries would share a name; nothing was written
    ArchiveTaken,     // Meta.db records the archive name for another conference; nothing was written
    ArchiveFailed,    // the archive could not be written; the server directory is as it was
    MetaWriteFailed,  // Meta.db could not be written; the server directory is as it was
};

struct DeployResult
{
    DeployStatus status = DeployStatus::ArchiveFailed;
    int version = 0;     // the conference's version after a successful deployment
    QString archivePath; // the archive written (or that would have been)
    QString serverDir;
    QString digest;      // the new archive's MD5 digest in hexadecimal, after a success
    QString detail;      // for failures: the file concerned and the cause
    QStringList skipped; // support files left out, each with the reason
    QString takenBy;     // ArchiveTaken: the conference whose archive name it is

    bool Succeeded() const
    {
        return status == DeployStatus::NewServer || status == DeployStatus::Added || status == DeployStatus::Updated;
    }
    // The message the user sees: the result, or what failed; empty for a cancel.
    QString Message() const;
    // For failures: which file is concerned, the cause, and what became of the server directory.
    QString Detail() const { return detail; }
    // For a success: the server directory, the archive, the version and its MD5 digest, one per line.
    QString Summary() const;
};

// Checks what can be checked before any question is asked: the server directory and its Meta.db. False with
// `failure` filled (MetaUnreadable or ServerDirInvalid) when a deployment into `serverDir` cannot succeed.
bool PrecheckServer(const QString& serverDir, DeployResult& failure);

// Deploys the database file `dbFile` into `serverDir`: packs DeploymentFiles() into the archive, then adds or
// updates the conference's record in Meta.db, matched by the exact conference name. The file is read once, under
// the lock that in-place saves of it hold (waiting a few seconds for one to end), and those bytes must load: they
// are what is packed as "Conference.db", and the name, short name and floorplans come from them, not from `db`
// (the caller's loaded copy, which a save may have overtaken). The record of a redeployed conference names the
// archive just written, with its digest, even when the database file was renamed since the last deployment.
// `archiveName` (a plain name, ".zip" added when missing) replaces the one derived from the database file.
// Refused with nothing written: an archive or Meta.db that would be the database or the logo, floorplans whose
// names differ only in case, a Meta.db whose count disagrees with its records.
DeployResult Deploy(const ConferenceDB& db, const QString& dbFile, const QString& logoFile, const QString& serverDir,
                    const DeployProgress& progress = {}, const QString& archiveName = QString());

// One conference of a server as checked by VerifyServer.
struct VerifyEntry
{
    bool ok = false;
    QString line; // "OK <archive> version <n>", or what is wrong
};

struct VerifyReport
{
    MetaLoadResult load = MetaLoadResult::Missing;
    QString why;                      // when Meta.db did not load: the cause
    std::vector<VerifyEntry> entries; // one per record, in Meta.db order

    bool AllOK() const;
};

// Reads the server's Meta.db and checks each record's archive: that it exists beside Meta.db under a plain file
// name and that its MD5 digest is the recorded one.
VerifyReport VerifyServer(const QString& serverDir);
