// The window's Deploy button as a user meets it: the save question, the directory, the logo questions, the result
// message, and every cancel or refusal leaving the server directory as it was.

#include "ConferenceDB.h"
#include "MainWindow.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"
#include "server/DeployFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>

using namespace deployfixture;

namespace {
const QString kLogoQuestion = QStringLiteral("You you want to add a conference logo?");
const QString kSaveLogoQuestion =
    QStringLiteral("You you want to make a copy of this logo file so it will be automatically used in the future?");

// Lists the entries in the order the archive holds them, so comparing with an expected list checks
// the packing order too. An archive that can't be opened yields one marker entry, which makes a
// failed comparison say so instead of looking like an empty archive.
QStringList EntryNames(const QString& archive)
{
    QuaZip zip(archive);
    return zip.open(QuaZip::mdUnzip) ? zip.getFileNameList() : QStringList{"<unreadable>"};
}
} // namespace

// Each test works in a fresh temporary directory: db holds the conference and its images, server
// is the deployment target. A test queues its answers in the order the questions will come, clicks
// a real button of the window, then checks the recorded prompts and the files on disk. Because
// Deploy runs to its end inside the click, an answer queued afterwards would come too late.
class TestDeployDB : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstDeploymentWithChosenLogo();
    void logoBesideTheDatabaseAsksNothing();
    void stopsWithoutWriting_data();
    void stopsWithoutWriting();
    void unreadableMetaStopsBeforeTheQuestions();
    void neverSavedDatabase();
    void floorplanThatIsALinkIsRefused();
    void saveQuestionComesFirst();

private:
    QString Db(const QString& name) const { return m_pDir->filePath(QStringLiteral("db/") + name); }
    QString Server() const { return m_pDir->filePath(QStringLiteral("server")); }
    void Click(const char* button);
    void Open(const QString& path);

    // Declared before the window, so the window is destroyed first even without cleanup(), and the
    // prompts outlive it.
    std::unique_ptr<ScriptedPrompts> m_pPrompts;
    std::unique_ptr<MainWindow> m_pWindow;
    std::unique_ptr<QTemporaryDir> m_pDir;
};

// Runs before every test function and every data row, so no row sees files or prompts left by
// another.
void TestDeployDB::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("db")));
    QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("server")));
    QVERIFY(WriteBytes(Db("ground.jpg"), NoiseBytes(5000, 1)));
    // The conference names two floorplans but only ground.jpg was written, so every deployment
    // here also meets a missing image.
    QVERIFY(WriteConference(Db("conf2011.db"), "Orrery Symposium 2011", {"ground.jpg", "missing.jpg"}));
    m_pPrompts = std::make_unique<ScriptedPrompts>();
    m_pWindow = std::make_unique<MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestDeployDB::cleanup()
{
    // The window is still null if init() stopped at a failed check before creating it.
    if (m_pWindow)
        m_pWindow->SetModifyState(false);
    m_pWindow.reset();
    m_pPrompts.reset(); // fails the test if an answer was not used
    m_pDir.reset();
}

// Finds the button by its object name. A failed QVERIFY2 returns from this helper only; the
// calling test is marked as failed but carries on with its next line.
void TestDeployDB::Click(const char* button)
{
    auto* b = m_pWindow->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Uses up one file answer and leaves one record, so in a test that calls this first, Asked()[0] is
// the Open dialog and Deploy's own prompts start at index 1.
void TestDeployDB::Open(const QString& path)
{
    m_pPrompts->AnswerOpenFile(path);
    Click("m_OpenButton");
    QCOMPARE(m_pWindow->GetFileName(), path);
}

void TestDeployDB::firstDeploymentWithChosenLogo()
{
    Open(Db("conf2011.db"));
    const QString chosen = m_pDir->filePath(QStringLiteral("picked.png"));
    QVERIFY(WriteBytes(chosen, NoiseBytes(800, 2)));
    // The five answers in the order Deploy asks: the directory, Yes to adding a logo, the logo
    // file, Yes to keeping a copy, and Ok on the result message.
    m_pPrompts->AnswerDirectory(Server());
    m_pPrompts->AnswerMessage(QMessageBox::Yes);
    m_pPrompts->AnswerOpenFile(chosen);
    m_pPrompts->AnswerMessage(QMessageBox::Yes);
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_DeployButton");

    const auto& asked = m_pPrompts->Asked();
    QCOMPARE(asked.size(), size_t(6)); // the Open dialog, then Deploy's five
    QCOMPARE(asked[1].kind, PromptKind::Directory);
    QCOMPARE(asked[1].title, QStringLiteral("Specify Server Deployment Directory"));
    QCOMPARE(asked[2].title, QStringLiteral("Conference Logo"));
    QCOMPARE(asked[2].text, kLogoQuestion);
    QCOMPARE(asked[2].icon, QMessageBox::Question);
    QCOMPARE(asked[2].buttons, (QStringList{"Yes", "No", "Cancel"}));
    QCOMPARE(asked[2].defaultButton, QMessageBox::Yes);
    QCOMPARE(asked[3].kind, PromptKind::OpenFile);
    QCOMPARE(asked[3].title, QStringLiteral("Open conference logo"));
    QCOMPARE(asked[3].filter, QStringLiteral("PNG Images (*.png)"));
    QCOMPARE(asked[4].title, QStringLiteral("Save Logo"));
    QCOMPARE(asked[4].text, kSaveLogoQuestion);
    QCOMPARE(asked[4].buttons, (QStringList{"Yes", "No"}));
    QCOMPARE(asked[4].defaultButton, QMessageBox::Yes);
    QCOMPARE(asked[5].icon, QMessageBox::Information);
    QCOMPARE(asked[5].text, QStringLiteral("The conference has been deployed to a new database server!"));
    // Where it went, under which name, and what a viewer will check it against.
    QCOMPARE(asked[5].informativeText,
             QStringLiteral("Server directory: %1\nArchive: conf2011.zip\nVersion: 0\nMD5: %2")
                 .arg(Server(), QString::fromStdString(MD5::ToHexString(Digest(Server() + "/conf2011.zip")))));

    // The chosen logo was kept beside the database and packed first; the missing floorplan was left out.
    QCOMPARE(ReadBytes(Db("logo.png")), ReadBytes(chosen));
    // The database is packed as Conference.db whatever its file name is, while the archive takes
    // its name from the file: conf2011.db becomes conf2011.zip.
    QCOMPARE(EntryNames(Server() + "/conf2011.zip"), (QStringList{"logo.png", "Conference.db", "ground.jpg"}));
    auto records = Records(Server());
    QCOMPARE(records.size(), size_t(1));
    QCOMPARE(records[0].m_Version, 0);
    // The recorded digest must match the archive as it lies on disk, so it is computed here from
    // the file again.
    QCOMPARE(records[0].m_MD5, Digest(Server() + "/conf2011.zip"));

    // The next deployment finds that logo and asks nothing about it.
    m_pPrompts->AnswerDirectory(Server());
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_DeployButton");
    // The prompt records pile up over both deployments, hence last(). The version goes from 0 to
    // 1.
    QCOMPARE(m_pPrompts->MessageTexts().last(),
             QStringLiteral("The conference has been updated to version 1 on the database server!"));
    QCOMPARE(Records(Server()).at(0).m_Version, 1);
}

void TestDeployDB::logoBesideTheDatabaseAsksNothing()
{
    QVERIFY(WriteBytes(Db("logo.png"), NoiseBytes(900, 3)));
    Open(Db("conf2011.db"));
    m_pPrompts->AnswerDirectory(Server());
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_DeployButton");
    // MessageTexts() holds message boxes only, so the Open and directory dialogs don't appear in
    // it and the result message stands alone.
    QCOMPARE(m_pPrompts->MessageTexts(), QStringList{"The conference has been deployed to a new database server!"});
    QCOMPARE(EntryNames(Server() + "/conf2011.zip"), (QStringList{"logo.png", "Conference.db", "ground.jpg"}));
}

void TestDeployDB::stopsWithoutWriting_data()
{
    // Qt calls this before init() of the first row, when m_pDir is not set, so the rows can't call
    // Server(). The directory column only tells empty (cancelled) from non-empty, and the test
    // puts in the real path.
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("logoAnswer"); // -1: not asked
    QTest::addColumn<int>("asked");

    // The asked counts include the Open dialog: 2 is Open and the directory, 3 adds the logo
    // question, 4 adds the logo file dialog.
    QTest::newRow("directory dialog cancelled") << QString() << -1 << 2;
    QTest::newRow("logo question cancelled") << "server" << int(QMessageBox::Cancel) << 3;
    QTest::newRow("logo file dialog cancelled") << "server" << int(QMessageBox::Yes) << 4;
}

void TestDeployDB::stopsWithoutWriting()
{
    QFETCH(QString, directory);
    QFETCH(int, logoAnswer);
    QFETCH(int, asked);
    Open(Db("conf2011.db"));
    m_pPrompts->AnswerDirectory(directory.isEmpty() ? QString() : Server());
    // -1 can stand for "not asked" because no button answered here has a negative value.
    if (logoAnswer >= 0)
        m_pPrompts->AnswerMessage(static_cast<QMessageBox::StandardButton>(logoAnswer));
    if (logoAnswer == QMessageBox::Yes)
        m_pPrompts->AnswerOpenFile(QString());
    Click("m_DeployButton");
    QCOMPARE(int(m_pPrompts->Asked().size()), asked);
    QVERIFY(Listing(Server()).isEmpty());
    // A cancelled deployment must not leave a logo copy beside the database either.
    QVERIFY(!QFileInfo::exists(Db("logo.png")));
}

void TestDeployDB::unreadableMetaStopsBeforeTheQuestions()
{
    const QByteArray damaged("<\"1\" \"1\" <\"Other\" \"O\" \"0\" \"other.zip\" \"short\">>");
    QVERIFY(WriteBytes(Server() + "/Meta.db", damaged));
    Open(Db("conf2011.db"));
    // No logo lies beside the database, so a deployment that got past the metadata would go on to
    // the logo question. Only the directory and the error message are answered, which pins the
    // metadata check before it.
    m_pPrompts->AnswerDirectory(Server());
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_DeployButton");
    const PromptRecord& box = m_pPrompts->Asked().back();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("Unable to read server metadata!"));
    QVERIFY(box.informativeText.contains(QStringLiteral("Meta.db")));
    // The damaged file must keep its exact bytes: it is neither repaired nor replaced by fresh
    // metadata.
    QCOMPARE(ReadBytes(Server() + "/Meta.db"), damaged);
    QCOMPARE(Listing(Server()), QStringList{"Meta.db"});
}

// Nothing was opened, so the window has no file to deploy, and the refusal comes before the
// directory is even asked for.
void TestDeployDB::neverSavedDatabase()
{
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_DeployButton");
    QCOMPARE(m_pPrompts->Asked().size(), size_t(1));
    QCOMPARE(m_pPrompts->Asked()[0].icon, QMessageBox::Critical);
    QCOMPARE(m_pPrompts->Asked()[0].text, QStringLiteral("Unable to deploy the database!"));
}

// Unsaved changes: the save question names the deployment; Cancel stops, Save deploys what was just saved.
void TestDeployDB::saveQuestionComesFirst()
{
    Open(Db("conf2011.db"));
    auto* name = m_pWindow->findChild<QLineEdit*>(QStringLiteral("m_ConfNameEdit"));
    QVERIFY(name);
    // Selecting the old name first makes the typed text replace it.
    name->selectAll();
    TypeText(name, QStringLiteral("Renamed Symposium"));
    QVERIFY(m_pWindow->isWindowModified());

    m_pPrompts->AnswerMessage(QMessageBox::Cancel);
    Click("m_DeployButton");
    QCOMPARE(m_pPrompts->Asked().back().informativeText,
             QStringLiteral("Do you want to save your changes before deploying?"));
    QVERIFY(Listing(Server()).isEmpty());

    // Cancel left the window modified, so the second click asks again. Saving needs no file
    // dialog, since the conference was opened from a file.
    m_pPrompts->AnswerMessage(QMessageBox::Save);
    m_pPrompts->AnswerDirectory(Server());
    // No goes on without a logo, unlike Cancel, so the archive below starts with Conference.db.
    m_pPrompts->AnswerMessage(QMessageBox::No);
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_DeployButton");
    QVERIFY(!m_pWindow->isWindowModified());
    QCOMPARE(Records(Server()).at(0).m_Name, std::string("Renamed Symposium"));
    QCOMPARE(EntryNames(Server() + "/conf2011.zip"), (QStringList{"Conference.db", "ground.jpg"}));
}

// A floorplan image that is a symbolic link (here to a file outside the conference) stops the deployment with a
// critical message naming it, and nothing lands on the server.
void TestDeployDB::floorplanThatIsALinkIsRefused()
{
    const QString secret = m_pDir->filePath(QStringLiteral("secret"));
    QVERIFY(WriteBytes(secret, "not for the public"));
    // QFile::link() does not overwrite an existing file, so the image has to go first.
    QVERIFY(QFile::remove(Db("ground.jpg")));
    QVERIFY(QFile::link(secret, Db("ground.jpg")));
    // With a logo in place no logo question comes up, and the directory is the only one to answer
    // before the refusal.
    QVERIFY(WriteBytes(Db("logo.png"), NoiseBytes(900, 3)));
    Open(Db("conf2011.db"));
    m_pPrompts->AnswerDirectory(Server());
    m_pPrompts->AnswerMessage(QMessageBox::Ok);
    Click("m_DeployButton");
    const PromptRecord& box = m_pPrompts->Asked().back();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QStringLiteral("Unable to deploy the database!"));
    // absoluteFilePath() does not follow the link, so the message is expected to name the
    // floorplan and not the link's target.
    QCOMPARE(box.informativeText,
             QStringLiteral("%1 is a symbolic link; only regular files are packed. Nothing was written.")
                 .arg(QFileInfo(Db("ground.jpg")).absoluteFilePath()));
    QVERIFY(Listing(Server()).isEmpty());
}

// QTEST_MAIN supplies the application object the widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDeployDB)
#include "tst_deploydb.moc"
