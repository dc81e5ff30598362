/*
 * Keeps the recent list only in the settings: a change reads the stored list, edits a copy and
 * writes it back. Paths are compared as plain strings, which works because additions pass through
 * StoredForm first.
 */
#include "RecentFiles.h"

#include "EditorSettings.h"
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {
const QString kKey = EditorSettings::Keys::RecentFiles();

void Store(const QStringList& list)
{
    EditorSettings::Store().setValue(kKey, list);
}
} // namespace

namespace RecentFiles {

QStringList List()
{
    QStringList list = EditorSettings::Store().value(kKey).toStringList();
    // A hand-edited settings file may hold more, or empty entries.
    list.removeAll(QString());
    if (list.size() > kMaxFiles)
        list = list.mid(0, kMaxFiles);
    return list;
}

QString StoredForm(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QStringList Added(QStringList list, const QString& path)
{
    const QString stored = StoredForm(path);
    // Removing before prepending turns a repeated add into a move to the front, so a full list of
    // 8 loses no entry.
    list.removeAll(stored);
    list.prepend(stored);
    if (list.size() > kMaxFiles)
        list = list.mid(0, kMaxFiles);
    return list;
}

void Add(const QString& path)
{
    Store(Added(List(), path));
}

void Remove(const QString& path)
{
    QStringList list = List();
    // Both removals must run, hence the sum rather than a short-circuiting "or": the canonical
    // form of a stored path can change once its file is gone or a link is redirected.
    if (list.removeAll(path) + list.removeAll(StoredForm(path)) > 0)
        Store(list);
}

void FillMenu(QMenu* menu, const std::function<void(const QString&)>& choose)
{
    menu->clear();
    const QStringList list = List();
    if (list.isEmpty()) {
        menu->addAction(QStringLiteral("No recent files"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < list.size(); ++i) {
        const QString path = list.at(i);
        QString shown = QDir::toNativeSeparators(path);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The path goes in last, so a "%1" inside it is not taken for a placeholder.
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        QObject::connect(action, &QAction::triggered, menu, [choose, path] { choose(path); });
    }
}

} // namespace RecentFiles
