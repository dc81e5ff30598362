// "Import from Submission System...": the save question, the choice of system, its file questions, and the box
// that shows what was added, reused and skipped, or why nothing was imported.

#include "ConferenceDB.h"
#include "MainWindow.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// As with any path built this way, an empty name gives the fixture directory, which cannot be read
// as a file.
QString Export(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/submissions/") + QLatin1String(name);
}
} // namespace

// Drives the submission import through a real MainWindow. The data-driven test queues a system,
// its files and, where a box is expected, an OK, then clicks once and compares the prompts, the
// publications and the modified mark. The other test starts from a modified window and stops at
// the save question.
class TestSubmissionImportCommand : public QObject
{
    Q_OBJECT

private slots:
    void command_data();
    void command();
    void saveQuestionFirst();
};

void TestSubmissionImportCommand::command_data()
{
    QTest::addColumn<QString>("system");       // empty: the choice is cancelled
    QTest::addColumn<QStringList>("files");    // answers to the file questions; empty: cancelled
    QTest::addColumn<QStringList>("captions"); // the file questions asked
    QTest::addColumn<QStringList>("titles");   // publications afterwards
    QTest::addColumn<QString>("message");      // the closing box's text, or empty when none
    QTest::addColumn<int>("icon");             // and its icon

    // The author file is asked for before the submission file, and the files column of each row
    // follows the same order.
    const QStringList ec{"Choose the EasyChair author.csv", "Choose the EasyChair submission.csv"};
    const QStringList hotcrp{"Choose the HotCRP authors csv", "Choose the HotCRP submissions csv with the abstracts"};
    const QString engines = QStringLiteral("Engines, Tables and \"Notes\"");
    // The 2 papers and 1 poster counted in the message are the three titles listed. Each of the 3
    // skipped rows gets its own line with file, line number and reason, the submission file's
    // lines before the author file's. The wrongly encoded file is still imported and only earns a
    // note.
    QTest::newRow("EasyChair")
        << "EasyChair" << QStringList{Export("easychair-author.csv"), Export("easychair-submission.csv")} << ec
        << QStringList{engines, QString::fromUtf8("Ruedas y números"), "A Poster"}
        << "added: 3 affiliations, 4 people, 2 papers, 1 posters\n"
           "reused: 0 affiliations, 0 people, 0 publications (0 updated)\n"
           "skipped: 3 rows\n"
           "  easychair-submission.csv line 5: submission 3 is not accepted (decision \"reject\")\n"
           "  easychair-submission.csv line 6: submission 4 is deleted\n"
           "  easychair-author.csv line 9: submission 9 is not in easychair-submission.csv\n"
           "note: easychair-author.csv is not valid UTF-8 and was read as Windows-1252"
        << int(QMessageBox::Information);
    // The abstracts file is optional: it is asked for, but cancelling that question does not stop
    // the import.
    QTest::newRow("HotCRP without abstracts")
        << "HotCRP" << QStringList{Export("hotcrp-authors.csv"), QString()} << hotcrp
        << QStringList{engines, "Compilers", QString::fromUtf8("Übersetzer für Zahlen")}
        << "added: 4 affiliations, 4 people, 3 papers, 0 posters\n"
           "reused: 0 affiliations, 0 people, 0 publications (0 updated)\n"
           "skipped: 1 rows\n"
           "  hotcrp-authors.csv line 7: no paper number"
        << int(QMessageBox::Information);
    // Feeds a HotCRP file to the CMT import, which asks for a single file. The missing column
    // rejects the file as a whole, so no titles are expected.
    QTest::newRow("CMT with a file lacking a column")
        << "CMT" << QStringList{Export("hotcrp-authors.csv")} << QStringList{"Choose the CMT submissions csv"}
        << QStringList{} << "Nothing was imported: the column \"Paper ID\" is missing in hotcrp-authors.csv"
        << int(QMessageBox::Critical);
    // The second path is a directory. Although the first file can be read, nothing from it may
    // reach the database.
    QTest::newRow("EasyChair, unreadable second file")
        << "EasyChair" << QStringList{Export("easychair-author.csv"), Export("")} << ec << QStringList{}
        << "Nothing was imported: cannot read " + Export("") << int(QMessageBox::Critical);
    // Unlike the HotCRP abstracts, this file is required, so cancelling ends the command without a
    // closing box.
    QTest::newRow("second EasyChair file cancelled")
        << "EasyChair" << QStringList{Export("easychair-author.csv"), QString()} << ec << QStringList{} << QString()
        << 0;
    QTest::newRow("system cancelled") << QString() << QStringList{} << QStringList{} << QStringList{} << QString() << 0;
}

void TestSubmissionImportCommand::command()
{
    QFETCH(QString, system);
    QFETCH(QStringList, files);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, titles);
    QFETCH(QString, message);
    QFETCH(int, icon);

    ScriptedPrompts prompts;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (system.isEmpty())
        prompts.CancelItem();
    else
        prompts.AnswerItem(system);
    // A null entry in the list cancels that file question.
    for (const QString& f : files)
        prompts.AnswerOpenFile(f);
    if (!message.isEmpty())
        prompts.AnswerMessage(QMessageBox::Ok);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("m_SubmissionImportButton")), Qt::LeftButton);
    QVERIFY(prompts.AllAnswered());

    const std::vector<PromptRecord>& asked = prompts.Asked();
    // One choice of system, one prompt per caption and, if a message is expected, the closing box.
    // The EasyChair import gives 1 + 2 + 1 = 4, the cancelled choice 1 + 0 + 0 = 1.
    QCOMPARE(asked.size(), size_t(1 + captions.size() + (message.isEmpty() ? 0 : 1)));
    QCOMPARE(asked[0].kind, PromptKind::Item);
    QCOMPARE(asked[0].title, QString("Import from Submission System"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(asked[0].items, (QStringList{"HotCRP", "EasyChair", "CMT"}));
    // The choice of system is at index 0, so file question i is found at i + 1.
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(asked[size_t(i) + 1].kind, PromptKind::OpenFile);
        QCOMPARE(asked[size_t(i) + 1].title, captions[i]);
        QCOMPARE(asked[size_t(i) + 1].filter, QString("csv (*.csv *.txt)"));
    }
    if (!message.isEmpty()) {
        QCOMPARE(asked.back().text, message);
        QCOMPARE(int(asked.back().icon), icon);
    }

    const ConferenceDB& db = *window.GetDB();
    QStringList got;
    for (const SciWork* w : db.m_Publications.Entries())
        got << QString::fromStdString(w->m_Title);
    QCOMPARE(got, titles);
    // Authors and affiliations are checked too, since a failure after the first file could leave
    // them behind without any publication.
    if (titles.isEmpty()) // nothing half-imported
        QCOMPARE(db.m_People.GetEntryCount() + db.m_Affiliations.GetEntryCount(), size_t(0));
    for (const SciWork* w : db.m_Publications.Entries())
        QVERIFY(w->m_Abstract.empty() || system != "HotCRP"); // the abstracts were not chosen
    // Modified exactly when something was imported; a failed or cancelled import must leave the
    // mark unset.
    QCOMPARE(window.isWindowModified(), !titles.isEmpty());
    // The window shows what was imported.
    QCOMPARE(window.findChild<QElemList*>(QStringLiteral("m_AffList"))->Rows().size(),
             db.m_Affiliations.GetEntryCount());
    window.SetModifyState(false);
}

// With unsaved changes the save question comes first; cancelling it asks nothing more and changes nothing.
void TestSubmissionImportCommand::saveQuestionFirst()
{
    ScriptedPrompts prompts;
    MainWindow window;
    // Set before the click, because the unsaved state is what brings up the save question.
    window.SetModifyState(true);
    prompts.AnswerMessage(QMessageBox::Cancel);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("m_SubmissionImportButton")), Qt::LeftButton);
    // Exactly one prompt: after Cancel, neither the choice of system nor a file question may
    // follow.
    QCOMPARE(prompts.Asked().size(), size_t(1));
    QCOMPARE(prompts.Asked()[0].informativeText,
             QString("Do you want to save your changes before importing from a submission system?"));
    QCOMPARE(window.GetDB()->m_Publications.GetEntryCount(), size_t(0));
    window.SetModifyState(false);
}

QTEST_MAIN(TestSubmissionImportCommand)
#include "tst_submissionimport.moc"
