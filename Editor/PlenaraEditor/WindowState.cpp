#include "WindowState.h"

#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace {
QString SplitterKey(const QSplitter* splitter)
{
    return QStringLiteral("window/splitter/") + splitter->objectName();
}
} // namespace

void StoreWindowState(const QWidget* window)
{
    QSettings settings(QStringLiteral("Agendarium"), QStringLiteral("Agendarium DB Editor"));
    settings.setValue(QStringLiteral("window/geometry"), window->saveGeometry());
    // Splitters are found by name, so a tab that gains one is remembered without further code.
    for (const QSplitter* splitter : window->findChildren<QSplitter*>())
        if (!splitter->objectName().isEmpty())
            settings.setValue(SplitterKey(splitter), splitter->saveState());
}

void LoadWindowState(QWidget* window)
{
    QSettings settings(QStringLiteral("Agendarium"), QStringLiteral("Agendarium DB Editor"));
    const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
        if (splitter->objectName().isEmpty())
            continue;
        const QByteArray state = settings.value(SplitterKey(splitter)).toByteArray();
        if (!state.isEmpty())
            splitter->restoreState(state);
    }
}
