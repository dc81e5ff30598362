/*
 * Shows one day as blocks in room columns and turns mouse, key and drop input into signals,
 * without changing the schedule itself. The scene owns the layout and one item per block, and each
 * item points into that layout, so a new layout must rebind or delete the items before the old one
 * is released. A press chooses a gesture, moves update its preview, and the release ends the
 * gesture before it emits the request. The view also holds pointers to the dragged item and the
 * drop target; the scene's aboutToReplaceItems signal makes it let go of them before items are
 * deleted.
 */
#include "schedule/ScheduleView.h"

#include <QResizeEvent>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// Minutes. It is the grid for snapping, the step of the Up and Down keys and the shortest length a
// block can be resized to.
constexpr int kStep = 5;
constexpr int kDayMinutes = 1440;
// How close to a block's lower edge (in viewport pixels) a press resizes instead of moving.
constexpr int kEdgeGrip = 5;

QString TipOf(const DayGridBlock& b)
{
    QString tip = b.kind + QStringLiteral(": ") + b.title;
    for (const QString& p : b.problems)
        tip += QLatin1Char('\n') + p;
    return tip;
}

// The entries a drag of unscheduled talks and posters carries.
bool ReadEntries(const QMimeData* mime, std::vector<index_t>& talks, std::vector<index_t>& posters)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kScheduleEntriesMime)))
        return false;
    const QList<QByteArray> lines = mime->data(QString::fromLatin1(kScheduleEntriesMime)).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // A usable line is a kind and a positive number: "talk 12" adds 12 to the talks, while
        // "talk 0", "talk x" and the blank line after a final newline are skipped without
        // rejecting the others.
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const uint index = parts[1].toUInt(&ok);
        if (!ok || index == 0)
            continue;
        if (parts[0] == "talk")
            talks.push_back(index);
        else if (parts[0] == "poster")
            posters.push_back(index);
    }
    // False when no line was usable, so that the drop is ignored instead of emitting two empty
    // lists.
    return !talks.empty() || !posters.empty();
}
} // namespace

ScheduleBlockItem::ScheduleBlockItem(const DayGridBlock& block, const QRectF& rect, const DayGridPaintOptions* options)
    : m_pBlock(&block), m_Home(rect), m_Rect(0, 0, rect.width(), rect.height()), m_pOptions(options),
      m_Start(block.start), m_End(block.end)
{
    // The place in the scene is kept in the item's position and m_Rect starts at 0,0, so moving a
    // block does not change its own coordinates.
    setPos(rect.topLeft());
    setFlag(ItemIsSelectable);
    setData(0, QVariant::fromValue<uint>(block.session));
    setData(1, QVariant::fromValue<uint>(block.room));
    setToolTip(TipOf(block));
}

namespace {
// Whether two blocks paint alike, so that a cached picture may stay.
bool SamePicture(const DayGridBlock& a, const DayGridBlock& b)
{
    // Whatever the painting of a block depends on has to be compared here; a field left out would
    // keep its old picture after a rebuild. The rectangle is compared by the caller.
    if (a.start != b.start || a.end != b.end || a.title != b.title || a.kind != b.kind || a.classTag != b.classTag ||
        a.trackPos != b.trackPos || a.problems != b.problems || a.built != b.built || a.talks.size() != b.talks.size())
        return false;
    for (size_t i = 0; i < a.talks.size(); ++i)
        if (a.talks[i].start != b.talks[i].start || a.talks[i].end != b.talks[i].end ||
            a.talks[i].title != b.talks[i].title)
            return false;
    return true;
}
} // namespace

void ScheduleBlockItem::Rebind(const DayGridBlock& block, const QRectF& rect)
{
    // Must be worked out while m_pBlock still points to the old block. A block in preview or
    // marked as drop target counts as different, since its picture shows that state.
    const bool same = !m_bPreview && !m_bDropTarget && rect == m_Home && SamePicture(*m_pBlock, block);
    m_pBlock = &block;
    // Even with an unchanged picture the pointer had to move to the new block, because the old
    // layout is released when SetLayout returns.
    if (same) {
        setToolTip(TipOf(block));
        return;
    }
    // Has to come before m_Rect changes: boundingRect returns it, and the scene needs the old
    // extent to repaint the area the block leaves.
    prepareGeometryChange();
    m_pBlock = &block;
    m_bPreview = false;
    m_bDropTarget = false;
    setZValue(0);
    m_Home = rect;
    m_Rect = QRectF(0, 0, rect.width(), rect.height());
    m_Start = block.start;
    m_End = block.end;
    setPos(rect.topLeft());
    setToolTip(TipOf(block));
    update();
}

QRectF ScheduleBlockItem::boundingRect() const
{
    return m_Rect;
}

void ScheduleBlockItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    unsigned state = BlockPlain;
    if (isSelected())
        state |= BlockSelected;
    if (m_bDropTarget)
        state |= BlockDropTarget;
    if (m_bPreview)
        state |= BlockMoving;
    PaintDayGridBlock(*painter, *m_pBlock, m_Rect, m_Start, m_End, *m_pOptions, state);
}

void ScheduleBlockItem::ShowPreview(const QRectF& sceneRect, int start, int end)
{
    // Mouse moves within one snapping step give the same rectangle and times, so they cost no
    // repaint.
    if (m_bPreview && pos() == sceneRect.topLeft() && m_Rect.size() == sceneRect.size() && m_Start == start &&
        m_End == end)
        return;
    prepareGeometryChange();
    m_bPreview = true;
    // Lifts the dragged block above its neighbours, which lie at 0; the band of a new session lies
    // above both at 2.
    setZValue(1);
    m_Rect = QRectF(QPointF(0, 0), sceneRect.size());
    m_Start = start;
    m_End = end;
    setPos(sceneRect.topLeft());
    update();
}

void ScheduleBlockItem::EndPreview()
{
    if (!m_bPreview)
        return;
    prepareGeometryChange();
    m_bPreview = false;
    setZValue(0);
    // Everything is restored from m_Home and the block, so the block must still exist: a preview
    // has to end before its layout is replaced.
    m_Rect = QRectF(QPointF(0, 0), m_Home.size());
    m_Start = m_pBlock->start;
    m_End = m_pBlock->end;
    setPos(m_Home.topLeft());
    update();
}

void ScheduleBlockItem::SetDropTarget(bool on)
{
    if (m_bDropTarget != on) {
        m_bDropTarget = on;
        update();
    }
}

void ScheduleBlockItem::ProblemsChanged()
{
    setToolTip(TipOf(*m_pBlock));
    update();
}

ScheduleScene::ScheduleScene(QObject* parent) : QGraphicsScene(parent)
{
    // Items change only when a day is rebuilt or while one is dragged: no index to keep up to date.
    setItemIndexMethod(NoIndex);
}

void ScheduleScene::SetLayout(DayGridLayout layout)
{
    // Items of a session and room that stay are kept (after an edit that is nearly all of them); the others go.
    // Every item is bound to a block of the new layout before the old one is released.
    emit aboutToReplaceItems();
    // A session can have a block in more than one room, so both form the key: session 7 in rooms 2
    // and 3 gives two entries.
    std::map<std::pair<index_t, index_t>, ScheduleBlockItem*> old;
    for (ScheduleBlockItem* item : m_Items)
        old.emplace(std::make_pair(item->Block().session, item->Block().room), item);
    // Another day starts without cached pictures, so that its first paint draws each block once, not twice; the
    // pictures are drawn when the event loop is idle next, before the user can have begun a drag.
    if (layout.day != m_Layout.day)
        m_bCaching = false;
    // Several calls before the event loop is idle queue several timers; the first one switches
    // caching on and the others return at once.
    if (!m_bCaching)
        QTimer::singleShot(0, this, &ScheduleScene::CacheBlocks);
    // After the swap the parameter holds the old layout until this function returns, so Rebind can
    // still compare against the old blocks.
    std::swap(m_Layout, layout);
    std::vector<ScheduleBlockItem*> items;
    items.reserve(m_Layout.blocks.size());
    for (const DayGridBlock& b : m_Layout.blocks) {
        auto it = old.find({b.session, b.room});
        if (it != old.end()) {
            // The item itself survives, and with it its selection, so an edit does not deselect
            // the block.
            it->second->Rebind(b, m_Layout.BlockRect(b));
            items.push_back(it->second);
            old.erase(it);
        } else {
            // The item keeps the address of b, so the blocks of m_Layout must stay in place for as
            // long as the items exist; adding or removing some through MutableLayout would break
            // them.
            auto* item = new ScheduleBlockItem(b, m_Layout.BlockRect(b), &m_Options);
            if (m_bCaching)
                item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
            addItem(item);
            items.push_back(item);
        }
    }
    // What is left had no block in the new layout. Deleting a graphics item also takes it out of
    // the scene.
    for (auto& [key, item] : old)
        delete item;
    m_Items = std::move(items);
    setSceneRect(m_Layout.Bounds());
}

void ScheduleScene::CacheBlocks()
{
    if (m_bCaching)
        return;
    // Set before the loop ends up mattering to later layouts: SetLayout reads it to give new items
    // the same cache mode.
    m_bCaching = true;
    for (ScheduleBlockItem* item : m_Items)
        item->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
}

ScheduleBlockItem* ScheduleScene::BlockOf(index_t session, index_t room) const
{
    ScheduleBlockItem* first = nullptr;
    for (ScheduleBlockItem* item : m_Items) {
        if (item->Block().session != session)
            continue;
        if (item->Block().room == room)
            return item;
        if (!first)
            first = item;
    }
    return first;
}

ScheduleBlockItem* ScheduleScene::SelectedBlock() const
{
    // The type check makes the cast valid, since the scene can also hold the plain rectangle of
    // the create band.
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == ScheduleBlockItem::Type)
            return static_cast<ScheduleBlockItem*>(item);
    return nullptr;
}

void ScheduleScene::SelectBlock(ScheduleBlockItem* item)
{
    // Clearing and selecting the same block again would emit selectionChanged although nothing
    // changed.
    if (item && item->isSelected() && selectedItems().size() == 1)
        return;
    clearSelection();
    if (item)
        item->setSelected(true);
}

void ScheduleScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    PaintDayGridBackground(*painter, m_Layout, rect);
}

ScheduleView::ScheduleView(QWidget* parent) : QGraphicsView(parent), m_pScene(new ScheduleScene(this))
{
    setScene(m_pScene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAcceptDrops(true);
    // Needed to receive moves with no button held, which is when the resize cursor is shown.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setTransformationAnchor(AnchorUnderMouse);
    setViewportUpdateMode(SmartViewportUpdate);
    // A rebuild in the middle of a gesture (an undo by key while the button is held) ends the gesture.
    connect(m_pScene, &ScheduleScene::aboutToReplaceItems, this, [this] {
        EndGesture();
        SetDropTarget(nullptr);
    });
}

QPoint ScheduleView::ViewportPointOf(const QPointF& scenePoint) const
{
    return mapFromScene(scenePoint);
}

void ScheduleView::ZoomBy(double factor)
{
    // A step past a limit is cut to it: 3.6 times 1.25 is 4.5 and becomes 4.0. A further step then
    // changes nothing and returns below.
    const double zoom = std::clamp(m_Zoom * factor, 0.25, 4.0);
    if (zoom == m_Zoom)
        return;
    m_Zoom = zoom;
    // Sets the whole transform instead of scaling the current one, so rounding does not build up
    // and m_Zoom stays the true scale.
    setTransform(QTransform::fromScale(m_Zoom, m_Zoom));
    viewport()->update();
}

double ScheduleView::FittedColumnWidth(size_t columns, const DayGridMetrics& metrics) const
{
    constexpr double kLegible = 150;
    if (columns == 0)
        return kLegible;
    // One pixel spare, so that a fitted grid never needs the horizontal scroll bar; and the room of the vertical
    // scroll bar while it is not shown yet: a day is taller than the view, so it appears once the grid is in.
    double room = viewport()->width() - metrics.rulerWidth - 1;
    if (!verticalScrollBar()->isVisible() && verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        room -= verticalScrollBar()->sizeHint().width();
    // With a viewport of 1000, a ruler of 60 and a hidden scroll bar of 16, 923 pixels remain: 4
    // columns get 230 each, while 8 would get 115 and are held at 150.
    return std::max(kLegible, std::floor(room / static_cast<double>(columns)));
}

void ScheduleView::resizeEvent(QResizeEvent* event)
{
    const int before = event->oldSize().width();
    QGraphicsView::resizeEvent(event);
    // Sent after the base class has handled the resize, and not for a change of height alone,
    // which does not affect the column width.
    if (event->size().width() != before)
        emit widthChanged();
}

void ScheduleView::drawForeground(QPainter* painter, const QRectF&)
{
    // The headers sit at the top and left of what is in view, over whatever scrolled beneath them.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    PaintDayGridHeaders(*painter, m_pScene->Layout(), visible);
}

void ScheduleView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Scrolled pixels would carry the sticky headers along: repaint the view.
    viewport()->update();
}

bool ScheduleView::OnHeaders(const QPoint& viewportPos) const
{
    const DayGridMetrics& m = m_pScene->Layout().metrics;
    // The headers are drawn in scene units and scale with the zoom, while the point is in pixels:
    // a header height of 40 covers 60 pixels at zoom 1.5.
    return viewportPos.x() < m.rulerWidth * m_Zoom || viewportPos.y() < m.headerHeight * m_Zoom;
}

ScheduleBlockItem* ScheduleView::BlockAt(const QPoint& viewportPos) const
{
    // A block scrolled beneath the headers is hidden there, so a press on them must not reach it.
    if (OnHeaders(viewportPos))
        return nullptr;
    // Qt lists the items from the top down, so where blocks overlap the one in front is taken.
    for (QGraphicsItem* item : items(viewportPos))
        if (item->type() == ScheduleBlockItem::Type)
            return static_cast<ScheduleBlockItem*>(item);
    return nullptr;
}

int ScheduleView::Snap(double minute)
{
    // Rounds to the nearest step: 62.4 gives 60 and 62.6 gives 65.
    return static_cast<int>(std::lround(minute / kStep)) * kStep;
}

int ScheduleView::DayTabAt(const QPoint& globalPos) const
{
    // The bar is a separate widget and may be gone or hidden, hence the check and the global
    // coordinates.
    if (!m_pDayBar || !m_pDayBar->isVisible())
        return -1;
    const QPoint at = m_pDayBar->mapFromGlobal(globalPos);
    return m_pDayBar->rect().contains(at) ? m_pDayBar->tabAt(at) : -1;
}

void ScheduleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Clears what a gesture without a release may have left, before the state of the new one is
    // set.
    EndGesture();
    const QPoint pos = event->position().toPoint();
    m_pScene->CacheBlocks();
    m_PressPos = pos;
    m_PressScene = mapToScene(pos);
    if (ScheduleBlockItem* item = BlockAt(pos)) {
        m_pScene->SelectBlock(item);
        m_pDragged = item;
        const QPoint bottom = mapFromScene(item->mapToScene(item->boundingRect().bottomLeft()));
        // Measured in viewport pixels, so the grip is equally thick at every zoom: with the edge
        // at 200, a press at 196 resizes and one at 190 moves.
        m_Gesture = bottom.y() - pos.y() <= kEdgeGrip ? Gesture::Resize : Gesture::Move;
        m_PreviewStart = item->Block().start;
        m_PreviewEnd = item->Block().end;
        // Starting value for a move, which keeps the last valid column while the pointer is
        // outside all of them.
        m_PreviewColumn = item->Block().column;
        return;
    }
    m_pScene->SelectBlock(nullptr);
    const int column = m_pScene->Layout().ColumnAtX(m_PressScene.x());
    // Requires a real column, because the release uses m_CreateColumn as an index into the
    // layout's columns.
    if (!OnHeaders(pos) && column >= 0) {
        m_Gesture = Gesture::Create;
        m_CreateColumn = column;
    }
}

void ScheduleView::UpdateGesture(const QPoint& pos)
{
    const DayGridLayout& layout = m_pScene->Layout();
    const QPointF scenePos = mapToScene(pos);
    switch (m_Gesture) {
    case Gesture::Move: {
        const DayGridBlock& b = m_pDragged->Block();
        // From where the block is drawn: a stored time may lie anywhere in int's range.
        const int from = std::clamp(b.start, 0, kDayMinutes);
        const int length = std::clamp(b.end, 0, kDayMinutes) - from;
        // The resulting start is snapped, not the distance. At 2 pixels per minute a block at 540
        // dragged down by 46 pixels comes to 563 and snaps to 565; one at 543 also lands on the
        // grid.
        int start = Snap(from + (scenePos.y() - m_PressScene.y()) / layout.metrics.pixelsPerMinute);
        // Keeps the whole block within the day: one of 60 minutes starts at 1380 at the latest. An
        // end before the start gives a negative length, which counts as 0 here so that the upper
        // limit stays within the day.
        start = std::clamp(start, 0, kDayMinutes - std::max(0, length));
        const int column = layout.ColumnAtX(scenePos.x());
        if (column >= 0)
            m_PreviewColumn = column;
        m_PreviewStart = start;
        m_PreviewEnd = start + length;
        m_pDragged->ShowPreview(layout.SpanRect(m_PreviewColumn, m_PreviewStart, m_PreviewEnd), m_PreviewStart,
                                m_PreviewEnd);
        break;
    }
    case Gesture::Resize: {
        const DayGridBlock& b = m_pDragged->Block();
        // Leaves at least one step: a block from 540 dragged up to 530 ends at 545. The start is
        // held to 1435 so that the lower limit cannot pass 1440, as std::clamp requires.
        const int end = std::clamp(Snap(layout.MinuteAtY(scenePos.y())),
                                   std::clamp(b.start, 0, kDayMinutes - kStep) + kStep, kDayMinutes);
        m_PreviewEnd = end;
        // Only the bottom edge follows the pointer; left, top and width stay those of the block at
        // home.
        QRectF r = m_pDragged->HomeRect();
        r.setBottom(layout.SpanRect(b.column, b.start, end).bottom());
        m_pDragged->ShowPreview(r, b.start, end);
        break;
    }
    case Gesture::Create: {
        const double a = layout.MinuteAtY(m_PressScene.y()), z = layout.MinuteAtY(scenePos.y());
        // Rounded outwards, so the band covers all that was dragged over: 62 to 71 becomes 60 to
        // 75. Taking the smaller value first lets the drag go upwards too.
        m_PreviewStart = std::clamp(static_cast<int>(std::floor(std::min(a, z) / kStep)) * kStep, 0, kDayMinutes);
        m_PreviewEnd = std::clamp(static_cast<int>(std::ceil(std::max(a, z) / kStep)) * kStep, 0, kDayMinutes);
        if (!m_pCreateBand) {
            m_pCreateBand = new QGraphicsRectItem;
            // A pen of width 0 stays one pixel wide at any zoom.
            m_pCreateBand->setPen(QPen(QColor(0x20, 0x40, 0xa0), 0, Qt::DashLine));
            m_pCreateBand->setBrush(QColor(0x20, 0x40, 0xa0, 40));
            m_pCreateBand->setZValue(2);
            m_pScene->addItem(m_pCreateBand);
        }
        // The column is that of the press, so moving sideways does not change the room.
        m_pCreateBand->setRect(layout.SpanRect(m_CreateColumn, m_PreviewStart, m_PreviewEnd));
        break;
    }
    default:
        break;
    }
}

void ScheduleView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_Gesture == Gesture::None) {
        // The lower edge of a block shows that it resizes.
        ScheduleBlockItem* item = (event->buttons() == Qt::NoButton) ? BlockAt(pos) : nullptr;
        const bool edge =
            item && mapFromScene(item->mapToScene(item->boundingRect().bottomLeft())).y() - pos.y() <= kEdgeGrip;
        viewport()->setCursor(edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    // A press that has not gone further than a click does is no drag yet.
    if (!m_bStarted && (pos - m_PressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Stays set until the gesture ends, so coming back close to the press point does not turn the
    // drag into a click again.
    m_bStarted = true;
    UpdateGesture(pos);
    if (m_Gesture == Gesture::Move)
        HighlightDayTab(DayTabAt(viewport()->mapToGlobal(pos)));
}

void ScheduleView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_Gesture == Gesture::None) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // A press without a drag has already selected the block and requests nothing more.
    const Gesture gesture = m_bStarted ? m_Gesture : Gesture::None;
    // The last move event may lie elsewhere, so the preview is brought to the point of release
    // first.
    if (gesture != Gesture::None)
        UpdateGesture(pos);
    const DayGridLayout& layout = m_pScene->Layout();
    ScheduleBlockItem* item = m_pDragged;
    // Copied before the gesture ends, since EndGesture clears m_pDragged and a receiver may start
    // or end other gestures.
    const int start = m_PreviewStart, end = m_PreviewEnd, column = m_PreviewColumn, createColumn = m_CreateColumn;
    const int dayTab = gesture == Gesture::Move ? DayTabAt(viewport()->mapToGlobal(pos)) : -1;
    // Must come before the signals: a receiver may rebuild the day or open a dialog, and has to
    // find the view idle with the block back at home.
    EndGesture();
    // The receivers change the model and rebuild the day, which deletes the items: nothing is touched after.
    if (gesture == Gesture::Move && item) {
        const DayGridBlock& b = item->Block();
        // A day tab under the pointer wins over the column and time that the preview had reached.
        if (dayTab >= 0)
            emit blockDroppedOnDay(b.session, dayTab);
        else
            emit blockMoved(b.session, b.room, layout.columns[static_cast<size_t>(column)].room, start);
    } else if (gesture == Gesture::Resize && item) {
        // A resize that ends where it began requests nothing, so it causes no change to the model.
        if (end != item->Block().end)
            emit blockResized(item->Block().session, end);
    } else if (gesture == Gesture::Create && end > start) {
        emit areaDragged(layout.columns[static_cast<size_t>(createColumn)].room, start, end);
    }
}

void ScheduleView::HighlightDayTab(int tab)
{
    if (tab == m_HighlightedTab || !m_pDayBar)
        return;
    // The bar may have lost tabs since the mark was set, so the old index is checked. An invalid
    // QColor gives the tab its default colour back.
    if (m_HighlightedTab >= 0 && m_HighlightedTab < m_pDayBar->count())
        m_pDayBar->setTabTextColor(m_HighlightedTab, QColor());
    m_HighlightedTab = tab;
    if (tab >= 0)
        m_pDayBar->setTabTextColor(tab, QColor(0x10, 0x80, 0x10));
}

void ScheduleView::EndGesture()
{
    // Also called when no gesture is running, so each step here has to cope with there being
    // nothing to undo.
    HighlightDayTab(-1);
    if (m_pDragged)
        m_pDragged->EndPreview();
    m_pDragged = nullptr;
    if (m_pCreateBand) {
        // The scene took the band over in addItem; deleting it removes it from there, and the null
        // pointer makes the next drag create a new one.
        delete m_pCreateBand;
        m_pCreateBand = nullptr;
    }
    m_Gesture = Gesture::None;
    m_bStarted = false;
}

void ScheduleView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a double click here and a release after it; with the gesture
    // back at None that release requests nothing.
    EndGesture();
    if (event->button() == Qt::LeftButton)
        if (ScheduleBlockItem* item = BlockAt(event->position().toPoint())) {
            emit blockActivated(item->Block().session);
            return;
        }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void ScheduleView::keyPressEvent(QKeyEvent* event)
{
    // Keys of the number pad carry an extra modifier, which would make the exact comparisons below
    // fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // On many keyboards plus is typed as Shift with the equals key, so both keys count, with
        // or without Shift.
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            ZoomBy(1.25);
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            // The inverse of 1.25, so zooming in and out again returns to the same scale.
            ZoomBy(0.8);
            return;
        }
    }
    ScheduleBlockItem* item = m_pScene->SelectedBlock();
    // During a drag the keys go to the base class, so that the block is not changed beneath the
    // pointer.
    if (item && m_Gesture == Gesture::None) {
        // Copied by value, because the receiver may rebuild the day and delete the item.
        const index_t session = item->Block().session;
        if (mods == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            emit blockNudged(session, event->key() == Qt::Key_Up ? -kStep : kStep);
            return;
        }
        if (mods == Qt::ControlModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
            emit blockDayStep(session, event->key() == Qt::Key_Left ? -1 : 1);
            return;
        }
        if (mods == Qt::NoModifier && event->key() == Qt::Key_Delete) {
            emit blockDeleteRequested(session);
            return;
        }
    }
    QGraphicsView::keyPressEvent(event);
}

void ScheduleView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch of a usual wheel is 120, so 240 zooms by 1.25 twice, about 1.56. Smaller
        // movements give 0 and do not zoom, but are accepted below so that the view does not
        // scroll instead.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            ZoomBy(std::pow(1.25, steps));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void ScheduleView::SetDropTarget(ScheduleBlockItem* item)
{
    if (m_pDropTarget == item)
        return;
    // The previous target must still exist here, which is why the view clears it before the scene
    // replaces its items.
    if (m_pDropTarget)
        m_pDropTarget->SetDropTarget(false);
    m_pDropTarget = item;
    if (item)
        item->SetDropTarget(true);
}

void ScheduleView::dragEnterEvent(QDragEnterEvent* event)
{
    m_pScene->CacheBlocks();
    // Accepted anywhere over the view, because Qt sends no further drag moves after a refused
    // enter; dragMoveEvent then decides by position.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kScheduleEntriesMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ScheduleView::dragMoveEvent(QDragMoveEvent* event)
{
    ScheduleBlockItem* item = BlockAt(event->position().toPoint());
    SetDropTarget(item);
    // Entries go into a session, so empty parts of the grid refuse them.
    if (item && event->mimeData()->hasFormat(QString::fromLatin1(kScheduleEntriesMime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ScheduleView::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropTarget(nullptr);
    event->accept();
}

void ScheduleView::dropEvent(QDropEvent* event)
{
    // The mark goes first, as the signal below may lead to a rebuild that deletes the item.
    SetDropTarget(nullptr);
    std::vector<index_t> talks, posters;
    ScheduleBlockItem* item = BlockAt(event->position().toPoint());
    // Without a block under the pointer the data is not read at all; data without a usable entry
    // is refused as well.
    if (!item || !ReadEntries(event->mimeData(), talks, posters)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit entriesDropped(item->Block().session, talks, posters);
}

ScheduleLegend::ScheduleLegend(QWidget* parent) : QWidget(parent) {}

QSize ScheduleLegend::sizeHint() const
{
    return QSize(400, fontMetrics().height() + 6);
}

void ScheduleLegend::paintEvent(QPaintEvent*)
{
    // Nothing is drawn until a source is set. The scene is read at each paint, so a changed layout
    // shows with the next repaint of this widget.
    if (!m_pScene)
        return;
    QPainter p(this);
    PaintDayGridLegend(p, QRectF(rect()), m_pScene->Layout(), m_pScene->Options());
}
