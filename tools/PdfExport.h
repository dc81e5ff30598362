// The PDF of the programme behind `export`: present when the tool is built with Qt Gui (PdfExportCommand.cpp),
// so the other formats and commands never need a display or Qt Gui.
#pragma once

#include <string>
#include <vector>

enum class ExportStatus;

namespace tool {

// The exit of `export` after an exporter's Write: 0 when written, else the reason on standard error and 64 for a
// refusal, 2 when the file could not be written.
int ExportExit(ExportStatus status, const std::string& error);

// Set by PdfExportCommand.cpp when it is linked in.
extern int (*g_PdfExport)(const std::vector<std::string>& args);

// Whether the arguments of `export` ask for a PDF: --format pdf, or no --format and OUT ending in ".pdf".
bool WantsPdf(const std::vector<std::string>& args);
int RunPdfExport(const std::vector<std::string>& args);

} // namespace tool
