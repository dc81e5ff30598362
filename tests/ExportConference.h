#pragma once

// A small conference for the schedule-export tests: two calendar dates (one on each side of the end of summer time
// in Central Europe), a database day repeating the first date, a day whose date does not exist, a talk past
// midnight, a session in two rooms, a panel without a room, a poster session, a session on no day and a talk in no
// session. Titles and abstracts hold markup characters, quotes, iCalendar separators, non-ASCII text, line breaks,
// a control character and a byte that is not UTF-8.

#include "ConferenceDB.h"

#include <string>

// As stored; the exports drop the carriage return and the control character, and make the stray byte U+FFFD.
inline const std::string kSpecialAbstract = "Gears & <wheels> \"quoted\" 'single'; a, b\\c\r\nZo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC\nend\x01";
inline const std::string kSpecialAbstractExported = "Gears & <wheels> \"quoted\" 'single'; a, b\\c\nZo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC\nend";
inline const std::string kSpecialTitle = "Talk <One> & \"Two\" \xFF";
inline const std::string kSpecialTitleExported = "Talk <One> & \"Two\" \xEF\xBF\xBD";

// Event ids: talk 1 is 2, talk 2 is 4, the panel (session 3) is 7, the poster session (session 4) is 9.
inline void BuildExportConference(ConferenceDB& db, const std::string& shortName = "Orr '11")
{
    db.m_Name = "Tagung & <Symposium> 2011";
    db.m_ShortName = shortName;
    SciPerson ada("Ada", "", "Quill", "", "", "", "");
    db.m_People.AddEntry(ada); // 1
    SciPerson zoe("Zo\xC3\xAB", "", "\xC3\x9Cnal", "", "", "", "");
    db.m_People.AddEntry(zoe); // 2
    SciPerson jo("Jo", "", "O'Neil & <Co>", "", "", "", "");
    db.m_People.AddEntry(jo); // 3
    SciPerson org("Org", "", "Anizer", "", "", "", "");
    db.m_People.AddEntry(org); // 4

    Building b("Main", {49.0, 7.0}, {Floorplan{"Ground", "floor0.png", 0.1f}});
    db.m_Buildings.AddEntry(b);
    Room hallA("Hall A", 0, b, 0.5f, 0.5f);
    db.m_Rooms.AddEntry(hallA); // 1
    Room hallB("Hall B; C", 0, b, 0.2f, 0.2f);
    db.m_Rooms.AddEntry(hallB); // 2

    Paper paper("Paper One", kSpecialAbstract, "", "", "", {1, 3});
    db.m_Publications.AddEntry(paper); // 1
    Poster poster("Poster & Co", "", "", "", "", {2});
    db.m_Publications.AddEntry(poster); // 2

    PaperTalk t1(kSpecialTitle, {1, 3}, 570, 600, paper);
    db.m_Talks.AddEntry(t1); // 1
    InvitedTalk t2("Late Talk", {2}, 1380, 60, "Until after midnight.");
    db.m_Talks.AddEntry(t2); // 2
    PaperTalk t3("Nowhere", 600, 630);
    db.m_Talks.AddEntry(t3); // 3, in no session

    PaperSession papers("Papers", 540, 660, ada, false, {1, 2}, {1});
    papers.m_URL = "https://example.org/papers?a=1&b=2";
    db.m_Sessions.AddEntry(papers); // 1
    Keynote keynote("Evening", 1380, 60, zoe, false, false, {2}, {2});
    db.m_Sessions.AddEntry(keynote); // 2
    Panel panel("Panel & Friends", 840, 900, ada, false, "What the panel, says", {}, {4, 2}, {2});
    db.m_Sessions.AddEntry(panel); // 3
    PosterSession posters("Posters", 600, 720, ada, false, {1}, {2});
    db.m_Sessions.AddEntry(posters); // 4
    Session forgotten("Forgotten", 600, 660, "Session");
    db.m_Sessions.AddEntry(forgotten); // 5, on no track

    Track main("Main & <Track>", {1, 2, 3});
    db.m_Tracks.AddEntry(main); // 1
    Track side("Posters", {4});
    db.m_Tracks.AddEntry(side); // 2

    WorkDay later(31, 10, 2011, {2});
    db.m_Days.AddEntry(later);
    WorkDay first(24, 10, 2011, {1});
    db.m_Days.AddEntry(first);
    WorkDay again(24, 10, 2011);
    db.m_Days.AddEntry(again);
    WorkDay invalid(31, 4, 2011);
    db.m_Days.AddEntry(invalid);
}
