#pragma once

// The day grid as a picture: the layout of one day of the programme (rooms across, time down) computed from the
// database, and the painting of that layout onto any QPainter. The Schedule tab's view draws its background, its
// blocks and its sticky headers with these functions; a printed programme draws a whole day on one page with
// PaintDayGrid, so screen and paper show the same thing. QtGui only: no widget, no scene, callable headless.
//
// The layout
// ----------
// - The day's sessions are the sessions of the day's tracks (a session listed twice appears once). Each session
//   is one block per room it uses; a session without rooms is a block in the column "No room", which exists
//   only when such a session exists.
// - Columns: every room of the database, grouped by building (buildings in table order, rooms in table order
//   within one), headed "Room, Building"; rooms without a building follow, headed by their name alone.
// - Time runs down from the full hour at or before the day's first start to the full hour at or after its last
//   end, at least 08:00 to 18:00, never outside 00:00 to 24:00. A stored time outside the day is drawn at the
//   day's edge.
// - Blocks of one column that overlap share its width side by side (a double booking stays visible).
//
// Coordinates are the layout's own units (pixels at zoom 1, points on a page): the ruler fills x in
// [0, rulerWidth), the headers y in [0, headerHeight), and column c spans [XOfColumn(c), XOfColumn(c + 1)).
//
// Printing one day on a landscape page:
//
//     DayGridLayout day = BuildDayGridLayout(db, dayIndex);
//     QPainter p(&pdfWriter);                       // QPdfWriter set to landscape
//     const QRectF page = p.viewport();             // or the writer's page rect in device pixels
//     const QRectF all = day.Bounds();
//     const double s = std::min(page.width() / all.width(), page.height() / all.height());
//     p.scale(s, s);
//     PaintDayGrid(p, day, all, DayGridPaintOptions());

#include "Indexable.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

class ConferenceDB;
class QPainter;
class Session;
class WorkDay;
struct ScheduleProblem;

struct DayGridMetrics
{
    double rulerWidth = 52;
    double headerHeight = 34;
    double columnWidth = 150;
    double pixelsPerMinute = 1.6; // 5 minutes are 8 units
};

struct DayGridColumn
{
    index_t room = 0; // 0: "No room"
    QString header;   // "Room, Building", the room's name, or "No room"
};

struct DayGridTalk
{
    index_t talk = 0;
    int start = 0;
    int end = 0;
    QString title;
};

struct DayGridBlock
{
    index_t session = 0;
    index_t room = 0; // 0: the "No room" column
    int column = 0;
    int start = 0; // the stored times
    int end = 0;
    QString title;
    QString kind;         // see SessionKindText
    std::string classTag; // GetClassNameViaObject(), which sets the colour
    int trackPos = 0;     // position of the session's first track of the day in the day's track list
    std::vector<DayGridTalk> talks;
    int lane = 0; // side by side with overlapping blocks of the column
    int lanes = 1;
    QStringList problems; // the schedule problems it is involved in (a red frame when not empty)
    bool built = false;   // filled by the last programme build (a green inner frame)
};

class DayGridLayout
{
public:
    DayGridMetrics metrics;
    index_t day = 0;
    QString dayTitle;
    int firstMinute = 8 * 60;
    int lastMinute = 18 * 60;
    std::vector<DayGridColumn> columns;
    std::vector<DayGridBlock> blocks;
    std::vector<index_t> tracks; // the day's tracks in its order
    std::vector<QString> trackNames;

    // The whole day: ruler, headers and every column.
    QRectF Bounds() const;
    double XOfColumn(int column) const;
    double YOfMinute(double minute) const;
    // The minute at `y`, not snapped; may lie outside the day's range.
    double MinuteAtY(double y) const;
    // The column at `x`; -1 left of the first column or right of the last.
    int ColumnAtX(double x) const;
    // -1 when the room has no column.
    int ColumnOfRoom(index_t room) const;
    // Where a block is drawn (its lane inside its column); at least five minutes high.
    QRectF BlockRect(const DayGridBlock& b) const;
    // A span in a whole column.
    QRectF SpanRect(int column, int start, int end) const;
};

// The session kind as the grid names it: the free type text of plain and organized sessions ("Break",
// "Workshop"), otherwise GetSessionType() ("Paper Talks", "Poster Session", "Keynote", "Capstone", "Tutorial",
// "Panel").
QString SessionKindText(const Session* s);

// The days in calendar order (days of one date in table order), each with its title as the Days tab shows it:
// "ddd MMMM d yyyy" in the current locale.
std::vector<std::pair<index_t, QString>> DayGridDays(const ConferenceDB& db);
QString DayGridDayTitle(const WorkDay* d);

// The layout of day `day` (an index of the days table; an unknown day gives the empty grid of every room).
// Reads the day, its tracks, their sessions, their talks and the rooms and buildings; nothing else.
DayGridLayout BuildDayGridLayout(const ConferenceDB& db, index_t day, const DayGridMetrics& metrics = DayGridMetrics());

// Puts into each block the messages of the problems it is involved in: room booked twice, person in two places,
// talk outside its session, broken time (a problem that names the session, or a talk the session holds).
void MarkDayGridProblems(DayGridLayout& layout, const std::vector<ScheduleProblem>& problems);

struct DayGridPaintOptions
{
    bool colourByTrack = false;
};

enum DayGridBlockState : unsigned {
    BlockPlain = 0,
    BlockSelected = 1,
    BlockDropTarget = 2, // talks dragged over it would go here
    BlockMoving = 4,     // drawn at the place a drag would put it
};

// Fill colour of a session kind (by class tag) and of the track at a position of the day.
QColor DayGridKindColour(const std::string& classTag);
QColor DayGridTrackColour(int trackPos);
QColor DayGridBlockColour(const DayGridBlock& b, const DayGridPaintOptions& options);
// The legend: one (label, colour) per session kind, or per track of the day when colouring by track.
std::vector<std::pair<QString, QColor>> DayGridLegend(const DayGridLayout& layout, const DayGridPaintOptions& options);

// The column bands, the 5-minute lines and the hour lines, within `area`.
void PaintDayGridBackground(QPainter& p, const DayGridLayout& layout, const QRectF& area);
// One block into `rect` (its BlockRect, or where a drag shows it), with times `start` to `end` in its text.
void PaintDayGridBlock(QPainter& p, const DayGridBlock& b, const QRectF& rect, int start, int end,
                       const DayGridPaintOptions& options, unsigned state = BlockPlain);
// The room headers along the top edge of `area` and the time ruler along its left edge, so that they stay in
// view over a scrolled part of the day; at the day's own top-left they are the page's headers.
void PaintDayGridHeaders(QPainter& p, const DayGridLayout& layout, const QRectF& area);
// The legend as a row of swatches inside `rect`.
void PaintDayGridLegend(QPainter& p, const QRectF& rect, const DayGridLayout& layout,
                        const DayGridPaintOptions& options);
// The part `area` of the day (Bounds() for the whole day): background, the blocks that meet it, headers.
void PaintDayGrid(QPainter& p, const DayGridLayout& layout, const QRectF& area, const DayGridPaintOptions& options);
