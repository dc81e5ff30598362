#pragma once

// The programme booklet: a title page; per day in calendar order the sessions in time order with kind, times,
// rooms and chair, their talks with times, title, speakers and the paper's authors, poster sessions with their
// posters; "Not scheduled" for the sessions on no day (and the talks and posters in no session); then the index of
// people and of rooms, each entry with the page on which the name is printed.

#include <cstddef>

class ConferenceDB;
class PdfPageFrame;
struct Programme;

struct BookletResult
{
    int pages = 0;
    size_t unscheduledSessions = 0;
    bool ok = false;
};

// Paints the booklet on the pages after the frame's current one (portrait).
BookletResult PaintBooklet(const ConferenceDB& db, const Programme& prog, PdfPageFrame& frame);
