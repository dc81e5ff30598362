#pragma once

// The day grids of the printed programme: per day in calendar order landscape pages with the conference name and
// the date on top, drawn like the schedule view (DayGridPainter.h). The hour scale fills the page's height
// and the rooms its width; a day too tall for one page at a legible scale continues on the next with the room
// headers repeated; too many rooms for one page's width continue to the right on further pages with the time ruler
// repeated. Talk lines shrink to fit their block; the talks that still do not fit are counted in the block
// ("+2 more — see page 7") and listed on the pages after the day's grid, so that every talk is on paper.

#include <vector>

class ConferenceDB;
class PdfPageFrame;

struct GridPagesResult
{
    std::vector<int> pagesPerDay;
    bool ok = false;
};

GridPagesResult PaintGridPages(const ConferenceDB& db, PdfPageFrame& frame);
