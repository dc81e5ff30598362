#pragma once

// The programme as a static website: a folder of HTML pages (the days as grids and lists, every session, talk,
// person and room), a client-side search, iCalendar files and one replaceable stylesheet. It works from any static
// web server and from the file system; every link is relative and nothing is fetched from elsewhere.
//
// The folder is written beside SITE under a temporary name and then put in place, so a reader sees the old site or
// the new one, never a mix; a re-export replaces the old site entirely. A marker file tells our sites apart: a
// folder that is not empty and lacks it is never replaced.

#include <cstddef>
#include <ctime>
#include <string>

class ConferenceDB;

struct WebsiteOptions
{
    // IANA zone of the conference for the iCalendar files; empty: floating local times. The pages show the
    // database's local times either way.
    std::string timeZone;
    // A stylesheet of the organizer's that replaces ours; empty: ours.
    std::string cssFile;
    // The database file: its folder holds the floorplan images and the logo, and SITE must neither be it nor
    // contain it. Empty: the database's own path.
    std::string databaseFile;
    // E-mail addresses, web pages, pictures and Twitter names of people appear only with their consent.
    bool withContacts = false;
    std::time_t now = 0; // DTSTAMP of the iCalendar files; 0 means now
};

struct WebsiteResult
{
    size_t pages = 0;
    size_t files = 0; // everything written, pages included
    size_t bytes = 0;
    size_t largestPage = 0;
    std::string largestPageName;
    size_t searchIndexBytes = 0;
    size_t events = 0;
    size_t unscheduledSessions = 0;
    size_t unscheduledTalks = 0;
    size_t invalidDays = 0;
    size_t missingFloorplans = 0; // floorplan images absent, unreadable or not plain names: pages say so
};

// The name of the file that marks a folder as one of our sites.
extern const char* const kWebsiteMarker;

// Writes the site to the folder `site`. False with a message in `error` (nothing changed at `site` then).
bool ExportWebsite(const ConferenceDB& db, const std::string& site, const WebsiteOptions& options,
                   WebsiteResult& result, std::string& error);

// What the site leaves out or lacks, or an empty text: the entries on no day (as the schedule exports say it) and
// the room pages without their floorplan.
std::string WebsiteWarning(const WebsiteResult& result);
