// `export DB OUT.pdf`: the printable programme, painted with Qt Gui on the offscreen platform, so it runs
// without a display.
#include "ConferenceDB.h"
#include "PdfExport.h"
#include "PdfExporter.h"
#include "ProgrammePdf.h"
#include "ToolCommand.h"
#include "exports/Exporter.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

int ExportPdf(const std::vector<std::string>& args)
{
    tool::Options opt;
    if (!tool::ParseOptions(args, {"--format", "--layout", "--paper", "--tz", "--day-change"}, {}, opt) ||
        opt.positional.size() != 2)
        return tool::kExitUsage;
    // Accepted so that one command line serves every format; the printed programme shows the times as entered.
    for (const char* option : {"--tz", "--day-change"})
        if (opt.Get(option))
            std::fprintf(stderr, "warning: %s does not apply to PDF (it prints the database's own times); ignored.\n",
                         option);
    if (!tool::OutputIsNotInput(opt.positional[1], {opt.positional[0]}))
        return tool::kExitUsage;
    // Settings are checked before the database is read, so a wrong one costs no load.
    PdfOptions checked;
    ExportOptions options;
    if (const std::string* l = opt.Get("--layout")) {
        if (!ParsePdfLayout(*l, checked.layout)) {
            std::fprintf(stderr, "unknown layout: %s (use grid, booklet or both)\n", l->c_str());
            return tool::kExitUsage;
        }
        options.settings["layout"] = *l;
    }
    if (const std::string* p = opt.Get("--paper")) {
        if (!ParsePdfPaper(*p, checked.paper)) {
            std::fprintf(stderr, "unknown paper: %s (use a4 or letter)\n", p->c_str());
            return tool::kExitUsage;
        }
        options.settings["paper"] = *p;
    }
    auto db = tool::Load(opt.positional[0]);
    if (!db)
        return tool::kExitLoad;

    // Fonts and painting need a platform; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "agendarium";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    const std::string& out = opt.positional[1];
    ExportResult result;
    std::string error;
    if (const int code = tool::ExportExit(FindExporter("pdf")->Write(*db, out, options, result, error), error))
        return code;
    if (result.unscheduledSessions)
        std::fprintf(stderr, "warning: %zu %s on no day, listed under \"Not scheduled\".\n", result.unscheduledSessions,
                     result.unscheduledSessions == 1 ? "session is" : "sessions are");
    std::printf("Exported %d pages.\n", result.pages);
    return 0;
}

const bool registered = (tool::g_PdfExport = &ExportPdf, RegisterPdfExporter(), true);

} // namespace
