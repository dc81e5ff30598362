/*
 * Starts the editor: the parsed arguments decide whether it prints a text and exits, or shows the
 * main window, opens the given file if there is one and enters the event loop.
 */
#include "EditorArguments.h"
#include "EditorSettings.h"
#include "MainWindow.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    EditorSettings::SetApplicationNames();
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.agendarium.editor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/org.agendarium.editor.png")));
    const EditorArguments args = ParseEditorArguments(QApplication::arguments());
    // Returns before a window is built; the text goes to stdout for exit code 0 and to stderr
    // otherwise.
    if (args.exit) {
        std::fputs(args.output.toLocal8Bit().constData(), args.exitCode == 0 ? stdout : stderr);
        return args.exitCode;
    }

    MainWindow w;
    w.RestoreWindowState();
    w.show();
    if (!args.file.isEmpty())
        w.openFile(args.file);
    return app.exec();
}
