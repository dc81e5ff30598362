// The window's desktop habits: keyboard shortcuts, the recent files, the remembered window state, the file named
// at start and a dropped file. Settings live in a temporary directory for the whole run.

#include "ConferenceDB.h"
#include "DatabaseDiagnosis.h"
#include "EditorArguments.h"
#include "EditorSettings.h"
#include "MainWindow.h"
#include "RecentFiles.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"

#include "TestFiles.h"

#include "EditorSettings.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {
// The title of a window with no file. Qt replaces [*] with its modified mark on screen, but
// windowTitle() returns it as written, so comparisons must include it. With a file loaded, " -
// start.db" or the like stands before it.
const QString kDefaultTitle = QStringLiteral("Agendarium DB Editor 1.25 [*]");

// A small database named `name`, written to `path`.
void WriteDB(const QString& path, const std::string& name)
{
    ConferenceDB db;
    db.m_Name = name;
    // A failed QVERIFY returns from this helper alone: the test is recorded as failed, but the
    // caller runs on.
    QVERIFY(db.SerializeFile(path.toStdString()));
}

// Resolves symbolic links and "." parts, giving the form in which the recent files are listed. For
// a file that does not exist the result is empty, so it must be taken before a file is removed.
QString Canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}
} // namespace

// Qt Test runs init(), one test function and cleanup() for each data row, so a row starts with
// empty settings, a new window, a new script of answers and an empty directory. A test queues the
// answer in m_pPrompts before the action that raises the question, then reads what was asked from
// Asked(), which grows over the whole test.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shortcuts_data();
    void shortcuts();
    void recentFilesKeepEightDistinctFiles();
    void recentMenuOpensLikeOpen();
    void vanishedRecentFileIsRemoved();
    void arguments_data();
    void arguments();
    void startFile_data();
    void startFile();
    void windowStateRoundTrip();
    void dragEnter_data();
    void dragEnter();
    void dropOpensAfterSaveQuestion();

private:
    MainWindow& Window() { return *m_pWindow; }
    // Goes through the current window at each call, so it stays right after NewWindow() has
    // replaced the window.
    ConferenceDB& DB() { return *m_pWindow->GetDB(); }
    // Builds an absolute path and creates nothing; the test writes the file itself.
    QString Path(const char* name) const { return m_pDir->filePath(QString::fromLatin1(name)); }
    void NewWindow();
    void EditName(const QString& text);
    // Shows the recent-files menu as the arrow beside Open does and returns its entries' texts.
    QStringList RecentMenuTexts();
    // Drags `mime` onto the window and drops it there as the window system does, the keys `modifiers` held (Shift
    // proposes a move); returns the action the window took, Qt::IgnoreAction when it refused.
    Qt::DropAction Drop(const QMimeData& mime, Qt::DropActions offered, Qt::KeyboardModifiers modifiers);
    // Chooses entry `row` of the recent-files menu.
    void ChooseRecent(int row);

    // A plain member, unlike the per-test objects below, so the directory lasts as long as the
    // test object and is removed with it.
    QTemporaryDir m_SettingsDir;
    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
    // Behind a pointer so that init() can make a new directory for each test and cleanup() can
    // delete it with its contents.
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestDesktop::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_SettingsDir.isValid());
    // Affects only QSettings objects created afterwards, so it must come before the first use of
    // the store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_SettingsDir.path());
    // Guards the user's own settings: init() clears the store before each test, and on platforms
    // where setPath() does not move the native format that would hit the real one. A failure here
    // keeps all the tests from running.
    QVERIFY(EditorSettings::Store().fileName().startsWith(m_SettingsDir.path()));
}

void TestDesktop::init()
{
    // Cleared before the window is built, so no recent file or window state of an earlier test
    // reaches it.
    EditorSettings::Store().clear();
    m_pPrompts = std::make_unique<ScriptedPrompts>();
    NewWindow();
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void TestDesktop::cleanup()
{
    // Several tests end with unsaved edits; the mark is taken off so that the window goes with no
    // changes pending.
    if (m_pWindow)
        m_pWindow->SetModifyState(false);
    // The window goes first, while its prompts and files still exist; the directory is deleted
    // last.
    m_pWindow.reset();
    m_pPrompts.reset(); // fails the test if an answer was not used
    m_pDir.reset();
}

void TestDesktop::NewWindow()
{
    if (m_pWindow)
        m_pWindow->SetModifyState(false);
    // The new window is constructed before the assignment destroys the old one, so both exist for
    // a moment. Widget pointers found in the old window are invalid afterwards.
    m_pWindow = std::make_unique<MainWindow>();
    m_pWindow->show();
    // Showing a window is asynchronous; keys, drags and size checks need it to be on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestDesktop::EditName(const QString& text)
{
    auto* e = m_pWindow->findChild<QLineEdit*>(QStringLiteral("m_ConfNameEdit"));
    // With the old name selected, the typed text replaces it instead of being added to it. The
    // tests rely on the edit reaching m_Name and marking the window as modified.
    e->selectAll();
    TypeText(e, text);
}

QStringList TestDesktop::RecentMenuTexts()
{
    auto* button = m_pWindow->findChild<QToolButton*>(QStringLiteral("m_RecentButton"));
    // Returns a text instead of failing here, so that the caller's comparison fails and prints the
    // reason.
    if (!button || !button->menu())
        return {QStringLiteral("no recent-files button")};
    QMenu* menu = button->menu();
    // popup() emits aboutToShow() and returns at once, where exec() would block until a choice.
    // Entries filled in on that signal are therefore current when they are read below.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    menu->hide();
    QStringList texts;
    // The prefix lets one string comparison check the enabled state too: an empty list reads
    // "(disabled) No recent files".
    for (const QAction* a : menu->actions())
        texts << (a->isEnabled() ? a->text() : QStringLiteral("(disabled) ") + a->text());
    return texts;
}

void TestDesktop::ChooseRecent(int row)
{
    // Called for its effect, not its result: the menu is shown once so that its entries match the
    // present list.
    RecentMenuTexts();
    const QList<QAction*> actions =
        m_pWindow->findChild<QToolButton*>(QStringLiteral("m_RecentButton"))->menu()->actions();
    // Rows count from 0, so row 1 is the entry labelled "&2". The check comes before at(), which
    // must not be given a row past the end.
    QVERIFY(row < actions.size());
    // Runs the command as a click would. The callers look at the prompts straight afterwards
    // without waiting, so the questions have to be asked before this returns.
    actions.at(row)->trigger();
}

Qt::DropAction TestDesktop::Drop(const QMimeData& mime, Qt::DropActions offered, Qt::KeyboardModifiers modifiers)
{
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&Window(), &enter);
    // A drag refused on entry gets no drop event. The caller cannot tell this from a drop refused
    // later: both give Qt::IgnoreAction.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(at, offered, &mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&Window(), &drop);
    // The window's choice is read from the event, where it can differ from the proposed action.
    // The file may be opened only after this returns, so callers wait for the outcome with
    // QTRY_COMPARE.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

void TestDesktop::shortcuts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("asked"); // the first question the command asks of a modified, never saved database

    // Save and Save as share this title: a database without a file name has to be given one in
    // either case.
    const QString saveFile = QStringLiteral("Store to a conference database");
    QTest::newRow("New") << "m_NewButton" << QKeySequence("Ctrl+N") << "New (Ctrl+N)"
                         << "Do you want to save your changes before starting a new database?";
    QTest::newRow("Open") << "m_OpenButton" << QKeySequence("Ctrl+O") << "Open (Ctrl+O)"
                          << "Do you want to save your changes before opening another database?";
    QTest::newRow("Save") << "m_SaveButton" << QKeySequence("Ctrl+S") << "Save (Ctrl+S)" << saveFile;
    QTest::newRow("Save as") << "m_SaveAsButton" << QKeySequence("Ctrl+Shift+S") << "Save as (Ctrl+Shift+S)"
                             << saveFile;
    QTest::newRow("Quit") << "m_QuitButton" << QKeySequence("Ctrl+Q") << "Quit (Ctrl+Q)"
                          << "Do you want to save your changes before closing the application?";
}

void TestDesktop::shortcuts()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, tip);
    QFETCH(QString, asked);

    auto* b = Window().findChild<QPushButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->shortcut(), keys);
    QCOMPARE(b->toolTip(), tip);

    // The keys run the command: its first question comes, and is declined.
    EditName(QStringLiteral("Unsaved"));
    // Picks the kind of answer from the expected text: the "Do you want..." rows end in a message
    // box, the two save rows in a file dialog, where an empty name means it was cancelled.
    if (asked.startsWith(QLatin1String("Do you")))
        m_pPrompts->AnswerMessage(QMessageBox::Cancel);
    else
        m_pPrompts->AnswerSaveFile(QString());
    Window().activateWindow();
    // Shortcuts work only in the active window, and activation is asynchronous.
    QVERIFY(QTest::qWaitForWindowActive(&Window()));
    QTest::keySequence(&Window(), keys);
    QTRY_COMPARE(m_pPrompts->Asked().size(), size_t(1));
    const PromptRecord& q = m_pPrompts->Asked().at(0);
    // A message box carries its question in the informative text, a file dialog in its title.
    QCOMPARE(q.kind == PromptKind::Message ? q.informativeText : q.title, asked);
    // After the declined question nothing may have happened: Quit has not closed the window, and
    // the edit is still unsaved.
    QVERIFY(Window().isVisible());
    QVERIFY(Window().isWindowModified());
}

void TestDesktop::recentFilesKeepEightDistinctFiles()
{
    QCOMPARE(RecentMenuTexts(), QStringList{"(disabled) No recent files"});

    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << m_pDir->filePath(QStringLiteral("conf%1.db").arg(i));
        WriteDB(files.last(), "Conference " + std::to_string(i));
        QVERIFY(Window().openFile(files.last()));
    }
    // Turns file numbers into the canonical paths the list holds: {5, 3} gives the paths of
    // conf5.db and conf3.db.
    auto expected = [&](const QList<int>& order) {
        QStringList list;
        for (int i : order)
            list << Canonical(files.at(i));
        return list;
    };
    // Most recent first, the oldest two fallen off.
    QCOMPARE(RecentFiles::List(), expected({9, 8, 7, 6, 5, 4, 3, 2}));

    // Opened again, under another name of the same file: moved to the front, not listed twice.
    QVERIFY(QFile::link(files.at(3), Path("alias.db")));
    // From 9 8 7 6 5 4 3 2, the alias brings conf3 to the front (3 9 8 7 6 5 4 2), then the "/./"
    // path brings conf5 there (5 3 9 8 7 6 4 2). The length stays at eight, since both were listed
    // already.
    QVERIFY(Window().openFile(Path("alias.db")));
    QVERIFY(Window().openFile(m_pDir->path() + QStringLiteral("/./conf5.db")));
    QCOMPARE(RecentFiles::List(), expected({5, 3, 9, 8, 7, 6, 4, 2}));

    // Saving counts as well; a failed save does not.
    QVERIFY(Window().saveDB(files.at(0)));
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    // The path lies below a regular file, so it cannot be created. conf1 is not in the list at
    // this point, so a wrong entry would show.
    QVERIFY(!Window().saveDB(files.at(1) + QStringLiteral("/inside.db")));
    QCOMPARE(RecentFiles::List(), expected({0, 5, 3, 9, 8, 7, 6, 4}));

    // A failed open does not either.
    WriteFile(files.at(1), "damaged");
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    QVERIFY(!Window().openFile(files.at(1)));
    QCOMPARE(RecentFiles::List(), expected({0, 5, 3, 9, 8, 7, 6, 4}));

    // The menu offers them in that order; an ampersand in a name is shown, not taken as an accelerator.
    const QString ampersand = Path("R&D.db");
    WriteDB(ampersand, "R&D");
    // The ninth distinct file pushes out conf4, giving R&D 0 5 3 9 8 7 6; this is why the eighth
    // menu text below belongs to conf6.
    QVERIFY(Window().openFile(ampersand));
    const QStringList texts = RecentMenuTexts();
    QCOMPARE(texts.size(), RecentFiles::kMaxFiles);
    // "&1" makes the digit the entry's accelerator, while "&&" displays one ampersand. The
    // replacement is applied to the path alone, so the accelerator keeps its single one.
    QCOMPARE(texts.at(0), QStringLiteral("&1 ") + QDir::toNativeSeparators(Canonical(ampersand)).replace("&", "&&"));
    QCOMPARE(texts.at(1), QStringLiteral("&2 ") + QDir::toNativeSeparators(Canonical(files.at(0))));
    QCOMPARE(texts.at(7), QStringLiteral("&8 ") + QDir::toNativeSeparators(Canonical(files.at(6))));

    // The list outlives the window.
    NewWindow();
    // The new window has nothing but the stored settings to build its menu from.
    QCOMPARE(RecentMenuTexts(), texts);
}

void TestDesktop::recentMenuOpensLikeOpen()
{
    const QString first = Path("first.db");
    const QString second = Path("second.db");
    WriteDB(first, "First");
    WriteDB(second, "Second");
    // Opened before first.db, so that it stands in row 1 of the menu, behind the file that is
    // open.
    QVERIFY(Window().openFile(second));
    QVERIFY(Window().openFile(first));

    // A modified database: the save question first; Cancel keeps everything.
    EditName(QStringLiteral("Edited"));
    m_pPrompts->AnswerMessage(QMessageBox::Cancel);
    ChooseRecent(1);
    QCOMPARE(m_pPrompts->Asked().size(), size_t(1));
    QCOMPARE(m_pPrompts->Asked().at(0).informativeText,
             QStringLiteral("Do you want to save your changes before opening another database?"));
    QCOMPARE(DB().m_Name, std::string("Edited"));
    // openFile() keeps the name as it was given, whereas a file chosen from the menu gets the
    // canonical path stored in the list.
    QCOMPARE(Window().GetFileName(), first);

    // Discard opens the chosen file, which moves to the front.
    m_pPrompts->AnswerMessage(QMessageBox::Discard);
    // Still row 1: the cancelled attempt has not changed the order.
    ChooseRecent(1);
    QCOMPARE(DB().m_Name, std::string("Second"));
    QCOMPARE(Window().GetFileName(), Canonical(second));
    QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 - second.db [*]"));
    QVERIFY(!Window().isWindowModified());
    QCOMPARE(RecentFiles::List(), (QStringList{Canonical(second), Canonical(first)}));

    // A listed file that no longer loads fails as Open fails, with the diagnosis, and stays listed.
    WriteFile(first, "<\"1\" \"cut");
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    ChooseRecent(1);
    // The records pile up over the test, so this failure is the last one, after the Cancel and
    // Discard questions. The database is unmodified here, so no save question comes before the
    // error.
    const PromptRecord& error = m_pPrompts->Asked().back();
    QCOMPARE(error.text, QStringLiteral("The database failed to load!"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.informativeText, QString::fromStdString(DiagnoseDatabaseFile(Canonical(first).toStdString())));
    QCOMPARE(DB().m_Name, std::string("Second"));
    QCOMPARE(RecentFiles::List(), (QStringList{Canonical(second), Canonical(first)}));
}

void TestDesktop::vanishedRecentFileIsRemoved()
{
    const QString kept = Path("kept.db");
    const QString gone = Path("gone.db");
    WriteDB(gone, "Gone");
    WriteDB(kept, "Kept");
    QVERIFY(Window().openFile(gone));
    QVERIFY(Window().openFile(kept));
    // Taken while the file still exists, because afterwards the canonical path would be empty.
    const QString goneCanonical = Canonical(gone);
    QVERIFY(QFile::remove(gone));

    // Even with unsaved changes nothing is asked but the message: there is nothing to open.
    EditName(QStringLiteral("Unsaved"));
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    ChooseRecent(1);
    // Exactly one prompt: a save question would have made it two, since the database is modified.
    QCOMPARE(m_pPrompts->Asked().size(), size_t(1));
    const PromptRecord& info = m_pPrompts->Asked().at(0);
    QCOMPARE(info.icon, QMessageBox::Information);
    QCOMPARE(info.text, QStringLiteral("%1 no longer exists. It was removed from the recent files.")
                            .arg(QDir::toNativeSeparators(goneCanonical)));
    QCOMPARE(RecentFiles::List(), QStringList{Canonical(kept)});
    QCOMPARE(RecentMenuTexts(), QStringList{QStringLiteral("&1 ") + QDir::toNativeSeparators(Canonical(kept))});
    QCOMPARE(DB().m_Name, std::string("Unsaved"));
    QVERIFY(Window().isWindowModified());
}

void TestDesktop::arguments_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");   // -1: the editor starts
    QTest::addColumn<QString>("output"); // its beginning

    QTest::newRow("none") << QStringList{} << QString() << -1 << QString();
    QTest::newRow("a file") << QStringList{"conf 2011.db"} << "conf 2011.db" << -1 << QString();
    // "--" ends the options, so what follows is a file name even with a leading dash.
    QTest::newRow("a file named like an option") << QStringList{"--", "-x.db"} << "-x.db" << -1 << QString();
    QTest::newRow("version") << QStringList{"--version"} << QString() << 0 << "agendarium-editor 1.25\n";
    QTest::newRow("help") << QStringList{"--help"} << QString() << 0 << "Usage: ";
    QTest::newRow("two files") << QStringList{"a.db", "b.db"} << QString() << 1
                               << "agendarium-editor: Only one database can be opened.\n\nUsage: ";
    // A usage error leaves the file empty, although a.db was given as well.
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "a.db"} << QString() << 1
                                    << "agendarium-editor: Unknown option 'frobnicate'.";
}

void TestDesktop::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    // The program's name comes first, as in the argument list a process receives; the rows leave
    // it out.
    const EditorArguments parsed = ParseEditorArguments(QStringList{"agendarium-editor"} + arguments);
    QCOMPARE(parsed.exit, exitCode >= 0);
    QCOMPARE(parsed.file, file);
    // When the editor starts there is no exit code or output to compare.
    if (exitCode < 0)
        return;
    QCOMPARE(parsed.exitCode, exitCode);
    QVERIFY2(parsed.output.startsWith(output), qPrintable(parsed.output));
    // Applies to the help and two-files rows, whose expected text includes the usage line; it must
    // name the file argument.
    if (output.contains(QLatin1String("Usage: ")))
        QVERIFY2(parsed.output.contains(QLatin1String("[file]")), qPrintable(parsed.output));
}

void TestDesktop::startFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::addColumn<bool>("loads");
    // The content is not used in this row: because the file loads, startFile() writes a real
    // database instead.
    QTest::newRow("good") << QByteArray() << true;
    QTest::newRow("damaged") << QByteArray("<\"1\" \"cut") << false;
    QTest::newRow("not a database") << QByteArray("hello\n") << false;
    QTest::newRow("missing") << QByteArray() << false;
}

// What main() does with the file named on the command line: a fresh window opens it, the name taken relative
// to the working directory.
void TestDesktop::startFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);

    const QString path = Path("start.db");
    if (loads)
        WriteDB(path, "Started");
    else if (!content.isEmpty())
        WriteFile(path, content.toStdString());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_pDir->path()));
    // Queued only for the failing rows, since cleanup() fails a test that leaves an answer unused.
    if (!loads)
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
    const bool opened = Window().openFile(QStringLiteral("start.db"));
    // Restored before any comparison of the results, because a failing one returns at once and
    // would leave the process in a directory about to be deleted.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(opened, loads);
    if (loads) {
        QVERIFY(m_pPrompts->Asked().empty());
        QCOMPARE(DB().m_Name, std::string("Started"));
        // The relative name has become an absolute path, so it stays valid now that the working
        // directory has changed back.
        QCOMPARE(Window().GetFileName(), path);
        QCOMPARE(Window().windowTitle(), QStringLiteral("Agendarium DB Editor 1.25 - start.db [*]"));
        QCOMPARE(RecentFiles::List(), QStringList{Canonical(path)});
    } else {
        const PromptRecord& error = m_pPrompts->Asked().at(0);
        QCOMPARE(error.text, QStringLiteral("The database failed to load!"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.parent, &Window());
        QCOMPARE(error.informativeText, QString::fromStdString(DiagnoseDatabaseFile(path.toStdString())));
        QVERIFY(!error.informativeText.isEmpty());
        // After a failed load the window is as it was at the start: the default database, no file
        // name, the plain title and no recent file.
        QCOMPARE(DB().m_Name, std::string("Unnamed Conference"));
        QVERIFY(Window().GetFileName().isEmpty());
        QCOMPARE(Window().windowTitle(), kDefaultTitle);
        QVERIFY(RecentFiles::List().isEmpty());
    }
    QVERIFY(!Window().isWindowModified());
}

void TestDesktop::windowStateRoundTrip()
{
    // A first start keeps the window's own size.
    m_pWindow = std::make_unique<MainWindow>();
    // Called before show(), as in the second start below. init() cleared the settings, so there is
    // no state to restore and the size stays 900 by 600.
    Window().RestoreWindowState();
    Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
    QCOMPARE(Window().size(), QSize(900, 600));

    auto* tabs = Window().findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    // A page has to be on screen before its splitter's sizes mean anything, so the People tab is
    // brought up and waited for.
    tabs->setCurrentWidget(Window().findChild<QWidget*>(QStringLiteral("m_tabPeople")));
    auto* people = Window().findChild<QSplitter*>(QStringLiteral("m_PeopleSplitter"));
    QVERIFY(people);
    QTRY_VERIFY(people->isVisible());
    const QList<int> defaultSizes = people->sizes();
    people->setSizes({defaultSizes.at(0) + 120, defaultSizes.at(1) - 120});
    // Read back because a splitter adjusts requested sizes to its panes' limits; the next check
    // makes sure the 120 pixels were really moved.
    QList<int> peopleSizes = people->sizes();
    QCOMPARE(peopleSizes.at(0), defaultSizes.at(0) + 120);
    Window().resize(1000, 700);
    Window().move(40, 50);
    QTRY_COMPARE(Window().size(), QSize(1000, 700));
    const QRect geometry = Window().geometry();
    // Read again because the resize has shared out the new space between the panes.
    peopleSizes = people->sizes();
    // Back on the first tab before closing, so the People page is hidden then; the Talks page was never shown.
    tabs->setCurrentIndex(0);
    // Nothing was edited, so the window closes without a question. The state must be stored here,
    // as the next window can learn it only from the settings.
    Window().close();
    QVERIFY(!Window().isVisible());

    m_pWindow = std::make_unique<MainWindow>();
    Window().RestoreWindowState();
    Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
    QCOMPARE(Window().geometry(), geometry);
    // Looked up again, since the earlier pointers belonged to the window just destroyed.
    tabs = Window().findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    tabs->setCurrentWidget(Window().findChild<QWidget*>(QStringLiteral("m_tabPeople")));
    people = Window().findChild<QSplitter*>(QStringLiteral("m_PeopleSplitter"));
    QTRY_VERIFY(people->isVisible());
    QCOMPARE(people->sizes(), peopleSizes);
    // Without this the comparison above would also hold if nothing had been restored and the
    // defaults happened to match.
    QVERIFY(peopleSizes != defaultSizes);
    // A splitter that was never on screen keeps both of its panes.
    tabs->setCurrentWidget(Window().findChild<QWidget*>(QStringLiteral("m_tabTalks")));
    auto* talks = Window().findChild<QSplitter*>(QStringLiteral("m_TalkSplitter"));
    QTRY_VERIFY(talks->isVisible());
    // A collapsed pane has size 0, which is what restoring sizes taken from a page never laid out
    // could lead to.
    for (int size : talks->sizes())
        QVERIFY2(size > 0,
                 qPrintable(
                     QStringLiteral("talk splitter sizes %1, %2").arg(talks->sizes().at(0)).arg(talks->sizes().at(1))));
}

void TestDesktop::dragEnter_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text"); // plain text besides the URLs
    QTest::addColumn<bool>("accepted");

    // Paths relative to the test's directory, which holds conf.db, notes.csv and the directory sub/.
    QTest::newRow("database") << QList<QUrl>{QUrl("conf.db")} << QString() << true;
    QTest::newRow("any single file") << QList<QUrl>{QUrl("notes.csv")} << QString() << true;
    QTest::newRow("two files") << QList<QUrl>{QUrl("conf.db"), QUrl("notes.csv")} << QString() << false;
    QTest::newRow("directory") << QList<QUrl>{QUrl("sub")} << QString() << false;
    QTest::newRow("missing file") << QList<QUrl>{QUrl("missing.db")} << QString() << false;
    // Has a scheme, so dragEnter() passes it on unchanged; the other URLs become local files in
    // the test's directory.
    QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/conf.db")} << QString() << false;
    QTest::newRow("text only") << QList<QUrl>{} << QStringLiteral("/tmp/conf.db") << false;
}

void TestDesktop::dragEnter()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    WriteDB(Path("conf.db"), "Dropped");
    WriteFile(Path("notes.csv"), "a,b\n");
    QVERIFY(QDir(m_pDir->path()).mkdir(QStringLiteral("sub")));
    QList<QUrl> absolute;
    for (const QUrl& url : urls)
        absolute << (url.isRelative() ? QUrl::fromLocalFile(m_pDir->filePath(url.path())) : url);
    QMimeData mime;
    // Set only when there are URLs, so the text row carries no URL format at all, not even an
    // empty one.
    if (!absolute.isEmpty())
        mime.setUrls(absolute);
    if (!text.isEmpty())
        mime.setText(text);

    QVERIFY(Window().acceptDrops());
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Copy is required although a move is offered too: after a move the source might delete the
    // file.
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
    // Ends the drag, so the window is not left waiting for a drop.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&Window(), &leave);
}

void TestDesktop::dropOpensAfterSaveQuestion()
{
    const QString path = Path("dropped.db");
    WriteDB(path, "Dropped");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});

    // The user drags with Shift, which proposes a move; the drop takes a copy, so the source never deletes the file.
    QCOMPARE(QDropEvent(QPointF(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier)
                 .proposedAction(),
             Qt::MoveAction);
    EditName(QStringLiteral("Unsaved"));
    m_pPrompts->AnswerMessage(QMessageBox::Cancel);
    QCOMPARE(Drop(mime, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier), Qt::CopyAction);
    QVERIFY(QFileInfo::exists(path));
    QTRY_COMPARE(m_pPrompts->Asked().size(), size_t(1));
    QCOMPARE(m_pPrompts->Asked().at(0).informativeText,
             QStringLiteral("Do you want to save your changes before opening another database?"));
    QCOMPARE(DB().m_Name, std::string("Unsaved"));

    m_pPrompts->AnswerMessage(QMessageBox::Discard);
    // No copy is offered this time, so the window falls back to a link, which leaves the file in
    // place as well.
    QCOMPARE(Drop(mime, Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier), Qt::LinkAction);
    QTRY_COMPARE(DB().m_Name, std::string("Dropped"));
    // Counts both questions of this test, the cancelled one and the discarded one.
    QCOMPARE(m_pPrompts->Asked().size(), size_t(2));
    QCOMPARE(Window().GetFileName(), path);
    QVERIFY(!Window().isWindowModified());
    QCOMPARE(RecentFiles::List(), QStringList{Canonical(path)});

    // A drag that offers neither copy nor link is refused and opens nothing.
    QCOMPARE(Drop(mime, Qt::MoveAction, Qt::NoModifier), Qt::IgnoreAction);
    // Gives the event loop time in which an opening put off until after the drop would take place.
    QTest::qWait(20);
    QCOMPARE(m_pPrompts->Asked().size(), size_t(2));
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
