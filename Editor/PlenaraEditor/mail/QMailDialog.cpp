/*
 * Fills the line edits with default command and option texts and rebuilds a sample command line as
 * the user types. The constructor takes the settings once, so the sample addresses stay fixed
 * while the dialog lives. The getters read the widgets directly, which lets the caller collect the
 * texts after exec() has returned, as long as the dialog object still exists.
 */
#include "mail/QMailDialog.h"

#include "MailScript.h"
#include "Prompts.h"
#include "mail/MailSettings.h"

#include "ui_QMailDialog.h"

QMailDialog::QMailDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::QMailDialog>())
{
    ui->setupUi(this);

    const MailSettings settings = MailSettings::Load();
    m_SampleFrom = settings.sampleFrom;
    m_SampleTo = settings.sampleTo;
    MailParameters defaults;
    // Only this default depends on the settings: the host "mail.example.org" becomes "-s
    // mail.example.org". The other texts come from MailParameters as constructed.
    defaults.supplParam = "-s " + settings.smtpHost.toStdString();
    auto fill = [](QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); };
    fill(ui->textEdit_MailCommand, defaults.command);
    fill(ui->textEdit_FromParam, defaults.fromParam);
    fill(ui->textEdit_ToParam, defaults.toParam);
    fill(ui->textEdit_SubjectParam, defaults.subjectParam);
    fill(ui->textEdit_BodyParam, defaults.bodyParam);
    fill(ui->textEdit_SupplParam, defaults.supplParam);

    // textEdited fires for the user's edits but not for setText(), so the preview needs the
    // explicit dataChanged() call below to be filled at the start.
    for (QLineEdit* edit : {ui->textEdit_MailCommand, ui->textEdit_FromParam, ui->textEdit_ToParam,
                            ui->textEdit_SubjectParam, ui->textEdit_BodyParam, ui->textEdit_SupplParam})
        connect(edit, &QLineEdit::textEdited, this, &QMailDialog::dataChanged);
    connect(ui->pushButton_OK, &QPushButton::clicked, this, &QMailDialog::okPressed);
    connect(ui->pushButton_Cancel, &QPushButton::clicked, this, &QMailDialog::cancelPressed);
    dataChanged();
}

// Defined here because the unique_ptr needs the complete Ui::QMailDialog to delete it, and the
// header only declares that type.
QMailDialog::~QMailDialog() = default;

int QMailDialog::exec()
{
    return Prompts::Get().RunDialog(*this);
}

QString QMailDialog::GetMailCommand() const
{
    return ui->textEdit_MailCommand->text();
}

QString QMailDialog::GetFromParam() const
{
    return ui->textEdit_FromParam->text();
}

QString QMailDialog::GetToParam() const
{
    return ui->textEdit_ToParam->text();
}

QString QMailDialog::GetSubjectParam() const
{
    return ui->textEdit_SubjectParam->text();
}

QString QMailDialog::GetBodyParam() const
{
    return ui->textEdit_BodyParam->text();
}

QString QMailDialog::GetSupplParam() const
{
    return ui->textEdit_SupplParam->text();
}

void QMailDialog::okPressed()
{
    accept();
}

void QMailDialog::cancelPressed()
{
    close(); // closing a dialog rejects it
}

void QMailDialog::dataChanged()
{
    // The order is command, supplementary options, sender, subject, recipient, body. An emptied
    // field keeps its separating spaces, so the preview then shows two in a row.
    const QString line = GetMailCommand() + ' ' + GetSupplParam() + ' ' + GetFromParam() + " \"" + m_SampleFrom +
                         "\" " + GetSubjectParam() + " \"email subject\" " + GetToParam() + " \"" + m_SampleTo + "\" " +
                         GetBodyParam() + " \"Dear author, ...\"";
    ui->preview->setPlainText(line);
}
