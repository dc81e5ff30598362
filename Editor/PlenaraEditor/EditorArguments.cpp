/*
 * Turns the command line into a result for the caller to act on, and prints nothing itself.
 * Errors, help and version fill the output and ask for an exit; otherwise the result carries the
 * file name, if one was given.
 */
#include "EditorArguments.h"

#include <QCommandLineParser>

EditorArguments ParseEditorArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Agendarium DB Editor: edits the database of one conference."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The conference database to open."),
                                 QStringLiteral("[file]"));

    EditorArguments result;
    // parse() rather than process(): process() would end the program itself, out of reach of the caller.
    QString error;
    // The order decides between mixed arguments: an unknown option beside --help gives the error,
    // --help wins over --version, and both win over a surplus file name.
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.exit = true;
        result.output = parser.helpText();
        return result;
    } else if (parser.isSet(version)) {
        result.exit = true;
        result.output = QStringLiteral("agendarium-editor %1\n").arg(QStringLiteral(PLENARA_VERSION));
        return result;
    } else if (parser.positionalArguments().size() > 1)
        error = QStringLiteral("Only one database can be opened.");
    if (!error.isEmpty()) {
        result.exit = true;
        result.exitCode = 1;
        result.output = QStringLiteral("agendarium-editor: %1\n\n%2").arg(error, parser.helpText());
        return result;
    }
    // The name is passed on as typed, without a check that the file exists.
    if (!parser.positionalArguments().isEmpty())
        result.file = parser.positionalArguments().first();
    return result;
}
