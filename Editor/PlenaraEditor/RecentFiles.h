#pragma once

// The databases the user opened or saved last, most recent first, kept in the editor's settings (QSettings,
// key "files/recent"). Paths are stored canonical and absolute, so one file reached by two names is listed once.

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

namespace RecentFiles {

inline constexpr int kMaxFiles = 8;

// The list as stored.
QStringList List();
// Puts `path` in front of the list, drops its older mention and cuts the list to kMaxFiles.
void Add(const QString& path);
void Remove(const QString& path);

// The list `list` with `path` added, as Add stores it.
QStringList Added(QStringList list, const QString& path);
// The form in which a path is stored: canonical when the file exists, otherwise clean and absolute.
QString StoredForm(const QString& path);

// Refills `menu` with one entry per recent file ("&1 /path/conf.db" ...) that calls `choose` with the path, or one
// disabled entry when the list is empty.
void FillMenu(QMenu* menu, const std::function<void(const QString&)>& choose);

} // namespace RecentFiles
