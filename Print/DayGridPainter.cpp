/*
 * Lays out one conference day as a grid of rooms against time of day and paints it with QPainter.
 * BuildDayGridLayout copies what it needs from the database into a DayGridLayout: columns, time
 * range and one block per session and room, with AssignLanes splitting a column among overlapping
 * blocks. MarkDayGridProblems may then attach problem messages to those blocks. The paint
 * functions take the layout and no database, so a change in the data shows after the layout is
 * built again. PaintDayGrid draws background, blocks and headers in that order, because each
 * covers parts of the one before.
 */
#include "DayGridPainter.h"

#include "ConferenceDB.h"
#include "schedule/ScheduleProblems.h"

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {
// Times are minutes after midnight, and 1440 itself is allowed as the end of the day.
constexpr int kDayMinutes = 1440;
// The finest grid line, and also the least height in minutes that a block is given, so that an
// empty or reversed time span still shows.
constexpr int kStep = 5;

QString Utf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Hours are not padded and minutes are: 545 gives "9:05" and 1440 gives "24:00".
QString TimeText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The fonts of a block and their metrics, made once per base font rather than once per block and frame.
struct BlockFonts
{
    QFont base, bold, small;
    std::optional<QFontMetricsF> boldMetrics, baseMetrics, smallMetrics;

    // The returned reference points into a cache that holds one base font per thread. A call with
    // another font on the same thread overwrites it, so use the result before asking for a
    // different font.
    static const BlockFonts& For(const QFont& font)
    {
        thread_local BlockFonts cache;
        if (!cache.boldMetrics || cache.base != font) {
            cache.base = font;
            cache.bold = font;
            cache.bold.setBold(true);
            cache.small = font;
            // pointSizeF is negative for a font whose size was set in pixels; the small font then
            // takes a fixed 8 points instead of a share of a meaningless size.
            cache.small.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.85 : 8);
            cache.boldMetrics.emplace(cache.bold);
            cache.baseMetrics.emplace(cache.base);
            cache.smallMetrics.emplace(cache.small);
        }
        return cache;
    }
};

int ClampToDay(int minute)
{
    return std::clamp(minute, 0, kDayMinutes);
}

// Greedy lanes per column: blocks that overlap, directly or through others, share the column's width.
void AssignLanes(std::vector<DayGridBlock>& blocks)
{
    // Holds positions in `blocks`, not copies, so lanes are written straight into the caller's
    // vector. Each column is solved on its own.
    std::unordered_map<int, std::vector<size_t>> byColumn;
    for (size_t i = 0; i < blocks.size(); ++i)
        byColumn[blocks[i].column].push_back(i);
    for (auto& [column, members] : byColumn) {
        // As the blocks are drawn: a stored time anywhere in int's range lies at the day's edge.
        const auto bottom = [&](size_t i) {
            // A block takes up at least kStep minutes, as SpanRect draws it: one stored as 540 to
            // 540 ends at 545 here, so another starting at 542 gets its own lane.
            return std::max(ClampToDay(blocks[i].end), ClampToDay(blocks[i].start) + kStep);
        };
        // The sweep below relies on ascending starts. The session index settles ties, so blocks
        // with equal starts get the same lanes on every build.
        std::sort(members.begin(), members.end(), [&](size_t a, size_t b) {
            return blocks[a].start != blocks[b].start ? blocks[a].start < blocks[b].start
                                                      : blocks[a].session < blocks[b].session;
        });
        std::vector<int> laneEnds; // of the cluster being built
        std::vector<size_t> cluster;
        int clusterEnd = 0;
        // The lane count is known only when a cluster is complete, so it is written to all its
        // members here, and both lists are emptied for the next cluster.
        const auto closeCluster = [&] {
            for (size_t i : cluster)
                blocks[i].lanes = static_cast<int>(laneEnds.size());
            cluster.clear();
            laneEnds.clear();
        };
        for (size_t i : members) {
            // A block that starts exactly when the cluster ends opens a new one, so back-to-back
            // sessions keep the full column width.
            if (!cluster.empty() && blocks[i].start >= clusterEnd)
                closeCluster();
            int lane = -1;
            // Takes the leftmost lane that is free again. With 540-600, 570-660 and 600-630 the
            // first two get lanes 0 and 1, and the third reuses lane 0, which ended at 600; all
            // three belong to one cluster with two lanes.
            for (size_t l = 0; l < laneEnds.size(); ++l)
                if (laneEnds[l] <= blocks[i].start) {
                    lane = static_cast<int>(l);
                    break;
                }
            if (lane < 0) {
                lane = static_cast<int>(laneEnds.size());
                // The 0 is a placeholder that the assignment after this branch replaces with the
                // block's end.
                laneEnds.push_back(0);
            }
            laneEnds[static_cast<size_t>(lane)] = bottom(i);
            blocks[i].lane = lane;
            // The maximum is needed because a later block may end before an earlier one; taking
            // just the newest end would close the cluster while a long block is still running.
            clusterEnd = cluster.empty() ? bottom(i) : std::max(clusterEnd, bottom(i));
            cluster.push_back(i);
        }
        // The loop closes a cluster only when a later block starts a new one, so the last cluster
        // of the column has to be closed here to get its lane count.
        closeCluster();
    }
}
} // namespace

QRectF DayGridLayout::Bounds() const
{
    // The column count used as a column number gives the right edge of the last column. The
    // rectangle starts at the origin and so includes the ruler and the header strip.
    return QRectF(0, 0, XOfColumn(static_cast<int>(columns.size())), YOfMinute(lastMinute));
}

double DayGridLayout::XOfColumn(int column) const
{
    return metrics.rulerWidth + column * metrics.columnWidth;
}

double DayGridLayout::YOfMinute(double minute) const
{
    // firstMinute lies directly under the header strip. Nothing is clamped: a minute before
    // firstMinute gives a position inside or above the headers. MinuteAtY is the exact inverse.
    return metrics.headerHeight + (minute - firstMinute) * metrics.pixelsPerMinute;
}

double DayGridLayout::MinuteAtY(double y) const
{
    return firstMinute + (y - metrics.headerHeight) / metrics.pixelsPerMinute;
}

// Gives -1 over the ruler and to the right of the last column, so check the result before using it
// as an index into `columns`.
int DayGridLayout::ColumnAtX(double x) const
{
    if (x < metrics.rulerWidth)
        return -1;
    const int c = static_cast<int>(std::floor((x - metrics.rulerWidth) / metrics.columnWidth));
    return c < static_cast<int>(columns.size()) ? c : -1;
}

// Room 0 finds the "No room" column when the layout has one; otherwise, as for a room that is not
// shown, the result is -1.
int DayGridLayout::ColumnOfRoom(index_t room) const
{
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].room == room)
            return static_cast<int>(c);
    return -1;
}

QRectF DayGridLayout::SpanRect(int column, int start, int end) const
{
    // The top stays kStep above the end of the grid so that a strip remains visible. With a grid
    // of 480 to 1080, a span of 1200 to 1260 becomes 1075 to 1080. The clamp needs firstMinute to
    // be at most lastMinute - kStep, which the ranges of BuildDayGridLayout satisfy.
    const int top = std::clamp(ClampToDay(start), firstMinute, lastMinute - kStep);
    const int bottom = std::max(std::clamp(ClampToDay(end), firstMinute, lastMinute), top + kStep);
    return QRectF(XOfColumn(column), YOfMinute(top), metrics.columnWidth, (bottom - top) * metrics.pixelsPerMinute);
}

QRectF DayGridLayout::BlockRect(const DayGridBlock& b) const
{
    QRectF r = SpanRect(b.column, b.start, b.end);
    // A block that has not been through AssignLanes may have no lane count; the lower bound of 1
    // avoids dividing by zero and gives it the full column.
    const double w = r.width() / std::max(1, b.lanes);
    // setLeft keeps the right edge and so changes the width, which is why the width is set
    // afterwards. In a column 200 wide with two lanes, lane 1 starts 100 further right and is 100
    // wide.
    r.setLeft(r.left() + b.lane * w);
    r.setWidth(w);
    return r;
}

// The stored type text counts just for plain and organized sessions that have one; every other
// session shows the name its class supplies.
QString SessionKindText(const Session* s)
{
    const std::string tag = s->GetClassNameViaObject();
    if ((tag == "Session" || tag == "OrganizedSession") && !s->m_Type.empty())
        return Utf8(s->m_Type);
    return Utf8(s->GetSessionType());
}

// The weekday must stay the first word, followed by a space: PaintDayGridHeaders cuts the title at
// its first space to fill the corner.
QString DayGridDayTitle(const WorkDay* d)
{
    const QDate date(d->m_Year, static_cast<int>(d->m_Month), static_cast<int>(d->m_Day));
    return QLocale().toString(date, QStringLiteral("ddd MMMM d yyyy"));
}

std::vector<std::pair<index_t, QString>> DayGridDays(const ConferenceDB& db)
{
    std::vector<std::pair<QDate, const WorkDay*>> byDate;
    for (const WorkDay* d : db.m_Days.Entries())
        byDate.emplace_back(QDate(d->m_Year, static_cast<int>(d->m_Month), static_cast<int>(d->m_Day)), d);
    // The stable sort keeps days with the same date in database order.
    std::stable_sort(byDate.begin(), byDate.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<index_t, QString>> days;
    for (const auto& [date, d] : byDate)
        days.emplace_back(d->GetIndex(), DayGridDayTitle(d));
    return days;
}

// For a day that is not found the result has the room columns but no title, tracks or blocks, and
// the default range of 8:00 to 18:00.
DayGridLayout BuildDayGridLayout(const ConferenceDB& db, index_t day, const DayGridMetrics& metrics)
{
    DayGridLayout layout;
    layout.metrics = metrics;
    layout.day = day;

    // The day's sessions, each once, with the position of its first track.
    std::vector<std::pair<const Session*, int>> sessions;
    if (const WorkDay* d = db.m_Days.GetEntryByIndex(day)) {
        layout.dayTitle = DayGridDayTitle(d);
        // A session held by several of the day's tracks is taken once, under the first of them,
        // and that track decides its colour.
        std::unordered_set<index_t> seen;
        for (index_t ti : d->m_Tracks) {
            const Track* t = db.m_Tracks.GetEntryByIndex(ti);
            if (!t)
                continue;
            // Counts only tracks that were found, so the position matches the index in trackNames
            // and a block's colour agrees with the legend's.
            const int pos = static_cast<int>(layout.tracks.size());
            layout.tracks.push_back(ti);
            layout.trackNames.push_back(Utf8(t->m_Name));
            for (index_t si : t->m_Sessions)
                if (const Session* s = db.m_Sessions.GetEntryByIndex(si); s && seen.insert(si).second)
                    sessions.emplace_back(s, pos);
        }
    }

    // Columns: rooms by building, then rooms without one, then "No room" when a session needs it.
    std::unordered_map<index_t, std::vector<const Room*>> roomsOf;
    // Also takes rooms whose building index leads to no building, so that they still get a column.
    std::vector<const Room*> homeless;
    for (const Room* r : db.m_Rooms.Entries()) {
        if (r->m_Building != 0 && db.m_Buildings.GetEntryByIndex(r->m_Building))
            roomsOf[r->m_Building].push_back(r);
        else
            homeless.push_back(r);
    }
    std::unordered_map<index_t, int> columnOf;
    for (const Building* b : db.m_Buildings.Entries()) {
        auto it = roomsOf.find(b->GetIndex());
        if (it == roomsOf.end())
            continue;
        for (const Room* r : it->second) {
            columnOf[r->GetIndex()] = static_cast<int>(layout.columns.size());
            layout.columns.push_back({r->GetIndex(), Utf8(r->m_Name) + QStringLiteral(", ") + Utf8(b->m_Name)});
        }
        roomsOf.erase(it); // a building listed twice heads its rooms once
    }
    for (const Room* r : homeless) {
        columnOf[r->GetIndex()] = static_cast<int>(layout.columns.size());
        layout.columns.push_back({r->GetIndex(), Utf8(r->m_Name)});
    }
    // Stays -1 until a session needs the column. It is appended after all room columns, so the
    // numbers in columnOf remain valid.
    int noRoom = -1;

    // Seeded the wrong way round so that the first session replaces both; with no sessions they
    // give way to the default hours below.
    int first = kDayMinutes, last = 0;
    for (const auto& [s, trackPos] : sessions) {
        DayGridBlock b;
        b.session = s->GetIndex();
        b.start = s->m_Start;
        b.end = s->m_End;
        b.title = Utf8(s->m_Title);
        b.kind = SessionKindText(s);
        b.classTag = s->GetClassNameViaObject();
        b.trackPos = trackPos;
        if (const std::vector<index_t>* talks = s->GetTalkList()) {
            for (index_t ti : *talks)
                if (const Talk* t = db.m_Talks.GetEntryByIndex(ti)) {
                    // A paper talk without a title of its own shows its paper's title, looked up
                    // now because painting has no database.
                    std::string title = t->m_Title;
                    if (auto* pt = dynamic_cast<const PaperTalk*>(t); pt && title.empty() && pt->m_Paper != 0)
                        if (const SciWork* w = db.m_Publications.GetEntryByIndex(pt->m_Paper))
                            title = w->m_Title;
                    b.talks.push_back({ti, t->m_Start, t->m_End, Utf8(title)});
                }
        }
        first = std::min(first, ClampToDay(s->m_Start));
        last = std::max(last, std::max(ClampToDay(s->m_End), ClampToDay(s->m_Start) + kStep));

        // Repeated rooms and rooms without a column are dropped. If none remain, the session goes
        // to "No room".
        std::vector<index_t> rooms;
        for (index_t r : s->m_Rooms)
            if (columnOf.count(r) && std::find(rooms.begin(), rooms.end(), r) == rooms.end())
                rooms.push_back(r);
        if (rooms.empty()) {
            if (noRoom < 0) {
                noRoom = static_cast<int>(layout.columns.size());
                layout.columns.push_back({0, QStringLiteral("No room")});
            }
            b.room = 0;
            b.column = noRoom;
            layout.blocks.push_back(b);
            continue;
        }
        // One block for each room, alike except for room and column. They share the session index,
        // so MarkDayGridProblems marks all of them.
        for (size_t i = 0; i < rooms.size(); ++i) {
            b.room = rooms[i];
            b.column = columnOf[rooms[i]];
            if (i + 1 == rooms.size())
                layout.blocks.push_back(std::move(b));
            else
                layout.blocks.push_back(b);
        }
    }
    // Rounds down to a full hour, and never begins later than 8:00: a first start of 455 (7:35)
    // gives 420. The ruler counts in steps of 60 from here and needs this to be a full hour.
    layout.firstMinute = std::min(8 * 60, first / 60 * 60);
    // Rounds up to a full hour, and never ends before 18:00: 1085 gives 1140. The cap matters for
    // a start at midnight, where 1440 + kStep would round up to 1500.
    layout.lastMinute = std::min(kDayMinutes, std::max(18 * 60, (last + 59) / 60 * 60));
    AssignLanes(layout.blocks);
    return layout;
}

void MarkDayGridProblems(DayGridLayout& layout, const std::vector<ScheduleProblem>& problems)
{
    std::unordered_map<index_t, std::vector<size_t>> bySession, byTalk;
    for (size_t i = 0; i < layout.blocks.size(); ++i) {
        // Clearing first lets the function run again on the same layout without piling up old
        // messages.
        layout.blocks[i].problems.clear();
        bySession[layout.blocks[i].session].push_back(i);
        for (const DayGridTalk& t : layout.blocks[i].talks)
            byTalk[t.talk].push_back(i);
    }
    // Declared outside the loop so that its storage is reused from one problem to the next.
    std::vector<size_t> hit;
    for (const ScheduleProblem& p : problems) {
        if (p.kind != ProblemKind::RoomDoubleBooked && p.kind != ProblemKind::PersonDoubleBooked &&
            p.kind != ProblemKind::TalkOutsideSession && p.kind != ProblemKind::BrokenTime)
            continue;
        // Most problems of a large programme concern other days: they cost a lookup, not an allocation.
        hit.clear();
        for (const ProblemEntry& e : p.entries) {
            const auto& map = e.table == ProblemTable::Sessions ? bySession : byTalk;
            if (e.table != ProblemTable::Sessions && e.table != ProblemTable::Talks)
                continue;
            if (auto it = map.find(e.index); it != map.end())
                hit.insert(hit.end(), it->second.begin(), it->second.end());
        }
        if (hit.empty())
            continue;
        // A problem may reach one block several times, for instance through a session and one of
        // its talks. Removing the repeats adds its message once.
        std::sort(hit.begin(), hit.end());
        hit.erase(std::unique(hit.begin(), hit.end()), hit.end());
        const QString message = Utf8(p.message);
        for (size_t i : hit)
            layout.blocks[i].problems.append(message);
    }
}

QColor DayGridKindColour(const std::string& tag)
{
    if (tag == "PaperSession")
        return QColor(0xa8, 0xc8, 0xec);
    if (tag == "PosterSession")
        return QColor(0xb5, 0xdf, 0xa8);
    if (tag == "Keynote/Capstone")
        return QColor(0xf6, 0xc2, 0x8b);
    if (tag == "Tutorial")
        return QColor(0xd2, 0xb8, 0xe6);
    if (tag == "Panel")
        return QColor(0x9f, 0xdc, 0xd5);
    if (tag == "OrganizedSession")
        return QColor(0xf2, 0xe2, 0x8e);
    // Plain sessions and any unknown tag share this grey, which the legend lists as "Other".
    return QColor(0xd6, 0xd6, 0xd6);
}

QColor DayGridTrackColour(int trackPos)
{
    // Hues a golden angle apart stay distinct for many tracks.
    const int hue = static_cast<int>(std::fmod(trackPos * 137.508 + 200.0, 360.0));
    // Position 0 gives hue 200, position 1 gives 337 and position 2 gives 115, after wrapping at
    // 360.
    return QColor::fromHsv(hue, 80, 240);
}

QColor DayGridBlockColour(const DayGridBlock& b, const DayGridPaintOptions& options)
{
    return options.colourByTrack ? DayGridTrackColour(b.trackPos) : DayGridKindColour(b.classTag);
}

// By track it lists the day's tracks in their order; by kind it is a fixed list, whether or not
// the day has a session of each kind.
std::vector<std::pair<QString, QColor>> DayGridLegend(const DayGridLayout& layout, const DayGridPaintOptions& options)
{
    std::vector<std::pair<QString, QColor>> legend;
    if (options.colourByTrack) {
        for (size_t i = 0; i < layout.trackNames.size(); ++i)
            legend.emplace_back(layout.trackNames[i], DayGridTrackColour(static_cast<int>(i)));
        return legend;
    }
    const std::pair<const char*, const char*> kinds[] = {{"Paper Session", "PaperSession"},
                                                         {"Poster Session", "PosterSession"},
                                                         {"Keynote/Capstone", "Keynote/Capstone"},
                                                         {"Tutorial", "Tutorial"},
                                                         {"Panel", "Panel"},
                                                         {"Organized", "OrganizedSession"},
                                                         {"Other", "Session"}};
    for (const auto& [label, tag] : kinds)
        legend.emplace_back(QString::fromLatin1(label), DayGridKindColour(tag));
    return legend;
}

void PaintDayGridBackground(QPainter& p, const DayGridLayout& layout, const QRectF& area)
{
    p.save();
    const QRectF all = layout.Bounds();
    const QRectF r = area.intersected(all);
    p.fillRect(r, Qt::white);
    // Alternate buildings are shaded lightly, so the groups read at a glance.
    const int firstCol = std::max(0, layout.ColumnAtX(std::max(r.left(), layout.metrics.rulerWidth)));
    const int cols = static_cast<int>(layout.columns.size());
    // The shading goes by column number: columns 1, 3, 5 and so on are tinted.
    for (int c = firstCol; c < cols && layout.XOfColumn(c) < r.right(); ++c)
        if (c % 2)
            p.fillRect(QRectF(layout.XOfColumn(c), r.top(), layout.metrics.columnWidth, r.height()).intersected(r),
                       QColor(0xf6, 0xf7, 0xf9));
    // Lines: every 5 minutes faint, quarters lighter, hours strong; only those inside the area.
    const int from =
        std::max(layout.firstMinute, static_cast<int>(std::floor(layout.MinuteAtY(r.top()) / kStep)) * kStep);
    const int to = std::min(layout.lastMinute, static_cast<int>(std::ceil(layout.MinuteAtY(r.bottom()))));
    const double left = std::max(r.left(), layout.metrics.rulerWidth);
    // `from` is rounded down to a multiple of kStep so that the hour and quarter tests below can
    // match. That may put the first line just above the area, hence the check on y.
    for (int m = from; m <= to; m += kStep) {
        const double y = layout.YOfMinute(m);
        if (y < r.top() || y > r.bottom())
            continue;
        QColor c = m % 60 == 0   ? QColor(0x9a, 0x9a, 0xa0)
                   : m % 15 == 0 ? QColor(0xdc, 0xdc, 0xe0)
                                 : QColor(0xee, 0xee, 0xf0);
        // Width 0 is a cosmetic pen, one device pixel wide at any zoom or print resolution.
        p.setPen(QPen(c, 0));
        p.drawLine(QPointF(left, y), QPointF(r.right(), y));
    }
    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc6), 0));
    // Runs one past the last column to draw the closing line at its right edge.
    for (int c = firstCol; c <= cols; ++c) {
        const double x = layout.XOfColumn(c);
        if (x > r.right())
            break;
        if (x >= r.left())
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    p.restore();
}

// `rect`, `start` and `end` are passed apart from the block so that it can be painted at a place
// and time other than its stored ones, as while dragging; the block's own start then serves to
// shift its talks.
void PaintDayGridBlock(QPainter& p, const DayGridBlock& b, const QRectF& rect, int start, int end,
                       const DayGridPaintOptions& options, unsigned state)
{
    p.save();
    const QRectF box = rect.adjusted(1, 1, -1, -1);
    QColor fill = DayGridBlockColour(b, options);
    if (state & BlockMoving)
        fill.setAlpha(200);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(box);
    // Along the edge, outside the text: a frame further in ran through the title's line. A conflict's red frame
    // is drawn over it.
    if (b.built) {
        p.setPen(QPen(QColor(0x1b, 0x80, 0x3a), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(1, 1, -1, -1));
    }
    if (!b.problems.isEmpty()) {
        p.setPen(QPen(QColor(0xd0, 0x10, 0x10), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(1.5, 1.5, -1.5, -1.5));
    }
    // A drop target takes precedence when both bits are set. Either frame lies further in than the
    // conflict frame, so both can be seen together.
    if (state & (BlockSelected | BlockDropTarget)) {
        p.setPen(QPen(state & BlockDropTarget ? QColor(0x10, 0x80, 0x10) : QColor(0x20, 0x40, 0xa0), 2,
                      state & BlockDropTarget ? Qt::DashLine : Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(3, 3, -3, -3));
    } else {
        p.setPen(QPen(fill.darker(150), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }

    // Text: title, then kind and times, then the talks at their own heights; each line only while it fits.
    p.setClipRect(box, Qt::IntersectClip);
    const QRectF text = box.adjusted(4, 2, -3, -2);
    // The painter's font must be read before the bold one is set below, or bold would become the
    // base. The restore at the end gives the caller's font back, so the next block finds the cache
    // still valid.
    const BlockFonts& fonts = BlockFonts::For(p.font());
    const QFontMetricsF& fm = *fonts.boldMetrics;
    const double line = fm.height();
    p.setFont(fonts.bold);
    p.setPen(Qt::black);
    double y = text.top();
    // The 2 units of slack make up for the inset of the text area. A line that does not fit leaves
    // `y` unchanged.
    if (y + line <= text.bottom() + 2) {
        p.drawText(QRectF(text.left(), y, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(b.title, Qt::ElideRight, text.width()));
        y += line;
    }
    p.setFont(fonts.base);
    if (y + line <= text.bottom() + 2) {
        const QString info = b.kind + QStringLiteral(", ") + TimeText(start) + QStringLiteral("\u2013") + TimeText(end);
        p.drawText(QRectF(text.left(), y, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                   fonts.baseMetrics->elidedText(info, Qt::ElideRight, text.width()));
        y += line;
    }
    if (!b.talks.empty() && b.end > b.start) {
        // Talks are placed by their own times relative to the session (moved with it while dragging).
        p.setFont(fonts.small);
        const QFontMetricsF& sm = *fonts.smallMetrics;
        // Stored times may lie anywhere in int's range: differences are taken in 64 bits.
        const double perMinute = rect.height() / static_cast<double>(std::max<int64_t>(kStep, int64_t{end} - start));
        p.setPen(QColor(0x30, 0x30, 0x30));
        for (const DayGridTalk& t : b.talks) {
            // Moves the talk by as much as the session was moved: a talk at 560 in a session
            // stored at 540 and painted at 600 comes out at 620, still 20 minutes after the start.
            const int64_t ts = int64_t{t.start} + (int64_t{start} - b.start);
            double ty = rect.top() + static_cast<double>(ts - start) * perMinute;
            // A talk close to the one before, or to the heading lines, slides down below it
            // instead of being drawn over it.
            ty = std::max(ty, y);
            // Skips this talk but goes on, since the list need not be in time order and a later
            // entry may still fit.
            if (ty + sm.height() > text.bottom() + 2)
                continue;
            p.drawLine(QPointF(text.left(), ty), QPointF(text.left() + 6, ty));
            const QString s =
                TimeText(static_cast<int>(std::clamp<int64_t>(ts, 0, kDayMinutes))) + QLatin1Char(' ') + t.title;
            p.drawText(QRectF(text.left() + 8, ty, text.width() - 8, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       sm.elidedText(s, Qt::ElideRight, text.width() - 8));
            y = ty + sm.height();
        }
    }
    p.restore();
}

// The headers stick to the edges of `area`, while their labels take positions from the layout, so
// they stay in view and follow the grid when it scrolls.
void PaintDayGridHeaders(QPainter& p, const DayGridLayout& layout, const QRectF& area)
{
    p.save();
    const DayGridMetrics& m = layout.metrics;
    const QRectF all = layout.Bounds();
    const double top = area.top(), left = area.left();
    QFont font = p.font();
    QFontMetricsF fm(font);

    // Time ruler along the left edge of the area, hour labels at the hour lines.
    const QRectF ruler(left, std::max(top, all.top()), m.rulerWidth, area.bottom() - std::max(top, all.top()));
    p.fillRect(ruler, QColor(0xee, 0xee, 0xf2));
    p.setPen(QPen(QColor(0xa0, 0xa0, 0xa8), 0));
    p.drawLine(QPointF(left + m.rulerWidth, ruler.top()), QPointF(left + m.rulerWidth, ruler.bottom()));
    p.setPen(Qt::black);
    for (int h = layout.firstMinute; h <= layout.lastMinute; h += 60) {
        const double y = layout.YOfMinute(h);
        // Hours whose label would lie entirely beneath the header strip are left out; a partly
        // covered one is drawn and then painted over by the strip.
        if (y < top + m.headerHeight - fm.height() || y > area.bottom())
            continue;
        // Just below its line, so that the first hour is not half under the headers.
        p.drawLine(QPointF(left + m.rulerWidth - 10, y), QPointF(left + m.rulerWidth, y));
        p.drawText(QRectF(left, y + 1, m.rulerWidth - 6, fm.height()), Qt::AlignRight | Qt::AlignTop, TimeText(h));
    }

    // Room headers along the top edge, over the ruler's labels that scrolled beneath them.
    const QRectF header(std::max(left, all.left()), top, area.right() - std::max(left, all.left()), m.headerHeight);
    p.fillRect(header, QColor(0xe4, 0xe6, 0xec));
    p.setPen(QPen(QColor(0xa0, 0xa0, 0xa8), 0));
    p.drawLine(QPointF(header.left(), top + m.headerHeight), QPointF(header.right(), top + m.headerHeight));
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    QFontMetricsF bm(bold);
    for (size_t c = 0; c < layout.columns.size(); ++c) {
        const double x = layout.XOfColumn(static_cast<int>(c));
        if (x + m.columnWidth < left + m.rulerWidth || x > area.right())
            continue;
        const QRectF cell(x + 3, top + 1, m.columnWidth - 6, m.headerHeight - 2);
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xa8), 0));
        p.drawLine(QPointF(x, top), QPointF(x, top + m.headerHeight));
        p.setPen(Qt::black);
        // Two lines when the header is long: the room, then the building.
        const QString& h = layout.columns[c].header;
        p.drawText(cell, Qt::AlignCenter | Qt::TextWordWrap, h);
    }
    // The corner names the day.
    p.fillRect(QRectF(left, top, m.rulerWidth, m.headerHeight), QColor(0xe4, 0xe6, 0xec));
    // The room headers left the bold font set, but `fm` measures the normal one, so the font has
    // to be switched back before eliding.
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(left + 2, top, m.rulerWidth - 4, m.headerHeight), Qt::AlignCenter | Qt::TextWordWrap,
               fm.elidedText(layout.dayTitle.section(QLatin1Char(' '), 0, 0), Qt::ElideRight, m.rulerWidth - 4));
    p.restore();
}

void PaintDayGridLegend(QPainter& p, const QRectF& rect, const DayGridLayout& layout,
                        const DayGridPaintOptions& options)
{
    p.save();
    QFontMetricsF fm(p.font());
    const double box = std::min(rect.height() - 4, fm.height());
    double x = rect.left() + 2;
    for (const auto& [label, colour] : DayGridLegend(layout, options)) {
        const double w = box + 4 + fm.horizontalAdvance(label) + 12;
        // Each width includes a trailing gap of 12, which the last entry may lose over the edge.
        // The legend stops at the first entry that does not fit.
        if (x + w > rect.right() + 12)
            break;
        const QRectF swatch(x, rect.center().y() - box / 2, box, box);
        p.setPen(QPen(colour.darker(150), 0));
        p.setBrush(colour);
        p.drawRect(swatch);
        p.setPen(Qt::black);
        p.drawText(QRectF(x + box + 4, rect.top(), w, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        x += w;
    }
    p.restore();
}

void PaintDayGrid(QPainter& p, const DayGridLayout& layout, const QRectF& area, const DayGridPaintOptions& options)
{
    PaintDayGridBackground(p, layout, area);
    for (const DayGridBlock& b : layout.blocks) {
        const QRectF r = layout.BlockRect(b);
        // Blocks outside the area are skipped, which keeps repainting a small part of a large day
        // cheap.
        if (r.intersects(area))
            PaintDayGridBlock(p, b, r, b.start, b.end, options);
    }
    PaintDayGridHeaders(p, layout, area);
}
