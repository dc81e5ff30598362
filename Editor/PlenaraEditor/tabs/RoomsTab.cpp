#include "tabs/RoomsTab.h"

#include "ConferenceDB.h"
#include "EditorContext.h"
#include "PlenaraAssert.h"
#include "Prompts.h"
#include "QElemList.h"
#include "Utf8.h"
#include "tabs/FloorplanFiles.h"
#include "tabs/TableRows.h"
#include "ui_RoomsTab.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

// The pin lives in the editor library's resources; registering them twice is harmless.
static void InitPinResource()
{
    // The macro declares a function of the resource's own, so it has to be expanded outside any
    // namespace; hence this helper stands apart from the anonymous namespace.
    Q_INIT_RESOURCE(resources);
}

namespace {
const char* const kPinImage = ":/resources/Needle.png";
// The pin's tip, as fractions of the pin image: it marks the room's position.
constexpr double kTipX = 0.5;
constexpr double kTipY = 0.97;
// The widest pin the floorplan wizard offers; a larger size read from a file is not drawn.
constexpr double kMaxPinWidth = 100000;
// The shown image's longer side (width of wide images, height of all others).
constexpr qint64 kMaxShownSide = 600;

// The room's floorplan, or null when its building or floor does not resolve.
const Floorplan* FloorplanOf(const ConferenceDB* db, const Room* r)
{
    const Building* b = (db && r) ? db->m_Buildings.GetEntryByIndex(r->m_Building) : nullptr;
    if (!b || r->m_Floor >= b->m_Floorplans.size())
        return nullptr;
    // The pointer goes into the building's own vector and holds only until its floorplans change,
    // so callers use it within one call.
    return &b->m_Floorplans[r->m_Floor];
}
} // namespace

RoomsTab::RoomsTab(EditorContext& ctx, QTabWidget* tabs) : EntityTab(ctx, tabs), m_ui(std::make_unique<Ui::RoomsTab>())
{
    InitPinResource();
    m_ui->setupUi(this);
    Place(tabs, m_ui->m_RoomSplitter, 1, 1);

    ConnectBatchEdit(m_ui->m_RoomNameEdit, &QLineEdit::textEdited, &RoomsTab::roomsDataChanged);
    for (QDoubleSpinBox* spin : {m_ui->m_RoomXEdit, m_ui->m_RoomYEdit})
        ConnectBatchEdit(spin, &QDoubleSpinBox::valueChanged, &RoomsTab::roomsDataChanged);
    ConnectBatchEdit(m_ui->m_RoomBuildingComboBox, &QComboBox::currentIndexChanged,
                     &RoomsTab::roomsBuildingCBChanged);
    ConnectBatchEdit(m_ui->m_RoomFloorIndexComboBox, &QComboBox::currentIndexChanged, &RoomsTab::roomsFloorCBChanged);
    QElemList* list = m_ui->m_RoomList;
    ConnectList<RoomsTab>(list,
                          {.add = &RoomsTab::roomsNewElement,
                           .remove = &RoomsTab::roomsDelElement,
                           .active = &RoomsTab::roomsActiveElement},
                          ListMarks::None);
    m_ui->m_MapImageLabel->installEventFilter(this);

    m_Ctx.Operations().UpdateRoomsUI = [this]() { UpdateRoomsUI(); };
    m_Ctx.Operations().UpdateRoomsUIAt = [this](index_t active) { UpdateRoomsUI(active); };
    m_Ctx.Operations().RoomsFillCBoxes = [this]() { RoomsFillCBoxes(); };
    connect(&m_Ctx, &EditorContext::changed, this, &RoomsTab::roomsChanged);
    m_Ctx.RegisterListShower(QStringLiteral("rooms"), this, list);

    roomsActiveElement(0);
}

RoomsTab::~RoomsTab() = default;

void RoomsTab::UpdateRoomsUI(index_t active)
{
    std::vector<ElemListEntry> rows;
    if (const ConferenceDB* db = m_Ctx.GetDB()) {
        // The reference counts of all rooms are fetched once for the whole rebuild, not once per
        // row.
        rows = TableRows(db->m_Rooms.Entries(), db->GetRoomReferenceCounts(),
                         [&](const Room* e) { return e->GetDisplayName(db); });
    }
    EditBlock block(m_Ctx);
    m_ui->m_RoomList->ElemUpdate(rows, active);
}

void RoomsTab::UpdateRoomsUI()
{
    EditBlock block(m_Ctx);
    UpdateRoomsUI(m_ui->m_RoomList->GetActiveIndex());
    // The index is asked for again because the rebuild may have made another room current when the
    // former one is gone.
    UpdateFloorImage(m_ui->m_RoomList->GetActiveIndex());
}

void RoomsTab::roomsChanged(const ChangeScope& scope)
{
    // Open, New and undo refresh every tab whole.
    if (scope.everything)
        return;
    // The choices offer the buildings with floorplans by name, and the floors of the room's building. A floorplan
    // deleted there also moves rooms down a floor: the choices show that.
    const auto buildings = scope.tables.find(EntryTable::Buildings);
    if (buildings != scope.tables.end()) {
        if (!buildings->second.changed.empty())
            RoomsFillCBoxes();
        return;
    }
    const auto rooms = scope.tables.find(EntryTable::Rooms);
    if (rooms == scope.tables.end())
        return;
    const index_t room = m_ui->m_RoomList->GetActiveIndex();
    const std::set<EntryField>& fields = rooms->second.fields;
    // The rows name the room, its building and its floor; a new current row fills the frame itself.
    UpdateRoomsUI(room);
    if (fields.count(EntryField::RoomBuilding))
        RoomsFillFloorplanCB(room);
    if (fields.count(EntryField::RoomBuilding) || fields.count(EntryField::RoomFloor))
        UpdateFloorImage(room);
    else if (fields.count(EntryField::RoomMapX) || fields.count(EntryField::RoomMapY))
        renderPosition();
}

void RoomsTab::roomsActiveElement(index_t index)
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const Room* r = (db && index != 0) ? db->m_Rooms.GetEntryByIndex(index) : nullptr;
    // Without the block, setting X would run roomsDataChanged while Y still shows the previous
    // room's value, and that Y would be stored in this room.
    EditBlock block(m_Ctx);
    m_ui->m_RoomNameEdit->setText(r ? FromUtf8(r->m_Name) : QString());
    // Both position boxes are set before UpdateFloorImage runs, since renderPosition places the
    // pin from the boxes and not from the room.
    m_ui->m_RoomXEdit->setValue(r ? r->m_MapX : 0.0);
    m_ui->m_RoomYEdit->setValue(r ? r->m_MapY : 0.0);
    RoomsFillBuildingCB(r ? index : 0);
    RoomsFillFloorplanCB(r ? index : 0);
    UpdateFloorImage(r ? index : 0);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->m_RoomNameEdit, m_ui->m_RoomXEdit, m_ui->m_RoomYEdit,
                                                      m_ui->m_RoomBuildingComboBox, m_ui->m_RoomFloorIndexComboBox})
        w->setEnabled(r != nullptr);
}

void RoomsTab::RoomsFillBuildingCB(index_t room)
{
    EditBlock block(m_Ctx);
    QComboBox* box = m_ui->m_RoomBuildingComboBox;
    box->clear();
    const ConferenceDB* db = m_Ctx.GetDB();
    if (const Room* r = (db && room != 0) ? db->m_Rooms.GetEntryByIndex(room) : nullptr) {
        int current = -1;
        for (const Building* b : db->m_Buildings.Entries()) {
            if (b->m_Floorplans.empty())
                continue;
            // Skipped buildings make box positions differ from table positions, so the position is
            // the item count just before the item is added. With A lacking floorplans and the room
            // in C, the order A, B, C puts B at 0 and C at 1. The first of several equal indexes
            // wins.
            if (b->GetIndex() == r->m_Building && current < 0)
                current = box->count();
            box->addItem(FromUtf8(b->m_Name), QVariant::fromValue<uint>(b->GetIndex()));
        }
        // Stays -1, an empty choice, when the room's building is missing or has no floorplans.
        box->setCurrentIndex(current);
    }
}

void RoomsTab::RoomsFillFloorplanCB(index_t room)
{
    EditBlock block(m_Ctx);
    QComboBox* box = m_ui->m_RoomFloorIndexComboBox;
    box->clear();
    const ConferenceDB* db = m_Ctx.GetDB();
    const Room* r = (db && room != 0) ? db->m_Rooms.GetEntryByIndex(room) : nullptr;
    if (const Building* b = r ? db->m_Buildings.GetEntryByIndex(r->m_Building) : nullptr) {
        for (size_t p = 0; p < b->m_Floorplans.size(); ++p)
            box->addItem(FromUtf8(b->m_Floorplans[p].m_FloorName), QVariant::fromValue<int>(static_cast<int>(p)));
        // A stored floor beyond the building's floorplans shows as no choice; the room itself is
        // not changed here.
        box->setCurrentIndex(r->m_Floor < b->m_Floorplans.size() ? static_cast<int>(r->m_Floor) : -1);
    }
}

void RoomsTab::RoomsFillCBoxes()
{
    const index_t room = m_ui->m_RoomList->GetActiveIndex();
    if (room == 0)
        return;
    EditBlock block(m_Ctx);
    RoomsFillBuildingCB(room);
    RoomsFillFloorplanCB(room);
    UpdateFloorImage(room);
}

void RoomsTab::UpdateFloorImage(index_t room)
{
    // Forget the old image too, so that no later redraw shows another room's floor.
    m_FloorImage = QImage();
    // Without a pixmap, eventFilter ignores presses, so a room without an image cannot be moved by
    // clicking.
    m_ui->m_MapImageLabel->setPixmap(QPixmap());
    m_ui->m_MapImageLabel->setMaximumSize(0, 0);
    const ConferenceDB* db = m_Ctx.GetDB();
    const Floorplan* f = FloorplanOf(db, (db && room != 0) ? db->m_Rooms.GetEntryByIndex(room) : nullptr);
    if (!f)
        return;
    // A name that is not a plain file name gives no path and is shown as a missing image.
    const QString path = FloorplanImagePath(m_Ctx.GetFileName(), f->m_ImageFile);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // A file that cannot be read as an image leaves m_FloorImage null, and renderPosition then
    // shows an empty label.
    m_FloorImage.load(path);
    renderPosition();
}

void RoomsTab::renderPosition()
{
    const ConferenceDB* db = m_Ctx.GetDB();
    const index_t room = m_ui->m_RoomList->GetActiveIndex();
    const Floorplan* f = FloorplanOf(db, (db && room != 0) ? db->m_Rooms.GetEntryByIndex(room) : nullptr);
    if (!f)
        return;

    // Painting goes to this copy, so m_FloorImage stays without a pin and repeated redraws do not
    // pile up pins. The conversion also gives palette images a format that QPainter can draw on.
    QImage canvas = m_FloorImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pin(QString::fromLatin1(kPinImage));
    // Rounded, not truncated: the stored fraction of a width the user typed, times the pin width, often lies a
    // hair below that width.
    const double width = std::round(static_cast<double>(f->m_PinSize) * pin.width());
    // The range is tested before the cast to int. A width of 0.4 has been rounded to 0 and draws
    // no pin, and neither does a value that is not a number.
    if (!canvas.isNull() && width >= 1 && width <= kMaxPinWidth) {
        const QImage scaled = pin.scaledToWidth(static_cast<int>(width), Qt::FastTransformation);
        const double X = m_ui->m_RoomXEdit->value();
        const double Y = m_ui->m_RoomYEdit->value();
        QPainter painter(&canvas);
        // Shifts the pin so that its tip, not its corner, lies on the position. On a 1000 by 500
        // canvas with X 0.5, Y 0.4 and a pin of 40 by 100, the corner is at 500 - 20 = 480 and 200
        // - 97 = 103.
        painter.drawImage(QPoint(static_cast<int>(canvas.width() * X - kTipX * scaled.width()),
                                 static_cast<int>(canvas.height() * Y - kTipY * scaled.height())),
                          scaled);
    }

    const qint64 W = canvas.width();
    const qint64 H = canvas.height();
    if (W > 0 && H > 0) {
        // Integer division: the first case needs an image at least twice as wide as high. 1000 by
        // 500 becomes 600 by 300, while 1900 by 1000 has the quotient 1 and becomes 1140 by 600.
        // The 64-bit sides keep the products from overflowing.
        if (W / H >= 2)
            m_ui->m_MapImageLabel->setMaximumSize(kMaxShownSide, static_cast<int>(H * kMaxShownSide / W));
        else
            m_ui->m_MapImageLabel->setMaximumSize(static_cast<int>(W * kMaxShownSide / H), kMaxShownSide);
    }
    m_ui->m_MapImageLabel->setPixmap(QPixmap::fromImage(canvas));
}

bool RoomsTab::eventFilter(QObject* object, QEvent* event)
{
    QLabel* label = m_ui->m_MapImageLabel;
    if (object != label || event->type() != QEvent::MouseButtonPress || label->pixmap().isNull())
        return QWidget::eventFilter(object, event);
    const int w = label->width();
    const int h = label->height();
    // A shown image can still have no height: 1000 by 1 gets the maximum height 600 / 1000, which
    // is 0 and would be divided by below.
    if (w == 0 || h == 0)
        return false;
    // The position is relative to the label: a press at x 150 on a label 600 wide gives 0.25.
    const QPointF at = static_cast<QMouseEvent*>(event)->position();
    // The label shows the whole image scaled to its size: fractions of the label are fractions of the image.
    m_ui->m_RoomXEdit->setValue(std::min(static_cast<float>(at.x()) / static_cast<float>(w), 1.0f));
    // Nothing is stored here directly: each box whose value changes runs roomsDataChanged, which
    // writes the room and redraws the pin. The new X is therefore stored with the old Y first.
    m_ui->m_RoomYEdit->setValue(std::min(static_cast<float>(at.y()) / static_cast<float>(h), 1.0f));
    return true;
}

void RoomsTab::roomsDataChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    const Room* r = db ? db->m_Rooms.GetEntryByIndex(m_ui->m_RoomList->GetActiveIndex()) : nullptr;
    if (!r)
        return;
    // Every field from the frame, whichever changed: the spin boxes show the position as it is stored then.
    ChangeRecorder rec(*db);
    rec.Set(EntryField::RoomName, r->GetIndex(), ToUtf8(m_ui->m_RoomNameEdit->text()));
    rec.Set(EntryField::RoomMapX, r->GetIndex(), static_cast<float>(m_ui->m_RoomXEdit->value()));
    rec.Set(EntryField::RoomMapY, r->GetIndex(), static_cast<float>(m_ui->m_RoomYEdit->value()));
    m_Ctx.Applied(rec.Finish());
}

void RoomsTab::roomsBuildingCBChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    const index_t room = m_ui->m_RoomList->GetActiveIndex();
    const Room* r = db ? db->m_Rooms.GetEntryByIndex(room) : nullptr;
    const QVariant chosen = m_ui->m_RoomBuildingComboBox->currentData();
    const Building* b = (r && chosen.isValid()) ? db->m_Buildings.GetEntryByIndex(chosen.toUInt()) : nullptr;
    // A building deleted since the choices were filled changes nothing.
    if (!b)
        return;
    // Each building offered has a floorplan: the room goes to its first.
    ChangeRecorder rec(*db);
    rec.Set(EntryField::RoomBuilding, room, b->GetIndex());
    rec.Set(EntryField::RoomFloor, room, 0ul);
    m_Ctx.Applied(rec.Finish());
}

void RoomsTab::roomsFloorCBChanged()
{
    if (m_Ctx.IsEditBlocked())
        return;
    ConferenceDB* db = m_Ctx.GetDB();
    const index_t room = m_ui->m_RoomList->GetActiveIndex();
    if (!db || !db->m_Rooms.GetEntryByIndex(room))
        return;
    const QVariant chosen = m_ui->m_RoomFloorIndexComboBox->currentData();
    ChangeRecorder rec(*db);
    rec.Set(EntryField::RoomFloor, room, chosen.isValid() ? static_cast<unsigned long>(std::max(0, chosen.toInt())) : 0ul);
    m_Ctx.Applied(rec.Finish());
}

void RoomsTab::roomsNewElement()
{
    ConferenceDB* db = m_Ctx.GetDB();
    if (!db)
        return;
    const std::vector<Building*>& buildings = db->m_Buildings.Entries();
    const auto first =
        std::find_if(buildings.begin(), buildings.end(), [](const Building* b) { return !b->m_Floorplans.empty(); });
    if (first == buildings.end()) {
        // Where to go: a room lies on a floor, and floors are the floorplans of a building.
        Prompts::Get().Critical(nullptr, QStringLiteral("Please create a building with at least one floor first."),
                                QString(),
                                QStringLiteral("On the Buildings tab, add a building and give it a floorplan under "
                                               "\"Floorplans\" with \"Add New Entry\"; then add the room here."));
        return;
    }
    ChangeRecorder rec(*db);
    // The new row is current before the others hear of it, so that the step remembers it as its place.
    UpdateRoomsUI(rec.Add(EntryTable::Rooms, Room("New", 0, **first, 0, 0)));
    m_Ctx.Applied(rec.Finish());
    m_ui->m_RoomNameEdit->setFocus();
    m_ui->m_RoomNameEdit->selectAll();
}

void RoomsTab::roomsDelElement(index_t index)
{
    ConferenceDB* db = m_Ctx.GetDB();
    const Room* r = db->m_Rooms.GetEntryByIndex(index);
    // The list asks only for existing rooms that no session lists.
    PLENARA_ASSERT(r);
    PLENARA_ASSERT(r->GetReferenceCount(db) == 0);
    ChangeRecorder rec(*db);
    rec.Remove(EntryTable::Rooms, index);
    m_Ctx.Applied(rec.Finish());
}
