#pragma once

// A small, valid conference that holds each kind of schedule problem once, next to the near misses that are not
// problems: back-to-back sessions in one room, two poster sessions sharing a hall, a person chairing two sessions
// at the same hour on different days, a person in two roles of one panel, an author without e-mail address.
//
// Day 1 is Mon October 24 2011, day 2 Tue October 25 2011. The problems it holds, in the order they are listed:
//   error    Eve speaks in "Early bird" 08:45-09:15 and "Second" 09:10-09:30, both in "Morning"
//   error    Room B: "Examples I" 09:30-11:00 and "Panel" 10:00-11:00 (day 1)
//   error    Jo speaks in "Examples I" and gives the keynote 10:00-11:00 (day 1)
//   error    "Late" runs 23:00 to 01:00 (day 2)
//   warning  "Early bird" starts before "Morning"
//   warning  track "Loose" is on no day; track "Evening" is on both days
//   warning  talk "Orphan" is in no session; talk "Shared" is held by "Examples I" and "Examples II"
//   warning  paper "Unpresented" is presented by no talk; poster "Poster Z" is in no poster session
//   warning  session "Social" is in two tracks; session "Floating" is in no track
//   info     session "Lunch" has no room (day 1, 12:00)
//   info     Bo, chair of "Lunch", has no e-mail address

#include "ConferenceDB.h"

struct ProblemConference
{
    index_t jo, ann, bo, cy, dee, eve, al;
    index_t roomA, roomB, posterHall;
    index_t examples1, panel, keynote, morning, postersA, postersB, lunch, social, late, examples2, floating;
    index_t t1, t2, early, second, shared, keynoteTalk, orphan;
    index_t onExamples, unpresented, posterX, posterY, posterZ;
    index_t track1, track2, evening, loose;
    index_t day1, day2;
};

inline ProblemConference BuildProblemConference(ConferenceDB& db)
{
    ProblemConference c{};
    db.m_Name = "Problem Conference";

    Building hall("Main Hall", {49.0, 7.0}, {Floorplan("Ground", "ground.png", 0.1f)});
    db.m_Buildings.AddEntry(hall);
    auto room = [&](const char* name) {
        Room r(name, 0, hall, 0.5f, 0.5f);
        return db.m_Rooms.AddEntry(r);
    };
    c.roomA = room("Room A");
    c.roomB = room("Room B");
    c.posterHall = room("Poster Hall");

    auto person = [&](const char* first, const char* last, const char* mail) {
        SciPerson p(first, "", last, mail, "", "", "");
        return db.m_People.AddEntry(p);
    };
    c.jo = person("Jo", "Sample", "jo@example.org");
    c.ann = person("Ann", "Chair", "ann@example.org");
    c.bo = person("Bo", "Nomail", "");
    c.cy = person("Cy", "Speaker", "cy@example.org");
    c.dee = person("Dee", "Panel", "dee@example.org");
    c.eve = person("Eve", "Early", "eve@example.org");
    c.al = person("Al", "Author", ""); // only an author: needs no e-mail address

    Paper onExamples("On Examples", "", "", "", "", {c.jo});
    c.onExamples = db.m_Publications.AddEntry(onExamples);
    Paper unpresented("Unpresented", "", "", "", "", {c.cy});
    c.unpresented = db.m_Publications.AddEntry(unpresented);
    auto poster = [&](const char* title) {
        Poster p(title, "", "", "", "", {c.al});
        return db.m_Publications.AddEntry(p);
    };
    c.posterX = poster("Poster X");
    c.posterY = poster("Poster Y");
    c.posterZ = poster("Poster Z");

    auto paperTalk = [&](const char* title, index_t speaker, int start, int end) {
        PaperTalk t(title, start, end);
        t.m_Speakers = {speaker};
        return db.m_Talks.AddEntry(t);
    };
    PaperTalk t1("On Examples", {c.jo}, 570, 590, onExamples);
    c.t1 = db.m_Talks.AddEntry(t1);
    c.t2 = paperTalk("Follow-up", c.cy, 590, 610);
    c.shared = paperTalk("Shared", c.cy, 570, 590);
    c.early = paperTalk("Early bird", c.eve, 525, 555);
    c.second = paperTalk("Second", c.eve, 550, 570);
    InvitedTalk keynoteTalk("Keynote talk", {c.jo}, 600, 660, "");
    c.keynoteTalk = db.m_Talks.AddEntry(keynoteTalk);
    InvitedTalk orphan("Orphan", {c.jo}, 600, 620, "");
    c.orphan = db.m_Talks.AddEntry(orphan);

    const SciPerson& ann = *db.m_People.GetEntryByIndex(c.ann);
    const SciPerson& bo = *db.m_People.GetEntryByIndex(c.bo);
    PaperSession examples1("Examples I", 570, 660, ann, true, {c.roomB}, {c.t1, c.t2, c.shared});
    c.examples1 = db.m_Sessions.AddEntry(examples1);
    Panel panel("Panel", 600, 660, "");
    panel.m_Rooms = {c.roomB};
    panel.m_Organizers = {c.dee};
    panel.m_Panelists = {c.dee};
    c.panel = db.m_Sessions.AddEntry(panel);
    Keynote keynote("Keynote", 600, 660, false);
    keynote.m_Rooms = {c.roomA};
    keynote.m_Talks = {c.keynoteTalk};
    c.keynote = db.m_Sessions.AddEntry(keynote);
    PaperSession morning("Morning", 540, 600);
    morning.m_Rooms = {c.roomA}; // ends as the keynote starts in the same room
    morning.m_Talks = {c.early, c.second};
    c.morning = db.m_Sessions.AddEntry(morning);
    PosterSession postersA("Posters A", 780, 900);
    postersA.m_Rooms = {c.posterHall};
    postersA.m_Posters = {c.posterX};
    c.postersA = db.m_Sessions.AddEntry(postersA);
    PosterSession postersB("Posters B", 840, 960);
    postersB.m_Rooms = {c.posterHall};
    postersB.m_Posters = {c.posterY};
    c.postersB = db.m_Sessions.AddEntry(postersB);
    Session lunch("Lunch", 720, 780, bo, false, "Break");
    c.lunch = db.m_Sessions.AddEntry(lunch);
    Session social("Social", 1080, 1200, "Social");
    social.m_Rooms = {c.roomA};
    c.social = db.m_Sessions.AddEntry(social);
    Session late("Late", 1380, 60, "Social");
    late.m_Rooms = {c.roomA};
    c.late = db.m_Sessions.AddEntry(late);
    PaperSession examples2("Examples II", 570, 660, ann, true, {c.roomB}, {c.shared});
    c.examples2 = db.m_Sessions.AddEntry(examples2);
    Session floating("Floating", 900, 960, "Session");
    floating.m_Rooms = {c.roomA};
    c.floating = db.m_Sessions.AddEntry(floating);

    Track track1("Track 1", {c.morning, c.examples1, c.panel, c.keynote, c.lunch, c.postersA, c.postersB, c.social});
    c.track1 = db.m_Tracks.AddEntry(track1);
    Track track2("Track 2", {c.examples2, c.late, c.social});
    c.track2 = db.m_Tracks.AddEntry(track2);
    Track evening("Evening");
    c.evening = db.m_Tracks.AddEntry(evening);
    Track loose("Loose");
    c.loose = db.m_Tracks.AddEntry(loose);

    WorkDay day1(24, 10, 2011, {c.track1, c.evening});
    c.day1 = db.m_Days.AddEntry(day1);
    WorkDay day2(25, 10, 2011, {c.track2, c.evening});
    c.day2 = db.m_Days.AddEntry(day2);
    return c;
}
