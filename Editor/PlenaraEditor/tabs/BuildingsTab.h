#pragma once

// The Buildings tab: the buildings with their GPS position and their floorplans. A floorplan's image is copied
// next to the database file by a three-step wizard; deleting the last floorplan that uses an image offers to
// delete the file too. The position opens on a web map. It writes the database only through batches and learns of
// every change, its own too, from the change notifier; the Rooms tab, which offers the buildings and their floors,
// follows the same notifier.

#include "Indexable.h"
#include "tabs/EntityTab.h"

#include <memory>
#include <string>

class Building;
class QTabWidget;

namespace Ui {
class BuildingsTab;
}

// The row text: name, then latitude and longitude in the stream's general format, "Main Building (52.1, 4.25)".
std::string BuildingToString(const Building* b);

class BuildingsTab : public EntityTab
{
    Q_OBJECT

public:
    BuildingsTab(EditorContext& ctx, QTabWidget* tabs);
    ~BuildingsTab() override;

    // Rebuilds the building rows with `active` current (the first row when it is gone) and its floorplans.
    void UpdateBuildingsUI(index_t active);
    // The floorplan rows of `building` (none without one); a row's index is the floorplan's position.
    void UpdateBuildingsFloorplans(index_t building);
    // The same for the current building.
    void UpdateBuildingsFloorplans();
    // What a batch changed: the rows when buildings came or went or their names or positions changed, else the
    // current building's floorplans.
    void buildingsChanged(const ChangeScope& scope);

private slots:
    void buidlingImportCSV();
    void buildingShowOnGoogleMaps();
    void buildingsDataChanged();
    void buildingsNewElement();
    void buildingsDelElement(index_t index);
    void buildingsActiveElement(index_t index);
    void buildingsFloorplansNewElement();
    void buildingsFloorplansDelElement(index_t position);

private:
    // The current building in the current database, or null.
    Building* Selected() const;
    // Puts the image `source` into the database directory as `target` for the wizard; false (after the failure
    // message) when it could not.
    bool CopyImage(const QString& source, const QString& target);

    std::unique_ptr<Ui::BuildingsTab> m_ui;
};
