/*
 * Shows the buildings in one list and the floorplans of the current building in another, and turns
 * edits, additions and deletions into changes of the conference database. These go through a
 * ChangeRecorder whose result is handed to EditorContext::Applied; the context's changed signal
 * then leads to buildingsChanged, which refreshes the rows concerned. Slots receive indices and
 * look the entry up in the current database instead of keeping pointers between calls. Widgets are
 * filled under an EditBlock, so that buildingsDataChanged does not take loading for typing. Rooms
 * refer to a floor by its position in the building's floorplans, which ties the removal of a plan
 * to the rooms.
 */
#include "tabs/BuildingsTab.h"

#include "AtomicFile.h"
#include "Change.h"
#include "ConferenceDB.h"
#include "EditorContext.h"
#include "FileNames.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "QElemList.h"
#include "Utf8.h"
#include "exchange/CsvImport.h"
#include "tabs/FloorplanFiles.h"
#include "tabs/MapLink.h"
#include "tabs/TableRows.h"
#include "ui_BuildingsTab.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <locale>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace {
// Width in pixels of the pin image the Rooms tab draws; a floorplan stores its pin width as a fraction of it.
constexpr float kPinImageWidth = 286.0f;

std::string GeneralFormat(double v)
{
    std::ostringstream os;
    // A new stream takes the global locale, which may write a decimal comma. The classic locale
    // keeps the point, so the comma between latitude and longitude in the row text stays
    // unambiguous.
    os.imbue(std::locale::classic());
    os << v;
    return os.str();
}

// File paths need the encoding of the local file system, which is why they go through encodeName
// and not through ToUtf8 as the texts stored in the database do.
std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Building::DelFloorplan through the recorder: the rooms on the floors above move down one with the plans.
void DelFloorplan(ChangeRecorder& rec, index_t building, size_t position)
{
    const ConferenceDB& db = rec.DB();
    const Building* b = db.m_Buildings.GetEntryByIndex(building);
    PLENARA_ASSERT(b && position < b->m_Floorplans.size());
    // The recorder takes the floorplans as one whole field, so the change is made on a copy and
    // the database keeps its list until the Set at the end.
    std::vector<Floorplan> plans = b->m_Floorplans;
    plans.erase(plans.begin() + static_cast<std::ptrdiff_t>(position));
    // With three plans and position 1 removed, a room on floor 2 moves to floor 1 and a room on
    // floor 0 stays. Subtracting 1 cannot go below zero, since a floor greater than a position is
    // at least 1.
    for (const Room* r : db.m_Rooms.Entries())
        if (r->m_Building == building && r->m_Floor > position)
            rec.Set(EntryField::RoomFloor, r->GetIndex(), r->m_Floor - 1);
    rec.Set(EntryField::BuildingFloorplans, building, std::move(plans));
}
} // namespace

std::string BuildingToString(const Building* b)
{
    return b->m_Name + " (" + GeneralFormat(b->m_Latitude) + ", " + GeneralFormat(b->m_Longitude) + ")";
}

BuildingsTab::BuildingsTab(EditorContext& ctx, QTabWidget* tabs)
    : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::BuildingsTab>())
{
    // Creates the widgets that the m_ui pointers below refer to, so it has to come before any of
    // them is used.
    m_ui->setupUi(this);
    Place(tabs, m_ui->m_BuildingSplitter, 1, 1);

    connect(m_ui->m_BuildingShowOnMap, &QToolButton::clicked, this, &BuildingsTab::buildingShowOnGoogleMaps);
    ConnectBatchEdit(m_ui->m_BuildingNameEdit, &QLineEdit::textEdited, &BuildingsTab::buildingsDataChanged);
    for (QDoubleSpinBox* spin : {m_ui->m_BuildingLatitudeEdit, m_ui->m_BuildingLongitudeEdit})
        ConnectBatchEdit(spin, &QDoubleSpinBox::valueChanged, &BuildingsTab::buildingsDataChanged);
    QElemList* list = m_ui->m_BuildingList;
    ConnectList<BuildingsTab>(list,
                              {.add = &BuildingsTab::buildingsNewElement,
                               .remove = &BuildingsTab::buildingsDelElement,
                               .active = &BuildingsTab::buildingsActiveElement},
                              ListMarks::None);
    // No active handler here: making a floorplan row current changes no other widget. Adding and
    // removing work on the building that is current in the other list.
    ConnectList<BuildingsTab>(
        m_ui->m_BuildingFloorplansList,
        {.add = &BuildingsTab::buildingsFloorplansNewElement, .remove = &BuildingsTab::buildingsFloorplansDelElement},
        ListMarks::None);
    connect(m_ui->m_BuildingImportButton, &QPushButton::clicked, this, &BuildingsTab::buidlingImportCSV);
    connect(&m_Ctx, &EditorContext::changed, this, &BuildingsTab::buildingsChanged);

    // These callbacks hold `this` and must not be called once the tab is gone.
    m_Ctx.Operations().UpdateBuildingsUI = [this](index_t active) { UpdateBuildingsUI(active); };
    m_Ctx.Operations().UpdateBuildingsFloorplans = [this]() { UpdateBuildingsFloorplans(); };
    m_Ctx.RegisterListShower(QStringLiteral("buildings"), this, list);

    // Starts with no building: the edits are empty and disabled until a row becomes current.
    buildingsActiveElement(0);
}

// Defined here because the unique_ptr must see the complete Ui::BuildingsTab to delete it, and the
// header only declares that class.
BuildingsTab::~BuildingsTab() = default;

// Looks the building up anew at each call. The pointer should not be kept across a dialog, whose
// event loop may let the database change; call this again afterwards.
Building* BuildingsTab::Selected() const
{
    ConferenceDB* db = m_Ctx.GetDB();
    return db ? db->m_Buildings.GetEntryByIndex(m_ui->m_BuildingList->GetActiveIndex()) : nullptr;
}

// Without a database the rows stay empty, which clears both lists.
void BuildingsTab::UpdateBuildingsUI(index_t active)
{
    std::vector<ElemListEntry> rows;
    if (const ConferenceDB* db = m_Ctx.GetDB()) {
        rows = TableRows(db->m_Buildings.Entries(), db->GetBuildingReferenceCounts(),
                         [](const Building* e) { return BuildingToString(e); });
    }
    EditBlock block(m_Ctx);
    m_ui->m_BuildingList->ElemUpdate(rows, active);
    // Asks the list for its current row instead of passing `active` on, because the list may have
    // settled on another row. The index is passed explicitly, as the overload without arguments
    // leaves the floorplan rows alone when there is no building.
    UpdateBuildingsFloorplans(m_ui->m_BuildingList->GetActiveIndex());
}

void BuildingsTab::buildingsChanged(const ChangeScope& scope)
{
    // Open, New and undo refresh every tab whole.
    if (scope.everything)
        return;
    // The rows and floorplans count the rooms in each building and on each floor: a room that comes, goes or moves
    // rebuilds them with the first row current.
    if (!scope.Touches(EntryTable::Buildings)) {
        // The Rooms table may be absent from the scope, hence find() and not at(). Changes to
        // other room fields alter no count shown here and are ignored.
        const auto rooms = scope.tables.find(EntryTable::Rooms);
        if (rooms != scope.tables.end() &&
            (scope.AddsOrRemoves(EntryTable::Rooms) || rooms->second.fields.count(EntryField::RoomBuilding) ||
             rooms->second.fields.count(EntryField::RoomFloor)))
            UpdateBuildingsUI(0);
        return;
    }
    // The rows show name and position; floorplans show only in the current building's floorplan rows.
    const ChangeScope::TableScope& buildings = scope.tables.at(EntryTable::Buildings);
    // A changed name or position rebuilds all rows. A batch that changed only BuildingFloorplans,
    // such as the removal of a plan, refreshes just the floorplan rows, and that refresh also
    // counts the rooms again whose floors moved with it.
    const bool rows = scope.AddsOrRemoves(EntryTable::Buildings) ||
                      std::any_of(buildings.fields.begin(), buildings.fields.end(),
                                  [](EntryField f) { return f != EntryField::BuildingFloorplans; });
    if (rows)
        UpdateBuildingsUI(m_ui->m_BuildingList->GetActiveIndex());
    else
        UpdateBuildingsFloorplans();
}

void BuildingsTab::UpdateBuildingsFloorplans(index_t building)
{
    std::vector<ElemListEntry> rows;
    const ConferenceDB* db = m_Ctx.GetDB();
    if (const Building* b = (db && building != 0) ? db->m_Buildings.GetEntryByIndex(building) : nullptr) {
        // The rooms on each floor, counted in one pass over the rooms.
        std::vector<unsigned int> counts(b->m_Floorplans.size(), 0);
        // A room whose floor lies beyond the last plan is left out, since it has no row and would
        // index past the end. Two plans and rooms on floors 0, 1, 1 and 5 give the counts 1 and 2.
        for (const Room* r : db->m_Rooms.Entries())
            if (r->m_Building == b->GetIndex() && r->m_Floor < counts.size())
                ++counts[r->m_Floor];
        for (size_t p = 0; p < b->m_Floorplans.size(); ++p) {
            const Floorplan& f = b->m_Floorplans[p];
            // The position serves as the row's index, so 0 is a real floorplan here, unlike the
            // building index 0, which stands for no building.
            rows.push_back({f.m_FloorName + " (" + f.m_ImageFile + ")", static_cast<index_t>(p), counts[p]});
        }
    }
    EditBlock block(m_Ctx);
    m_ui->m_BuildingFloorplansList->ElemUpdate(rows, 0);
}

void BuildingsTab::UpdateBuildingsFloorplans()
{
    const index_t building = m_ui->m_BuildingList->GetActiveIndex();
    if (building != 0)
        UpdateBuildingsFloorplans(building);
}

void BuildingsTab::buildingsActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Building* b = (db && index != 0) ? db->m_Buildings.GetEntryByIndex(index) : nullptr;
    // Unlike textEdited, a spin box's valueChanged is also emitted when code sets the value.
    // Without the block, setting the latitude would reach buildingsDataChanged while the longitude
    // edit still shows the previous building.
    EditBlock block(m_Ctx);
    m_ui->m_BuildingNameEdit->setText(b ? FromUtf8(b->m_Name) : QString());
    m_ui->m_BuildingLatitudeEdit->setValue(b ? b->m_Latitude : 0.0);
    m_ui->m_BuildingLongitudeEdit->setValue(b ? b->m_Longitude : 0.0);
    // An index that no longer names a building is passed on as 0, which empties the floorplan
    // rows.
    UpdateBuildingsFloorplans(b ? index : 0);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->m_BuildingNameEdit, m_ui->m_BuildingLatitudeEdit,
                                                      m_ui->m_BuildingLongitudeEdit, m_ui->m_BuildingFloorplansList})
        w->setEnabled(b != nullptr);
}

void BuildingsTab::buildingsDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    const Building* b = Selected();
    if (!b)
        return;
    // The three fields go into one recorder and reach the context as a single batch, whichever
    // edit sent the signal.
    ChangeRecorder rec(*m_Ctx.GetDB());
    rec.Set(EntryField::BuildingName, b->GetIndex(), ToUtf8(m_ui->m_BuildingNameEdit->text()));
    rec.Set(EntryField::BuildingLongitude, b->GetIndex(), m_ui->m_BuildingLongitudeEdit->value());
    rec.Set(EntryField::BuildingLatitude, b->GetIndex(), m_ui->m_BuildingLatitudeEdit->value());
    m_Ctx.Applied(rec.Finish());
}

void BuildingsTab::buildingsNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // Add has to run before the rows are rebuilt: they are read from the database, and the new
    // index can become current only if its row exists.
    ChangeRecorder rec(*db);
    // The new row is current before the others hear of it, so that the step remembers it as its place.
    UpdateBuildingsUI(rec.Add(EntryTable::Buildings, Building("New", {0.0, 0.0})));
    m_Ctx.Applied(rec.Finish());
    m_ui->m_BuildingNameEdit->setFocus();
    m_ui->m_BuildingNameEdit->selectAll();
}

void BuildingsTab::buildingsDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Building* b = db->m_Buildings.GetEntryByIndex(index);
    // The list asks only for existing buildings without rooms.
    PLENARA_ASSERT(b);
    // Rooms store the index of their building, so removing one that is still referenced would
    // leave them pointing at nothing.
    PLENARA_ASSERT(b->GetReferenceCount(db) == 0);
    ChangeRecorder rec(*db);
    rec.Remove(EntryTable::Buildings, index);
    m_Ctx.Applied(rec.Finish());
}

void BuildingsTab::buildingShowOnGoogleMaps()
{
    // The map gets the stored position and name, not the text of the widgets. Without a current
    // building the button does nothing.
    const Building* b = Selected();
    if (!b)
        return;
    OpenUrl(BuildingMapUrl(MapBaseAddress(), b->m_Latitude, b->m_Longitude, FromUtf8(b->m_Name)));
}

bool BuildingsTab::CopyImage(const QString& source, const QString& target)
{
    // Read whole, then written beside the target and renamed over it: a failed copy leaves an existing image
    // (which other floorplans may use) as it was. A source that is no regular file (a FIFO) is refused.
    std::string bytes;
    // The order matters: the name is checked first, then the source is read completely, and the
    // target is touched only when both succeeded. Any of the three failing leads to the same
    // message.
    if (IsPlainFileName(ToUtf8(QFileInfo(source).fileName())) &&
        ReadRegularFile(LocalPath(source), bytes) == FileReadResult::Read &&
        WriteFileAtomically(LocalPath(target), bytes))
        return true;
    Prompts::Get().Critical(
        nullptr, QStringLiteral("Unable to copy image to database directory (%1 to %2)!").arg(source, target));
    return false;
}

void BuildingsTab::buildingsFloorplansNewElement()
{
    if (!Selected())
        return;
    // The images live beside the database file, so without a file name there is no directory to
    // copy into.
    if (m_Ctx.GetFileName().isEmpty()) {
        MessageBoxRequest box;
        box.parent = m_Ctx.GetWindow();
        box.icon = QMessageBox::Question;
        box.title = QStringLiteral("Adding Floorplan");
        box.text = QStringLiteral("You need to save the conference database at least once before you can add "
                                  "floorplans. Do you want to save the database now?");
        box.buttons = QMessageBox::Save | QMessageBox::Cancel;
        box.defaultButton = QMessageBox::Save;
        if (!Prompts::Get().Message(box).Is(QMessageBox::Save))
            return;
        m_Ctx.saveDB();
        // Saving may have been cancelled or have failed; a file name that is still empty ends the
        // wizard.
        if (m_Ctx.GetFileName().isEmpty())
            return;
    }

    QWidget* window = m_Ctx.GetWindow();
    const QString image =
        Prompts::Get().GetOpenFileName(window, QStringLiteral("Floorplan Wizzard step 1/3: Select a floorplan image"),
                                       QString(), QStringLiteral("Images (*.jpg *.png)"));
    if (image.isEmpty())
        return;
    // A cancelled dialog and an empty name both end the wizard. Nothing has been copied or
    // recorded up to the last of the three questions, so leaving early has no effect on disk or
    // database.
    const std::optional<QString> floor =
        Prompts::Get().GetText(window, QStringLiteral("Floorplan Wizzard step 2/3: Floor decription"),
                               QStringLiteral("Name of the floor (e.g. Ground level):"), QString());
    if (!floor || floor->isEmpty())
        return;
    const std::optional<int> pinWidth =
        Prompts::Get().GetInt(window, QStringLiteral("Floorplan Wizzard step 3/3: Pin Size"),
                              QStringLiteral("What width (in pixel) should the location pin have:"), 100, 1, 100000, 1);
    if (!pinWidth)
        return;

    const QString fileName = QFileInfo(image).fileName();
    const QString target = DatabaseDirectory(m_Ctx.GetFileName()) + QLatin1Char('/') + fileName;
    // Canonical paths resolve links and relative parts, so the same file is recognised under
    // different spellings. The path is empty for a file that does not exist, and the check for
    // that keeps two missing files from counting as the same one.
    const QString imageCanonical = QFileInfo(image).canonicalFilePath();
    if (!imageCanonical.isEmpty() && imageCanonical == QFileInfo(target).canonicalFilePath()) {
        // Already in the database directory.
    } else if (QFileInfo::exists(target)) {
        MessageBoxRequest box;
        box.icon = QMessageBox::Question;
        box.title = QStringLiteral("Image Collision");
        box.text = QStringLiteral("An image with the same name already exists in the database directroy");
        box.informativeText = QStringLiteral("Do you want to override the file--thus possibly affecting other "
                                             "floorplans--or use the existing image for this floorplan, too?");
        // The answer is matched by position in this list: IsCustom(0) is Override and IsCustom(1)
        // is Reuse Existing. Reordering the buttons means changing the tests below.
        box.customButtons = {{QStringLiteral("Override"), QMessageBox::ActionRole},
                             {QStringLiteral("Reuse Existing"), QMessageBox::ActionRole}};
        box.buttons = QMessageBox::Cancel;
        box.defaultButton = QMessageBox::Cancel;
        const MessageBoxResult answer = Prompts::Get().Message(box);
        if (answer.IsCustom(0)) {
            if (!CopyImage(image, target))
                return;
        } else if (!answer.IsCustom(1)) {
            // Neither custom button was chosen, so the wizard stops and the existing image stays
            // untouched.
            return;
        }
    } else if (!CopyImage(image, target)) {
        return;
    }

    // Looked up again: the dialogs ran nested event loops.
    const Building* b = Selected();
    if (!b)
        return;
    std::vector<Floorplan> plans = b->m_Floorplans;
    // The width typed in pixels becomes a fraction of the pin image: 143 is stored as 143 / 286 =
    // 0.5, and the suggested 100 as about 0.35.
    plans.emplace_back(ToUtf8(*floor), ToUtf8(fileName), static_cast<float>(*pinWidth) / kPinImageWidth);
    ChangeRecorder rec(*m_Ctx.GetDB());
    rec.Set(EntryField::BuildingFloorplans, b->GetIndex(), std::move(plans));
    m_Ctx.Applied(rec.Finish());
}

void BuildingsTab::buildingsFloorplansDelElement(index_t position)
{
    ConferenceDB* db = m_Ctx.GetDB();
    Building* b = Selected();
    // The position came from a list row and may be out of range for the plans the building has
    // now.
    if (!b || position >= b->m_Floorplans.size())
        return;
    const std::string& name = b->m_Floorplans[position].m_ImageFile;
    // A name that is not a plain file name gives no path: such a file is treated as missing, never deleted.
    const QString path = FloorplanImagePath(m_Ctx.GetFileName(), name);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // Another plan of the same building counts as a user of the file too. With the images
        // a.png, b.png and a.png, removing position 0 finds position 2, so the file is kept
        // without a question.
        bool shared = false;
        for (const Building* other : db->m_Buildings.Entries()) {
            for (size_t p = 0; p < other->m_Floorplans.size() && !shared; ++p)
                shared = (other != b || p != position) && other->m_Floorplans[p].m_ImageFile == name;
            if (shared)
                break;
        }
        if (!shared) {
            MessageBoxRequest box;
            box.parent = m_Ctx.GetWindow();
            box.icon = QMessageBox::Question;
            box.title = QStringLiteral("Deleting Floorplan");
            box.text = QStringLiteral("The image file \"%1\" is only associated with the current floorplan and not "
                                      "used by any other. Do you also want to delete this image from disk?")
                           .arg(FromUtf8(name));
            box.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            // Yes deletes the file and No keeps it; in both cases the floorplan goes. Any other
            // answer, such as closing the dialog, leaves both in place.
            const MessageBoxResult answer = Prompts::Get().Message(box);
            if (answer.Is(QMessageBox::Yes))
                QFile::remove(path);
            else if (!answer.Is(QMessageBox::No))
                return;
        }
    }
    // The dialog ran a nested event loop: look the building up again.
    b = Selected();
    if (!b || position >= b->m_Floorplans.size())
        return;
    ChangeRecorder rec(*db);
    DelFloorplan(rec, b->GetIndex(), position);
    m_Ctx.Applied(rec.Finish());
}

void BuildingsTab::buidlingImportCSV()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    // Only a building without floorplans can equal an imported one; NaN equals nothing and is never listed.
    using Key = std::tuple<std::string, double, double>;
    // Holds the buildings an imported row is compared with, by exact name, latitude and longitude.
    // Imported rows join it as they are added, so a repeated row within the same file is skipped
    // as well.
    std::set<Key> existing;
    const auto remember = [&existing](const Building& b) {
        if (b.m_Floorplans.empty() && !std::isnan(b.m_Latitude) && !std::isnan(b.m_Longitude))
            existing.emplace(b.m_Name, b.m_Latitude, b.m_Longitude);
    };
    for (const Building* b : db->m_Buildings.Entries())
        remember(*b);

    CsvImportRequest request;
    request.what = QStringLiteral("importing buildings from CSV file");
    // The order fixes the field numbers used in addRecord: 0 is the name, 1 the latitude and 2 the
    // longitude.
    request.properties = {"Name", "GPS latitude", "GPS longitude"};
    request.addRecord = [&](const CsvRecord& record) {
        Building b(record.Text(0), {record.Number(1, 0.0), record.Number(2, 0.0)});
        // NaN is neither less nor greater than any number, so the set could take such a key for an
        // equal one and the row would be dropped. Rows without a comparable position skip the
        // lookup and are added each time.
        const bool comparable = !std::isnan(b.m_Latitude) && !std::isnan(b.m_Longitude);
        if (comparable && existing.count({b.m_Name, b.m_Latitude, b.m_Longitude}))
            return;
        // Only a row that was really added, with an index other than 0, is remembered. After
        // "Hall" at 52.1, 4.25 the same line again is skipped, while "Hall" at 52.1, 4.26 is
        // added.
        if (db->m_Buildings.AddEntry(b) != 0)
            remember(b);
    };
    // addRecord refers to local variables of this method, so the request must not be used after it
    // returns.
    RunCsvImport(m_Ctx, request);
}
