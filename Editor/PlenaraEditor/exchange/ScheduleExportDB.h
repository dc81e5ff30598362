#pragma once

// "Export...": asks for the file (its extension chooses schedule XML, schedule JSON or iCalendar; without one, the
// format is asked) and the conference's time zone, writes the programme atomically and shows how many events were
// exported and what was left out because it is on no day.

class EditorContext;

void scheduleExportDB(EditorContext& ctx);
