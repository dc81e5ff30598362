#pragma once

// Papers become talks: every paper that no talk presents yet gets a paper talk of its title (times 0), spoken
// by its first author when asked and the author exists. The Talks tab's "Transfer all papers" and the Schedule
// tab's offer after an import run the same operation.

#include <cstddef>

class ConferenceDB;

// The papers (not posters) that no talk presents.
size_t CountPapersWithoutTalk(const ConferenceDB& db);

// Adds the talks; returns how many were added.
unsigned int TransferPapersToTalks(ConferenceDB& db, bool firstAuthorSpeaks);
