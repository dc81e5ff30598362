// "Export..." in the General tab: the file question, the format question for a name without a known extension,
// the time zone question, and the box that reports the events written or why nothing was.

#include "ConferenceDB.h"
#include "ExportConference.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "tabs/GeneralTab.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestScheduleExportCommand : public QObject
{
    Q_OBJECT

private slots:
    void command_data()
    {
        QTest::addColumn<QString>("path");    // the answer to the file question, %1 the temporary directory
        QTest::addColumn<QString>("format");  // the answer to the format question; empty when it is not asked
        QTest::addColumn<QString>("zone");    // the answer to the time zone question; null when it is not asked
        QTest::addColumn<QString>("written"); // the file written; empty when none
        QTest::addColumn<QString>("content"); // a piece of it
        QTest::addColumn<int>("icon");        // of the closing box; 0 when none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");

        const QString left = QStringLiteral("\nNot exported, because they are on no day: 1 session, 1 talk. Not "
                                            "exported, because the date does not exist: 1 day.");
        QTest::newRow("XML by its extension, in a zone")
            << "%1/p.xml" << "" << "Europe/Berlin" << "%1/p.xml" << "<date>2011-10-31T10:00:00+01:00</date>"
            << int(QMessageBox::Information) << "Exported 4 events to %1/p.xml." + left << "";
        QTest::newRow("no extension: the chosen format's is added; floating times")
            << "%1/programme" << "iCalendar (*.ics)" << "" << "%1/programme.ics" << "\r\nDTSTART:20111024T093000\r\n"
            << int(QMessageBox::Information) << "Exported 4 events to %1/programme.ics." + left << "";
        QTest::newRow("file question cancelled") << "" << "" << QString() << "" << "" << 0 << "" << "";
        QTest::newRow("format question cancelled") << "%1/programme" << "-" << QString() << "" << "" << 0 << "" << "";
        QTest::newRow("unknown zone") << "%1/p.json" << "" << "Nowhere/City" << "" << "" << int(QMessageBox::Critical)
                                      << "Nothing was exported: unknown time zone: Nowhere/City" << "";
        QTest::newRow("cannot be written") << "%1/file/p.json" << "" << "UTC" << "" << ""
                                           << int(QMessageBox::Critical) << "The export could not be written!"
                                           << "Not a directory";
    }
    void command()
    {
        QFETCH(QString, path);
        QFETCH(QString, format);
        QFETCH(QString, zone);
        QFETCH(QString, written);
        QFETCH(int, icon);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto fill = [&](QString s) { return s.replace(QStringLiteral("%1"), dir.path()); };

        TabTestHost host;
        new GeneralTab(host.Ctx(), host.Tabs());
        auto db = std::make_unique<ConferenceDB>();
        BuildExportConference(*db);
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

        ScriptedPrompts prompts;
        prompts.AnswerSaveFile(fill(path));
        if (format == QLatin1String("-"))
            prompts.CancelItem();
        else if (!format.isEmpty())
            prompts.AnswerItem(format);
        if (!zone.isNull())
            prompts.AnswerText(zone);
        if (icon)
            prompts.AnswerMessage(QMessageBox::Ok);
        QTest::mouseClick(host.Window()->findChild<QPushButton*>(QStringLiteral("m_ExportButton")), Qt::LeftButton);

        const std::vector<PromptRecord>& asked = prompts.Asked();
        QVERIFY(!asked.empty());
        QCOMPARE(asked[0].filter, QStringLiteral("Schedule XML (*.xml);;Schedule JSON (*.json);;iCalendar (*.ics)"));
        if (icon) {
            QCOMPARE(int(asked.back().icon), icon);
            QFETCH(QString, message);
            QCOMPARE(asked.back().text, fill(message));
            QTEST(asked.back().informativeText, "details");
        }
        if (!written.isEmpty()) {
            QFile out(fill(written));
            QVERIFY(out.open(QIODevice::ReadOnly));
            QFETCH(QString, content);
            QVERIFY(out.readAll().contains(content.toUtf8()));
        }
        // Nothing else: no temporary file left behind, no file written on failure.
        QStringList files{QStringLiteral("file")};
        if (!written.isEmpty())
            files.append(fill(written).section(QLatin1Char('/'), -1));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
    }
};

QTEST_MAIN(TestScheduleExportCommand)
#include "tst_scheduleexportdb.moc"
