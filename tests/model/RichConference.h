/*
 * Builds one fixed conference from the bottom up: affiliations, people, publications, talks,
 * buildings, rooms, sessions, tracks and days. AddEntry gives the local object its index, and
 * later entries read it with GetIndex, so an entry must be added before another refers to it.
 * Changing a value or the order of the additions changes the saved text, and the golden file has
 * to follow.
 */
#pragma once

// A small conference that uses every class tag, escapes, line breaks and UTF-8 text, with gaps in every
// counter, for the round-trip tests against the golden file.

#include "ConferenceDB.h"

inline void BuildRichConference(ConferenceDB& db)
{
    db.m_Version = 3;
    // In memory this holds two plain quotes and a single backslash, which the saved text has to
    // escape.
    db.m_Name = "Konferenz über \"Beispiele\" \\ 2011";
    db.m_ShortName = "KüB";
    db.m_ContactEmail = "info@example.org";
    db.m_WebpageURL = "https://example.org/conf";
    db.m_NewsURL = "https://example.org/news";
    db.m_TwitterTag = "#kub11";
    db.m_bSessionMails = false;

    Affiliation gone("gone", "");
    db.m_Affiliations.AddEntry(gone);
    Affiliation inst("Institut für Beispiele", "Musterstraße 1\nBeispielstadt");
    db.m_Affiliations.AddEntry(inst);
    Affiliation tokyo("東京大学", "Tokyo");
    db.m_Affiliations.AddEntry(tokyo);
    // Removed only after the other two have their indices, so the gap lies before the first
    // remaining affiliation.
    db.m_Affiliations.RemoveEntry(gone.GetIndex());

    SciPerson jo("Jo", "", "Sample", "jo@example.org", "@jo", "https://example.org/jo.png", "https://example.org/jo",
                 {inst.GetIndex(), tokyo.GetIndex()});
    db.m_People.AddEntry(jo);
    SciPerson ann("Ann", "B.", "O'Neil \"Annie\"", "", "", "", "", {tokyo.GetIndex()});
    db.m_People.AddEntry(ann);
    SciPerson zoe("Zoë", "", "", "", "", "", "");
    db.m_People.AddEntry(zoe);

    Paper paper("On Examples", "We give examples.\nMany \\ of them.", "https://example.org/p1", "", "p1.pdf",
                {jo.GetIndex(), ann.GetIndex()});
    db.m_Publications.AddEntry(paper);
    Poster poster("Poster \"X\"", "", "", "prev.png", "", {ann.GetIndex()});
    db.m_Publications.AddEntry(poster);

    PaperTalk pt("On Examples", {jo.GetIndex()}, 570, 590, paper);
    db.m_Talks.AddEntry(pt);
    InvitedTalk it("Why Examples Matter", {ann.GetIndex(), zoe.GetIndex()}, 600, 645, "An invited overview.");
    db.m_Talks.AddEntry(it);
    // Minutes since midnight: 23:00 to 01:00, so the end is smaller than the start.
    InvitedTalk it2("Late night", 1380, 60, "");
    db.m_Talks.AddEntry(it2);
    // A negative start checks that the sign survives.
    Talk plain("Plain talk", {zoe.GetIndex()}, -5, 0);
    db.m_Talks.AddEntry(plain);

    Building hall("Main Hall", {49.2577123, -7.0412},
                  {Floorplan("Ground level", "floor0.png", 0.111888f), Floorplan("Erste Etage", "floor1.png", 0.5f)});
    db.m_Buildings.AddEntry(hall);
    // Default stream formatting would turn these into 1e-05 and 1.23457e+06, losing the last digit
    // of the second.
    Building annex("Annex", {0.00001, 1234567.0}, {Floorplan("Only", "floor0.png", 1.0f)});
    db.m_Buildings.AddEntry(annex);
    Room ra("Room A", 1, hall, 0.25f, 0.6f);
    db.m_Rooms.AddEntry(ra);
    // More digits than a float can hold, so the stored value is already rounded before it is
    // written.
    Room rb("Raum B", 0, annex, 0.123456789f, 1.0f);
    db.m_Rooms.AddEntry(rb);

    PaperSession ps("Examples I", 570, 660, jo, true, {ra.GetIndex()}, {pt.GetIndex()});
    ps.m_URL = "https://example.org/s1";
    db.m_Sessions.AddEntry(ps);
    PosterSession pos("Posters", 660, 720, ann, false, {ra.GetIndex(), rb.GetIndex()}, {poster.GetIndex()});
    db.m_Sessions.AddEntry(pos);
    Keynote key("Opening Keynote", 540, 600, false);
    key.m_Rooms = {rb.GetIndex()};
    key.m_Talks = {it.GetIndex()};
    db.m_Sessions.AddEntry(key);
    Keynote cap("Closing", 1000, 1060, zoe, false, true, {}, {it2.GetIndex()});
    db.m_Sessions.AddEntry(cap);
    OrganizedSession org("Workshop", 840, 900, "Workshop über Dinge", "Organized\nabstract");
    org.m_Organizers = {jo.GetIndex(), zoe.GetIndex()};
    db.m_Sessions.AddEntry(org);
    Tutorial tut("Tutorial", 900, 960, ann, true, "Learn \"this\"", {ra.GetIndex()}, {ann.GetIndex()}, {it.GetIndex()});
    db.m_Sessions.AddEntry(tut);
    Panel panel("Future of Examples", 840, 900, jo, false, "Panel abstract.", {}, {jo.GetIndex()},
                {ann.GetIndex(), zoe.GetIndex()});
    db.m_Sessions.AddEntry(panel);
    Session other("Lunch", 720, 780, "Break");
    db.m_Sessions.AddEntry(other);

    // The keynote starts at 540 but is listed after sessions at 570 and 660, so sorting by time
    // would show up as a difference.
    Track ta("Track A", {ps.GetIndex(), pos.GetIndex(), key.GetIndex(), org.GetIndex()});
    db.m_Tracks.AddEntry(ta);
    Track tb("Track B", {tut.GetIndex(), panel.GetIndex(), cap.GetIndex(), other.GetIndex()});
    db.m_Tracks.AddEntry(tb);
    Track unused("Unused");
    db.m_Tracks.AddEntry(unused);
    // Here the gap is at the end: the last index given out belongs to no entry, so it can't be
    // recovered from the remaining tracks.
    db.m_Tracks.RemoveEntry(unused.GetIndex());

    WorkDay d1(24, 10, 2011, {ta.GetIndex()});
    db.m_Days.AddEntry(d1);
    // Track A is on both days, and here it follows the track added after it.
    WorkDay d2(25, 10, 2011, {tb.GetIndex(), ta.GetIndex()});
    db.m_Days.AddEntry(d2);
}
