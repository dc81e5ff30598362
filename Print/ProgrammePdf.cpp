/*
 * Renders the programme into a PDF held in memory and, on request, writes it to a file. One frame
 * over one writer carries the pages of both painters, so page numbers run on through the document.
 * With both layouts the grids are painted from inside the booklet, through a callback, because
 * they belong between its title page and its days. Page counts go into the result as the parts
 * finish, and the bytes are handed over only once the frame has finished.
 */
#include "ProgrammePdf.h"

#include "AtomicFile.h"
#include "ConferenceDB.h"
#include "PdfPageFrame.h"
#include "PrintText.h"
#include "ProgrammeBooklet.h"
#include "ProgrammeGridPages.h"
#include "exports/Programme.h"

#include <QBuffer>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

bool ParsePdfLayout(const std::string& name, PdfLayout& layout)
{
    // The match is exact, so "Grid" is refused, and a refused name leaves `layout` as it was.
    if (name == "grid")
        layout = PdfLayout::Grid;
    else if (name == "booklet")
        layout = PdfLayout::Booklet;
    else if (name == "both")
        layout = PdfLayout::Both;
    else
        return false;
    return true;
}

bool ParsePdfPaper(const std::string& name, PdfPaper& paper)
{
    if (name == "a4")
        paper = PdfPaper::A4;
    else if (name == "letter")
        paper = PdfPaper::Letter;
    else
        return false;
    return true;
}

PdfPaper PaperForLocale(const QLocale& locale)
{
    // The UK imperial system is a separate value in Qt and therefore gets A4.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? PdfPaper::Letter : PdfPaper::A4;
}

bool RenderProgrammePdf(const ConferenceDB& db, const PdfOptions& options, std::string& pdf, PdfResult& result,
                        std::string& error)
{
    // A result used before is cleared first, so counts from an earlier rendering cannot survive a
    // failure.
    result = PdfResult();
    const Programme prog = BuildProgramme(db);
    // Each flag excludes only the opposite layout, so Both sets the two of them.
    const bool booklet = options.layout != PdfLayout::Grid;
    const bool grid = options.layout != PdfLayout::Booklet;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // This block destroys the frame and then the writer before the buffer is copied below.
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(options.paper == PdfPaper::Letter ? QPageSize::Letter : QPageSize::A4));
        writer.setTitle(PrintTitle(db.m_Name, QStringLiteral("Programme")));
        writer.setCreator(QStringLiteral("Agendarium DB Editor"));
        PdfPageFrame frame(writer, booklet ? QPageLayout::Portrait : QPageLayout::Landscape);
        if (!frame.IsActive()) {
            error = "the PDF could not be started";
            return false;
        }
        bool cancelled = false;
        if (options.progress)
            frame.onPage = [&](int page) {
                // Remembered because the painters report only a plain failure; the error text
                // below needs to tell a stop from a fault.
                cancelled = !options.progress(page);
                return !cancelled;
            };
        bool gridsOk = true;
        auto paintGrids = [&] {
            const GridPagesResult g = PaintGridPages(db, frame);
            // Stored even on failure: the days completed before it keep their counts.
            result.gridPagesPerDay = g.pagesPerDay;
            gridsOk = g.ok;
            return g.ok;
        };
        // For Booklet alone the callback is empty and no grid pages come between.
        if (booklet) {
            // Title page, day grids, then the days' sessions and the indexes.
            const BookletResult b = PaintBooklet(db, prog, frame, grid ? std::function<bool()>(paintGrids) : nullptr);
            if (!b.ok) {
                error = cancelled ? kPdfCancelled
                        : gridsOk ? "the booklet could not be painted"
                                  : "the day grids could not be painted";
                return false;
            }
            result.bookletPages = b.pages;
            result.titlePages = b.titlePages;
            result.unscheduledSessions = b.unscheduledSessions;
        } else if (!paintGrids()) {
            error = cancelled ? kPdfCancelled : "the day grids could not be painted";
            return false;
        }
        // Reached by a grid without any day of valid date: PaintGridPages skips such days and
        // still succeeds.
        if (frame.PageNumber() == 0) {
            // A PDF without a page is not a PDF: say why it is empty.
            frame.StartPage(QPageLayout::Landscape);
            const QRectF content = frame.ContentRect(QPageLayout::Landscape);
            frame.Painter().setFont(PrintFont(14));
            frame.Painter().drawText(content, Qt::AlignCenter, QStringLiteral("The programme has no days."));
        }
        result.pages = frame.PageNumber();
        if (!frame.Finish()) {
            error = "the PDF could not be finished";
            return false;
        }
    }
    pdf.assign(buffer.data().constData(), static_cast<size_t>(buffer.data().size()));
    return true;
}

bool WriteProgrammePdf(const ConferenceDB& db, const std::string& path, const PdfOptions& options, PdfResult& result,
                       std::string& error)
{
    std::string pdf;
    // Rendering comes first, so a cancelled or failed one returns before `path` is touched.
    if (!RenderProgrammePdf(db, options, pdf, result, error))
        return false;
    return WriteFileAtomically(path, pdf, error);
}
