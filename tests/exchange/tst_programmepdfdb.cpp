// "PDF ..." on the Schedule tab: the file question, the question of what goes into the file, and the box that
// says where the file went or why it was not written.

#include "ConferenceDB.h"
#include "ExportConference.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "print/PdfText.h"
#include "schedule/ScheduleTab.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs the PDF command by clicking its button in a hosted window, then checks what the run left
// behind: the prompts it raised and the files in a temporary directory. The answers are queued in
// a ScriptedPrompts before the click, in the order the questions come, because the command runs to
// its end inside the click. Afterwards Asked() is read by position: the file question first, the
// layout question second, the closing box last. The cancel test cannot act after the click
// returns, so a timer acts during it.
class TestProgrammePdfCommand : public QObject
{
    Q_OBJECT

private slots:
    // The placeholders stay in the rows as plain text because their values are known only while
    // command() runs: it puts the directory in for %1 and, once the file has been read, the number
    // of pages for %2.
    void command_data()
    {
        QTest::addColumn<QString>("path");    // the answer to the file question, %1 the temporary directory
        QTest::addColumn<QString>("layout");  // the answer to the layout question; empty: not asked, "-": cancelled
        QTest::addColumn<QString>("written"); // the file written; empty when none
        QTest::addColumn<QString>("onPage");  // a text of the file's first page
        QTest::addColumn<int>("icon");        // of the closing box; 0 when none
        QTest::addColumn<QString>("message"); // %2 the number of pages
        QTest::addColumn<QString>("details");

        const QString both = QStringLiteral("Printed the programme on %2 pages to %1/programme.pdf.\n1 session on no "
                                            "day is listed under \"Not scheduled\".");
        QTest::newRow("booklet and grids; the extension is added")
            << "%1/programme"
            << "Day grids and booklet"
            << "%1/programme.pdf"
            << "Tagung & <Symposium> 2011" << int(QMessageBox::Information) << both << "";
        // The extension is recognized whatever its case: grid.PDF keeps its name and does not
        // become grid.PDF.pdf.
        QTest::newRow("day grids only") << "%1/grid.PDF"
                                        << "Day grids"
                                        << "%1/grid.PDF"
                                        << "Tagung & <Symposium> 2011 \u2014 Monday, 24 October 2011"
                                        << int(QMessageBox::Information)
                                        << "Printed the programme on %2 pages to %1/grid.PDF."
                                        << "";
        QTest::newRow("file question cancelled") << ""
                                                 << ""
                                                 << ""
                                                 << "" << 0 << ""
                                                 << "";
        // A dash stands for cancelling, because an empty layout already means that the question is
        // not reached.
        QTest::newRow("layout question cancelled") << "%1/p.pdf"
                                                   << "-"
                                                   << ""
                                                   << "" << 0 << ""
                                                   << "";
        // The directory part of this path is the plain file that command() creates under the name
        // "file", so nothing can be created below it and the system answers "Not a directory".
        QTest::newRow("cannot be written") << "%1/file/p.pdf"
                                           << "Booklet"
                                           << ""
                                           << "" << int(QMessageBox::Critical) << "The PDF could not be written!"
                                           << "Not a directory";
    }
    void command()
    {
        QFETCH(QString, path);
        QFETCH(QString, layout);
        QFETCH(QString, written);
        QFETCH(int, icon);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The string is taken by value because replace() works in place; the fetched columns keep
        // their %1. An empty path stays empty, which is how the file question is cancelled.
        auto fill = [&](QString s) { return s.replace(QStringLiteral("%1"), dir.path()); };

        TabTestHost host;
        new ScheduleTab(host.Ctx(), host.Tabs());
        auto db = std::make_unique<ConferenceDB>();
        BuildExportConference(*db);
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

        ScriptedPrompts prompts;
        prompts.AnswerSaveFile(fill(path));
        if (layout == QLatin1String("-"))
            prompts.CancelItem();
        else if (!layout.isEmpty())
            prompts.AnswerItem(layout);
        if (icon)
            prompts.AnswerMessage(QMessageBox::Ok);
        auto* button = host.Window()->findChild<QPushButton*>(QStringLiteral("m_SchedulePdfButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("PDF ..."));
        QTest::mouseClick(button, Qt::LeftButton);

        const std::vector<PromptRecord>& asked = prompts.Asked();
        QVERIFY(!asked.empty());
        QCOMPARE(asked[0].filter, QStringLiteral("PDF (*.pdf)"));
        // A cancelled question is recorded too, so the row that answers "-" also checks the
        // choices offered.
        if (!layout.isEmpty())
            QCOMPARE(asked[1].items, QStringList({"Day grids and booklet", "Day grids", "Booklet"}));
        QStringList pages;
        if (!written.isEmpty()) {
            pages = PdfPageTexts(fill(written));
            QVERIFY(!pages.isEmpty());
            QFETCH(QString, onPage);
            QVERIFY2(pages[0].contains(onPage), qPrintable(pages[0]));
        }
        if (icon) {
            QCOMPARE(int(asked.back().icon), icon);
            QFETCH(QString, message);
            // The page count comes from the file itself, so the number told to the user has to
            // agree with what was printed. In the failure row pages is empty, but that message has
            // no %2 to fill.
            QCOMPARE(asked.back().text, fill(message).replace(QStringLiteral("%2"), QString::number(pages.size())));
            QFETCH(QString, details);
            QVERIFY2(asked.back().informativeText.contains(details), qPrintable(asked.back().informativeText));
        }
        // Nothing else: no temporary file left behind, no file written on failure.
        QStringList files{QStringLiteral("file")};
        // section() with -1 keeps what follows the last slash: "%1/grid.PDF" gives "grid.PDF".
        if (!written.isEmpty())
            files.append(fill(written).section(QLatin1Char('/'), -1));
        // Both lists are sorted the same way, so the comparison does not depend on the order in
        // which the directory is listed.
        files.sort();
        QStringList found = QDir(dir.path()).entryList(QDir::Files);
        found.sort();
        QCOMPARE(found, files);
        // Printing changes nothing.
        QVERIFY(!host.calls.contains(QStringLiteral("conferenceDataChanged()")));
    }

    // The save dialog proposes the database's own name beside it; an unsaved database proposes nothing.
    void proposedName_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("proposal");
        // Just the last suffix is exchanged: "conf 2027.v2.db" keeps "conf 2027.v2" as its base,
        // although that contains a dot itself.
        QTest::newRow("saved") << "/data/conf 2027.v2.db"
                               << "/data/conf 2027.v2.pdf";
        QTest::newRow("unsaved") << QString() << QString();
    }
    void proposedName()
    {
        QFETCH(QString, database);
        QFETCH(QString, proposal);
        TabTestHost host;
        new ScheduleTab(host.Ctx(), host.Tabs());
        auto db = std::make_unique<ConferenceDB>();
        BuildExportConference(*db);
        host.SetDB(std::move(db));
        host.fileName = database;
        ScriptedPrompts prompts;
        // An empty answer cancels the file question, so the command ends there with exactly one
        // prompt recorded.
        prompts.AnswerSaveFile(QString());
        auto* button = host.Window()->findChild<QPushButton*>(QStringLiteral("m_SchedulePdfButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(prompts.Asked().size(), size_t(1));
        QCOMPARE(prompts.Asked()[0].dir, proposal);
    }

    // A long rendering shows the pages it prints in a progress dialog; "Cancel" stops it and writes nothing.
    void progressAndCancel()
    {
        auto db = std::make_unique<ConferenceDB>();
        BuildExportConference(*db);
        // A title of 1.5 million letters without a space takes seconds to print in the test build.
        std::string title;
        // The letters advance by 7 through the alphabet (a, h, o, v, c, ...); 7 and 26 share no
        // factor, so all 26 letters occur before the pattern repeats.
        for (int i = 0; title.size() < 1500000; ++i)
            title += static_cast<char>('a' + i * 7 % 26);
        PaperTalk talk(title, 600, 620);
        // The talk has to go in before SetDB, which is handed the database by move and leaves db
        // null.
        db->m_Talks.AddEntry(talk);
        TabTestHost host;
        new ScheduleTab(host.Ctx(), host.Tabs());
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

        QTemporaryDir dir;
        ScriptedPrompts prompts;
        prompts.AnswerSaveFile(dir.filePath(QStringLiteral("p.pdf")));
        prompts.AnswerItem(QStringLiteral("Booklet"));
        QString seen;
        QTimer poll;
        // The click below returns when the command is over, so the dialog has to be handled by a
        // timer that fires while the command processes events. The dialog is looked up among the
        // top-level widgets because the test holds no pointer to it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
                    // Read before the click, which may close the dialog. The text stays empty if
                    // no dialog is ever seen, and the check after the command then fails.
                    seen = progress->windowTitle() + QStringLiteral(": ") + progress->labelText();
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                    poll.stop();
                }
        });
        poll.start(20);
        QTest::mouseClick(host.Window()->findChild<QPushButton*>(QStringLiteral("m_SchedulePdfButton")),
                          Qt::LeftButton);
        QVERIFY2(seen.startsWith(QStringLiteral("PDF: Printing the programme...")), qPrintable(seen));
        QCOMPARE(prompts.Asked().size(), size_t(2)); // the file and the layout; no box after a cancel
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestProgrammePdfCommand)
#include "tst_programmepdfdb.moc"
