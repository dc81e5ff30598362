// Undo and redo in the main window, driven as a user does: typing, list buttons, an import and cleanup, each undone
// and redone and the database compared byte for byte with the record saved before and after. Also the typing runs,
// the byte budget, the modified marker at the saved state, the current tab and entries, the keys and buttons, the
// names of the steps, the entry undo and redo show again, and series of small changes without text focus.

#include "ConferenceDB.h"
#include "ElemListDriver.h"
#include "ImportDialogDriver.h"
#include "MainWindow.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "UndoHistory.h"
#include "UserInput.h"

#include "TestFiles.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

#include <functional>
#include <sstream>

namespace {

QString CsvFixture(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/csv/") + QLatin1String(name);
}

// The record the database's file would receive, written by the model's own file writer.
std::string Saved(const ConferenceDB& db)
{
    std::ostringstream os;
    db.Serialize(os);
    return os.str();
}

// Two affiliations, A referenced by a person and B loose, a loose building, and three people.
std::string FixtureText()
{
    ConferenceDB db;
    db.m_Name = "Fixture";
    Affiliation a("A", "Old Street");
    db.m_Affiliations.AddEntry(a);
    Affiliation b("B", "");
    db.m_Affiliations.AddEntry(b);
    for (const char* last : {"Adams", "Baker", "Clark"}) {
        SciPerson p("First", "", last, "", "", "", "", {a.GetIndex()});
        db.m_People.AddEntry(p);
    }
    Building shed("Shed", {1.0, 2.0});
    db.m_Buildings.AddEntry(shed);
    PaperSession morning("Morning", 540, 600);
    db.m_Sessions.AddEntry(morning);
    std::string s;
    db.Serialize(s);
    return s;
}

enum class Action { Typing, Add, Delete, DeleteReplace, CsvImport, Cleanup };
// Small changes made without typing into a text field, or typed while the window is not the active one.
enum class Series { TimeArrowClicks, TimeWheel, CheckBoxClicks, ComboKeys, KeysIntoInactiveWindow, Drag };

// A view that changes the database while the mouse is dragged over it, as a day's grid moves a session.
class DragPad final : public QWidget
{
public:
    DragPad(QWidget* parent, std::function<void()> change) : QWidget(parent), m_Change(std::move(change)) {}

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_Change();
    }

private:
    std::function<void()> m_Change;
};

} // namespace

class TestUndoHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsAndKeys();
    void eachActionIsOneStep_data();
    void eachActionIsOneStep();
    void unannouncedChangeIsAStepOfItsOwn();
    void stepThatDoesNotLoadIsReported();
    void typingRuns();
    void typingBackToTheStartLeavesNoStep();
    void budgetDropsOldestSteps();
    void modifiedMarkerFollowsSavedState();
    void newHistoryOnNewOpenAndDemo();
    void currentTabAndEntriesKept();
    void stepsAreNamed_data();
    void stepsAreNamed();
    void undoAndRedoShowTheirEntry();
    void seriesIsOneStepPerPause_data();
    void seriesIsOneStepPerPause();

private:
    ConferenceDB& DB() { return *m_pWindow->GetDB(); }
    UndoHistory& History() { return m_pWindow->History(); }
    QPushButton* Button(const char* name) { return m_pWindow->findChild<QPushButton*>(QString::fromLatin1(name)); }
    void Click(const char* name);
    QLineEdit* Edit(const char* name) { return m_pWindow->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Clicks into the field (which ends any typing run elsewhere) and types at its end.
    void TypeInto(const char* field, const QString& text);
    void ShowTab(const char* page);
    ElemListDriver List(const char* name) { return ElemListDriver(m_pWindow.get(), name); }
    void OpenFixture();
    void Perform(Action action);

    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_Path;
};

void TestUndoHistory::init()
{
    m_pPrompts = std::make_unique<ScriptedPrompts>();
    m_pWindow = std::make_unique<MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    m_Path = m_pDir->filePath(QStringLiteral("fixture.db"));
}

void TestUndoHistory::cleanup()
{
    if (m_pWindow)
        m_pWindow->SetModifyState(false);
    m_pWindow.reset();
    m_pPrompts.reset();
    m_pDir.reset();
}

void TestUndoHistory::Click(const char* name)
{
    QPushButton* b = Button(name);
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestUndoHistory::TypeInto(const char* field, const QString& text)
{
    QLineEdit* e = Edit(field);
    QVERIFY2(e && e->isVisible(), field);
    // A dialog that was up (an import's) leaves the window inactive until the window system activates it again.
    if (!m_pWindow->isActiveWindow()) {
        m_pWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    }
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2));
    QVERIFY(e->hasFocus());
    e->end(false);
    TypeText(e, text);
}

void TestUndoHistory::ShowTab(const char* page)
{
    auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    QWidget* w = tabs->findChild<QWidget*>(QString::fromLatin1(page));
    QVERIFY2(w, page);
    // Through the tab bar, as a user does.
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(w)).center());
    QCOMPARE(tabs->currentWidget(), w);
}

void TestUndoHistory::OpenFixture()
{
    WriteFile(m_Path, FixtureText());
    m_pPrompts->AnswerOpenFile(m_Path);
    Click("m_OpenButton");
    QCOMPARE(m_pWindow->GetFileName(), m_Path);
    QVERIFY(!History().CanUndo());
}

void TestUndoHistory::Perform(Action action)
{
    switch (action) {
    case Action::Typing:
        ShowTab("m_tabGeneral");
        TypeInto("m_ConfNameEdit", QStringLiteral(" über alles"));
        break;
    case Action::Add:
        ShowTab("m_tabAffiliations");
        List("m_AffList").Click(ElemListDriver::Add);
        break;
    case Action::Delete: {
        ShowTab("m_tabAffiliations");
        ElemListDriver list = List("m_AffList");
        list.Select(QStringLiteral("B"));
        list.Click(ElemListDriver::Delete);
        break;
    }
    case Action::DeleteReplace: {
        ShowTab("m_tabAffiliations");
        ElemListDriver list = List("m_AffList");
        list.Select(QStringLiteral("A - Old Street"));
        m_pPrompts->AnswerMessage(QStringLiteral("Replace"));
        m_pPrompts->AnswerItem(QStringLiteral("B"));
        list.Click(ElemListDriver::Delete);
        break;
    }
    case Action::CsvImport:
        ShowTab("m_tabAffiliations");
        m_pPrompts->AnswerOpenFile(CsvFixture("affiliations.csv"));
        m_pPrompts->AnswerDialog(MapAndAccept({1, 2}, 1));
        QTest::mouseClick(m_pWindow->findChild<QPushButton*>(QStringLiteral("m_AffImportButton")), Qt::LeftButton);
        break;
    case Action::Cleanup:
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        Click("m_CleanupButton");
        break;
    }
    QVERIFY(m_pPrompts->AllAnswered());
}

void TestUndoHistory::buttonsAndKeys()
{
    QPushButton* undo = Button("m_UndoButton");
    QPushButton* redo = Button("m_RedoButton");
    QVERIFY(undo && redo);
    auto* row = m_pWindow->findChild<QHBoxLayout*>(QStringLiteral("ButtonLayout"));
    QVERIFY(row->indexOf(undo) >= 0 && row->indexOf(redo) == row->indexOf(undo) + 1);
    QCOMPARE(undo->text(), QStringLiteral("Undo"));
    QCOMPARE(redo->text(), QStringLiteral("Redo"));
    QCOMPARE(undo->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
    QCOMPARE(redo->toolTip(), QStringLiteral("Redo (Ctrl+Shift+Z)"));
    // The window keeps its size with the two buttons in the row.
    QCOMPARE(m_pWindow->size(), QSize(900, 600));
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());

    const std::string start = Saved(DB());
    TypeInto("m_ConfNameEdit", QStringLiteral("Z"));
    const std::string typed = Saved(DB());
    QVERIFY(typed != start);
    QVERIFY(undo->isEnabled() && !redo->isEnabled());

    // Ctrl+Z in the field undoes the database (and so the field), not only the field's own text.
    QVERIFY(Edit("m_ConfNameEdit")->hasFocus());
    QTest::keyClick(Edit("m_ConfNameEdit"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Saved(DB()), start);
    QCOMPARE(Edit("m_ConfNameEdit")->text(), QStringLiteral("Unnamed Conference"));
    QVERIFY(!undo->isEnabled() && redo->isEnabled());
    QTest::keyClick(Edit("m_ConfNameEdit"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Saved(DB()), typed);
    QCOMPARE(Edit("m_ConfNameEdit")->text(), QStringLiteral("Z"));

    // Outside a text field the window's shortcuts do it; Ctrl+Y redoes too.
    ShowTab("m_tabAffiliations");
    QWidget* rows = List("m_AffList").Widget();
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Saved(DB()), start);
    QTest::keyClick(rows, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Saved(DB()), typed);
    QVERIFY(undo->isEnabled() && !redo->isEnabled());
}

void TestUndoHistory::eachActionIsOneStep_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("typing") << Action::Typing;
    QTest::newRow("add") << Action::Add;
    QTest::newRow("delete") << Action::Delete;
    QTest::newRow("delete with replace") << Action::DeleteReplace;
    QTest::newRow("csv import") << Action::CsvImport;
    QTest::newRow("cleanup") << Action::Cleanup;
}

void TestUndoHistory::eachActionIsOneStep()
{
    QFETCH(Action, action);
    OpenFixture();
    const std::string before = Saved(DB());
    Perform(action);
    const std::string after = Saved(DB());
    QVERIFY(after != before);

    Click("m_UndoButton");
    QCOMPARE(Saved(DB()), before);
    QVERIFY(DB().Validate());
    // One step: nothing is left to undo.
    QVERIFY(!Button("m_UndoButton")->isEnabled());
    QVERIFY(!m_pWindow->isWindowModified());

    Click("m_RedoButton");
    QCOMPARE(Saved(DB()), after);
    QVERIFY(!Button("m_RedoButton")->isEnabled());
    QVERIFY(m_pWindow->isWindowModified());
    QCOMPARE(m_pWindow->GetFileName(), m_Path);

    // The restored database is fully usable: a further action on it is again one step.
    Perform(Action::Typing);
    Click("m_UndoButton");
    QCOMPARE(Saved(DB()), after);
}

void TestUndoHistory::unannouncedChangeIsAStepOfItsOwn()
{
    OpenFixture();
    const std::string before = Saved(DB());
    TypeInto("m_ConfNameEdit", QStringLiteral("x"));
    const std::string typed = Saved(DB());
    History().EndStep();
    // A change made without telling the window: undo takes back that change alone, not the typing with it.
    DB().m_ShortName = "Quiet";
    const std::string quiet = Saved(DB());
    Click("m_UndoButton");
    QCOMPARE(Saved(DB()), typed);
    Click("m_UndoButton");
    QCOMPARE(Saved(DB()), before);
    Click("m_RedoButton");
    Click("m_RedoButton");
    QCOMPARE(Saved(DB()), quiet);
}

void TestUndoHistory::stepThatDoesNotLoadIsReported()
{
    OpenFixture();
    // A state with a broken reference becomes a step; its bytes cannot be read back as a database.
    DB().m_People.Entries().front()->m_Affiliations.push_back(9999);
    m_pWindow->Context().conferenceDataChanged();
    History().EndStep();
    DB().m_People.Entries().front()->m_Affiliations.pop_back();
    m_pWindow->Context().conferenceDataChanged();
    History().EndStep();
    QVERIFY(History().CanUndo());
    const std::string now = Saved(DB());
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_UndoButton");
    QCOMPARE(m_pPrompts->Asked().size(), size_t(2));
    const PromptRecord& told = m_pPrompts->Asked().back();
    QCOMPARE(told.icon, QMessageBox::Warning);
    QCOMPARE(told.title, QStringLiteral("Undo"));
    QVERIFY2(told.text.startsWith(QStringLiteral("This step could not be restored")), qPrintable(told.text));
    QCOMPARE(Saved(DB()), now);
}

void TestUndoHistory::typingRuns()
{
    OpenFixture();
    const std::string s0 = Saved(DB());
    TypeInto("m_ConfNameEdit", QStringLiteral("ab"));
    const std::string sAb = Saved(DB());
    TypeInto("m_ConfNameEdit", QStringLiteral("c")); // a click into the same field ends the run as well
    const std::string s1 = Saved(DB());
    TypeInto("m_ShortNameEdit", QStringLiteral("de"));
    const std::string s2 = Saved(DB());
    // A pause ends the run although the field keeps the focus.
    QTRY_VERIFY_WITH_TIMEOUT(!History().IsStepOpen(), UndoHistory::kTypingPauseMs * 3);
    TypeText(Edit("m_ShortNameEdit"), QStringLiteral("f"));
    const std::string s3 = Saved(DB());
    // A button right after typing is a step of its own.
    ShowTab("m_tabAffiliations");
    List("m_AffList").Click(ElemListDriver::Add);
    const std::string s4 = Saved(DB());
    // The new entry's name is typed at once (the tab puts the focus there): again a step of its own.
    QVERIFY(Edit("m_AffNameEdit")->hasFocus());
    TypeText(Edit("m_AffNameEdit"), QStringLiteral("Lab"));
    const std::string s5 = Saved(DB());
    QCOMPARE(Edit("m_AffNameEdit")->text(), QStringLiteral("Lab"));

    QCOMPARE(History().UndoCount(), size_t(6));
    const std::vector<std::string> states{s0, sAb, s1, s2, s3, s4, s5};
    for (size_t i = states.size() - 1; i-- > 0;) {
        Click("m_UndoButton");
        QCOMPARE(Saved(DB()), states[i]);
    }
    QVERIFY(!Button("m_UndoButton")->isEnabled());
    for (size_t i = 1; i < states.size(); ++i) {
        Click("m_RedoButton");
        QCOMPARE(Saved(DB()), states[i]);
    }
    // A change after undoing drops what could have been redone.
    Click("m_UndoButton");
    Click("m_UndoButton");
    ShowTab("m_tabGeneral");
    TypeInto("m_ConfNameEdit", QStringLiteral("g"));
    QVERIFY(!Button("m_RedoButton")->isEnabled());
    Click("m_UndoButton");
    QCOMPARE(Saved(DB()), s3);
}

void TestUndoHistory::typingBackToTheStartLeavesNoStep()
{
    OpenFixture();
    const std::string before = Saved(DB());
    TypeInto("m_ConfNameEdit", QStringLiteral("x"));
    QVERIFY(m_pWindow->isWindowModified());
    QTest::keyClick(Edit("m_ConfNameEdit"), Qt::Key_Backspace);
    QCOMPARE(Saved(DB()), before);
    History().EndStep();
    QVERIFY(!History().CanUndo());
    QVERIFY(!Button("m_UndoButton")->isEnabled());
}

void TestUndoHistory::budgetDropsOldestSteps()
{
    OpenFixture();
    std::vector<std::string> states{Saved(DB())};
    ShowTab("m_tabAffiliations");
    std::vector<size_t> sizes;
    for (int i = 0; i < 5; ++i) {
        const size_t held = History().StoredBytes();
        List("m_AffList").Click(ElemListDriver::Add);
        History().EndStep();
        states.push_back(Saved(DB()));
        sizes.push_back(History().StoredBytes() - held);
        QVERIFY(sizes.back() > 0);
    }
    QCOMPARE(History().UndoCount(), size_t(5));

    // Exactly the three newest steps fit.
    History().SetBudget(sizes[2] + sizes[3] + sizes[4]);
    QCOMPARE(History().UndoCount(), size_t(3));
    QVERIFY(History().StoredBytes() <= History().Budget());
    // A new step pushes out the oldest again.
    History().SetBudget(sizes[3] + sizes[4] + sizes[4]);
    List("m_AffList").Click(ElemListDriver::Add);
    History().EndStep();
    QCOMPARE(History().UndoCount(), size_t(3));
    for (size_t i = 5; i >= 3; --i) {
        Click("m_UndoButton");
        QCOMPARE(Saved(DB()), states[i]);
    }
    QVERIFY(!Button("m_UndoButton")->isEnabled());
    QCOMPARE(UndoHistory::kDefaultBudget, size_t(256) << 20);
}

void TestUndoHistory::modifiedMarkerFollowsSavedState()
{
    OpenFixture();
    TypeInto("m_ConfNameEdit", QStringLiteral("1"));
    QVERIFY(m_pWindow->isWindowModified());
    Click("m_UndoButton");
    QVERIFY(!m_pWindow->isWindowModified());
    Click("m_RedoButton");
    QVERIFY(m_pWindow->isWindowModified());

    // Saving moves the saved state; the file is the state the marker now refers to.
    TypeInto("m_ConfNameEdit", QStringLiteral("2"));
    Click("m_SaveButton");
    QVERIFY(!m_pWindow->isWindowModified());
    QCOMPARE(ReadFile(m_Path), Saved(DB()));
    Click("m_UndoButton");
    QVERIFY(m_pWindow->isWindowModified());
    Click("m_UndoButton");
    QVERIFY(m_pWindow->isWindowModified());
    Click("m_RedoButton");
    Click("m_RedoButton");
    QVERIFY(!m_pWindow->isWindowModified());
    QCOMPARE(ReadFile(m_Path), Saved(DB()));

    // An undo back to the saved state answers the save question with "unmodified": no question.
    TypeInto("m_ConfNameEdit", QStringLiteral("3"));
    Click("m_UndoButton");
    Click("m_NewButton");
    QVERIFY(m_pPrompts->MessageTexts().isEmpty());
}

void TestUndoHistory::newHistoryOnNewOpenAndDemo()
{
    TypeInto("m_ConfNameEdit", QStringLiteral("x"));
    QVERIFY(Button("m_UndoButton")->isEnabled());
    m_pPrompts->AnswerMessage(QMessageBox::Discard);
    Click("m_GenDemoButton");
    QVERIFY(!Button("m_UndoButton")->isEnabled() && !Button("m_RedoButton")->isEnabled());
    // The demo was never saved: no undo makes it unmodified.
    TypeInto("m_ConfNameEdit", QStringLiteral("x"));
    Click("m_UndoButton");
    QVERIFY(m_pWindow->isWindowModified());

    m_pPrompts->AnswerMessage(QMessageBox::Discard);
    Click("m_NewButton");
    QVERIFY(!Button("m_UndoButton")->isEnabled());
    QVERIFY(!Button("m_RedoButton")->isEnabled());

    TypeInto("m_ConfNameEdit", QStringLiteral("x"));
    Click("m_UndoButton");
    QVERIFY(Button("m_RedoButton")->isEnabled());
    OpenFixture(); // unmodified after the undo: no question
    QVERIFY(!Button("m_UndoButton")->isEnabled() && !Button("m_RedoButton")->isEnabled());
}

void TestUndoHistory::currentTabAndEntriesKept()
{
    OpenFixture();
    ShowTab("m_tabPeople");
    const index_t baker = DB().m_People.Entries().at(1)->GetIndex();
    List("m_PeopleList").SelectIndex(baker);
    const QString bakerRow = List("m_PeopleList").Current();
    QVERIFY(bakerRow.contains(QStringLiteral("Baker")));

    ShowTab("m_tabAffiliations");
    ElemListDriver affs = List("m_AffList");
    affs.Select(QStringLiteral("B"));
    const index_t b = affs.ActiveIndex();
    TypeInto("m_AffNameEdit", QStringLiteral("2"));
    affs.Click(ElemListDriver::Add);
    const index_t added = affs.ActiveIndex();
    QVERIFY(added != b);

    // Undoing the add: the new entry is gone, the list falls back to its first row.
    Click("m_UndoButton");
    auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("m_tabAffiliations"));
    QCOMPARE(affs.Texts(), (QStringList{"A - Old Street", "B2"}));
    QCOMPARE(affs.ActiveIndex(), affs.List()->Rows().front().m_Index);
    // Undoing the typing while B is current keeps B current, with its fields.
    affs.Select(QStringLiteral("B2"));
    Click("m_UndoButton");
    QCOMPARE(affs.Current(), QStringLiteral("B"));
    QCOMPARE(affs.ActiveIndex(), b);
    QCOMPARE(Edit("m_AffNameEdit")->text(), QStringLiteral("B"));
    // The hidden People tab keeps its current person too.
    ShowTab("m_tabPeople");
    QCOMPARE(List("m_PeopleList").ActiveIndex(), baker);
    QCOMPARE(List("m_PeopleList").Current(), bakerRow);

    // A day giving up a track makes the Tracks tab's first row current; undoing it keeps the current track.
    ShowTab("m_tabTracks");
    ElemListDriver tracks = List("m_TrackList");
    tracks.Click(ElemListDriver::Add);
    tracks.Click(ElemListDriver::Add);
    const index_t second = tracks.ActiveIndex();
    ShowTab("m_tabDays");
    List("m_DayList").Click(ElemListDriver::Add);
    m_pPrompts->AnswerItem(QStringLiteral("New (ID=%1)").arg(second));
    List("m_DayTrackList").Click(ElemListDriver::Add);
    QVERIFY(m_pPrompts->AllAnswered());
    List("m_DayTrackList").Select(QStringLiteral("New: no sessions in this track"));
    List("m_DayTrackList").Click(ElemListDriver::Delete);
    QVERIFY(tracks.ActiveIndex() != second);
    tracks.SelectIndex(second);
    Click("m_UndoButton");
    QCOMPARE(DB().m_Days.Entries().at(0)->m_Tracks, std::vector<index_t>{second});
    QCOMPARE(tracks.ActiveIndex(), second);
}

void TestUndoHistory::stepsAreNamed_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("name");
    QTest::newRow("typing") << Action::Typing << "change of name of the conference";
    QTest::newRow("add") << Action::Add << "addition of affiliation 'New'";
    QTest::newRow("delete") << Action::Delete << "deletion of affiliation 'B'";
    // Six rows, one a duplicate of another.
    QTest::newRow("csv import") << Action::CsvImport << "import of 5 affiliations";
    QTest::newRow("cleanup") << Action::Cleanup << "Cleanup";
}

// The Undo and Redo tool tips say what they would take back or do again.
void TestUndoHistory::stepsAreNamed()
{
    QFETCH(Action, action);
    QFETCH(QString, name);
    OpenFixture();
    Perform(action);
    // An action's step ends before the user can reach the button (at the next input or when the loop idles).
    History().EndStep();
    QCOMPARE(Button("m_UndoButton")->toolTip(), "Undo " + name);
    QCOMPARE(Button("m_RedoButton")->toolTip(), QStringLiteral("Redo (Ctrl+Shift+Z)"));
    Click("m_UndoButton");
    QCOMPARE(Button("m_UndoButton")->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
    QCOMPARE(Button("m_RedoButton")->toolTip(), "Redo " + name);
    Click("m_RedoButton");
    QCOMPARE(Button("m_UndoButton")->toolTip(), "Undo " + name);
}

void TestUndoHistory::undoAndRedoShowTheirEntry()
{
    OpenFixture();
    auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
    ShowTab("m_tabAffiliations");
    ElemListDriver affs = List("m_AffList");

    // Undoing a deletion shows the entry that comes back, not the first row the list fell back to.
    affs.Select(QStringLiteral("B"));
    const index_t b = affs.ActiveIndex();
    affs.Click(ElemListDriver::Delete);
    QVERIFY(affs.ActiveIndex() != b);
    Click("m_UndoButton");
    QCOMPARE(affs.ActiveIndex(), b);
    QCOMPARE(Edit("m_AffNameEdit")->text(), QStringLiteral("B"));

    // Redoing an addition shows the added entry again although another row was current.
    affs.Click(ElemListDriver::Add);
    const index_t added = affs.ActiveIndex();
    Click("m_UndoButton");
    affs.Select(QStringLiteral("B"));
    Click("m_RedoButton");
    QCOMPARE(affs.ActiveIndex(), added);
    QCOMPARE(affs.Current(), QStringLiteral("New - New"));

    // Undo from another tab goes back to where the step was made: the person whose name was typed.
    ShowTab("m_tabPeople");
    const index_t baker = DB().m_People.Entries().at(1)->GetIndex();
    List("m_PeopleList").SelectIndex(baker);
    TypeInto("m_PeopleLastnameEdit", QStringLiteral("s"));
    ShowTab("m_tabGeneral");
    Click("m_UndoButton");
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("m_tabPeople"));
    QCOMPARE(List("m_PeopleList").ActiveIndex(), baker);
    QCOMPARE(Edit("m_PeopleLastnameEdit")->text(), QStringLiteral("Baker"));
}

void TestUndoHistory::seriesIsOneStepPerPause_data()
{
    QTest::addColumn<Series>("series");
    QTest::addColumn<QString>("name");
    // Once the step has ended it names the entry; the tabs that still write directly name the control until then.
    QTest::addColumn<QString>("ended");
    QTest::addColumn<int>("comparisons");
    const QString session = QStringLiteral("of session '");
    QTest::newRow("20 clicks on a time's arrow")
        << Series::TimeArrowClicks << "change of Start" << "change of start " + session << 1;
    QTest::newRow("wheel on a time") << Series::TimeWheel << "change of Start" << "change of start " + session << 1;
    QTest::newRow("check box clicks") << Series::CheckBoxClicks << "change of session mails of the conference"
                                      << "change of session mails of the conference" << 0;
    QTest::newRow("combo box keys") << Series::ComboKeys << "change of Chair" << "change of chair " + session << 1;
    QTest::newRow("keys into an inactive window") << Series::KeysIntoInactiveWindow
                                                  << "change of name of the conference"
                                                  << "change of name of the conference" << 0;
    QTest::newRow("drag over a view") << Series::Drag << "drag in General" << "change of short name of the conference"
                                      << 1;
}

// A series of small changes costs no comparison of the whole database while it goes on, and at most one when the
// user pauses (none where the tab hands over its changes as batches); it is one step.
void TestUndoHistory::seriesIsOneStepPerPause()
{
    QFETCH(Series, series);
    QFETCH(QString, name);
    QFETCH(QString, ended);
    QFETCH(int, comparisons);
    OpenFixture();
    const std::string before = Saved(DB());
    const bool sessions = series != Series::CheckBoxClicks && series != Series::KeysIntoInactiveWindow;
    ShowTab(sessions ? "m_tabSessions" : "m_tabGeneral");
    auto* time = m_pWindow->findChild<QTimeEdit*>(QStringLiteral("m_SessionStartTimeEdit"));
    auto* chair = m_pWindow->findChild<QComboBox*>(QStringLiteral("m_SessionChairComboBox"));
    auto* mails = m_pWindow->findChild<QCheckBox*>(QStringLiteral("m_SupportsSessionMails"));
    QVERIFY(time && chair && mails);
    DragPad pad(m_pWindow->findChild<QWidget*>(QStringLiteral("m_tabGeneral")), [this] {
        DB().m_ShortName += "-";
        m_pWindow->Context().conferenceDataChanged();
    });
    pad.setGeometry(0, 300, 200, 100);
    pad.setVisible(series == Series::Drag);
    QWidget other;
    if (series == Series::KeysIntoInactiveWindow) {
        Edit("m_ConfNameEdit")->setFocus();
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!m_pWindow->isActiveWindow());
    }
    History().EndStep();
    const size_t snapshots = History().SnapshotCount();
    const size_t steps = History().UndoCount();

    auto step = [&](int i) {
        switch (series) {
        case Series::TimeArrowClicks: {
            QStyleOptionSpinBox opt;
            opt.initFrom(time);
            opt.subControls = QStyle::SC_All;
            opt.frame = true;
            const QRect up = time->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, time);
            QTest::mouseClick(time, Qt::LeftButton, {}, up.center());
            break;
        }
        case Series::TimeWheel: {
            const QPointF at(time->width() / 2.0, time->height() / 2.0);
            QWheelEvent wheel(at, time->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(time, &wheel);
            break;
        }
        case Series::CheckBoxClicks:
            // On the box, which is what toggles; the row is wider than its text.
            QTest::mouseClick(mails, Qt::LeftButton, {}, QPoint(8, mails->height() / 2));
            break;
        case Series::ComboKeys:
            if (i == 0)
                chair->setFocus();
            QTest::keyClick(chair, Qt::Key_Up);
            break;
        case Series::KeysIntoInactiveWindow:
            QTest::keyClick(Edit("m_ConfNameEdit"), static_cast<char>('a' + i % 26));
            break;
        case Series::Drag:
            if (i == 0)
                QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(10, 50));
            QTest::mouseMove(&pad, QPoint(10 + 5 * i, 50));
            break;
        }
    };
    const int count = series == Series::CheckBoxClicks || series == Series::ComboKeys ? 3 : 20;
    for (int i = 0; i < count; ++i) {
        step(i);
        // The event loop idles between the user's clicks, as it does for a real user.
        QApplication::processEvents();
        QVERIFY(History().IsStepOpen());
    }
    if (series == Series::Drag)
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(200, 50));
    QVERIFY(Saved(DB()) != before);
    QCOMPARE(History().SnapshotCount(), snapshots);
    QCOMPARE(Button("m_UndoButton")->toolTip(), "Undo " + name);
    QTRY_VERIFY_WITH_TIMEOUT(!History().IsStepOpen(), UndoHistory::kTypingPauseMs * 3);
    QCOMPARE(History().SnapshotCount(), snapshots + size_t(comparisons));
    QCOMPARE(History().UndoCount(), steps + 1);
    QVERIFY2(Button("m_UndoButton")->toolTip().startsWith("Undo " + ended), qPrintable(Button("m_UndoButton")->toolTip()));
    History().Undo();
    QCOMPARE(Saved(DB()), before);
}

QTEST_MAIN(TestUndoHistory)
#include "tst_undohistory.moc"
