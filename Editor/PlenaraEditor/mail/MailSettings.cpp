/*
 * Reads the mail values from their group in the editor's settings, each key falling back on its
 * own.
 */
#include "mail/MailSettings.h"

#include "MailScript.h"

#include "EditorSettings.h"

MailSettings MailSettings::Load()
{
    QSettings settings = EditorSettings::Store();
    settings.beginGroup(EditorSettings::Keys::MailGroup());
    MailSettings s;
    // The fallback applies only when the key is absent; a value stored as an empty string comes
    // back empty.
    s.sampleFrom = settings.value(QStringLiteral("sampleFrom"), QStringLiteral("organizers@example.org")).toString();
    s.sampleTo = settings.value(QStringLiteral("sampleTo"), QStringLiteral("author@example.org")).toString();
    s.smtpHost = settings.value(QStringLiteral("smtpHost"), QString::fromUtf8(kDefaultMailSmtpHost)).toString();
    s.appWebPage = settings.value(QStringLiteral("appWebPage"), QString::fromUtf8(kDefaultAppWebPage)).toString();
    return s;
}
