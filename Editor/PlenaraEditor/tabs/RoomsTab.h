#pragma once

// The Rooms tab: the rooms with their building and floor, and the floor's plan image with a pin at the room's
// map position. The position is typed as two fractions of the image's width and height, or set by clicking into
// the image. Only buildings with floorplans are offered, since a room must lie on a floor. It writes the database
// only through batches and learns of every change, its own too, from the change notifier; the Buildings tab (which
// counts the rooms of each building and floor) and the Sessions tab (which names the rooms of a session) follow the
// same notifier.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <QImage>

#include <memory>

class QTabWidget;

namespace Ui {
class RoomsTab;
}

class RoomsTab : public EntityTab
{
    Q_OBJECT

public:
    RoomsTab(EditorContext& ctx, QTabWidget* tabs);
    ~RoomsTab() override;

    // Rebuilds the rows with `active` current (0 or a missing index: the first row).
    void UpdateRoomsUI(index_t active);
    // Rebuilds the rows keeping the current room, and reloads its floor image.
    void UpdateRoomsUI();
    void RoomsFillBuildingCB(index_t room);
    void RoomsFillFloorplanCB(index_t room);
    // Both choices and the floor image of the current room; nothing without one.
    void RoomsFillCBoxes();
    // Loads the room's floor image from the database directory and shows it with the pin; empty when there is none.
    void UpdateFloorImage(index_t room);
    // Draws the pin of the current room, at the position in the spin boxes, on a copy of the floor image.
    void renderPosition();
    // What a batch changed: the choices when buildings changed; else the rows, and the floor choices, the image or
    // the pin of the current room as far as its fields changed.
    void roomsChanged(const ChangeScope& scope);

protected:
    // A press on the shown image sets the map position.
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void roomsDataChanged();
    void roomsBuildingCBChanged();
    void roomsFloorCBChanged();
    void roomsNewElement();
    void roomsDelElement(index_t index);
    void roomsActiveElement(index_t index);

private:
    std::unique_ptr<Ui::RoomsTab> m_ui;
    // The floor image as last loaded from disk, without the pin.
    QImage m_FloorImage;
};
