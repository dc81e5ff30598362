#pragma once

// Mail scripts to the people the programme concerns, written like the permission-mail script (same sender options,
// same quoting): one mail per speaker and per chair. The slot mails tell each where the programme puts them; the
// change mails tell each what was added, cancelled or moved for them since an older version of the database.

#include "MailScript.h"

#include <string>
#include <vector>

class ConferenceDB;

struct ProgrammeMails
{
    std::string script;
    size_t mails = 0;          // commands in the script
    size_t withoutAddress = 0; // people concerned who have no e-mail address (no command)
    // People whose mail does not fit on a command line (no command; see MailScript.h).
    std::vector<std::string> tooLong;
};

// A "your slot" mail to every speaker of a talk in a session and every chair of a session.
ProgrammeMails SlotMails(const ConferenceDB& db, const MailParameters& params);
// A mail to every speaker and chair whose talks or sessions were added, cancelled or moved (day, time, room,
// session) from `oldDb` to `newDb`, naming what changed; a session or room that was only renamed is no move. People
// are taken as `newDb` has them (as `oldDb` had them when they were removed since).
ProgrammeMails ChangeMails(const ConferenceDB& oldDb, const ConferenceDB& newDb, const MailParameters& params);
