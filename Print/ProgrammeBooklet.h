#pragma once

// The programme booklet: a title page; per day in calendar order the sessions in time order with kind, times,
// rooms and chair, their talks with times, title, speakers and the paper's authors, poster sessions with their
// posters; "Not scheduled" for the sessions on no day (and the talks and posters in no session); then the index of
// people and of rooms in two or three columns, each entry with the page on which the name is printed. Each day and
// each index starts a page; a heading stays on the page of what follows it, and a talk's lines stay together.

#include <cstddef>
#include <functional>

class ConferenceDB;
class PdfPageFrame;
struct Programme;

struct BookletResult
{
    int pages = 0;      // of the booklet, without what `afterTitle` painted
    int titlePages = 0;
    size_t unscheduledSessions = 0;
    bool ok = false;
};

// Paints the booklet on the pages after the frame's current one (portrait). `afterTitle` paints pages between the
// title and the days (the day grids); the index counts them. False from it ends the booklet there, not ok.
BookletResult PaintBooklet(const ConferenceDB& db, const Programme& prog, PdfPageFrame& frame,
                           const std::function<bool()>& afterTitle = {});
