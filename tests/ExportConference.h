#pragma once

// A small conference for the schedule-export tests: two calendar dates (one on each side of the end of summer time
// in Central Europe), a database day repeating the first date, a day whose date does not exist, a talk past
// midnight, a session in two rooms, a panel without a room, a poster session, a session on no day and a talk in no
// session. The first talk's paper has a web page, the keynote has one, the panel none, the poster session's link is
// no URI; the conference has no web page. Titles and abstracts hold markup characters, quotes, iCalendar separators, non-ASCII text, line breaks,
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

    Paper paper("Paper One", kSpecialAbstract, "https://example.org/papers/one", "", "", {1, 3});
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
    keynote.m_URL = "http://example.org/evening";
    db.m_Sessions.AddEntry(keynote); // 2
    Panel panel("Panel & Friends", 840, 900, ada, false, "What the panel, says", {}, {4, 2}, {2});
    db.m_Sessions.AddEntry(panel); // 3
    PosterSession posters("Posters", 600, 720, ada, false, {1}, {2});
    posters.m_URL = "https://example.org/posters and more"; // not a URI: a space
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

// A conference on the days of Central Europe's changes of the clocks in 2021, each session one event: an ordinary
// first day with a session at 00:30 and an all-day session in no room; the night the clocks go forward (02:00
// becomes 03:00) with a session in the skipped hour, one across it and an all-day session; the night they go back
// (03:00 becomes 02:00) with a session in the repeated hour and one across it, an all-day session, a zero-length
// session and one ending at midnight. Plain and organized sessions carry their own types. Two rooms in two
// buildings are both called "Hall B"; the conference has no web page.
inline void BuildClockChangeConference(ConferenceDB& db)
{
    db.m_Name = "Clock Change Conference 2021";
    db.m_ShortName = "CCC21";
    Building b("Main", {52.5, 13.4}, {Floorplan{"Ground", "floor0.png", 0.1f}});
    db.m_Buildings.AddEntry(b);
    Building annex("Annex", {52.5, 13.4}, {Floorplan{"Ground", "floor0.png", 0.1f}});
    db.m_Buildings.AddEntry(annex);
    Room hallA("Hall A", 0, b, 0.5f, 0.5f);
    Room hallB("Hall B", 0, b, 0.2f, 0.2f);
    Room annexB("Hall B", 0, annex, 0.2f, 0.2f);
    const index_t rooms[] = {0, db.m_Rooms.AddEntry(hallA), db.m_Rooms.AddEntry(hallB), db.m_Rooms.AddEntry(annexB)};
    auto add = [&](auto&& s, int room) { // by its own type: AddEntry copies what it is given
        if (room)
            s.m_Rooms = {rooms[room]};
        return db.m_Sessions.AddEntry(s);
    };
    auto day = [&](unsigned d, unsigned m, const char* track, std::vector<index_t> sessions) {
        Track t(track, std::move(sessions));
        WorkDay w(d, m, 2021, {db.m_Tracks.AddEntry(t)});
        db.m_Days.AddEntry(w);
    };
    day(27, 3, "Saturday",
        {add(Session("Night Owls", 30, 60, "Social Event"), 1), add(Session("Whole Day", 0, 1439, "Registration"), 0)});
    day(28, 3, "Spring",
        {add(Session("Skipped Hour", 150, 180, "Break"), 1),
         add(OrganizedSession("Across Spring", 90, 210, "BoF", "Birds of a feather."), 2),
         add(Session("All Spring", 0, 1439, "Exhibition"), 3)});
    day(31, 10, "Autumn",
        {add(Keynote("Repeated Hour", 150, 180, false), 1), add(Session("Across Autumn", 90, 210, "Break"), 2),
         add(Session("All Autumn", 0, 1439, "Exhibition"), 3),
         add(Session("Group Photo", 600, 600, "Social Event"), 1),
         add(Session("Until Midnight", 1200, 1440, "Reception"), 1)});
}
