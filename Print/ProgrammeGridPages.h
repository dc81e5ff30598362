#pragma once

// The day grids of the printed programme: per day in calendar order landscape pages with the conference name and
// the date on top, drawn by the schedule view's own painting (DayGridPainter.h). A day too tall for one
// page continues on the next with the room headers repeated; too many rooms for one page's width continue to the
// right on further pages with the time ruler repeated.

#include <vector>

class ConferenceDB;
class PdfPageFrame;

struct GridPagesResult
{
    std::vector<int> pagesPerDay;
    bool ok = false;
};

GridPagesResult PaintGridPages(const ConferenceDB& db, PdfPageFrame& frame);
