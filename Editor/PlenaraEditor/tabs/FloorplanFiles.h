#pragma once

// Floorplan images lie as plain files next to the database file; the database stores only their names.

#include <QString>

#include <string>

// The canonical path of the directory holding `dbFile`; empty without a file name or when the directory is gone.
QString DatabaseDirectory(const QString& dbFile);

// The image's path in the database directory of `dbFile`; empty when there is no directory or `imageFile` (UTF-8,
// from the database) is not a plain file name, so that a hostile name is never copied, shown or deleted.
QString FloorplanImagePath(const QString& dbFile, const std::string& imageFile);
