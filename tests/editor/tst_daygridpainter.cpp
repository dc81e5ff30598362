// The day grid without any widget: the layout computed from a database (time range, columns, side-by-side lanes
// of a double booking, problem marks) and the painting of a whole day onto a plain image, as a printed page would
// be painted.

#include "ConferenceDB.h"
#include "DayGridPainter.h"
#include "ProgrammePdf.h"
#include "schedule/ScheduleProblems.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>

namespace {

struct Day
{
    std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>();
    index_t day = 0, roomA = 0, roomB = 0;
    std::vector<index_t> sessions;
};

// One day, one track, rooms A (in Hall) and B (no building), sessions given as (start, end, room or 0).
Day MakeDay(const std::vector<std::tuple<int, int, int>>& spans)
{
    Day d;
    Building hall("Hall", {0, 0}, {Floorplan("G", "g.png", 0.1f)});
    const index_t b = d.db->m_Buildings.AddEntry(hall);
    Room a("A", 0, *d.db->m_Buildings.GetEntryByIndex(b), 0, 0);
    d.roomA = d.db->m_Rooms.AddEntry(a);
    Room rb;
    rb.m_Name = "B";
    d.roomB = d.db->m_Rooms.AddEntry(rb);
    for (const auto& [start, end, room] : spans) {
        PaperSession s("S" + std::to_string(d.sessions.size() + 1), start, end);
        if (room == 1)
            s.m_Rooms = {d.roomA};
        else if (room == 2)
            s.m_Rooms = {d.roomB};
        d.sessions.push_back(d.db->m_Sessions.AddEntry(s));
    }
    Track t("T", d.sessions);
    const index_t ti = d.db->m_Tracks.AddEntry(t);
    WorkDay w(24, 10, 2011, {ti});
    d.day = d.db->m_Days.AddEntry(w);
    return d;
}

} // namespace

class TestDayGridPainter : public QObject
{
    Q_OBJECT

private slots:
    void timeRangeAndColumns_data();
    void timeRangeAndColumns();
    void doubleBookingSharesTheColumn();
    void paintsAWholeDayHeadless();
    void extremeTimesPaintAndPrint();
};

void TestDayGridPainter::timeRangeAndColumns_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("headers");

    const QStringList rooms{"A, Hall", "B"};
    QTest::newRow("inside the default day") << 600 << 660 << 1 << 480 << 1080 << rooms;
    QTest::newRow("early and late, to full hours") << 430 << 1165 << 2 << 420 << 1200 << rooms;
    QTest::newRow("no room adds its column") << 600 << 660 << 0 << 480 << 1080 << (rooms + QStringList{"No room"});
    QTest::newRow("stored times outside the day stay at its edges") << -30 << 1500 << 1 << 0 << 1440 << rooms;
    // Times near the ends of int load (lint flags them); no arithmetic on them may overflow.
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    QTest::newRow("near the largest int") << kMax - 2 << kMax << 1 << 480 << 1440 << rooms;
    QTest::newRow("near the smallest int") << kMin << kMin + 3 << 2 << 0 << 1080 << rooms;
    QTest::newRow("from the smallest to the largest") << kMin << kMax << 1 << 0 << 1440 << rooms;
    QTest::newRow("ending before it starts") << kMax << kMin << 1 << 480 << 1440 << rooms;
}

void TestDayGridPainter::timeRangeAndColumns()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, room);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QStringList, headers);
    Day d = MakeDay({{start, end, room}});
    const DayGridLayout layout = BuildDayGridLayout(*d.db, d.day);
    QCOMPARE(layout.firstMinute, first);
    QCOMPARE(layout.lastMinute, last);
    QStringList shown;
    for (const DayGridColumn& c : layout.columns)
        shown << c.header;
    QCOMPARE(shown, headers);
    QCOMPARE(layout.blocks.size(), size_t(1));
    const QRectF r = layout.BlockRect(layout.blocks[0]);
    QVERIFY(layout.Bounds().contains(r));
    QVERIFY(r.height() >= 5 * layout.metrics.pixelsPerMinute);
    QCOMPARE(layout.ColumnAtX(r.center().x()), layout.blocks[0].column);
}

void TestDayGridPainter::doubleBookingSharesTheColumn()
{
    // S1 and S2 overlap in room A, S3 follows S2 there and overlaps nothing but S2's chain; S4 is alone in B.
    Day d = MakeDay({{540, 600, 1}, {570, 660, 1}, {660, 700, 1}, {540, 600, 2}});
    DayGridLayout layout = BuildDayGridLayout(*d.db, d.day);
    const auto rectOf = [&](index_t s) {
        for (const DayGridBlock& b : layout.blocks)
            if (b.session == s)
                return layout.BlockRect(b);
        return QRectF();
    };
    const double w = layout.metrics.columnWidth;
    QCOMPARE(rectOf(d.sessions[0]).width(), w / 2);
    QCOMPARE(rectOf(d.sessions[1]).width(), w / 2);
    QVERIFY(!rectOf(d.sessions[0]).intersects(rectOf(d.sessions[1])));
    QCOMPARE(rectOf(d.sessions[2]).width(), w); // back-to-back is no overlap
    QCOMPARE(rectOf(d.sessions[3]).width(), w);

    // The problem finder names both; only they are marked.
    MarkDayGridProblems(layout, FindScheduleProblems(*d.db));
    for (const DayGridBlock& b : layout.blocks)
        QCOMPARE(b.problems.isEmpty(), b.session != d.sessions[0] && b.session != d.sessions[1]);
}

void TestDayGridPainter::paintsAWholeDayHeadless()
{
    Day d = MakeDay({{540, 600, 1}, {570, 660, 1}, {720, 780, 2}});
    DayGridLayout layout = BuildDayGridLayout(*d.db, d.day);
    MarkDayGridProblems(layout, FindScheduleProblems(*d.db));
    const QRectF all = layout.Bounds();
    QImage image(all.size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        PaintDayGrid(p, layout, all, DayGridPaintOptions());
    }
    const auto pixel = [&](double x, double y) { return image.pixelColor(QPoint(int(x), int(y))); };
    const QColor paper = DayGridKindColour("PaperSession");
    for (const DayGridBlock& b : layout.blocks) {
        const QRectF r = layout.BlockRect(b);
        // The fill shows near the lower right corner, where no text runs.
        QCOMPARE(pixel(r.right() - 8, r.bottom() - 6), paper);
        // The double booking has a red frame at its edge; the block in B has none.
        const QColor edge = pixel(r.left() + 2, r.center().y());
        QCOMPARE(edge.red() > 180 && edge.green() < 80, !b.problems.isEmpty());
    }
    // Headers and ruler are painted over the black, and an empty cell is white.
    QVERIFY(pixel(all.width() - 2, 2) != QColor(Qt::black));
    QVERIFY(pixel(2, all.height() - 2) != QColor(Qt::black));
    QCOMPARE(pixel(layout.XOfColumn(0) + 5, layout.YOfMinute(1000) + 3), QColor(Qt::white));

    // The same function prints the day on a landscape page, as the header shows.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter p(&writer);
        const QRectF page = p.viewport();
        const double scale = std::min(page.width() / all.width(), page.height() / all.height());
        p.scale(scale, scale);
        PaintDayGrid(p, layout, all, DayGridPaintOptions());
    }
    QVERIFY(pdf.data().startsWith("%PDF"));
    QVERIFY(pdf.data().size() > 2000);

    // The track colours are the colours of the day's tracks.
    DayGridPaintOptions byTrack;
    byTrack.colourByTrack = true;
    QCOMPARE(DayGridBlockColour(layout.blocks[0], byTrack), DayGridTrackColour(0));
    QCOMPARE(DayGridLegend(layout, byTrack).size(), size_t(1));
    QCOMPARE(DayGridLegend(layout, DayGridPaintOptions()).front().first, QStringLiteral("Paper Session"));
}

// Sessions and talks at times near the ends of int are drawn at the day's edges, on screen and in the PDF (the
// sanitizer build aborts on any overflow on the way).
void TestDayGridPainter::extremeTimesPaintAndPrint()
{
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    Day d = MakeDay({{kMax - 2, kMax, 1}, {kMin, kMax, 1}, {kMin, kMin + 1, 2}, {kMax, kMin, 2}});
    const std::pair<int, int> talkTimes[] = {{kMin, kMax}, {kMax, kMax}, {kMin, kMin}, {0, kMax}};
    for (size_t i = 0; i < d.sessions.size(); ++i) {
        PaperTalk t;
        t.m_Title = "Talk " + std::to_string(i);
        t.m_Start = talkTimes[i].first;
        t.m_End = talkTimes[i].second;
        const index_t ti = d.db->m_Talks.AddEntry(t);
        auto* s = dynamic_cast<PaperSession*>(d.db->m_Sessions.GetEntryByIndex(d.sessions[i]));
        QVERIFY(s);
        s->m_Talks = {ti};
    }
    DayGridLayout layout = BuildDayGridLayout(*d.db, d.day);
    MarkDayGridProblems(layout, FindScheduleProblems(*d.db));
    QCOMPARE(layout.blocks.size(), d.sessions.size());
    const QRectF all = layout.Bounds();
    for (const DayGridBlock& b : layout.blocks)
        QVERIFY(all.contains(layout.BlockRect(b)));
    QImage image(all.size().toSize(), QImage::Format_RGB32);
    {
        QPainter p(&image);
        PaintDayGrid(p, layout, all, DayGridPaintOptions());
    }

    PdfOptions options;
    std::string pdf, error;
    PdfResult result;
    QVERIFY2(RenderProgrammePdf(*d.db, options, pdf, result, error), error.c_str());
    QVERIFY(QByteArray::fromStdString(pdf).startsWith("%PDF"));
    QCOMPARE(result.gridPagesPerDay.size(), size_t(1));
    QVERIFY(result.bookletPages > 0);
}

// A QGuiApplication only: the painting needs fonts, not widgets.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestDayGridPainter test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_daygridpainter.moc"
