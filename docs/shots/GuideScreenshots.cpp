// Takes the pictures of the user's guide from the real editor window: builds the databases it shows (the demo and
// a large synthetic conference), drives the window to each state the guide describes and writes one PNG per state
// at a fixed size. Nothing in view depends on the clock or on chance, so an unchanged tree gives the same pictures.
//
// Usage: guide_screenshots [--size WxH] OUTDIR [NAME...]    (no NAME: every picture; --list prints the names)

#include "Affiliation.h"
#include "Building.h"
#include "ConferenceDB.h"
#include "DemoDBGenerator.h"
#include "SciPerson.h"
#include "EditorSettings.h"
#include "MainWindow.h"
#include "Prompts.h"
#include "SyntheticConference.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

QSize g_WindowSize(1200, 800);

// Answers file questions with prepared paths and, instead of running a dialog modally, shows it over the window
// long enough to be photographed; everything else is refused, so a picture never waits for a person.
class ShotPrompts : public RealPrompts
{
public:
    ShotPrompts() { m_pPrevious = Install(this); }
    ~ShotPrompts() override { Install(m_pPrevious); }

    QString nextOpenFile;
    std::function<void(QDialog&)> onDialog;
    int dialogResult = QDialog::Rejected; // what the next dialog answers

    MessageBoxResult Message(const MessageBoxRequest&) override { return {}; }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::exchange(nextOpenFile, QString());
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    int RunDialog(QDialog& dialog) override
    {
        dialog.show();
        if (onDialog)
            onDialog(dialog);
        dialog.hide();
        return std::exchange(dialogResult, int(QDialog::Rejected));
    }

private:
    Prompts* m_pPrevious = nullptr;
};

ShotPrompts* g_Prompts = nullptr;

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

QTabWidget* Tabs(MainWindow& w)
{
    return w.findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
}

void ShowTab(MainWindow& w, const char* page)
{
    QWidget* p = w.findChild<QWidget*>(QString::fromLatin1(page));
    if (p)
        Tabs(w)->setCurrentWidget(p);
    Settle();
}

// The window as a user sees it, with `dialog` (if any) centred over it as a modal dialog appears.
QImage Picture(MainWindow& w, QWidget* dialog = nullptr)
{
    Settle();
    QImage image = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (dialog) {
        const QImage over = dialog->grab().toImage();
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0, 0, 0, 60));
        const QPoint at((image.width() - over.width()) / 2, (image.height() - over.height()) / 2);
        p.drawImage(at, over);
        // The frame a window manager would draw around the dialog.
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.drawRect(QRect(at, over.size()).adjusted(-1, -1, 0, 0));
    }
    return image;
}

struct Shot
{
    const char* name;
    std::function<QImage(MainWindow&, const QString& workDir)> take;
};

void Click(MainWindow& w, const char* button)
{
    if (auto* b = w.findChild<QPushButton*>(QString::fromLatin1(button)))
        b->click();
    Settle();
}

void LoadDemo(MainWindow& w)
{
    Click(w, "m_GenDemoButton");
}

// Saves `db` as `name` in the work folder and opens it, as a user opens a file.
void OpenBuilt(MainWindow& w, const QString& workDir, const QString& name, const ConferenceDB& db)
{
    const QString path = QDir(workDir).filePath(name);
    db.SerializeFile(path.toStdString());
    w.openFile(path);
    Settle();
}

// A plain floor plan: walls, a corridor and four rooms, drawn the same on every run.
QImage FloorplanPicture(const QString& floor)
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(70, 70, 80), 6));
    p.drawRect(30, 30, 740, 440);
    p.setPen(QPen(QColor(70, 70, 80), 4));
    p.drawLine(30, 230, 770, 230);
    p.drawLine(30, 290, 770, 290);
    for (int x : {230, 430, 600})
        p.drawLine(x, 30, x, 230);
    p.drawLine(400, 290, 400, 470);
    p.setPen(QColor(90, 90, 100));
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    p.drawText(QRect(30, 230, 740, 60), Qt::AlignCenter, floor);
    p.end();
    // Small enough that the Rooms tab shows it whole in the picture's window.
    return image.scaled(560, 350, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The demo saved in the work folder with a floor plan image for each floor, as an organizer's folder holds them.
void OpenDemoWithFloorplans(MainWindow& w, const QString& workDir)
{
    std::unique_ptr<ConferenceDB> db = DemoDBGenerator::GenDemoDB("Orrery Symposium 2011", "Orr '11");
    for (const Building* b : db->m_Buildings.Entries())
        for (const Floorplan& f : b->m_Floorplans)
            FloorplanPicture(QString::fromStdString(f.m_FloorName))
                .save(QDir(workDir).filePath(QString::fromStdString(f.m_ImageFile)), "PNG");
    const QString path = QDir(workDir).filePath(QStringLiteral("demo.db"));
    db->SerializeFile(path.toStdString());
    w.openFile(path);
    Settle();
}

// The demo after an import from two sources that spelled some affiliations differently.
std::unique_ptr<ConferenceDB> DemoWithSpellingVariants()
{
    std::unique_ptr<ConferenceDB> db = DemoDBGenerator::GenDemoDB("Orrery Symposium 2011", "Orr '11");
    const char* names[][2] = {{"DeepMind", "London"},
                              {"Deepmind", "London, UK"},
                              {"MILA", "Montreal"},
                              {"Mila", ""},
                              {"Max-Planck-Institut", "Tübingen"},
                              {"Max Planck Institut", ""}};
    for (const auto& n : names) {
        Affiliation a(n[0], n[1]);
        const index_t aff = db->m_Affiliations.AddEntry(a);
        SciPerson p("Ada", "", std::string("Example ") + n[0], "", "", "", "");
        p.m_Affiliations.push_back(aff);
        db->m_People.AddEntry(p);
    }
    return db;
}

// Runs `open` (which ends in a dialog) and returns the window with that dialog over it.
QImage PictureOfDialog(MainWindow& w, const std::function<void()>& open,
                       const std::function<void(QDialog&)>& prepare = nullptr)
{
    QImage image;
    g_Prompts->onDialog = [&](QDialog& d) {
        if (prepare)
            prepare(d);
        d.adjustSize();
        if (d.width() < 700)
            d.resize(std::max(d.width(), 900), std::max(d.height(), 560));
        Settle();
        image = Picture(w, &d);
    };
    open();
    g_Prompts->onDialog = nullptr;
    return image.isNull() ? Picture(w) : image;
}

void LoadLarge(MainWindow& w, const QString& workDir)
{
    const QString path = QDir(workDir).filePath(QStringLiteral("large.db"));
    if (!QFileInfo::exists(path)) {
        ConferenceDB db;
        GenerateSyntheticConference(db, SyntheticSizeS(), 7);
        db.SerializeFile(path.toStdString());
    }
    w.openFile(path);
    Settle();
}

void Filter(MainWindow& w, const char* list, const QString& text)
{
    QWidget* l = w.findChild<QWidget*>(QString::fromLatin1(list));
    if (!l)
        return;
    for (QLineEdit* edit : l->findChildren<QLineEdit*>()) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
        break;
    }
    Settle();
}

// A day of accepted papers before the programme is built: six untitled paper sessions (two time slots in three
// rooms) and 24 papers of six topics in no session, eight co-authors on two papers, two chairs among the authors.
std::unique_ptr<ConferenceDB> PapersToSchedule()
{
    auto db = std::make_unique<ConferenceDB>();
    db->m_Name = "Interaction Days 2027";
    Building hall("Conference Centre", {0, 0}, {Floorplan("Ground", "ground.png", 0.1f)});
    db->m_Buildings.AddEntry(hall);
    std::vector<index_t> rooms;
    for (const char* name : {"Aula", "Room 101", "Room 102"}) {
        Room r(name, 0, *db->m_Buildings.GetEntryByPos(0), 0.5f, 0.5f);
        rooms.push_back(db->m_Rooms.AddEntry(r));
    }
    // The speakers, then co-authors of whom eight wrote two papers, then chairs.
    const char* first[] = {"Ana", "Ben", "Chen", "Dana", "Emil", "Farah", "Gita", "Hugo", "Ines", "Jon", "Kira", "Luis"};
    const char* last[] = {"Silva", "Okafor", "Wei", "Levi", "Novak", "Khan", "Rao", "Lind", "Costa", "Berg"};
    std::vector<index_t> people;
    for (int i = 0; i < 44; ++i) {
        SciPerson p(first[i % 12], "", last[(i * 7 + i / 12) % 10], "", "", "", "");
        people.push_back(db->m_People.AddEntry(p));
    }
    const char* papers[][2] = {
        {"Haptic Feedback for Touch Input on Glass", "Vibration patterns make touch input on flat glass faster."},
        {"Touch Input with Haptic Gloves in the Field", "A haptic glove gives touch input to field workers."},
        {"Pressure and Haptic Cues for Touch Typing", "Haptic cues and pressure help touch typing without looking."},
        {"Mid-Air Haptics for Touch-Free Kiosks", "Ultrasound haptics replace touch input at public kiosks."},
        {"Password Managers and Everyday Privacy", "How people trust password managers with their privacy."},
        {"Browser Tracking and Privacy Nudges", "Privacy nudges in the browser reduce tracking by websites."},
        {"Privacy Labels in Mobile App Stores", "Users read privacy labels of mobile apps before they install."},
        {"Phishing Warnings that People Heed", "Warnings against phishing, password theft and privacy loss."},
        {"Visualization of Uncertainty in Charts", "Charts that show uncertainty help readers judge forecasts."},
        {"Dashboard Design for Public Health Data", "A visualization dashboard for public health charts."},
        {"Color Scales for Accessible Charts", "Color scales that keep charts readable for color blind readers."},
        {"Interactive Visualization of Large Graphs", "Graph visualization with interactive overviews of networks."},
        {"Screen Readers and Complex Web Forms", "Accessibility of web forms for screen reader users."},
        {"Accessible Maps for Blind Travellers", "Tactile and audio maps improve accessibility for blind people."},
        {"Captioning Live Lectures for Deaf Students", "Accessibility of live captions in lectures for deaf students."},
        {"Sign Language Recognition on Phones", "Accessibility through sign language recognition on phones."},
        {"Locomotion in Virtual Reality without Sickness", "Virtual reality locomotion that avoids motion sickness."},
        {"Shared Virtual Reality for Remote Teams", "Remote teams meet in shared virtual reality rooms."},
        {"Hand Tracking for Virtual Reality Menus", "Virtual reality menus selected by hand tracking."},
        {"Presence and Avatars in Virtual Reality", "Avatars change the sense of presence in virtual reality."},
        {"Voice Assistants for Older Adults", "Older adults use voice assistants at home for reminders."},
        {"Conversational Agents that Admit Errors", "Voice and conversational agents recover from their errors."},
        {"Voice Interfaces in the Car", "Voice interfaces keep drivers' eyes on the road."},
        {"Children Talking to Conversational Agents", "How children talk to voice and conversational agents."}};
    for (size_t i = 0; i < 24; ++i) {
        const std::vector<index_t> who = {people[i], people[24 + i % 16]};
        Paper paper(papers[i][0], papers[i][1], "", "", "", who);
        db->m_Publications.AddEntry(paper);
        PaperTalk talk(papers[i][0], {who.front()}, 0, 0, paper);
        db->m_Talks.AddEntry(talk);
    }
    Track track("Main Track");
    // Two of the chairs are authors too.
    const std::vector<index_t> chairs = {people[24], people[40], people[41], people[27], people[42], people[43]};
    size_t chair = 0;
    for (int start : {540, 640})
        for (index_t room : rooms) {
            PaperSession s("", start, start + (start == 540 ? 80 : 100));
            s.m_Rooms = {room};
            s.m_Chair = chairs[chair++];
            track.m_Sessions.push_back(db->m_Sessions.AddEntry(s));
        }
    db->m_Tracks.AddEntry(track);
    WorkDay day(14, 6, 2027, {track.GetIndex()});
    db->m_Days.AddEntry(day);
    return db;
}

std::vector<Shot> Shots()
{
    return {
        {"tour", [](MainWindow& w, const QString&) {
             LoadDemo(w);
             ShowTab(w, "m_tabGeneral");
             return Picture(w);
         }},
        {"import", [](MainWindow& w, const QString& dir) {
             // Saved and unchanged, so the import asks nothing before its own window.
             OpenBuilt(w, dir, QStringLiteral("demo.db"), *DemoDBGenerator::GenDemoDB("Orrery Symposium 2011", "Orr '11"));
             ShowTab(w, "m_tabAffiliations");
             const QString csv = QDir(dir).filePath(QStringLiteral("affiliations.csv"));
             QFile f(csv);
             f.open(QIODevice::WriteOnly);
             f.write("Name,Address\n"
                     "\"University of Tartu, Institute of Computer Science\",\"Narva mnt 18, Tartu\"\n"
                     "\"ETH Zurich\",\"R\xc3\xa4mistrasse 101, Z\xc3\xbcrich\"\n"
                     "\"The \"\"Blue\"\" Lab\",\"12 Harbour Road, Cape Town\"\n"
                     "\"Kyoto University\",\"Yoshida-honmachi, Kyoto\"\n");
             f.close();
             g_Prompts->nextOpenFile = csv;
             // As a user sets it up: the spreadsheet dialect, the header skipped, both columns mapped.
             return PictureOfDialog(w, [&] { Click(w, "m_AffImportButton"); }, [](QDialog& d) {
                 d.findChild<QComboBox*>(QStringLiteral("comboBox_dialect"))->setCurrentIndex(1);
                 d.findChild<QSpinBox*>(QStringLiteral("spinBox_rowSkip"))->setValue(1);
                 for (int i = 0; i < 2; ++i) {
                     d.findChild<QCheckBox*>(QStringLiteral("checkBox_setup_%1").arg(i))->setChecked(true);
                     d.findChild<QSpinBox*>(QStringLiteral("spinBox_setup_%1").arg(i))->setValue(i + 1);
                 }
             });
         }},
        {"duplicates", [](MainWindow& w, const QString& dir) {
             OpenBuilt(w, dir, QStringLiteral("variants.db"), *DemoWithSpellingVariants());
             ShowTab(w, "m_tabAffiliations");
             return PictureOfDialog(w, [&] { Click(w, "m_AffFindDuplicatesButton"); });
         }},
        {"buildings", [](MainWindow& w, const QString& dir) {
             OpenDemoWithFloorplans(w, dir);
             ShowTab(w, "m_tabBuildings");
             return Picture(w);
         }},
        {"sessions", [](MainWindow& w, const QString&) {
             LoadDemo(w);
             ShowTab(w, "m_tabSessions");
             return Picture(w);
         }},
        {"rooms", [](MainWindow& w, const QString& dir) {
             OpenDemoWithFloorplans(w, dir);
             ShowTab(w, "m_tabRooms");
             return Picture(w);
         }},
        {"schedule", [](MainWindow& w, const QString&) {
             LoadDemo(w);
             ShowTab(w, "m_tabSchedule");
             return Picture(w);
         }},
        {"programme-built", [](MainWindow& w, const QString& dir) {
             OpenBuilt(w, dir, QStringLiteral("papers.db"), *PapersToSchedule());
             ShowTab(w, "m_tabSchedule");
             EditorSettings::Store().setValue(EditorSettings::Keys::SlotMinutes(), 20);
             g_Prompts->dialogResult = QDialog::Accepted;
             Click(w, "m_BuildProgrammeButton");
             // The build runs beside the window; its result comes back through the event loop.
             for (int i = 0; i < 400 && w.findChild<QWidget*>(QStringLiteral("m_BuildProgress")); ++i)
                 QTest::qWait(50);
             return Picture(w);
         }},
        {"build-dialog", [](MainWindow& w, const QString& dir) {
             OpenBuilt(w, dir, QStringLiteral("papers.db"), *PapersToSchedule());
             ShowTab(w, "m_tabSchedule");
             // The frame pattern filled in as the guide describes it, at the size the dialog opens with.
             QImage image;
             g_Prompts->onDialog = [&](QDialog& d) {
                 if (auto* group = d.findChild<QGroupBox*>(QStringLiteral("m_BuildCreateGroup")))
                     group->setChecked(true);
                 if (auto* times = d.findChild<QLineEdit*>(QStringLiteral("m_BuildTimesEdit")))
                     times->setText(QStringLiteral("09:00-10:20, 10:40-12:00, 14:00-15:20"));
                 for (auto* list : d.findChildren<QListWidget*>())
                     for (int i = 0; i < list->count(); ++i)
                         list->item(i)->setCheckState(Qt::Checked);
                 Settle();
                 image = Picture(w, &d);
             };
             Click(w, "m_BuildProgrammeButton");
             g_Prompts->onDialog = nullptr;
             return image.isNull() ? Picture(w) : image;
         }},
        {"schedule-large", [](MainWindow& w, const QString& dir) {
             LoadLarge(w, dir);
             ShowTab(w, "m_tabSchedule");
             return Picture(w);
         }},
        {"problems", [](MainWindow& w, const QString&) {
             LoadDemo(w);
             ShowTab(w, "m_tabProblems");
             return Picture(w);
         }},
        {"filter", [](MainWindow& w, const QString& dir) {
             LoadLarge(w, dir);
             ShowTab(w, "m_tabPeople");
             Filter(w, "m_PeopleList", QStringLiteral("ann"));
             return Picture(w);
         }},
    };
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("usage: guide_screenshots OUTDIR [NAME...] | --list\n", stderr);
        return 64;
    }
    if (args.size() >= 2 && args.first() == QStringLiteral("--size")) {
        const QStringList wh = args.at(1).split(QLatin1Char('x'));
        if (wh.size() == 2)
            g_WindowSize = QSize(wh[0].toInt(), wh[1].toInt());
        args = args.mid(2);
    }
    const std::vector<Shot> shots = Shots();
    if (args.first() == QStringLiteral("--list")) {
        for (const Shot& s : shots)
            std::printf("%s\n", s.name);
        return 0;
    }
    const QDir out(args.takeFirst());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 2;
    }
    // The pictures show the editor's defaults, whatever the person running this has set.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QLocale::setDefault(QLocale::c());
    QTemporaryDir workDir;
    ShotPrompts prompts;
    g_Prompts = &prompts;

    int failures = 0;
    for (const Shot& s : shots) {
        if (!args.isEmpty() && !args.contains(QString::fromLatin1(s.name)))
            continue;
        MainWindow w;
        w.resize(g_WindowSize);
        w.show();
        Settle();
        QImage image = s.take(w, workDir.path());
        // Every picture has the same size: a window that had to grow is a fault of the state shown.
        if (image.size() != w.size() || image.size() != g_WindowSize) {
            std::fprintf(stderr, "%s: the window is %dx%d, not %dx%d\n", s.name, w.width(), w.height(),
                         g_WindowSize.width(), g_WindowSize.height());
            ++failures;
            continue;
        }
        const QString file = out.filePath(QString::fromLatin1(s.name) + QStringLiteral(".png"));
        if (image.isNull() || !image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
        // The window asks nothing when it closes: the pictures leave nothing to save.
        w.SetModifyState(false);
    }
    return failures == 0 ? 0 : 1;
}
