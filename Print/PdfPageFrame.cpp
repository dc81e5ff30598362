/*
 * Runs one painter over all pages of a PDF writer. A page's number is drawn only when the page
 * ends, in StartPage or Finish, so callers must close with Finish to get the last one. The writer
 * must outlive the frame.
 */
#include "PdfPageFrame.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>

namespace {
constexpr double kMarginMm = 15;
constexpr double kFootMm = 8; // the page number's band inside the lower margin
} // namespace

PdfPageFrame::PdfPageFrame(QPdfWriter& writer, QPageLayout::Orientation first)
    : m_Writer(writer), m_Painter(nullptr), m_Orientation(first)
{
    // The margins are ours: the painter sees the whole sheet.
    m_Writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    m_Writer.setPageOrientation(first);
    m_Painter = new QPainter(&m_Writer);
}

PdfPageFrame::~PdfPageFrame()
{
    // Without Finish the document is still ended here, but its last page gets no number.
    if (m_Painter->isActive())
        m_Painter->end();
    delete m_Painter;
}

bool PdfPageFrame::IsActive() const
{
    return m_Painter->isActive();
}

double PdfPageFrame::Mm(double mm) const
{
    return mm * m_Writer.resolution() / 25.4;
}

QRectF PdfPageFrame::ContentRect(QPageLayout::Orientation orientation) const
{
    // A copy, so measuring the other orientation leaves the writer's current page alone.
    QPageLayout layout = m_Writer.pageLayout();
    layout.setOrientation(orientation);
    const QRectF full = layout.fullRectPixels(m_Writer.resolution());
    const double m = Mm(kMarginMm);
    return full.adjusted(m, m, -m, -m);
}

void PdfPageFrame::DrawFoot()
{
    if (!m_bNumbered)
        return;
    QPageLayout layout = m_Writer.pageLayout();
    const QRectF full = layout.fullRectPixels(m_Writer.resolution());
    const double m = Mm(kMarginMm);
    // Centres the band in the margin: (15 - 8) / 2 = 3.5 mm lie above it and 3.5 mm below.
    const QRectF band(full.left() + m, full.bottom() - m + Mm(kMarginMm - kFootMm) / 2, full.width() - 2 * m,
                      Mm(kFootMm));
    m_Painter->save();
    QFont font(QStringLiteral("sans-serif"));
    font.setPointSizeF(9);
    m_Painter->setFont(font);
    m_Painter->setPen(Qt::black);
    m_Painter->drawText(band, Qt::AlignCenter, QString::number(m_Page));
    m_Painter->restore();
}

bool PdfPageFrame::StartPage(QPageLayout::Orientation orientation, bool numbered)
{
    if (!m_Painter->isActive() || (onPage && !onPage(m_Page + 1)))
        return false;
    // The painter's begin already opened the first sheet, so the first call adds none and ignores
    // `orientation`.
    if (m_Page > 0) {
        // Must come before the orientation and m_bNumbered change, since DrawFoot reads both for
        // the page being left.
        DrawFoot();
        if (orientation != m_Orientation) {
            // Takes effect with the next newPage, hence set before it.
            m_Writer.setPageOrientation(orientation);
            m_Orientation = orientation;
        }
        if (!m_Writer.newPage())
            return false;
    }
    ++m_Page;
    m_bNumbered = numbered;
    return true;
}

bool PdfPageFrame::Finish()
{
    if (!m_Painter->isActive())
        return false;
    if (m_Page > 0)
        DrawFoot();
    return m_Painter->end();
}
