/*
 * Saves and restores a window's layout through the settings, both directions using the same keys
 * so that each stored value is found again.
 */
#include "WindowState.h"

#include "EditorSettings.h"

#include <QSplitter>
#include <QWidget>

namespace {
// The key rests on the object name alone, so names must differ within a window and stay the same
// between runs.
QString SplitterKey(const QSplitter* splitter)
{
    return EditorSettings::Keys::Splitter(splitter->objectName());
}
} // namespace

void StoreWindowState(const QWidget* window)
{
    QSettings settings = EditorSettings::Store();
    settings.setValue(EditorSettings::Keys::WindowGeometry(), window->saveGeometry());
    // Splitters are found by name, so a tab that gains one is remembered without further code.
    for (const QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            settings.setValue(SplitterKey(splitter), splitter->saveState());
}

// Call this after the splitters are created, since findChildren returns only those that already
// exist.
void LoadWindowState(QWidget* window)
{
    QSettings settings = EditorSettings::Store();
    const QByteArray geometry = settings.value(EditorSettings::Keys::WindowGeometry()).toByteArray();
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
        if (splitter->objectName().isEmpty())
            continue;
        const QByteArray state = settings.value(SplitterKey(splitter)).toByteArray();
        // A splitter without a stored entry reads as an empty array and keeps its current sizes.
        if (!state.isEmpty())
            splitter->restoreState(state);
    }
}
