// The Buildings tab as a user works with it: rows with coordinates, editing, the map link, the floorplan wizard
// with its copy into the database directory, deleting floorplans (and their images) and the CSV import.
// Questions are answered through ScriptedPrompts; files live in a temporary directory per test.

#include "ConferenceDB.h"
#include "EditorSettings.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "UserInput.h"
#include "Utf8.h"
#include "tabs/BuildingsTab.h"
#include "tabs/MapLink.h"
#include "tabs/RoomsTab.h"

#include <QDir>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <memory>

namespace {
// The returned index stays with the entry, unlike its row, because the list is sorted by text.
// Tests keep it to find the building again after edits and deletions.
index_t AddBuilding(ConferenceDB& db, const std::string& name, double lat, double lon,
                    const std::vector<Floorplan>& floorplans = {})
{
    Building b(name, {lat, lon}, floorplans);
    return db.m_Buildings.AddEntry(b);
}

// `building` must be the index of an existing entry, because the lookup result is dereferenced
// unchecked. `floor` is a zero-based position in that building's floorplans, so floor 1 of
// {Ground, First, Roof} is First.
index_t AddRoom(ConferenceDB& db, index_t building, unsigned long floor)
{
    Room r("R", floor, *db.m_Buildings.GetEntryByIndex(building), 0.5f, 0.5f);
    return db.m_Rooms.AddEntry(r);
}

// An existing file is truncated, and a missing directory makes the open fail. The result is true
// only if every byte was accepted, so callers wrap the call in QVERIFY.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file and
// lets a test compare for absence directly.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under `dir` with its content, to compare a directory before and after.
QMap<QString, QByteArray> Snapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        files[name] = ReadFile(dir + '/' + name);
    return files;
}

// The tab on a stand-in window; the database directory is "db" inside a temporary directory, beside "pictures".
// The Rooms tab offers buildings and floors: it learns of their changes from the notifier, whose signals are kept
// here.
struct TabFixture
{
    // Declared first and so destroyed last: the directory outlives the host and the window that
    // work in it.
    QTemporaryDir tmp;
    TabTestHost host;
    BuildingsTab* tab;
    // Signals in the order they arrived since the last clear. The helpers below look at the newest
    // one, while the size shows how often an action notified.
    std::vector<ChangeScope> changes;

    // The tab is built and the signal connected before SetDB, so the database arrives at a
    // complete page, as it does when a user opens a file. With `saved` false the host gets no file
    // name here, which is the state in which the floorplan wizard has to ask for a save first.
    explicit TabFixture(std::unique_ptr<ConferenceDB> db = std::make_unique<ConferenceDB>(), bool saved = true)
    {
        QDir(tmp.path()).mkpath("db");
        QDir(tmp.path()).mkpath("pictures");
        // This is only a name, and conf.db is not created here. The wizard test depends on that
        // when it expects plan.png to be the sole file in the directory.
        if (saved)
            host.fileName = DbDir() + "/conf.db";
        tab = new BuildingsTab(host.Ctx(), host.Tabs());
        // The window is the context object, so the connection ends with it. The lambda captures
        // `this`, so the fixture has to stay where it was constructed.
        QObject::connect(&host.Ctx(), &EditorContext::changed, host.Window(),
                         [this](const ChangeScope& scope) { changes.push_back(scope); });
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        // Signals caused by loading and showing are dropped, so a test that counts changes starts
        // from zero.
        changes.clear();
    }
    // What the last signal said of the buildings; empty when there was none or it said nothing of them.
    ChangeScope::TableScope LastBuildings() const
    {
        // The emptiness test must come first, because back() on an empty vector is undefined. The
        // count test then makes sure that at() below cannot throw.
        if (changes.empty() || !changes.back().tables.count(EntryTable::Buildings))
            return {};
        return changes.back().tables.at(EntryTable::Buildings);
    }
    // The same lookup for rooms. It matters because removing a floorplan also renumbers the floors
    // of rooms, and both tables then have to appear in one signal.
    ChangeScope::TableScope LastRooms() const
    {
        if (changes.empty() || !changes.back().tables.count(EntryTable::Rooms))
            return {};
        return changes.back().tables.at(EntryTable::Rooms);
    }
    // Whether the last signal told the views of changed floorplans.
    bool FloorplansChanged() const { return LastBuildings().fields.count(EntryField::BuildingFloorplans) != 0; }

    // The path is used as the temporary directory reports it, without resolving symbolic links. A
    // test that compares with a canonical path has to convert it first.
    QString DbDir() const { return tmp.path() + "/db"; }
    QString Pictures() const { return tmp.path() + "/pictures"; }
    ConferenceDB& DB() { return *host.GetDB(); }
    // Lists and fields are found by object name, so renaming a widget in the tab needs the same
    // change here. Each call makes a new driver, so nothing is carried over between two uses.
    ElemListDriver Buildings() { return ElemListDriver(tab, "m_BuildingList"); }
    ElemListDriver Floorplans() { return ElemListDriver(tab, "m_BuildingFloorplansList"); }
    QLineEdit* NameEdit() { return tab->findChild<QLineEdit*>("m_BuildingNameEdit"); }
    QDoubleSpinBox* Spin(const char* name) { return tab->findChild<QDoubleSpinBox*>(name); }
    QToolButton* MapButton() { return tab->findChild<QToolButton*>("m_BuildingShowOnMap"); }
    // Takes an entry index, not a row, and needs an existing entry. To check that a building is
    // gone, use GetEntryByIndex itself, which gives null for a removed one.
    const Building& At(index_t i) { return *DB().m_Buildings.GetEntryByIndex(i); }
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in `_data` is not a test
// of its own: it fills the table from which the slot of the same name runs once per row.
class TestBuildingsTab : public QObject
{
    Q_OBJECT

private slots:
    void pageRowsAndCounts();
    void editWritesBackAndRefreshesRooms();
    void deleteBuilding();
    void mapLink_data();
    void mapLink();
    void mapBaseAddressIsASetting();
    void wizard_data();
    void wizard();
    void wizardSavesFirst();
    void wizardCancelled_data();
    void wizardCancelled();
    void wizardCopyFails_data();
    void wizardCopyFails();
    void deleteFirstOfThreeMovesRoomsDown();
    void roomChoicesFollow();
    void deleteFloorplanImage_data();
    void deleteFloorplanImage();
    void import();
};

// Checks what the page shows straight after loading, then the reference counts of floorplans.
// Those counts come from the rooms: floors 1, 1 and 2 in the main building give its three
// floorplans the counts 0, 2 and 1.
void TestBuildingsTab::pageRowsAndCounts()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t main = AddBuilding(*db, "Main Building", 52.1, 4.25,
                                     {{"Ground", "g.png", 0.5f}, {"First", "f.png", 0.5f}, {"Roof", "r.png", 0.5f}});
    // These values show the two roundings apart: the latitude reads 52.1235 in the row but
    // 52.12345679 in the field with its eight decimals. The small longitude switches the row text
    // to exponent form, -1.2345e-05.
    AddBuilding(*db, "Annex", 52.123456789, -0.000012345);
    const index_t other = AddBuilding(*db, "Zoo", 1, 2, {{"Only", "z.png", 0.5f}});
    AddRoom(*db, main, 1);
    AddRoom(*db, main, 1);
    AddRoom(*db, main, 2);
    AddRoom(*db, other, 0); // the same floor number in another building counts there
    TabFixture f(std::move(db));

    QCOMPARE(f.host.Tabs()->tabText(0), QStringLiteral("Buildings"));
    QCOMPARE(f.host.Tabs()->widget(0)->objectName(), QStringLiteral("m_tabBuildings"));
    QCOMPARE(f.tab->findChild<QPushButton*>()->text(), QStringLiteral("Import Buildings from CSV-File"));
    QCOMPARE(f.MapButton()->text(), QStringLiteral("..."));
    QCOMPARE(f.tab->findChild<QLabel*>("m_BuildingFloorplansLabel")->text(), QStringLiteral("Floorplans"));
    QCOMPARE(f.Spin("m_BuildingLatitudeEdit")->decimals(), 8);
    QCOMPARE(f.Spin("m_BuildingLongitudeEdit")->minimum(), -180.0);
    QVERIFY(!f.Floorplans().ButtonOf(ElemListDriver::DeleteUnreferenced)); // no flags

    // Six significant digits, no trailing zeros; sorted; bold where rooms lie in the building.
    QCOMPARE(f.Buildings().Texts(),
             (QStringList{"Annex (52.1235, -1.2345e-05)", "Main Building (52.1, 4.25)", "Zoo (1, 2)"}));
    QCOMPARE(f.Buildings().Referenced(), (QStringList{"Main Building (52.1, 4.25)", "Zoo (1, 2)"}));
    QCOMPARE(f.Buildings().CountLabel(), QStringLiteral("1/3"));
    // Annex was added second but sorts first, so it is the active building after loading. It has
    // no floorplans, hence the empty list.
    QCOMPARE(f.Floorplans().Texts(), QStringList());
    QCOMPARE(f.Spin("m_BuildingLatitudeEdit")->value(), 52.12345679);

    f.Buildings().Select("Main Building (52.1, 4.25)");
    QCOMPARE(f.NameEdit()->text(), QStringLiteral("Main Building"));
    // Unlike buildings, floorplans keep their stored order and are not sorted: Ground stays ahead
    // of First. The order carries meaning, because rooms refer to a floor by its position.
    QCOMPARE(f.Floorplans().Texts(), (QStringList{"Ground (g.png)", "First (f.png)", "Roof (r.png)"}));
    const std::vector<ElemListEntry>& rows = f.Floorplans().List()->Rows();
    // The index of a floorplan row is its position in the building's vector, the same number that
    // a room stores as its floor.
    QCOMPARE(rows.at(0).m_Index, index_t(0));
    QCOMPARE(rows.at(2).m_Index, index_t(2));
    QCOMPARE(rows.at(0).m_ReferenceCount, 0u);
    QCOMPARE(rows.at(1).m_ReferenceCount, 2u);
    QCOMPARE(rows.at(2).m_ReferenceCount, 1u);

    // A floorplan with rooms on it is refused by the list, without a replace offer.
    ScriptedPrompts prompts;
    // The answer has to be queued before the click that raises the message.
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Floorplans().Select("First (f.png)");
    f.Floorplans().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Entry cannot be deleted, it is referenced 2 times."});
    QCOMPARE(f.At(main).m_Floorplans.size(), size_t(3));
}

void TestBuildingsTab::editWritesBackAndRefreshesRooms()
{
    auto db = std::make_unique<ConferenceDB>();
    AddBuilding(*db, "Mid", 1, 1);
    TabFixture f(std::move(db));

    f.Buildings().Click(ElemListDriver::Add);
    // The new entry becomes the active one. Its index is kept because the row text changes with
    // each edit and cannot be used to find it again.
    const index_t added = f.Buildings().ActiveIndex();
    QCOMPARE(f.changes.size(), size_t(1));
    QCOMPARE(f.LastBuildings().added, std::set<index_t>{added});
    QVERIFY(f.host.Ctx().IsModified());
    QCOMPARE(f.Buildings().Texts(), (QStringList{"Mid (1, 1)", "New (0, 0)"}));
    QVERIFY(f.NameEdit()->isEnabled());
    QVERIFY(f.Floorplans().List()->isEnabled());

    f.changes.clear();
    // Selecting everything lets the first key replace "New" in a single change, so the signal
    // count below equals the number of typed characters.
    f.NameEdit()->selectAll();
    TypeText(f.NameEdit(), QString::fromUtf8("Aula ä"));
    // Names are stored as UTF-8: the umlaut is one keystroke but two bytes, C3 A4. That makes six
    // signals for a seven-byte name.
    QCOMPARE(f.At(added).m_Name, std::string("Aula \xc3\xa4"));
    QCOMPARE(f.changes.size(), size_t(6)); // once per keystroke
    QCOMPARE(f.LastBuildings().changed, std::set<index_t>{added});
    QCOMPARE(f.LastBuildings().fields, std::set<EntryField>{EntryField::BuildingName});

    QDoubleSpinBox* lat = f.Spin("m_BuildingLatitudeEdit");
    lat->selectAll();
    QTest::keyClicks(lat, "-33.5");
    QDoubleSpinBox* lon = f.Spin("m_BuildingLongitudeEdit");
    lon->selectAll();
    QTest::keyClicks(lon, "151.25");
    QCOMPARE(f.At(added).m_Latitude, -33.5);
    QCOMPARE(f.At(added).m_Longitude, 151.25);
    // The edited row has moved ahead of "Mid", because the list sorts again when the text changes.
    // The selection must follow the entry and not the row, or the next keystroke would go into
    // another building.
    QCOMPARE(f.Buildings().Texts(), (QStringList{QString::fromUtf8("Aula ä (-33.5, 151.25)"), "Mid (1, 1)"}));
    QCOMPARE(f.Buildings().ActiveIndex(), added);
    QVERIFY(f.host.Ctx().IsModified());
}

void TestBuildingsTab::deleteBuilding()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t used = AddBuilding(*db, "Used", 0, 0, {{"G", "g.png", 0.5f}});
    const index_t spare = AddBuilding(*db, "Spare", 0, 0);
    AddRoom(*db, used, 0);
    TabFixture f(std::move(db));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Buildings().Select("Used (0, 0)");
    f.Buildings().Click(ElemListDriver::Delete);
    QCOMPARE(prompts.MessageTexts(), QStringList{"Entry cannot be deleted, it is referenced once."});
    // A refused deletion must not mark the database as modified.
    QVERIFY(!f.host.Ctx().IsModified());

    f.Buildings().Select("Spare (0, 0)");
    f.Buildings().Click(ElemListDriver::Delete);
    // The index of a removed building yields null and does not pass to another entry, so indexes
    // held elsewhere cannot silently point at the wrong building.
    QVERIFY(!f.DB().m_Buildings.GetEntryByIndex(spare));
    QCOMPARE(f.LastBuildings().removed, std::set<index_t>{spare});
    QVERIFY(f.host.Ctx().IsModified());
    QCOMPARE(f.Buildings().Texts(), QStringList{"Used (0, 0)"});
    // With Spare gone the remaining building is active again, and the floorplan list has followed
    // it.
    QCOMPARE(f.Floorplans().Texts(), QStringList{"G (g.png)"});
}

// In the expected values a literal plus stands for a space that the link itself adds, while
// characters of the name are percent-encoded. "A&hl=de #2+3" therefore becomes
// A%26hl%3Dde%20%232%2B3, in which the name's own plus is %2B and cannot be taken for a space.
void TestBuildingsTab::mapLink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("lat");
    QTest::addColumn<QString>("encodedQ"); // the q parameter as sent
    QTest::newRow("plain") << "Main Building" << 52.1 << "52.1,+4.25+(Main%20Building)";
    QTest::newRow("six digits") << "X" << 52.123456789 << "52.1235,+4.25+(X)";
    // None of these may end the value or add a parameter.
    QTest::newRow("ampersand, hash, plus") << "A&hl=de #2+3" << 1.0 << "1,+4.25+(A%26hl%3Dde%20%232%2B3)";
    QTest::newRow("umlaut") << QString::fromUtf8("Hörsaal") << -1.5 << "-1.5,+4.25+(H%C3%B6rsaal)";
}

void TestBuildingsTab::mapLink()
{
    QFETCH(QString, name);
    QFETCH(double, lat);
    QFETCH(QString, encodedQ);

    auto db = std::make_unique<ConferenceDB>();
    // The longitude is the same for each row, which is why every expected value contains 4.25.
    AddBuilding(*db, ToUtf8(name), lat, 4.25);
    TabFixture f(std::move(db));
    QList<QUrl> opened;
    // The replacement records the address, so the click starts no browser. The previous opener is
    // kept to be put back at the end, since the setting reaches beyond this test.
    const UrlOpener previous = SetUrlOpener([&opened](const QUrl& url) { opened << url; });

    QTest::mouseClick(f.MapButton(), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    const QUrl url = opened.at(0);
    QVERIFY(url.isValid());
    QCOMPARE(url.path(), QStringLiteral("/maps"));
    const QUrlQuery query(url);
    // Exactly three parameters: an unescaped ampersand in the name would split the value and add a
    // fourth.
    QCOMPARE(query.queryItems(QUrl::FullyEncoded).size(), 3);
    // Compared in encoded form, because decoding would hide whether the special characters were
    // escaped at all.
    QCOMPARE(query.queryItemValue("q", QUrl::FullyEncoded), encodedQ);
    QCOMPARE(query.queryItemValue("iwloc"), QStringLiteral("A"));
    QCOMPARE(query.queryItemValue("hl"), QStringLiteral("en"));
    // An unescaped # in the name would start the fragment, and the rest of the address, including
    // the later parameters, would end up there.
    QVERIFY(url.fragment().isEmpty());
    // A check of the table itself: decoded, the expected value has to end with the name in
    // brackets. fromPercentEncoding leaves a literal plus alone, so only %2B turns into a plus
    // from the name.
    QVERIFY(QUrl::fromPercentEncoding(encodedQ.toLatin1()).endsWith("(" + name + ")"));

    // Without a building the button stays enabled and does nothing.
    f.Buildings().Click(ElemListDriver::Delete);
    QVERIFY(f.MapButton()->isEnabled());
    QTest::mouseClick(f.MapButton(), Qt::LeftButton);
    // Still the one address from the first click.
    QCOMPARE(opened.size(), 1);
    SetUrlOpener(previous);
}

void TestBuildingsTab::mapBaseAddressIsASetting()
{
    QTemporaryDir settingsDir;
    // The path is set before the first read because it counts only for QSettings objects created
    // afterwards. The new folder holds no stored address, so the first checks see the default.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // Later tests' windows write their settings too: not into this folder once it is gone.
    const auto restore = qScopeGuard([] {
        // The guard also runs when a failing QCOMPARE returns early. Being declared after
        // settingsDir, it runs before that folder is removed.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    QCOMPARE(MapBaseAddress(), QStringLiteral("https://maps.google.com/"));
    QCOMPARE(BuildingMapUrl(MapBaseAddress(), 1, 2, "B").toString(QUrl::FullyEncoded),
             QStringLiteral("https://maps.google.com/maps?q=1,+2+(B)&iwloc=A&hl=en"));

    EditorSettings::Store().setValue(QStringLiteral("maps/baseAddress"),
                                     QStringLiteral("https://maps.example.org/app"));
    QCOMPARE(MapBaseAddress(), QStringLiteral("https://maps.example.org/app"));
    // The base may end with or without a slash, and its own path is kept: /app becomes /app/maps.
    // Resolving "maps" as a relative address would have replaced "app" instead.
    QCOMPARE(BuildingMapUrl(MapBaseAddress(), 1, 2, "B").toString(QUrl::FullyEncoded),
             QStringLiteral("https://maps.example.org/app/maps?q=1,+2+(B)&iwloc=A&hl=en"));
}

void TestBuildingsTab::wizard_data()
{
    QTest::addColumn<QString>("source");     // "pictures" or "db": where the chosen image lies
    QTest::addColumn<bool>("collision");     // a file of that name is in the database directory already
    QTest::addColumn<QString>("answer");     // to the collision question
    QTest::addColumn<QByteArray>("content"); // of the database directory's image afterwards
    QTest::newRow("copied") << "pictures" << false << "" << QByteArray("NEW");
    // Here the chosen image and the target are the same file, so there is neither a collision
    // question nor a change of content.
    QTest::newRow("already in the directory") << "db" << false << "" << QByteArray("NEW");
    QTest::newRow("collision, override") << "pictures" << true << "Override" << QByteArray("NEW");
    // Reuse keeps the old bytes on disk but still adds the floorplan, which then shows the
    // existing image.
    QTest::newRow("collision, reuse") << "pictures" << true << "Reuse Existing" << QByteArray("OLD");
}

void TestBuildingsTab::wizard()
{
    QFETCH(QString, source);
    QFETCH(bool, collision);
    QFETCH(QString, answer);
    QFETCH(QByteArray, content);

    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", 0, 0, {{"Basement", "b.png", 0.5f}});
    TabFixture f(std::move(db));
    const QString chosen = (source == "db" ? f.DbDir() : f.Pictures()) + "/plan.png";
    QVERIFY(WriteFile(chosen, "NEW"));
    if (collision)
        QVERIFY(WriteFile(f.DbDir() + "/plan.png", "OLD"));

    ScriptedPrompts prompts;
    // Answers are queued in the order in which the wizard asks: image, floor name, pin size and,
    // only if the name is taken, the collision question.
    prompts.AnswerOpenFile(chosen);
    prompts.AnswerText(QString::fromUtf8("Erdgeschoß"));
    prompts.AnswerInt(100);
    if (collision)
        prompts.AnswerMessage(answer);
    f.Floorplans().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());

    const PromptRecord& file = prompts.Asked().at(0);
    QCOMPARE(file.title, QStringLiteral("Floorplan Wizzard step 1/3: Select a floorplan image"));
    QCOMPARE(file.filter, QStringLiteral("Images (*.jpg *.png)"));
    QCOMPARE(file.dir, QString());
    QCOMPARE(prompts.Asked().at(1).title, QStringLiteral("Floorplan Wizzard step 2/3: Floor decription"));
    QCOMPARE(prompts.Asked().at(1).text, QStringLiteral("Name of the floor (e.g. Ground level):"));
    const PromptRecord& pin = prompts.Asked().at(2);
    QCOMPARE(pin.title, QStringLiteral("Floorplan Wizzard step 3/3: Pin Size"));
    QCOMPARE(pin.text, QStringLiteral("What width (in pixel) should the location pin have:"));
    QCOMPARE((QList<int>{pin.value, pin.min, pin.max, pin.step}), (QList<int>{100, 1, 100000, 1}));
    if (collision) {
        const PromptRecord& box = prompts.Asked().at(3);
        QCOMPARE(box.title, QStringLiteral("Image Collision"));
        QCOMPARE(box.text, QStringLiteral("An image with the same name already exists in the database directroy"));
        QCOMPARE(box.informativeText, QStringLiteral("Do you want to override the file--thus possibly affecting "
                                                     "other floorplans--or use the existing image for this "
                                                     "floorplan, too?"));
        QCOMPARE(box.buttons, (QStringList{"Override", "Reuse Existing", "Cancel"}));
        QCOMPARE(box.defaultButton, QMessageBox::Cancel);
        QCOMPARE(box.icon, QMessageBox::Question);
        QVERIFY(!box.parent);
    }
    // AllAnswered shows that no expected question was left out, and this count that no further one
    // was asked.
    QCOMPARE(int(prompts.Asked().size()), collision ? 4 : 3);

    QCOMPARE(ReadFile(f.DbDir() + "/plan.png"), content);
    // The image is copied, not moved, so the user's own file has to survive in each case.
    QCOMPARE(ReadFile(chosen), QByteArray("NEW"));
    // Nothing but the image may be left in the directory, which also rules out leftovers of the
    // copying.
    QCOMPARE(Snapshot(f.DbDir()).keys(), QStringList{"plan.png"});
    const std::vector<Floorplan>& plans = f.At(b).m_Floorplans;
    QCOMPARE(plans.size(), size_t(2));
    QCOMPARE(plans[1].m_FloorName, std::string("Erdgescho\xc3\x9f"));
    // Only the file name is stored, not the path it was chosen from. The image is looked up beside
    // the database file.
    QCOMPARE(plans[1].m_ImageFile, std::string("plan.png"));
    // The width entered in pixels is stored as a float after division by 286, so 100 becomes about
    // 0.35.
    QCOMPARE(plans[1].m_PinSize, 100.0f / 286.0f);
    QVERIFY(f.FloorplansChanged());
    QVERIFY(f.host.Ctx().IsModified());
    // The new floorplan goes to the end, so the positions that rooms already refer to stay valid.
    QCOMPARE(f.Floorplans().Texts(), (QStringList{"Basement (b.png)", QString::fromUtf8("Erdgeschoß (plan.png)")}));
}

void TestBuildingsTab::wizardSavesFirst()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", 0, 0);
    // No file name is set, so there is no database directory yet to copy an image into.
    TabFixture f(std::move(db), false);
    // The name that the host's save takes. Without it the save would end without a file name, as
    // in the "save dialog" case of the cancellation test.
    f.host.saveAsName = f.DbDir() + "/new.db";
    QVERIFY(WriteFile(f.Pictures() + "/p.jpg", "JPG"));

    ScriptedPrompts prompts;
    prompts.AnswerMessage(QMessageBox::Save);
    prompts.AnswerOpenFile(f.Pictures() + "/p.jpg");
    prompts.AnswerText("G");
    prompts.AnswerInt(50);
    f.Floorplans().Click(ElemListDriver::Add);

    // The save question comes before the first wizard step, so nobody fills in the wizard for
    // nothing.
    const PromptRecord& ask = prompts.Asked().at(0);
    QCOMPARE(ask.title, QStringLiteral("Adding Floorplan"));
    QCOMPARE(ask.text, QStringLiteral("You need to save the conference database at least once before you can add "
                                      "floorplans. Do you want to save the database now?"));
    QCOMPARE(ask.buttons, (QStringList{"Save", "Cancel"}));
    QCOMPARE(ask.defaultButton, QMessageBox::Save);
    QCOMPARE(ask.parent, f.host.Window());
    QCOMPARE(f.host.saves, 1);
    // The image goes next to the file just saved.
    QCOMPARE(ReadFile(f.DbDir() + "/p.jpg"), QByteArray("JPG"));
    QCOMPARE(f.At(b).m_Floorplans.size(), size_t(1));
    QCOMPARE(f.At(b).m_Floorplans[0].m_PinSize, 50.0f / 286.0f);
}

void TestBuildingsTab::wizardCancelled_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("step"); // cancelled at: 0 save question, 1 save dialog, 2 file, 3 floor name,
                                   // 4 empty floor name, 5 pin size, 6 collision question
    QTest::newRow("save question") << false << 0;
    QTest::newRow("save dialog") << false << 1;
    QTest::newRow("image") << true << 2;
    QTest::newRow("floor name") << true << 3;
    QTest::newRow("empty floor name") << true << 4;
    QTest::newRow("pin size") << true << 5;
    QTest::newRow("collision") << true << 6;
}

// Each row answers the questions up to its step and cancels there. Whatever the step, the
// building, the files and the modified flag have to stay as they were, so the wizard may change
// nothing until its last question is answered.
void TestBuildingsTab::wizardCancelled()
{
    QFETCH(bool, saved);
    QFETCH(int, step);

    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", 0, 0);
    TabFixture f(std::move(db), saved);
    QVERIFY(WriteFile(f.Pictures() + "/plan.png", "NEW"));
    // A file of the same name makes the collision question appear in the last case, and its old
    // content would reveal an early copy in the others.
    QVERIFY(WriteFile(f.DbDir() + "/plan.png", "OLD"));
    const auto before = Snapshot(f.DbDir());

    ScriptedPrompts prompts;
    if (!saved)
        prompts.AnswerMessage(step == 0 ? QMessageBox::Cancel : QMessageBox::Save); // save dialog: no saveAsName
    if (step >= 2)
        prompts.AnswerOpenFile(step == 2 ? QString() : f.Pictures() + "/plan.png");
    // Cancelling the text dialog and accepting it with an empty name are separate cases, and both
    // end the wizard.
    if (step == 3)
        prompts.CancelText();
    if (step >= 4)
        prompts.AnswerText(step == 4 ? QString() : QStringLiteral("G"));
    if (step == 5)
        prompts.CancelInt();
    // The collision question follows the pin size, so that one needs a real answer first.
    if (step == 6) {
        prompts.AnswerInt(10);
        prompts.AnswerMessage(QMessageBox::Cancel);
    }
    f.Floorplans().Click(ElemListDriver::Add);
    QVERIFY(prompts.AllAnswered());

    // The counter records the attempt: in step 1 a save was requested, although it produced no
    // file name.
    QCOMPARE(f.host.saves, step == 1 ? 1 : 0);
    QVERIFY(f.At(b).m_Floorplans.empty());
    QCOMPARE(Snapshot(f.DbDir()), before);
    QVERIFY(!f.host.Ctx().IsModified());
    QCOMPARE(f.Floorplans().Texts(), QStringList());
}

void TestBuildingsTab::wizardCopyFails_data()
{
    QTest::addColumn<bool>("collision");
    QTest::newRow("new file") << false;
    QTest::newRow("override") << true;
}

void TestBuildingsTab::wizardCopyFails()
{
    QFETCH(bool, collision);

    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", 0, 0);
    TabFixture f(std::move(db));
    if (collision)
        QVERIFY(WriteFile(f.DbDir() + "/gone.png", "OLD"));
    const QString chosen = f.Pictures() + "/gone.png"; // typed into the dialog, but no such file

    ScriptedPrompts prompts;
    prompts.AnswerOpenFile(chosen);
    prompts.AnswerText("G");
    prompts.AnswerInt(100);
    if (collision)
        prompts.AnswerMessage(QStringLiteral("Override"));
    // Acknowledges the failure message. It is queued last because copying starts only after all
    // questions are answered.
    prompts.AnswerMessage(QMessageBox::Ok);
    f.Floorplans().Click(ElemListDriver::Add);

    // The message quotes the target with its canonical directory, which can differ from DbDir()
    // where the temporary directory lies behind a symbolic link. The source is quoted as it was
    // chosen.
    const QString target = QDir(f.DbDir()).canonicalPath() + "/gone.png";
    // The last prompt is taken, because its position depends on whether the collision question
    // came before it.
    const PromptRecord& failure = prompts.Asked().back();
    QCOMPARE(failure.text,
             QStringLiteral("Unable to copy image to database directory (%1 to %2)!").arg(chosen, target));
    QCOMPARE(failure.icon, QMessageBox::Critical);
    QVERIFY(!failure.parent);
    // The floorplan is entered only after the copy has succeeded, so a building never refers to an
    // image that failed to arrive.
    QVERIFY(f.At(b).m_Floorplans.empty());
    QVERIFY(!f.host.Ctx().IsModified());
    // The image other floorplans may use is still there, untouched.
    QCOMPARE(ReadFile(target), collision ? QByteArray("OLD") : QByteArray("<missing>"));
    // An override must not lose the old image when the new one cannot be read, and a failed copy
    // of a new file must leave nothing behind.
    QCOMPARE(Snapshot(f.DbDir()).size(), collision ? 1 : 0);
}

void TestBuildingsTab::deleteFirstOfThreeMovesRoomsDown()
{
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", 0, 0, {{"A", "a.png", 1}, {"B", "b.png", 1}, {"C", "c.png", 1}});
    const index_t other = AddBuilding(*db, "Other", 0, 0, {{"X", "x.png", 1}, {"Y", "y.png", 1}});
    // Rooms store floor numbers, so deleting floor 0 has to turn floors 1 and 2 of this building
    // into 0 and 1. The room in the other building keeps its 1, although the number is the same.
    const index_t r1 = AddRoom(*db, b, 1);
    const index_t r2 = AddRoom(*db, b, 2);
    const index_t r3 = AddRoom(*db, other, 1);
    TabFixture f(std::move(db));

    f.Buildings().Select("Main (0, 0)");
    f.Floorplans().Select("A (a.png)");
    f.Floorplans().Click(ElemListDriver::Delete); // no image on disk: no question
    QVERIFY(f.FloorplansChanged());
    // Only the renumbered rooms are reported. The room in the other building must be missing here.
    QCOMPARE(f.LastRooms().changed, (std::set<index_t>{r1, r2}));
    QCOMPARE(f.Floorplans().Texts(), (QStringList{"B (b.png)", "C (c.png)"}));
    QCOMPARE(f.DB().m_Rooms.GetEntryByIndex(r1)->m_Floor, 0ul);
    QCOMPARE(f.DB().m_Rooms.GetEntryByIndex(r2)->m_Floor, 1ul);
    QCOMPARE(f.DB().m_Rooms.GetEntryByIndex(r3)->m_Floor, 1ul);
    // B is now row 0 and has kept its one room, so the count moved together with the floorplan.
    QCOMPARE(f.Floorplans().List()->Rows().at(0).m_ReferenceCount, 1u);
    QVERIFY(f.DB().Validate());
    QVERIFY(f.host.Ctx().IsModified());
}

void TestBuildingsTab::roomChoicesFollow()
{
    // Built by hand instead of with the fixture, because two tabs have to share one context: the
    // rooms page hears of building edits only through it.
    TabTestHost host;
    auto* buildingsTab = new BuildingsTab(host.Ctx(), host.Tabs());
    auto* roomsTab = new RoomsTab(host.Ctx(), host.Tabs());
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", 0, 0, {{"A", "a.png", 1}, {"B", "b.png", 1}});
    AddRoom(*db, b, 1);
    host.SetDB(std::move(db));
    host.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
    auto* building = roomsTab->findChild<QComboBox*>("m_RoomBuildingComboBox");
    auto* floor = roomsTab->findChild<QComboBox*>("m_RoomFloorIndexComboBox");
    QCOMPARE(building->currentText(), QStringLiteral("Main"));
    QCOMPARE(floor->currentText(), QStringLiteral("B"));

    auto* name = buildingsTab->findChild<QLineEdit*>("m_BuildingNameEdit");
    // Puts the cursor at the end without selecting, so the 2 is appended instead of replacing the
    // name.
    name->end(false);
    QTest::keyClicks(name, "2");
    QCOMPARE(building->currentText(), QStringLiteral("Main2"));

    // The room moves down with its floor.
    ElemListDriver plans(buildingsTab, "m_BuildingFloorplansList");
    plans.Select("A (a.png)");
    plans.Click(ElemListDriver::Delete);
    QCOMPARE(floor->count(), 1);
    // The same text as before, but now at position 0. Had the room kept floor 1, it would point
    // past the single floorplan that is left.
    QCOMPARE(floor->currentText(), QStringLiteral("B"));
}

// Yes removes the floorplan and its file, No only the floorplan, and Cancel neither. The question
// appears only when the file exists in the database directory and no other floorplan names it.
void TestBuildingsTab::deleteFloorplanImage_data()
{
    QTest::addColumn<QString>("image");    // the floorplan's image name in the database
    QTest::addColumn<bool>("shared");      // another building's floorplan names the same image
    QTest::addColumn<int>("answer");       // to the image question; NoButton: no question expected
    QTest::addColumn<bool>("fileRemains"); // the file the name points at
    QTest::addColumn<bool>("planRemains");
    QTest::newRow("only user, yes") << "plan.png" << false << int(QMessageBox::Yes) << false << false;
    QTest::newRow("only user, no") << "plan.png" << false << int(QMessageBox::No) << true << false;
    QTest::newRow("only user, cancel") << "plan.png" << false << int(QMessageBox::Cancel) << true << true;
    QTest::newRow("shared") << "plan.png" << true << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("file missing") << "absent.png" << false << int(QMessageBox::NoButton) << false << false;
    // Names that leave the database directory are treated as missing files: no question, nothing deleted.
    QTest::newRow("parent directory") << "../victim.png" << false << int(QMessageBox::NoButton) << true << false;
    // The @ stands for a directory that exists only while the test runs. The test puts in its path
    // before the name reaches the database.
    QTest::newRow("absolute") << "@/victim.png" << false << int(QMessageBox::NoButton) << true << false;
}

void TestBuildingsTab::deleteFloorplanImage()
{
    QFETCH(QString, image);
    QFETCH(bool, shared);
    QFETCH(int, answer);
    QFETCH(bool, fileRemains);
    QFETCH(bool, planRemains);

    QTemporaryDir outside;
    if (image.startsWith('@'))
        image.replace(0, 1, outside.path());
    auto db = std::make_unique<ConferenceDB>();
    const index_t b = AddBuilding(*db, "Main", 0, 0, {{"Ground", ToUtf8(image), 1}});
    // This building always has a floorplan, so "shared" changes only the image it names, not the
    // number of floorplans.
    AddBuilding(*db, "Other", 0, 0, {{"Hall", shared ? ToUtf8(image) : "other.png", 1}});
    TabFixture f(std::move(db));
    QVERIFY(WriteFile(f.DbDir() + "/plan.png", "IMG"));
    // This is the file that "../victim.png" reaches when resolved from the database directory.
    QVERIFY(WriteFile(f.tmp.path() + "/victim.png", "VICTIM"));
    QVERIFY(WriteFile(outside.path() + "/victim.png", "VICTIM"));
    // absoluteFilePath joins a relative name to the database directory and returns an absolute one
    // unchanged, so `file` is what the stored name really points at.
    const QString file =
        image.contains("victim") ? QDir(f.DbDir()).absoluteFilePath(image.replace("@", "")) : f.DbDir() + "/" + image;

    ScriptedPrompts prompts;
    if (answer != QMessageBox::NoButton)
        prompts.AnswerMessage(QMessageBox::StandardButton(answer));
    f.Buildings().Select("Main (0, 0)");
    f.Floorplans().Click(ElemListDriver::Delete);
    QVERIFY(prompts.AllAnswered());

    if (answer != QMessageBox::NoButton) {
        const PromptRecord& box = prompts.Asked().at(0);
        QCOMPARE(box.title, QStringLiteral("Deleting Floorplan"));
        QCOMPARE(box.text, QStringLiteral("The image file \"plan.png\" is only associated with the current floorplan "
                                          "and not used by any other. Do you also want to delete this image from "
                                          "disk?"));
        QCOMPARE(box.buttons, (QStringList{"Yes", "No", "Cancel"}));
        QCOMPARE(box.defaultButton, QMessageBox::NoButton);
        QCOMPARE(box.parent, f.host.Window());
    } else {
        // A row without an answer must cause no prompt at all.
        QVERIFY(prompts.Asked().empty());
    }
    QCOMPARE(QFile::exists(file), fileRemains);
    QCOMPARE(ReadFile(f.tmp.path() + "/victim.png"), QByteArray("VICTIM"));
    QCOMPARE(ReadFile(outside.path() + "/victim.png"), QByteArray("VICTIM"));
    QCOMPARE(f.At(b).m_Floorplans.size(), size_t(planRemains ? 1 : 0));
    // Cancel is the one answer that keeps the floorplan, and then there must be neither a signal
    // nor a modified flag.
    QCOMPARE(f.FloorplansChanged(), !planRemains);
    QCOMPARE(f.host.Ctx().IsModified(), !planRemains);
}

void TestBuildingsTab::import()
{
    auto db = std::make_unique<ConferenceDB>();
    AddBuilding(*db, "Old", 1.5, 2.5);
    TabFixture f(std::move(db));
    const QString csv = f.Pictures() + "/buildings.csv";
    // The first Aula row ends its latitude with an N. It reads as 52.12345678 all the same, which
    // makes it equal to the next row, so Aula comes in once. Both fields of Lab, a word and an
    // empty one, read 0.
    QVERIFY(WriteFile(csv, "Name,Lat,Lon\n"
                           "Old,1.5,2.5\n"
                           "Aula,52.12345678N,4.5\n"
                           "Aula,52.12345678,4.5\n"
                           "Lab,north,\n"
                           "Lab,north,\n"));
    // The prompts live only inside one run, so the second import starts with its own answers and
    // AllAnswered judges each run separately.
    const auto runImport = [&] {
        ScriptedPrompts prompts;
        prompts.AnswerOpenFile(csv);
        prompts.AnswerDialog(MapAndAccept({1, 2, 3}, 1, true));
        QTest::mouseClick(f.tab->findChild<QPushButton*>("m_BuildingImportButton"), Qt::LeftButton);
        QVERIFY(prompts.AllAnswered());
    };
    // Lists the database's own order, not the sorted rows of the page, which is why Old comes
    // before Aula.
    const auto names = [&] {
        QStringList n;
        for (const Building* b : f.DB().m_Buildings.Entries())
            n << QString::fromStdString(BuildingToString(b));
        return n;
    };

    runImport();
    QCOMPARE(f.host.saveChecks, QStringList{"importing buildings from CSV file"});
    // An existing building and repeated rows come in once; a field that is no number reads 0.
    QCOMPARE(names(), (QStringList{"Old (1.5, 2.5)", "Aula (52.1235, 4.5)", "Lab (0, 0)"}));
    // The row text is rounded to 52.1235, but the stored value keeps all digits of the file.
    QCOMPARE(f.DB().m_Buildings.GetEntryByPos(1)->m_Latitude, 52.12345678);
    // The whole import updates the window once, not once per row.
    QCOMPARE(f.host.updates, 1);
    QVERIFY(f.host.Ctx().IsModified());

    // Again: nothing new, unless a building gained a floorplan meanwhile.
    f.DB().m_Buildings.GetEntryByPos(2)->m_Floorplans.push_back({"G", "g.png", 1});
    // Duplicates are judged with their floorplans: Lab now has one, so the first Lab row no longer
    // matches it and is added. The second row equals that new entry and is skipped, which leaves
    // two Labs instead of three.
    runImport();
    QCOMPARE(names(), (QStringList{"Old (1.5, 2.5)", "Aula (52.1235, 4.5)", "Lab (0, 0)", "Lab (0, 0)"}));
}

QTEST_MAIN(TestBuildingsTab)
#include "tst_buildingstab.moc"
