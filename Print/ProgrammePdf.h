#pragma once

// The printable programme as one PDF: the day grids (landscape pages per day, the schedule view's drawing) and
// the programme booklet (title page, the days with their sessions and talks, "Not scheduled", index of people and
// rooms); both together in the order title page, day grids, sessions by day, "Not scheduled", indexes. Needs only QtGui and a QGuiApplication, so the editor and the agendarium tool share it.

#include <functional>
#include <string>
#include <vector>

class ConferenceDB;
class QLocale;

enum class PdfLayout { Grid, Booklet, Both };
enum class PdfPaper { A4, Letter };

// "grid", "booklet", "both" and "a4", "letter"; false for anything else.
bool ParsePdfLayout(const std::string& name, PdfLayout& layout);
bool ParsePdfPaper(const std::string& name, PdfPaper& paper);
// Letter where the locale measures in US units, A4 everywhere else.
PdfPaper PaperForLocale(const QLocale& locale);

struct PdfOptions
{
    PdfLayout layout = PdfLayout::Both;
    PdfPaper paper = PdfPaper::A4;
    // Told the number of each page before it is painted (a large booklet takes seconds); false stops the rendering,
    // which then fails with kPdfCancelled. May be called on the thread that renders.
    std::function<bool(int page)> progress;
};

// The error of a rendering that `progress` stopped.
inline constexpr const char* kPdfCancelled = "cancelled";

struct PdfResult
{
    int pages = 0;
    int bookletPages = 0;             // the booklet's own pages
    int titlePages = 0;               // of the booklet, from page 1 on; with both, the grid pages follow them
    std::vector<int> gridPagesPerDay; // in calendar order
    size_t unscheduledSessions = 0;   // listed under "Not scheduled" in the booklet
};

// The whole document in memory. False with the reason in `error` (only when painting fails).
bool RenderProgrammePdf(const ConferenceDB& db, const PdfOptions& options, std::string& pdf, PdfResult& result,
                        std::string& error);

// Renders and writes `path` atomically: on failure the old file stays as it was and `error` says why.
bool WriteProgrammePdf(const ConferenceDB& db, const std::string& path, const PdfOptions& options, PdfResult& result,
                       std::string& error);
