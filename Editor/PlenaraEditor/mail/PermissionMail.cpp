/*
 * Turns the conference database into a shell script of mail commands, either for permissions or
 * for programme slots and changes. Both public functions first check that there is something to
 * mail, then pass through the same three helpers: one asks for the file and mail parameters, one
 * refuses oversized values, one writes. Any step can end the command, and the script is written
 * only in the last of them, so stopping earlier leaves an existing script untouched. The database
 * is only read.
 */
#include "mail/PermissionMail.h"

#include "ConferenceDB.h"
#include "DatabaseDiagnosis.h"
#include "MailScript.h"
#include "OutputCheck.h"
#include "Prompts.h"
#include "mail/MailSettings.h"
#include "diff/ProgrammeMail.h"
#include "mail/QMailDialog.h"

#include <memory>

namespace {

// The script's file and the mail sender's parameters; false when the user cancelled either or chose one of the
// database files the command reads (`inputs`) for the script.
bool AskScript(QWidget* parent, Prompts& prompts, const QStringList& inputs, QString& path, MailParameters& params)
{
    path = prompts.GetSaveFileName(parent, QStringLiteral("Name of the shell script"), QString(),
                                   QStringLiteral("Shell Cripts (*.sh *.command *.bat)"));
    // The empty path of a cancelled question is tested first, so the comparison with the input
    // files sees only a path that was really chosen.
    if (path.isEmpty() ||
        RefuseInputAsOutput(parent, prompts, QStringLiteral("The mail script was not written!"), path, inputs))
        return false;

    QMailDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // The parameters are filled only once the dialog was accepted; after a false return `path` may
    // already be set while `params` is still untouched, so callers must use neither.
    params.command = dialog.GetMailCommand().toStdString();
    params.fromParam = dialog.GetFromParam().toStdString();
    params.toParam = dialog.GetToParam().toStdString();
    params.subjectParam = dialog.GetSubjectParam().toStdString();
    params.bodyParam = dialog.GetBodyParam().toStdString();
    params.supplParam = dialog.GetSupplParam().toStdString();
    // The web page is not a field read from the dialog; it comes from the stored mail settings.
    params.appWebPage = MailSettings::Load().appWebPage.toStdString();
    return true;
}

// Written whole or not at all, so a failed write (a full disk, too) is seen and reported, and never leaves a half
// script that would mail only some of the people.
bool WriteScript(const QString& path, const std::string& script, Prompts& prompts)
{
    int error = 0;
    if (!WriteMailScript(path.toStdString(), script, false, &error)) {
        MessageBoxRequest box;
        box.icon = QMessageBox::Information;
        box.title = QStringLiteral("Unable to open file");
        box.text = qt_error_string(error);
        box.buttons = QMessageBox::Ok;
        prompts.Message(box);
        return false;
    }
    return true;
}

// A mail that does not fit on a command line would fail when the script runs: nothing is written.
bool RefuseTooLong(QWidget* parent, const std::vector<std::string>& names, Prompts& prompts)
{
    // The result has the opposite sense of the other helpers: false means nothing is too long and
    // the caller goes on, true means the user was told and must be stopped.
    if (names.empty())
        return false;
    QStringList shown;
    for (const std::string& n : names)
        shown << QString::fromStdString(n);
    prompts.Critical(parent, QStringLiteral("The mail script was not written!"), QString(),
                     QStringLiteral("A value of these mails is longer than the %1 bytes a command-line argument may "
                                    "hold, so the mail would not be sent:\n")
                             .arg(kMaxMailArgument) +
                         shown.join(QLatin1Char('\n')));
    return true;
}

} // namespace

bool peoplePermissionMail(const ConferenceDB* db, const QString& dbFile, QWidget* parent, Prompts& prompts)
{
    if (!db || db->m_People.GetEntryCount() == 0)
        return false;
    QString path;
    MailParameters params;
    // The order matters: the length check needs the parameters that AskScript fills in, and it
    // must pass before WriteScript may replace the file.
    return AskScript(parent, prompts, {dbFile}, path, params) &&
           !RefuseTooLong(parent, PermissionMailsTooLong(*db, params), prompts) &&
           WriteScript(path, MailScriptText(*db, params), prompts);
}

bool peopleProgrammeMail(const ConferenceDB* db, const QString& dbFile, QWidget* parent, Prompts& prompts)
{
    if (!db || db->m_Sessions.GetEntryCount() == 0)
        return false;
    MessageBoxRequest which;
    which.parent = parent;
    which.icon = QMessageBox::Question;
    which.title = QStringLiteral("Programme mails");
    which.text = QStringLiteral("Which mails to the speakers and chairs do you want to generate?");
    // The position in this list is the index tested by IsCustom below: 0 compares with an older
    // version, 1 mails everyone's slot. Reordering the buttons means changing those tests too.
    which.customButtons = {{QStringLiteral("What changed since an older version..."), QMessageBox::ActionRole},
                           {QStringLiteral("Everyone's slot"), QMessageBox::ActionRole}};
    which.buttons = QMessageBox::Cancel;
    const MessageBoxResult answer = prompts.Message(which);
    if (!answer.IsCustom(0) && !answer.IsCustom(1))
        return false;
    // Stays null for everyone's slot; the choice between the two kinds of mail further down
    // depends on that.
    std::unique_ptr<ConferenceDB> old;
    QString oldPath;
    if (answer.IsCustom(0)) {
        oldPath = prompts.GetOpenFileName(parent, QStringLiteral("Older version of the database"),
                                                        QString(), QStringLiteral("Conference Databases (*.db *.txt)"));
        if (oldPath.isEmpty())
            return false;
        old = std::make_unique<ConferenceDB>(oldPath.toStdString());
        if (!old->m_bOK) {
            prompts.Critical(parent, QStringLiteral("The database failed to load!"), QString(),
                             QString::fromStdString(DiagnoseDatabaseFile(oldPath.toStdString())));
            return false;
        }
    }
    QString path;
    MailParameters params;
    if (!AskScript(parent, prompts, {dbFile, oldPath}, path, params))
        return false;
    const ProgrammeMails mails = old ? ChangeMails(*old, *db, params) : SlotMails(*db, params);
    // One oversized value rejects the whole script, not just the mail it belongs to.
    if (RefuseTooLong(parent, mails.tooLong, prompts) || !WriteScript(path, mails.script, prompts))
        return false;
    // Reached only after a successful write. With 12 mails and 3 people lacking an address it
    // reads "Mails in the script: 12 (people concerned without an e-mail address: 3)."
    prompts.Information(parent, QStringLiteral("Mails in the script: %1 (people concerned without an e-mail "
                                               "address: %2).")
                                    .arg(mails.mails)
                                    .arg(mails.withoutAddress));
    return true;
}
