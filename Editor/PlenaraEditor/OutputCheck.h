#pragma once

// An output file that is one of a command's inputs would destroy what the command reads: refused before writing.

#include <QString>
#include <QStringList>

class Prompts;
class QWidget;

// The input among `inputs` that `path` is, or an empty string: the same file (device and inode, so also through a
// link or another name) or the same canonical path (also for a file that is not there now).
QString InputAt(const QString& path, const QStringList& inputs);

// When `path` is one of `inputs`: a critical box `text` saying which, and true. Empty inputs are skipped.
bool RefuseInputAsOutput(QWidget* parent, Prompts& prompts, const QString& text, const QString& path,
                         const QStringList& inputs);
