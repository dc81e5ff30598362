// The permission-mail command as the user meets it: the mail dialog with its defaults and live preview, the file
// question, the script it writes (run for real), and the message when the file cannot be written.

#include "DialogClicker.h"
#include "EditorSettings.h"
#include "MailConference.h"
#include "MailScript.h"
#include "MailScriptRun.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "UserInput.h"
#include "mail/PermissionMail.h"
#include "mail/QMailDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Field names in grid row order. dialogLayout pairs them by index with its labels and defaults, so
// a new row has to go to the same place in all three lists.
const char* const kFields[] = {"textEdit_MailCommand",  "textEdit_FromParam", "textEdit_ToParam",
                               "textEdit_SubjectParam", "textEdit_BodyParam", "textEdit_SupplParam"};

// The order differs from the rows of the dialog: command, additional parameters, sender, subject,
// recipient, body. preview_data derives its expected strings from this one by replacement, so each
// replaced piece, such as -f followed by a quote, must occur here exactly once.
const QString kDefaultPreview = "./sendEmail -s smtp.example.org -f \"organizers@example.org\" -u \"email subject\" "
                                "-t \"author@example.org\" -m \"Dear author, ...\"";

// Callers use the returned pointer directly, so the warning is what tells which name was wrong
// when a lookup gives null.
QLineEdit* Field(QDialog& d, const QString& name)
{
    auto* edit = d.findChild<QLineEdit*>(name);
    if (!edit)
        qWarning("no line edit %s", qPrintable(name));
    return edit;
}

QString Preview(QDialog& d)
{
    return d.findChild<QPlainTextEdit*>("preview")->toPlainText();
}

// Replaces the field's text by typing, as a user does.
void Retype(QDialog& d, const QString& field, const QString& text)
{
    QLineEdit* edit = Field(d, field);
    // Selecting and deleting first matters when the new text is empty: typing nothing sends no
    // keys, so the old text would stay and the "emptied" row would test nothing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text);
}

// A scripted answer to the mail dialog: types the given fields, then clicks the button.
std::function<int(QDialog&)> Fill(QList<QPair<QString, QString>> fields, const QString& button = "pushButton_OK")
{
    // Captures by value, because the answer runs later, inside the command under test, when the
    // arguments of Fill are gone.
    return [fields, button](QDialog& d) {
        d.show();
        for (const auto& [name, text] : fields)
            Retype(d, name, text);
        // The dialog is shown but has no modal loop here. The click closes it through its own
        // button handling, and result() then holds the code that a modal run would have returned.
        QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
        return d.result();
    };
}

// Passing the length keeps embedded NUL bytes, and no text decoding takes place, so the sender's
// arguments are compared byte for byte.
QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Gives the permission bits without the file type: a regular file with st_mode 0100600 gives 0600.
// A failed stat gives -1, which equals no masked mode.
int ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself: it fills the table for the slot of the same name, which then runs once for each
// row.
class TestPermissionMail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void dialogLayout();
    void preview_data();
    void preview();
    void settingsReplacePlaceholders();
    void realDialog_data();
    void realDialog();
    void nothingWritten_data();
    void nothingWritten();
    void writesScript();
    void unwritable_data();
    void unwritable();

private:
    // Removed with its contents when the test object is destroyed, so it has to be a member: a
    // local in initTestCase would be gone before the first test.
    QTemporaryDir m_SettingsDir;
};

void TestPermissionMail::initTestCase()
{
    // The tests' own settings, never the user's.
    QVERIFY(m_SettingsDir.isValid());
    // Has to come before the first use of EditorSettings::Store(), as setPath has no effect on
    // QSettings objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_SettingsDir.path());
}

// Runs after every test function and every data row, also after a failed one. Without it the
// addresses and host stored by settingsReplacePlaceholders would replace the defaults that other
// tests expect.
void TestPermissionMail::cleanup()
{
    EditorSettings::Store().clear();
}

void TestPermissionMail::dialogLayout()
{
    QWidget window;
    QMailDialog d(&window);
    QCOMPARE(d.parentWidget(), &window);
    QCOMPARE(d.windowTitle(), QStringLiteral("Email Parameter Window"));
    QCOMPARE(d.size(), QSize(500, 300));
    // The cast gives null for any other layout class, so the check has to precede the first use of
    // the pointer.
    auto* layout = qobject_cast<QVBoxLayout*>(d.layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(layout->spacing(), 6);
    QCOMPARE(layout->contentsMargins(), QMargins(11, 11, 11, 11));

    auto* params = d.findChild<QGroupBox*>("groupBox_params");
    QCOMPARE(params->title(), QStringLiteral("Parameter"));
    auto* grid = qobject_cast<QGridLayout*>(params->layout());
    QCOMPARE(grid->objectName(), QStringLiteral("gridLayoutParams"));
    const QStringList labels{"Mail Command",          "\"From\" Parameter",      "\"To\" Parameter",
                             "\"Subject\" Parameter", "\"Mail Body\" Parameter", "Additional Parameters"};
    const QStringList defaults{"./sendEmail", "-f", "-t", "-u", "-m", "-s smtp.example.org"};
    for (int row = 0; row < 6; ++row) {
        const QString field = kFields[row];
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        auto* edit = qobject_cast<QLineEdit*>(grid->itemAtPosition(row, 1)->widget());
        QVERIFY(label && edit);
        // Label and field names differ in their prefix only: textEdit_FromParam goes with
        // label_FromParam.
        QCOMPARE(label->objectName(), QString(field).replace("textEdit_", "label_"));
        QCOMPARE(label->text(), labels[row]);
        QCOMPARE(edit->objectName(), field);
        QCOMPARE(edit->text(), defaults[row]);
    }
    QCOMPARE(d.GetMailCommand(), QStringLiteral("./sendEmail"));
    QCOMPARE(d.GetSupplParam(), QStringLiteral("-s smtp.example.org"));

    QCOMPARE(d.findChild<QGroupBox*>("groupBox_preview")->title(), QStringLiteral("Preview"));
    QCOMPARE(d.findChild<QGroupBox*>("groupBox_preview")->layout()->objectName(), QStringLiteral("gridLayoutPreview"));
    QVERIFY(d.findChild<QPlainTextEdit*>("preview")->isReadOnly());
    // Nothing has been typed yet, so the preview must already be filled when the dialog is
    // constructed.
    QCOMPARE(Preview(d), kDefaultPreview);

    auto* frame = d.findChild<QFrame*>("frame_btn");
    QCOMPARE(frame->frameShape(), QFrame::NoFrame);
    QCOMPARE(frame->lineWidth(), 0);
    QCOMPARE(frame->layout()->objectName(), QStringLiteral("horizontalBtnLayout"));
    QCOMPARE(d.findChild<QPushButton*>("pushButton_OK")->text(), QStringLiteral("OK"));
    QCOMPARE(d.findChild<QPushButton*>("pushButton_Cancel")->text(), QStringLiteral("Cancel"));
}

// Each row changes one field and expects the default preview with just that piece replaced. The
// constant is copied first because QString::replace changes the string it is called on.
void TestPermissionMail::preview_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("command") << "textEdit_MailCommand"
                             << "/usr/bin/sendemail"
                             << QString(kDefaultPreview).replace("./sendEmail", "/usr/bin/sendemail");
    QTest::newRow("from") << "textEdit_FromParam"
                          << "--from" << QString(kDefaultPreview).replace("-f \"", "--from \"");
    QTest::newRow("to") << "textEdit_ToParam"
                        << "--to" << QString(kDefaultPreview).replace("-t \"", "--to \"");
    QTest::newRow("subject") << "textEdit_SubjectParam"
                             << "--subject" << QString(kDefaultPreview).replace("-u \"", "--subject \"");
    QTest::newRow("body") << "textEdit_BodyParam"
                          << "--body" << QString(kDefaultPreview).replace("-m \"", "--body \"");
    // The replaced text includes "smtp.", so the two mail addresses at example.org stay as they
    // are.
    QTest::newRow("additional, non-ASCII")
        << "textEdit_SupplParam" << QString::fromUtf8("-s smtp.bücher.example")
        << QString(kDefaultPreview).replace("smtp.example.org", QString::fromUtf8("smtp.bücher.example"));
    // The spaces on both sides of the additional parameters stay when the field is empty, so two
    // spaces stand between the command and -f.
    QTest::newRow("emptied") << "textEdit_SupplParam"
                             << "" << QString(kDefaultPreview).replace(" -s smtp.example.org ", "  ");
}

void TestPermissionMail::preview()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QMailDialog d(nullptr);
    d.show();
    Retype(d, field, text);
    // No button has been clicked, so the preview must have followed the typing by itself.
    QCOMPARE(Preview(d), expected);
}

void TestPermissionMail::settingsReplacePlaceholders()
{
    {
        // The block ends the life of this settings object, which writes its pending values, before
        // the dialog is constructed and reads them.
        QSettings s = EditorSettings::Store();
        s.setValue("mail/sampleFrom", "chairs@conf.test");
        s.setValue("mail/sampleTo", QString::fromUtf8("jürgen@conf.test"));
        s.setValue("mail/smtpHost", "relay.conf.test");
    }
    QMailDialog d(nullptr);
    QCOMPARE(d.GetSupplParam(), QStringLiteral("-s relay.conf.test"));
    QCOMPARE(Preview(d),
             QString::fromUtf8("./sendEmail -s relay.conf.test -f \"chairs@conf.test\" -u \"email subject\" "
                               "-t \"jürgen@conf.test\" -m \"Dear author, ...\""));

    // The app's web page named in the message.
    EditorSettings::Store().setValue("mail/appWebPage", "https://app.conf.test/$x");
    ConferenceDB db;
    BuildThreePeople(db);
    QTemporaryDir tmp;
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(tmp.filePath("mail.sh"));
    // An empty field list leaves all defaults in place and just clicks OK.
    prompts.AnswerDialog(Fill({}));
    QVERIFY(peoplePermissionMail(&db, QString(), nullptr, prompts));
    const std::string script = ReadFile(tmp.filePath("mail.sh"));
    // The message stands inside double quotes in the script, where the shell would replace $x by a
    // variable's value. The script therefore has to hold a backslash before the dollar sign; the
    // second backslash here belongs to the C++ literal.
    QVERIFY(script.find("Agendarium app (see https://app.conf.test/\\$x). ") != std::string::npos);
}

void TestPermissionMail::realDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // The numbers are QDialog::Accepted (1) and QDialog::Rejected (0).
    QTest::newRow("OK") << "OK" << 1;
    QTest::newRow("Cancel") << "Cancel" << 0;
}

void TestPermissionMail::realDialog()
{
    // The real modal run: typed texts come back exactly, spaces and non-ASCII included.
    QFETCH(QString, button);
    QFETCH(int, result);
    // The leading space and the two trailing ones would reveal any trimming between the field and
    // its getter.
    const QString command = QString::fromUtf8(" ~/bin/send mail  ");
    const QString suppl = QString::fromUtf8("-o message-header=\"X-Grüße: ja\"");
    // Set up before RunDialog, because that call returns only once the dialog has been closed. The
    // captured locals outlive the call, so references are enough here.
    DialogClicker clicker({[&](QDialog* d) {
        Retype(*d, "textEdit_MailCommand", command);
        Retype(*d, "textEdit_SupplParam", suppl);
        QTest::mouseClick(d->findChild<QPushButton*>("pushButton_" + QString(button == "OK" ? "OK" : "Cancel")),
                          Qt::LeftButton);
    }});
    QWidget window;
    QMailDialog d(&window);
    QCOMPARE(RealPrompts().RunDialog(d), result);
    QVERIFY(clicker.Done());
    QCOMPARE(clicker.Seen(0).className, QStringLiteral("QMailDialog"));
    QCOMPARE(clicker.Seen(0).title, QStringLiteral("Email Parameter Window"));
    QCOMPARE(clicker.Seen(0).buttons, (QStringList{"OK", "Cancel"}));
    QVERIFY(!d.isVisible());
    // Holds for both rows: Cancel changes the result code, while the getters still return what was
    // typed.
    QCOMPARE(d.GetMailCommand(), command);
    QCOMPARE(d.GetSupplParam(), suppl);
    // A field nobody typed into keeps its default.
    QCOMPARE(d.GetFromParam(), QStringLiteral("-f"));
}

// Each row stops one step later than the one before: without people nothing is asked, then the
// file question is cancelled, then the mail dialog.
void TestPermissionMail::nothingWritten_data()
{
    QTest::addColumn<int>("people");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QString>("dialogButton"); // empty: the dialog is not reached
    QTest::newRow("no people") << 0 << false << "";
    QTest::newRow("file question cancelled") << 4 << false << "";
    QTest::newRow("mail dialog cancelled") << 4 << true << "pushButton_Cancel";
}

void TestPermissionMail::nothingWritten()
{
    QFETCH(int, people);
    QFETCH(bool, chooseFile);
    QFETCH(QString, dialogButton);

    ConferenceDB db;
    if (people)
        BuildHostileConference(db);
    // The column serves as a yes or no when the database is built, so this confirms that the
    // number in the row is the real count.
    QCOMPARE(int(db.m_People.GetEntryCount()), people);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("mail.sh");
    ScriptedPrompts prompts;
    // Answers are prepared just for the questions the row should reach; an empty file name stands
    // for a cancelled file question.
    if (people)
        prompts.AnswerSaveFile(chooseFile ? path : QString());
    if (!dialogButton.isEmpty())
        prompts.AnswerDialog(Fill({{"textEdit_MailCommand", "sendEmail"}}, dialogButton));
    QWidget window;
    QVERIFY(!peoplePermissionMail(&db, QString(), &window, prompts));
    QVERIFY(prompts.AllAnswered());
    // Gives 0, 1 and 2 questions for the three rows, which also fixes the order: the file is asked
    // for before the mail dialog opens.
    QCOMPARE(prompts.Asked().size(), size_t(people ? (dialogButton.isEmpty() ? 1 : 2) : 0));
    // In the last row a path had already been chosen, so this shows that the file is not created
    // before the dialog is accepted.
    QVERIFY(QDir(tmp.path()).isEmpty());
}

void TestPermissionMail::writesScript()
{
    // An existing script is replaced whole and keeps its permissions; the parameters typed into the dialog go into
    // the script as typed (non-ASCII as UTF-8), the database values reach the sender unchanged.
    ConferenceDB db;
    BuildHostileConference(db);
    QTemporaryDir tmp;
    MailScriptRun run(tmp.path());
    WriteFile(run.ScriptPath(), "old script\n");
    // Mode 0600 is narrower than what a new file usually gets, so a script that was deleted and
    // created anew would normally show up in the later mode check.
    QVERIFY(::chmod(run.ScriptPath().toLocal8Bit().constData(), 0600) == 0);

    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(run.ScriptPath());
    prompts.AnswerDialog(Fill({{"textEdit_MailCommand", "sendEmail"},
                               {"textEdit_FromParam", "--from"},
                               {"textEdit_SupplParam", QString::fromUtf8("-o subject-prefix=Grüße")}}));
    QWidget window;
    QVERIFY(peoplePermissionMail(&db, QString(), &window, prompts));
    QVERIFY(prompts.AllAnswered());

    const std::vector<PromptRecord>& asked = prompts.Asked();
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[0].kind, PromptKind::SaveFile);
    QCOMPARE(asked[0].title, QStringLiteral("Name of the shell script"));
    QCOMPARE(asked[0].filter, QStringLiteral("Shell Cripts (*.sh *.command *.bat)"));
    QCOMPARE(asked[0].dir, QString());
    QCOMPARE(asked[0].parent, &window);
    QCOMPARE(asked[1].kind, PromptKind::Dialog);
    QCOMPARE(asked[1].dialogClass, QStringLiteral("QMailDialog"));
    QCOMPARE(asked[1].parent, &window);

    QCOMPARE(ModeOf(run.ScriptPath()), 0600);
    const QByteArray script = QByteArray::fromStdString(ReadFile(run.ScriptPath()));
    // Being at the very start, the command also proves that the old text was not kept in front of
    // it. The additional parameters come before the sender, as in the preview.
    QVERIFY(script.startsWith(QString::fromUtf8("sendEmail -o subject-prefix=Grüße --from \"").toUtf8()));
    QCOMPARE(script.count("\nsendEmail "), 2); // three commands, each starting a line

    QVERIFY2(run.Run("sh"), run.Errors().constData());
    QList<SenderCall> intended;
    for (size_t i = 0; i < db.m_People.GetEntryCount(); ++i) {
        const SciPerson* p = db.m_People.GetEntryByPos(i);
        // People without an address get no mail. Of the four people in this database three remain,
        // which the size check below confirms, so the comparison cannot pass on an empty list.
        if (p->m_Email.empty())
            continue;
        // These are the arguments after the shell has split and unquoted the line. The additional
        // parameters are written unquoted and arrive as two arguments, while each database value
        // arrives as one, whatever characters it holds. -u, -t and -m are the defaults that were
        // not retyped.
        intended << SenderCall{"-o",     QString::fromUtf8("subject-prefix=Grüße").toUtf8(),
                               "--from", Bytes(db.m_ContactEmail),
                               "-u",     Bytes(db.m_Name),
                               "-t",     Bytes(p->m_Email),
                               "-m",     Bytes(PermissionMessage(*p, db, kDefaultAppWebPage))};
    }
    QCOMPARE(intended.size(), 3);
    QCOMPARE(run.Calls(), intended);
    // Besides the script there is just the sender, so running it made the shell create no other
    // file here.
    QCOMPARE(run.WorkEntries(), (QStringList{"mail.sh", "sendEmail"}));
}

// The expected texts come from the system's own error codes, so they match whatever wording or
// language the platform uses.
void TestPermissionMail::unwritable_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a regular file") << "plain.txt/mail.sh" << qt_error_string(ENOTDIR);
    QTest::newRow("missing directory") << "nodir/mail.sh" << qt_error_string(ENOENT);
    QTest::newRow("a directory") << "adir" << qt_error_string(EISDIR);
}

void TestPermissionMail::unwritable()
{
    QFETCH(QString, relative);
    QFETCH(QString, text);
    QVERIFY(!text.isEmpty());
    ConferenceDB db;
    BuildThreePeople(db);
    QTemporaryDir tmp;
    WriteFile(tmp.filePath("plain.txt"), "keep");
    QVERIFY(QDir(tmp.path()).mkdir("adir"));
    // Hidden entries are included so that a leftover temporary file with a dot name would be
    // noticed too.
    const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    const QStringList before = QDir(tmp.path()).entryList(filter);

    // Three answers in the order they are used: the failure is reported only after the file has
    // been chosen and the mail dialog accepted.
    ScriptedPrompts prompts;
    prompts.AnswerSaveFile(tmp.filePath(relative));
    prompts.AnswerDialog(Fill({}));
    prompts.AnswerMessage(QMessageBox::Ok);
    QWidget window;
    QVERIFY(!peoplePermissionMail(&db, QString(), &window, prompts));
    QVERIFY(prompts.AllAnswered());

    const PromptRecord& box = prompts.Asked().back();
    QCOMPARE(box.kind, PromptKind::Message);
    // Unlike the file question and the mail dialog, the message has no parent, although a window
    // was passed to the command.
    QCOMPARE(box.parent, nullptr);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, QStringLiteral("Unable to open file"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QStringList{"OK"});
    QCOMPARE(QDir(tmp.path()).entryList(filter), before);
    QCOMPARE(ReadFile(tmp.filePath("plain.txt")), std::string("keep"));
    // The list of entries shows only that adir still exists, so its contents need a check of their
    // own.
    QVERIFY(QDir(tmp.filePath("adir")).isEmpty());
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestPermissionMail)
#include "tst_permissionmail.moc"
