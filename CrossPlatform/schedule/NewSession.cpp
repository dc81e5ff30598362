/*
 * Creates an empty session of the class that `kind` selects, gives it the database's mail setting
 * and adds it to the session table.
 */
#include "schedule/NewSession.h"

#include "ConferenceDB.h"

index_t AddNewSession(ConferenceDB& db, int kind)
{
    // Each kind is created as the type question lists it, titled "New" at 00:00 to 00:00.
    const auto add = [&](auto session) {
        // The generic parameter keeps the concrete class up to AddEntry; a plain Session parameter
        // would cut off the derived part.
        session.m_bChairAcceptsMail = db.m_bSessionMails;
        return db.m_Sessions.AddEntry(session);
    };
    switch (kind) {
    case 0:
        return add(PaperSession("New", 0, 0));
    case 1:
        return add(PosterSession("New", 0, 0));
    case 2:
        return add(Keynote("New", 0, 0, false));
    case 3:
        return add(Tutorial("New", 0, 0, ""));
    case 4:
        return add(Panel("New", 0, 0, ""));
    case 5:
        return add(OrganizedSession("New", 0, 0, "Organized", ""));
    default:
        return add(Session("New", 0, 0, "Unknown"));
    }
}
