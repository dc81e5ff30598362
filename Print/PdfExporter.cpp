/*
 * Makes the programme PDF available as an export format. Write turns the text settings into
 * PdfOptions, refuses values the parsers reject before any printing starts, and hands the rest to
 * WriteProgrammePdf.
 */
#include "PdfExporter.h"

#include "ProgrammePdf.h"
#include "exports/Exporter.h"

#include <QLocale>

namespace {

class PdfExporter final : public Exporter
{
public:
    std::string Name() const override { return "pdf"; }
    std::string Label() const override { return "PDF"; }
    std::vector<std::string> Extensions() const override { return {".pdf"}; }
    ExportKind Kind() const override { return ExportKind::Print; }

    ExportStatus Write(const ConferenceDB& db, const std::string& target, const ExportOptions& options,
                       ExportResult& result, std::string& error) const override
    {
        PdfOptions pdf;
        // Set before the settings are read, so a "paper" entry overrides the locale's choice; a
        // missing "layout" entry keeps the PdfOptions default.
        pdf.paper = PaperForLocale(QLocale());
        if (auto l = options.settings.find("layout");
            l != options.settings.end() && !ParsePdfLayout(l->second, pdf.layout)) {
            error = "unknown layout: " + l->second + " (use grid, booklet or both)";
            return ExportStatus::Refused;
        }
        if (auto p = options.settings.find("paper");
            p != options.settings.end() && !ParsePdfPaper(p->second, pdf.paper)) {
            error = "unknown paper: " + p->second + " (use a4 or letter)";
            return ExportStatus::Refused;
        }
        PdfResult printed;
        if (!WriteProgrammePdf(db, target, pdf, printed, error))
            return ExportStatus::NotWritten;
        // Reached only after a successful write: a refused or failed export leaves the caller's
        // result as it was, and here the reset clears values from earlier use.
        result = ExportResult();
        result.pages = printed.pages;
        result.unscheduledSessions = printed.unscheduledSessions;
        return ExportStatus::Written;
    }
};

} // namespace

void RegisterPdfExporter()
{
    RegisterExporter(std::make_unique<PdfExporter>());
}
