#pragma once

// The mail sender's command and option names for the permission-mail script, with a live preview of one command
// line. The dialog only collects the texts; peoplePermissionMail (PermissionMail.h) runs it and writes the script.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class QMailDialog;
}

class QMailDialog : public QDialog
{
    Q_OBJECT

public:
    // Builds the widgets with their defaults (the SMTP host and the preview's sample addresses from MailSettings).
    explicit QMailDialog(QWidget* parent);
    ~QMailDialog() override;

    // The texts exactly as entered.
    QString GetMailCommand() const;
    QString GetFromParam() const;
    QString GetToParam() const;
    QString GetSubjectParam() const;
    QString GetBodyParam() const;
    QString GetSupplParam() const;

public slots:
    // Runs the dialog modally through the dialog seam (Prompts); 1 after "OK", 0 otherwise.
    int exec() override;

private slots:
    void okPressed();
    void cancelPressed();
    void dataChanged();

private:
    std::unique_ptr<Ui::QMailDialog> ui;
    QString m_SampleFrom;
    QString m_SampleTo;
};
