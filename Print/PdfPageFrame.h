#pragma once

// The pages of the programme PDF: paper, orientation, margins and the page number at the foot of every page.
// Sizes are device pixels of the writer.

#include <QPageLayout>
#include <QRectF>

#include <functional>

class QPainter;
class QPdfWriter;

class PdfPageFrame
{
public:
    // `first` is the orientation of the first page; it must be known before the painter begins.
    PdfPageFrame(QPdfWriter& writer, QPageLayout::Orientation first);
    ~PdfPageFrame();
    PdfPageFrame(const PdfPageFrame&) = delete;
    PdfPageFrame& operator=(const PdfPageFrame&) = delete;

    bool IsActive() const;
    QPainter& Painter() { return *m_Painter; }

    // Ends the current page with its number (unless `numbered` was false) and starts the next one. False also when
    // `onPage` (given the number of the page about to start) says to stop.
    bool StartPage(QPageLayout::Orientation orientation, bool numbered = true);
    std::function<bool(int page)> onPage;
    // Ends the last page.
    bool Finish();

    // The area inside the margins, without the foot, of a page in `orientation`.
    QRectF ContentRect(QPageLayout::Orientation orientation) const;
    int PageNumber() const { return m_Page; }
    // Millimetres in device pixels.
    double Mm(double mm) const;

private:
    void DrawFoot();

    QPdfWriter& m_Writer;
    QPainter* m_Painter;
    QPageLayout::Orientation m_Orientation;
    int m_Page = 0; // the page being painted; 0 before the first
    bool m_bNumbered = true;
};
