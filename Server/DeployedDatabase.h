#pragma once

// The database a server directory holds for a conference: read back from the archive its Meta.db record names,
// so that a new deployment can say what changes since then.

#include <QString>

#include <memory>
#include <string>

class ConferenceDB;

struct DeployedDatabase
{
    std::unique_ptr<ConferenceDB> db; // null when there is none to compare with (then `why` says why, if not empty)
    int version = -1;                 // the version Meta.db records; -1 when the conference was never deployed here
    QString archivePath;
    QString why; // empty when the conference was simply never deployed here
};

// Meta.db is matched by the exact conference name, as a deployment does. Reads only a regular Meta.db and an archive
// under a plain file name beside it; the database entry must load and validate.
DeployedDatabase ReadDeployedDatabase(const QString& serverDir, const std::string& conferenceName);
