// The main window driven as a user would: buttons clicked, questions answered through the scripted seam (a few
// through the real boxes), then the database, the file on disk, the title and the modified state checked.

#include "ConferenceDB.h"
#include "DialogClicker.h"
#include "KilledSave.h"
#include "MainWindow.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"

#include "TestFiles.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
const QString kSaveQuestion = QStringLiteral("The database has been modified.");

// A window that says the demo could not be built.
class NoDemoWindow : public MainWindow
{
protected:
    std::unique_ptr<ConferenceDB> CreateDemoDB() override { return nullptr; }
};

// Small databases written with the model, each showing one cleanup case.
enum class Fixture {
    Empty,
    SessionWithTalk, // a session no track lists, holding a talk: two passes remove both
    LooseBuilding,   // one building nothing refers to, next to a day
};

std::string FixtureText(Fixture f)
{
    ConferenceDB db;
    db.m_Name = "Fixture";
    if (f == Fixture::SessionWithTalk) {
        PaperTalk talk("Orphan talk", 600, 630);
        db.m_Talks.AddEntry(talk);
        PaperSession session("Orphan session", 600, 660);
        session.m_Talks = {talk.GetIndex()};
        db.m_Sessions.AddEntry(session);
    } else if (f == Fixture::LooseBuilding) {
        WorkDay day(1, 8, 2011);
        db.m_Days.AddEntry(day);
        Building b("Shed", {1.0, 2.0});
        db.m_Buildings.AddEntry(b);
    }
    std::string s;
    db.Serialize(s);
    return s;
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTabInReach();
    void startUp();
    void pinResource();
    void titleFollowsFileAndModifiedState();
    void saveQuestion_data();
    void saveQuestion();
    void saveAsFailureKeepsEverything();
    void saveKeepsLinks();
    void failedSaveAbandonsTheCommand();
    void openFailure_data();
    void openFailure();
    void openOffersTheBackupOfAnUnfinishedSave_data();
    void openOffersTheBackupOfAnUnfinishedSave();
    void openLoadsAndShowsTheDatabase();
    void openRefillsTheCurrentEntrysFields();
    void demoIsModifiedAndRoundTrips();
    void demoFailureKeepsAnEmptyDatabase();
    void cleanupReports_data();
    void cleanupReports();
    void editBlockerGuardsModifiedState();
    void realSaveQuestionOnQuit_data();
    void realSaveQuestionOnQuit();
    void realLoadFailureBox();
    void largeFloorplanKeepsTheWindowSize();

private:
    MainWindow& Window() { return *m_pWindow; }
    ConferenceDB& DB() { return *m_pWindow->GetDB(); }
    void Click(const char* button);
    QLineEdit* Edit(const char* name) { return m_pWindow->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // The title the window system shows, with the modified marker resolved.
    QString ShownTitle() { return m_pWindow->windowHandle()->title(); }
    // Types into the conference name as a user does, which marks the window modified.
    void EditName(const QString& text);
    // Opens `path` through the Open button; the window must be unmodified.
    void Open(const QString& path);

    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
    std::unique_ptr<QTemporaryDir> m_pDir;
    QTemporaryDir m_SettingsDir;
};

void TestMainWindow::initTestCase()
{
    // Opening and saving record recent files: in a settings directory of this run, never the user's.
    QVERIFY(m_SettingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_SettingsDir.path());
}

void TestMainWindow::init()
{
    m_pPrompts = std::make_unique<ScriptedPrompts>();
    m_pWindow = std::make_unique<MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void TestMainWindow::cleanup()
{
    // Close without a question: whatever the test left modified is dropped.
    if (m_pWindow)
        m_pWindow->SetModifyState(false);
    m_pWindow.reset();
    m_pPrompts.reset(); // fails the test if an answer was not used
    m_pDir.reset();
}

void TestMainWindow::Click(const char* button)
{
    auto* b = m_pWindow->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestMainWindow::EditName(const QString& text)
{
    QLineEdit* e = Edit("m_ConfNameEdit");
    e->selectAll();
    TypeText(e, text);
}

void TestMainWindow::Open(const QString& path)
{
    m_pPrompts->AnswerOpenFile(path);
    Click("m_OpenButton");
}

// At the first-start size every tab title lies inside the tab bar, with no scroll arrows, and the submission
// import is a button of the General tab, not a corner widget taking the bar's room. Also with the problem count of
// the demo in the last title.
void TestMainWindow::everyTabInReach()
{
    QCOMPARE(Window().size(), QSize(900, 600));
    auto* tabs = Window().findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    QTabBar* bar = tabs->tabBar();
    QVERIFY(!tabs->cornerWidget(Qt::TopRightCorner) && !tabs->cornerWidget(Qt::TopLeftCorner));
    auto* import = Window().findChild<QPushButton*>(QStringLiteral("m_SubmissionImportButton"));
    QVERIFY(import);
    QCOMPARE(import->text(), QStringLiteral("Import from Submission System..."));
    QVERIFY(Window().findChild<QWidget*>(QStringLiteral("m_tabGeneral"))->isAncestorOf(import));
    QVERIFY(import->isVisible());

    for (bool demo : {false, true}) {
        if (demo)
            Click("m_GenDemoButton");
        QApplication::processEvents();
        QVERIFY(bar->geometry().right() <= tabs->rect().right());
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            QVERIFY2(bar->rect().contains(r), qPrintable(bar->tabText(i)));
            QVERIFY2(r.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(i)), qPrintable(bar->tabText(i)));
        }
        for (QToolButton* scroll : bar->findChildren<QToolButton*>())
            QVERIFY(!scroll->isVisible());
    }
}

void TestMainWindow::startUp()
{
    QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 [*]"));
    QVERIFY(!Window().isWindowModified());
    QCOMPARE(Window().size(), QSize(900, 600));
    QVERIFY(Window().GetFileName().isEmpty());

    // The eleven buttons, left to right, in the button row below the tab widget, and the recent files beside Open.
    auto* buttons = Window().findChild<QHBoxLayout*>(QStringLiteral("ButtonLayout"));
    QVERIFY(buttons);
    QStringList texts;
    for (int i = 0; i < buttons->count(); ++i) {
        auto* b = qobject_cast<QAbstractButton*>(buttons->itemAt(i)->widget());
        QVERIFY(b);
        texts << (b->text().isEmpty() ? b->objectName() : b->text());
    }
    QCOMPARE(texts, (QStringList{"New", "Cleanup", "Generate Demo", "Open", "m_RecentButton", "Save", "Save as ...",
                                 "Undo", "Redo",
                                 "Deploy", "Special Import", "Quit"}));
    auto* global = Window().findChild<QVBoxLayout*>(QStringLiteral("GlobalLayout"));
    QVERIFY(global);
    QCOMPARE(global->itemAt(0)->widget(), Window().findChild<QTabWidget*>(QStringLiteral("m_TabWidget")));
    QCOMPARE(global->itemAt(1)->layout(), buttons);

    // Every page, in tab order, and the Problems view after them.
    const QStringList order{"General", "Affiliations", "People", "Publications", "Talks",   "Buildings",
                            "Rooms",   "Sessions",     "Tracks", "Days",         "Schedule"};
    auto* tabs = Window().findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, order + QStringList{"Problems (0)"});
    QCOMPARE(tabs->widget(tabs->count() - 1)->objectName(), QStringLiteral("m_tabProblems"));
    for (int i = 0; i < order.size(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), QStringLiteral("m_tab") + order.at(i));
    }

    // Nothing is filled at start-up, although the fresh database holds its defaults.
    QCOMPARE(DB().m_Name, std::string("Unnamed Conference"));
    QVERIFY(Edit("m_ConfNameEdit")->text().isEmpty());
    QVERIFY(Window().findChild<QCheckBox*>(QStringLiteral("m_SupportsSessionMails"))->isChecked());

    QVERIFY(m_pPrompts->Asked().empty());
    QVERIFY(!Window().isWindowModified());
}

void TestMainWindow::pinResource()
{
    QImage pin(QStringLiteral(":/resources/Needle.png"));
    QVERIFY(!pin.isNull());
    QCOMPARE(pin.size(), QSize(286, 229));
    QVERIFY(pin.hasAlphaChannel());
    QCOMPARE(qAlpha(pin.pixel(0, 0)), 0);
    // The tip, where the Rooms tab puts the room's position: 50 % of the width, 97 % of the height. It is opaque
    // there, and the point below it ends within a few pixels, centred.
    QVERIFY(qAlpha(pin.pixel(143, 222)) > 0);
    int lowest = -1;
    for (int y = 0; y < pin.height(); ++y)
        for (int x = 0; x < pin.width(); ++x)
            if (qAlpha(pin.pixel(x, y)) > 0)
                lowest = y;
    QVERIFY(lowest >= 222 && lowest < 229);
    QVERIFY(qAlpha(pin.pixel(143, lowest)) > 0);
    QCOMPARE(qAlpha(pin.pixel(139, lowest)), 0);
    QCOMPARE(qAlpha(pin.pixel(147, lowest)), 0);
}

void TestMainWindow::titleFollowsFileAndModifiedState()
{
    EditName(QStringLiteral("X"));
    QVERIFY(Window().isWindowModified());
    QVERIFY(ShownTitle().startsWith(QStringLiteral("Agendarium DB Editor 1.25")));
    QVERIFY(ShownTitle().contains(QLatin1Char('*')));

    const QString path = m_pDir->filePath(QStringLiteral("conf2011.db"));
    m_pPrompts->AnswerSaveFile(path);
    Click("m_SaveAsButton");
    QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 - conf2011.db [*]"));
    QVERIFY(!Window().isWindowModified());
    QVERIFY(!ShownTitle().contains(QLatin1Char('*')));
    QCOMPARE(Window().GetFileName(), path);
    QCOMPARE(m_pPrompts->Asked().at(0).title, QStringLiteral("Store to a conference database"));
    QCOMPARE(m_pPrompts->Asked().at(0).filter, QStringLiteral("Conference Databases (*.db *.txt)"));
    QCOMPARE(m_pPrompts->Asked().at(0).parent, &Window());

    // "Save" now writes to the current file without asking.
    EditName(QStringLiteral("Y"));
    Click("m_SaveButton");
    QCOMPARE(m_pPrompts->Asked().size(), size_t(1));
    QVERIFY(!Window().isWindowModified());
    QCOMPARE(ConferenceDB(path.toStdString()).m_Name, std::string("Y"));
}

void TestMainWindow::saveQuestion_data()
{
    QTest::addColumn<QString>("command"); // button
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("answer"); // Save (with a path), SaveCancelled, Discard, Cancel
    QTest::addColumn<bool>("goesOn");

    const QList<std::pair<QString, QString>> commands{{"m_QuitButton", "closing the application"},
                                                      {"m_NewButton", "starting a new database"},
                                                      {"m_OpenButton", "opening another database"},
                                                      {"m_GenDemoButton", "starting a new database"}};
    for (const auto& [button, what] : commands) {
        const QByteArray name = button.mid(2).toLatin1();
        QTest::newRow(name + " save") << button << what << "Save" << true;
        QTest::newRow(name + " save cancelled") << button << what << "SaveCancelled" << false;
        QTest::newRow(name + " discard") << button << what << "Discard" << true;
        QTest::newRow(name + " cancel") << button << what << "Cancel" << false;
    }
}

void TestMainWindow::saveQuestion()
{
    QFETCH(QString, command);
    QFETCH(QString, what);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);

    // A database to open, different from the edited one.
    const QString other = m_pDir->filePath(QStringLiteral("other.db"));
    WriteFile(other, FixtureText(Fixture::Empty));
    const QString target = m_pDir->filePath(QStringLiteral("edited.db"));

    EditName(QStringLiteral("Edited"));
    QVERIFY(Window().isWindowModified());

    if (answer == QLatin1String("Discard"))
        m_pPrompts->AnswerMessage(QMessageBox::Discard);
    else if (answer == QLatin1String("Cancel"))
        m_pPrompts->AnswerMessage(QMessageBox::Cancel);
    else {
        m_pPrompts->AnswerMessage(QMessageBox::Save);
        m_pPrompts->AnswerSaveFile(answer == QLatin1String("Save") ? target : QString());
    }
    if (goesOn && command == QLatin1String("m_OpenButton"))
        m_pPrompts->AnswerOpenFile(other);
    Click(command.toLatin1().constData());

    const PromptRecord& q = m_pPrompts->Asked().at(0);
    QCOMPARE(q.kind, PromptKind::Message);
    QCOMPARE(q.text, kSaveQuestion);
    QCOMPARE(q.informativeText, QStringLiteral("Do you want to save your changes before %1?").arg(what));
    QCOMPARE(q.buttons, (QStringList{"Save", "Cancel", "Discard"}));
    QCOMPARE(q.defaultButton, QMessageBox::Save);
    QCOMPARE(q.icon, QMessageBox::NoIcon);
    QVERIFY(q.title.isEmpty());
    QVERIFY(!q.parent);

    // Saved exactly when the user chose Save and a file.
    QCOMPARE(QFileInfo::exists(target), answer == QLatin1String("Save"));
    if (answer == QLatin1String("Save"))
        QCOMPARE(ConferenceDB(target.toStdString()).m_Name, std::string("Edited"));

    if (!goesOn) {
        QVERIFY(Window().isVisible());
        QVERIFY(Window().isWindowModified());
        QCOMPARE(DB().m_Name, std::string("Edited"));
        return;
    }
    if (command == QLatin1String("m_QuitButton")) {
        QVERIFY(!Window().isVisible());
        return;
    }
    QVERIFY(Window().isVisible());
    if (command == QLatin1String("m_NewButton")) {
        QCOMPARE(DB().m_Name, std::string("Unnamed Conference"));
        QVERIFY(!Window().isWindowModified());
        QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 [*]"));
    } else if (command == QLatin1String("m_OpenButton")) {
        QCOMPARE(DB().m_Name, std::string("Fixture"));
        QVERIFY(!Window().isWindowModified());
        QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 - other.db [*]"));
    } else {
        QCOMPARE(DB().m_Name, std::string("Orrery Symposium 2011"));
        QVERIFY(Window().isWindowModified());
        QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 [*]"));
    }
    // The General tab shows the database now installed.
    QCOMPARE(Edit("m_ConfNameEdit")->text(), QString::fromStdString(DB().m_Name));
}

void TestMainWindow::saveAsFailureKeepsEverything()
{
    const QString path = m_pDir->filePath(QStringLiteral("conf.db"));
    EditName(QStringLiteral("First"));
    m_pPrompts->AnswerSaveFile(path);
    Click("m_SaveAsButton");
    const std::string saved = ReadFile(path);

    // A place that cannot hold a file: below a regular file.
    EditName(QStringLiteral("Second"));
    m_pPrompts->AnswerSaveFile(path + QStringLiteral("/inside.db"));
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_SaveAsButton");

    const PromptRecord& error = m_pPrompts->Asked().back();
    QCOMPARE(error.text, QStringLiteral("The database failed to save!"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    // The detail says why.
    QCOMPARE(error.informativeText, QStringLiteral("cannot save %1/inside.db: Not a directory").arg(path));
    QVERIFY(Window().isWindowModified());
    QCOMPARE(Window().GetFileName(), path);
    QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 - conf.db [*]"));
    QCOMPARE(ReadFile(path), saved);
    QCOMPARE(DB().m_Name, std::string("Second"));
}

// Saving through a symbolic link writes the file it points to and keeps the link; a second hard link of the file
// sees the new content too.
void TestMainWindow::saveKeepsLinks()
{
    const QString real = m_pDir->filePath(QStringLiteral("real.db"));
    const QString link = m_pDir->filePath(QStringLiteral("link.db"));
    const QString hard = m_pDir->filePath(QStringLiteral("hard.db"));
    WriteFile(real, "old");
    QVERIFY(QFile::link(QStringLiteral("real.db"), link));
    QVERIFY(::link(real.toLocal8Bit().constData(), hard.toLocal8Bit().constData()) == 0);
    EditName(QStringLiteral("Linked"));
    m_pPrompts->AnswerSaveFile(link);
    Click("m_SaveAsButton");
    QVERIFY(!Window().isWindowModified());
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(ReadFile(real).find("\"Linked\"") != std::string::npos);
    QCOMPARE(ReadFile(hard), ReadFile(real));
    QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"hard.db", "link.db", "real.db"}));
}

void TestMainWindow::failedSaveAbandonsTheCommand()
{
    // The current file's directory turns into a regular file after the first save, so the next save fails.
    QDir(m_pDir->path()).mkdir(QStringLiteral("sub"));
    const QString path = m_pDir->filePath(QStringLiteral("sub/conf.db"));
    EditName(QStringLiteral("Kept"));
    m_pPrompts->AnswerSaveFile(path);
    Click("m_SaveAsButton");
    QVERIFY(QDir(m_pDir->filePath(QStringLiteral("sub"))).removeRecursively());
    WriteFile(m_pDir->filePath(QStringLiteral("sub")), "not a directory");

    for (const char* command : {"m_NewButton", "m_GenDemoButton", "m_OpenButton", "m_QuitButton"}) {
        EditName(QStringLiteral("Kept"));
        m_pPrompts->AnswerMessage(QMessageBox::Save);
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        Click(command);
        QCOMPARE(m_pPrompts->MessageTexts().mid(m_pPrompts->MessageTexts().size() - 2),
                 (QStringList{kSaveQuestion, "The database failed to save!"}));
        QVERIFY2(Window().isVisible(), command);
        QVERIFY2(Window().isWindowModified(), command);
        QCOMPARE(DB().m_Name, std::string("Kept"));
        QCOMPARE(Window().GetFileName(), path);
    }
}

void TestMainWindow::openFailure_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<bool>("modified");
    QTest::newRow("not a database") << QByteArray("hello, world\n") << false;
    QTest::newRow("cut short") << QByteArray(FixtureText(Fixture::LooseBuilding).substr(0, 40).c_str()) << true;
    // Reads completely, but a room names a building that does not exist.
    QTest::newRow("dangling reference")
        << QByteArray("<\"1\" \"D\" \"D\" \"\" \"\" \"\" \"\" \"1\" <<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"0\"> \"0\"> "
                      "<<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"0\"> \"0\"> <<\"1\"> \"1\" \"Room\" <\"1\" "
                      "\"R\" \"0\" \"4\" \"0\" \"0\">> <<\"0\"> \"0\">>")
        << false;
    QTest::newRow("missing file") << QByteArray() << true;
}

void TestMainWindow::openFailure()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, modified);

    // The database in the window: saved as current.db, possibly with unsaved changes the user chose to keep.
    const QString current = m_pDir->filePath(QStringLiteral("current.db"));
    EditName(QStringLiteral("Current"));
    m_pPrompts->AnswerSaveFile(current);
    Click("m_SaveAsButton");
    if (modified)
        EditName(QStringLiteral("Current, edited"));
    const std::string name = DB().m_Name;
    const QString title = Window().windowTitle();
    const ConferenceDB* before = &DB();

    const QString bad = m_pDir->filePath(QStringLiteral("bad.db"));
    if (!content.isEmpty())
        WriteFile(bad, content.toStdString());
    if (modified)
        m_pPrompts->AnswerMessage(QMessageBox::Discard);
    m_pPrompts->AnswerOpenFile(bad);
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_OpenButton");

    const PromptRecord& error = m_pPrompts->Asked().back();
    QCOMPARE(error.text, QStringLiteral("The database failed to load!"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QVERIFY(!error.informativeText.isEmpty()); // why, for whoever repairs the file
    QCOMPARE(&DB(), before);
    QCOMPARE(DB().m_Name, name);
    QCOMPARE(Window().windowTitle(), title);
    QCOMPARE(Window().GetFileName(), current);
    QCOMPARE(Window().isWindowModified(), modified);
}

// A save onto a hard-linked database killed halfway: after the load failure the window offers the copy of the
// content from before; opened, it shows as the file with unsaved changes, and saving puts it back in both names.
// A name too long for the copy's marks has its copy beside it too, under a shorter name.
void TestMainWindow::openOffersTheBackupOfAnUnfinishedSave_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("name");
    QTest::newRow("open the copy") << true << "conf.db";
    QTest::newRow("decline") << false << "conf.db";
    QTest::newRow("open the copy of a file named with 250 bytes") << true << QString(247, 'c') + ".db";
}

void TestMainWindow::openOffersTheBackupOfAnUnfinishedSave()
{
    QFETCH(bool, open);
    QFETCH(QString, name);
    const QString path = m_pDir->filePath(name);
    const QString second = m_pDir->filePath(QStringLiteral("second.db"));
    ConferenceDB before;
    before.m_Name = "Before the save";
    QVERIFY(before.SerializeFile(path.toStdString()));
    QVERIFY(::link(path.toLocal8Bit().constData(), second.toLocal8Bit().constData()) == 0);
    const std::string old = ReadFile(path);
    QVERIFY(KillSaveWhileWriting(path.toStdString(), std::string(old.size() / 2, '#')));
    const QStringList files = QDir(m_pDir->path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 3);
    const QString backup = m_pDir->filePath(files[0]);

    m_pPrompts->AnswerOpenFile(path);
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    m_pPrompts->AnswerMessage(open ? QMessageBox::Open : QMessageBox::Cancel);
    Click("m_OpenButton");
    QCOMPARE(m_pPrompts->Asked().size(), 3);
    QCOMPARE(m_pPrompts->Asked().at(1).text, QStringLiteral("The database failed to load!"));
    const PromptRecord& offer = m_pPrompts->Asked().at(2);
    QCOMPARE(offer.icon, QMessageBox::Question);
    QCOMPARE(offer.text, QStringLiteral("A save of this database did not finish."));
    QCOMPARE(offer.informativeText, QStringLiteral("The content from before that save is kept in %1. Open it? Saving "
                                                   "it then puts it back in place of the damaged file.")
                                        .arg(backup));
    if (!open) {
        QCOMPARE(DB().m_Name, std::string("Unnamed Conference"));
        QVERIFY(Window().GetFileName().isEmpty());
        QCOMPARE(ReadFile(backup), old);
        return;
    }
    QCOMPARE(DB().m_Name, std::string("Before the save"));
    QCOMPARE(Window().GetFileName(), path);
    QVERIFY(Window().isWindowModified());
    Click("m_SaveButton");
    QVERIFY(!Window().isWindowModified());
    QCOMPARE(ReadFile(path), old);
    QCOMPARE(ReadFile(second), old);
    QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{name, "second.db"}));
}

void TestMainWindow::openLoadsAndShowsTheDatabase()
{
    // The General fields of a file, with the mail flag off and non-Latin text.
    const QString path = m_pDir->filePath(QStringLiteral("mails off.db"));
    ConferenceDB db;
    db.m_Name = "Symposium über Umlaufbahnen — 軌道";
    db.m_ShortName = "SÜU";
    db.m_TwitterTag = "#süu";
    db.m_bSessionMails = false;
    QVERIFY(db.SerializeFile(path.toStdString()));

    Open(path);
    QCOMPARE(m_pPrompts->Asked().at(0).title, QStringLiteral("Choose a conference database"));
    QCOMPARE(m_pPrompts->Asked().at(0).filter, QStringLiteral("Conference Databases (*.db *.txt)"));
    QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 - mails off.db [*]"));
    QVERIFY(!Window().isWindowModified());
    QCOMPARE(Edit("m_ConfNameEdit")->text(), QStringLiteral("Symposium über Umlaufbahnen — 軌道"));
    QCOMPARE(Edit("m_ShortNameEdit")->text(), QStringLiteral("SÜU"));
    QCOMPARE(Edit("m_TwitterNameEdit")->text(), QStringLiteral("#süu"));
    QVERIFY(!Window().findChild<QCheckBox*>(QStringLiteral("m_SupportsSessionMails"))->isChecked());

    // A cancelled file dialog ends the command silently.
    m_pPrompts->AnswerOpenFile(QString());
    Click("m_OpenButton");
    QCOMPARE(m_pPrompts->Asked().size(), size_t(2));
    QCOMPARE(Window().GetFileName(), path);
}

void TestMainWindow::openRefillsTheCurrentEntrysFields()
{
    // Two files whose first affiliation has the same index: the list's current index does not change, the entry
    // behind it does, and the fields must show the new one.
    for (const char* name : {"Uni One", "Uni Two"}) {
        ConferenceDB db;
        Affiliation a(name, "Street");
        db.m_Affiliations.AddEntry(a);
        const QString path = m_pDir->filePath(QString::fromLatin1(name) + QStringLiteral(".db"));
        QVERIFY(db.SerializeFile(path.toStdString()));
        Open(path);
        QCOMPARE(Edit("m_AffNameEdit")->text(), QString::fromLatin1(name));
    }
}

void TestMainWindow::demoIsModifiedAndRoundTrips()
{
    Click("m_GenDemoButton");
    QVERIFY(Window().isWindowModified());
    QVERIFY(ShownTitle().contains(QLatin1Char('*')));
    QCOMPARE(DB().m_Sessions.GetEntryCount(), size_t(13));
    // Every tab that exists was refreshed: the General form and the affiliations list (all seven referenced).
    QCOMPARE(Edit("m_ShortNameEdit")->text(), QStringLiteral("Orr '11"));
    auto* affList = Window().findChild<QWidget*>(QStringLiteral("m_AffList"));
    QVERIFY(affList);
    QCOMPARE(affList->findChild<QLabel*>(QStringLiteral("m_CountLabel"))->text(), QStringLiteral("0/7"));

    const QString path = m_pDir->filePath(QStringLiteral("demo.db"));
    m_pPrompts->AnswerSaveFile(path);
    Click("m_SaveButton"); // never saved: Save asks for a file
    QVERIFY(!Window().isWindowModified());
    const std::string bytes = ReadFile(path);

    Click("m_NewButton");
    Open(path);
    QCOMPARE(DB().m_Sessions.GetEntryCount(), size_t(13));
    const QString again = m_pDir->filePath(QStringLiteral("again.db"));
    m_pPrompts->AnswerSaveFile(again);
    Click("m_SaveAsButton");
    QCOMPARE(ReadFile(again), bytes);
}

void TestMainWindow::demoFailureKeepsAnEmptyDatabase()
{
    m_pWindow = std::make_unique<NoDemoWindow>();
    EditName(QStringLiteral("Old"));
    m_pPrompts->AnswerMessage(QMessageBox::Discard);
    Click("m_GenDemoButton");
    QCOMPARE(DB().m_Name, std::string("Unnamed Conference"));
    QCOMPARE(DB().m_Sessions.GetEntryCount(), size_t(0));
    QVERIFY(!Window().isWindowModified());
    QVERIFY(Window().GetFileName().isEmpty());
}

void TestMainWindow::cleanupReports_data()
{
    QTest::addColumn<int>("fixture"); // -1: the demo
    QTest::addColumn<QString>("message");
    QTest::addColumn<size_t>("sessions");
    QTest::newRow("nothing to remove") << int(Fixture::Empty) << "No unreferenced entries found." << size_t(0);
    QTest::newRow("fresh demo") << -1 << "One unreferenced entry was removed from the database." << size_t(12);
    QTest::newRow("a removal frees another")
        << int(Fixture::SessionWithTalk) << "2 unreferenced entries were removed from the database." << size_t(0);
    QTest::newRow("loose building") << int(Fixture::LooseBuilding)
                                    << "One unreferenced entry was removed from the database." << size_t(0);
}

void TestMainWindow::cleanupReports()
{
    QFETCH(int, fixture);
    QFETCH(QString, message);
    QFETCH(size_t, sessions);

    if (fixture < 0) {
        Click("m_GenDemoButton");
        // Saved, so that the modified state shows what cleanup does.
        m_pPrompts->AnswerSaveFile(m_pDir->filePath(QStringLiteral("demo.db")));
        Click("m_SaveButton");
    } else {
        const QString path = m_pDir->filePath(QStringLiteral("fixture.db"));
        WriteFile(path, FixtureText(static_cast<Fixture>(fixture)));
        Open(path);
    }
    const size_t asked = m_pPrompts->Asked().size();
    QVERIFY(!Window().isWindowModified());

    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_CleanupButton");
    QCOMPARE(m_pPrompts->Asked().size(), asked + 1);
    const PromptRecord& report = m_pPrompts->Asked().back();
    QCOMPARE(report.text, message);
    QCOMPARE(report.icon, QMessageBox::Information);
    QCOMPARE(Window().isWindowModified(), message != QLatin1String("No unreferenced entries found."));
    QCOMPARE(DB().m_Sessions.GetEntryCount(), sessions);
    QCOMPARE(DB().RemoveUnusedEntries(), 0u);
}

void TestMainWindow::editBlockerGuardsModifiedState()
{
    // A refill under the blocker (even a nested one) does not mark the window modified; a user edit after it does.
    bool outer = Window().StartEditBlocker();
    bool inner = Window().StartEditBlocker();
    QVERIFY(inner);
    EditName(QStringLiteral("During refill"));
    Window().EndEditBlocker(inner);
    EditName(QStringLiteral("Still during refill"));
    QVERIFY(!Window().isWindowModified());
    Window().EndEditBlocker(outer);
    EditName(QStringLiteral("User"));
    QVERIFY(Window().isWindowModified());
}

void TestMainWindow::realSaveQuestionOnQuit_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Discard") << "Discard" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Escape") << QString() << false;
}

void TestMainWindow::realSaveQuestionOnQuit()
{
    QFETCH(QString, button);
    QFETCH(bool, closed);

    m_pPrompts.reset(); // the real boxes
    EditName(QStringLiteral("Unsaved"));
    DialogClicker clicker({button.isEmpty() ? DialogClicker::PressEscape() : DialogClicker::Click(button)});
    Click("m_QuitButton");
    QVERIFY(clicker.Done());
    const SeenDialog& seen = clicker.Seen(0);
    QCOMPARE(seen.text, kSaveQuestion);
    QCOMPARE(seen.informativeText, QStringLiteral("Do you want to save your changes before closing the application?"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.defaultButton, QStringLiteral("Save"));
    QStringList buttons = seen.buttons;
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "Discard", "Save"}));
    QCOMPARE(Window().isVisible(), !closed);
    QCOMPARE(Window().isWindowModified(), true);
}

void TestMainWindow::realLoadFailureBox()
{
    m_pPrompts.reset(); // the real boxes, including the toolkit's own file dialog
    const QString bad = m_pDir->filePath(QStringLiteral("bad.db"));
    WriteFile(bad, "<\"1\" \"cut");
    DialogClicker clicker({DialogClicker::EnterFileName(bad), DialogClicker::Click(QStringLiteral("OK"))});
    Click("m_OpenButton");
    QVERIFY(clicker.Done());
    QCOMPARE(clicker.Seen(0).title, QStringLiteral("Choose a conference database"));
    QCOMPARE(clicker.Seen(1).text, QStringLiteral("The database failed to load!"));
    QCOMPARE(clicker.Seen(1).icon, QMessageBox::Critical);
    QCOMPARE(DB().m_Name, std::string("Unnamed Conference"));
    QVERIFY(Window().GetFileName().isEmpty());
}

// A room on a floorplan larger than the screen: visiting every tab leaves the window at its size, and no tab asks
// for more than the first-start size; the floor image is shown scaled into the tab, in its proportions.
void TestMainWindow::largeFloorplanKeepsTheWindowSize()
{
    QImage plan(3000, 2400, QImage::Format_RGB32);
    plan.fill(Qt::white);
    QVERIFY(plan.save(m_pDir->filePath(QStringLiteral("plan.png")), "PNG"));
    const QString path = m_pDir->filePath(QStringLiteral("plan.db"));
    ConferenceDB db;
    Building b("Main", {0.0, 0.0}, {Floorplan("Ground", "plan.png", 0.2f)});
    db.m_Buildings.AddEntry(b);
    Room r("Aula", 0, b, 0.5f, 0.5f);
    db.m_Rooms.AddEntry(r);
    QVERIFY(db.SerializeFile(path.toStdString()));
    Open(path);

    auto* tabs = Window().findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
    }
    auto* label = Window().findChild<QLabel*>(QStringLiteral("m_MapImageLabel"));
    QVERIFY(label && !label->pixmap().isNull());
    QCOMPARE(Window().size(), QSize(900, 600));
    QVERIFY2(Window().minimumSizeHint().width() <= 900 && Window().minimumSizeHint().height() <= 600,
             qPrintable(QStringLiteral("%1 x %2").arg(Window().minimumSizeHint().width()).arg(
                 Window().minimumSizeHint().height())));
    // Shown on the Rooms tab: smaller than the image, in its proportions (within a pixel of rounding).
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(label))
            tabs->setCurrentIndex(i);
    QApplication::processEvents();
    QVERIFY(label->width() < 3000 && label->height() < 2400);
    QVERIFY2(std::abs(label->height() * 3000 - label->width() * 2400) <= 3000,
             qPrintable(QStringLiteral("%1 x %2").arg(label->width()).arg(label->height())));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
