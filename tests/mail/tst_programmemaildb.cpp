// "Generate programme mails" on the People tab: the questions, the older version it compares with, and the script
// it writes, run against a fake sender.
#include "ConferenceDB.h"
#include "DatabaseSnapshot.h"
#include "MailScript.h"
#include "MailScriptRun.h"
#include "ScriptedPrompts.h"
#include "mail/PermissionMail.h"
#include "model/RichConference.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Expected wording of the first question; changesSinceOlderVersion compares it in full, so a
// change of the text in the command has to be repeated here.
const QString kWhich = "Which mails to the speakers and chairs do you want to generate?";

// The mail dialog answered with the sender on PATH and OK.
int AcceptWithSender(QDialog& d)
{
    // The click is delivered before mouseClick returns, so result() already holds what OK set.
    // Both object names must match the dialog's own, as findChild returns null for a name it does
    // not find.
    d.show();
    d.findChild<QLineEdit*>("textEdit_MailCommand")->setText("sendEmail");
    QTest::mouseClick(d.findChild<QPushButton*>("pushButton_OK"), Qt::LeftButton);
    return d.result();
}

QList<QByteArray> Recipients(const QList<SenderCall>& calls)
{
    QList<QByteArray> to;
    // Element 7 of a call is taken as the recipient. A call with seven or fewer elements yields a
    // placeholder, so the comparison fails with a readable list instead of an index out of range.
    for (const SenderCall& c : calls)
        to << (c.size() > 7 ? c[7] : QByteArray("<short call>"));
    return to;
}

} // namespace

// Each test builds a conference, queues the answers in a ScriptedPrompts in the order the command
// will ask for them, calls the command and then reads back what was asked and which files exist.
// The commands return true only in the test where a script is written; the refusals are told apart
// by the last message and its informative text.
class TestProgrammeMailDB : public QObject
{
    Q_OBJECT

private slots:
    void changesSinceOlderVersion()
    {
        QTemporaryDir tmp;
        ConferenceDB built;
        BuildRichConference(built);
        // Set before the old version is saved, so the address is the same in both versions and the
        // moved session is the only difference between them.
        built.m_People.GetEntryByIndex(3)->m_Email = "zoe@example.org";
        const QString oldPath = tmp.filePath("old.db");
        QVERIFY(built.SerializeFile(oldPath.toStdString()));
        // Zoë's session "Closing" moves to the next hour.
        built.m_Sessions.GetEntryByIndex(4)->m_Start += 60;
        // Taken after the move, while old.db was written before it; swapping the steps would leave
        // nothing to report.
        auto now = LoadSnapshot(TakeSnapshot(built));

        MailScriptRun run(tmp.filePath("run"));
        ScriptedPrompts prompts;
        prompts.AnswerMessage(QStringLiteral("What changed since an older version..."));
        prompts.AnswerOpenFile(oldPath);
        prompts.AnswerSaveFile(run.ScriptPath());
        prompts.AnswerDialog(AcceptWithSender);
        prompts.AnswerMessage(QMessageBox::Ok);
        QWidget window;
        QVERIFY(peopleProgrammeMail(now.get(), QString(), &window, prompts));
        QCOMPARE(prompts.Asked().at(0).text, kWhich);
        QCOMPARE(prompts.Asked().at(0).buttons,
                 (QStringList{"What changed since an older version...", "Everyone's slot", "Cancel"}));
        QCOMPARE(prompts.MessageTexts().last(),
                 "Mails in the script: 1 (people concerned without an e-mail address: 0).");
        QVERIFY(run.Run("sh"));
        // The whole list is compared, so a mail to anybody whose slot did not change fails here
        // too. It also proves there is exactly one call before at(0) is used below.
        QCOMPARE(Recipients(run.Calls()), QList<QByteArray>{"zoe@example.org"});
        QVERIFY(run.Calls().at(0).at(9).contains("The session 'Closing' that you chair has moved."));
    }

    // A script named as one of the database files the command reads, under its own name or through a link, is
    // refused before the mail dialog, and the file is left as it was.
    void refusesItsInputs_data()
    {
        QTest::addColumn<QString>("mails"); // the first answer; empty: the permission mails
        QTest::addColumn<QString>("script"); // a file of the temporary folder
        QTest::newRow("permission: open database") << QString() << "open.db";
        // The same file under another name: comparing the path strings alone would not catch it.
        QTest::newRow("permission: link to it") << QString() << "link.db";
        QTest::newRow("slots: open database") << "Everyone's slot" << "open.db";
        QTest::newRow("changes: open database") << "What changed since an older version..." << "open.db";
        // Here the script is named as the file picked during the command, not as the database that
        // is open.
        QTest::newRow("changes: older version") << "What changed since an older version..." << "old.db";
    }
    void refusesItsInputs()
    {
        QFETCH(QString, mails);
        QFETCH(QString, script);
        QTemporaryDir tmp;
        ConferenceDB db;
        BuildRichConference(db);
        const QString open = tmp.filePath("open.db"), old = tmp.filePath("old.db");
        // Both files come from the same database, so the bytes read from open.db below serve as
        // the reference for old.db as well.
        QVERIFY(db.SerializeFile(open.toStdString()) && db.SerializeFile(old.toStdString()));
        QVERIFY(QFile::link(open, tmp.filePath("link.db")));
        QFile f(open);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();

        ScriptedPrompts prompts;
        if (!mails.isEmpty())
            prompts.AnswerMessage(mails);
        // The row "changes: older version" thus queues the kind of mails, old.db to open, old.db
        // to save and OK, while a permission row queues just the last two.
        if (mails.startsWith("What changed"))
            prompts.AnswerOpenFile(old);
        prompts.AnswerSaveFile(tmp.filePath(script));
        prompts.AnswerMessage(QMessageBox::Ok);
        QWidget window;
        QVERIFY(mails.isEmpty() ? !peoplePermissionMail(&db, open, &window, prompts)
                                : !peopleProgrammeMail(&db, open, &window, prompts));
        QCOMPARE(prompts.MessageTexts().last(), "The mail script was not written!");
        // The message above is the same when a mail is too long, so the informative text has to
        // show that this refusal is about an input file.
        QVERIFY2(prompts.Asked().back().informativeText.contains(" is the input file "),
                 qPrintable(prompts.Asked().back().informativeText));
        // Writing through link.db would change open.db, so reading these two covers the link row
        // as well.
        for (const QString& path : {open, old}) {
            QFile in(path);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), bytes);
        }
    }

    void stopsWithoutWriting()
    {
        QTemporaryDir tmp;
        ConferenceDB db;
        BuildRichConference(db);
        QWidget window;
        {
            ScriptedPrompts prompts;
            prompts.AnswerMessage(QMessageBox::Cancel);
            QVERIFY(!peopleProgrammeMail(&db, QString(), &window, prompts));
        }
        {
            const QString broken = tmp.filePath("broken.db");
            QFile f(broken);
            // The text ends inside a quoted value with its bracket still open, so it cannot be
            // read as a whole database. The file is closed before the command opens it, so that
            // the bytes are on disk.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("<\"1\" \"open") > 0);
            f.close();
            ScriptedPrompts prompts;
            prompts.AnswerMessage(QStringLiteral("What changed since an older version..."));
            prompts.AnswerOpenFile(broken);
            prompts.AnswerMessage(QMessageBox::Ok);
            QVERIFY(!peopleProgrammeMail(&db, QString(), &window, prompts));
            QCOMPARE(prompts.MessageTexts().last(), "The database failed to load!");
        }
        {
            // A slot mail too long for a command line: refused, naming the chair, nothing written.
            ConferenceDB huge;
            BuildRichConference(huge);
            // The name alone is as long as the limit, so a mail that holds it and anything else
            // exceeds it.
            huge.m_People.GetEntryByIndex(1)->m_LastName = std::string(kMaxMailArgument, 'Z');
            ScriptedPrompts prompts;
            prompts.AnswerMessage(QStringLiteral("Everyone's slot"));
            prompts.AnswerSaveFile(tmp.filePath("slots.sh"));
            prompts.AnswerDialog(AcceptWithSender);
            prompts.AnswerMessage(QMessageBox::Ok);
            QVERIFY(!peopleProgrammeMail(&huge, QString(), &window, prompts));
            QCOMPARE(prompts.MessageTexts().last(), "The mail script was not written!");
            // Only the start of the name is compared, so the check does not depend on how the rest
            // of it is shown.
            QVERIFY(prompts.Asked().back().informativeText.contains("\nPerson #1 (Jo ZZZ"));
        }
        // broken.db was written by the test itself; a slots.sh, even an empty one, would show up
        // here.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList{"broken.db"});
        ConferenceDB empty;
        ScriptedPrompts none; // a database without sessions asks nothing
        QVERIFY(!peopleProgrammeMail(&empty, QString(), &window, none));
    }
};

// The tests create widgets, which need the QApplication that this macro sets up in a build with Qt
// Widgets.
QTEST_MAIN(TestProgrammeMailDB)
#include "tst_programmemaildb.moc"
