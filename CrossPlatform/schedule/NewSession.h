#pragma once

// A new session as "Add New Entry" of the Sessions tab and the day grid create it.

#include "Indexable.h"

class ConferenceDB;

// Adds a session of `kind` (the position of its button in the type question: "Paper Session", "Poster Session",
// "Keynote/Capstone", "Tutorial", "Panel", "Organized", "Other") titled "New" at 00:00 to 00:00, its chair
// accepting mail as the database's general flag says; its index, or 0 when the table can take no more.
index_t AddNewSession(ConferenceDB& db, int kind);
