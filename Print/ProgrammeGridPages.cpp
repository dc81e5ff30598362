#include "ProgrammeGridPages.h"

#include "ConferenceDB.h"
#include "DayGridPainter.h"
#include "PdfPageFrame.h"
#include "PrintText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sizes on paper in points; the grid is laid out in points, the painter scaled to the writer's pixels.
constexpr double kTitleBand = 24;
constexpr double kLegendBand = 22;
constexpr double kFontPt = 6.5;
constexpr double kMinColumn = 64;
constexpr double kMaxColumn = 220;
constexpr double kMinPerMinute = 0.6; // a 20-minute talk keeps a line of its own
constexpr double kMaxPerMinute = 1.2;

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

} // namespace

GridPagesResult PaintGridPages(const ConferenceDB& db, PdfPageFrame& frame)
{
    GridPagesResult result;
    const QRectF content = frame.ContentRect(QPageLayout::Landscape);
    // Writer pixels per point.
    const double scale = frame.Mm(25.4) / 72;
    const double width = content.width() / scale, height = content.height() / scale;
    const double gridHeight = height - kTitleBand - kLegendBand;
    const QString conference = PrintTitle(db.m_Name, QString());

    for (const auto& [dayIndex, title] : DayGridDays(db)) {
        const WorkDay* day = db.m_Days.GetEntryByIndex(dayIndex);
        const QDate date = PrintDate(day->m_Year, day->m_Month, day->m_Day);
        // Days whose date does not exist are in the booklet's "Not scheduled", not on a grid.
        if (!date.isValid())
            continue;

        DayGridMetrics metrics;
        metrics.rulerWidth = 34;
        metrics.headerHeight = 24;
        DayGridLayout layout = BuildDayGridLayout(db, dayIndex, metrics);
        KeepUsedColumns(layout);
        const int columns = static_cast<int>(layout.columns.size());
        const double minutes = std::max(60, layout.lastMinute - layout.firstMinute);
        const double body = gridHeight - metrics.headerHeight;
        layout.metrics.pixelsPerMinute = std::clamp(body / minutes, kMinPerMinute, kMaxPerMinute);
        const int perPage = std::max(1, static_cast<int>((width - metrics.rulerWidth) / kMinColumn));
        const int columnPages = std::max(1, (columns + perPage - 1) / perPage);
        const int columnsPerPage = std::max(1, (columns + columnPages - 1) / columnPages);
        layout.metrics.columnWidth = std::clamp((width - metrics.rulerWidth) / columnsPerPage, kMinColumn, kMaxColumn);
        // Continuation pages break at whole hours when an hour fits.
        double slice = body;
        const double hour = 60 * layout.metrics.pixelsPerMinute;
        if (body >= hour)
            slice = std::floor(body / hour) * hour;
        const double dayHeight = (layout.lastMinute - layout.firstMinute) * layout.metrics.pixelsPerMinute;
        const int timePages = std::max(1, static_cast<int>(std::ceil(dayHeight / slice - 1e-6)));

        const QString heading = conference.isEmpty() ? PrintLongDate(date, day->m_Year, day->m_Month, day->m_Day)
                                                     : conference + QStringLiteral(" \u2014 ") +
                                                           PrintLongDate(date, day->m_Year, day->m_Month, day->m_Day);
        int pages = 0;
        for (int t = 0; t < timePages; ++t)
            for (int c = 0; c < columnPages; ++c) {
                if (!frame.StartPage(QPageLayout::Landscape))
                    return result;
                ++pages;
                QPainter& p = frame.Painter();
                p.save();
                p.translate(content.topLeft());
                p.scale(scale, scale);
                // Fonts are sized for the writer's resolution; under the scale a point is a unit.
                QString top = heading;
                if (timePages * columnPages > 1)
                    top += QStringLiteral(" (%1/%2)").arg(pages).arg(timePages * columnPages);
                p.setPen(Qt::black);
                p.setFont(PrintFont(11 / scale, true));
                p.drawText(QRectF(0, 0, width, kTitleBand - 6), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(p.font()).elidedText(top, Qt::ElideRight, width));
                p.setFont(PrintFont(kFontPt / scale));

                const int firstColumn = c * columnsPerPage;
                const int lastColumn = std::min(columns, firstColumn + columnsPerPage);
                const double x0 = layout.XOfColumn(firstColumn) - metrics.rulerWidth;
                const double x1 = layout.XOfColumn(lastColumn);
                const double y0 = metrics.headerHeight + t * slice - metrics.headerHeight;
                const double y1 = std::min(metrics.headerHeight + (t + 1) * slice, layout.Bounds().bottom());
                const QRectF area(x0, y0, x1 - x0, y1 - y0);
                // The last slice shows the label of the day's last hour, which hangs below the grid.
                const double overhang = t + 1 == timePages ? 9 : 0;
                p.save();
                p.translate(0, kTitleBand);
                p.setClipRect(QRectF(0, 0, area.width(), area.height() + overhang));
                p.translate(-area.left(), -area.top());
                PaintDayGrid(p, layout, area, DayGridPaintOptions());
                p.restore();
                PaintDayGridLegend(p, QRectF(0, kTitleBand + area.height() + overhang, width, kLegendBand - overhang),
                                   layout, DayGridPaintOptions());
                p.restore();
            }
        result.pagesPerDay.push_back(pages);
    }
    result.ok = true;
    return result;
}
