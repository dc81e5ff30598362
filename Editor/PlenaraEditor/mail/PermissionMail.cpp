#include "mail/PermissionMail.h"

#include "ConferenceDB.h"
#include "MailScript.h"
#include "Prompts.h"
#include "mail/MailSettings.h"
#include "mail/QMailDialog.h"

bool peoplePermissionMail(const ConferenceDB* db, QWidget* parent, Prompts& prompts)
{
    if (!db || db->m_People.GetEntryCount() == 0)
        return false;

    const QString path = prompts.GetSaveFileName(parent, QStringLiteral("Name of the shell script"), QString(),
                                                 QStringLiteral("Shell Cripts (*.sh *.command *.bat)"));
    if (path.isEmpty())
        return false;

    QMailDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    MailParameters params;
    params.command = dialog.GetMailCommand().toStdString();
    params.fromParam = dialog.GetFromParam().toStdString();
    params.toParam = dialog.GetToParam().toStdString();
    params.subjectParam = dialog.GetSubjectParam().toStdString();
    params.bodyParam = dialog.GetBodyParam().toStdString();
    params.supplParam = dialog.GetSupplParam().toStdString();
    params.appWebPage = MailSettings::Load().appWebPage.toStdString();

    // Written whole or not at all, so a failed write (a full disk, too) is seen and reported, and never leaves a
    // half script that would mail only some of the people.
    int error = 0;
    if (!WriteMailScript(path.toStdString(), MailScriptText(*db, params), false, &error)) {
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
