#pragma once

// The "Generate permission mails" command of the People tab: asks for the script file and the mail sender's
// parameters, then writes one mail command per person with an e-mail address (MailScript.h).

class ConferenceDB;
class Prompts;
class QString;
class QWidget;

// Does nothing for a missing database or one without people. `parent` parents the file question and the mail
// dialog. `prompts` asks the questions; the mail dialog, like every dialog, runs through the prompts in use
// (Prompts::Get(), which is what every caller passes). Returns true when the script was written; false when there
// was nothing to do, the user cancelled, or the file could not be written (then the user has been told why, and an
// existing file is left as it was). `dbFile` is the open database's file (empty when it has none): the script may
// not replace it.
bool peoplePermissionMail(const ConferenceDB* db, const QString& dbFile, QWidget* parent, Prompts& prompts);

// "Generate programme mails", beside it: asks whether to mail what changed since an older version of the database
// (chosen next) or everyone's slot, then the script file and the mail parameters as above, writes the script
// (ProgrammeMail.h) and says how many mails it holds. Does nothing for a database without sessions. The script may
// replace neither `dbFile` nor the older version.
bool peopleProgrammeMail(const ConferenceDB* db, const QString& dbFile, QWidget* parent, Prompts& prompts);
