// "Export..." in the General tab: the file question, the format question for a name without a known extension,
// the time zone question, the day change question of the schedule XML, and the box that reports the events written
// or why nothing was; the choices offered again by the next export of the same database file.

#include "ConferenceDB.h"
#include "ExportConference.h"
#include "ScriptedPrompts.h"
#include "TabTestHost.h"
#include "tabs/GeneralTab.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// Exports a sample conference by clicking the export button of a hosted General tab and compares
// the prompts raised, the files written and the closing box with what each case expects. The
// answers are queued before the click in the order of the questions: file, format if the name does
// not settle it, time zone, then the day change for XML or the contact data for a website. A
// question that is left out moves the later ones up, so positions in Asked() differ between cases.
// The choices are remembered through QSettings, which initTestCase() redirects to a temporary
// directory before the other tests run.
class TestScheduleExportCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_SettingsDir;

private slots:
    // The path counts for QSettings objects created after this call, so it has to be set before
    // the first export. Without it the test would read and change the remembered choices of the
    // user who runs it.
    void initTestCase()
    {
        QVERIFY(m_SettingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_SettingsDir.path());
    }

    // For the zone and the day change a null string and an empty one differ: QString() means that
    // the question does not come, "" that it comes and is answered with nothing. The format column
    // uses "" for not asked and "-" for cancelled.
    void command_data()
    {
        QTest::addColumn<QString>("path");      // the answer to the file question, %1 the temporary directory
        QTest::addColumn<QString>("format");    // the answer to the format question; empty when it is not asked
        QTest::addColumn<QString>("zone");      // the answer to the time zone question; null when it is not asked
        QTest::addColumn<QString>("dayChange"); // the answer to the day change question; null when it is not asked
        QTest::addColumn<QString>("written");   // the file written; empty when none
        QTest::addColumn<QString>("content");   // a piece of it
        QTest::addColumn<int>("icon");          // of the closing box; 0 when none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");

        const QString left = QStringLiteral("\nNot exported, because they are on no day: 1 session, 1 talk. Not "
                                            "exported, because the date does not exist: 1 day.");
        // Berlin left summer time on 30 October 2011, so the event on 31 October has the offset
        // +01:00, while one on 24 October would have +02:00. The blanks around 04:00 check that
        // the answer is trimmed.
        QTest::newRow("XML by its extension, in a zone, with a day change")
            << "%1/p.xml" << "" << "Europe/Berlin" << " 04:00 " << "%1/p.xml"
            << "<date>2011-10-31T10:00:00+01:00</date>" << int(QMessageBox::Information)
            << "Exported 4 events to %1/p.xml." + left << "";
        // An empty zone gives times bound to no zone: DTSTART carries neither a zone parameter nor
        // a closing Z. The line breaks in the expected text make sure that the line holds nothing
        // else.
        QTest::newRow("no extension: the chosen format's is added; floating times")
            << "%1/programme" << "iCalendar (*.ics)" << "" << QString() << "%1/programme.ics"
            << "\r\nDTSTART:20111024T093000\r\n" << int(QMessageBox::Information)
            << "Exported 4 events to %1/programme.ics." + left << "";
        QTest::newRow("file question cancelled") << "" << "" << QString() << QString() << "" << "" << 0 << "" << "";
        QTest::newRow("format question cancelled")
            << "%1/programme" << "-" << QString() << QString() << "" << "" << 0 << "" << "";
        // JSON has no day change question, so the run goes from the zone straight to the error
        // box.
        QTest::newRow("unknown zone") << "%1/p.json" << "" << "Nowhere/City" << QString() << "" << ""
                                      << int(QMessageBox::Critical)
                                      << "Nothing was exported: unknown time zone: Nowhere/City" << "";
        // The last valid time is 23:59; 24:00 is refused and not taken as 00:00 of the next day.
        QTest::newRow("not a day change")
            << "%1/p.xml" << "" << "UTC" << "24:00" << "" << "" << int(QMessageBox::Critical)
            << "Nothing was exported: not a time of day: 24:00 (use HH:MM, 00:00 to 23:59)" << "";
        // The path leads through the plain file named "file" as if it were a directory, which
        // makes the write fail after the questions have been answered.
        QTest::newRow("cannot be written") << "%1/file/p.json" << "" << "UTC" << QString() << "" << ""
                                           << int(QMessageBox::Critical) << "The export could not be written!"
                                           << "Not a directory";
    }
    void command()
    {
        QFETCH(QString, path);
        QFETCH(QString, format);
        QFETCH(QString, zone);
        QFETCH(QString, dayChange);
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
        // isNull() and not isEmpty(): an empty zone is a real answer and has to be queued, or the
        // question would find none waiting.
        if (!zone.isNull())
            prompts.AnswerText(zone);
        if (!dayChange.isNull())
            prompts.AnswerText(dayChange);
        if (icon)
            prompts.AnswerMessage(QMessageBox::Ok);
        QTest::mouseClick(host.Window()->findChild<QPushButton*>(QStringLiteral("m_ExportButton")), Qt::LeftButton);

        const std::vector<PromptRecord>& asked = prompts.Asked();
        QVERIFY(!asked.empty());
        QCOMPARE(asked[0].filter, QStringLiteral("Schedule XML (*.xml);;Schedule JSON (*.json);;iCalendar (*.ics);;Website ... (*)"));
        if (icon) {
            QCOMPARE(int(asked.back().icon), icon);
            QFETCH(QString, message);
            QCOMPARE(asked.back().text, fill(message));
            // QTEST compares with the column of that name for equality, so an empty details column
            // demands a box without further text.
            QTEST(asked.back().informativeText, "details");
        }
        if (!written.isEmpty()) {
            QFile out(fill(written));
            QVERIFY(out.open(QIODevice::ReadOnly));
            QFETCH(QString, content);
            const QByteArray text = out.readAll();
            QVERIFY(text.contains(content.toUtf8()));
            // The one row that both writes a file and gives a day change is the XML one; its "
            // 04:00 " has to appear in the file as 04:00.
            if (!dayChange.isNull())
                QVERIFY(text.contains("<day_change>" + dayChange.trimmed().toUtf8() + "</day_change>"));
        }
        // Nothing else: no temporary file left behind, no file written on failure.
        QStringList files{QStringLiteral("file")};
        if (!written.isEmpty())
            files.append(fill(written).section(QLatin1Char('/'), -1));
        // entryList() sorts by name unless told otherwise, and "file" comes before "p.xml" and
        // "programme.ics", so the expected list is already in order.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
    }

    // "Website ..." for a name without a known extension: the zone, the question about contact data (No by default),
    // the site written into the folder of that name; a folder of other files is left alone with the reason shown.
    void website_data()
    {
        QTest::addColumn<bool>("foreign");  // the folder exists and holds a file of the user's
        // Holds a QMessageBox button as an int. Zero is free to mark the unknown zone because none
        // of the buttons used here has that value.
        QTest::addColumn<int>("contacts");  // the answer to the contacts question; 0: an unknown zone comes first
        QTest::newRow("new folder, without contacts") << false << int(QMessageBox::No);
        QTest::newRow("new folder, with contacts") << false << int(QMessageBox::Yes);
        QTest::newRow("folder of other files") << true << int(QMessageBox::No);
        QTest::newRow("contacts question cancelled") << false << int(QMessageBox::Cancel);
        QTest::newRow("unknown zone") << false << 0;
    }
    void website()
    {
        QFETCH(bool, foreign);
        QFETCH(int, contacts);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString site = dir.filePath(QStringLiteral("site"));
        // The folder is made before the export so that the command meets it with a file in it. In
        // the other rows it does not exist, and its absence later proves that nothing was written.
        if (foreign) {
            QVERIFY(QDir().mkpath(site));
            QFile mine(site + QStringLiteral("/mine.txt"));
            QVERIFY(mine.open(QIODevice::WriteOnly));
        }
        TabTestHost host;
        new GeneralTab(host.Ctx(), host.Tabs());
        auto db = std::make_unique<ConferenceDB>();
        BuildExportConference(*db);
        // The address is set before the database moves to the host. It is looked for below in
        // person-1.html, the page of this entry.
        db->m_People.GetEntryByIndex(1)->m_Email = "ada@example.org";
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

        ScriptedPrompts prompts;
        prompts.AnswerSaveFile(site);
        // An existing folder is taken for the website without the format question.
        if (!foreign)
            prompts.AnswerItem(QStringLiteral("Website ... (*)"));
        prompts.AnswerText(contacts ? QStringLiteral("Europe/Berlin") : QStringLiteral("Nowhere/City"));
        if (contacts)
            prompts.AnswerMessage(QMessageBox::StandardButton(contacts));
        // This OK closes whichever box ends the run: the report of success, the refusal of the
        // folder or the unknown zone. Cancelling the contacts question ends the run without such a
        // box.
        if (contacts != QMessageBox::Cancel)
            prompts.AnswerMessage(QMessageBox::Ok);
        QTest::mouseClick(host.Window()->findChild<QPushButton*>(QStringLiteral("m_ExportButton")), Qt::LeftButton);

        const std::vector<PromptRecord>& asked = prompts.Asked();
        if (!contacts) { // the zone is refused before anything else is asked
            QCOMPARE(asked.back().icon, QMessageBox::Critical);
            QCOMPARE(asked.back().text, QStringLiteral("Nothing was exported: unknown time zone: Nowhere/City"));
            QVERIFY(!QFileInfo::exists(site));
            return;
        }
        // A new folder brings the file, format, zone and contacts questions, so contacts is at 3.
        // An existing folder skips the format question, which moves it to 2.
        const size_t question = foreign ? 2 : 3;
        if (!foreign)
            QCOMPARE(asked[1].items.last(), QStringLiteral("Website ... (*)"));
        QCOMPARE(asked[question].text,
                 QStringLiteral("Publish the people's e-mail addresses, web pages and pictures on the website?"));
        QCOMPARE(asked[question].defaultButton, QMessageBox::No);
        if (contacts == QMessageBox::Cancel) {
            QVERIFY(!QFileInfo::exists(site));
            return;
        }
        if (foreign) {
            QCOMPARE(asked.back().icon, QMessageBox::Critical);
            QCOMPARE(asked.back().text, QStringLiteral("The website could not be written!"));
            QVERIFY(asked.back().informativeText.contains(QStringLiteral("is not a website written by this program")));
            // Hidden files are listed too, so a temporary file with a leading dot would also be
            // noticed.
            QCOMPARE(QDir(site).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mine.txt")});
            return;
        }
        QCOMPARE(asked.back().icon, QMessageBox::Information);
        // Just the beginning is compared; the list of what was not exported follows it.
        QVERIFY(asked.back().text.startsWith(
            QStringLiteral("Exported 4 events as a website of 18 pages to %1.\nNot exported").arg(site)));
        QFile person(site + QStringLiteral("/person-1.html"));
        QVERIFY(person.open(QIODevice::ReadOnly));
        // Checks both directions at once: the address must be on the page after Yes and must be
        // missing after No.
        QCOMPARE(person.readAll().contains("ada@example.org"), contacts == QMessageBox::Yes);
        QVERIFY(QFileInfo(site + QStringLiteral("/session-1.ics")).isFile());
    }

    // The day change question shows the earliest start of the conference; events that start before the day change
    // are named in a warning before anything is written, and the organizer may stop there.
    void dayChangeWarning_data()
    {
        QTest::addColumn<QString>("dayChange");
        QTest::addColumn<QString>("answer"); // to the warning; empty when there is none
        QTest::addColumn<bool>("written");
        // Four events start at 00:00 or 00:30 and so lie before 01:00. With 00:00 as the day
        // change an event at midnight is not before it, and no warning comes.
        QTest::newRow("events before it, exported anyway") << "01:00" << "Export anyway" << true;
        QTest::newRow("events before it, cancelled") << "01:00" << "Cancel" << false;
        QTest::newRow("at midnight, nothing before it") << "00:00" << "" << true;
    }
    void dayChangeWarning()
    {
        QFETCH(QString, dayChange);
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("p.xml"));
        TabTestHost host;
        new GeneralTab(host.Ctx(), host.Tabs());
        auto db = std::make_unique<ConferenceDB>();
        BuildClockChangeConference(*db);
        host.SetDB(std::move(db));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));

        ScriptedPrompts prompts;
        prompts.AnswerSaveFile(path);
        prompts.AnswerText(QStringLiteral("Europe/Berlin"));
        prompts.AnswerText(dayChange);
        // Cancel is a standard button and is answered by its code; "Export anyway" is the
        // command's own button and is answered by its text.
        if (answer == QLatin1String("Cancel"))
            prompts.AnswerMessage(QMessageBox::Cancel);
        else if (!answer.isEmpty())
            prompts.AnswerMessage(answer);
        if (written)
            prompts.AnswerMessage(QMessageBox::Ok);
        QTest::mouseClick(host.Window()->findChild<QPushButton*>(QStringLiteral("m_ExportButton")), Qt::LeftButton);

        const std::vector<PromptRecord>& asked = prompts.Asked();
        // File, zone and day change are asked in each row; the warning and the closing report add
        // one each. Exported anyway gives 3 + 1 + 1 = 5, cancelled 3 + 1 + 0 = 4, midnight 3 + 0 +
        // 1 = 4.
        QCOMPARE(asked.size(), size_t(3 + !answer.isEmpty() + written));
        QCOMPARE(asked[2].text, QStringLiteral("Day change (HH:MM): viewer apps show events before it under the day "
                                               "before (the earliest event starts at 00:00):"));
        if (!answer.isEmpty()) {
            const PromptRecord& warning = asked[3];
            QCOMPARE(int(warning.icon), int(QMessageBox::Warning));
            QCOMPARE(warning.title, QStringLiteral("Export"));
            // The time of day is what counts, whatever the date: the four events lie on 27 March,
            // 28 March and 31 October. The details list them in the order of their dates.
            QCOMPARE(warning.text, QStringLiteral("4 events start before the day change 01:00 (the earliest at 00:00), "
                                                  "so viewer apps show them under the day before."));
            QCOMPARE(warning.informativeText,
                     QStringLiteral("\"Whole Day\" 2021-03-27 00:00\n\"Night Owls\" 2021-03-27 00:30\n"
                                    "\"All Spring\" 2021-03-28 00:00\n\"All Autumn\" 2021-10-31 00:00"));
            QCOMPARE(warning.buttons, QStringList({QStringLiteral("Export anyway"), QStringLiteral("Cancel")}));
            // Pressing Enter without reading must not export, so the default is Cancel.
            QCOMPARE(warning.defaultButton, QMessageBox::Cancel);
        }
        QCOMPARE(QFileInfo::exists(path), written);
        if (written)
            QCOMPARE(asked.back().text, QStringLiteral("Exported 10 events to %1.").arg(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), written ? QStringList{QStringLiteral("p.xml")} : QStringList());
    }

    // The format, the time zone and the day change chosen for a database file are offered by its next export, also
    // when the file is reached by another path; another file gets the defaults.
    void remembersChoicesPerFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString db = dir.filePath(QStringLiteral("conf.db")), other = dir.filePath(QStringLiteral("other.db"));
        ConferenceDB built;
        BuildExportConference(built);
        // Both files have to exist on disk, because a link can be resolved to its target only for
        // a real file. Their contents are the same, so only the file can tell the two apart.
        QVERIFY(built.SerializeFile(db.toStdString()) && built.SerializeFile(other.toStdString()));
        QVERIFY(QFile::link(db, dir.filePath(QStringLiteral("link.db"))));

        TabTestHost host;
        new GeneralTab(host.Ctx(), host.Tabs());
        auto model = std::make_unique<ConferenceDB>();
        BuildExportConference(*model);
        host.SetDB(std::move(model));
        host.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.Window()));
        auto* button = host.Window()->findChild<QPushButton*>(QStringLiteral("m_ExportButton"));
        const QString xml = QStringLiteral("Schedule XML (*.xml)");
        const QString systemZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());

        // What the questions proposed before they were answered: the path in the file dialog, the
        // index of the format, and the initial texts of the zone and day change questions.
        struct Offer
        {
            QString dir;
            int format;
            QString zone, dayChange;
        };
        // One export into "out" without an extension, choosing XML; what the questions offered.
        auto exportOnce = [&](const QString& file, const QString& zone, const QString& dayChange) {
            host.fileName = file;
            ScriptedPrompts prompts;
            prompts.AnswerSaveFile(dir.filePath(QStringLiteral("out")));
            prompts.AnswerItem(xml);
            prompts.AnswerText(zone);
            prompts.AnswerText(dayChange);
            prompts.AnswerMessage(QMessageBox::Ok);
            QTest::mouseClick(button, Qt::LeftButton);
            const std::vector<PromptRecord>& asked = prompts.Asked();
            return asked.size() == 5 ? Offer{asked[0].dir, asked[1].current, asked[2].initialText, asked[3].initialText}
                                     : Offer{QStringLiteral("asked %1 questions").arg(asked.size()), -1, {}, {}};
        };

        const Offer first = exportOnce(db, QStringLiteral("Europe/Berlin"), QStringLiteral("04:30"));
        QCOMPARE(first.dir, QString());
        QCOMPARE(first.format, 0);
        QCOMPARE(first.zone, systemZone);
        QCOMPARE(first.dayChange, QStringLiteral("00:00"));

        // The answers given here differ from the remembered ones, so the check can tell an offer
        // from an echo: Berlin and 04:30 must be offered while New York and 03:00 are typed.
        const Offer again = exportOnce(dir.filePath(QStringLiteral("link.db")), QStringLiteral("America/New_York"),
                                       QStringLiteral("03:00"));
        // The proposal carries the name of the link's target, conf, with the extension of the last
        // format. canonicalPath() is used because the temporary directory may itself be reached
        // through a link.
        QCOMPARE(again.dir, QFileInfo(db).canonicalPath() + QStringLiteral("/conf.xml"));
        QCOMPARE(again.format, 0);
        QCOMPARE(again.zone, QStringLiteral("Europe/Berlin"));
        QCOMPARE(again.dayChange, QStringLiteral("04:30"));

        const Offer elsewhere = exportOnce(other, QStringLiteral("UTC"), QStringLiteral("00:00"));
        QCOMPARE(elsewhere.dir, QString());
        QCOMPARE(elsewhere.zone, systemZone);
        QCOMPARE(elsewhere.dayChange, QStringLiteral("00:00"));

        // The JSON chosen last is the format offered next.
        host.fileName = db;
        {
            ScriptedPrompts prompts;
            prompts.AnswerSaveFile(dir.filePath(QStringLiteral("out.json")));
            prompts.AnswerText(QStringLiteral(""));
            prompts.AnswerMessage(QMessageBox::Ok);
            QTest::mouseClick(button, Qt::LeftButton);
            // The .json extension settles the format, so the zone question is at 1. It offers New
            // York, which was chosen through the link: both paths share one set of choices, for
            // writing as well as for reading.
            QCOMPARE(prompts.Asked().at(1).initialText, QStringLiteral("America/New_York"));
        }
        ScriptedPrompts prompts;
        prompts.AnswerSaveFile(dir.filePath(QStringLiteral("out")));
        prompts.AnswerItem(xml);
        prompts.AnswerText(QString());
        // Cancelling the day change ends the run, so no closing box needs an answer; the offers to
        // be checked have been recorded by then.
        prompts.CancelText();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(prompts.Asked().at(0).dir, QFileInfo(db).canonicalPath() + QStringLiteral("/conf.json"));
        QCOMPARE(prompts.Asked().at(1).current, 1);
        // An empty zone that was chosen is remembered as such and differs from no choice at all,
        // for which the system's zone is offered.
        QCOMPARE(prompts.Asked().at(2).initialText, QString()); // no zone, as chosen
    }
};

QTEST_MAIN(TestScheduleExportCommand)
#include "tst_scheduleexportdb.moc"
