#include "MainWindow.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    resize(900, 600);
    setWindowTitle(QStringLiteral("Agendarium DB Editor 1.25 [*]"));
}
