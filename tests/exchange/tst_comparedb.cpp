// "Compare with ..." and the change list in Deploy's confirmation, as a user meets them: the texts of the boxes,
// the change log file, and a cancel that deploys nothing.

#include "ConferenceDB.h"
#include "MainWindow.h"
#include "ScriptedPrompts.h"
#include "server/DeployFixture.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace deployfixture;

// Drives a real MainWindow through button clicks while scripted answers stand in for the user at
// file dialogs and message boxes. init() gives each test its own temporary directory, with a
// conference database already open and an empty server folder. A test queues its answers first,
// then clicks, then checks the recorded prompts and the bytes on disk. The expected texts are
// exact, so a change in the wording of a box or log has to be made here too.
class TestCompareDB : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function, so neither test sees the other's files or
    // prompts. Opening conf.db here also leaves the first record in Asked(), which counts for
    // later indexes.
    void init()
    {
        m_pDir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_pDir->path()).mkpath("server"));
        QVERIFY(WriteBytes(Path("ground.jpg"), NoiseBytes(3000, 1)));
        QVERIFY(WriteConference(Path("conf.db"), "Orrery Symposium 2011", {"ground.jpg"}));
        m_pPrompts = std::make_unique<ScriptedPrompts>();
        m_pWindow = std::make_unique<MainWindow>();
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        m_pPrompts->AnswerOpenFile(Path("conf.db"));
        Click("m_OpenButton");
    }

    // The window goes first, while the prompts and the files it used still exist. Resetting the
    // QTemporaryDir last deletes the directory with its contents.
    void cleanup()
    {
        m_pWindow.reset();
        m_pPrompts.reset(); // fails the test if an answer was not used
        m_pDir.reset();
    }

    void compareWith()
    {
        // other.db plays the older side. The changes run from it to the open database, so the
        // institute added only here is reported as removed, and the name reads 'Old hall' → 'Main
        // hall'.
        QVERIFY(Rewrite("other.db", [](ConferenceDB& db) {
            db.m_Buildings.GetEntryByPos(0)->m_Name = "Old hall";
            Affiliation a("Gone Institute", "");
            db.m_Affiliations.AddEntry(a);
        }));
        m_pPrompts->AnswerOpenFile(Path("other.db"));
        m_pPrompts->AnswerMessage(QStringLiteral("Save Change List..."));
        m_pPrompts->AnswerSaveFile(Path("changes.txt"));
        Click("m_CompareButton");
        // Index 2, since 0 is the open dialog from init() and 1 the one for other.db; the save
        // dialog follows the box.
        const PromptRecord& box = m_pPrompts->Asked().at(2);
        QCOMPARE(box.title, "Compare with");
        QCOMPARE(box.text, "Changes from other.db to the open database:");
        const QString lines = "Programme: sessions 0 added, 0 cancelled, 0 moved; talks 0 added, 0 cancelled, 0 moved\n"
                              "Affiliation 'Gone Institute' (#1) removed\n"
                              "Building 'Main hall' (#1): name 'Old hall' → 'Main hall'";
        QCOMPARE(box.informativeText, lines);
        QCOMPARE(box.buttons, (QStringList{"Save Change List...", "OK"}));
        // The file names conf.db where the box says "the open database", and has a blank line
        // after its heading and a newline at the end.
        QCOMPARE(QString::fromUtf8(ReadBytes(Path("changes.txt"))),
                 "Changes from other.db to conf.db\n\n" + lines + "\n");

        // The list is never written over a database it compares.
        const QByteArray other = ReadBytes(Path("other.db")), open = ReadBytes(Path("conf.db"));
        // The link reaches conf.db under another name, so comparing path strings alone would not
        // catch it.
        QVERIFY(QFile::link(Path("conf.db"), Path("link.txt")));
        for (const QString& target : {Path("other.db"), Path("link.txt")}) {
            m_pPrompts->AnswerOpenFile(Path("other.db"));
            m_pPrompts->AnswerMessage(QStringLiteral("Save Change List..."));
            m_pPrompts->AnswerSaveFile(target);
            // Answers the error box that follows the refused target.
            m_pPrompts->AnswerMessage(QMessageBox::Ok);
            Click("m_CompareButton");
            QCOMPARE(m_pPrompts->Asked().back().icon, QMessageBox::Critical);
            QVERIFY2(m_pPrompts->Asked().back().informativeText.endsWith(
                         "; writing it would destroy what is read. Choose another output file."),
                     qPrintable(m_pPrompts->Asked().back().informativeText));
        }
        QCOMPARE(ReadBytes(Path("other.db")), other);
        QCOMPARE(ReadBytes(Path("conf.db")), open);

        // Comparing conf.db with itself gives a plain message, so one OK is enough and no save
        // dialog is expected.
        m_pPrompts->AnswerOpenFile(Path("conf.db"));
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        Click("m_CompareButton");
        QCOMPARE(m_pPrompts->MessageTexts().last(), "The open database and conf.db are the same.");

        QVERIFY(WriteBytes(Path("broken.db"), "<\"1\" \"open"));
        m_pPrompts->AnswerOpenFile(Path("broken.db"));
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        Click("m_CompareButton");
        QCOMPARE(m_pPrompts->Asked().back().icon, QMessageBox::Critical);
        QCOMPARE(m_pPrompts->MessageTexts().last(), "The database failed to load!");
    }

    // The second deployment shows what changed since the first, and can keep it as a change log; a cancel there
    // leaves the server as it was.
    void deployShowsChanges()
    {
        // Nothing is deployed on this server yet, so no change list is confirmed and the record
        // starts at version 0.
        Deploy({});
        QCOMPARE(Records(Server()).at(0).m_Version, 0);
        // This changes the file on disk only; the window has to open conf.db again before it can
        // deploy the new latitude.
        QVERIFY(Rewrite("conf.db", [](ConferenceDB& db) { db.m_Buildings.GetEntryByPos(0)->m_Latitude = 48.2; }));
        m_pPrompts->AnswerOpenFile(Path("conf.db"));
        Click("m_OpenButton");

        const QByteArray archive = ReadBytes(Server() + "/conf.zip");
        m_pPrompts->AnswerDirectory(Server());
        // Cancel ends the deployment here: no logo question or closing message is scripted.
        m_pPrompts->AnswerMessage(QMessageBox::Cancel);
        Click("m_DeployButton");
        const PromptRecord& box = m_pPrompts->Asked().back();
        QCOMPARE(box.title, "Deploy");
        QCOMPARE(box.text, "Deploy these changes since version 0 on this server?");
        const QString lines = "Programme: sessions 0 added, 0 cancelled, 0 moved; talks 0 added, 0 cancelled, 0 moved\n"
                              "Building 'Main hall' (#1): latitude 48.1 → 48.2";
        QCOMPARE(box.informativeText, lines);
        QCOMPARE(box.buttons, (QStringList{"Deploy", "Deploy and Save Change Log...", "Cancel"}));
        QCOMPARE(ReadBytes(Server() + "/conf.zip"), archive);
        QCOMPARE(Records(Server()).at(0).m_Version, 0);
        // A change log over the database or the server's archive is refused, and the question comes again.
        const QByteArray open = ReadBytes(Path("conf.db"));
        // Each round answers the question twice: the first leads to the refused file and its error
        // box, the second cancels. The last record being the question again proves that it came
        // back after the refusal.
        for (const QString& target : {Path("conf.db"), Server() + "/conf.zip"}) {
            m_pPrompts->AnswerDirectory(Server());
            m_pPrompts->AnswerMessage(QStringLiteral("Deploy and Save Change Log..."));
            m_pPrompts->AnswerSaveFile(target);
            m_pPrompts->AnswerMessage(QMessageBox::Ok);
            m_pPrompts->AnswerMessage(QMessageBox::Cancel);
            Click("m_DeployButton");
            QCOMPARE(m_pPrompts->Asked().back().text, "Deploy these changes since version 0 on this server?");
        }
        QCOMPARE(ReadBytes(Path("conf.db")), open);
        QCOMPARE(ReadBytes(Server() + "/conf.zip"), archive);
        QCOMPARE(Records(Server()).at(0).m_Version, 0);

        // The cancelled attempts left version 0 in place, so the log covers 0 to 1 with the same
        // lines as the box showed.
        Deploy({"Deploy and Save Change Log..."}, Path("changelog.txt"));
        QCOMPARE(Records(Server()).at(0).m_Version, 1);
        QCOMPARE(QString::fromUtf8(ReadBytes(Path("changelog.txt"))),
                 "Changes of Orrery Symposium 2011 from version 0 to version 1\n\n" + lines + "\n");
        // Nothing changed since: no question.
        Deploy({});
        // Deploying unchanged content still raises the version, from 1 to 2.
        QCOMPARE(Records(Server()).at(0).m_Version, 2);
    }

private:
    QString Path(const QString& name) const { return m_pDir->filePath(name); }
    QString Server() const { return Path("server"); }
    // Finds the button by its Qt object name. A failed check returns from this helper only; the
    // calling test is marked as failed but runs on.
    void Click(const char* button)
    {
        auto* b = m_pWindow->findChild<QPushButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // conf.db, edited, saved as `name`.
    bool Rewrite(const QString& name, const std::function<void(ConferenceDB&)>& edit)
    {
        ConferenceDB db(Path("conf.db").toStdString());
        if (!db.m_bOK)
            return false;
        edit(db);
        return db.SerializeFile(Path(name).toStdString());
    }
    // A deployment without logo; `confirm`: the answer to the change list, if one is expected.
    void Deploy(const QStringList& confirm, const QString& changeLog = QString())
    {
        m_pPrompts->AnswerDirectory(Server());
        for (const QString& c : confirm)
            m_pPrompts->AnswerMessage(c);
        if (!changeLog.isEmpty())
            m_pPrompts->AnswerSaveFile(changeLog);
        m_pPrompts->AnswerMessage(QMessageBox::No); // no logo
        m_pPrompts->AnswerMessage(QMessageBox::Ok);
        Click("m_DeployButton");
    }

    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
    std::unique_ptr<QTemporaryDir> m_pDir;
};

// Supplies main() with an application object; the moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCompareDB)
#include "tst_comparedb.moc"
