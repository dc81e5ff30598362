#pragma once

// The window's size and position and the positions of the splitters inside it, kept in the editor's settings
// (QSettings, keys "window/geometry" and "window/splitter/<object name>") from one run to the next.

class QWidget;

// Stores the geometry of `window` and the state of every named QSplitter inside it.
void StoreWindowState(const QWidget* window);
// Restores what StoreWindowState stored; without stored values (a first start) the window keeps its size.
void LoadWindowState(QWidget* window);
