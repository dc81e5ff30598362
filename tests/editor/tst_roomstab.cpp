// The Rooms tab as a user works with it: new rooms go into the first building with a floorplan, building and
// floor choices, the floor image with the pin at the room's position, clicking into the image, and the size
// rule of the shown image. Images are generated into a temporary database directory.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "tabs/BuildingsTab.h"
#include "tabs/SessionsTab.h"
#include "tabs/RoomsTab.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {
// Stores a copy of the building and returns the index the table gave it, which rooms refer to. The
// position is fixed at 0, 0, so the Buildings tab lists such an entry as "Two (0, 0)".
index_t AddBuilding(ConferenceDB& db, const std::string& name, const std::vector<Floorplan>& floorplans)
{
    Building b(name, {0.0, 0.0}, floorplans);
    return db.m_Buildings.AddEntry(b);
}

// The building must already be in the table, as its entry is dereferenced unchecked. `floor`
// counts from 0 in the building's floorplans; `x` and `y` are fractions of the floor image's width
// and height, so 0.25 on an image 1200 wide is pixel 300.
index_t AddRoom(ConferenceDB& db, const std::string& name, index_t building, unsigned long floor, float x, float y)
{
    Room r(name, floor, *db.m_Buildings.GetEntryByIndex(building), x, y);
    return db.m_Rooms.AddEntry(r);
}

// A white floor image of the given size.
bool WriteImage(const QString& path, int w, int h)
{
    // All white and without an alpha channel, so that whatever Marked() finds later was drawn by
    // the tab.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image.save(path, "PNG");
}

// The rectangle of pixels that differ from white.
QRect Marked(const QImage& image)
{
    // Starts as a null rectangle, which a union ignores; with no marked pixel the result stays
    // equal to QRect(). The mask in the loop leaves the alpha byte out of the comparison.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The rectangle of pixels that are not fully transparent.
QRect Opaque(const QImage& image)
{
    // Half-transparent edge pixels count as part of the shape. Like any QRect the result is
    // inclusive: bottom() is the last row that has such a pixel.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The Rooms tab on a stand-in window. The Buildings tab counts the rooms of each building and floor, and the Sessions
// tab names the rooms of a session: they learn of changed rooms from the notifier, whose signals are kept here.
struct TabFixture
{
    QTemporaryDir tmp;
    TabTestHost host;
    RoomsTab* tab;
    std::vector<ChangeScope> changes;

    explicit TabFixture(std::unique_ptr<ConferenceDB> db, bool withBuildingsTab = false)
    {
        // Floor images are looked up beside this file, so the name is set before the tab gets its
        // database. Tests write their images after the fixture is built; the first display
        // therefore finds none, and a test has to select another row or call UpdateUI() to get one
        // loaded.
        host.fileName = tmp.path() + "/conf.db";
        // Created ahead of the Rooms tab so that it is page 0, where
        // buildingWithoutFloorplansIsNoLongerOffered() fetches it. Without it the Rooms tab itself
        // is page 0.
        if (withBuildingsTab)
            new BuildingsTab(host.Ctx(), host.Tabs());
        tab = new RoomsTab(host.Ctx(), host.Tabs());
        host.Tabs()->setCurrentWidget(tab);
        host.Window()->resize(1400, 1000);
        // The window is the context object, so the connection ends with it. The lambda holds the
        // fixture's address, which therefore must stay where it was built.
        QObject::connect(&host.Ctx(), &EditorContext::changed, host.Window(),
                         [this](const ChangeScope& scope) { changes.push_back(scope); });
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        // Drops what loading the database has signalled, so a test's `changes.size()` counts from
        // its own first action.
        changes.clear();
    }
    // What the last signal said of the rooms; empty when there was none or it said nothing of them.
    ChangeScope::TableScope LastRooms() const
    {
        // Looks at the last signal only; where one action may send several, a test must check
        // `changes.size()` as well.
        if (changes.empty() || !changes.back().tables.count(EntryTable::Rooms))
            return {};
        return changes.back().tables.at(EntryTable::Rooms);
    }

    ConferenceDB& DB() { return *host.GetDB(); }
    ElemListDriver Rooms() { return ElemListDriver(tab, "m_RoomList"); }
    QComboBox* Combo(const char* name) { return tab->findChild<QComboBox*>(name); }
    QDoubleSpinBox* Spin(const char* name) { return tab->findChild<QDoubleSpinBox*>(name); }
    QLabel* Image() { return tab->findChild<QLabel*>("m_MapImageLabel"); }
    // The pixmap at its own resolution, not as scaled on screen: a 1200 x 800 plan comes back as
    // 1200 x 800 however small the label is, so pixel positions can be computed from the file's
    // size.
    QImage Shown() { return Image()->pixmap().toImage(); }
    QLineEdit* NameEdit() { return tab->findChild<QLineEdit*>("m_RoomNameEdit"); }
    // The index must belong to an existing room; for one that may be gone, ask the table and
    // compare with null as deleteRoom() does.
    Room& At(index_t i) { return *DB().m_Rooms.GetEntryByIndex(i); }
    QStringList Items(const char* name)
    {
        QStringList items;
        for (int i = 0; i < Combo(name)->count(); ++i)
            items << Combo(name)->itemText(i);
        return items;
    }
};
} // namespace

// Each test builds its own database, passes it to a TabFixture and works on that, so no test
// depends on what another left behind.
class TestRoomsTab : public QObject
{
    Q_OBJECT

private slots:
    void newRoomNeedsAFloor();
    void newRoomInFirstBuildingWithAFloor();
    void pin_data();
    void pin();
    void labelSizeRule_data();
    void labelSizeRule();
    void clickAndTypeMoveThePin();
    void otherBuildingResetsFloor();
    void floorChoice();
    void missingOrHostileImageShowsNothing_data();
    void missingOrHostileImageShowsNothing();
    void nameEditKeepsTwoDecimals();
    void deleteRoom();
    void buildingWithoutFloorplansIsNoLongerOffered();
    void buildingsAndSessionsFollow();
};

// A building alone is not enough for a room: with no floorplan anywhere, Add is refused by a
// message and the database stays unchanged and unmodified.
void TestRoomsTab::newRoomNeedsAFloor()
{
    auto db = std::make_unique<ConferenceDB>();
    AddBuilding(*db, "Empty", {});
    TabFixture f(std::move(db));
    QCOMPARE(f.host.Tabs()->tabText(0), QStringLiteral("Rooms"));
    QVERIFY(!f.NameEdit()->isEnabled());
    QVERIFY(!f.Combo("m_RoomBuildingComboBox")->isEnabled());

    ScriptedPrompts prompts;
    // Queued before the click, because the message box comes up while the click is still being
    // handled.
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Rooms().Click(ElemListDriver::Add);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Please create a building with at least one floor first."});
    QCOMPARE(prompts.Asked().at(0).icon, QMessageBox::Critical);
    QVERIFY(prompts.Asked().at(0).title.isEmpty());
    QCOMPARE(prompts.Asked().at(0).buttons, QStringList{"OK"});
    // Where to go for the floor it needs.
    QCOMPARE(prompts.Asked().at(0).informativeText,
             QStringLiteral("On the Buildings tab, add a building and give it a floorplan under \"Floorplans\" with "
                            "\"Add New Entry\"; then add the room here."));
    QCOMPARE(f.DB().m_Rooms.GetEntryCount(), size_t(0));
    QVERIFY(!f.host.Ctx().IsModified());
}

// The first building has no floorplan, so the new room must skip it and land on floor 0 of "Main",
// the first that has one.
void TestRoomsTab::newRoomInFirstBuildingWithAFloor()
{
    auto db = std::make_unique<ConferenceDB>();
    AddBuilding(*db, "Empty", {});
    const index_t main = AddBuilding(*db, "Main", {{"Ground", "g.png", 100.0f / 286}, {"First", "f.png", 1}});
    AddBuilding(*db, "Annex", {{"Hall", "h.png", 1}});
    TabFixture f(std::move(db));
    // Written before Add, since showing the new room is what loads the image.
    QVERIFY(WriteImage(f.tmp.path() + "/g.png", 400, 300));

    f.Rooms().Click(ElemListDriver::Add);
    const index_t added = f.Rooms().ActiveIndex();
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastRooms().added, std::set<index_t>{added});
    QVERIFY(f.host.Ctx().IsModified());
    const Room& r = f.At(added);
    QCOMPARE(r.m_Building, main);
    QCOMPARE(r.m_Floor, 0ul);
    QCOMPARE(r.m_MapX, 0.0f);
    QCOMPARE(f.Rooms().Texts(), QStringList{"New, Main, Ground"});
    // Buildings without floorplans are not offered.
    QCOMPARE(f.Items("m_RoomBuildingComboBox"), (QStringList{"Main", "Annex"}));
    QCOMPARE(f.Combo("m_RoomBuildingComboBox")->currentText(), QStringLiteral("Main"));
    QCOMPARE(f.Items("m_RoomFloorIndexComboBox"), (QStringList{"Ground", "First"}));
    QCOMPARE(f.Combo("m_RoomFloorIndexComboBox")->currentIndex(), 0);
    QVERIFY(f.NameEdit()->isEnabled());
    // At 0, 0 the pin's tip is the image's top-left corner: only the lowest bit of the pin shows, at the left.
    const QRect marked = Marked(f.Shown());
    QVERIFY(!marked.isEmpty());
    // The pin is cut off at the image's edges and not pushed inside: 97 % of its height lies above
    // the tip and half its width to the left of it.
    QCOMPARE(marked.top(), 0);
    QVERIFY(marked.bottom() <= 3);
    QVERIFY(marked.right() <= 3);
}

// The positions leave the whole pin inside the 1200 x 800 image, which the comparison of extents
// in pin() needs. 41 / 286 has no exact float value, so that row also checks that the asked width
// survives the way through the stored scale.
void TestRoomsTab::pin_data()
{
    QTest::addColumn<int>("pinWidth"); // as the wizard asked for it
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::newRow("100 px, quarter") << 100 << 0.25f << 0.6f;
    QTest::newRow("41 px, middle") << 41 << 0.5f << 0.5f;
    QTest::newRow("286 px, lower right") << 286 << 0.75f << 0.9f;
}

void TestRoomsTab::pin()
{
    QFETCH(int, pinWidth);
    QFETCH(float, x);
    QFETCH(float, y);

    auto db = std::make_unique<ConferenceDB>();
    // The stored scale is the asked width divided by 286: 286 px gives 1, 100 px about 0.35.
    const index_t b = AddBuilding(*db, "Main", {{"Ground", "plan.png", static_cast<float>(pinWidth) / 286.0f}});
    AddRoom(*db, "A", b, 0, x, y);
    TabFixture f(std::move(db));
    QVERIFY(WriteImage(f.tmp.path() + "/plan.png", 1200, 800));
    // The plan was written after the tab had first shown A, so another row has to become current
    // before A is drawn with its image.
    f.Rooms().Click(ElemListDriver::Add); // shows the new room; then back to A
    f.Rooms().Select("A, Main, Ground");

    const QImage shown = f.Shown();
    QCOMPARE(shown.size(), QSize(1200, 800)); // drawn on the full-size image
    // The pin as drawn has exactly the extent of the pin image scaled to the asked width.
    const QImage scaledPin = QImage(":/resources/Needle.png").scaledToWidth(pinWidth, Qt::FastTransformation);
    const QRect marked = Marked(shown);
    QCOMPARE(marked.size(), Opaque(scaledPin).size());
    // Its tip (at 50 % of the pin's width and 97 % of its height) lies on the room's position.
    const QRect inPin = Opaque(scaledPin);
    // The scaled pin's top-left corner lies half its width left of the position and 97 % of its
    // height above it; the opaque part's offset within the pin is added to that. In the first row
    // the position is pixel 300, 480 and the 100 px wide pin begins at x = 250.
    const double bottom = y * 800 + inPin.bottom() - 0.97 * scaledPin.height();
    const double centre = x * 1200 + inPin.center().x() - 0.5 * scaledPin.width();
    // The tolerance of 1.5 pixels takes up rounding to whole pixels, both of the pin's place and
    // in QRect::center().
    QVERIFY2(std::abs(marked.bottom() - bottom) <= 1.5, qPrintable(QString::number(marked.bottom())));
    QVERIFY2(std::abs(marked.center().x() - centre) <= 1.5, qPrintable(QString::number(marked.center().x())));
    // The floor image on disk stays as it was.
    QCOMPARE(Marked(QImage(f.tmp.path() + "/plan.png")), QRect());
}

// The proportions are kept in each row: the factors are 0.3, 1 and 0.75. The landscape row tells
// the rule from a plain 600 x 600 box, which would give 600 x 450; the wide row tells it from an
// 800 x 600 box, which would give 800 x 200.
void TestRoomsTab::labelSizeRule_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("maximum");
    QTest::newRow("wide") << QSize(2000, 500) << QSize(600, 150);
    QTest::newRow("landscape") << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("portrait") << QSize(600, 800) << QSize(450, 600);
}

void TestRoomsTab::labelSizeRule()
{
    QFETCH(QSize, image);
    QFETCH(QSize, maximum);

    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", {{"Ground", "plan.png", 0.2f}});
    AddRoom(*db, "A", b, 0, 0.5f, 0.5f);
    AddRoom(*db, "B", b, 0, 0.5f, 0.5f);
    TabFixture f(std::move(db));
    QVERIFY(WriteImage(f.tmp.path() + "/plan.png", image.width(), image.height()));
    // A was shown before the plan existed; choosing B makes the tab load it.
    f.Rooms().Select("B, Main, Ground");
    QCOMPARE(f.Image()->maximumSize(), maximum);
    QVERIFY(f.Image()->width() <= maximum.width());
    QVERIFY(f.Image()->height() <= maximum.height());
}

void TestRoomsTab::clickAndTypeMoveThePin()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", {{"Ground", "plan.png", 0.2f}});
    const index_t a = AddRoom(*db, "A", b, 0, 0.1f, 0.1f);
    TabFixture f(std::move(db));
    QVERIFY(WriteImage(f.tmp.path() + "/plan.png", 1000, 800));
    // Redraws the current room now that its plan exists.
    f.host.UpdateUI();
    QVERIFY(!f.Image()->pixmap().isNull());
    // Waits for the layout to give the label its size. Above 100 pixels the halved integer width
    // still rounds to 0.50 at two decimals: 50 of 101 is 0.495. On a much smaller label the click
    // could come out as 0.49 or less.
    QTRY_VERIFY(f.Image()->width() > 100);

    QLabel* label = f.Image();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() / 2, label->height() / 2));
    QCOMPARE(f.Spin("m_RoomXEdit")->value(), 0.5);
    QCOMPARE(f.Spin("m_RoomYEdit")->value(), 0.5);
    QCOMPARE(f.At(a).m_MapX, 0.5f);
    QCOMPARE(f.At(a).m_MapY, 0.5f);
    QVERIFY(f.host.Ctx().IsModified());
    QCOMPARE(f.LastRooms().changed, std::set<index_t>{a});
    // A click sets both coordinates, and which of them the last signal names is left open.
    QVERIFY(f.LastRooms().fields.count(EntryField::RoomMapX) || f.LastRooms().fields.count(EntryField::RoomMapY));
    QRect marked = Marked(f.Shown());
    // 0.5 of the 800 rows is 400; the tip sits at 97 % of the pin's height, so a little of the pin
    // may reach below it.
    QVERIFY(std::abs(marked.bottom() - 400) <= 2);
    QVERIFY(std::abs(marked.center().x() - 500) <= 2);

    // Typing Map X 0.25 moves the pin a quarter of the width from the left.
    QDoubleSpinBox* spin = f.Spin("m_RoomXEdit");
    // Selected first so that the typed text replaces the old value. No Enter follows: the room
    // must have the value after the last keystroke.
    spin->selectAll();
    QTest::keyClicks(spin, "0.25");
    QCOMPARE(f.At(a).m_MapX, 0.25f);
    marked = Marked(f.Shown());
    QVERIFY(std::abs(marked.center().x() - 250) <= 2);
    QVERIFY(std::abs(marked.bottom() - 400) <= 2);
}

// The room starts on floor 1, and building "Two" has a floor 1 as well. The floor must still go
// back to 0, so the old number is not carried over even where it would be valid.
void TestRoomsTab::otherBuildingResetsFloor()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t one = AddBuilding(*db, "One", {{"G", "g.png", 1}, {"F", "f.png", 1}});
    const index_t two = AddBuilding(*db, "Two", {{"Hall", "h.png", 1}, {"Top", "t.png", 1}});
    const index_t r = AddRoom(*db, "R", one, 1, 0.5f, 0.5f);
    TabFixture f(std::move(db));
    QCOMPARE(f.Combo("m_RoomFloorIndexComboBox")->currentText(), QStringLiteral("F"));

    f.Combo("m_RoomBuildingComboBox")->setCurrentIndex(1);
    QCOMPARE(f.At(r).m_Building, two);
    QCOMPARE(f.At(r).m_Floor, 0ul);
    QCOMPARE(f.Items("m_RoomFloorIndexComboBox"), (QStringList{"Hall", "Top"}));
    QCOMPARE(f.Combo("m_RoomFloorIndexComboBox")->currentIndex(), 0);
    QCOMPARE(f.Rooms().Texts(), QStringList{"R, Two, Hall"});
    // One change: the floor choices are refilled under the edit blocker, whose change signals write nothing.
    QCOMPARE(f.changes.size(), size_t(1));
    // Building and floor are reported together in that one signal, so a listener does not see the
    // new building with the old floor.
    QCOMPARE(f.LastRooms().fields, (std::set<EntryField>{EntryField::RoomBuilding, EntryField::RoomFloor}));
    QVERIFY(f.host.Ctx().IsModified());
}

void TestRoomsTab::floorChoice()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t one = AddBuilding(*db, "One", {{"G", "g.png", 0.2f}, {"F", "f.png", 0.2f}});
    const index_t r = AddRoom(*db, "R", one, 0, 0.5f, 0.5f);
    TabFixture f(std::move(db));
    // Only the second floor's image is written, so the picture appearing after the switch can come
    // only from the new floor.
    QVERIFY(WriteImage(f.tmp.path() + "/f.png", 300, 200));
    QVERIFY(f.Image()->pixmap().isNull()); // g.png does not exist

    f.Combo("m_RoomFloorIndexComboBox")->setCurrentIndex(1);
    QCOMPARE(f.At(r).m_Floor, 1ul);
    QCOMPARE(f.Rooms().Texts(), QStringList{"R, One, F"});
    QCOMPARE(f.Shown().size(), QSize(300, 200));
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastRooms().fields, std::set<EntryField>{EntryField::RoomFloor});
    QVERIFY(f.host.Ctx().IsModified());
}

// The second and third rows name a real, loadable image outside the database's directory, so only
// a check of the path can keep it from being shown. The "@" stands for the temporary directory,
// whose name is known only when the test runs.
void TestRoomsTab::missingOrHostileImageShowsNothing_data()
{
    QTest::addColumn<QString>("image");
    QTest::newRow("missing") << "absent.png";
    QTest::newRow("parent directory") << "../outside.png";
    QTest::newRow("absolute") << "@/outside.png";
    QTest::newRow("not an image") << "text.png";
}

void TestRoomsTab::missingOrHostileImageShowsNothing()
{
    QFETCH(QString, image);

    QTemporaryDir outer;
    // The database lies one level below `outer`, so "../outside.png" leads exactly to the image
    // written there.
    const QString dbDir = outer.path() + "/db";
    QVERIFY(QDir(outer.path()).mkpath("db"));
    QVERIFY(WriteImage(outer.path() + "/outside.png", 300, 200));
    image.replace('@', outer.path());
    auto db = std::make_unique<ConferenceDB>();
    // The good floor is the control: its image must appear first, which proves that the directory
    // is right and that the empty label afterwards is due to the bad name.
    const index_t b = AddBuilding(*db, "Main", {{"Ground", "good.png", 0.2f}, {"Bad", image.toStdString(), 0.2f}});
    AddRoom(*db, "A good", b, 0, 0.5f, 0.5f);
    AddRoom(*db, "B bad", b, 1, 0.5f, 0.5f);
    TabFixture f(std::move(db));
    // Moves the database's place after the fixture has loaded it; the UpdateUI() call below makes
    // the tab look there.
    f.host.fileName = dbDir + "/conf.db";
    QVERIFY(WriteImage(dbDir + "/good.png", 300, 200));
    QFile text(dbDir + "/text.png");
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no image") == 8);
    // Closed so that the text is on disk before the tab tries to read it as an image.
    text.close();

    f.host.UpdateUI();
    QVERIFY(!f.Image()->pixmap().isNull());
    f.Rooms().Select("B bad, Main, Bad");
    QVERIFY(f.Image()->pixmap().isNull());
    // A maximum of 0 x 0 keeps the empty label from taking up room in the layout.
    QCOMPARE(f.Image()->maximumSize(), QSize(0, 0));
    // A later redraw does not bring back the previous room's floor.
    QDoubleSpinBox* spin = f.Spin("m_RoomXEdit");
    spin->selectAll();
    QTest::keyClicks(spin, "0.3");
    QVERIFY(f.Image()->pixmap().isNull() || f.Image()->pixmap().size().isEmpty());
}

void TestRoomsTab::nameEditKeepsTwoDecimals()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", {{"Ground", "g.png", 1}});
    const index_t a = AddRoom(*db, "A", b, 0, 0.123f, 0.987f);
    TabFixture f(std::move(db));
    QCOMPARE(f.Spin("m_RoomXEdit")->value(), 0.12);

    f.NameEdit()->selectAll();
    QTest::keyClicks(f.NameEdit(), "Aula");
    QCOMPARE(f.At(a).m_Name, std::string("Aula"));
    QCOMPARE(f.At(a).m_MapX, 0.12f);
    QCOMPARE(f.At(a).m_MapY, 0.99f);
    QCOMPARE(f.Rooms().Texts(), QStringList{"Aula, Main, Ground"});
    QCOMPARE(f.changes.size(), size_t(4)); // once per keystroke
    // By the last keystroke the coordinates are already rounded and no longer change, so only the
    // name is reported.
    QCOMPARE(f.LastRooms().fields, std::set<EntryField>{EntryField::RoomName});
}

void TestRoomsTab::deleteRoom()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", {{"Ground", "g.png", 1}});
    const index_t used = AddRoom(*db, "Used", b, 0, 0, 0);
    const index_t spare = AddRoom(*db, "Spare", b, 0, 0, 0);
    PaperSession s("S", 600, 660);
    // This one reference is what blocks the deletion of "Used" and gives the "once" in the
    // message.
    s.m_Rooms = {used};
    db->m_Sessions.AddEntry(s);
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Rooms().Select("Used, Main, Ground");
    f.Rooms().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Entry cannot be deleted, it is referenced once."});
    QVERIFY(!f.host.Ctx().IsModified());

    f.Rooms().Select("Spare, Main, Ground");
    f.Rooms().Click(ElemListDriver::Delete);
    // The table returns null for the index of a removed entry.
    QVERIFY(!f.DB().m_Rooms.GetEntryByIndex(spare));
    QCOMPARE(f.LastRooms().removed, std::set<index_t>{spare});
    QVERIFY(f.host.Ctx().IsModified());
    // The selection passes to the remaining row, and the edit fields follow it.
    QCOMPARE(f.Rooms().Current(), QStringLiteral("Used, Main, Ground"));
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("Used"));
}

void TestRoomsTab::buildingWithoutFloorplansIsNoLongerOffered()
{
    // Both tabs: deleting a building's only floorplan on the Buildings tab refills the room's choices.
    auto db = std::make_unique<ConferenceDB>();
    const index_t one = AddBuilding(*db, "One", {{"G", "g.png", 1}});
    AddBuilding(*db, "Two", {{"Hall", "h.png", 1}});
    AddRoom(*db, "R", one, 0, 0, 0);
    TabFixture f(std::move(db), true);
    QCOMPARE(f.Items("m_RoomBuildingComboBox"), (QStringList{"One", "Two"}));

    auto* buildings = f.host.Tabs()->widget(0);
    // Selected because the floorplan list shows the floors of the current building. No room is on
    // "Hall", so its deletion needs no scripted message.
    ElemListDriver(buildings, "m_BuildingList").Select("Two (0, 0)");
    ElemListDriver(buildings, "m_BuildingFloorplansList").Click(ElemListDriver::Delete);
    QCOMPARE(f.DB().m_Buildings.GetEntryByPos(1)->m_Floorplans.size(), size_t(0));
    QCOMPARE(f.Items("m_RoomBuildingComboBox"), QStringList{"One"});
    QCOMPARE(f.Combo("m_RoomBuildingComboBox")->currentText(), QStringLiteral("One"));
}

void TestRoomsTab::buildingsAndSessionsFollow()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", {{"Ground", "g.png", 1}, {"Top", "t.png", 1}});
    const index_t r = AddRoom(*db, "Hall", b, 0, 0, 0);
    PaperSession session("S", 600, 660);
    session.m_Rooms = {r};
    db->m_Sessions.AddEntry(session);
    TabFixture f(std::move(db), true);
    // Built after the database was set, so it needs the UpdateUI() call below to be filled.
    auto* sessionsTab = new SessionsTab(f.host.Ctx(), f.host.Tabs());
    f.host.UpdateUI();
    ElemListDriver buildings(f.host.Window(), "m_BuildingList");
    ElemListDriver floors(f.host.Window(), "m_BuildingFloorplansList");
    ElemListDriver sessionRooms(sessionsTab, "m_SessionRoomsList");
    f.host.Tabs()->setCurrentWidget(sessionsTab);
    QCOMPARE(sessionRooms.Texts(), QStringList{"Hall, Main, Ground"});
    // The Buildings tab is never made the current page in this test; its counts must keep up while
    // it is hidden.
    QCOMPARE(floors.List()->Rows().at(0).m_ReferenceCount, 1u);

    // The session names the renamed room.
    f.host.Tabs()->setCurrentWidget(f.tab);
    // Puts the cursor at the end without selecting, so the "s" is appended and "Hall" becomes
    // "Halls".
    f.NameEdit()->end(false);
    QTest::keyClicks(f.NameEdit(), "s");
    f.host.Tabs()->setCurrentWidget(sessionsTab);
    QCOMPARE(sessionRooms.Texts(), QStringList{"Halls, Main, Ground"});
    f.host.Tabs()->setCurrentWidget(f.tab);

    // The floors count the room where it moved, and the rooms that come and go.
    f.Combo("m_RoomFloorIndexComboBox")->setCurrentIndex(1);
    QCOMPARE(floors.List()->Rows().at(0).m_ReferenceCount, 0u);
    QCOMPARE(floors.List()->Rows().at(1).m_ReferenceCount, 1u);
    // The new room goes to "Ground" of the only building, while "Halls" stays on "Top": two rooms
    // in the building, one on each floor.
    f.Rooms().Click(ElemListDriver::Add);
    QCOMPARE(buildings.List()->Rows().at(0).m_ReferenceCount, 2u);
    QCOMPARE(floors.List()->Rows().at(0).m_ReferenceCount, 1u);
    // Add left the new room current, so this deletes that one and not "Halls", which the session
    // still refers to.
    f.Rooms().Click(ElemListDriver::Delete);
    QCOMPARE(buildings.List()->Rows().at(0).m_ReferenceCount, 1u);
}

QTEST_MAIN(TestRoomsTab)
#include "tst_roomstab.moc"
