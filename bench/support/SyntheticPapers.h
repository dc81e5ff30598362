#pragma once

// Accepted papers of a synthetic conference for the programme builder's benchmark: each paper belongs to a topic
// within an area, its title and abstract mix the topic's words, the area's and the common vocabulary of papers;
// authors are shared between papers as in real author lists (most write one paper, about one in eight two or
// more, mostly within their area); the frame is paper sessions of equal length, `parallel` at a time, on days
// of one track, chaired by authors half of the time. The talks are in no session. Same shape and seed, same
// conference.

#include "ConferenceDB.h"

#include <vector>

struct PaperShape
{
    const char* name;
    unsigned int talks;
    unsigned int sessions;
    unsigned int parallel;        // sessions at the same time
    unsigned int slotsPerSession; // at `minutes` each
    unsigned int minutes;
    unsigned int days;
};

struct SyntheticPapers
{
    std::vector<unsigned int> area;  // per talk (table order): its area, as a submission keyword would say
    std::vector<unsigned int> topic; // per talk: its topic
};

SyntheticPapers GenerateSyntheticPapers(ConferenceDB& db, const PaperShape& shape, unsigned int seed = 1);
