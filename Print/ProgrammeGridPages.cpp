#include "ProgrammeGridPages.h"

#include "ConferenceDB.h"
#include "DayGridPainter.h"
#include "PdfPageFrame.h"
#include "PrintText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Sizes on paper in points; the grid is laid out in points, the painter scaled to the writer's pixels.
constexpr double kTitleBand = 24;
constexpr double kLegendBand = 22;
constexpr double kFontPt = 6.5;
constexpr double kMinColumn = 64;
constexpr double kMinPerMinute = 0.6; // a 20-minute talk keeps a line of its own
// The talk lines of a block shrink down to the last size before "+N more" takes the rest.
constexpr double kTalkPt[] = {kFontPt * 0.85, 5, 4.5};
constexpr double kListPt = 7;
constexpr double kListGap = 14;
constexpr int kListColumns = 3;

// The print shows the rooms the day uses; the screen shows every room, which on paper would leave most of a page
// empty for a conference with many rooms.
void KeepUsedColumns(DayGridLayout& layout)
{
    std::vector<int> newColumn(layout.columns.size(), -1);
    for (const DayGridBlock& b : layout.blocks)
        newColumn[static_cast<size_t>(b.column)] = 0;
    std::vector<DayGridColumn> kept;
    for (size_t c = 0; c < layout.columns.size(); ++c)
        if (newColumn[c] == 0) {
            newColumn[c] = static_cast<int>(kept.size());
            kept.push_back(layout.columns[c]);
        }
    for (DayGridBlock& b : layout.blocks)
        b.column = newColumn[static_cast<size_t>(b.column)];
    layout.columns = std::move(kept);
}

// The print spans the hours the day uses; the screen keeps at least 8:00 to 18:00 to drop sessions into.
void KeepUsedHours(DayGridLayout& layout)
{
    if (layout.blocks.empty())
        return;
    int first = layout.lastMinute, last = layout.firstMinute;
    for (const DayGridBlock& b : layout.blocks) {
        const QRectF r = layout.BlockRect(b);
        first = std::min(first, static_cast<int>(std::floor(layout.MinuteAtY(r.top()) + 1e-6)));
        last = std::max(last, static_cast<int>(std::ceil(layout.MinuteAtY(r.bottom()) - 1e-6)));
    }
    layout.firstMinute = std::max(layout.firstMinute, first / 60 * 60);
    layout.lastMinute = std::min(layout.lastMinute, std::max(layout.firstMinute + 60, (last + 59) / 60 * 60));
}

QString TalkLine(int minute, const QString& title)
{
    return PrintClock(std::clamp(minute, 0, 24 * 60)) + QLatin1Char(' ') + PrintText(title.toStdString());
}

// What of a block fits into the part of it on one page: the kind line, the talks (positions in the block's list)
// drawn at the chosen size, and those left for the day's list of continued talks.
struct PartFit
{
    QRectF rect;
    double blockTop = 0, perMinute = 0; // of the whole block, which places the talks by their times
    bool title = false, kind = false;
    double talkPt = kTalkPt[0];
    std::vector<size_t> shown, hidden;
    bool more = false; // the "+N more" line fits
};

// The text box inside a block, as the screen's blocks have it.
QRectF TextBox(const QRectF& rect)
{
    return rect.adjusted(5, 3, -4, -3);
}

QFont Scaled(const QFont& base, double pt, bool bold = false)
{
    QFont f = base;
    f.setPointSizeF(pt * base.pointSizeF() / kFontPt);
    f.setBold(bold);
    return f;
}

// The smallest talk line that still says something: the time and the first letters of the title.
bool TalkLineFits(const QFont& small, double width)
{
    return QFontMetricsF(small).horizontalAdvance(QStringLiteral("00:00 Mmmm\u2026")) <= width;
}

// The title, then the kind and times while all talks still fit below them at some size; otherwise the talks at the
// smallest size with the last line saying how many more there are.
PartFit FitPart(const QFont& base, const QRectF& rect, const std::vector<size_t>& talks)
{
    PartFit fit;
    fit.rect = rect;
    const QRectF text = TextBox(rect);
    const double room = text.height() + 2;
    const double line = QFontMetricsF(Scaled(base, kFontPt, true)).height();
    if (room < line)
        return fit;
    fit.title = true;
    const size_t n = talks.size();
    for (bool kind : {true, false}) {
        const double left = room - line * (kind ? 2 : 1);
        for (double pt : kTalkPt) {
            const QFont small = Scaled(base, pt);
            if (left >= 0 && left + 1e-6 >= static_cast<double>(n) * QFontMetricsF(small).height() &&
                (n == 0 || TalkLineFits(small, text.width() - 8))) {
                fit.kind = kind;
                fit.talkPt = pt;
                fit.shown = talks;
                return fit;
            }
        }
    }
    fit.talkPt = kTalkPt[std::size(kTalkPt) - 1];
    const QFont small = Scaled(base, fit.talkPt);
    int lines = static_cast<int>(std::floor((room - line) / QFontMetricsF(small).height() + 1e-6));
    // Too narrow for a talk line: the count alone, if even that fits.
    if (!TalkLineFits(small, text.width() - 8))
        lines = std::min(lines, 1);
    const size_t k = static_cast<size_t>(std::max(0, lines - 1));
    fit.shown.assign(talks.begin(), talks.begin() + static_cast<std::ptrdiff_t>(k));
    fit.hidden.assign(talks.begin() + static_cast<std::ptrdiff_t>(k), talks.end());
    fit.more = lines >= 1 && QFontMetricsF(small).horizontalAdvance(QStringLiteral("+99")) <= text.width() - 8;
    return fit;
}

// "+3 more — see page 12", shorter where the block is narrow.
QString MoreText(const QFontMetricsF& fm, size_t count, int page, double width)
{
    const QString n = QString::number(count);
    const QString p = QString::number(page);
    for (const QString& s : {QStringLiteral("+%1 more \u2014 see page %2").arg(n, p),
                             QStringLiteral("+%1 more, p. %2").arg(n, p), QStringLiteral("+%1 p. %2").arg(n, p)})
        if (fm.horizontalAdvance(s) <= width)
            return s;
    return QStringLiteral("+") + n;
}

// The block as the screen draws it (fill, border, title, kind and times), then the talks that fit at their times.
void PaintPart(QPainter& p, const DayGridBlock& b, const PartFit& fit, int listPage)
{
    p.save();
    const QRectF box = fit.rect.adjusted(1, 1, -1, -1);
    const QColor fill = DayGridBlockColour(b, DayGridPaintOptions());
    p.setPen(QPen(fill.darker(150), 0));
    p.setBrush(fill);
    p.drawRect(box);
    p.setClipRect(box, Qt::IntersectClip);
    const QRectF text = TextBox(fit.rect);
    const QFont base = p.font();
    double y = text.top();
    auto draw = [&](const QFont& font, const QString& s, double x, double at) {
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.drawText(QRectF(text.left() + x, at, text.width() - x, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(s, Qt::ElideRight, text.width() - x));
        return fm.height();
    };
    p.setPen(Qt::black);
    if (fit.title)
        y += draw(Scaled(base, kFontPt, true), b.title, 0, y);
    if (fit.kind)
        y += draw(base, b.kind + QStringLiteral(", ") + PrintSpan(b.start, b.end), 0, y);
    const QFont small = Scaled(base, fit.talkPt);
    const double h = QFontMetricsF(small).height();
    const size_t lines = fit.shown.size() + (fit.more ? 1 : 0);
    const double last = text.bottom() + 2;
    p.setPen(QColor(0x30, 0x30, 0x30));
    for (size_t i = 0; i < fit.shown.size(); ++i) {
        const DayGridTalk& t = b.talks[fit.shown[i]];
        // At the talk's own time where that leaves room for the lines below it.
        double ty = std::max(y, fit.blockTop + (static_cast<double>(t.start) - b.start) * fit.perMinute);
        ty = std::min(ty, last - static_cast<double>(lines - i) * h);
        p.drawLine(QPointF(text.left(), ty), QPointF(text.left() + 6, ty));
        y = ty + draw(small, TalkLine(t.start, t.title), 8, ty);
    }
    if (fit.more)
        draw(small, MoreText(QFontMetricsF(small), fit.hidden.size(), listPage, text.width() - 8), 8,
             std::max(y, last - h));
    p.restore();
}

// A session whose talks did not all fit its blocks: on the day's list after its grid pages.
struct Continued
{
    size_t block = 0;          // one of the session's blocks
    std::vector<size_t> talks; // positions in its list of talks, in time order
    int page = 0;              // of the day's list pages, from 0
};

// One day: the layout and how it is cut into pages.
struct DayPlan
{
    DayGridLayout layout;
    QString heading;
    int timePages = 1, columnPages = 1, columnsPerPage = 1;
    double slice = 0;
    std::vector<PartFit> fits;                   // per block and time page: blocks.size() * timePages
    std::map<index_t, Continued> continued;      // by session
    int listPages = 0;
    int GridPages() const { return timePages * columnPages; }
};

double RowsTop(const DayPlan& d, int t)
{
    return d.layout.metrics.headerHeight + t * d.slice;
}

// Lines of the list of continued talks per column and page.
struct ListMetrics
{
    double line = 0;
    int linesPerColumn = 1;
};

ListMetrics MeasureList(const QFont& base, double height)
{
    ListMetrics m;
    QFont f = base;
    f.setPointSizeF(kListPt * base.pointSizeF() / kFontPt);
    m.line = QFontMetricsF(f).height();
    m.linesPerColumn = std::max(2, static_cast<int>((height - kTitleBand) / m.line));
    return m;
}

// Walks the list of continued talks as it flows down the columns: `line(entry, talk, column, row)` for each line,
// talk -1 for an entry's heading. An entry starts a new column unless it fits the rest of this one; a longer one
// runs on with its heading repeated.
template <class Line>
int FlowList(DayPlan& d, const ListMetrics& m, Line line)
{
    int column = 0, used = 0;
    for (auto& [session, c] : d.continued) {
        const int need = 1 + static_cast<int>(c.talks.size());
        if (used > 0 && used + std::min(need, m.linesPerColumn) > m.linesPerColumn) {
            ++column;
            used = 0;
        }
        line(c, -1, column, used++);
        for (size_t t = 0; t < c.talks.size(); ++t) {
            if (used == m.linesPerColumn) {
                ++column;
                used = 0;
                line(c, -1, column, used++);
            }
            line(c, static_cast<int>(t), column, used++);
        }
    }
    return column;
}

void PlanList(DayPlan& d, const ListMetrics& m)
{
    // An entry's page is where its first line is.
    const Continued* previous = nullptr;
    const int columns = FlowList(d, m, [&previous](Continued& c, int, int column, int) {
        if (&c != previous)
            c.page = column / kListColumns;
        previous = &c;
    });
    d.listPages = d.continued.empty() ? 0 : columns / kListColumns + 1;
}

void PaintList(QPainter& p, DayPlan& d, const ListMetrics& m, int page, double width)
{
    const double columnWidth = (width - (kListColumns - 1) * kListGap) / kListColumns;
    QFont plain = p.font();
    plain.setPointSizeF(kListPt * plain.pointSizeF() / kFontPt);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetricsF pm(plain), bm(bold);
    FlowList(d, m, [&](const Continued& c, int talk, int column, int row) {
        if (column / kListColumns != page)
            return;
        const DayGridBlock& b = d.layout.blocks[c.block];
        const QString s =
            talk < 0 ? PrintSpan(b.start, b.end) + QStringLiteral("  ") +
                           PrintTitle(b.title.toStdString(), QStringLiteral("Untitled session")) +
                           QStringLiteral(" \u00B7 ") + d.layout.columns[static_cast<size_t>(b.column)].header
                     : TalkLine(b.talks[c.talks[static_cast<size_t>(talk)]].start,
                                b.talks[c.talks[static_cast<size_t>(talk)]].title);
        const double x = (column % kListColumns) * (columnWidth + kListGap);
        const double indent = talk < 0 ? 0 : 8;
        p.setFont(talk < 0 ? bold : plain);
        p.drawText(QRectF(x + indent, kTitleBand + row * m.line, columnWidth - indent, m.line),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   (talk < 0 ? bm : pm).elidedText(s, Qt::ElideRight, columnWidth - indent));
    });
}

DayPlan PlanDay(const ConferenceDB& db, index_t dayIndex, const QFont& base, double width, double height)
{
    DayPlan d;
    DayGridMetrics metrics;
    metrics.rulerWidth = 34;
    metrics.headerHeight = 24;
    d.layout = BuildDayGridLayout(db, dayIndex, metrics);
    DayGridLayout& layout = d.layout;
    KeepUsedColumns(layout);
    KeepUsedHours(layout);
    const int columns = static_cast<int>(layout.columns.size());
    const double minutes = std::max(60, layout.lastMinute - layout.firstMinute);
    const double body = height - kTitleBand - kLegendBand - metrics.headerHeight;
    // The day fills the page's height when that keeps it legible, and runs onto further pages when it does not.
    layout.metrics.pixelsPerMinute = std::max(kMinPerMinute, body / minutes);
    const int perPage = std::max(1, static_cast<int>((width - metrics.rulerWidth) / kMinColumn));
    d.columnPages = std::max(1, (columns + perPage - 1) / perPage);
    d.columnsPerPage = std::max(1, (columns + d.columnPages - 1) / d.columnPages);
    layout.metrics.columnWidth = std::max(kMinColumn, (width - metrics.rulerWidth) / d.columnsPerPage);
    const double dayHeight = (layout.lastMinute - layout.firstMinute) * layout.metrics.pixelsPerMinute;
    d.slice = body;
    if (dayHeight > body + 1e-6) {
        // Continuation pages break at whole hours when an hour fits.
        const double hour = 60 * layout.metrics.pixelsPerMinute;
        if (body >= hour)
            d.slice = std::floor(body / hour + 1e-9) * hour;
        d.timePages = std::max(1, static_cast<int>(std::ceil(dayHeight / d.slice - 1e-6)));
    }

    // Each block is cut at the page breaks; each part holds the talks that start in it.
    d.fits.resize(layout.blocks.size() * static_cast<size_t>(d.timePages));
    for (size_t i = 0; i < layout.blocks.size(); ++i) {
        const DayGridBlock& b = layout.blocks[i];
        const QRectF r = layout.BlockRect(b);
        std::vector<size_t> order(b.talks.size());
        for (size_t t = 0; t < order.size(); ++t)
            order[t] = t;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t x, size_t y) { return b.talks[x].start < b.talks[y].start; });
        // In double: a talk's stored time may lie anywhere in the range of int (the lint flags it).
        const double perMinute = b.end > b.start ? r.height() / (static_cast<double>(b.end) - b.start) : 0;
        for (int t = 0; t < d.timePages; ++t) {
            const double top = RowsTop(d, t), bottom = RowsTop(d, t + 1);
            const QRectF part = r.intersected(QRectF(r.left(), top, r.width(), bottom - top));
            if (part.isEmpty())
                continue;
            std::vector<size_t> here;
            for (size_t k : order) {
                // Talks outside their session's time are listed with the part nearest to it.
                const double y = std::clamp(r.top() + (static_cast<double>(b.talks[k].start) - b.start) * perMinute,
                                            r.top(), r.bottom());
                if ((y >= part.top() || t == 0 || part.top() <= r.top()) &&
                    (y < part.bottom() || t + 1 == d.timePages || part.bottom() >= r.bottom()))
                    here.push_back(k);
            }
            PartFit& fit = d.fits[i * static_cast<size_t>(d.timePages) + static_cast<size_t>(t)];
            fit = FitPart(base, part, here);
            fit.blockTop = r.top();
            fit.perMinute = perMinute;
            if (!fit.hidden.empty()) {
                Continued& c = d.continued[b.session];
                c.block = i;
                for (size_t k : fit.hidden)
                    if (std::find(c.talks.begin(), c.talks.end(), k) == c.talks.end())
                        c.talks.push_back(k);
            }
        }
    }
    for (auto& [session, c] : d.continued) {
        const DayGridBlock& b = layout.blocks[c.block];
        std::stable_sort(c.talks.begin(), c.talks.end(),
                         [&](size_t x, size_t y) { return b.talks[x].start < b.talks[y].start; });
    }
    return d;
}

} // namespace

GridPagesResult PaintGridPages(const ConferenceDB& db, PdfPageFrame& frame)
{
    GridPagesResult result;
    const QRectF content = frame.ContentRect(QPageLayout::Landscape);
    // Writer pixels per point.
    const double scale = frame.Mm(25.4) / 72;
    const double width = content.width() / scale, height = content.height() / scale;
    const QString conference = PrintTitle(db.m_Name, QString());
    // Fonts are sized for the writer's resolution; under the scale a point is a unit.
    const QFont base(PrintFont(kFontPt / scale), frame.Painter().device());
    const ListMetrics list = MeasureList(base, height);

    for (const auto& [dayIndex, title] : DayGridDays(db)) {
        const WorkDay* day = db.m_Days.GetEntryByIndex(dayIndex);
        const QDate date = PrintDate(day->m_Year, day->m_Month, day->m_Day);
        // Days whose date does not exist are in the booklet's "Not scheduled", not on a grid.
        if (!date.isValid())
            continue;
        DayPlan d = PlanDay(db, dayIndex, base, width, height);
        PlanList(d, list);
        const DayGridLayout& layout = d.layout;
        const QString when = PrintLongDate(date, day->m_Year, day->m_Month, day->m_Day);
        const QString heading = conference.isEmpty() ? when : conference + QStringLiteral(" \u2014 ") + when;
        const int pages = d.GridPages() + d.listPages;
        const int firstListPage = frame.PageNumber() + 1 + d.GridPages();
        auto startPage = [&](int page, bool continued) -> QPainter* {
            if (!frame.StartPage(QPageLayout::Landscape))
                return nullptr;
            QPainter& p = frame.Painter();
            p.save();
            p.translate(content.topLeft());
            p.scale(scale, scale);
            QString top = heading;
            if (continued)
                top += QStringLiteral(", talks continued from the grid");
            if (pages > 1)
                top += QStringLiteral(" (%1/%2)").arg(page).arg(pages);
            p.setPen(Qt::black);
            p.setFont(PrintFont(11 / scale, true));
            p.drawText(QRectF(0, 0, width, kTitleBand - 6), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(p.font()).elidedText(top, Qt::ElideRight, width));
            p.setFont(base);
            return &p;
        };

        int page = 0;
        for (int t = 0; t < d.timePages; ++t)
            for (int c = 0; c < d.columnPages; ++c) {
                QPainter* p = startPage(++page, false);
                if (!p)
                    return result;
                const int firstColumn = c * d.columnsPerPage;
                const int lastColumn = std::min(static_cast<int>(layout.columns.size()), firstColumn + d.columnsPerPage);
                const double x0 = layout.XOfColumn(firstColumn) - layout.metrics.rulerWidth;
                const double x1 = layout.XOfColumn(lastColumn);
                const double y0 = RowsTop(d, t) - layout.metrics.headerHeight;
                const double y1 = std::min(RowsTop(d, t + 1), layout.Bounds().bottom());
                const QRectF area(x0, y0, x1 - x0, y1 - y0);
                // The last slice shows the label of the day's last hour, which hangs below the grid.
                const double overhang = t + 1 == d.timePages ? 9 : 0;
                p->save();
                p->translate(0, kTitleBand);
                p->setClipRect(QRectF(0, 0, area.width(), area.height() + overhang));
                p->translate(-area.left(), -area.top());
                PaintDayGridBackground(*p, layout, area);
                for (size_t i = 0; i < layout.blocks.size(); ++i) {
                    const DayGridBlock& b = layout.blocks[i];
                    const PartFit& fit = d.fits[i * static_cast<size_t>(d.timePages) + static_cast<size_t>(t)];
                    if (b.column < firstColumn || b.column >= lastColumn || fit.rect.isEmpty())
                        continue;
                    const auto more = d.continued.find(b.session);
                    PaintPart(*p, b, fit, firstListPage + (more != d.continued.end() ? more->second.page : 0));
                }
                PaintDayGridHeaders(*p, layout, area);
                p->restore();
                PaintDayGridLegend(*p, QRectF(0, kTitleBand + area.height() + overhang, width, kLegendBand - overhang),
                                   layout, DayGridPaintOptions());
                p->restore();
            }
        for (int l = 0; l < d.listPages; ++l) {
            QPainter* p = startPage(++page, true);
            if (!p)
                return result;
            PaintList(*p, d, list, l, width);
            p->restore();
        }
        result.pagesPerDay.push_back(pages);
    }
    result.ok = true;
    return result;
}
