// The "Special Import" button: its three file questions, the import of the chosen files into the open database,
// and the window marked modified and refreshed, without any other question or message.

#include "ConferenceDB.h"
#include "MainWindow.h"
#include "QElemList.h"
#include "ScriptedPrompts.h"

#include <QPushButton>
#include <QTest>

namespace {
// PLENARA_FIXTURES must be a string literal, as it is joined to the next one at compile time. An
// empty name yields the directory itself, which the unreadable row uses as a path that is no file.
QString Special(const char* name)
{
    return QStringLiteral(PLENARA_FIXTURES "/special/") + QLatin1String(name);
}
} // namespace

// Runs the import through a real MainWindow, once for each combination of chosen, cancelled and
// unreadable files. Three answers are queued, one click consumes them, and the result is checked
// in the window's database and in its affiliation list.
class TestSpecialImportCommand : public QObject
{
    Q_OBJECT

private slots:
    void importsTheChosenFiles_data();
    void importsTheChosenFiles();
};

void TestSpecialImportCommand::importsTheChosenFiles_data()
{
    QTest::addColumn<QString>("authors"); // empty: the question is cancelled
    QTest::addColumn<QString>("papers");
    QTest::addColumn<QString>("posters");
    // In database order: the papers come first, then the posters.
    QTest::addColumn<QStringList>("publications"); // "Title: authors"
    QTest::addColumn<int>("people");
    QTest::addColumn<QStringList>("affiliationRows");

    const QString a = Special("authors.csv"), p = Special("papers.csv"), q = Special("posters.csv");
    const QStringList allAffiliations{"Analytical Institute", "Difference College", "Navy Lab"};
    QTest::newRow("all three") << a << p << q
                               << QStringList{"Engines: Ada Lovelace, and Charles B Babbage",
                                              "Compilers: Grace M Hopper, and Ada Lovelace", "Bugs: Grace M Hopper"}
                               << 3 << allAffiliations;
    // Without the authors file the titles are still imported, but with nobody attached, so nothing
    // follows the colon.
    QTest::newRow("authors cancelled") << QString() << p << q << QStringList{"Engines: ", "Compilers: ", "Bugs: "} << 0
                                       << QStringList{};
    QTest::newRow("papers cancelled") << a << QString() << q << QStringList{"Bugs: Grace M Hopper"} << 3
                                      << allAffiliations;
    // One path does not exist and the other is a directory. Both are passed over silently, and the
    // people and affiliations from the authors file remain.
    QTest::newRow("unreadable file") << a << Special("no-such.csv") << Special("") << QStringList{} << 3
                                     << allAffiliations;
    QTest::newRow("all cancelled") << QString() << QString() << QString() << QStringList{} << 0 << QStringList{};
}

void TestSpecialImportCommand::importsTheChosenFiles()
{
    QFETCH(QString, authors);
    QFETCH(QString, papers);
    QFETCH(QString, posters);
    QFETCH(QStringList, publications);
    QFETCH(int, people);
    QFETCH(QStringList, affiliationRows);

    // Declared before the window, so it is destroyed after it.
    ScriptedPrompts prompts;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Queued in the order the command asks: authors, papers, posters. A null string cancels that
    // one question and the later ones are still asked.
    prompts.AnswerOpenFile(authors);
    prompts.AnswerOpenFile(papers);
    prompts.AnswerOpenFile(posters);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("m_SpecialImportButton")), Qt::LeftButton);

    // Exactly the three file questions, nothing before or after them.
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Asked().size(), size_t(3));
    const QStringList captions{"Choose a author csv", "Choose a paper csv", "Choose a poster csv"};
    for (size_t i = 0; i < 3; ++i) {
        const PromptRecord& asked = prompts.Asked().at(i);
        QCOMPARE(asked.kind, PromptKind::OpenFile);
        QCOMPARE(asked.title, captions.at(int(i)));
        QCOMPARE(asked.filter, QString("csv (*.csv *.txt)"));
        QCOMPARE(asked.dir, QString());
        QCOMPARE(asked.parent, &window);
    }

    const ConferenceDB& db = *window.GetDB();
    QStringList got;
    for (const SciWork* w : db.m_Publications.Entries())
        got << QString::fromStdString(w->m_Title + ": " + w->GetDisplayAuthors(&db));
    // Compares the order as well as the content.
    QCOMPARE(got, publications);
    QCOMPARE(db.m_People.GetEntryCount(), size_t(people));
    QVERIFY(db.Validate());
    // Holds for every row, even the one where all three questions are cancelled and nothing is
    // added.
    QVERIFY(window.isWindowModified());

    // The window was refreshed: the Affiliations tab lists what was added.
    QStringList rows;
    for (const ElemListEntry& e : window.findChild<QElemList*>(QStringLiteral("m_AffList"))->Rows())
        rows << QString::fromStdString(e.m_Text);
    // The expected names are written in alphabetical order, so the rows are sorted before
    // comparing.
    rows.sort();
    QCOMPARE(rows, affiliationRows);
    window.SetModifyState(false);
}

QTEST_MAIN(TestSpecialImportCommand)
#include "tst_specialimport.moc"
