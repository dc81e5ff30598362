// `export DB OUT.pdf`: the printable programme, painted with Qt Gui on the offscreen platform, so it runs
// without a display.
#include "ConferenceDB.h"
#include "PdfExport.h"
#include "ToolCommand.h"
#include "print/ProgrammePdf.h"

#include <QGuiApplication>
#include <QLocale>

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
    PdfOptions options;
    options.paper = PaperForLocale(QLocale::system());
    if (const std::string* l = opt.Get("--layout"); l && !ParsePdfLayout(*l, options.layout)) {
        std::fprintf(stderr, "unknown layout: %s (use grid, booklet or both)\n", l->c_str());
        return tool::kExitUsage;
    }
    if (const std::string* p = opt.Get("--paper"); p && !ParsePdfPaper(*p, options.paper)) {
        std::fprintf(stderr, "unknown paper: %s (use a4 or letter)\n", p->c_str());
        return tool::kExitUsage;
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
    PdfResult result;
    std::string error;
    if (!WriteProgrammePdf(*db, out, options, result, error)) {
        std::fprintf(stderr, "The export could not be written!\n%s\n", error.c_str());
        return tool::kExitSave;
    }
    if (result.unscheduledSessions)
        std::fprintf(stderr, "warning: %zu %s on no day, listed under \"Not scheduled\".\n", result.unscheduledSessions,
                     result.unscheduledSessions == 1 ? "session is" : "sessions are");
    std::printf("Exported %d pages.\n", result.pages);
    return 0;
}

const bool registered = (tool::g_PdfExport = &ExportPdf, true);

} // namespace
