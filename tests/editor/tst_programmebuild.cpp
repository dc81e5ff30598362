// "Build programme ..." on the Schedule tab, through the real widgets: the dialog (with the remembered minutes per
// talk), the build off the GUI thread, the summary, the sessions marked on the grid, one undo step; a day with
// two tracks asks which takes the new sessions; Cancel on the progress bar changes nothing.

#include "ConferenceDB.h"
#include "EditorSettings.h"
#include "MainWindow.h"
#include "ScriptedPrompts.h"
#include "UndoHistory.h"
#include "model/ProgrammeConference.h"
#include "schedule/ProgrammeBuilder.h"
#include "schedule/ScheduleView.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char* kTopics[2][3] = {
    {"Haptic Feedback for Touch Input", "Touch Input with Haptic Gloves", "Haptic Vibration and Touch Input"},
    {"Password Privacy in Browsers", "Browser Tracking and Privacy", "Privacy of Password Managers"}};

// Day 1 March 2027 with two parallel paper sessions 09:00-10:00, one untitled, one "New", in rooms R1 and R2, and
// six paper talks of two topics in no session; with `twoTracks` a second day with tracks "Track A" and "Track B".
class BuildWindow final : public MainWindow
{
public:
    bool twoTracks = false;
    int talks = 6;

protected:
    std::unique_ptr<ConferenceDB> CreateDemoDB() override
    {
        ProgrammeConference c;
        c.Day("D1", 1);
        const index_t r1 = c.Room("R1"), r2 = c.Room("R2");
        c.db.m_Sessions.GetEntryByIndex(c.Session("S1", "D1", 540, 600, "", ""))->m_Rooms = {r1};
        c.db.m_Sessions.GetEntryByIndex(c.Session("S2", "D1", 540, 600, "", "New"))->m_Rooms = {r2};
        if (twoTracks) {
            c.Day("D2", 2);
            Track b("Track B");
            c.db.m_Days.GetEntryByIndex(c.days.at("D2"))->m_Tracks.push_back(c.db.m_Tracks.AddEntry(b));
        }
        for (int t = 0; t < talks; ++t)
            c.Talk("t" + std::to_string(t), kTopics[t % 2][(t / 2) % 3], "A" + std::to_string(t));
        return std::move(c.owner);
    }
};

int Unscheduled(const ConferenceDB* db)
{
    int n = 0;
    for (const Talk* t : db->m_Talks.Entries())
        n += t->FindContainingSession(db) == nullptr;
    return n;
}

} // namespace

class TestProgrammeBuild : public QObject
{
    Q_OBJECT

private slots:
    // Settings of its own: other test programmes running at the same time write the remembered minutes too.
    void initTestCase()
    {
        QVERIFY(m_SettingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_SettingsDir.path());
        QVERIFY(EditorSettings::Store().fileName().startsWith(m_SettingsDir.path()));
    }
    void init()
    {
        EditorSettings::Store().setValue(EditorSettings::Keys::SlotMinutes(), 15);
        m_pPrompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup()
    {
        if (m_pWindow)
            m_pWindow->SetModifyState(false);
        m_pWindow.reset();
        m_pPrompts.reset();
    }

    void buildsMarksAndUndoes()
    {
        Open(false, 6);
        int shownMinutes = 0;
        m_pPrompts->AnswerDialog([&](QDialog& dialog) {
            auto* spin = dialog.findChild<QSpinBox*>("m_BuildMinutesSpin");
            shownMinutes = spin->value();
            spin->selectAll();
            QTest::keyClicks(spin, "20");
            Click(dialog, "Build");
            return dialog.result();
        });
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        QTest::mouseClick(Button("m_BuildProgrammeButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_pPrompts->AllAnswered(), 30000);

        QCOMPARE(shownMinutes, 15); // the remembered setting ...
        QCOMPARE(EditorSettings::Store().value(EditorSettings::Keys::SlotMinutes()).toInt(), 20); // ... kept
        const PromptRecord& summary = m_pPrompts->Asked().back();
        QCOMPARE(summary.title, QString("Programme Built"));
        QVERIFY2(summary.text.startsWith("Placed 6 talks in 2 sessions.\nPerson conflicts: 0 before, 0 after.\n"
                                         "Similarity within sessions: 0.000 before, "),
                 qPrintable(summary.text));
        QVERIFY(summary.text.contains("Sessions created: 0; sessions titled: 2."));

        // One topic per session, titled; both marked on the grid.
        const ConferenceDB* db = m_pWindow->GetDB();
        QCOMPARE(Unscheduled(db), 0);
        for (index_t t = 1; t <= 6; ++t) {
            const Session* s = db->m_Talks.GetEntryByIndex(m_Talks[t - 1])->FindContainingSession(db);
            const Session* first = db->m_Talks.GetEntryByIndex(m_Talks[(t - 1) % 2])->FindContainingSession(db);
            QCOMPARE(s, first);
        }
        const auto& blocks = Layout().blocks;
        QCOMPARE(blocks.size(), size_t(2));
        for (const DayGridBlock& b : blocks) {
            QVERIFY(b.built);
            QVERIFY(b.title != "" && b.title != "New");
            QCOMPARE(b.talks.size(), size_t(3));
        }

        m_pWindow->History().EndStep();
        QCOMPARE(m_pWindow->History().UndoCount(), size_t(1));
        QCOMPARE(Button("m_UndoButton")->toolTip(), QString("Undo programme build"));
        QTest::mouseClick(Button("m_UndoButton"), Qt::LeftButton);
        db = m_pWindow->GetDB();
        QCOMPARE(Unscheduled(db), 6);
        for (const DayGridBlock& b : Layout().blocks) {
            QVERIFY(!b.built); // the marks go with the next change
            QVERIFY(b.talks.empty());
        }
        QCOMPARE(db->m_Sessions.GetEntryByPos(0)->m_Title, std::string());
        QCOMPARE(db->m_Sessions.GetEntryByPos(1)->m_Title, std::string("New"));
    }

    // New sessions from the pattern on a day with two tracks go into the track the organizer picks; the rooms and
    // days start ticked, and a pattern without a room is refused in the dialog.
    void patternAsksForTheTrack()
    {
        Open(true, 12);
        QString firstError;
        int ticked = 0;
        m_pPrompts->AnswerDialog([&](QDialog& dialog) {
            dialog.findChild<QGroupBox*>("m_BuildCreateGroup")->setChecked(true);
            QTest::keyClicks(dialog.findChild<QLineEdit*>("m_BuildTimesEdit"), "11:00-12:00");
            auto* rooms = dialog.findChild<QListWidget*>("m_BuildRoomsList");
            auto* days = dialog.findChild<QListWidget*>("m_BuildDaysList");
            for (QListWidget* list : {rooms, days})
                for (int i = 0; i < list->count(); ++i)
                    ticked += list->item(i)->checkState() == Qt::Checked;
            for (int i = 0; i < rooms->count(); ++i)
                rooms->item(i)->setCheckState(Qt::Unchecked);
            Click(dialog, "Build"); // no room chosen: the dialog says so and stays
            if (dialog.result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            firstError = dialog.findChild<QLabel*>("m_BuildErrorLabel")->text();
            rooms->item(0)->setCheckState(Qt::Checked);
            days->item(0)->setCheckState(Qt::Unchecked);
            Click(dialog, "Build");
            return dialog.result();
        });
        m_pPrompts->AnswerItem("Track B");
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        QTest::mouseClick(Button("m_BuildProgrammeButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_pPrompts->AllAnswered(), 30000);

        QCOMPARE(ticked, 4); // every room and every day, to begin with
        QCOMPARE(firstError, QString("Choose at least one room for the new sessions."));
        const PromptRecord& pick = m_pPrompts->Asked().at(1);
        QCOMPARE(pick.title, QString("Select a Track"));
        QVERIFY2(pick.text.startsWith("Tracks of "), qPrintable(pick.text));
        QCOMPARE(pick.items, QStringList({"Track D2", "Track B"}));
        const ConferenceDB* db = m_pWindow->GetDB();
        QCOMPARE(Unscheduled(db), 0);
        QCOMPARE(db->m_Sessions.GetEntryCount(), size_t(3)); // 8 slots of 15 minutes at 09:00, 4 at 11:00
        const Session* created = db->m_Sessions.GetEntryByPos(2);
        QCOMPARE(created->FindContainingTrack(db)->m_Name, std::string("Track B"));
        QCOMPARE(created->m_Start, 660);
        QVERIFY(m_pPrompts->Asked().back().text.contains("Sessions created: 1;"));
    }

    void cancelChangesNothing()
    {
        Open(false, 6);
        m_pPrompts->AnswerDialog([](QDialog& dialog) {
            Click(dialog, "Build");
            return dialog.result();
        });
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        QTest::mouseClick(Button("m_BuildProgrammeButton"), Qt::LeftButton);
        // The progress bar is up while the build runs; its result is applied only from the event loop, after this.
        auto* progress = m_pWindow->findChild<QProgressDialog*>("m_BuildProgress");
        QVERIFY(progress);
        QVERIFY(progress->isVisible());
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_pPrompts->AllAnswered(), 30000);
        QCOMPARE(m_pPrompts->Asked().back().text, QString("The programme build was cancelled; nothing was changed."));
        QCOMPARE(Unscheduled(m_pWindow->GetDB()), 6);
        QVERIFY(!m_pWindow->isWindowModified());
    }

    void dialogCancelled()
    {
        Open(false, 6);
        m_pPrompts->AnswerDialog([](QDialog& dialog) {
            Click(dialog, "Cancel");
            return dialog.result();
        });
        QTest::mouseClick(Button("m_BuildProgrammeButton"), Qt::LeftButton);
        QVERIFY(!m_pWindow->findChild<QProgressDialog*>("m_BuildProgress"));
        QCOMPARE(Unscheduled(m_pWindow->GetDB()), 6);
        QVERIFY(!m_pWindow->isWindowModified());
    }

private:
    static void Click(QDialog& dialog, const QString& text)
    {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        QFAIL(qPrintable("no button " + text));
    }

    void Open(bool twoTracks, int talks)
    {
        m_pWindow = std::make_unique<BuildWindow>();
        m_pWindow->twoTracks = twoTracks;
        m_pWindow->talks = talks;
        m_pWindow->resize(1200, 900);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QTest::mouseClick(Button("m_GenDemoButton"), Qt::LeftButton);
        auto* tabs = m_pWindow->findChild<QTabWidget*>(QStringLiteral("m_TabWidget"));
        tabs->setCurrentWidget(m_pWindow->findChild<QWidget*>(QStringLiteral("m_tabSchedule")));
        QCoreApplication::processEvents();
        m_pWindow->SetModifyState(false);
        m_pWindow->History().Reset(true);
        m_Talks.clear();
        for (const Talk* t : m_pWindow->GetDB()->m_Talks.Entries())
            m_Talks.push_back(t->GetIndex());
    }

    QPushButton* Button(const char* name) { return m_pWindow->findChild<QPushButton*>(QString::fromLatin1(name)); }
    const DayGridLayout& Layout()
    {
        return m_pWindow->findChild<ScheduleView*>(QStringLiteral("m_ScheduleView"))->Scene()->Layout();
    }

    QTemporaryDir m_SettingsDir;
    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<BuildWindow> m_pWindow;
    std::vector<index_t> m_Talks;
};

QTEST_MAIN(TestProgrammeBuild)
#include "tst_programmebuild.moc"
