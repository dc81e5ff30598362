#pragma once

// The editor's command line: `agendarium-editor [FILE]`, with --help and --version.

#include <QString>
#include <QStringList>

struct EditorArguments
{
    QString file;      // the database to open at start; empty for none
    bool exit = false; // true: print `output` (to standard error when exitCode is not 0) and end with exitCode
    int exitCode = 0;
    QString output;
};

// Reads `arguments` (the program's name first, as QCoreApplication::arguments() gives them).
EditorArguments ParseEditorArguments(const QStringList& arguments);
