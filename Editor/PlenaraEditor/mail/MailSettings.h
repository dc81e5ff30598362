#pragma once

// The placeholders of the permission mails, kept as user settings so that an organizer can put real ones in:
// the sample addresses that the mail dialog's preview shows, the SMTP host of the default additional parameters
// and the app's web page named in the message. Keys under "mail/" in the editor's settings.

#include <QString>

struct MailSettings
{
    QString sampleFrom;
    QString sampleTo;
    QString smtpHost;
    QString appWebPage;

    // The stored values, or our placeholders where none is stored.
    static MailSettings Load();
};
