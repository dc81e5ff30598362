#pragma once

// Synthetic conferences, linked like real ones, for benchmarks: every kind of entry and of reference
// (affiliations, authors, speakers, chairs, organizers, panelists, rooms on floors, tracks on days), with
// realistic text lengths, some escapes and UTF-8, and a small share of unreferenced entries so that a
// cleanup pass has work to do. The result validates. The same size and seed always give the same database.

#include "ConferenceDB.h"

#include <string>

struct SyntheticSize
{
    const char* name;
    unsigned int people;
    unsigned int publications;
    unsigned int talks;
    unsigned int sessions;
    unsigned int tracks;
    unsigned int days;
    unsigned int buildings;
    unsigned int rooms;
    unsigned int affiliations;
};

// 2,000 people, 1,500 publications, 1,200 talks, 300 sessions.
SyntheticSize SyntheticSizeS();
// 20,000 people, 15,000 publications, 12,000 talks, 3,000 sessions, 300 tracks, 20 days, 100 buildings,
// 1,000 rooms.
SyntheticSize SyntheticSizeL();
// L with every table scaled by `f` (at least one entry each); 0.64 gives a file of about 12.7 MB.
SyntheticSize SyntheticSizeLScaled(double f);

// Fills an empty database.
void GenerateSyntheticConference(ConferenceDB& db, const SyntheticSize& size, unsigned int seed = 1);
