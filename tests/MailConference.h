#pragma once

// Conferences for the permission-mail tests. The hostile one holds, in every field that reaches the script, text
// that a shell would run or expand if it were not quoted right: command substitutions, backquotes, double quotes,
// backslashes (one at the very end of a value), $HOME, line feeds and non-ASCII text.

#include "ConferenceDB.h"
#include "SciPerson.h"

// Three people in table order: Jo (empty middle name), Zoë (no e-mail address), and a name with a double quote and
// a dollar sign.
inline void BuildThreePeople(ConferenceDB& db)
{
    db.m_Name = "Tagung über Beispiele 2011";
    db.m_ContactEmail = "info@example.org";
    SciPerson jo("Jo", "", "Sample", "jo@example.org", "@jo", "https://example.org/jo.png", "https://example.org/jo");
    db.m_People.AddEntry(jo);
    SciPerson zoe("Zoë", "", "Ünal", "", "@zoe", "", "https://example.org/zoe");
    db.m_People.AddEntry(zoe);
    SciPerson ann("Ann", "B.", "O'Neil \"$Annie\"", "ann@example.org", "", "", "");
    db.m_People.AddEntry(ann);
}

inline void BuildHostileConference(ConferenceDB& db)
{
    db.m_Name = "Konferenz \"$(touch PWNED_name)\" `touch PWNED_name2` über $HOME \\";
    db.m_ContactEmail = "info+$(touch PWNED_contact)@example.org\\";
    SciPerson a("$(touch PWNED)", "`touch PWNED2`", "O'Neil \"Annie\" \\ $HOME ${HOME} $", "ann@example.org",
                "@ann\nsecond line", "https://example.org/ä ö/日本.png", "`id`\\\n\\");
    db.m_People.AddEntry(a);
    SciPerson none("No", "", "Mail", "", "$(touch PWNED_none)", "", "");
    db.m_People.AddEntry(none);
    SciPerson b("Zoë", "", "Ünal", "\"zoe\"@example.org $(touch PWNED_mail)", "", "", "\\\\\\\"");
    db.m_People.AddEntry(b);
    SciPerson c("", "", "\\", "c@example.org", "$", "`", "\"");
    db.m_People.AddEntry(c);
}
