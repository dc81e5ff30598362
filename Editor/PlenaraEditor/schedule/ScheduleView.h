#pragma once

// The day grid on screen: a scene holding one item per block of a DayGridLayout, and the view that draws the
// grid behind them, keeps the room headers and the time ruler in sight while scrolling, zooms, and turns the
// user's gestures into requests. The view changes nothing itself: a drag only moves the item's picture, and the
// tab changes the model once, when the gesture ends (see ScheduleTab).
//
// Gestures: a block dragged moves (snapped to 5 minutes, into another room's column, or onto a day's tab of the
// day bar); its lower edge dragged resizes; a drag over an empty part of a column asks for a new session there;
// a double-click shows the session. Keys on the selected block: Up/Down move it by 5 minutes, Ctrl+Left/Right
// to the previous or next day, Delete asks to delete it. Ctrl+wheel, Ctrl++ and Ctrl+- zoom.

#include "DayGridPainter.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QGraphicsRectItem;
class QTabBar;

// Drags of unscheduled talks and posters carry this type: lines "talk <index>" and "poster <index>".
inline const char* const kScheduleEntriesMime = "application/x-agendarium-entries";

class ScheduleBlockItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 28 };
    // `block` lives in the scene's layout, which outlives the item.
    ScheduleBlockItem(const DayGridBlock& block, const QRectF& rect, const DayGridPaintOptions* options);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const DayGridBlock& Block() const { return *m_pBlock; }
    // The same session and room in a rebuilt layout: the item stays, only its picture follows.
    void Rebind(const DayGridBlock& block, const QRectF& rect);
    QRectF HomeRect() const { return m_Home; }
    // Where a drag would put the block (scene coordinates) and the times it would then have.
    void ShowPreview(const QRectF& sceneRect, int start, int end);
    void EndPreview();
    bool InPreview() const { return m_bPreview; }
    void SetDropTarget(bool on);
    // Frames and tool tip after the block's problems changed.
    void ProblemsChanged();

private:
    const DayGridBlock* m_pBlock;
    QRectF m_Home;
    QRectF m_Rect; // in item coordinates
    const DayGridPaintOptions* m_pOptions;
    int m_Start, m_End;
    bool m_bPreview = false;
    bool m_bDropTarget = false;
};

class ScheduleScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit ScheduleScene(QObject* parent = nullptr);

    // Replaces every item by those of `layout`.
    void SetLayout(DayGridLayout layout);
    const DayGridLayout& Layout() const { return m_Layout; }
    DayGridLayout& MutableLayout() { return m_Layout; }
    DayGridPaintOptions& Options() { return m_Options; }
    const DayGridPaintOptions& Options() const { return m_Options; }
    const std::vector<ScheduleBlockItem*>& Blocks() const { return m_Items; }
    // The block of the session in that room; else the session's first block; null when it has none.
    ScheduleBlockItem* BlockOf(index_t session, index_t room = 0) const;
    ScheduleBlockItem* SelectedBlock() const;
    // Repaints blit the blocks that did not change instead of drawing their texts again (a drag repaints the view
    // at every mouse move). Switched on when idle after a new day is shown, or at the latest by a gesture.
    void CacheBlocks();
    void SelectBlock(ScheduleBlockItem* item);

signals:
    // Before the items are replaced: whoever holds one lets go of it.
    void aboutToReplaceItems();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    DayGridLayout m_Layout;
    DayGridPaintOptions m_Options;
    std::vector<ScheduleBlockItem*> m_Items;
    bool m_bCaching = false;
};

class ScheduleView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ScheduleView(QWidget* parent = nullptr);

    ScheduleScene* Scene() const { return m_pScene; }
    // The bar whose tabs take blocks dropped on them.
    void SetDayBar(QTabBar* bar) { m_pDayBar = bar; }
    void ZoomBy(double factor);
    double Zoom() const { return m_Zoom; }
    // The scene point under a viewport point (for tests and the benchmark: where to press).
    QPoint ViewportPointOf(const QPointF& scenePoint) const;
    // The width of each of `columns` room columns so that together they fill the view at zoom 1, but not less
    // than the width that keeps a block legible (then the view scrolls sideways).
    double FittedColumnWidth(size_t columns, const DayGridMetrics& metrics) const;

signals:
    void blockMoved(index_t session, index_t fromRoom, index_t toRoom, int newStart);
    void blockResized(index_t session, int newEnd);
    void blockDroppedOnDay(index_t session, int dayTab);
    void blockNudged(index_t session, int minutes);
    void blockDayStep(index_t session, int step);
    void blockDeleteRequested(index_t session);
    void blockActivated(index_t session);
    void areaDragged(index_t room, int start, int end);
    void entriesDropped(index_t session, const std::vector<index_t>& talks, const std::vector<index_t>& posters);
    // The viewport changed its width: the columns may be refitted.
    void widthChanged();

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Gesture { None, Move, Resize, Create };

    // The block under a viewport point, unless the point lies on the sticky headers or ruler.
    ScheduleBlockItem* BlockAt(const QPoint& viewportPos) const;
    bool OnHeaders(const QPoint& viewportPos) const;
    static int Snap(double minute);
    // The day tab under a global point; -1 when none.
    int DayTabAt(const QPoint& globalPos) const;
    void UpdateGesture(const QPoint& viewportPos);
    void SetDropTarget(ScheduleBlockItem* item);
    // Marks the day tab a dragged block would go to (-1: none).
    void HighlightDayTab(int tab);
    void EndGesture();

    ScheduleScene* m_pScene;
    QPointer<QTabBar> m_pDayBar;
    double m_Zoom = 1.0;

    Gesture m_Gesture = Gesture::None;
    bool m_bStarted = false; // moved further than a click
    QPoint m_PressPos;
    QPointF m_PressScene;
    ScheduleBlockItem* m_pDragged = nullptr;
    int m_PreviewStart = 0, m_PreviewEnd = 0, m_PreviewColumn = 0;
    int m_CreateColumn = 0;
    QGraphicsRectItem* m_pCreateBand = nullptr;
    ScheduleBlockItem* m_pDropTarget = nullptr;
    int m_HighlightedTab = -1;
};

// The legend of the colours, painted as the printed page paints it.
class ScheduleLegend : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduleLegend(QWidget* parent = nullptr);
    void SetSource(const ScheduleScene* scene) { m_pScene = scene; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ScheduleScene* m_pScene = nullptr;
};
