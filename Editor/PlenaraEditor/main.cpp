#include "EditorArguments.h"
#include "EditorSettings.h"
#include "MainWindow.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    EditorSettings::SetApplicationNames();
    const EditorArguments args = ParseEditorArguments(QApplication::arguments());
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
