/*
 * Decides whether an `export` command asks for a PDF and passes it to the PDF writer if one is
 * linked in. The link is the function pointer `g_PdfExport`: it starts null, is set from elsewhere
 * during start-up, and is tested before the call.
 */
#include "PdfExport.h"

#include "ToolCommand.h"
#include "exports/Exporter.h"

#include <cstdio>

namespace tool {

// Initialised with a constant, so it is null before any dynamic initialiser runs; a registration
// in another source file cannot be overwritten by this line, whatever the link order.
int (*g_PdfExport)(const std::vector<std::string>& args) = nullptr;

// An explicit `--format` wins over the file name. Otherwise the last four characters of OUT are
// lowered and compared, so "plan.PDF" counts as a PDF. Arguments that do not parse give false.
bool WantsPdf(const std::vector<std::string>& args)
{
    Options opt;
    if (!ParseOptions(args, {"--format", "--tz", "--day-change", "--layout", "--paper"}, {}, opt))
        return false;
    if (const std::string* f = opt.Get("--format"))
        return *f == "pdf";
    if (opt.positional.size() != 2)
        return false;
    const std::string& out = opt.positional[1];
    if (out.size() < 4)
        return false;
    std::string ext = out.substr(out.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext == ".pdf";
}

int ExportExit(ExportStatus status, const std::string& error)
{
    switch (status) {
    case ExportStatus::Written:
        return 0;
    case ExportStatus::Refused:    // the format cannot hold this programme (XML needs a day)
    case ExportStatus::NotWritten: // the target could not be written
        std::fprintf(stderr, "The export could not be written!\n%s\n", error.c_str());
    }
    return kExitSave;
}

int RunPdfExport(const std::vector<std::string>& args)
{
    if (g_PdfExport)
        return g_PdfExport(args);
    std::fprintf(stderr, "this agendarium was built without Qt Gui and cannot write PDF\n");
    return kExitUsage;
}

} // namespace tool
